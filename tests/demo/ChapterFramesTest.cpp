// The world's frames that make no clear of their own, or clear to black in place of their black
// backdrop, through the program's renderer (Direct3D 8 over its real layer) over the chapter's
// data: each draws, over a back buffer left in another colour, what the same frame draws over the
// renderer's full clear. And the screens that darken the screenshot under them, reached by the
// game's own frames, draw from the darkened screenshot they hold what they draw from the capture
// and its fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "C3DEngineDX81.h"
#include "CBorders.h"
#include "ChapterFlow.h"
#include "ChapterWorld.h"
#include "CMurloftWorld.h"
#include "CScreenBase.h"
#include "CScreenshot.h"
#include "DX81RendererState.h"
#include "WorldData.h"
#include "d3d8/D3D8.h"

// The frame around the room drawn whole in every frame, or as the game draws it.
struct BordersProbe {
  static void DrawWhole(CBorders& borders, bool whole) { borders.m_drawsWhole = whole; }
  static bool LeftOut(const CBorders& borders) { return borders.m_outerLeft != borders.WholeLeft(); }
};

namespace {

constexpr WORD kWidth = 1024;
constexpr WORD kHeight = 768;
// Not a colour of the demo's art.
constexpr DWORD kStaleColor = 0xFFFF00FF;

// The back buffer's pixels, row by row.
std::vector<BYTE> BackBuffer(IDirect3DDevice8* device) {
  std::vector<BYTE> pixels;
  IDirect3DSurface8* surface = nullptr;
  if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) < 0) return pixels;
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (surface->GetDesc(&desc) == D3D_OK && surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    const size_t row = size_t(desc.Width) * 4;
    pixels.resize(row * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(pixels.data() + y * row, static_cast<const BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                  row);
    surface->UnlockRect();
  }
  surface->Release();
  return pixels;
}

std::vector<BYTE> FrameOf(ChapterWorld& chapter, ScreenState state, bool worldClears) {
  C3DEngineDX81* engine = static_cast<C3DEngineDX81*>(chapter.world->Get3DEngine());
  IDirect3DDevice8* device = engine->GetState().device;
  WorldData* data = chapter.data;
  // What the last frame left in the back buffer.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kStaleColor, 1.0f, 0);
  data->worldClearsFrames = worldClears ? 1 : 0;
  // A window without the focus is drawn black over everything.
  data->focused = 1;
  chapter.world->m_screenState = state;
  chapter.world->m_pendingState = kNoPendingState;
  if (engine->BeginScene() < 0) return {};
  chapter.world->Render();
  std::vector<BYTE> frame = BackBuffer(device);
  engine->EndScene();
  return frame;
}

TEST(ChapterFrames, AFrameThatClearsOnlyWhatItNeedsDrawsWhatAFullyClearedFrameDraws) {
  ChapterWorldOptions options;
  options.direct3D8 = true;
  options.width = kWidth;
  options.height = kHeight;
  ChapterWorld chapter(options);
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  ASSERT_NE(chapter.world->Get3DEngine(), nullptr);
  struct Case {
    const char* what;
    ScreenState state;
  } cases[] = {
      {"a tutorial page: black, then its page", ScreenState::kTutorial},
      {"the pause: the dimmed screen under the dialog", ScreenState::kPause},
      {"the solved dialog", ScreenState::kSolvedDialog},
      {"an in-game text", ScreenState::kInGameText},
      {"the objective", ScreenState::kObjective},
      {"the loading screen into the main menu", ScreenState::kMainMenu},
      {"the penalty's colour over the screenshot", ScreenState::kPenalty},
      {"play without a level: only the clear", ScreenState::kLevelPlay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<BYTE> cleared = FrameOf(chapter, c.state, false);
    const std::vector<BYTE> own = FrameOf(chapter, c.state, true);
    ASSERT_EQ(cleared.size(), size_t(kWidth) * kHeight * 4);
    ASSERT_EQ(own.size(), cleared.size());
    size_t differing = 0;
    for (size_t i = 0; i < cleared.size(); i += 4)
      differing += cleared[i] != own[i] || cleared[i + 1] != own[i + 1] || cleared[i + 2] != own[i + 2];
    EXPECT_EQ(differing, 0u) << "pixels that differ";
  }
}

bool DarkensTheScreenshot(ScreenState state) {
  switch (state) {
    case ScreenState::kTutorial:
    case ScreenState::kInGameText:
    case ScreenState::kEndText:
    case ScreenState::kObjective:
    case ScreenState::kSolvedDialog:
    case ScreenState::kPause:
      return true;
    default:
      return false;
  }
}

// One more frame of the screen over a back buffer left in another colour, as RGB bytes.
std::vector<BYTE> DrawnOverStale(const ChapterWorld& chapter, const FlowScreen& screen) {
  C3DEngine* engine = chapter.world->Get3DEngine();
  if (engine->BeginScene() < 0) return {};
  const DWORD clear = chapter.data->clearColor;
  chapter.data->clearColor = kStaleColor;
  engine->ClearAll();
  chapter.data->clearColor = clear;
  screen.draw();
  std::vector<BYTE> frame = chapter.ReadFrame();
  engine->EndScene();
  return frame;
}

// A renderer and a window the chapter is played in.
struct Drawing {
  bool direct3D8;
  WORD width, height;
};

// The program's renderer in the reference window and in one smaller than the virtual screen (drawn
// scaled into it), and the OpenGL renderer, whose pixel centres lie on half numbers and whose
// capture sits in a power-of-two texture.
const auto kDrawings =
    ::testing::Values(Drawing{true, 1024, 768}, Drawing{true, 768, 576}, Drawing{false, 1024, 768});

std::string DrawingName(const ::testing::TestParamInfo<Drawing>& info) {
  return std::string(info.param.direct3D8 ? "Direct3D8_" : "OpenGL_") + std::to_string(info.param.width) + "x" +
         std::to_string(info.param.height);
}

ChapterWorldOptions OptionsFor(const Drawing& drawing) {
  ChapterWorldOptions options;
  options.direct3D8 = drawing.direct3D8;
  options.openGL = !drawing.direct3D8;
  options.width = drawing.width;
  options.height = drawing.height;
  return options;
}

// Two frames of the window `options` opens, as RGB bytes, are the same pixel for pixel.
void ExpectSameFrame(const ChapterWorldOptions& options, const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  ASSERT_EQ(a.size(), size_t(options.width) * options.height * 3);
  ASSERT_EQ(b.size(), a.size());
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); i += 3) differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  EXPECT_EQ(differing, 0u) << "pixels that differ";
}

