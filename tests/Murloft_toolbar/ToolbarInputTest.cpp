// The toolbar's interactive half: the buttons and their clicks, the pointer on the bar and the
// switch, the drag's throw, the spring back, the automatic scroll of an overlong entry, the
// switch's slide, its burst and its tutorial picture.
#include <string>
#include <vector>

#include "C3DContainer.h"
#include "InterfaceProbe.h"
#include "ToolbarFixture.h"
#include "Win32TestDoubles.h"

namespace {

// Mode 0 at the reference size: the bar's top at 723, the strip 64 wide, the switch's front from
// 914 to 1024.
constexpr float kItemsX = 500.0f, kBarY = 740.0f;
constexpr float kSwitchX = 950.0f;
constexpr float kSceneY = 300.0f;
// The tests compare with this exact code, so a handler that failed with another code would not
// pass for one that left the pointer to the scene.
constexpr HRESULT kFail = HRESULT(0x80000001);

// START_X 15 leaves a room of 1024 - 64 - 30 = 930 units: 31 characters.
const std::string kRoomSettings = std::string(kSizedNames) + "[TOOLBAR]\nTOOLBAR_TEXT_SIZE_START_X = 15\n";

// Plays the world's part in pointer input: the helpers write the world's pointer fields first and
// then call the toolbar's handler with the same point, so that both sources agree.
class ToolbarInput : public ToolbarTest {
 protected:
  void TearDown() override {
    // The clock is shared by the whole process, so a test that made it active has to give it back
    // or later tests would run on its frozen counter.
    Win32TestClock() = Win32FakeClock();
    ToolbarTest::TearDown();
  }
  // The world's pointer as it stands at a press and at a release.
  HRESULT Down(float x, float y) {
    wd->pressPosition[0] = wd->pointerPosition[0] = x;
    wd->pressPosition[1] = wd->pointerPosition[1] = y;
    last_ = {x, y, 0.0f};
    return toolbar->OnPointerDown(x, y);
  }
  HRESULT Move(float x, float y) {
    // The step is taken before last_ is overwritten: a press at 500 and moves to 510 and 530 give
    // steps of 10 and 20.
    const Vector3 move = {x - last_.x, y - last_.y, 0.0f};
    last_ = {x, y, 0.0f};
    wd->pointerPosition[0] = x;
    wd->pointerPosition[1] = y;
    return toolbar->OnPointerMove(x, y, &move);
  }
  // Up leaves last_ alone, so a Move that follows without a Down is measured from the last move,
  // not from the release.
  HRESULT Up(float x, float y) {
    wd->pointerPosition[0] = x;
    wd->pointerPosition[1] = y;
    return toolbar->OnPointerUp(x, y);
  }
  bool Visible(INT id) {
    // The found button is used without a null check, so the id must be one the loaded toolbar has,
    // here 0 to 4.
    return Probe(toolbar.get()).GetButtonContainer()->FindById(DWORD(id))->IsVisible();
  }

  Vector3 last_ = {0.0f, 0.0f, 0.0f};
};

TEST_F(ToolbarInput, ButtonsShowTheWorldsState) {
  ASSERT_EQ(Make(), 0);
  // Both inputs are flipped together below: ids 0 and 1 swap, ids 2 and 3 swap, and id 4 stays
  // visible. An objective text of -1 stands for none.
  world->zoomDisabled = true;
  world->m_objectiveText = -1;
  toolbar->UpdateButtons();
  EXPECT_EQ((std::vector<bool>{Visible(0), Visible(1), Visible(2), Visible(3), Visible(4)}),
            (std::vector<bool>{false, true, false, true, true}));
  world->zoomDisabled = false;
  world->m_objectiveText = 12;
  toolbar->UpdateButtons();
  EXPECT_EQ((std::vector<bool>{Visible(0), Visible(1), Visible(2), Visible(3), Visible(4)}),
            (std::vector<bool>{true, false, true, false, true}));
  renderer->ClearCalls();
  toolbar->RenderTexts();
  EXPECT_EQ(TakeCalls("DrawPrimitives").size(), 4u) << "the strip and three buttons";

  // The tutorial's pictures: one button alone where it is asked for.
  renderer->recordPlacements = true;
  const Vector3 at = {256.0f, 123.0f, 0.0f};
  // Button 3 is hidden in the state set above and is drawn all the same: RenderButton goes by the
  // id and the given position, not by visibility.
  toolbar->RenderButton(3, &at);
  const std::vector<std::string> places = TakeCalls("Place");
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].rfind("Place 3 of 0x28010/0x20C29 at 256 123 0 scale 1 1", 0), 0u) << places[0];
}

