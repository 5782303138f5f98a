// From the camera to the click in one unit system: a 1024 x 768 game world on the Direct3D 8
// renderer (offscreen video driver) resized to a 1280 x 720 window; the camera zooms and pans a
// scene whose layer is drawn with the scene matrix the camera solved, beside an interface layer at
// the fit the toolbar's strip leaves. Clicks sent as window messages on pixels read back from the
// frame reach the scene through the world's pointer handling and hit the layer that shows there;
// beside its edges they miss. The dialog's page arrow, drawn over that camera, takes a click on
// the pixels it shows on.
#include <SDL.h>

#include <memory>

#include "C3DEngineDX81.h"
#include "CMenuDialog.h"
#include "DX81TestWorld.h"
#include "FrameClicks.h"
#include "ImageFiles.h"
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
  ClickScene(WorldData* worldData, TestLayeredScreen* layers)
      : PlayScene(worldData, 2048.0f, 1536.0f), layers_(layers) {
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
    // The dialog's pictures: its navigation buttons plain blue, the rest plain grey.
    for (const char* name :
         {"dlg_up_left.png", "dlg_up.png", "dlg_up_right.png", "dlg_left.png", "dlg_body.png", "dlg_right.png",
          "dlg_bottom_left.png", "dlg_bottom.png", "dlg_bottom_right.png", "buttons.slider.png", "buttons.nav.png",
          "extended.edition.png", "buttons.profiles.png", "buttons.modes.png", "buttons.langs.png",
          "logo_platform.png", "buttons.games.png"}) {
      const bool nav = std::string(name) == "buttons.nav.png";
      Bytes pixels;
      for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {BYTE(nav ? 0 : 0x80), BYTE(nav ? 0 : 0x80), 0xFF, 0xFF});
      o.pack.push_back({name, MakePng8(4, 4, 4, pixels)});
    }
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
    if (world) world->m_pMenuDialog = nullptr;
    if (dialog_) dialog_->Unload();
    dialog_.reset();
    if (world) world->m_pLevels[0] = scene.get();
    clickScene_.reset();
    layers_.reset();
    Release();
    if (window_) Win32ReleaseWrappedWindow(window_);
    if (sdl_) SDL_DestroyWindow(sdl_);
  }

  ReadFrame Draw() { return DrawLayersAsScenes(wd, engine_, &layers_->screen, 2, kBlack); }

  // A click on back-buffer pixel (x, y), sent as the window sends it; true when the scene's click
  // found the layer under the point the world's pointer handling gave it.
  bool ClickHits(const ReadFrame& frame, DWORD layer, int x, int y) {
    clickScene_->layer = layer;
    const int before = clickScene_->clicks;
    for (UINT message : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP)}) {
      WorldMessage m{window_, message, 0, WindowPointOfPixel(sdl_, frame, x, y), {0, 0, 0}};
      world->OnMessage(&m);
    }
    EXPECT_EQ(clickScene_->clicks, before + 1) << "the release reached the scene";
    return clickScene_->result == RESULT_OK;
  }

  void CheckEdges(const ReadFrame& frame, DWORD layer, DWORD color, int row) {
    CheckLayerEdges(frame, color, kBlack, row, [&](int x, int y) { return ClickHits(frame, layer, x, y); });
  }

  std::unique_ptr<CMenuDialog> dialog_;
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

TEST_F(ClickUnits, APageArrowTakesAClickOnThePixelsItShowsOnOverAZoomedSceneInAWindowOfAnotherSize) {
  SDL_SetWindowSize(sdl_, 1280, 720);
  ASSERT_EQ(world->Resize(1280, 720, true), RESULT_OK);
  // The camera and the interface as the room puts them: the strip of the menu bar, a fitted zoom
  // below 1, the view offset away from the centre.
  toolbar->stripWidth = 64.0f;
  world->m_zoom = 0.9414f;
  world->m_pan[0] = 64.0f;
  world->m_pan[1] = 0.0f;
  const Vector3 offset = {0.3f, -0.2f, 0.0f};
  world->SetViewOffset(&offset);
  world->UpdateCamera();
  ASSERT_NE(state->interfaceMatrix[12], 0.0f);

  dialog_.reset(new CMenuDialog(wd));
  ASSERT_EQ(dialog_->Load(), RESULT_OK);
  world->m_pMenuDialog = dialog_.get();
  // What a text page shows: the scene, then the next arrow alone.
  dialog_->HideButtons();
  dialog_->ShowButtons(false, true, false, false);
  dialog_->UpdateButtons();
  wd->clearColor = kBlack;
  ASSERT_EQ(engine_->BeginScene(), RESULT_OK);
  dialog_->RenderButtons();
  ReadFrame frame;
  frame.pixels = ReadBackBuffer(engine_->GetState().device, &frame.width, &frame.height);
  ASSERT_EQ(engine_->EndScene(), RESULT_OK);

  // The arrow's pixels, and the place the dialog's settings give it (944, 688 of the reference
  // screen) in the frame.
  int x0 = int(frame.width), y0 = int(frame.height), x1 = -1, y1 = -1;
  for (int y = 0; y < int(frame.height); ++y)
    for (int x = 0; x < int(frame.width); ++x) {
      if (!Near(frame.At(x, y), 0xFF0000FF, 8)) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  ASSERT_GE(x1, x0) << "the arrow is drawn";
  const float columnScale = float(frame.width) / float(wd->virtualWidth);
  const float rowScale = float(frame.height) / float(wd->virtualHeight);
  EXPECT_NEAR(float(x0 + x1 + 1) / 2.0f / columnScale, 944.0f * state->scaleX, 2.0f);
  EXPECT_NEAR(float(y0 + y1 + 1) / 2.0f / rowScale, 688.0f * state->scaleY, 2.0f);

  auto pressed = [&](int x, int y) {
    world->ClearFrameInput();
    for (UINT message : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP)}) {
      WorldMessage m{window_, message, 0, WindowPointOfPixel(sdl_, frame, x, y), {0, 0, 0}};
      world->OnMessage(&m);
    }
    return dialog_->GetPressedButton();
  };
  EXPECT_EQ(pressed((x0 + x1) / 2, (y0 + y1) / 2), kNavigationNext) << "on the arrow's centre";
  EXPECT_EQ(pressed(x0 + 2, (y0 + y1) / 2), kNavigationNext) << "inside its left edge";
  EXPECT_EQ(pressed(x1 - 2, (y0 + y1) / 2), kNavigationNext) << "inside its right edge";
  // Where the interface matrix would have put it, the click finds nothing.
  const int ix = int((944.0f * state->scaleX * state->interfaceMatrix[0] + state->interfaceMatrix[12]) * columnScale);
  const int iy = int((688.0f * state->scaleY * state->interfaceMatrix[5] + state->interfaceMatrix[13]) * rowScale);
  if (std::abs(ix - (x0 + x1) / 2) > x1 - x0) {
    EXPECT_EQ(pressed(ix, iy), kNoButtonPressed);
  }
  EXPECT_EQ(pressed(x0 / 2, y0 / 2), kNoButtonPressed) << "far beside it";
  world->ClearFrameInput();
}
