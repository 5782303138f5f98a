// Window behaviour on a real X display (the test command starts Xvfb): the keys held at start-up,
// the window's size on the server, the close path and the display modes. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "RecordingWindow.h"
#include "win32/Win32.h"
#include "win32/Win32Sdl.h"

namespace {

bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && d[0];
}

class X11Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (HaveDisplay()) setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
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
// stands for every modifier here: other programs may press Shift on the same server meanwhile.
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
  ASSERT_NE(w, nullptr) << SDL_GetError();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  ShowWindow(w, SW_SHOW);
  // Other programs share the server and may take the focus later: only the call itself is sure.
  SetFocus(w);
  EXPECT_EQ(GetFocus(), w);
  for (int i = 0; i < 20; ++i) {
    DrainMessages();
    SDL_Delay(5);
  }
  int sw = 0, sh = 0;
  SDL_GetWindowSize(Win32SdlWindow(w), &sw, &sh);
  EXPECT_EQ(sw, 1024);
  EXPECT_EQ(sh, 768);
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

TEST_F(X11Window, OnlyModesOfTheServerAreTaken) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  DEVMODEW mode{};
  mode.dmSize = 212;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = 32;
  mode.dmPelsWidth = DWORD(w) - 1;
  mode.dmPelsHeight = DWORD(h) - 1;
  EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  mode.dmPelsWidth = DWORD(w);
  mode.dmPelsHeight = DWORD(h);
  EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);

  HWND popup = windows_.Make(0x96080000, 0, 0, w, h);
  ASSERT_NE(popup, nullptr);
  for (int i = 0; i < 10; ++i) {
    DrainMessages();
    SDL_Delay(5);
  }
  EXPECT_NE(SDL_GetWindowFlags(Win32SdlWindow(popup)) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}