// A click counts when press and release fall on the same button. An inactive face still takes the
// click, result 0, but calls nothing in the world; developer mode turns both faces of the zoom
// button into SkipCurrentStep.
TEST_F(ToolbarInput, ClickTable) {
  struct Case {
    const char* name;
    float press[2], release[2];
    bool objective, zoom, developer;
    HRESULT result;
    const char* call;  // the world's, "" none
  };
  const Case cases[] = {
      {"objective", {30, 467}, {40, 470}, true, true, false, 0, "ShowObjectivePopup"},
      {"objective's inactive face", {30, 467}, {30, 467}, false, true, false, 0, ""},
      {"zoom", {30, 554}, {30, 554}, false, true, false, 0, "RequestZoomToggle"},
      {"zoom in developer mode", {30, 554}, {30, 554}, false, true, true, 0, "SkipCurrentStep"},
      {"zoom's inactive face", {30, 554}, {30, 554}, false, false, false, 0, ""},
      {"zoom's inactive face in developer mode",
       {30, 554},
       {30, 554},
       false,
       false,
       true,
       0,
       "SkipCurrentStep"},
      {"pause", {30, 645}, {50, 680}, false, true, false, 0, "PauseGame"},
      {"press on one, release on another", {30, 467}, {30, 645}, true, true, false, kFail, ""},
      {"the strip between buttons", {30, 100}, {30, 100}, true, true, false, kFail, ""},
      {"the scene", {500, 300}, {500, 300}, true, true, false, kFail, ""},
      {"just past the pick box", {30, 467 - 35.3f}, {30, 467 - 35.3f}, true, true, false, kFail, ""},
  };
  ASSERT_EQ(Make(), 0);
  // One toolbar serves all the cases, so each case sets the objective, the zoom and the developer
  // flag anew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world->m_objectiveText = c.objective ? 3 : -1;
    world->zoomDisabled = !c.zoom;
    state->developer = c.developer;
    // The faces have to follow the new state before the click, and the log is cleared after that,
    // so it holds what the click itself called.
    toolbar->UpdateButtons();
    world->calls.clear();
    // OnClick takes no arguments; the press and release points reach it through the world data.
    wd->pressPosition[0] = c.press[0];
    wd->pressPosition[1] = c.press[1];
    wd->pointerPosition[0] = c.release[0];
    wd->pointerPosition[1] = c.release[1];
    EXPECT_EQ(toolbar->OnClick(), c.result);
    // An empty name means an empty log. Comparing the whole list also catches a second, unwanted
    // call.
    EXPECT_EQ(world->calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
}

TEST_F(ToolbarInput, HitTestTable) {
  ASSERT_EQ(Make(), 0);
  struct Case {
    float x, y;
    HRESULT result;
  };
  // The strip ends just before x = 64 and the bar begins just below y = 723: both edge values
  // themselves miss, while 63.9 and 723.5 hit.
  const Case cases[] = {{30, 300, 0},      {63.9f, 300, 0},  {64, 300, kFail}, {500, 300, kFail},
                        {500, 723, kFail}, {500, 723.5f, 0}, {1000, 760, 0}};
  for (const Case& c : cases) EXPECT_EQ(toolbar->HitTest(c.x, c.y), c.result) << c.x << " " << c.y;
  // The images mode has a higher bar, so y = 700, above the 723 of mode 0, now lies on it.
  toolbar->SetMode(kToolbarImages);
  EXPECT_EQ(toolbar->HitTest(500, 700), 0);
}

TEST_F(ToolbarInput, PointerTable) {
  struct Point {
    float x, y;
  };
  struct Case {
    const char* name;
    Point press;
    std::vector<Point> moves;
    Point release;
    bool switchActive;
    HRESULT down, move, up;
    bool collapsed;
    int clicks;
    BYTE samples;  // the inertia's after the release
    float scroll;
  };
  // A press on the bar keeps the drag even when it leaves for the scene, while a press on the
  // scene is refused but its later moves over the bar are taken. An active switch swallows moves
  // over it; an inactive one scrolls like the rest of the bar.
  const Case cases[] = {
      {"the scene",
       {500, kSceneY},
       {{510, kSceneY}},
       {520, kSceneY},
       false,
       kFail,
       kFail,
       kFail,
       true,
       0,
       0,
       0},
      {"the strip", {30, kBarY}, {{35, kBarY}}, {40, kBarY}, false, kFail, kFail, kFail, true, 0, 0, 0},
      {"a drag of the items",
       {kItemsX, kBarY},
       {{510, kBarY}, {530, kBarY}},
       {530, kBarY},
       false,
       0,
       0,
       0,
       true,
       0,
       2,
       30},
      {"a drag that leaves the bar",
       {kItemsX, kBarY},
       {{480, kSceneY}},
       {470, kSceneY},
       false,
       0,
       0,
       0,
       true,
       0,
       1,
       -20},
      {"a click on the switch", {kSwitchX, kBarY}, {}, {kSwitchX + 5, kBarY}, true, 0, 0, 0, false, 1, 0, 0},
      {"the switch pressed, released on the items",
       {kSwitchX, kBarY},
       {},
       {kItemsX, kBarY},
       true,
       0,
       0,
       0,
       true,
       0,
       1,
       0},
      {"the items pressed, released on the switch",
       {kItemsX, kBarY},
       {},
       {kSwitchX, kBarY},
       true,
       0,
       0,
       0,
       true,
       0,
       1,
       0},
      {"moves over the switch",
       {kItemsX, kBarY},
       {{kSwitchX, kBarY}},
       {kItemsX, kBarY},
       true,
       0,
       0,
       0,
       true,
       0,
       1,
       0},
      {"an inactive switch scrolls",
       {kSwitchX, kBarY},
       {{960, kBarY}},
       {960, kBarY},
       false,
       0,
       0,
       0,
       true,
       0,
       1,
       10},
      {"a scene drag released on the bar",
       {500, kSceneY},
       {{505, kBarY}},
       {510, kBarY},
       false,
       kFail,
       0,
       0,
       true,
       0,
       1,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scroll, collapse and inertia outlive a gesture, so each case gets a new world and toolbar.
    ASSERT_EQ(Make(), 0);
    // This flag is what makes the switch active; the assertion below confirms it before the
    // gesture relies on it.
    world->sceneViewFlag = c.switchActive ? 1 : 0;
    ASSERT_EQ(toolbar->IsSwitchActive(), c.switchActive);
    world->calls.clear();
    EXPECT_EQ(Down(c.press.x, c.press.y), c.down);
    for (const Point& p : c.moves) EXPECT_EQ(Move(p.x, p.y), c.move);
    EXPECT_EQ(Up(c.release.x, c.release.y), c.up);
    // The toolbar starts collapsed, so the one completed switch click is the case that ends with
    // false.
    EXPECT_EQ(toolbar->IsCollapsed(), c.collapsed);
    EXPECT_EQ(world->CountCalls("ReplayDialogClick"), c.clicks);
    EXPECT_EQ(Probe(Probe(toolbar.get()).GetInertia()).GetSampleCount(), c.samples);
    // The scroll is the sum of the horizontal steps of the moves taken, such as 10 + 20 = 30. The
    // vertical part and the release point add nothing: the drag released at 470 stays at -20.
    EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), c.scroll);
    EXPECT_FALSE(toolbar->IsPressed());
    // A release the bar took arms the spring at 1, unless it was a click on the switch; a refused
    // release leaves it at 0.
    EXPECT_EQ(Probe(toolbar.get()).GetSpringFactor(), c.up == 0 && c.clicks == 0 ? 1.0f : 0.0f);
    // Releases this case's world before the next Make. The framework calls TearDown once more at
    // the end, which finds null pointers and does nothing to them.
    TearDown();
  }
}

