// The managed world's window on SDL's offscreen driver: creation in the three styles, centring,
// showing, destruction, the Alt+Enter full-screen toggle and its failures, and activation of the
// full-screen window.
#include <gtest/gtest.h>

#include <string>

#include "ManagedWorldFixture.h"
#include "Win32TestDoubles.h"
#include "WorldData.h"

namespace {

constexpr const WCHAR* kClass = u"ManagedWorldTest";

// The procedure the process shell installs, in short: every message goes to the attached world.
LRESULT ForwardToWorld(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Until the property is set, and once it is removed again, this gives null and the message goes
  // straight to the default procedure.
  auto* world = static_cast<CManagedWorld*>(GetPropW(window, kWorldWindowProperty));
  if (world) {
    WorldMessage m{window, message, wParam, lParam, {0, 0, 0}};
    // A negative result from the world ends the message with -1. After any other result the
    // default procedure still runs, so the world handles a message in addition to it, not instead
    // of it.
    if (world->OnMessage(&m) < 0) return -1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Gives each test a registered window class, a screen of 1600 x 1000 and a world with an identity
// but no window yet. Tests fill the shared record through CreateWorldWindow or OpenLoaded;
// TearDown destroys whatever window the record still holds.
class WorldWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ForwardToWorld;
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassW(&wc), 0);
    // The centring checks reckon with these two sizes, so a change here must be carried over to
    // the 1600 and 1000 written out there.
    Win32TestMetrics().values[SM_CXSCREEN] = 1600;
    Win32TestMetrics().values[SM_CYSCREEN] = 1000;
    world.SetIdentity(0x42422, kClass, u"Game", u"", 0);
    // Drops a quit left in the queue, so that a later TakeQuit in the test answers for that test
    // alone.
    TakeQuit();
  }
  void TearDown() override {
    // Tests that destroy their own window leave null here. The window has to go before
    // UnregisterClassW below, which fails while a window of the class exists.
    if (record.window) {
      world.DestroyWorldWindow(&record);
    }
    world.Unload();
    TakeQuit();
    // Lets go of Alt+Enter for the next test.
    SendToWorld(world, WM_SYSKEYUP, VK_RETURN, 0);
    ChangeDisplaySettingsW(nullptr, 0);
    UnregisterClassW(kClass, nullptr);
    Win32TestMetrics().values.clear();
  }

  // A loaded world in a shown window of 640 x 480.
  void OpenLoaded(BYTE fullscreen = 0, BYTE resizable = 0) {
    // The order matters: the renderer is loaded on the handle that the creation put into the
    // record, and the window is placed before it is shown. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    ASSERT_EQ(world.CreateWorldWindow(640, 480, fullscreen, resizable, kClass, u"Game", &record, nullptr), RESULT_OK);
    ASSERT_EQ(world.LoadWithTestRenderer(record.window, 640, 480, fullscreen, resizable), RESULT_OK);
    ASSERT_EQ(world.CenterWindow(&record), RESULT_OK);
    ASSERT_EQ(world.ShowWorldWindow(&record), RESULT_OK);
    // Forgets the renderer calls and any quit from the opening, so that the tests see just what
    // their own steps cause.
    world.Renderer()->ClearCalls();
    TakeQuit();
  }

  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  RECT ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
  }

  RecordingWorld world;
  // The world keeps the address of this record, not a copy, and a recreation changes record.window
  // in place. Read the handle again after each toggle.
  WindowRecord record{nullptr, nullptr, u"", 0, nullptr};
};

// Compares the whole text of a call, arguments included. It tells neither order nor number, and
// calls stay listed until ClearCalls.
bool HasCall(TestRenderer* renderer, const std::string& call) {
  for (const std::string& c : renderer->Calls())
    if (c == call) return true;
  return false;
}

}  // namespace

