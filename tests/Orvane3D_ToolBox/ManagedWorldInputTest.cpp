// The managed world's message rules that need no window: the pointer in virtual-screen units per
// orientation, the wheel, the aspect-keeping resize, the cursor display counter, the quit on
// WM_DESTROY, and what Load, Update and the identity operations keep.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "C3DView.h"
#include "CParametersStatic.h"
#include "ManagedWorldFixture.h"
#include "Win32TestDoubles.h"
#include "WorldData.h"

namespace {

// Feeds window messages to a managed world and checks three results: the pointer operations it
// calls, the message record it leaves and the fields of its WorldData. SendToWorld takes each
// message through OnMessage, and RecordingWorld notes the calls in a list that tests clear between
// cases. The fixture loads a 1024 x 768 world on the test renderer with no window and with faked
// keys, so sizes and positions come from the messages or from Resize. Message queue and cursor
// counter belong to the thread and outlast a world, so the tests drain the one and restore the
// other. The ManagedWorld tests at the end build their own worlds, to see what holds before,
// during and after Load.
class LoadedWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from fresh fake keys, so that a key held down in an earlier test does not change how
    // this one sizes its window.
    Win32TestKeys() = Win32FakeKeys();
    Win32TestKeys().active = true;
    ASSERT_EQ(world.LoadWithTestRenderer(nullptr), RESULT_OK);
    wd = world.GetWorldData();
    // Empties the thread's queue, so that a WM_QUIT left by an earlier test is not taken for one
    // of this test's.
    TakeQuit();
  }
  void TearDown() override {
    // Runs even when loading failed in SetUp; Unload answers RESULT_OK on such a world too, as
    // LoadFailsWithoutARenderer checks.
    world.Unload();
    Win32TestKeys() = Win32FakeKeys();
  }

  RecordingWorld world;
  WorldData* wd = nullptr;
};

// The display counter of ShowCursor, left as it was.
int CursorCounter() {
  // Win32 has no call that just reads the counter. Each ShowCursor returns the new value, so one
  // step up and one down gives the original.
  ShowCursor(TRUE);
  return ShowCursor(FALSE);
}

}  // namespace

TEST_F(LoadedWorld, ClicksReachThePointerOperationsInVirtualUnits) {
  // A 768 x 576 window for the 1024 x 768 layout: scale 0.75.
  world.Resize(768, 576, false);
  // 384 / 0.75 = 512 and 288 / 0.75 = 384.
  WorldMessage down = SendToWorld(world, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(384, 288));
  WorldMessage up = SendToWorld(world, WM_LBUTTONUP, 0, MAKELPARAM(384, 288));
  ASSERT_EQ(world.calls.size(), 2u);
  EXPECT_EQ(world.calls[0].kind, "down");
  EXPECT_FLOAT_EQ(world.calls[0].x, 512.0f);
  EXPECT_FLOAT_EQ(world.calls[0].y, 384.0f);
  EXPECT_EQ(world.calls[0].id, 0u);
  EXPECT_EQ(world.calls[1].kind, "up");
  EXPECT_EQ(down.lParam, MAKELPARAM(512, 384)) << "the message carries the virtual position on";
  EXPECT_EQ(up.lParam, MAKELPARAM(512, 384));
  // The recorder answers RESULT_FAIL to each pointer operation, and the message still goes on to
  // the input state.
  EXPECT_FLOAT_EQ(wd->pointerPosition[0], 512.0f) << "so the world's input state is virtual too";
  EXPECT_FLOAT_EQ(wd->pressPosition[1], 384.0f);
  EXPECT_EQ(wd->buttonsPressed[0], 1);
  EXPECT_EQ(wd->buttonsReleased[0], 1);
}