TEST_F(ToolbarInput, OnlyADragThatBeganOnTheBarIsThrown) {
  Win32TestClock().active = true;
  Win32TestClock().counter = 5000;
  // At a million counts per second, the 10000 counts added before a move are 10 ms.
  Win32TestClock().frequency = 1000000;
  ASSERT_EQ(Make(), 0);
  toolbar->AddObject(kKey, 0, 0, nullptr, false);
  toolbar->SetVisibleSlots(1);
  ASSERT_EQ(Down(kItemsX, kBarY), 0);
  for (float x : {560.0f, 620.0f, 680.0f}) {
    Win32TestClock().counter += 10000;
    ASSERT_EQ(Move(x, kBarY), 0);
  }
  Win32TestClock().counter += 1000;
  // The release is at the last move's point, so the scroll stays at three moves of 60, that is
  // 180.
  ASSERT_EQ(Up(680.0f, kBarY), 0);
  // Moves of 60 units 10 ms (0.3 ticks) apart: a velocity of 18 units per tick.
  const float v = Probe(Probe(toolbar.get()).GetInertia()).GetVelocityX();
  EXPECT_FLOAT_EQ(v, 60.0f * 0.3f);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), 180.0f);
  toolbar->Update();
  // Three quarters of the velocity go into the scroll, and the velocity then falls to 0.95 of
  // itself: with 18 the offset goes from 180 to 193.5 and then to 206.325.
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), 180.0f + v * 0.75f);
  toolbar->Update();
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), 180.0f + v * 0.75f + v * 0.95f * 0.75f);

  // A drag of the scene that crosses onto the bar and ends there: the bar takes the moves and the
  // release, but its inertia never saw a press and is not released.
  last_ = {680.0f, kBarY, 0.0f};
  // The toolbar is called directly, not through Down, so last_ stays at bar height and the moves
  // below are purely horizontal steps of 60.
  ASSERT_EQ(toolbar->OnPointerDown(680.0f, kSceneY), kFail);
  for (float x : {740.0f, 800.0f}) {
    Win32TestClock().counter += 10000;
    EXPECT_EQ(Move(x, kBarY), 0);
  }
  Win32TestClock().counter += 1000;
  EXPECT_EQ(Up(800.0f, kBarY), 0);
  EXPECT_EQ(Probe(Probe(toolbar.get()).GetInertia()).GetVelocityX(), 0.0f);
  // Taken after the release, so the scroll made by the moves themselves does not count; the update
  // must add nothing to it.
  const float before = Probe(toolbar.get()).GetScrollOffset();
  toolbar->Update();
  EXPECT_EQ(Probe(toolbar.get()).GetScrollOffset(), before);
}

