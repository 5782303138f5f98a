// The camera of level play on a 1024 x 768 virtual screen: the solve's golden cases (fit, the
// zoom modes, the lock, the pinned and clamped pans, the wheel about the pointer, the relative pan,
// a level smaller than the free area, the touching allowance), the zoom button's steps, the three
// matrices, the fit and background sizes, the auto-centre's glide, and the camera's part of the
// frame (drag throw, over-click timer, overscroll decay).
#include <cmath>
#include <string>
#include <vector>

#include "CScreenshot.h"
#include "InterfaceProbe.h"
#include "PlayFixture.h"

namespace {

// Checks the camera by setting known numbers on the world, scene and toolbar and reading back the
// pan, zoom and matrices. The table-driven part takes rows of this struct: Shape writes a row's
// toolbar and scene settings, then SolveCamera rewrites pan and zoom in place, and the results are
// held against panOut and zoomOut. The remaining tests start from the fixture's 2048 x 2048 level,
// change the few fields they need, and either call one camera method directly or run whole frames.
// Settings must be in place before the call, since the limits are worked out from the toolbar, the
// level size and the zoom.
struct SolveCase {
  std::string name;
  float strip = 0.0f, bar = 0.0f;  // the toolbar's
  // 0 leaves the zoom free, 2 forces the maximum, and the rows with 1 hold the fit.
  INT zoomMode = 0;
  float levelMaximum = 0.0f;  // 0: the game's 2.0
  bool fixed = false, locked = false, flashlight = false, pinsX = false, pinsY = false;
  // In level play units, or a share of the free range when relative is set; 65535 either way is
  // simply far past the limits, so the clamp picks the corner.
  float pan[2] = {0.0f, 0.0f};
  bool relative = false;
  // -1 asks for the fit; a value above zero is the current zoom, which the solve may change.
  float zoom = -1.0f;
  float wheel = 0.0f;
  // From 0 to 1, how much of the allowance past the limits is open; above 0 the row is also solved
  // as touching.
  float overscroll = 0.0f;
  float pointer[2] = {0.0f, 0.0f};
  // Expected.
  float panOut[2] = {0.0f, 0.0f};
  // The fit of the 2048 wide level on the 1024 wide screen, so rows that end at fit leave it
  // alone.
  float zoomOut = 0.5f;
};

// On a level of 2048 x 2048: fit 0.5, the pan from (0, 0) to (0, -256) at fit and from (0, 0) to
// (-1024, -1280) at zoom 1.
std::vector<SolveCase> SolveCases() {
  // Within a block the same SolveCase is edited and pushed again, so a row inherits everything the
  // row before it set, expected values included. Moving or removing a row inside a block changes
  // the ones after it.
  std::vector<SolveCase> cases;
  {
    SolveCase c;
    c.name = "a zoom of -1 solves to fit and the far corner to the top-left";
    c.pan[0] = c.pan[1] = 65535.0f;
    cases.push_back(c);
    c.name = "(65535, -65535) solves to the bottom-left";
    c.pan[1] = -65535.0f;
    c.panOut[1] = -256.0f;
    cases.push_back(c);
    c.name = "the toolbar's strip and bar leave the free area";
    c.strip = 64.0f;
    c.bar = 96.0f;
    // The free area is 1024 - 64 = 960 wide and 768 - 96 = 672 high. The fit is 960 / 2048 =
    // 0.46875, the level is then 960 square, so x has only the strip's 64 and y reaches 672 - 960
    // = -288.
    c.panOut[0] = 64.0f;
    c.panOut[1] = -288.0f;
    c.zoomOut = 0.46875f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "zoom mode 2 is the maximum whatever the input";
    c.zoomMode = 2;
    c.zoom = 0.7f;
    c.wheel = 0.3f;
    c.pan[0] = c.pan[1] = 65535.0f;
    // The maximum of 2.0 wins over both the 0.7 and the wheel's 0.3; the pan ends at the top-left
    // limit, 0.
    c.zoomOut = 2.0f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "another zoom mode holds the fit, zoomed about the pointer";
    c.zoomMode = 1;
    c.zoom = 1.5f;
    c.pan[0] = -300.0f;
    c.pan[1] = -200.0f;
    // Going from 1.5 to 0.5 about a pointer at (0, 0) scales the pan by a third, to (-100, -66.7).
    // At fit x has no room and returns to 0, while y lies within -256 to 0 and stays.
    c.panOut[1] = -200.0f / 3.0f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "a locked zoom stays at fit and pins the pan";
    c.locked = true;
    c.zoom = 1.0f;
    // Shrunk with the zoom, y would be -20 and inside the range at fit, so the expected 0 shows a
    // pin and not a clamp.
    c.pan[0] = c.pan[1] = -40.0f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "a level handling drags pins the pan to the strip and the top";
    c.fixed = true;
    c.strip = 64.0f;
    c.zoom = 1.0f;
    // At zoom 1 both values lie inside the free range, so a plain clamp would leave them; the pin
    // moves them to (64, 0).
    c.pan[0] = c.pan[1] = -300.0f;
    c.panOut[0] = 64.0f;
    c.zoomOut = 1.0f;
    cases.push_back(c);
    c.name = "a level handling drags pins the pan to the far limits it asks for";
    c.pinsX = c.pinsY = true;
    // The far limits at zoom 1 are 1024 - 2048 = -1024 and 768 - 2048 = -1280.
    c.panOut[0] = -1024.0f;
    c.panOut[1] = -1280.0f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "a flashlight search clamps even where the level handles drags";
    c.fixed = c.flashlight = true;
    c.zoom = 1.0f;
    c.pan[0] = 100.0f;
    c.pan[1] = -5000.0f;
    // The pin would have given y 0; the clamp brings -5000 to the nearest limit, -1280, and x 100
    // back to 0.
    c.panOut[1] = -1280.0f;
    c.zoomOut = 1.0f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "a wheel turn zooms about the pointer";
    c.zoom = 1.0f;
    c.wheel = 0.5f;
    c.pointer[0] = 512.0f;
    c.pointer[1] = 384.0f;
    c.pan[0] = -200.0f;
    c.pan[1] = -100.0f;
    // The level point under the pointer has to stay there: x is 512 - (512 + 200) x 1.5 = -556 and
    // y is 384 - (384 + 100) x 1.5 = -342.
    c.panOut[0] = -556.0f;
    c.panOut[1] = -342.0f;
    c.zoomOut = 1.5f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "the wheel stops at the level's own maximum";
    c.levelMaximum = 1.8f;
    c.zoom = 1.5f;
    c.wheel = 1.0f;
    c.pan[0] = c.pan[1] = -150.0f;
    // 1.5 + 1.0 is cut to 1.8, and the pan is scaled by the zoom really reached, 1.8 / 1.5 = 1.2,
    // not by the one asked for: -150 x 1.2 = -180.
    c.panOut[0] = c.panOut[1] = -180.0f;
    c.zoomOut = 1.8f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "a relative pan lies across the free range";
    c.relative = true;
    c.zoom = 1.0f;
    c.pan[0] = c.pan[1] = 0.5f;
    // Half of the way from 0 to -1024, and from 0 to -1280.
    c.panOut[0] = -512.0f;
    c.panOut[1] = -640.0f;
    c.zoomOut = 1.0f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "a level smaller than the free area keeps the pan between its limits";
    c.zoomMode = 2;
    c.levelMaximum = 0.25f;
    c.zoom = 0.25f;
    c.pan[0] = 600.0f;
    c.pan[1] = -20.0f;
    // At 0.25 the level is 512 square, so the limits turn round: x may lie from 0 to 1024 - 512 =
    // 512 and y from 0 to 768 - 512 = 256. 600 is cut to 512 and -20 is raised to 0.
    c.panOut[0] = 512.0f;
    c.zoomOut = 0.25f;
    cases.push_back(c);
    c.name = "a level smaller than the free area, inside its limits";
    c.pan[0] = c.pan[1] = 300.0f;
    c.panOut[0] = 300.0f;
    // x 300 is within its 0 to 512, but y 300 is past 256 and is held there.
    c.panOut[1] = 256.0f;
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "touching lets the pan pass its limits by a quarter of the free area times the zoom";
    c.zoom = 1.0f;
    c.overscroll = 1.0f;
    c.pan[0] = c.pan[1] = 1000.0f;
    // 1024 / 4 = 256 and 768 / 4 = 192 at zoom 1, added beyond the limit at 0.
    c.panOut[0] = 256.0f;
    c.panOut[1] = 192.0f;
    c.zoomOut = 1.0f;
    cases.push_back(c);
    c.name = "touching, past the other limits";
    c.pan[0] = c.pan[1] = -5000.0f;
    // The same allowance beyond the far limits: -1024 - 256 and -1280 - 192.
    c.panOut[0] = -1280.0f;
    c.panOut[1] = -1472.0f;
    cases.push_back(c);
    c.name = "half an overscroll, eased";
    c.overscroll = 0.5f;
    c.pan[0] = c.pan[1] = 1000.0f;
    // The easing is 1 - cos(overscroll x pi / 2). Half an overscroll gives about 0.293 of the
    // allowance, so roughly 75 and 56 rather than 128 and 96; a full one gives all of it.
    c.panOut[0] = 256.0f * (1.0f - std::cos(0.25f * 3.14159265f));
    c.panOut[1] = 192.0f * (1.0f - std::cos(0.25f * 3.14159265f));
    cases.push_back(c);
  }
  {
    SolveCase c;
    c.name = "no allowance at the fitted zoom";
    c.overscroll = 1.0f;
    c.pan[0] = c.pan[1] = 1000.0f;
    cases.push_back(c);
  }
  return cases;
}

class Camera : public PlayTest {
 protected:
  void SetUp() override { MakeWorld(2048.0f, 2048.0f); }