TEST_F(WorldWindow, CreatesTheWindowInTheStyleOfItsMode) {
  struct Case {
    BYTE fullscreen, resizable;
    DWORD style;
  };
  // The full-screen flag wins over the resizable one: {1, 1} expects the same style as {1, 0}.
  const Case cases[] = {{0, 0, kFixedWindowStyle}, {0, 1, kResizableWindowStyle}, {1, 0, kFullscreenWindowStyle},
                        {1, 1, kFullscreenWindowStyle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fullscreen) << int(c.resizable));
    ASSERT_EQ(world.CreateWorldWindow(800, 600, c.fullscreen, c.resizable, kClass, u"Game", &record, nullptr), RESULT_OK);
    ASSERT_NE(record.window, nullptr);
    // WS_VISIBLE is masked out on both sides, so the comparison does not depend on whether the
    // window is shown.
    EXPECT_EQ(DWORD(GetWindowLongPtrW(record.window, GWL_STYLE)) & ~DWORD(WS_VISIBLE), c.style & ~DWORD(WS_VISIBLE));
    // The size asked for is that of the client area; a frame and title bar come on top of it.
    RECT client = ClientOf(record.window);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    // ForwardToWorld casts the stored pointer straight back to CManagedWorld*, so the property
    // must hold the address of that base, not of the RecordingWorld around it.
    EXPECT_EQ(GetPropW(record.window, kWorldWindowProperty), static_cast<HANDLE>(static_cast<CManagedWorld*>(&world)));
    WCHAR title[64];
    GetWindowTextW(record.window, title, 64);
    EXPECT_EQ(std::u16string(title), std::u16string(kClass) + u" - Game");
    // Copied because the destruction sets record.window to null, and the old handle is still
    // needed to see that the window is gone.
    HWND made = record.window;
    EXPECT_EQ(world.DestroyWorldWindow(&record), RESULT_OK);
    EXPECT_EQ(record.window, nullptr);
    EXPECT_FALSE(IsWindow(made));
  }
  EXPECT_FALSE(TakeQuit()) << "the world was detached before its window went";
}

TEST_F(WorldWindow, ReportsAWindowThatCannotBeMade) {
  // The unregistered class name makes the creation fail. The same result must come back from the
  // call and stand in the world data.
  EXPECT_EQ(world.CreateWorldWindow(800, 600, 0, 0, u"NoSuchClass", u"Game", &record, nullptr), RESULT_NOT_CREATED);
  EXPECT_EQ(record.window, nullptr);
  EXPECT_EQ(world.GetWorldData()->lastResult, RESULT_NOT_CREATED);
  EXPECT_EQ(world.GetWorldData()->errorText[0], 0) << "no error text of its own";
}

TEST_F(WorldWindow, CentresAWindowThatFitsTheScreen) {
  ASSERT_EQ(world.CreateWorldWindow(800, 600, 0, 0, kClass, u"Game", &record, nullptr), RESULT_OK);
  RECT before{};
  GetWindowRect(record.window, &before);
  // Centring works with the outer size, frame included, not with the 800 x 600 of the client area.
  int width = before.right - before.left, height = before.bottom - before.top;
  EXPECT_EQ(world.CenterWindow(&record), RESULT_OK);
  RECT after{};
  GetWindowRect(record.window, &after);
  // The window moves from where it stands by half the free space: an outer width of 810 would
  // shift it by (1600 - 810) / 2 = 395.
  EXPECT_EQ(after.left, before.left + (1600 - width) / 2);
  EXPECT_EQ(after.top, before.top + (1000 - height) / 2);
  EXPECT_EQ(after.right - after.left, width);
  // ShowWorldWindow was not called: centring alone leaves the window visible.
  EXPECT_TRUE(IsWindowVisible(record.window));

  // Larger than the screen: it stays where it is.
  Win32TestMetrics().values[SM_CYSCREEN] = 500;
  // The screen is now too low at 500 but still wide enough at 1600. One side that does not fit is
  // enough to keep both coordinates.
  EXPECT_EQ(world.CenterWindow(&record), RESULT_OK);
  RECT stayed{};
  GetWindowRect(record.window, &stayed);
  EXPECT_EQ(stayed.left, after.left);
  EXPECT_EQ(stayed.top, after.top);

  world.DestroyWorldWindow(&record);
  EXPECT_EQ(world.CenterWindow(&record), RESULT_FAIL) << "no window to centre";
}