TEST_F(ToolbarInput, AnOverlongEntryScrollsWaitsAndReturns) {
  ToolbarOptions o;
  o.settings = kRoomSettings;
  ASSERT_EQ(Make(o), 0);
  ASSERT_FLOAT_EQ(Probe(toolbar.get()).GetAvailableWidth(), 930.0f);
  toolbar->SetVisibleSlots(1);
  toolbar->AddObject(kJustWider, 0, 0, nullptr, false);  // 960: m = -30
  // Whether a hundred float steps of 0.01 pass 1 depends on rounding, so the count is found by the
  // same additions instead of being written down.
  const int wait = StepsUp(0.01f);
  Updates(wait - 1);
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollWait);
  toolbar->Update();
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollLeft);
  // The tick that ends the wait changes the state but does not scroll yet.
  EXPECT_EQ(Probe(toolbar.get()).GetScrollOffset(), 0.0f);
  // 2 units per tick until it passes -30: the 16th update.
  for (int i = 1; i <= 15; ++i) {
    toolbar->Update();
    EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), -2.0f * float(i));
  }
  // Exactly -30 has not passed the end, so the state holds. A 16th step would reach -32; the
  // offset is set to -30 and the second wait begins.
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollLeft);
  toolbar->Update();
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollWaitEnd);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), -30.0f);
  Updates(wait - 1);
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollWaitEnd);
  toolbar->Update();
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollReturn);
  // The return shrinks the offset by 1 - t each tick, then rests at 0.
  toolbar->Update();
  // With t at 0.01 the first tick leaves -29.7; the second, with t at 0.02, leaves -29.106.
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), -30.0f * (1.0f - 0.01f));
  // With the tick above these make wait - 1 ticks of return, one short of its end.
  Updates(wait - 2);
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollReturn);
  toolbar->Update();
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollWait);
  EXPECT_EQ(Probe(toolbar.get()).GetScrollOffset(), 0.0f);
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollTimer(), 0.0f);

  // Drawn at its scroll: centred on its own width within the room.
  Updates(wait + 5);
  const float offset = Probe(toolbar.get()).GetScrollOffset();
  std::vector<PrintedText> texts = RenderedTexts();
  ASSERT_EQ(texts.size(), 1u);
  // 79 is the strip's 64 plus START_X 15, and 480 is half the text's width: 22.5 + 79 + 480 - 10 =
  // 571.5.
  EXPECT_FLOAT_EQ(texts[0].x, (960.0f - 930.0f + 15.0f) / 2.0f + 79.0f + 480.0f + offset);
}