  // Writes every toolbar and scene setting a row has, defaults too, so that nothing from the row
  // before stays behind. The pointer is set by the caller.
  void Shape(const SolveCase& c) {
    toolbar->stripWidth = c.strip;
    toolbar->barHeight = c.bar;
    scene->zoomMode = c.zoomMode;
    scene->maxZoom = c.levelMaximum;
    scene->cameraFixed = c.fixed;
    scene->cameraLocked = c.locked;
    scene->flashlight = c.flashlight;
    scene->pinsX = c.pinsX;
    scene->pinsY = c.pinsY;
  }

  // A throw of the drag inertia: two moves of (dx, dy) 10 ms apart.
  void ThrowDrag(float dx, float dy) {
    drag->OnPress(0.0f, 0.0f);
    for (int i = 1; i <= 2; ++i) {
      // 10000 counts of the test clock make the 10 ms between two moves; without the step the
      // moves would share one time and give no speed.
      Win32TestClock().counter += 10000;
      drag->OnMove(dx * float(i), dy * float(i));
    }
    drag->OnRelease(2.0f * dx, 2.0f * dy);
  }
};

}  // namespace

TEST_F(Camera, SolveGoldenCases) {
  for (const SolveCase& c : SolveCases()) {
    Shape(c);
    wd->pointerPosition[0] = c.pointer[0];
    wd->pointerPosition[1] = c.pointer[1];
    float pan[3] = {c.pan[0], c.pan[1], 0.0f};
    float zoom = c.zoom;
    float overscroll = c.overscroll;
    // The pan and zoom are both input and result, hence the local copies; the row itself stays as
    // the reference.
    world->SolveCamera(pan, c.relative, &zoom, c.wheel, false, &overscroll, c.overscroll > 0.0f);
    EXPECT_NEAR(zoom, c.zoomOut, 1e-5f) << c.name;
    EXPECT_NEAR(pan[0], c.panOut[0], 1e-3f) << c.name;
    EXPECT_NEAR(pan[1], c.panOut[1], 1e-3f) << c.name;
    // The solve leaves the overscroll's decay to the frame.
    EXPECT_EQ(overscroll, c.overscroll) << c.name;
  }
}

