// The scene drawn through the Direct3D 8 renderer on the offscreen video driver: with the frame
// read back, the pixels at each part's place differ from the background's, and the background
// shows between the parts.
#include <SDL.h>

#include <memory>

#include "C3DEngineDX81.h"
#include "DX81TestWorld.h"
#include "FakeToolbar.h"
#include "LayeredFixture.h"
#include "SceneFixture.h"
#include "win32/Win32Sdl.h"

namespace {

// The room's colour in kMesh and the colour the frame is cleared to. A sampled pixel near the
// first shows the room, and one near neither shows a part. Both have full alpha because the
// samples get their top byte set to 0xFF before they are compared.
constexpr DWORD kGrey = 0xFF808080;
constexpr DWORD kBlack = 0xFF000000;

// The room and three parts in colours of their own, each part a 40 x 40 quad about its position.
constexpr const char* kMesh =
    "layer room -512 -384 1024 768 list color 0xFF808080\n"
    "layer key -20 -20 40 40 list color 0xFFE02020\n"
    "layer cup -20 -20 40 40 list color 0xFF20C040\n"
    "layer book -20 -20 40 40 list color 0xFF3040E0\n";
// In the order of the part layers in kMesh, so entry 0 belongs to layer 1. The same numbers place
// the parts in SetUp and pick the pixels to sample in the test.
const struct { int x, y; } kParts[] = {{200, 300}, {700, 500}, {400, 150}};

// Handed to the test world as its renderer registration. The static_cast to C3DEngineDX81 in SetUp
// relies on this being the registered 3D module.
void RegisterDirect3D8(WorldData* wd) {
  ModuleRegistration* r = RegisterModule(MODULE_3D, wd);
  if (!r) return;
  r->descriptor = &g_RendererDescriptors[2];
  r->create = C3DEngineDX81::CreateModuleInstance;
  r->destroy = DestroyModuleInstance;
}

class ScenePixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
    sdl_ = SDL_CreateWindow("scene", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_ = Win32WrapSdlWindow(sdl_);
    GameWorldOptions o;
    o.window = window_;
    o.registerRenderer = RegisterDirect3D8;
    // The object, colour and silhouette entries share one mesh, and the animation bytes come from
    // the same text, so all four describe the same four layers.
    const Bytes mesh = MeshBytesOf(kMesh);
    o.pack = {{"_raw.full.Win32/_level_0.obj.3dx", mesh},
              {"_raw.full.Win32/_level_0.col.3dx", mesh},
              {"_raw.full.Win32/_level_0.sil.3dx", mesh},
              {"_raw.full.Win32/_level_0.ani.3dx", AnimationBytesOf(kMesh)}};
    w_.reset(new GameTestWorld(o));
    ASSERT_EQ(w_->loadResult, RESULT_OK);
    engine_ = static_cast<C3DEngineDX81*>(w_->world->Get3DEngine());
    ASSERT_NE(engine_, nullptr);
    WorldData* wd = w_->data;
    wd->frameFactor = 1.0;
    ReadGameSettings(w_->state, wd->gameSettings, wd->logPath);
    // With an identity scene matrix the draw positions are neither scaled nor moved, so the parts
    // can be looked for at the very numbers in kParts.
    WorldMath(wd)->Identity(AsMatrix(w_->state->sceneMatrix));
    scene_.reset(new TestScene(wd, 0));
    toolbar_.reset(new FakeToolbar(wd));
    w_->world->m_levelCount = 1;
    // The array holds a plain pointer while scene_ keeps the ownership, so TearDown has to detach
    // the screens before it destroys the scene.
    w_->world->m_pLevels = new ScreenLayeredLevelBase* [1] { scene_.get() };
    w_->world->m_pLevelTypeCodes = new DWORD[1]{kScreenTypeScene};
    w_->world->m_currentLevel = 0;
    w_->world->m_pToolbar = toolbar_.get();
    ASSERT_EQ(scene_->Load(), RESULT_OK);
    // The room quad reaches 512 and 384 units either way from its position, so at 512,384 it
    // covers exactly 0 to 1024 by 0 to 768.
    std::vector<std::string> lines = {"kind=BG flags=visible|active draw=512,384,0 pick=512,384,0"};
    for (const auto& p : kParts) {
      const std::string at = std::to_string(p.x) + "," + std::to_string(p.y) + ",0";
      lines.push_back("kind=MU flags=visible|active id=10 draw=" + at + " pick=" + at);
    }
    bytes_ = RawBytes(SceneDescription(LayerLines(lines), "param\n", 1, "scene\nsceneparam startmode=1\n"));
    ByteStream s(bytes_);
    ASSERT_EQ(scene_->ReadReleaseData(s.get()), RESULT_OK);
    ASSERT_EQ(scene_->LoadReleaseModel(), RESULT_OK);
    // Ending the initial mode with its own follow-up brings the scene into its start mode, which
    // the test checks first.
    const ModeFollowUp followUp = scene_->GetModeFollowUp();
    scene_->EndMode(1, &followUp);
  }
  // This also runs when an ASSERT in SetUp stops halfway, hence the null checks. The world lets go
  // of the screens first, the scene unloads while the world still exists, and the window goes
  // after the world that was given it.
  void TearDown() override {
    if (w_) {
      DetachScreens(w_->world);
      w_->world->m_pToolbar = nullptr;
    }
    if (scene_) scene_->Unload();
    scene_.reset();
    toolbar_.reset();
    w_.reset();
    if (window_) Win32ReleaseWrappedWindow(window_);
    if (sdl_) SDL_DestroyWindow(sdl_);
  }

