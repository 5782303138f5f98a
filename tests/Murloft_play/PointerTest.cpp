// The pointer in level play: the over-click table, what a release is (a click, a drag end or
// neither), the order in which the toolbar, the hint dial, the tooltips and the scene are offered
// it, presses and moves that the level takes first (a flashlight press starts no throw), the pan
// and the scene-view offset, the wheel and the pinch; then the tilt, the developer keys and the
// skip command.
#include <string>
#include <vector>

#include "CStringsManager.h"
#include "InterfaceProbe.h"
#include "PlayFixture.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32Messages.h"

namespace {

// The scene double answers a click with one of these. RESULT_OK stands for a click that found
// something and RESULT_FAIL for a miss, which is what the over-click rule counts.
constexpr HRESULT kHit = RESULT_OK;
constexpr HRESULT kMiss = RESULT_FAIL;

// A tooltip that is open or not as the test says and records what the world asks of it.
class PlayTooltip : public ScreenLayeredTooltipBase {
 public:
  // The type is fixed to the simple tooltip, so the world never sees this double as an inventory
  // by its type code. The last test of the file relies on that refusal.
  PlayTooltip(WorldData* worldData, WORD index) : ScreenLayeredTooltipBase(worldData, index) {
    m_typeCode = kScreenTypeTooltipSimple;
  }
  bool IsOpen() override { return open; }
  HRESULT OnClickClosed(float, float) override {
    calls.push_back("OnClickClosed");
    // By default both click handlers refuse, so a click passes on to the next receiver unless a
    // test sets takesClosed or takesClick.
    return takesClosed ? RESULT_OK : RESULT_FAIL;
  }
  HRESULT OnClick(float, float) override {
    calls.push_back("OnClick");
    return takesClick ? RESULT_OK : RESULT_FAIL;
  }
  INT TogglePart(WORD level, WORD part, bool fade) override {
    // The three arguments go into one string with the fade as 0 or 1, so "TogglePart 0 7 1" reads
    // as level 0, part 7, with a fade.
    calls.push_back("TogglePart " + std::to_string(level) + " " + std::to_string(part) + " " +
                    std::to_string(fade));
    return -1;
  }
  bool CheckCompletion() override {
    calls.push_back("CheckCompletion");
    return false;
  }
  // Writes the completed mark directly. The skip test uses it to have one finished tooltip beside
  // an unfinished one.
  void SetCompleted(BYTE value) { m_completed = value; }

  bool open = false, takesClosed = false, takesClick = false;
  std::vector<std::string> calls;
};

// One step of an over-click case: ticks waited, then a click that hits or misses.
struct ClickStep {
  // The wait is counted in ticks and comes before the click. A wait of 0 runs no frame at all.
  float wait;
  HRESULT result;
};

// The first fields set the case up. The penalty, missCount and timer fields are what the world
// must show after the last step.
struct OverClickCase {
  std::string name;
  std::vector<ClickStep> steps;
  DWORD mode = 1;
  BYTE limit = 2;
  bool ignored = false;
  bool inventoryOpen = false;
  bool penalty = false;
  // The count starts at 1 because the first miss of a series leaves it at 1; a second miss inside
  // the window makes it 2.
  BYTE missCount = 1;
  float timer = 0.0f;
};

class Pointer : public PlayTest {
 protected:
  void SetUp() override { MakeWorld(2048.0f, 2048.0f, 8); }

  // The world gets raw pointers in arrays allocated here, while the tooltips vector owns the
  // objects. Call it once per test: a second call would replace the arrays and number the new
  // tooltips from 0 again.
  void AddTooltips(int count) {
    world->m_tooltipCount = DWORD(count);
    world->m_pTooltips = new ScreenLayeredTooltipBase*[count];
    world->m_pTooltipTypeCodes = new DWORD[count];
    for (int i = 0; i < count; ++i) {
      tooltips.emplace_back(new PlayTooltip(wd, WORD(i)));
      world->m_pTooltips[i] = tooltips.back().get();
      world->m_pTooltipTypeCodes[i] = kScreenTypeTooltipSimple;
    }
  }
  void TearDown() override {
    // The world is released first because its array still points at the tooltips. Clearing the
    // vector earlier would leave those pointers dangling during the release.
    Release();
    tooltips.clear();
  }

  // A move with the left button held.
  void Move(float x, float y) {
    // The move handler does nothing unless the button flag is set. The flag stays set afterwards,
    // so a test clears it itself before it sends the release.
    wd->buttonsDown[0] = 1;
    world->OnPointerMove(x, y, 0);
  }
  void Key(WPARAM key) {
    // The key goes through the world's message handler, as a window message would. RESULT_OK is
    // expected even for a key that has no effect in the current state.
    WorldMessage m{nullptr, WM_KEYDOWN, key, 0, {0, 0, 0}};
    EXPECT_EQ(world->OnMessage(&m), RESULT_OK);
  }