TEST_F(Camera, TheZoomButtonJumpsToTheMaximumThenStepsDownToFit) {
  // A level the size of the screen has a fit of 1, which puts the steps on round numbers between 1
  // and 2.
  scene->m_refWidth = 1024.0f;
  scene->m_refHeight = 768.0f;
  for (BYTE steps : {BYTE(1), BYTE(0)}) {
    state->zoomStepCount = steps;
    float pan[3] = {0.0f, 0.0f, 0.0f};
    float zoom = -1.0f;
    std::vector<float> seen;
    for (int press = 0; press < 4; ++press) {
      // The first pass asks for no step and only turns -1 into the fit; the later three are
      // presses, each starting from the pan and zoom the last one left.
      world->SolveCamera(pan, false, &zoom, 0.0f, press > 0, nullptr, false);
      seen.push_back(zoom);
    }
    // One step between splits the way down from 2 to 1 into halves of 0.5. With none, the button
    // just swaps maximum and fit.
    const std::vector<float> expected =
        steps == 1 ? std::vector<float>{1.0f, 2.0f, 1.5f, 1.0f} : std::vector<float>{1.0f, 2.0f, 1.0f, 2.0f};
    EXPECT_EQ(seen, expected) << int(steps);
  }
  // The step zooms about the screen's centre.
  float pan[3] = {0.0f, 0.0f, 0.0f};
  float zoom = 1.0f;
  state->zoomStepCount = 1;
  world->SolveCamera(pan, false, &zoom, 0.0f, true, nullptr, false);
  // Doubling the zoom about (512, 384) moves the pan to 512 - 512 x 2 = -512 and 384 - 384 x 2 =
  // -384.
  EXPECT_FLOAT_EQ(pan[0], -512.0f);
  EXPECT_FLOAT_EQ(pan[1], -384.0f);
}