TEST_F(ToolbarInput, AnEntryAsWideAsTheRoomNeverMoves) {
  ToolbarOptions o;
  o.settings = kRoomSettings;
  ASSERT_EQ(Make(o), 0);
  toolbar->SetVisibleSlots(1);
  toolbar->AddObject(kRoomWide, 0, 0, nullptr, false);  // 930
  // Several times the length of the wait, so a scroll that merely started late would show. The
  // timer still at 0 tells that the wait never even began: an entry has to be wider than the room,
  // not equal to it.
  Updates(600);
  EXPECT_EQ(Probe(toolbar.get()).GetScrollOffset(), 0.0f);
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollWait);
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollTimer(), 0.0f);
}

TEST_F(ToolbarInput, AnOverScrollSpringsBackFromBothEnds) {
  ToolbarOptions o;
  o.settings = kRoomSettings;
  ASSERT_EQ(Make(o), 0);
  toolbar->SetVisibleSlots(1);
  toolbar->AddObject(kJustWider, 0, 0, nullptr, false);
  struct Case {
    const char* name;
    float drag;  // the move
    float rest;  // where the spring ends
  };
  for (const Case& c :
       {Case{"past the left end", -400.0f, -30.0f}, Case{"past the right end", 200.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    // Both drags must start at 0, since the offset is compared with the bare drag below.
    toolbar->ResetScroll();
    ASSERT_EQ(Down(kItemsX, kBarY), 0);
    ASSERT_EQ(Move(kItemsX + c.drag, kBarY), 0);
    toolbar->Update();
    EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), c.drag) << "no spring while pressed";
    ASSERT_EQ(Up(kItemsX + c.drag, kBarY), 0);
    EXPECT_EQ(Probe(toolbar.get()).GetSpringFactor(), 1.0f);
    // Each tick closes 1 - spring of the distance left: slowly at first, then firmly.
    float left = c.drag - c.rest;
    float lastShare = 0.0f;
    int ticks = 0;
    // The limit of 20 ticks keeps a spring that never runs out from hanging the test.
    while (Probe(toolbar.get()).GetSpringFactor() > 0.0f && ticks < 20) {
      toolbar->Update();
      ++ticks;
      const float nowLeft = Probe(toolbar.get()).GetScrollOffset() - c.rest;
      // The share of the remaining distance closed by this tick, for example of the 370 units from
      // -400 to -30. The factor is read after the update, so it is the one this tick used.
      const float share = 1.0f - nowLeft / left;
      EXPECT_GT(share, lastShare) << ticks;
      EXPECT_NEAR(share, 1.0f - Probe(toolbar.get()).GetSpringFactor(), 1e-4f) << ticks;
      lastShare = share;
      left = nowLeft;
    }
    EXPECT_LE(ticks, 11);
    // When the factor reaches 0 the share is 1, so the last tick closes whatever is left.
    EXPECT_NEAR(Probe(toolbar.get()).GetScrollOffset(), c.rest, 1e-4f);
  }

  // While the spring works the drawing holds the offset within a quarter of the room past the
  // ends.
  ASSERT_EQ(Down(kItemsX, kBarY), 0);
  ASSERT_EQ(Move(kItemsX - 400.0f, kBarY), 0);
  ASSERT_EQ(Up(kItemsX - 400.0f, kBarY), 0);
  // No update has run since the release, so it is the drawing that changes the stored offset, from
  // about -400 to -30 - 232.5 = -262.5.
  RenderedTexts();
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetScrollOffset(), -30.0f - 930.0f * 0.25f);
}