  std::vector<std::unique_ptr<PlayTooltip>> tooltips;
};

}  // namespace

TEST_F(Pointer, OverClickTable) {
  // Two seconds are 60 ticks, so the table counts 30 ticks to a second: 45 ticks are 1.5 s and 75
  // ticks are 2.5 s.
  const float window = 60.0f;  // IS_ABUSING_UNDER_SECONDS 2
  std::vector<OverClickCase> cases;
  {
    // One object is changed and copied into the list again and again, so a case inherits each
    // field that the case before it set. Reordering the cases inside a block changes their
    // meaning.
    OverClickCase c;
    c.name = "two misses 1.5 s apart: the penalty";
    c.steps = {{0.0f, kMiss}, {45.0f, kMiss}};
    c.penalty = true;
    c.missCount = 2;
    c.timer = 45.0f;
    cases.push_back(c);
    c.name = "two misses 2.5 s apart: a new series";
    // The second miss comes after 75 ticks, past the window of 60, so it counts as a first miss:
    // the count is 1 again and the timer restarts at 0.
    c.steps = {{0.0f, kMiss}, {75.0f, kMiss}};
    c.penalty = false;
    c.missCount = 1;
    c.timer = 0.0f;
    cases.push_back(c);
    c.name = "a hit between two misses ends the series";
    // The misses are only 40 ticks apart, well inside the window. The count of 1 and the timer of
    // 0 therefore come from the hit between them, not from the time that passed.
    c.steps = {{0.0f, kMiss}, {20.0f, kHit}, {20.0f, kMiss}};
    cases.push_back(c);
    c.name = "a limit of 3 needs a third miss";
    c.limit = 3;
    c.steps = {{0.0f, kMiss}, {10.0f, kMiss}};
    c.missCount = 2;
    // The timer runs from the first miss of the series and a later miss does not restart it. After
    // a wait of 10 ticks it stands at 10.
    c.timer = 10.0f;
    cases.push_back(c);
    // The third miss comes 20 ticks after the first, so the count reaches the limit of 3 inside
    // the window and the penalty starts. The timer shows 20, the time since the first miss, not
    // the 10 since the second.
    c.steps.push_back({10.0f, kMiss});
    c.penalty = true;
    c.missCount = 3;
    c.timer = 20.0f;
    cases.push_back(c);
  }
  {
    OverClickCase c;
    c.name = "misses in the quiz never count";
    c.mode = 7;
    c.steps = {{0.0f, kMiss}, {10.0f, kMiss}, {10.0f, kMiss}};
    // The timer begins at the window, 60, and must still be there after the 20 ticks of waiting.
    // These misses do not touch it, and it does not run past the window.
    c.timer = window;
    cases.push_back(c);
    c.name = "misses of a parameter that ignores them never count";
    c.mode = 1;
    c.ignored = true;
    cases.push_back(c);
    c.name = "misses in the free mode restart the series";
    c.ignored = false;
    c.mode = 6;
    // Unlike in the two cases before, the timer ends at 0: the miss is noticed, but it begins a
    // new series each time, so the count never leaves 1.
    c.timer = 0.0f;
    cases.push_back(c);
  }
  {
    OverClickCase c;
    c.name = "with the inventory open a click on a part is a miss";
    c.inventoryOpen = true;
    // The scene would answer both clicks with a hit, yet it is never asked. The open inventory
    // alone turns them into misses, and 30 ticks apart they reach the limit of 2.
    c.steps = {{0.0f, kHit}, {30.0f, kHit}};
    c.penalty = true;
    c.missCount = 2;
    c.timer = 30.0f;
    cases.push_back(c);
  }

  AddTooltips(1);
  for (const OverClickCase& c : cases) {
    // A case that ended in the penalty leaves its state pending, and clicks do not reach the scene
    // while one waits. Without this reset the next case would record no clicks.
    world->m_pendingState = kNoPendingState;
    world->m_missCount = 1;
    // A timer at the window means that no series is running. If it kept the last case's value, say
    // 20, the first miss would continue that old series.
    world->m_overClickTimer = window;
    world->m_penaltyRemaining = 0.0f;
    world->calls.clear();
    scene->calls.clear();
    scene->SetMode(c.mode);
    scene->overClickIgnored = c.ignored;
    state->overClickLimit = c.limit;
    tooltips[0]->open = c.inventoryOpen;
    // The open tooltip must also be the scene's active inventory. The other cases pass null, which
    // leaves the scene without one.
    scene->SetActiveInventory(c.inventoryOpen ? tooltips[0].get() : nullptr);
    for (const ClickStep& step : c.steps) {
      // The whole wait is given to a single frame, so the timer advances by exactly that number of
      // ticks before the click.
      if (step.wait > 0.0f) Frames(1, step.wait);
      scene->clickResult = step.result;
      Click(100.0f, 100.0f);
    }
    EXPECT_EQ(world->CountCalls("GoToState 35 1"), c.penalty ? 1 : 0) << c.name;
    EXPECT_FLOAT_EQ(world->m_penaltyRemaining, c.penalty ? 60.0f : 0.0f) << c.name;
    EXPECT_EQ(world->m_missCount, c.missCount) << c.name;
    EXPECT_FLOAT_EQ(world->m_overClickTimer, c.timer) << c.name;
    EXPECT_EQ(Count(scene->calls, "OnClick"), c.inventoryOpen ? 0 : int(c.steps.size())) << c.name;
  }
  // While the penalty waits to start no click reaches the scene.
  scene->calls.clear();
  Click(100.0f, 100.0f);
  EXPECT_EQ(Count(scene->calls, "OnClick"), 0);
}