TEST_F(Camera, NothingChangesWithoutALevelASizeOrAZoomAboveZero) {
  float pan[3] = {-10.0f, -20.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    // Each pass breaks one condition: no level, a width of 0, a negative height, a zoom of 0. The
    // wheel's 0.5 would show in the zoom if the solve went on.
    float zoom = i == 3 ? 0.0f : -1.0f;
    scene->m_refWidth = i == 1 ? 0.0f : 2048.0f;
    scene->m_refHeight = i == 2 ? -5.0f : 2048.0f;
    world->m_currentLevel = i == 0 ? -1 : 0;
    world->SolveCamera(pan, false, &zoom, 0.5f, false, nullptr, false);
    EXPECT_EQ(pan[0], -10.0f) << i;
    EXPECT_EQ(pan[1], -20.0f);
    EXPECT_EQ(zoom, i == 3 ? 0.0f : -1.0f);
  }
  // The auto-centre does not start on such a level either.
  scene->m_refHeight = 0.0f;
  const Vector3 point = {100.0f, 100.0f, 0.0f};
  world->AutoCenterOn(&point, 1.0f);
  EXPECT_FALSE(world->m_autoCenterRunning);
  EXPECT_EQ(world->m_autoCenterZoom, -1.0f);
}

TEST_F(Camera, MenusPagesAndAPauseWithoutALevelScaleToTheBackground) {
  state->backgroundTextureSize[0] = 2048.0f;
  state->backgroundTextureSize[1] = 1536.0f;
  for (ScreenState s : {ScreenState::kMenu, ScreenState::kCredits, ScreenState::kPause}) {
    world->m_screenState = s;
    // The pause comes last in the list because the level stays dropped from here on.
    if (s == ScreenState::kPause) world->m_currentLevel = -1;
    world->ApplyCamera();
    // 1024 / 2048 and 768 / 1536 are both 0.5, so all three matrices get the same scale, depth
    // included, and no shift.
    for (const float* m : {state->sceneMatrix, state->interfaceMatrix, state->backgroundMatrix}) {
      EXPECT_FLOAT_EQ(m[0], 0.5f) << s;
      EXPECT_FLOAT_EQ(m[5], 0.5f) << s;
      EXPECT_FLOAT_EQ(m[10], 0.5f) << s;
      EXPECT_FLOAT_EQ(m[12], 0.0f) << s;
      EXPECT_FLOAT_EQ(m[15], 1.0f) << s;
    }
  }
}

