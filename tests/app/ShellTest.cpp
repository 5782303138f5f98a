// The process shell run whole on the offscreen driver: the window size from the settings and the
// screen, the mode, the frame loop and its pacing, the ways the loop ends, the stop in its order,
// and the failure boxes with their exit codes.
#include <gtest/gtest.h>

#include <string>

#include "ShellFixture.h"
#include "ShellTestSeam.h"
#include "Win32TestDoubles.h"
#include "WinMain.h"
#include "WorldData.h"

namespace {

// The start of the failure text after a world exists. The tests append "\n\n(...)" when there is a
// reason to show, and expect this text alone when there is none.
const char16_t* kLoadingError = u"An error occurred while loading.\n\nThe application will now exit.";

// Demands exactly one box, so a test that runs the shell again has to clear the recorded boxes
// first. The size check returns from this helper before boxes[0] can be read from an empty list,
// but the calling test carries on.
void ExpectOneBox(const std::u16string& caption, const std::u16string& text, UINT type) {
  std::vector<Win32MessageBoxRecord> boxes = BoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, caption);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].type, type);
}

// Compared as a whole list, so an extra, absent or reordered event fails the test.
const std::vector<std::string> kStopInOrder = {"Load", "Unload after the window and its class", "deleted"};

}  // namespace

TEST_F(ShellTest, RunsFramesAndStopsInOrder) {
  EXPECT_EQ(RunShell(), 0);
  const ShellRecord& r = Record();
  EXPECT_EQ(r.frames, 3);
  EXPECT_EQ(r.beginScenes, 3);
  EXPECT_EQ(r.endScenes, 3);
  EXPECT_EQ(r.timerMessages, 0) << "no frame timer: frames come from the empty queue";
  EXPECT_EQ(r.events, kStopInOrder);
  EXPECT_EQ(r.client.right, 1024);
  EXPECT_EQ(r.client.bottom, 768);
  EXPECT_EQ(r.title, u"Murloft") << "the game world's title: its default text";
  // The visibility bit is masked out, so only the other style bits are compared.
  EXPECT_EQ(r.style & ~DWORD(WS_VISIBLE), 0x06CA0000u) << "a fixed-size window";
  EXPECT_TRUE(r.callbackInstalled);
  EXPECT_EQ(r.platformIndex, 0);
  EXPECT_EQ(r.forceMultiPageFont, 1);
  EXPECT_TRUE(BoxesShown().empty());
  // The first argument is the class name, so this asks for a window of the shell's class whatever
  // its title.
  EXPECT_EQ(FindWindowW(u"Murloft", nullptr), nullptr);
}

TEST_F(ShellTest, WindowSizeComesFromTheSettingsAndTheScreen) {
  struct Case {
    const char* world;
    const char* camera;
    int screenHeight;
    int width, height;
  };
  // A height that fits the screen is kept, even when equal to it (768 on 768). A taller one
  // becomes four fifths of the screen and the width shrinks in proportion: on 720, 768 becomes 576
  // and 1024 becomes 1024 * 576 / 768 = 768. In the last case 800 gives 640, and 1024 * 640 / 1000
  // = 655.36 is cut to 655. The second settings text wins over the first.
  const Case cases[] = {
      {"", "", 768, 1024, 768},
      {"", "", 720, 768, 576},
      {"WIDTH = 800\nHEIGHT = 600\n", "", 720, 800, 600},
      {"WIDTH = 800\nHEIGHT = 600\n", "DEFAULT_WIN32_WIDTH = 1280\nDEFAULT_WIN32_HEIGHT = 720\n", 1080, 1280, 720},
      // The width alone is never held to the screen.
      {"WIDTH = 3000\nHEIGHT = 600\n", "", 720, 3000, 600},
      {"", "DEFAULT_WIN32_HEIGHT = 1000\n", 800, 655, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world << c.camera << c.screenHeight);
    // The cases share one fixture, so a size recorded by the previous case must not be able to
    // satisfy this one.
    Record() = ShellRecord();
    UseSettings(std::string("FULLSCREEN = 0\n") + c.world, c.camera);
    Win32TestMetrics().values[SM_CYSCREEN] = c.screenHeight;
    Win32TestMetrics().values[SM_CXSCREEN] = 4000;
    EXPECT_EQ(RunShell(), 0);
    EXPECT_EQ(Record().client.right, c.width);
    EXPECT_EQ(Record().client.bottom, c.height);
  }
}