TEST_F(Pointer, AReleaseIsAClickADragEndOrNeither) {
  struct Case {
    float dx;
    bool canZoom;
    int clicks, mouseUps;
  };
  scene->clickResult = kHit;
  // These cases sit on the limits. With zoom allowed a travel of 2.9 is still a click, 3.0 is
  // neither and 4.0 is a drag end. Without zoom the distance does not rule out a click, so a
  // travel of 50 gives both.
  for (const Case& c :
       {Case{2.9f, true, 1, 0}, Case{3.0f, true, 0, 0}, Case{4.0f, true, 0, 1}, Case{50.0f, false, 1, 1}}) {
    scene->calls.clear();
    scene->canZoom = c.canZoom;
    Click(100.0f, 100.0f, 100.0f + c.dx, 100.0f);
    EXPECT_EQ(Count(scene->calls, "OnClick"), c.clicks) << c.dx;
    EXPECT_EQ(Count(scene->calls, "OnMouseUp"), c.mouseUps) << c.dx;
  }
  // A mini-game gets its clicks without the over-click rule.
  scene->SetType(kScreenTypeGallery);
  scene->canZoom = true;
  for (int i = 0; i < 5; ++i) Click(100.0f, 100.0f);
  // The log was not cleared after the table: its last case left one click, and the five here make
  // six.
  EXPECT_EQ(Count(scene->calls, "OnClick"), 6);
  EXPECT_EQ(world->CountCalls("GoToState"), 0);
}

TEST_F(Pointer, AReleaseIsOfferedInTurnAndTheFirstThatTakesItEndsIt) {
  AddTooltips(2);
  scene->clickResult = kHit;
  // Nothing takes it: every receiver is asked, the scene last.
  Click(10.0f, 10.0f);
  // The press asks the bar once. The release then asks it three times: for the release itself, for
  // its buttons and, after the tooltips have declined, for its area.
  EXPECT_EQ(toolbar->calls, (std::vector<std::string>{"OnPointerDown", "OnPointerUp", "OnClick", "HitTest"}));
  EXPECT_EQ(tooltips[0]->calls, (std::vector<std::string>{"OnClickClosed", "OnClick"}));
  EXPECT_EQ(Count(scene->calls, "OnClick"), 1);

  struct Case {
    const char* name;
    bool up, click, hit, tooltip;
  };
  for (const Case& c :
       {Case{"the bar", true, false, false, false}, Case{"a button", false, true, false, false},
        Case{"a tooltip", false, false, false, true}, Case{"the bar's area", false, false, true, false}}) {
    toolbar->calls.clear();
    scene->calls.clear();
    world->calls.clear();
    // One receiver takes the release in each case, and the flags are all assigned anew so that
    // nothing is left from the case before.
    toolbar->takesUp = c.up;
    toolbar->takesClick = c.click;
    toolbar->takesHit = c.hit;
    tooltips[1]->takesClosed = c.tooltip;
    Click(10.0f, 10.0f);
    EXPECT_EQ(Count(scene->calls, "OnClick"), 0) << c.name;
    // The click sound of the dialog belongs to the toolbar's buttons: the other receivers take the
    // release without it.
    EXPECT_EQ(world->CountCalls("ReplayDialogClick"), c.click ? 1 : 0) << c.name;
    // The area test comes last before the scene. It is not reached once the bar, a button or a
    // tooltip has taken the release.
    EXPECT_EQ(Count(toolbar->calls, "HitTest"), c.hit ? 1 : 0) << c.name;
  }
  // The second tooltip's closed tab comes before the first one's open panel.
  EXPECT_EQ(Count(tooltips[0]->calls, "OnClick"), 2);

  // With the strip off neither its buttons nor the tooltips are asked.
  toolbar->takesHit = false;
  tooltips[1]->takesClosed = false;
  scene->stripOff = true;
  toolbar->calls.clear();
  tooltips[0]->calls.clear();
  Click(10.0f, 10.0f);
  EXPECT_EQ(Count(toolbar->calls, "OnClick"), 0);
  EXPECT_TRUE(tooltips[0]->calls.empty());
  // In a scene-view scene a click slides the shown toolbar away and goes on.
  scene->SetSceneView(1);
  toolbar->collapsed = false;
  Click(10.0f, 10.0f);
  EXPECT_EQ(Count(toolbar->calls, "SetShown 011"), 1);
}