TEST_F(ToolbarInput, TheSwitchSlidesShowsAndBursts) {
  ASSERT_EQ(Make(), 0);
  // Inactive: no slide, no drawing.
  toolbar->SetShown(true, true, false);
  Updates(3);
  EXPECT_EQ(Probe(toolbar.get()).GetSwitchSlide(), 1.0f);
  renderer->ClearCalls();
  toolbar->RenderSwitch();
  EXPECT_TRUE(TakeCalls("DrawPrimitives").empty());

  world->sceneViewFlag = 1;
  // An active switch on a shown bar slides by 0.5 a tick from 1 down to -1 and stays there, as the
  // repeated last value checks.
  for (float expected : {0.5f, 0.0f, -0.5f, -1.0f, -1.0f}) {
    toolbar->Update();
    EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchSlide(), expected);
  }
  renderer->recordPlacements = true;
  toolbar->RenderSwitch();
  std::vector<std::string> places = TakeCalls("Place");
  ASSERT_EQ(places.size(), 2u);
  // The second picture sits at 969, the middle of 914 and 1024; at slide -1 the first is 26.5 to
  // its left.
  EXPECT_EQ(places[0].rfind("Place 0 of 0x28010/0x20C29 at 942.5 736 0", 0), 0u) << places[0];
  EXPECT_EQ(places[1].rfind("Place 1 of 0x28010/0x20C29 at 969 736 0", 0), 0u) << places[1];

  // The world slides the bar away: collapsed, the slide kept, one burst at the switch.
  toolbar->SetShown(false, true, true);
  EXPECT_TRUE(toolbar->IsCollapsed());
  EXPECT_EQ(Probe(toolbar.get()).GetSwitchSlide(), -1.0f);
  ASSERT_EQ(particles->bursts.size(), 1u);
  const Burst& b = particles->bursts[0];
  // The burst starts at the centre of the switch, the point where the second picture was placed.
  EXPECT_EQ((std::vector<float>{b.x, b.y, b.z}), (std::vector<float>{969.0f, 736.0f, 0.0f}));
  EXPECT_EQ(b.texture, 1u);
  EXPECT_EQ(b.quad, 4u);
  EXPECT_EQ(b.fade, 3u);
  EXPECT_EQ(b.life, 1.0f);
  EXPECT_EQ(b.color, 0xFFFFFFFFu);
  EXPECT_EQ(b.parent, nullptr);
  toolbar->Update();
  // Collapsed, the slide runs the other way, up by 0.5 a tick from the -1 that was kept.
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchSlide(), -0.5f);

  // Without keeping it the slide jumps to its end.
  toolbar->SetShown(true, false, false);
  EXPECT_FALSE(toolbar->IsCollapsed());
  // The jump puts a shown bar at 0 and a collapsed one at 1, whatever the slide was before.
  EXPECT_EQ(Probe(toolbar.get()).GetSwitchSlide(), 0.0f);
  toolbar->SetShown(false, false, false);
  EXPECT_EQ(Probe(toolbar.get()).GetSwitchSlide(), 1.0f);
  // Neither of the last two calls asked for a burst, so the count stays at one.
  EXPECT_EQ(particles->bursts.size(), 1u);
}

TEST_F(ToolbarInput, TheSwitchsPictureIsClippedToItsDrawnFront) {
  ASSERT_EQ(Make(), 0);
  // A softened scale of one half draws the 64-pixel texture 32 units high.
  toolbar->Unload();
  // The scale is changed between Unload and Load because the drawn size is worked out at loading;
  // the half height of 32 stays, and its drawn half becomes 16.
  state->fontScale = 0.5f;
  ASSERT_EQ(toolbar->Load(), 0);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchHalfHeight(), 32.0f);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchDrawnHalfHeight(), 16.0f);
  renderer->ClearCalls();
  renderer->recordPlacements = true;
  // The flag picks the side: true puts the first picture 26.5 to the right of 512, false the same
  // distance to the left.
  toolbar->RenderSwitchAt(100.0f, true);
  toolbar->RenderSwitchAt(300.0f, false);
  std::vector<std::string> calls;
  for (const std::string& c : renderer->Calls()) {
    if (c.rfind("SetScissor", 0) == 0 || c.rfind("DisableScissor", 0) == 0 || c.rfind("Place", 0) == 0)
      calls.push_back(c.substr(0, c.find(" scale")));
  }
  char clip[2][80];
  for (int i = 0; i < 2; ++i) {
    const float y = i ? 300.0f : 100.0f;
    // The expected clip is the drawn front, 110 by 32 units around (512, y), so its top is 84 for
    // y = 100 and 284 for y = 300. Scaling comes before the cut to whole pixels; the other order
    // could be off by a pixel.
    std::snprintf(clip[i], sizeof clip[i], "SetScissor %u %u %u %u", unsigned((512.0f - 55.0f) * wd->scaleX),
                  unsigned((y - 16.0f) * wd->scaleY), unsigned(110.0f * wd->scaleX),
                  unsigned(32.0f * wd->scaleY));
  }
  // The clip is set before the two pictures and lifted after them on both calls, so it does not
  // reach what is drawn next.
  EXPECT_EQ(calls, (std::vector<std::string>{clip[0], "Place 0 of 0x28010/0x20C29 at 538.5 100 0",
                                             "Place 1 of 0x28010/0x20C29 at 512 100 0", "DisableScissor",
                                             clip[1], "Place 0 of 0x28010/0x20C29 at 485.5 300 0",
                                             "Place 1 of 0x28010/0x20C29 at 512 300 0", "DisableScissor"}));
}

}  // namespace