TEST_F(WorldWindow, AWindowShownBeforeTheLoadEndsIsTitledCentredAndShownOnce) {
  EXPECT_EQ(world.ShowWindowBeforeLoadEnds(), RESULT_FAIL) << "no window made yet";
  ASSERT_EQ(world.CreateWorldWindow(800, 600, 0, 0, kClass, u"Game", &record, nullptr), RESULT_OK);
  RECT before{};
  GetWindowRect(record.window, &before);
  const int width = before.right - before.left, height = before.bottom - before.top;
  EXPECT_FALSE(IsWindowVisible(record.window));
  // Emptied so that the title found further down can only come from the showing.
  SetWindowTextW(record.window, u"");
  EXPECT_EQ(world.ShowWindowBeforeLoadEnds(), RESULT_OK);
  EXPECT_TRUE(IsWindowVisible(record.window));
  EXPECT_EQ(world.GetWindowRecord(), &record) << "the entry point finds it shown";
  EXPECT_EQ(GetFocus(), record.window);
  WCHAR title[64] = {};
  GetWindowTextW(record.window, title, 64);
  EXPECT_EQ(std::u16string(title), u"ManagedWorldTest - Game");
  RECT centred{};
  GetWindowRect(record.window, &centred);
  EXPECT_EQ(centred.left, before.left + (1600 - width) / 2);
  EXPECT_EQ(centred.top, before.top + (1000 - height) / 2);
  // Centring moves the window from where it stands: a second showing must not move it again.
  EXPECT_EQ(world.ShowWindowBeforeLoadEnds(), RESULT_OK);
  RECT again{};
  GetWindowRect(record.window, &again);
  EXPECT_EQ(again.left, centred.left);
  EXPECT_EQ(again.top, centred.top);
}

TEST_F(WorldWindow, ShowingKeepsTheRecordAndTakesTheFocus) {
  OpenLoaded();
  EXPECT_EQ(world.GetWindowRecord(), &record);
  EXPECT_TRUE(IsWindowVisible(record.window));
  EXPECT_EQ(GetFocus(), record.window);
  // The handle is held in two places, the record and the world data, and both must name the same
  // window.
  EXPECT_EQ(world.GetWorldData()->window, record.window);
}

TEST_F(WorldWindow, DestroyingAWindowAlreadyGoneIsNoError) {
  OpenLoaded();
  HWND made = record.window;
  // The close button: the default procedure destroys the window, whose WM_DESTROY quits.
  SendMessageW(made, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(made));
  EXPECT_TRUE(TakeQuit());
  // The record still holds the dead handle at this point. Destroying must accept it, report
  // success and clear it.
  EXPECT_EQ(world.DestroyWorldWindow(&record), RESULT_OK);
  EXPECT_EQ(record.window, nullptr);
}