TEST_F(ShellTest, FullScreenUnlessShiftIsHeld) {
  UseSettings("FULLSCREEN = 1\n");
  EXPECT_EQ(RunShell(), 0);
  EXPECT_EQ(Record().fullscreen, 1);
  EXPECT_EQ(Record().style & DWORD(WS_POPUP), DWORD(WS_POPUP));

  Record() = ShellRecord();
  // The settings still ask for full screen, so the key is the only difference from the first run.
  // It stays down for the third run as well.
  Win32TestKeys().down[VK_SHIFT] = true;
  EXPECT_EQ(RunShell(), 0);
  EXPECT_EQ(Record().fullscreen, 0) << "Shift at start gives a window";
  EXPECT_EQ(Record().style & DWORD(WS_POPUP), 0u);

  // The game settings' own choice is overridden the same way.
  Record() = ShellRecord();
  // Shift is still held from the run before; here only the second settings text asks for full
  // screen.
  UseSettings("FULLSCREEN = 0\n", "DEFAULT_WIN32_FULLSCREEN = 1\n");
  EXPECT_EQ(RunShell(), 0);
  EXPECT_EQ(Record().fullscreen, 0);
}

TEST_F(ShellTest, FrameTimerDrivesTheFrames) {
  // 100 frames a second: a 10 ms timer.
  UseSettings("FULLSCREEN = 0\nFRAME_TIMER = 100\n");
  Script().endAfterFrames = 4;
  EXPECT_EQ(RunShell(), 0);
  const ShellRecord& r = Record();
  EXPECT_EQ(r.frames, 4);
  EXPECT_EQ(r.timerMessages, 4) << "every frame ran from a WM_TIMER, which then reached the world";
  ASSERT_EQ(r.timerMessagesBeforeFrame.size(), 4u);
  // Frame i has seen i earlier timer messages (0, 1, 2, 3): the message that drives a frame is
  // counted only after that frame has run.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.timerMessagesBeforeFrame[i], i) << "no frame between two timer messages";
  EXPECT_EQ(r.events, kStopInOrder);
}

TEST_F(ShellTest, TheFrameTimerFollowsTheWindowThroughTheFullScreenToggle) {
  UseSettings("FULLSCREEN = 0\nFRAME_TIMER = 100\n");
  Script().endAfterFrames = 5;
  // Toggles once, in frame 2, from inside the running loop. The key release looks the window up
  // again because the key press has already replaced it, and the old handle is no longer the
  // shell's window.
  Script().onFrame = [](int frame, CMurloftWorld* world) {
    if (frame != 2) return;
    HWND before = ShellWindow(world);
    SendMessageW(before, WM_SYSKEYDOWN, VK_RETURN, 1);
    SendMessageW(ShellWindow(world), WM_SYSKEYUP, VK_RETURN, 0);
    EXPECT_NE(ShellWindow(world), before) << "Alt+Enter made a new window";
    EXPECT_EQ(world->GetWorldData()->fullscreen, 1);
  };
  // Should the frames stop, the run still ends.
  UINT_PTR watchdog = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  EXPECT_EQ(RunShell(), 0);
  // A timer without a window belongs to the thread, so if left running it could post WM_QUIT into
  // a later test's loop.
  KillTimer(nullptr, watchdog);
  // If the new window had no timer, the watchdog would end the run after 3000 ms with fewer than 5
  // frames, so the test fails here and does not hang.
  EXPECT_EQ(Record().frames, 5) << "the new window has the frame timer too";
  EXPECT_EQ(Record().events, kStopInOrder);
}

TEST_F(ShellTest, SleepTimerPacesLoopFrames) {
  UseSettings("FULLSCREEN = 0\nSLEEP_TIMER = 2\n");
  EXPECT_EQ(RunShell(), 0);
  EXPECT_EQ(Record().frames, 3);
  EXPECT_EQ(Record().timerMessages, 0);
}

