// From the camera to the click in one unit system: a 1024 x 768 game world on the Direct3D 8
// renderer (offscreen video driver) resized to a 1280 x 720 window; the camera zooms and pans a
// scene whose layer is drawn with the scene matrix the camera solved, beside an interface layer at
// the fit the toolbar's strip leaves. Clicks sent as window messages on pixels read back from the
// frame reach the scene through the world's pointer handling and hit the layer that shows there;
// beside its edges they miss.
#include <SDL.h>

#include <memory>

#include "C3DEngineDX81.h"
#include "DX81TestWorld.h"
#include "LayeredFixture.h"
#include "PlayFixture.h"
#include "WorldAccess.h"
#include "win32/Win32Messages.h"
#include "win32/Win32Sdl.h"

namespace {

constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlack = 0xFF000000;

// Layer 0 a red quad of 100 x 80 level pixels on the camera, layer 1 a green one of 100 x 50 on
// the interface; the pick meshes are the same quads.
constexpr const char* kSceneMesh =
    "layer a 0 0 100 80 list color 0xFFFF0000\nlayer b 0 0 100 50 list color 0xFF00FF00\n";
constexpr const char* kCollisionMesh = "layer a 0 0 100 80 list\nlayer b 0 0 100 50 list\n";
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

// The scene of level play: its clicks ask the layered screen whether the point is on the layer.
class ClickScene : public PlayScene {
 public:
  ClickScene(WorldData* worldData, TestLayeredScreen* layers) : PlayScene(worldData, 2048.0f, 1536.0f), layers_(layers) {
    overClickIgnored = true;
  }
  HRESULT OnClick(float x, float y) override {
    ++clicks;
    result = layers_->HitTestLayer(layer, x, y, nullptr, nullptr);
    return result;
  }
  DWORD layer = 0;
  int clicks = 0;
  HRESULT result = RESULT_FAIL;

 private:
  TestLayeredScreen* layers_;
};

struct ReadFrame {
  std::vector<DWORD> pixels;
  UINT width = 0, height = 0;
  DWORD At(int x, int y) const {
    if (x < 0 || y < 0 || UINT(x) >= width || UINT(y) >= height) return 0xDEADBEEFu;
    return pixels[size_t(y) * width + size_t(x)] | 0xFF000000u;
  }
  bool Span(int y, DWORD color, int* first, int* last) const {
    *first = *last = -1;
    for (int x = 0; x < int(width); ++x) {
      if (!Near(At(x, y), color, 8)) continue;
      if (*first < 0) *first = x;
      *last = x;
    }
    return *first >= 0;
  }
};

class ClickUnits : public PlayTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
    sdl_ = SDL_CreateWindow("units", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_ = Win32WrapSdlWindow(sdl_);
    GameWorldOptions o;
    o.window = window_;
    o.registerRenderer = RegisterDirect3D8;
    o.pack = {{"scene.obj.3dx", MeshBytesOf(kSceneMesh)}, {"col.3dx", MeshBytesOf(kCollisionMesh)}};
    MakeWorld(2048.0f, 1536.0f, 0, o);
    engine_ = static_cast<C3DEngineDX81*>(world->Get3DEngine());
    ASSERT_NE(engine_, nullptr);
    layers_.reset(new LoadedScreen(wd, kLayers));
    ASSERT_EQ(layers_->readResult, RESULT_OK);
    TestLayeredScreen& s = layers_->screen;
    ASSERT_EQ(s.LoadObjectFile(s.GetSceneObject(), u"scene.obj.3dx"), RESULT_OK);
    ASSERT_EQ(s.LoadObjectFile(s.GetCollisionObject(), u"col.3dx"), RESULT_OK);
    clickScene_.reset(new ClickScene(wd, &s));
    world->m_pLevels[0] = clickScene_.get();
  }
  void TearDown() override {
    if (world) world->m_pLevels[0] = scene.get();
    clickScene_.reset();
    layers_.reset();
    Release();
    if (window_) Win32ReleaseWrappedWindow(window_);
    if (sdl_) SDL_DestroyWindow(sdl_);
  }

  // Each layer drawn as the scenes draw it: the camera layer through the scene matrix at its draw
  // position shifted by the view offset, the interface layer through the interface matrix.
  ReadFrame Draw() {
    const C3DMath* math = WorldMath(wd);
    TestLayeredScreen& s = layers_->screen;
    C3DObject* mesh = s.GetSceneObject();
    wd->clearColor = kBlack;
    ReadFrame frame;
    EXPECT_EQ(engine_->BeginScene(), RESULT_OK);
    for (DWORD i = 0; i < 2; ++i) {
      const LayerState& l = *s.GetLayer(i);
      const bool ui = (l.flags & LAYER_INTERFACE) != 0;
      Matrix4 m = *AsMatrix(ui ? state->interfaceMatrix : state->sceneMatrix);
      float x = l.drawPos.x, y = l.drawPos.y;
      if (!ui) {
        x += state->viewOffset[0] * l.parallax.x;
        y += state->viewOffset[1] * l.parallax.y;
      }
      math->Translate(&m, x, y, l.drawPos.z);
      mesh->SetMatrix(&m);
      mesh->RenderGroup(i);
    }
    frame.pixels = ReadBackBuffer(engine_->GetState().device, &frame.width, &frame.height);
    EXPECT_EQ(engine_->EndScene(), RESULT_OK);
    return frame;
  }