TEST_F(WorldWindow, AltEnterTogglesFullScreenOncePerPress) {
  OpenLoaded();
  WorldData* wd = world.GetWorldData();
  HWND first = record.window;
  // The lParam of 1 is a repeat count of one, which the toggle asks for. The window is replaced,
  // not restyled, so later messages must go to the handle newly found in the record.
  SendToWorld(world, WM_SYSKEYDOWN, VK_RETURN, 1, first);
  HWND second = record.window;
  EXPECT_NE(second, first);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(second));
  EXPECT_EQ(wd->fullscreen, 1);
  // The flag is up only during the recreation; left set, it would make the world ignore activation
  // from then on.
  EXPECT_EQ(wd->windowRecreating, 0);
  EXPECT_EQ(DWORD(GetWindowLongPtrW(second, GWL_STYLE)) & WS_POPUP, DWORD(WS_POPUP));
  EXPECT_EQ(GetPropW(second, kWorldWindowProperty), static_cast<HANDLE>(static_cast<CManagedWorld*>(&world)));
  EXPECT_TRUE(HasCall(world.Renderer(), "ReleaseDisplayMode 1"));
  // The third number is the new full-screen flag and the last one tells whether the mode changes:
  // the way back to a window gives 0 32 1, a recreation in the same mode 0 32 0.
  EXPECT_TRUE(HasCall(world.Renderer(), "SetDisplayMode 640 480 1 32 1"));

  // The key held down repeats: nothing more happens until it is released.
  SendToWorld(world, WM_SYSKEYDOWN, VK_RETURN, 1, second);
  EXPECT_EQ(record.window, second);
  // Other keys and Enter without its repeat bit do not toggle.
  SendToWorld(world, WM_SYSKEYUP, VK_RETURN, 0, second);
  // Enter was released just before, so it is the lParam of 0 that stops this press, not the guard
  // against a held key.
  SendToWorld(world, WM_SYSKEYDOWN, VK_RETURN, 0, second);
  SendToWorld(world, WM_SYSKEYUP, VK_RETURN, 0, second);
  SendToWorld(world, WM_SYSKEYDOWN, 'A', 1, second);
  SendToWorld(world, WM_SYSKEYUP, 'A', 0, second);
  EXPECT_EQ(record.window, second);

  world.Renderer()->ClearCalls();
  SendToWorld(world, WM_SYSKEYDOWN, VK_RETURN, 1, second);
  EXPECT_NE(record.window, second);
  EXPECT_EQ(wd->fullscreen, 0);
  EXPECT_TRUE(HasCall(world.Renderer(), "SetDisplayMode 640 480 0 32 1"));
  EXPECT_EQ(DWORD(GetWindowLongPtrW(record.window, GWL_STYLE)) & ~DWORD(WS_VISIBLE), kFixedWindowStyle & ~DWORD(WS_VISIBLE));

  // The old windows' WM_DESTROY did not quit; the new window is asked for its cursor.
  bool quit = false, setCursor = false;
  MSG msg;
  // A null window takes the messages of all windows and the quit as well. The cursor request
  // counts only for the window now in the record, not for one already destroyed.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) quit = true;
    if (msg.message == WM_SETCURSOR && msg.hwnd == record.window) setCursor = true;
  }
  EXPECT_FALSE(quit);
  EXPECT_TRUE(setCursor);
}

TEST_F(WorldWindow, RecreatingInTheSameModeChangesNoDisplayMode) {
  OpenLoaded();
  // The 0 is the full-screen flag the world was opened with. The window is still made anew and the
  // renderer still goes through both calls, each ending in 0 for an unchanged mode.
  ASSERT_EQ(world.RecreateWindow(kClass, u"Game", 0, nullptr), RESULT_OK);
  EXPECT_TRUE(HasCall(world.Renderer(), "ReleaseDisplayMode 0"));
  EXPECT_TRUE(HasCall(world.Renderer(), "SetDisplayMode 640 480 0 32 0"));
}

TEST_F(WorldWindow, ARecreationThatCannotMakeTheWindowQuits) {
  OpenLoaded();
  WorldData* wd = world.GetWorldData();
  HWND first = record.window;
  // The old window is destroyed before the new one is tried, so a failure at this stage leaves no
  // window to fall back on.
  EXPECT_EQ(world.RecreateWindow(u"NoSuchClass", u"Game", 1, nullptr), RESULT_FAIL);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(record.window, nullptr);
  EXPECT_EQ(wd->windowRecreating, 0) << "the flag is cleared on every way out";
  EXPECT_TRUE(TakeQuit()) << "there is no window left to run in";
}

TEST_F(WorldWindow, ARendererThatCannotReleaseItsModeKeepsTheWindow) {
  OpenLoaded();
  WorldData* wd = world.GetWorldData();
  C3DObject* mesh = world.Renderer()->CreateObject(0x8010, 0);
  ASSERT_NE(mesh, nullptr);
  static_cast<TestObject*>(mesh)->failDeviceEvents = true;
  HWND first = record.window;
  // The renderer is asked to release its mode before the old window is touched. Its refusal
  // therefore leaves window and record as they were, and a direct call only returns the failure
  // without quitting.
  EXPECT_EQ(world.RecreateWindow(kClass, u"Game", 1, nullptr), RESULT_FAIL);
  EXPECT_EQ(record.window, first);
  EXPECT_TRUE(IsWindow(first));
  EXPECT_EQ(wd->windowRecreating, 0);
  EXPECT_FALSE(TakeQuit());

  // From Alt+Enter a failed toggle ends the program.
  SendToWorld(world, WM_SYSKEYDOWN, VK_RETURN, 1, first);
  EXPECT_TRUE(TakeQuit());
  static_cast<TestObject*>(mesh)->failDeviceEvents = false;
  world.Renderer()->DeleteObject(mesh);
}