TEST_F(Camera, TheSceneMatrixIsThePanAndZoomAndTheOthersTheFit) {
  toolbar->stripWidth = 64.0f;
  toolbar->barHeight = 96.0f;
  world->m_pan[0] = -100.0f;
  world->m_pan[1] = -50.0f;
  world->m_zoom = 1.25f;
  world->ApplyCamera();
  const float* m = state->sceneMatrix;
  EXPECT_FLOAT_EQ(m[0], 1.25f);
  EXPECT_FLOAT_EQ(m[5], 1.25f);
  EXPECT_FLOAT_EQ(m[12], -100.0f);
  EXPECT_FLOAT_EQ(m[13], -50.0f);
  const float fit = 960.0f / 2048.0f;
  EXPECT_FLOAT_EQ(state->interfaceMatrix[0], fit);
  EXPECT_FLOAT_EQ(state->interfaceMatrix[12], 64.0f);
  EXPECT_FLOAT_EQ(state->interfaceMatrix[13], 0.0f);
  EXPECT_FLOAT_EQ(state->backgroundMatrix[0], fit);
  EXPECT_FLOAT_EQ(state->backgroundMatrix[12], 64.0f);
  // At fit the 2048 high level is 960 high in a free height of 672; the background is centred, so
  // half the excess, 144, lies above the top.
  EXPECT_FLOAT_EQ(state->backgroundMatrix[13], -(960.0f - 672.0f) / 2.0f);

  // With the bar off on a screen the background texture fills, the interface is not shifted.
  scene->barOff = true;
  world->ApplyCamera();
  EXPECT_FLOAT_EQ(state->interfaceMatrix[12], 0.0f);
  // A zoom of -1 not yet solved draws at fit.
  world->m_zoom = -1.0f;
  world->ApplyCamera();
  // The strip still narrows the fit here, even though the bar being off took its shift out of the
  // interface matrix.
  EXPECT_FLOAT_EQ(state->sceneMatrix[0], 960.0f / 2048.0f);
}

TEST_F(Camera, AMiniGameIsCentredInTheFreeArea) {
  scene->SetType(kScreenTypeGallery);
  // The type is set both on the scene and in the world's level list, so the two agree.
  world->m_pLevelTypeCodes[0] = kScreenTypeGallery;
  toolbar->stripWidth = 64.0f;
  toolbar->barHeight = 96.0f;
  world->ApplyCamera();
  // 0.875 is the free height's share, 672 / 768, widened by the strip's share of the width: s =
  // 0.9296875. The picture is 952 wide, which leaves 8 of the 960 and puts it at 64 + 4 = 68.
  const float s = 0.875f * (64.0f / 1024.0f + 1.0f);
  EXPECT_FLOAT_EQ(state->sceneMatrix[0], s);
  EXPECT_FLOAT_EQ(state->sceneMatrix[12], 64.0f + (960.0f - 1024.0f * s) / 2.0f);
  EXPECT_FLOAT_EQ(state->sceneMatrix[13], 0.0f);
  toolbar->stripWidth = toolbar->barHeight = 0.0f;
  world->ApplyCamera();
  EXPECT_FLOAT_EQ(state->sceneMatrix[0], 1.0f);
  EXPECT_FLOAT_EQ(state->sceneMatrix[12], 0.0f);
}