  // A click on back-buffer pixel (x, y), sent as the window sends it; true when the scene's click
  // found the layer under the point the world's pointer handling gave it.
  bool ClickHits(const ReadFrame& frame, DWORD layer, int x, int y) {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(sdl_, &windowWidth, &windowHeight);
    const int wx = int((float(x) + 0.5f) * float(windowWidth) / float(frame.width));
    const int wy = int((float(y) + 0.5f) * float(windowHeight) / float(frame.height));
    clickScene_->layer = layer;
    const int before = clickScene_->clicks;
    for (UINT message : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP)}) {
      WorldMessage m{window_, message, 0, MAKELPARAM(wx, wy), {0, 0, 0}};
      world->OnMessage(&m);
    }
    EXPECT_EQ(clickScene_->clicks, before + 1) << "the release reached the scene";
    return clickScene_->result == RESULT_OK;
  }

  // Along the middle row of a layer's colour: a pixel two inside each edge shows the layer and a
  // click on it hits; one three beside the edge shows none and a click there misses.
  void CheckEdges(const ReadFrame& frame, DWORD layer, DWORD color, int row) {
    int first, last;
    ASSERT_TRUE(frame.Span(row, color, &first, &last)) << "the layer is drawn on row " << row;
    for (int x : {first + 2, last - 2}) {
      EXPECT_TRUE(Near(frame.At(x, row), color, 8)) << x;
      EXPECT_TRUE(ClickHits(frame, layer, x, row)) << "inside at " << x << "," << row;
    }
    for (int x : {first - 3, last + 3}) {
      EXPECT_TRUE(Near(frame.At(x, row), kBlack, 8)) << x;
      EXPECT_FALSE(ClickHits(frame, layer, x, row)) << "beside at " << x << "," << row;
    }
  }

  SDL_Window* sdl_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<LoadedScreen> layers_;
  std::unique_ptr<ClickScene> clickScene_;
  C3DEngineDX81* engine_ = nullptr;
};

}  // namespace

TEST_F(ClickUnits, AClickOnAPixelOfTheZoomedAndPannedSceneHitsItInAWindowOfAnotherSize) {
  SDL_SetWindowSize(sdl_, 1280, 720);
  ASSERT_EQ(world->Resize(1280, 720, true), RESULT_OK);
  ASSERT_EQ(wd->virtualWidth, 1024);
  ASSERT_EQ(wd->virtualHeight, 768);
  ASSERT_FLOAT_EQ(wd->scaleX, 1.25f);
  ASSERT_FLOAT_EQ(wd->scaleY, 0.9375f);

  // The camera at zoom 1.5 panned by (-200, -100), the view offset at (0.5, -0.5), a strip of 40.
  toolbar->stripWidth = 40.0f;
  world->m_zoom = 1.5f;
  world->m_pan[0] = -200.0f;
  world->m_pan[1] = -100.0f;
  const Vector3 offset = {0.5f, -0.5f, 0.0f};
  world->SetViewOffset(&offset);
  world->UpdateCamera();
  ASSERT_FLOAT_EQ(state->sceneMatrix[0], 1.5f);
  ASSERT_FLOAT_EQ(state->sceneMatrix[12], -200.0f);
  ASSERT_FLOAT_EQ(state->interfaceMatrix[0], 0.5f);
  ASSERT_FLOAT_EQ(state->interfaceMatrix[12], 40.0f);
  const ReadFrame frame = Draw();
  ASSERT_FALSE(frame.pixels.empty());

  // Virtual rows: the red layer from 1.5 x (195 + 0..80) - 100 = 192.5 to 312.5, the green one
  // from 0.5 x (500 + 0..50) = 250 to 275.
  const float rowScale = float(frame.height) / float(wd->virtualHeight);
  CheckEdges(frame, 0, kRed, int(250.0f * rowScale));
  CheckEdges(frame, 1, kGreen, int(262.0f * rowScale));

  // The columns the frame shows the red layer in are the ones the camera gives it.
  int first, last;
  ASSERT_TRUE(frame.Span(int(250.0f * rowScale), kRed, &first, &last));
  const float columnScale = float(frame.width) / float(wd->virtualWidth);
  EXPECT_NEAR(float(first) / columnScale, 1.5f * 310.0f - 200.0f, 2.0f);
  EXPECT_NEAR(float(last + 1) / columnScale, 1.5f * 410.0f - 200.0f, 2.0f);
}