TEST_F(ShellTest, TheCloseButtonEndsTheRunNormally) {
  // The default procedure destroys the window; its WM_DESTROY posts WM_QUIT and the stop runs on a
  // window that is already gone.
  Script().ending = ShellEnding::kCloseButton;
  EXPECT_EQ(RunShell(), 0);
  EXPECT_EQ(Record().frames, 3);
  EXPECT_EQ(Record().events, kStopInOrder);
  EXPECT_TRUE(BoxesShown().empty());
}

TEST_F(ShellTest, AFailedFrameStopsNormallyWithAFailureCode) {
  // Runs the failure through both frame sources, the empty queue and WM_TIMER; each must give the
  // same exit code and stop.
  for (const char* world : {"FULLSCREEN = 0\n", "FULLSCREEN = 0\nFRAME_TIMER = 100\n"}) {
    SCOPED_TRACE(world);
    Record() = ShellRecord();
    UseSettings(world);
    Script().ending = ShellEnding::kFailUpdate;
    Script().endAfterFrames = 2;
    EXPECT_EQ(RunShell(), -1);
    EXPECT_EQ(Record().frames, 2);
    EXPECT_EQ(Record().events, kStopInOrder);
    EXPECT_TRUE(BoxesShown().empty()) << "no box: the stop is the normal one";
  }
}

TEST_F(ShellTest, LanguageEventRetitlesTheWindow) {
  // The checks run inside the frame loop because the window and the installed callback are there
  // only during the run.
  Script().onFrame = [](int frame, CMurloftWorld* world) {
    HWND window = ShellWindow(world);
    WCHAR title[64] = {};
    // Limited to the first frame: event 21 changes the title, so repeating the check of event 16
    // in a later frame would find the new title and fail.
    if (frame == 1) {
      EXPECT_EQ(world->GetWorldEventCallback()(16, window), 0);
      GetWindowTextW(window, title, 64);
      EXPECT_EQ(std::u16string(title), u"Murloft") << "events other than 21 are ignored";
      EXPECT_EQ(world->GetWorldEventCallback()(21, window), 0);
      GetWindowTextW(window, title, 64);
      EXPECT_EQ(std::u16string(title), u"Title of the new language");
      EXPECT_EQ(OnWorldEvent(21, nullptr), 0) << "no window, nothing to do";
    }
  };
  EXPECT_EQ(RunShell(), 0);
}

TEST_F(ShellTest, AnEmptyApplicationNameShowsTheWarning) {
  UseSettings("FULLSCREEN = 0\n", "", "");
  EXPECT_EQ(RunShell(), -1);
  ExpectOneBox(u"Warning (v2,536)", u"The Data path is unreachable.\n\nThe application will now exit.",
               MB_ICONWARNING | MB_SETFOREGROUND);
  EXPECT_TRUE(Record().events.empty()) << "no world was made";

  // The boxes add up over runs, and the count below is for the second run alone.
  Win32TestMessageBoxes().clear();
  SetBuiltInSettings(BuiltInSettings{});
  EXPECT_EQ(RunShell(), -1) << "without built-in settings";
  EXPECT_EQ(BoxesShown().size(), 1u);
}

TEST_F(ShellTest, AMissingPackShowsItsName) {
  // The pack is looked for relative to the working directory, so moving out of the data folder is
  // enough to make it missing.
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  int code = RunShell();
  // The folder is restored before the exit code is checked, so that the checks and later tests run
  // from the usual place.
  ASSERT_EQ(chdir(dataFolder_.c_str()), 0);
  EXPECT_EQ(code, -1);
  ExpectOneBox(u"Error (v2,536)",
               std::u16string(kLoadingError) + u"\n\n(Missing file: Data_full_Win32\\Murloft_full_Win32.pak)",
               MB_ICONERROR | MB_SETFOREGROUND);
  // There is no "Load", since the run failed before it, yet the world is still unloaded and
  // deleted.
  EXPECT_EQ(Record().events, std::vector<std::string>({"Unload", "deleted"}));
}