TEST_F(WorldWindow, FullScreenActivationRestoresAndDeactivationMinimises) {
  OpenLoaded(1);
  WorldData* wd = world.GetWorldData();
  HWND window = record.window;
  SendToWorld(world, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0, window);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_TRUE(HasCall(world.Renderer(), "ReleaseDisplayMode 1")) << "the Direct3D row gives up its mode";

  for (WORD state : {WORD(WA_CLICKACTIVE), WORD(WA_ACTIVE)}) {
    SCOPED_TRACE(state);
    // Each round needs a minimised window to start from, since the round before it left the window
    // restored.
    ShowWindow(window, SW_MINIMIZE);
    SendToWorld(world, WM_ACTIVATE, MAKEWPARAM(state, 0), 0, window);
    EXPECT_FALSE(IsIconic(window)) << "any activation restores the window";
    RECT client = ClientOf(window);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
  }

  // While the window is being recreated, activation changes nothing.
  wd->windowRecreating = 1;
  // The window stands restored after the loop, so a minimising that wrongly took place would show.
  SendToWorld(world, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0, window);
  EXPECT_FALSE(IsIconic(window));
  wd->windowRecreating = 0;

  // Nor does it in a window.
  wd->fullscreen = 0;
  // Only the flag in the world data was changed; the window keeps its full-screen style. The
  // handling goes by the flag.
  SendToWorld(world, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0, window);
  EXPECT_FALSE(IsIconic(window));
  // WM_CANCELMODE follows the same rule: no effect with the flag at 0, minimised once it is back
  // at 1.
  SendToWorld(world, WM_CANCELMODE, 0, 0, window);
  EXPECT_FALSE(IsIconic(window));
  wd->fullscreen = 1;
  SendToWorld(world, WM_CANCELMODE, 0, 0, window);
  EXPECT_TRUE(IsIconic(window));
}

TEST_F(WorldWindow, ADeactivationTheRendererRefusesFailsTheMessage) {
  OpenLoaded(1);
  C3DObject* mesh = world.Renderer()->CreateObject(0x8010, 0);
  ASSERT_NE(mesh, nullptr);
  static_cast<TestObject*>(mesh)->failDeviceEvents = true;
  HRESULT r = RESULT_OK;
  // The last argument receives the result of the message. The renderer's refusal comes before the
  // minimising, so the window stays up.
  SendToWorld(world, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0, record.window, &r);
  EXPECT_EQ(r, RESULT_FAIL);
  EXPECT_FALSE(IsIconic(record.window));
  static_cast<TestObject*>(mesh)->failDeviceEvents = false;
  world.Renderer()->DeleteObject(mesh);
}

TEST_F(WorldWindow, FullScreenSystemCursorIsHeldInTheWindow) {
  OpenLoaded(1);
  WorldData* wd = world.GetWorldData();
  wd->systemCursorFullscreen = 1;
  // The lParam carries the hit-test code and the mouse message. HTCLIENT says that the pointer is
  // over the client area.
  SendToWorld(world, WM_SETCURSOR, WPARAM(record.window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), record.window);
  RECT clip{}, window{};
  GetClipCursor(&clip);
  GetWindowRect(record.window, &window);
  EXPECT_EQ(clip.left, window.left);
  EXPECT_EQ(clip.right, window.right);
  EXPECT_EQ(clip.bottom, window.bottom);
  wd->fullscreen = 0;
  // The same message with the flag at 0 must lift the clip set above, not just leave it alone.
  SendToWorld(world, WM_SETCURSOR, WPARAM(record.window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), record.window);
  RECT free{};
  GetClipCursor(&free);
  EXPECT_EQ(free.right - free.left, GetSystemMetrics(SM_CXSCREEN)) << "free in a window";
  wd->fullscreen = 1;
}