TEST_F(Pointer, ATakenFlashlightPressStartsNoThrow) {
  // The pan starts away from zero so that the whole drag can move it without meeting a limit.
  world->m_zoom = 1.0f;
  world->m_pan[0] = world->m_pan[1] = -500.0f;
  // A fast drag the camera takes: the level declines it, the pan follows, the throw coasts.
  wd->buttonsDown[0] = 1;
  world->OnPointerDown(100.0f, 100.0f, 0);
  EXPECT_TRUE(world->m_touching);
  EXPECT_FLOAT_EQ(world->m_overscroll, 1.0f);
  for (int i = 1; i <= 3; ++i) {
    // The clock moves on between the moves so that the drag's samples have time between them. A
    // velocity cannot be worked out from moves that share one moment.
    Win32TestClock().counter += 10000;
    Move(100.0f + 40.0f * float(i), 100.0f);
  }
  // Three moves of 40 each shift the pan by their sum: -500 + 120 = -380.
  EXPECT_FLOAT_EQ(world->m_pan[0], -380.0f);
  wd->buttonsDown[0] = 0;
  world->OnPointerUp(220.0f, 100.0f, 0);
  EXPECT_FALSE(world->m_touching);
  EXPECT_GT(Probe(drag.get()).GetVelocityX(), 0.0f);
  // The throw of the first drag must be stopped here, or its velocity would still be there when
  // the next part expects none.
  drag->Stop();

  // The flashlight's drag: the level takes the press and the moves.
  scene->mouseResult = RESULT_OK;
  scene->calls.clear();
  wd->buttonsDown[0] = 1;
  world->OnPointerDown(100.0f, 100.0f, 0);
  for (int i = 1; i <= 3; ++i) {
    Win32TestClock().counter += 10000;
    Move(100.0f + 40.0f * float(i), 100.0f);
  }
  wd->buttonsDown[0] = 0;
  world->OnPointerUp(220.0f, 100.0f, 0);
  // The level sees the press, the three moves and the release in order, and no click follows
  // because the pointer travelled 120.
  EXPECT_EQ(scene->calls,
            (std::vector<std::string>{"OnMouseDown 100 100", "OnMouseMove 140 100", "OnMouseMove 180 100",
                                      "OnMouseMove 220 100", "OnMouseUp 220 100"}));
  EXPECT_FLOAT_EQ(world->m_pan[0], -380.0f) << "the pan stays";
  EXPECT_EQ(Probe(drag.get()).GetVelocityX(), 0.0f) << "no throw";

  // A level that handles drags gets them and the camera's drag never starts.
  scene->mouseResult = RESULT_FAIL;
  scene->cameraFixed = true;
  wd->buttonsDown[0] = 1;
  world->OnPointerDown(100.0f, 100.0f, 0);
  Win32TestClock().counter += 10000;
  Move(180.0f, 100.0f);
  wd->buttonsDown[0] = 0;
  world->OnPointerUp(260.0f, 100.0f, 0);
  // The three samples are from the three moves of the first drag. The move just made has added
  // none, which shows that this drag was never given to the camera.
  EXPECT_EQ(Probe(drag.get()).GetSampleCount(), 3) << "the ring of the earlier drag";
  EXPECT_EQ(Probe(drag.get()).GetVelocityX(), 0.0f);
}