TEST_F(ShellTest, NoRendererEndsAtThePlatformChoice) {
  // Modules registered without the renderer that the entry point asks for.
  ShellTestSeam().registerModules = [](CWorld*) { return HRESULT(0); };
  EXPECT_EQ(RunShell(), -1);
  ExpectOneBox(u"Error (v2,536)", kLoadingError, MB_ICONERROR | MB_SETFOREGROUND);
  EXPECT_EQ(Record().events, std::vector<std::string>({"Unload", "deleted"}));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "no WM_QUIT before the window class";
}

TEST_F(ShellTest, ATakenWindowClassFailsPlainly) {
  WNDCLASSW other{};
  other.lpfnWndProc = DefWindowProcW;
  other.lpszClassName = u"Murloft";
  // A class name can be registered once per module, so holding it here makes the shell's own
  // registration fail.
  ASSERT_NE(RegisterClassW(&other), 0);
  EXPECT_EQ(RunShell(), -1);
  ExpectOneBox(u"Error (v2,536)", kLoadingError, MB_ICONERROR | MB_SETFOREGROUND);
  EXPECT_EQ(Record().events, std::vector<std::string>({"Unload", "deleted"}));
  MSG msg;
  // Unlike the failure at the platform choice, this one leaves a WM_QUIT. Removing it also keeps
  // it from ending the next message loop on this thread.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
}

TEST_F(ShellTest, AFailedLoadShowsTheErrorTextAndLeavesTheWindowAlone) {
  struct Case {
    const WCHAR* errorText;
    std::u16string box;
  };
  const Case cases[] = {
      {u"Missing file: mouse.png", std::u16string(kLoadingError) + u"\n\n(Missing file: mouse.png)"},
      {u"", kLoadingError},
  };
  for (const Case& c : cases) {
    Win32TestMessageBoxes().clear();
    Record() = ShellRecord();
    Script().failLoad = true;
    Script().loadErrorText = c.errorText;
    EXPECT_EQ(RunShell(), -1);
    ExpectOneBox(u"Error (v2,536)", c.box, MB_ICONERROR | MB_SETFOREGROUND);
    EXPECT_EQ(Record().frames, 0);
    HWND left = FindWindowW(u"Murloft", nullptr);
    ASSERT_NE(left, nullptr) << "the process would end with its window";
    EXPECT_EQ(GetPropW(left, u"pWorld"), nullptr) << "but the window no longer reaches the deleted world";
    MSG msg;
    // Other messages may come before the quit, so the whole queue is drained and the flag stays
    // set once WM_QUIT is seen.
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    // The window goes first because a class cannot be unregistered while a window of it exists. If
    // the class stayed, the next case would fail at registration and never reach the load.
    DestroyWindow(left);
    UnregisterClassW(u"Murloft", GetModuleHandleW(nullptr));
  }
}

TEST(FramePacing, FromTheWorldSettings) {
  struct Case {
    INT frameTimer, sleepTimer;
    UINT interval;
    DWORD sleep;
  };
  // Any nonzero frame timer wins and turns the sleep off. The interval is 1000 / rate in whole
  // milliseconds: 30 gives 33, 60 gives 16. It is never below 1 (5000 would give 0), and a
  // negative rate counts as 1, giving 1000. With no frame timer the sleep is held between 0 and
  // 1000: -7 gives 0, 100000 gives 1000.
  const Case cases[] = {
      {0, 0, 0, 0},      {30, 0, 33, 0},     {30, 5, 33, 0},   {0, 5, 0, 5},       {60, 0, 16, 0},
      {1, 0, 1000, 0},   {1000, 0, 1, 0},    {5000, 0, 1, 0},  {-3, 0, 1000, 0},   {0, -7, 0, 0},
      {0, 1000, 0, 1000}, {0, 100000, 0, 1000},
  };
  for (const Case& c : cases) {
    FramePacing p = PacingFromSettings(c.frameTimer, c.sleepTimer);
    EXPECT_EQ(p.timerInterval, c.interval) << c.frameTimer << " " << c.sleepTimer;
    EXPECT_EQ(p.sleepAfterFrame, c.sleep) << c.frameTimer << " " << c.sleepTimer;
  }
}