TEST_F(Camera, FitAndBackgroundSizes) {
  toolbar->stripWidth = 64.0f;
  toolbar->barHeight = 96.0f;
  // The larger of the two axis fits wins: 0.46875 across against 0.4375 down. The first flag
  // leaves the strip out of the sum, the second the bar.
  EXPECT_FLOAT_EQ(world->ComputeFitZoom(2048.0f, 1536.0f, false, false), 960.0f / 2048.0f);
  EXPECT_FLOAT_EQ(world->ComputeFitZoom(2048.0f, 1536.0f, true, false), 0.5f);
  EXPECT_FLOAT_EQ(world->ComputeFitZoom(2048.0f, 1536.0f, true, true), 0.5f);
  EXPECT_FLOAT_EQ(world->ComputeFitZoomX(2048.0f, false), 960.0f / 2048.0f);
  EXPECT_FLOAT_EQ(world->ComputeFitZoomX(2048.0f, true), 0.5f);
  EXPECT_FLOAT_EQ(world->ComputeFitZoomY(1536.0f, false), 672.0f / 1536.0f);
  EXPECT_FLOAT_EQ(world->ComputeFitZoomY(1536.0f, true), 0.5f);
  // A level without a size falls back to 1 instead of dividing by zero.
  EXPECT_FLOAT_EQ(world->ComputeFitZoom(0.0f, 0.0f, false, false), 1.0f);
  float size[2];
  world->ComputeBackgroundSize(size, false, false);
  // 1024 x 768 scaled by the 0.9296875 a mini-game gets with this strip and bar.
  EXPECT_FLOAT_EQ(size[0], 952.0f);
  EXPECT_FLOAT_EQ(size[1], 714.0f);
  world->ComputeBackgroundSize(size, true, true);
  EXPECT_FLOAT_EQ(size[0], 1024.0f);
  EXPECT_FLOAT_EQ(size[1], 768.0f);
}

TEST_F(Camera, ZoomIsDisabledWithoutALevelAFixedModeOrAMaximumOfOne) {
  EXPECT_FALSE(world->IsZoomDisabled());
  scene->zoomMode = 1;
  EXPECT_TRUE(world->IsZoomDisabled());
  scene->zoomMode = 0;
  scene->maxZoom = 1.0f;
  EXPECT_TRUE(world->IsZoomDisabled());
  // With no maximum of its own the level takes the game's, so that one being 1 disables the zoom
  // as well.
  scene->maxZoom = 0.0f;
  state->maximumZoom = 1.0f;
  EXPECT_TRUE(world->IsZoomDisabled());
  // The wheel is then not heard.
  world->OnPointerWheel(0.5f);
  EXPECT_EQ(world->m_wheelDelta, 0.0f);
  state->maximumZoom = 2.0f;
  world->m_currentLevel = -1;
  EXPECT_TRUE(world->IsZoomDisabled());
}

TEST_F(Camera, TheZoomButtonIsHeardOnlyPastTheMenusAndOutsideThePenalty) {
  for (ScreenState s : {ScreenState::kMenu, ScreenState::kLevelPlay, ScreenState::kPenalty, ScreenState::kPause}) {
    world->m_screenState = s;
    world->m_zoomStepAsked = false;
    world->RequestZoomToggle();
    EXPECT_EQ(world->m_zoomStepAsked, s == ScreenState::kLevelPlay || s == ScreenState::kPause) << s;
  }
  world->m_screenState = ScreenState::kLevelPlay;
  world->m_zoomStepAsked = false;
  // Play is still the current state, but a penalty about to start is enough to refuse the button.
  world->m_pendingState = ScreenState::kPenalty;
  world->RequestZoomToggle();
  EXPECT_FALSE(world->m_zoomStepAsked);
}

TEST_F(Camera, TheViewOffsetIsHeldToOneEitherWay) {
  const Vector3 offset = {2.0f, -3.0f, 0.5f};
  world->SetViewOffset(&offset);
  EXPECT_FLOAT_EQ(state->viewOffset[0], 1.0f);
  EXPECT_FLOAT_EQ(state->viewOffset[1], -1.0f);
  EXPECT_FLOAT_EQ(state->viewOffset[2], 0.5f);
}