class HeldScreenshot : public ::testing::TestWithParam<Drawing> {};

TEST_P(HeldScreenshot, ADarkenedScreenDrawsFromItsHeldScreenshotWhatItDrawsFromTheCapture) {
  const ChapterWorldOptions options = OptionsFor(GetParam());
  ChapterWorld chapter(options);
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  CScreenshot* shot = chapter.world->GetScreenshot();
  ASSERT_NE(shot, nullptr);
  std::set<ScreenState> compared;
  PlayChapter(chapter, [&](const FlowScreen& screen) {
    if (!DarkensTheScreenshot(screen.state)) return;
    SCOPED_TRACE(screen.name);
    ASSERT_TRUE(shot->IsHeld()) << "the screen's frames hold no darkened screenshot";
    const std::vector<BYTE> held = DrawnOverStale(chapter, screen);
    shot->DropHeld();
    const std::vector<BYTE> drawn = DrawnOverStale(chapter, screen);
    EXPECT_TRUE(shot->IsHeld()) << "the frame drawn from the capture held it again";
    ExpectSameFrame(options, held, drawn);
    compared.insert(screen.state);
  });
  for (ScreenState state : {ScreenState::kTutorial, ScreenState::kInGameText, ScreenState::kSolvedDialog,
                            ScreenState::kPause})
    EXPECT_TRUE(compared.count(state)) << "no " << state << " on the chapter's road";
}

INSTANTIATE_TEST_SUITE_P(TwoRenderers, HeldScreenshot, kDrawings, DrawingName);

// The scene's frames leave out the frame around the room where the menubar's opaque strip covers
// it: each, with the camera as played and zoomed out, draws what the same frame draws with the
// whole frame, and some of them leave a part out.
class SceneBorders : public ::testing::TestWithParam<Drawing> {};

TEST_P(SceneBorders, TheSceneLeavesOutOnlyTheBorderThatTheMenubarHides) {
  const ChapterWorldOptions options = OptionsFor(GetParam());
  ChapterWorld chapter(options);
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  CBorders* borders = chapter.world->GetBorders();
  ASSERT_NE(borders, nullptr);
  int compared = 0;
  bool leftOut = false;
  PlayChapter(chapter, [&](const FlowScreen& screen) {
    if (screen.state != ScreenState::kLevelPlay || chapter.world->GetLevelTypeCode(screen.level) != kScreenTypeScene)
      return;
    float* camera = chapter.data->gameState->sceneMatrix;
    const std::vector<float> played(camera, camera + 16);
    // The camera as played, and zoomed out to half the room's size so that the border shows
    // between the menubar and the room.
    for (bool zoomedOut : {false, true}) {
      SCOPED_TRACE(screen.name + (zoomedOut ? " zoomed out" : " as played"));
      if (zoomedOut) {
        camera[0] = camera[5] = camera[10] = 0.5f;
        camera[12] = 300.0f;
        camera[13] = 200.0f;
      }
      borders->Update();
      const std::vector<BYTE> drawn = DrawnOverStale(chapter, screen);
      leftOut = leftOut || BordersProbe::LeftOut(*borders);
      BordersProbe::DrawWhole(*borders, true);
      const std::vector<BYTE> whole = DrawnOverStale(chapter, screen);
      BordersProbe::DrawWhole(*borders, false);
      ExpectSameFrame(options, drawn, whole);
    }
    std::copy(played.begin(), played.end(), camera);
    borders->Update();
    ++compared;
  });
  EXPECT_GT(compared, 0) << "no scene on the chapter's road";
  EXPECT_TRUE(leftOut) << "no scene frame left out the border under the menubar";
}

INSTANTIATE_TEST_SUITE_P(TwoRenderers, SceneBorders, kDrawings, DrawingName);

}  // namespace