// Upside down both axes are mirrored: 1024 - 100 = 924 and 768 - 50 = 718. The quarter turns swap
// the axes and mirror one: (50, 1024 - 100) to the right, (768 - 50, 100) to the left. An unknown
// orientation such as 7 counts as upright.
TEST_F(LoadedWorld, PointerFollowsTheScreenOrientation) {
  struct Case {
    DWORD orientation;
    float x, y;
  };
  // A click at (100, 50) on the 1024 x 768 virtual screen.
  const Case cases[] = {
      {kOrientationUpright, 100, 50},
      {kOrientationUpsideDown, 924, 718},
      {kOrientationQuarterRight, 50, 924},
      {kOrientationQuarterLeft, 718, 100},
      {7, 100, 50},
  };
  C3DView* view = world.Renderer()->GetView();
  ASSERT_NE(view, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    view->SetOrientationAngle(c.orientation);
    world.calls.clear();
    WorldMessage m = SendToWorld(world, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50));
    ASSERT_EQ(world.calls.size(), 1u);
    EXPECT_FLOAT_EQ(world.calls[0].x, c.x);
    EXPECT_FLOAT_EQ(world.calls[0].y, c.y);
    EXPECT_EQ(m.lParam, MAKELPARAM(WORD(c.x), WORD(c.y)));
    // Each press gets its release, so no case starts with the button held.
    SendToWorld(world, WM_LBUTTONUP, 0, MAKELPARAM(100, 50));
  }
  view->SetOrientationAngle(kOrientationUpright);
}

