// One unit system from the drawing to the click: a 1024 x 768 game world on the Direct3D 8
// renderer (offscreen video driver) resized to a 1280 x 720 window draws a zoomed and panned layer
// and an interface layer at a fit other than 1.0; clicks sent as window messages on pixels read
// back from the frame hit the layer that shows there, and miss beside its edges.
#include <SDL.h>

#include <memory>

#include "C3DEngineDX81.h"
#include "DX81TestWorld.h"
#include "FrameClicks.h"
#include "GameState.h"
#include "LayeredFixture.h"
#include "WorldAccess.h"
#include "win32/Win32Messages.h"
#include "win32/Win32Sdl.h"

namespace {

constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlack = 0xFF000000;

// Layer 0 a red quad of 100 x 80 model units, layer 1 a green one of 100 x 50; the pick meshes
// are the same quads.
constexpr const char* kScene = "layer a 0 0 100 80 list color 0xFFFF0000\nlayer b 0 0 100 50 list color 0xFF00FF00\n";
constexpr const char* kCollision = "layer a 0 0 100 80 list\nlayer b 0 0 100 50 list\n";
constexpr const char* kLayers =
    "layers\n"
    "layer pick=300,200,0 draw=300,200,0 parallax=20,10 flags=visible\n"
    "layer pick=100,500,0 draw=100,500,0 flags=visible|interface\n";

void RegisterDirect3D8(WorldData* wd) {
  ModuleRegistration* r = RegisterModule(MODULE_3D, wd);
  if (!r) return;
  r->descriptor = &g_RendererDescriptors[2];
  r->create = C3DEngineDX81::CreateModuleInstance;
  r->destroy = DestroyModuleInstance;
}

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
    sdl_ = SDL_CreateWindow("units", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_ = Win32WrapSdlWindow(sdl_);
    GameWorldOptions o;
    o.window = window_;
    o.registerRenderer = RegisterDirect3D8;
    o.pack = {{"scene.obj.3dx", MeshBytesOf(kScene)}, {"col.3dx", MeshBytesOf(kCollision)}};
    w_.reset(new GameTestWorld(o));
    ASSERT_EQ(w_->loadResult, RESULT_OK);
    engine_ = static_cast<C3DEngineDX81*>(w_->world->Get3DEngine());
    ASSERT_NE(engine_, nullptr);
    screen_.reset(new LoadedScreen(w_->data, kLayers));
    ASSERT_EQ(screen_->readResult, RESULT_OK);
    TestLayeredScreen& s = screen_->screen;
    ASSERT_EQ(s.LoadObjectFile(s.GetSceneObject(), u"scene.obj.3dx"), RESULT_OK);
    ASSERT_EQ(s.LoadObjectFile(s.GetCollisionObject(), u"col.3dx"), RESULT_OK);
  }
  void TearDown() override {
    screen_.reset();
    w_.reset();
    if (window_) Win32ReleaseWrappedWindow(window_);
    if (sdl_) SDL_DestroyWindow(sdl_);
  }

  ReadFrame Draw() { return DrawLayersAsScenes(w_->data, engine_, &screen_->screen, 2, kBlack); }

  // A click on back-buffer pixel (x, y) of the frame, sent as the window would send it; the layer
  // answers for the point the world's pointer operation received.
  bool ClickHits(const ReadFrame& frame, DWORD layer, int x, int y) {
    const LPARAM at = WindowPointOfPixel(sdl_, frame, x, y);
    for (UINT message : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP)}) {
      WorldMessage m{window_, message, 0, at, {0, 0, 0}};
      w_->world->OnMessage(&m);
    }
    const float* point = w_->world->pointerUp;
    return screen_->screen.HitTestLayer(layer, point[0], point[1], nullptr, nullptr) == RESULT_OK;
  }

  void CheckEdges(const ReadFrame& frame, DWORD layer, DWORD color, int row) {
    CheckLayerEdges(frame, color, kBlack, row, [&](int x, int y) { return ClickHits(frame, layer, x, y); });
  }

  SDL_Window* sdl_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<GameTestWorld> w_;
  std::unique_ptr<LoadedScreen> screen_;
  C3DEngineDX81* engine_ = nullptr;
};

}  // namespace

TEST_F(UnitsTest, AClickOnAPixelOfALayerHitsItAtAWindowSizeOtherThanTheVirtualOne) {
  WorldData* wd = w_->data;
  SDL_SetWindowSize(sdl_, 1280, 720);
  ASSERT_EQ(w_->world->Resize(1280, 720, true), RESULT_OK);
  ASSERT_EQ(wd->virtualWidth, 1024);
  ASSERT_FLOAT_EQ(wd->scaleX, 1.25f);
  ASSERT_FLOAT_EQ(wd->scaleY, 0.9375f);

  // The camera zoomed 1.5 and panned by (-200, -100), the view offset at (0.5, -0.5); the
  // interface after a button column of 40 at a fit of 0.8.
  SetScaledMatrix(w_->state->sceneMatrix, 1.5f, -200.0f, -100.0f);
  SetScaledMatrix(w_->state->interfaceMatrix, 0.8f, 40.0f, 0.0f);
  w_->state->viewOffset[0] = 0.5f;
  w_->state->viewOffset[1] = -0.5f;
  const ReadFrame frame = Draw();
  ASSERT_FALSE(frame.pixels.empty());

  // Virtual rows: the red layer spans y 1.5 x (195 + 0..80) - 100 = 192.5 to 312.5, the green one
  // 0.8 x (500 + 0..50) = 400 to 440, in the back buffer's rows scaled by its height.
  const float rowScale = float(frame.height) / float(wd->virtualHeight);
  CheckEdges(frame, 0, kRed, int(250.0f * rowScale));
  CheckEdges(frame, 1, kGreen, int(420.0f * rowScale));

  // The columns the frame shows the red layer in are the ones the virtual layout gives it.
  int first, last;
  ASSERT_TRUE(frame.Span(int(250.0f * rowScale), kRed, &first, &last));
  const float columnScale = float(frame.width) / float(wd->virtualWidth);
  EXPECT_NEAR(float(first) / columnScale, 1.5f * 310.0f - 200.0f, 2.0f);
  EXPECT_NEAR(float(last + 1) / columnScale, 1.5f * 410.0f - 200.0f, 2.0f);
}