TEST_F(Pointer, PressesAndMovesTheBarTakesNeverReachTheScene) {
  toolbar->takesDown = true;
  wd->buttonsDown[0] = 1;
  // The bar takes the press, so no touch of the level begins, but the position is still
  // remembered: the next move shifts the pan by 520 - 500 = 20.
  world->OnPointerDown(500.0f, 740.0f, 0);
  EXPECT_FALSE(world->m_touching);
  toolbar->takesMove = true;
  Move(520.0f, 740.0f);
  EXPECT_TRUE(scene->calls.empty());
  EXPECT_FLOAT_EQ(world->m_pan[0], 20.0f) << "the pan still follows a drag the bar is not pulling";
  // While the bar itself is being pulled, the same kind of move leaves the pan alone. This flag is
  // the only difference from the move before.
  toolbar->pressed = true;
  Move(540.0f, 740.0f);
  EXPECT_FLOAT_EQ(world->m_pan[0], 20.0f);
  // Without the button held a move is nothing.
  toolbar->pressed = false;
  wd->buttonsDown[0] = 0;
  world->OnPointerMove(600.0f, 700.0f, 0);
  EXPECT_FLOAT_EQ(world->m_pan[0], 20.0f);
}

TEST_F(Pointer, InAScenesViewWithTheToolbarCollapsedMovesSteerTheViewOffset) {
  scene->SetSceneView(1);
  toolbar->collapsed = true;
  wd->buttonsDown[0] = 1;
  world->OnPointerDown(100.0f, 100.0f, 0);
  // An offset of 1 takes 204.8 across and 153.6 down, so these moves of 102.4 and -76.8 give half
  // an offset each way.
  Move(100.0f + 102.4f, 100.0f - 76.8f);
  EXPECT_NEAR(state->viewOffset[0], 0.5f, 1e-5f);
  EXPECT_NEAR(state->viewOffset[1], -0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(world->m_pan[0], 0.0f);
  // Measured from the press, 409.6 would be an offset of 2; the value is held at 1.
  Move(100.0f + 409.6f, 100.0f);
  EXPECT_FLOAT_EQ(state->viewOffset[0], 1.0f);
}

TEST_F(Pointer, TheWheelIsIgnoredInTheMenuAndThePenaltyAndAPinchFromItsSecondMove) {
  for (ScreenState s : {ScreenState::kMenu, ScreenState::kLevelPlay, ScreenState::kPenalty, ScreenState::kPause}) {
    world->m_screenState = s;
    world->m_wheelDelta = 0.0f;
    world->OnPointerWheel(0.25f);
    // The wheel adds to the delta in level play and under the pause. In the menu and the penalty
    // the delta must stay exactly 0.
    EXPECT_EQ(world->m_wheelDelta, s == ScreenState::kLevelPlay || s == ScreenState::kPause ? 0.25f : 0.0f) << s;
  }
  world->m_screenState = ScreenState::kLevelPlay;
  world->m_wheelDelta = 0.0f;
  // The first move of a pinch has no earlier distance to compare with. It only stores the
  // distance, 200 - 100 = 100, and puts the pointer midway at 150.
  EXPECT_EQ(world->OnTwoPointerMove(100.0f, 100.0f, 200.0f, 100.0f), RESULT_OK);
  EXPECT_EQ(world->m_wheelDelta, 0.0f);
  EXPECT_FLOAT_EQ(world->m_pinchDistance, 100.0f);
  EXPECT_FLOAT_EQ(wd->pointerPosition[0], 150.0f);
  // The fingers are now 200 apart instead of 100, and this change arrives as a wheel delta of 0.5,
  // so a pinch zooms by the same path as the wheel.
  world->OnTwoPointerMove(100.0f, 100.0f, 300.0f, 100.0f);
  EXPECT_FLOAT_EQ(world->m_wheelDelta, 0.5f);
  EXPECT_TRUE(markers->GetMarker(0).active && markers->GetMarker(1).active);
  // Forgetting the distance keeps a later pinch from being compared with the fingers of this one.
  world->OnPointerCancel();
  EXPECT_EQ(world->m_pinchDistance, 0.0f);
}

TEST_F(Pointer, ThePagesDragTheirText) {
  world->m_screenState = ScreenState::kCredits;
  world->m_creditsScroll = 100.0f;
  wd->buttonsDown[0] = 1;
  world->OnPointerDown(200.0f, 300.0f, 0);
  Move(200.0f, 260.0f);
  // The text follows the pointer: 40 up takes 40 off the scroll, from 100 to 60. The sample goes
  // to the credits' own drag, not to the one that moves the level.
  EXPECT_FLOAT_EQ(world->m_creditsScroll, 60.0f);
  EXPECT_EQ(Probe(creditsDrag.get()).GetSampleCount(), 1);
}

TEST_F(Pointer, TheTiltSteersTheViewOffsetFromItsFirstReading) {
  world->OnTilt(0.1f, 0.2f, 0.0f);
  EXPECT_EQ(state->viewOffset[0], 0.0f) << "the first reading is the reference";
  wd->screenOrientation = 1;
  world->OnTilt(0.2f, 0.25f, 0.0f);
  EXPECT_NEAR(state->viewOffset[0], -0.5f, 1e-5f);
  EXPECT_NEAR(state->viewOffset[1], -0.6f, 1e-5f);
  wd->screenOrientation = 4;
  // The same reading under the other orientation gives the same size with both signs turned. The
  // offset is worked out from the reference each time, not added up, or the two would cancel to 0.
  world->OnTilt(0.2f, 0.25f, 0.0f);
  EXPECT_NEAR(state->viewOffset[0], 0.5f, 1e-5f);
  EXPECT_NEAR(state->viewOffset[1], 0.6f, 1e-5f);
  // A large tilt is held at 1 on both axes.
  world->OnTilt(5.0f, 9.0f, 0.0f);
  EXPECT_FLOAT_EQ(state->viewOffset[0], 1.0f);
  EXPECT_FLOAT_EQ(state->viewOffset[1], 1.0f);
}

TEST_F(Pointer, DeveloperKeys) {
  Key(VK_F3);
  EXPECT_EQ(state->allLevels, 0) << "nothing without the developer flag";
  state->developer = 1;
  Key(VK_F1);
  Key(VK_F2);
  Key(VK_F3);
  Key(VK_F6);
  EXPECT_EQ(wd->wireframe, 1);
  EXPECT_EQ(state->developerDrawing, 1);
  EXPECT_EQ(state->allLevels, 1);
  EXPECT_EQ(state->overlay, 1);
  // The factor starts at 1 and a press changes it by 0.2, so one up and two down give 0.8. Divide
  // and multiply assign 0 and 1 outright, which is why those are compared exactly.
  Key(VK_ADD);
  EXPECT_FLOAT_EQ(world->m_speedFactor, 1.2f);
  Key(VK_SUBTRACT);
  Key(VK_SUBTRACT);
  EXPECT_FLOAT_EQ(world->m_speedFactor, 0.8f);
  Key(VK_DIVIDE);
  EXPECT_EQ(world->m_speedFactor, 0.0f);
  Key(VK_MULTIPLY);
  EXPECT_EQ(world->m_speedFactor, 1.0f);
  Key(VK_PRIOR);
  EXPECT_EQ(Count(toolbar->calls, "SetMode 1"), 1);
  Key(VK_F4);
  Key(VK_F5);
  Key(VK_F7);
  EXPECT_EQ(world->CountCalls("SkipCurrentStep"), 1);
  EXPECT_EQ(world->CountCalls("ShowTutorial 9"), 1);
  EXPECT_EQ(world->CountCalls("PauseGame"), 1);

  // The sweep replays in a scene-view scene.
  scene->SetSceneView(1);
  Key('P');
  EXPECT_EQ(scene->GetSweepProgress(), 1.0f);

  // Languages with Ctrl held, when available.
  world->GetStringsManager()->SetAvailable(0, 1);
  Key(VK_NUMPAD1);
  EXPECT_EQ(world->CountCalls("RequestLanguage"), 0);
  Win32TestKeys().down[VK_CONTROL] = true;
  Key(VK_NUMPAD1);
  // Numpad 1 asks for language 0, so numpad 3 would be language 2. That one is not available and
  // records nothing, leaving the earlier request as the last call.
  Key(VK_NUMPAD3);
  EXPECT_EQ(world->calls.back(), "RequestLanguage 0") << "only English is available";
  world->m_askedLanguage = 1;
  // Numpad 0 takes its language from m_askedLanguage instead of from the key.
  Key(VK_NUMPAD0);
  EXPECT_EQ(world->calls.back(), "RequestLanguage 1");
  Win32TestKeys().down[VK_CONTROL] = false;

  // The reload keys and the story's end work in story mode only.
  state->gameMode = kGameModeBonusReplay;
  for (WPARAM k : {WPARAM(VK_F9), WPARAM(VK_F11), WPARAM(VK_OEM_7)}) Key(k);
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
  EXPECT_EQ(world->CountCalls("FinishGame"), 0);
  state->gameMode = kGameModeStory;
  Key(VK_F11);
  EXPECT_EQ(world->CountCalls("SelectLevel 0"), 1);
  EXPECT_EQ(world->CountCalls("GoToState 0 0"), 1);
  EXPECT_EQ(world->m_screenState, ScreenState::kDeveloperReload);
  // The key writes a fixed play time before it finishes the game: 12 hours, 34 minutes and 1680
  // ticks, which at 30 ticks a second are 56 seconds.
  Key(VK_OEM_7);
  const PlayTime& t = state->profileSlots[0].playTime;
  EXPECT_EQ(t.hours, 12);
  EXPECT_EQ(t.minutes, 34);
  EXPECT_EQ(t.ticks, 1680.0f);
  EXPECT_EQ(world->CountCalls("FinishGame 0"), 1);

  // Escape walks the logos and otherwise returns to the main menu at once.
  world->m_screenState = ScreenState::kSecondLogo;
  Key(VK_ESCAPE);
  EXPECT_EQ(world->m_pendingState, ScreenState::kThirdLogo);
  // The logo step left a state pending; it is cleared so that the next Escape starts from a
  // settled screen.
  world->m_pendingState = kNoPendingState;
  world->m_screenState = ScreenState::kInGameText;
  Key(VK_ESCAPE);
  EXPECT_EQ(world->CountCalls("ReturnToMainMenu"), 0);
  world->m_screenState = ScreenState::kLevelPlay;
  Key(VK_ESCAPE);
  // The size is checked first because the index below is unsigned: with fewer than two calls the
  // subtraction would wrap around.
  ASSERT_GE(world->calls.size(), 2u);
  // The order matters: the return to the menu is asked for first, and applying the pending state
  // right after it is what makes it happen at once.
  EXPECT_EQ(world->calls[world->calls.size() - 2], "ReturnToMainMenu");
  EXPECT_EQ(world->calls.back(), "ApplyPendingState");
}

TEST_F(Pointer, TheSkipCommandOutsideTheScene) {
  for (ScreenState s : {ScreenState::kWaiting, ScreenState::kInGameText, ScreenState::kObjective}) {
    world->m_screenState = s;
    Win32TestKeys().down[VK_SHIFT] = true;
    world->SkipCurrentStep();
    EXPECT_EQ(world->m_screenState, s) << "Shift keeps the popup";
    Win32TestKeys().down[VK_SHIFT] = false;
    world->SkipCurrentStep();
    EXPECT_EQ(world->m_screenState, ScreenState::kLevelPlay) << s;
  }
  for (INT context : {3, 9, -1}) {
    // The flag is cleared for each context, since the run with context 3 sets it. Leaving the
    // tutorial does not depend on the context; marking flag 3 does.
    state->profileSlots[0].tutorialFlags[3] = 0;
    scene->tutorialContext = context;
    world->m_screenState = ScreenState::kTutorial;
    world->SkipCurrentStep();
    EXPECT_EQ(world->m_screenState, ScreenState::kLevelPlay);
    EXPECT_EQ(state->profileSlots[0].tutorialFlags[3], context == 3 ? 1 : 0) << context;
  }
}

TEST_F(Pointer, TheSkipCommandTakesTheSearchedPartsAndEndsTheMode) {
  AddTooltips(2);
  tooltips[1]->SetCompleted(1);
  auto layer = [&](DWORD i, DWORD kind, DWORD flags) {
    LayerState* l = scene->GetLayer(i);
    l->kind = kind;
    l->flags = flags;
  };
  // Two wanted parts of kind 2, one taken already, one inactive, a ghost, and a collection part
  // that follows part 0.
  layer(0, 2, LAYER_ACTIVE | LAYER_VISIBLE | LAYER_FADE_IN);
  layer(1, 2, LAYER_ACTIVE | LAYER_ARMED);
  layer(2, 2, 0);
  layer(3, kLayerKindGhost, LAYER_ACTIVE | LAYER_VISIBLE);
  layer(4, 2, LAYER_ACTIVE | LAYER_VISIBLE);
  layer(5, 1, LAYER_FADE_OUT);
  // The lists are indexed by layer, so layer 5 depends on part 0. The entry still reaches layer 5
  // with 0x30000 added, so the upper bits are not part of the index.
  scene->SetDependents({{5u | 0x30000u}, {}, {}, {}, {}, {}});
  // Layer 5 waits for one part. Taking part 0 brings its counter from 1 to 0, and only then is its
  // fade-out cleared.
  scene->SetCounters({0, 0, 0, 0, 0, 1, 0, 0});
  // These two values come back as the last arguments of the EndMode call.
  scene->Param()->modes[2].nextParam = 4;
  scene->Param()->modes[2].nextLevel = -1;
  scene->SetMode(2);
  world->SkipCurrentStep();

  EXPECT_EQ(scene->GetLayer(0)->flags, LAYER_ACTIVE | LAYER_ARMED) << "taken: armed, shown flipped, no fade";
  // An armed part is passed over. Taking it again would flip its visible bit on.
  EXPECT_EQ(scene->GetLayer(1)->flags, LAYER_ACTIVE | LAYER_ARMED);
  EXPECT_EQ(scene->GetLayer(2)->flags, 0u);
  EXPECT_EQ(scene->GetLayer(3)->flags, LAYER_ACTIVE | LAYER_VISIBLE) << "ghosts are not wanted";
  EXPECT_EQ(scene->GetLayer(4)->flags, LAYER_ACTIVE | LAYER_ARMED);
  EXPECT_EQ(scene->Counters()[5], 0);
  EXPECT_EQ(scene->GetLayer(5)->flags, 0u) << "its last counter clears the fade-out";
  // Both tooltips hear of parts 0 and 4, the two that were really taken. Only the first is asked
  // about completion, as the second is already completed.
  EXPECT_EQ(tooltips[0]->calls,
            (std::vector<std::string>{"TogglePart 0 0 0", "TogglePart 0 4 0", "CheckCompletion"}));
  EXPECT_EQ(tooltips[1]->calls, (std::vector<std::string>{"TogglePart 0 0 0", "TogglePart 0 4 0"}));
  EXPECT_EQ(scene->calls.back(), "EndMode 0 4 -1");

  // A dependent of kind 2 is collected and told as found.
  tooltips[0]->calls.clear();
  layer(6, 1, LAYER_ACTIVE);
  layer(7, 2, LAYER_FADE_IN);
  // Layer 7 now depends on part 6, which mode 1 looks for. Its counter is already 0, so nothing
  // holds it back.
  scene->SetDependents({{}, {}, {}, {}, {}, {}, {7}});
  scene->Param()->modes[1].ghostsWanted = 1;
  scene->SetMode(1);
  world->SkipCurrentStep();
  EXPECT_EQ(scene->GetLayer(3)->flags, LAYER_ACTIVE | LAYER_ARMED) << "wanted ghosts are taken";
  // Part 6 and the ghost are taken too, but only the collected part of kind 2 is told to the
  // tooltip, this time with the fade.
  EXPECT_EQ(tooltips[0]->calls, (std::vector<std::string>{"TogglePart 0 7 1"}));
}

TEST_F(Pointer, TheSkipCommandInTheFreeModeTakesGhostsAndFollowsTheOnlyArrow) {
  scene->GiveParam();
  scene->GetCurrentLevelParam()->ghostsInFreeMode = 1;
  scene->GetLayer(0)->kind = kLayerKindGhost;
  scene->GetLayer(0)->flags = LAYER_ACTIVE;
  scene->GetLayer(1)->kind = kLayerKindArrow;
  scene->GetLayer(1)->flags = LAYER_ACTIVE | LAYER_VISIBLE;
  // The link leads from layer 1 to level 4, which is where the arrow's SelectLevel call gets its
  // argument.
  scene->m_links.push_back({1, 4});
  scene->SetMode(kLevelModeFree);
  world->SkipCurrentStep();
  // The visible bit is flipped, not cleared: this ghost was hidden and comes out visible, while
  // the shown parts of the previous test came out hidden.
  EXPECT_EQ(scene->GetLayer(0)->flags, LAYER_ACTIVE | LAYER_ARMED | LAYER_VISIBLE);
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0) << "arrows only with Ctrl held";
  Win32TestKeys().down[VK_CONTROL] = true;
  world->SkipCurrentStep();
  EXPECT_EQ(world->CountCalls("SelectLevel 4"), 1);
  world->answers["SelectLevel"] = RESULT_FAIL;
  world->SkipCurrentStep();
  EXPECT_EQ(Count(scene->calls, "FinishGame"), 1) << "a refused level ends the story";
  scene->GetLayer(2)->kind = kLayerKindArrow;
  // The second arrow is active but not visible and still counts, so the choice is no longer clear.
  // The total of two SelectLevel calls is from the skips before.
  scene->GetLayer(2)->flags = LAYER_ACTIVE;
  world->SkipCurrentStep();
  EXPECT_EQ(world->CountCalls("SelectLevel"), 2) << "two arrows: none is followed";
}

TEST_F(Pointer, APartIsGivenOnlyToAnUnlockedInventory) {
  AddTooltips(1);
  EXPECT_EQ(world->GiveToInventory(0), RESULT_FAIL) << "no tooltip named";
  // The reference counts from 1, with 0 for none, so 1 names the only tooltip in the list and 9
  // lies past its end.
  scene->GetLayer(0)->tooltipRef = 1;
  EXPECT_EQ(world->GiveToInventory(0), RESULT_FAIL) << "a simple tooltip";
  scene->GetLayer(0)->tooltipRef = 9;
  EXPECT_EQ(world->GiveToInventory(0), RESULT_FAIL) << "outside the list";
  EXPECT_EQ(world->GiveToInventory(99), RESULT_FAIL) << "outside the layers";
}