TEST_F(Camera, TheAutoCentreGlidesToItsTargetAndStops) {
  world->m_autoCenterSpeed = 0.005f;
  world->m_zoom = 0.5f;
  const Vector3 point = {1024.0f, 1024.0f, 0.0f};
  world->AutoCenterOn(&point, 1.0f);
  ASSERT_TRUE(world->m_autoCenterRunning);
  // The point is brought to the screen's centre at the target zoom: 512 - 1024 = -512 and 384 -
  // 1024 = -640.
  EXPECT_FLOAT_EQ(world->m_autoCenterPan[0], -512.0f);
  EXPECT_FLOAT_EQ(world->m_autoCenterPan[1], -640.0f);
  EXPECT_FLOAT_EQ(world->m_autoCenterZoom, 1.0f);
  // A reset view waits for the glide.
  world->ResetCameraView();
  EXPECT_FLOAT_EQ(world->m_zoom, 0.5f);

  float lastDistance = 1e9f;
  int frames = 0;
  // The cap of 1000 frames keeps a glide that never ends from hanging the test.
  while (world->m_autoCenterRunning && frames < 1000) {
    Frames(1);
    ++frames;
    const float distance = std::fabs(world->m_pan[0] + 512.0f);
    EXPECT_LE(distance, lastDistance);
    lastDistance = distance;
  }
  // A progress of 0.005 a frame needs 1 / 0.005 = 200 frames; one more is allowed for rounding in
  // the sum.
  EXPECT_GE(frames, 200);
  EXPECT_LE(frames, 201);
  EXPECT_FLOAT_EQ(world->m_pan[0], -512.0f);
  EXPECT_FLOAT_EQ(world->m_pan[1], -640.0f);
  EXPECT_FLOAT_EQ(world->m_zoom, 1.0f);

  // Busy words or a cross-fade hold it.
  world->AutoCenterOn(&point, 2.0f);
  ASSERT_TRUE(world->m_autoCenterRunning);
  world->m_levelBusy = 3;
  Frames(5);
  EXPECT_FLOAT_EQ(world->m_autoCenterProgress, 0.0f);
  // Cleared first, so that only the cross-fade can be what holds the glide next.
  world->m_levelBusy = 0;
  ASSERT_NE(world->m_pScreenshot, nullptr);
  world->m_pScreenshot->SetAlpha(0.5f);
  Frames(5);
  EXPECT_FLOAT_EQ(world->m_autoCenterProgress, 0.0f);
  world->m_pScreenshot->SetAlpha(0.0f);
  // A wheel turn stops it, and so does a press.
  world->OnPointerWheel(0.1f);
  EXPECT_FALSE(world->m_autoCenterRunning);
  world->AutoCenterOn(&point, 1.5f);
  ASSERT_TRUE(world->m_autoCenterRunning);
  Click(10.0f, 10.0f);
  EXPECT_FALSE(world->m_autoCenterRunning);
}

TEST_F(Camera, TheAutoCentreStartsOnlyForAFreeZoomAndAnotherView) {
  scene->m_refHeight = 4096.0f;  // fit 0.5: the view pans from y 0 to -1280
  world->m_zoom = 0.5f;
  world->AutoCenterToMaxXMinY();
  EXPECT_FALSE(world->m_autoCenterRunning) << "the view is there already";
  // The target is worked out and stored even when the glide does not start.
  EXPECT_FLOAT_EQ(world->m_autoCenterPan[1], 0.0f);
  world->AutoCenterToMaxXMaxY();
  EXPECT_TRUE(world->m_autoCenterRunning);
  // At fit the level is exactly as wide as the screen, so the largest x is still 0.
  EXPECT_FLOAT_EQ(world->m_autoCenterPan[0], 0.0f);
  EXPECT_FLOAT_EQ(world->m_autoCenterPan[1], -1280.0f);
  EXPECT_FLOAT_EQ(world->m_autoCenterZoom, 0.5f);
  // Stopped first, so that a false afterwards can only mean the new glide was refused.
  world->StopAutoCenter();
  scene->zoomMode = 1;
  world->AutoCenterToMaxXMaxY();
  EXPECT_FALSE(world->m_autoCenterRunning);
}