  SDL_Window* sdl_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<GameTestWorld> w_;
  std::unique_ptr<TestScene> scene_;
  std::unique_ptr<FakeToolbar> toolbar_;
  C3DEngineDX81* engine_ = nullptr;
  Bytes bytes_;
};

}  // namespace

TEST_F(ScenePixelsTest, EachPartShowsInItsOwnColourOverTheRoom) {
  // Black differs from the room's grey, so a room that was not drawn cannot pass for one that was.
  w_->data->clearColor = kBlack;
  ASSERT_EQ(scene_->GetMode(), 1u);
  ASSERT_EQ(engine_->BeginScene(), RESULT_OK);
  scene_->Render();
  UINT width = 0, height = 0;
  const std::vector<DWORD> pixels = ReadBackBuffer(engine_->GetState().device, &width, &height);
  ASSERT_EQ(engine_->EndScene(), RESULT_OK);
  ASSERT_EQ(pixels.size(), size_t(width) * height);
  // Scales a point of the 1024 x 768 layout to the size read back: in a 512 x 384 buffer, 700,500
  // becomes 350,250.
  auto at = [&](int x, int y) {
    const int px = int(float(x) * float(width) / 1024.0f);
    const int py = int(float(y) * float(height) / 768.0f);
    return pixels[size_t(py) * width + size_t(px)] | 0xFF000000u;
  };
  EXPECT_TRUE(Near(at(600, 700), kGrey, 8)) << "the room between the parts";
  for (const auto& p : kParts) {
    const DWORD part = at(p.x, p.y);
    // A missing part would show the grey room and an undrawn frame the black clear colour, so both
    // are ruled out.
    EXPECT_FALSE(Near(part, kGrey, 40)) << p.x << "," << p.y << " shows 0x" << std::hex << part;
    EXPECT_FALSE(Near(part, kBlack, 40)) << "drawn at " << p.x << "," << p.y;
    // A part ends 20 units from its centre, so 25 lies just outside its edge.
    EXPECT_TRUE(Near(at(p.x + 25, p.y), kGrey, 8)) << "and nothing beside it";
  }

  // A part taken and faded out shows the room again.
  scene_->TakePart(1, 0, kSelfSource);
  // No world frame runs here, so the fade has to be stepped by hand before the next drawing.
  for (int i = 0; i < 25; ++i) scene_->UpdatePartFades();
  ASSERT_EQ(engine_->BeginScene(), RESULT_OK);
  scene_->Render();
  const std::vector<DWORD> after = ReadBackBuffer(engine_->GetState().device, &width, &height);
  ASSERT_EQ(engine_->EndScene(), RESULT_OK);
  // Part 1 is kParts[0], since layer 0 is the room.
  const int px = int(float(kParts[0].x) * float(width) / 1024.0f);
  const int py = int(float(kParts[0].y) * float(height) / 768.0f);
  EXPECT_TRUE(Near(after[size_t(py) * width + size_t(px)] | 0xFF000000u, kGrey, 8));
}
