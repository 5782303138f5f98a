// Window behaviour on a real X display (ctest gives the program an Xvfb of its own): the keys held
// at start-up, the window's size on the server, the close path and the display modes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "RecordingWindow.h"
#include "Win32TestDoubles.h"
#include "XDisplayProblem.h"
#include "win32/Win32.h"
#include "win32/Win32Sdl.h"
#include "win32/Win32X11Window.h"

namespace {

// Pumps the window messages until the server has done what `done` looks for; false when it has
// not after a generous wait.
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    DrainMessages();
    SDL_Delay(5);
  }
  return true;
}

class X11Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "x11", 1); }
  void SetUp() override {
    const std::string problem = XDisplayProblem();
    ASSERT_TRUE(problem.empty()) << problem;
    DrainMessages(false);
    SeenMessages().clear();
  }
  void TearDown() override { ChangeDisplaySettingsW(nullptr, 0); }

  RecordingClass windows_{u"X11WindowTest"};
};

// Presses a key on the server through the XTEST extension, released again at the end.
class HeldKey {
 public:
  explicit HeldKey(KeySym sym) {
    display_ = XOpenDisplay(nullptr);
    EXPECT_NE(display_, nullptr) << XDisplayFailure();
    lib_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (!display_ || !lib_) return;
    fake_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(dlsym(lib_, "XTestFakeKeyEvent"));
    code_ = XKeysymToKeycode(display_, sym);
    if (!fake_ || !code_) return;
    held_ = fake_(display_, code_, True, 0) != 0;
    XSync(display_, False);
  }
  ~HeldKey() {
    if (held_) {
      fake_(display_, code_, False, 0);
      XSync(display_, False);
    }
    if (display_) XCloseDisplay(display_);
    if (lib_) dlclose(lib_);
  }
  bool held() const { return held_; }

 private:
  Display* display_ = nullptr;
  void* lib_ = nullptr;
  int (*fake_)(Display*, unsigned, int, unsigned long) = nullptr;
  KeyCode code_ = 0;
  bool held_ = false;
};

}  // namespace

// First in this program: no SDL window has had the keyboard yet, as at start-up. Right Control
// stands for every modifier here.
TEST_F(X11Window, ModifierHeldAtStartIsSeenBeforeAnyWindow) {
  {
    HeldKey control(XK_Control_R);
    if (!control.held()) GTEST_SKIP() << "the server has no XTEST";
    Win32ResetKeyState();
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_RCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
    EXPECT_LT(GetAsyncKeyState(VK_RCONTROL), 0);
  }
  Win32ResetKeyState();
  EXPECT_GE(GetKeyState(VK_RCONTROL), 0);
}

TEST_F(X11Window, OpensOnTheServerAtTheSizeAsked) {
  RECT r{0, 0, 1024, 768};
  AdjustWindowRect(&r, 0x06CA0000, FALSE);
  HWND w = windows_.Make(0x06CA0000, 40, 40, r.right - r.left, r.bottom - r.top, nullptr, u"Murloft - Test");
  ASSERT_NE(w, nullptr) << SDL_GetError() << " " << XDisplayProblem();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  ShowWindow(w, SW_SHOW);
  SetFocus(w);
  EXPECT_EQ(GetFocus(), w);
  int sw = 0, sh = 0;
  EXPECT_TRUE(PumpUntil([&] {
    SDL_GetWindowSize(Win32SdlWindow(w), &sw, &sh);
    return sw == 1024 && sh == 768;
  })) << "the server shows the window at " << sw << " x " << sh;
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_FALSE(IsIconic(w));
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

TEST_F(X11Window, TheCloseButtonEndsInWmDestroy) {
  HWND w = windows_.Make(0x06CA0000, 0, 0, 320, 240);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOW);
  DrainMessages();
  PressCloseButton(w);
  std::vector<UINT> seen = MessagesOf(w);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], UINT(WM_SYSCOMMAND));
  EXPECT_EQ(seen[1], UINT(WM_CLOSE));
  EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_DESTROY)), seen.end());
  EXPECT_FALSE(IsWindow(w));
}

// The server keeps its one size (no window manager either): full screen in a mode of another
// size is the window moved over the whole screen by the layer itself, its client area of the
// mode's size.
TEST_F(X11Window, AModeOfAnotherSizeFillsTheWholeScreen) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(sw, 1024);
  ASSERT_GT(sh, 768);
  DEVMODEW mode{};
  mode.dmSize = 212;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = 32;
  mode.dmPelsWidth = 1024;
  mode.dmPelsHeight = 768;
  ASSERT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);

  HWND popup = windows_.Make(0x96080000, 0, 0, 1024, 768);
  ASSERT_NE(popup, nullptr);
  SDL_Window* sdl = Win32SdlWindow(popup);
  int xw = 0, xh = 0;
  EXPECT_TRUE(PumpUntil([&] { return Win32X11WindowSize(sdl, &xw, &xh) && xw == sw && xh == sh; }))
      << "the server has it at " << xw << " x " << xh;
  DrainMessages();
  RECT client;
  GetClientRect(popup, &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  EXPECT_TRUE(Win32ScaledPicture(sdl, sw, sh, nullptr));

  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_TRUE(PumpUntil([&] { return Win32X11WindowSize(sdl, &xw, &xh) && xw == 1024 && xh == 768; }))
      << "back in a window, the server has it at " << xw << " x " << xh;
}

// Without a mode of its size the full-screen window keeps its own size on the server while SDL
// reports the screen's: the window's client area and its WM_SIZE follow the server.
TEST_F(X11Window, AFullScreenWindowKeepsTheSizeTheServerGivesIt) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(sw, 1024);
  ASSERT_GT(sh, 768);
  HWND w = windows_.Make(0x96080000, 0, 0, 1024, 768);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  ShowWindow(w, SW_SHOW);
  SDL_Window* sdl = Win32SdlWindow(w);
  ASSERT_EQ(SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN), 0) << SDL_GetError();
  int reportedW = 0, reportedH = 0;
  EXPECT_TRUE(PumpUntil([&] {
    SDL_GetWindowSize(sdl, &reportedW, &reportedH);
    return reportedW == sw && reportedH == sh;
  })) << "SDL reports " << reportedW << " x " << reportedH;
  DrainMessages();
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  for (const SeenMessage& m : SeenMessages()) {
    if (m.window != w || m.message != WM_SIZE) continue;
    EXPECT_EQ(LOWORD(m.lParam), 1024);
    EXPECT_EQ(HIWORD(m.lParam), 768);
  }
  SDL_SetWindowFullscreen(sdl, 0);
}