TEST_F(Camera, AResetViewStartsAtTheLevelsStartCornerAtFit) {
  scene->m_refHeight = 4096.0f;
  world->m_zoom = 1.7f;
  world->m_wheelDelta = 0.4f;
  for (bool top : {true, false}) {
    scene->startsAtTop = top;
    world->ResetCameraView();
    EXPECT_FLOAT_EQ(world->m_zoom, 0.5f);
    EXPECT_FLOAT_EQ(world->m_pan[0], 0.0f);
    // At fit the level is 2048 high, so starting at the bottom means 768 - 2048 = -1280.
    EXPECT_FLOAT_EQ(world->m_pan[1], top ? 0.0f : -1280.0f);
    EXPECT_EQ(world->m_wheelDelta, 0.0f);
    EXPECT_FLOAT_EQ(state->sceneMatrix[13], world->m_pan[1]) << "the matrices follow";
  }
  // A pan set in the free range keeps the zoom.
  world->m_zoom = 1.0f;
  const Vector3 middle = {0.5f, 0.5f, 0.0f};
  world->SetCameraPan(&middle);
  EXPECT_FLOAT_EQ(world->m_pan[1], -640.0f);
  EXPECT_FLOAT_EQ(world->m_zoom, 1.0f);
}

TEST_F(Camera, TheDragThrowCoastsThePanExceptWhereTheViewOffsetIsSteered) {
  world->m_zoom = 1.0f;
  // 40 units every 10 ms: a velocity of 40 x 0.3 per tick.
  for (bool inverted : {false, true}) {
    scene->panInverted = inverted;
    world->m_pan[0] = world->m_pan[1] = -500.0f;
    ThrowDrag(40.0f, 0.0f);
    Frames(1);
    // One frame adds the 12 units of velocity to -500, or takes them off when the pan is inverted.
    EXPECT_FLOAT_EQ(world->m_pan[0], inverted ? -512.0f : -488.0f) << "a throw along one axis";
    EXPECT_FLOAT_EQ(world->m_pan[1], -500.0f);
  }
  scene->panInverted = false;
  scene->SetSceneView(1);
  toolbar->collapsed = true;
  world->m_pan[0] = world->m_pan[1] = -500.0f;
  ThrowDrag(40.0f, 40.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(world->m_pan[0], -500.0f);
  // The throw is kept, not dropped: its speed is still the full 12, and the pan takes it up in the
  // frame after the toolbar opens.
  EXPECT_FLOAT_EQ(Probe(drag.get()).GetVelocityX(), 12.0f) << "not stepped while collapsed";
  toolbar->collapsed = false;
  Frames(1);
  EXPECT_FLOAT_EQ(world->m_pan[0], -488.0f);
  EXPECT_FLOAT_EQ(world->m_pan[1], -488.0f);
}

TEST_F(Camera, TheFrameCountsTheOverClickTimerAndDecaysTheOverscrollOnce) {
  world->m_overClickTimer = 0.0f;
  Frames(1, 45.0);
  EXPECT_FLOAT_EQ(world->m_overClickTimer, 45.0f);
  Frames(1, 45.0);
  // 45 + 45 would be 90.
  EXPECT_FLOAT_EQ(world->m_overClickTimer, 60.0f) << "held at IS_ABUSING_UNDER_SECONDS";

  world->m_overscroll = 1.0f;
  world->m_touching = true;
  Frames(5);
  EXPECT_FLOAT_EQ(world->m_overscroll, 1.0f);
  world->m_touching = false;
  Frames(5);
  // Without a touch it loses 0.1 a frame; a second decay in the same frame would already have
  // brought it to 0 here.
  EXPECT_NEAR(world->m_overscroll, 0.5f, 1e-5f);
  Frames(5);
  EXPECT_NEAR(world->m_overscroll, 0.0f, 1e-6f) << "gone within 10 ticks";
  EXPECT_GE(world->m_overscroll, 0.0f);

  // The wheel delta is used once.
  world->m_zoom = 1.0f;
  world->m_wheelDelta = 0.5f;
  Frames(1);
  EXPECT_FLOAT_EQ(world->m_zoom, 1.5f);
  EXPECT_EQ(world->m_wheelDelta, 0.0f);
  Frames(1);
  // A delta left in place would have taken the zoom on to 2.0.
  EXPECT_FLOAT_EQ(world->m_zoom, 1.5f);
}