TEST_F(LoadedWorld, MovesCountOnlyInsideTheVirtualScreen) {
  struct Case {
    int x, y;
    bool reported;
  };
  // Both borders are outside: a move counts from 1 to 1023 across and from 1 to 767 down. The
  // negative positions travel as 16-bit halves and must be read as signed.
  const Case cases[] = {
      {1, 1, true},     {0, 300, false},  {300, 0, false},     {1023, 767, true},
      {1024, 300, false}, {300, 768, false}, {-5, 300, false}, {300, -40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    world.calls.clear();
    // No reported move can give -1, so a value still at -1 shows that the message did not reach
    // the input state.
    wd->pointerPosition[0] = wd->pointerPosition[1] = -1.0f;
    SendToWorld(world, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(world.calls.size(), c.reported ? 1u : 0u);
    EXPECT_EQ(wd->pointerPosition[0] != -1.0f, c.reported) << "the world sees only the moves reported";
  }
  world.calls.clear();
  SendToWorld(world, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 300));
  ASSERT_EQ(world.calls.size(), 1u) << "a click on the first column is not ignored";
  EXPECT_FLOAT_EQ(world.calls[0].x, 0.0f);
  SendToWorld(world, WM_LBUTTONUP, 0, MAKELPARAM(0, 300));
}

TEST_F(LoadedWorld, PositionsBeyondTheWindowAreHeldAtItsEdges) {
  // A drag released outside the window (the capture keeps the messages coming): left of and
  // below the client area the halves are negative or large, never wrapped round.
  struct Case {
    int x, y;
    float vx, vy;
  };
  // The far edge is the size itself, 1024 or 768, not one less. The third case takes both ends of
  // a signed 16-bit half.
  const Case cases[] = {{-20, 900, 0, 768}, {5000, -1, 1024, 0}, {-32768, 32767, 0, 768}, {512, 384, 512, 384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    world.calls.clear();
    WorldMessage m = SendToWorld(world, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    ASSERT_EQ(world.calls.size(), 1u);
    EXPECT_FLOAT_EQ(world.calls[0].x, c.vx);
    EXPECT_FLOAT_EQ(world.calls[0].y, c.vy);
    EXPECT_EQ(m.lParam, MAKELPARAM(WORD(c.vx), WORD(c.vy)));
  }
}

TEST_F(LoadedWorld, WheelGivesOneStepEitherWay) {
  // The sign alone counts, not the distance: 1 gives the same step as 120. A delta of 0 falls on
  // the negative side, and -32768 is the lowest value the message can carry.
  const struct {
    short delta;
    float step;
  } cases[] = {{120, 0.05f}, {1, 0.05f}, {0, -0.05f}, {-120, -0.05f}, {-32768, -0.05f}};
  for (const auto& c : cases) {
    world.calls.clear();
    // The delta travels in the high half of wParam; the recorder stores the resulting step as x.
    SendToWorld(world, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(c.delta)), MAKELPARAM(10, 10));
    ASSERT_EQ(world.calls.size(), 1u);
    EXPECT_EQ(world.calls[0].kind, "wheel");
    EXPECT_FLOAT_EQ(world.calls[0].x, c.step) << c.delta;
  }
}

// On the left and right edges and at the corners the width leads: 800 wide gives 800 * 0.75 = 600
// high. On the top and bottom edges the height leads and the right side moves: 600 high gives 600
// / 0.75 = 800 wide. At the top corners the top moves and the bottom stays, 100 - 600 = -500.
// Fractions are cut: 401 * 0.75 = 300.75 becomes 300, so the bottom is 310. An edge of 0 changes
// nothing.
TEST_F(LoadedWorld, SizingKeepsTheVirtualAspect) {
  struct Case {
    UINT edge;
    RECT dragged;
    RECT kept;
  };
  // 1024 x 768: height / width = 0.75.
  const Case cases[] = {
      {WMSZ_RIGHT, {100, 50, 900, 400}, {100, 50, 900, 650}},
      {WMSZ_LEFT, {0, 0, 400, 10}, {0, 0, 400, 300}},
      {WMSZ_BOTTOM, {10, 20, 30, 620}, {10, 20, 810, 620}},
      {WMSZ_TOP, {0, 0, 10, 300}, {0, 0, 400, 300}},
      {WMSZ_TOPLEFT, {0, 0, 800, 100}, {0, -500, 800, 100}},
      {WMSZ_TOPRIGHT, {0, 700, 400, 1000}, {0, 700, 400, 1000}},
      {WMSZ_BOTTOMLEFT, {0, 0, 800, 100}, {0, 0, 800, 600}},
      {WMSZ_BOTTOMRIGHT, {10, 10, 411, 20}, {10, 10, 411, 310}},
      {0, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    RECT r = c.dragged;
    // For WM_SIZING lParam points to the rectangle, and the world corrects it in place.
    SendToWorld(world, WM_SIZING, c.edge, LPARAM(&r));
    EXPECT_EQ(r.left, c.kept.left);
    EXPECT_EQ(r.top, c.kept.top);
    EXPECT_EQ(r.right, c.kept.right);
    EXPECT_EQ(r.bottom, c.kept.bottom);
  }
  for (int key : {VK_CONTROL, VK_SHIFT}) {
    Win32TestKeys().down[key] = true;
    RECT r{100, 50, 900, 400};
    SendToWorld(world, WM_SIZING, WMSZ_RIGHT, LPARAM(&r));
    EXPECT_EQ(r.bottom, 400) << "a held Control or Shift sizes freely";
    Win32TestKeys().down[key] = false;
  }
}

TEST_F(LoadedWorld, SizeMessagesRescale) {
  SendToWorld(world, WM_SIZE, SIZE_RESTORED, MAKELPARAM(512, 384));
  EXPECT_FLOAT_EQ(wd->scaleX, 0.5f);
  EXPECT_FLOAT_EQ(wd->scaleY, 0.5f);
  EXPECT_EQ(wd->realWidth, 512);
  // A minimised window reports 0 x 0, which would bring the scale down to 0 if it were used.
  SendToWorld(world, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FLOAT_EQ(wd->scaleX, 0.5f) << "a minimised window keeps its scale";
}

TEST_F(LoadedWorld, CursorCounterFollowsTheHitTest) {
  wd->systemCursorWindowed = 0;
  // The low half of lParam holds the hit-test code, which tells the client area from the frame.
  auto setCursor = [&](WORD hit) { SendToWorld(world, WM_SETCURSOR, 0, MAKELPARAM(hit, WM_MOUSEMOVE)); };
  setCursor(HTCLIENT);
  // Windows shows the pointer while the counter is 0 or more, so hidden means below 0.
  EXPECT_LT(CursorCounter(), 0) << "the game draws its own pointer over the client area";
  int hidden = CursorCounter();
  setCursor(HTCLIENT);
  setCursor(HTCLIENT);
  EXPECT_EQ(CursorCounter(), hidden) << "hiding again changes nothing";
  setCursor(HTCAPTION);
  EXPECT_GT(CursorCounter(), 0) << "the system pointer shows over the frame";
  int shown = CursorCounter();
  setCursor(HTCAPTION);
  EXPECT_EQ(CursorCounter(), shown);

  wd->systemCursorWindowed = 1;
  // Calling ShowCursor on each message would push the counter up fifty times, and as many calls
  // would be needed to hide the pointer again.
  for (int i = 0; i < 50; ++i) setCursor(HTCLIENT);
  EXPECT_EQ(CursorCounter(), 1) << "with the system pointer the counter stays at one, however many messages come";
  wd->systemCursorWindowed = 0;
  setCursor(HTCLIENT);
  // A single message takes the counter from 1 past 0 to -1, because the pointer still shows at 0.
  EXPECT_EQ(CursorCounter(), -1) << "so hiding it again is one step";
  // The counter outlives this world, so the pointer is left showing for the tests that follow.
  wd->systemCursorWindowed = 1;
  setCursor(HTCLIENT);
}

TEST_F(LoadedWorld, DestroyQuitsUnlessTheWindowIsBeingRecreated) {
  SendToWorld(world, WM_DESTROY, 0, 0);
  // Taking the WM_QUIT also empties the queue, so the second check sees just what the second
  // WM_DESTROY posts.
  EXPECT_TRUE(TakeQuit());
  wd->windowRecreating = 1;
  SendToWorld(world, WM_DESTROY, 0, 0);
  EXPECT_FALSE(TakeQuit());
  wd->windowRecreating = 0;
}

TEST_F(LoadedWorld, OtherMessagesReachTheWorldInput) {
  SendToWorld(world, WM_KEYDOWN, 'A', 1);
  EXPECT_EQ(wd->keysPressed[WorldKeyIndex('A')], 1);
  SendToWorld(world, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4));
  EXPECT_EQ(wd->buttonsPressed[2], 1);
  SendToWorld(world, WM_RBUTTONUP, 0, MAKELPARAM(3, 4));
  // Starts as a failure, so that RESULT_OK can only have come from OnMessage.
  HRESULT r = RESULT_FAIL;
  SendToWorld(world, WM_USER + 7, 0, 0, nullptr, &r);
  EXPECT_EQ(r, RESULT_OK);
  // The right button reaches the input state, but not the pointer operations.
  EXPECT_TRUE(world.calls.empty());
}

TEST_F(LoadedWorld, UpdateScalesTheFrameFactor) {
  wd->frameFactor = 1.5;
  EXPECT_EQ(world.Update(), RESULT_OK);
  EXPECT_DOUBLE_EQ(wd->frameFactor, 1.5) << "speed factor 1 without game settings";
}

TEST(ManagedWorld, LoadReadsTheSpeedFactorAndTheLayoutScale) {
  const char settings[] = "[CAMERA]\nSPEED_FACTOR = 2.5\n";
  // Declared before the world, the settings are destroyed after it, so the pointer in gameSettings
  // stays valid for the world's whole life.
  CParametersStatic game(settings, std::strlen(settings));
  RecordingWorld world;
  WorldData* wd = world.GetWorldData();
  // Set before Load, which is when the speed factor is read.
  wd->gameSettings = &game;
  TestRenderer::Register(wd);
  ASSERT_EQ(ValidPlatform(2, 0, 0, 0, wd), RESULT_OK);
  // A 768 x 576 window showing the 1024 x 768 layout.
  ASSERT_EQ(world.Load(nullptr, 768, 576, 32, 0, 0, 0, 1, u"", 1024, 768), RESULT_OK);
  EXPECT_FLOAT_EQ(world.GetSpeedFactor(), 2.5f);
  // 768 / 1024 and 576 / 768 both give 0.75: the window is the real size and the layout the
  // virtual one.
  EXPECT_FLOAT_EQ(wd->scaleX, 0.75f);
  EXPECT_FLOAT_EQ(wd->scaleY, 0.75f);
  EXPECT_FLOAT_EQ(wd->scaleZ, 1.0f);
  EXPECT_EQ(wd->virtualWidth, 1024);
  EXPECT_EQ(wd->virtualHeight, 768);
  EXPECT_EQ(wd->realWidth, 768);
  EXPECT_EQ(wd->realHeight, 576);
  wd->frameFactor = 2.0;
  world.Update();
  // Update multiplies the frame factor by the speed factor, 2.0 * 2.5 = 5.0.
  EXPECT_DOUBLE_EQ(wd->frameFactor, 5.0);
  EXPECT_EQ(world.Unload(), RESULT_OK);
}

TEST(ManagedWorld, LoadFailsWithoutARenderer) {
  RecordingWorld world;
  // The same call as in the fixture, but with no renderer registered and no ValidPlatform call
  // before it.
  EXPECT_EQ(world.Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), RESULT_FAIL);
  EXPECT_EQ(world.Unload(), RESULT_OK);
}

TEST(ManagedWorld, StartsWithTheEngineDefaults) {
  RecordingWorld world;
  EXPECT_EQ(world.GetForceMultiPageFont(), 1);
  EXPECT_EQ(world.GetPlatformIndex(), 15);
  EXPECT_EQ(world.SourceKinds(), 0x40400u);
  EXPECT_FLOAT_EQ(world.GetSpeedFactor(), 1.0f);
  EXPECT_EQ(world.GetWindowRecord(), nullptr);
  EXPECT_EQ(world.GetWorldEventCallback()(21, nullptr), RESULT_FAIL);
  // Null does not leave the world without a callback; it puts DefaultWorldEvent back.
  world.SetWorldEventCallback(nullptr);
  EXPECT_EQ(world.GetWorldEventCallback(), &DefaultWorldEvent);
  EXPECT_EQ(world.OnNotify(11, 0), RESULT_OK);
  EXPECT_EQ(world.OnHook(0), RESULT_OK);
  EXPECT_EQ(world.OnInputHook(0), RESULT_FAIL);
  EXPECT_EQ(world.SetViewSize(800, 600), RESULT_FAIL);
  EXPECT_EQ(world.SaveAll(), RESULT_FAIL);
  EXPECT_EQ(world.OpenInputHandle1(), RESULT_FAIL) << "no input module in this program";
  EXPECT_EQ(world.RecreateWindow(u"Murloft", u"Game", 1, nullptr), RESULT_FAIL) << "nothing to recreate";
  // The failed call must leave the flag at 0: while it is set, WM_DESTROY posts no WM_QUIT.
  EXPECT_EQ(world.GetWorldData()->windowRecreating, 0);
}

TEST(ManagedWorld, IdentityTitleAndUniqueIdentifier) {
  RecordingWorld world;
  WorldData* wd = world.GetWorldData();
  EXPECT_EQ(world.SetIdentity(0x42422, u"Murloft", u"Game", u"Data_full_Win32\\", 0), RESULT_OK);
  EXPECT_EQ(world.SourceKinds(), 0x42422u);
  EXPECT_EQ(std::u16string(world.ClassName()), u"Murloft");
  EXPECT_EQ(std::u16string(world.ApplicationName()), u"Game");
  EXPECT_STREQ(world.NarrowApplicationName(), "Game");
  EXPECT_EQ(std::u16string(wd->dataPath), u"Data_full_Win32\\");
  EXPECT_EQ(wd->namePrefixLength, 0);

  WCHAR title[16];
  EXPECT_EQ(world.MakeWindowTitle(u"Murloft", u"Game", title, 16), RESULT_OK);
  EXPECT_EQ(std::u16string(title), u"Murloft - Game");
  // 16 units hold 15 characters and the terminator: 7 of the class name, 3 of the separator and
  // the first 5 of the application name.
  EXPECT_EQ(world.MakeWindowTitle(u"Murloft", u"A long application name", title, 16), RESULT_OK);
  EXPECT_EQ(std::u16string(title), u"Murloft - A lon") << "cut to the buffer";

  char id[8];
  EXPECT_EQ(world.UniqueIdentifier(id, sizeof id), 4u);
  EXPECT_STREQ(id, "Game");
  // The size includes the terminator, so 3 bytes hold two characters. The return value counts
  // characters without it, and a null buffer gives 0.
  EXPECT_EQ(world.UniqueIdentifier(id, 3), 2u);
  EXPECT_STREQ(id, "Ga");
  EXPECT_EQ(world.UniqueIdentifier(nullptr, 3), 0u);

  // A null application name empties the one set before instead of keeping it.
  world.SetIdentity(0, u"A class name longer than thirty-two characters", nullptr, nullptr, -1);
  EXPECT_EQ(std::u16string(world.ClassName()).size(), 31u) << "names are held in 32 characters";
  EXPECT_EQ(std::u16string(world.ApplicationName()), u"");
}
