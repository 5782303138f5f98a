// A full-screen device on a real X display (ctest gives the program an Xvfb of its own, 1280 x 1024,
// without a window manager), whose one size is not the back buffer's: the window layer puts the
// device's window over the whole screen and the present scales the frame onto it with its
// proportions kept, black bars above and below.
#include <GL/glew.h>

#include "D3D8TestDevice.h"
#include "XDisplayProblem.h"
#include "win32/Win32.h"
#include "win32/Win32X11Window.h"
// Last: its macros (None, Bool) would change the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr UINT kSide = 24;
constexpr DWORD kBlack = 0xFF000000u, kBlue = 0xFF102030u, kRed = 0xFFFF0000u;

// Takes the queued window events, so the window layer sees the screen's size.
void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

TEST(X11Present, AFullScreenFrameFillsTheScreenScaledBetweenBars) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const std::string problem = XDisplayProblem();
  ASSERT_TRUE(problem.empty()) << problem;
  ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_EQ(screenW, 1280);
  ASSERT_EQ(screenH, 1024);
  const UINT width = 1024, height = 768;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"X11Present";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  // The full-screen popup the game makes: the mode's size at the corner.
  HWND window = CreateWindowExW(0, u"X11Present", u"full screen", 0x96080000, 0, 0, int(width), int(height), nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, width, height);
  p.Windowed = FALSE;
  p.Flags = 0;
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), int(width)) << "the device's mode is the screen's size to the program";
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, LONG(width));
  EXPECT_EQ(client.bottom, LONG(height));
  int xw = 0, xh = 0;
  ASSERT_TRUE(Win32X11WindowSize(Win32SdlWindow(window), &xw, &xh));
  EXPECT_EQ(xw, screenW);
  EXPECT_EQ(xh, screenH);
  Pump();

  // Blue, with a red square in the bottom right corner of the back buffer. The driver learns of
  // the window's new size at a swap: the second frame is the one looked at.
  for (int frame = 0; frame < 2; ++frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    D3DRECT corner{LONG(width - kSide), LONG(height - kSide), LONG(width), LONG(height)};
    device->Clear(1, &corner, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  // What the screen shows, read from the server: 1024 x 768 at 1.25, 1280 x 960 from row 32.
  glFinish();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(screenW), unsigned(screenH), AllPlanes,
                            ZPixmap);
  ASSERT_NE(image, nullptr);
  auto at = [&](int x, int y) { return DWORD(XGetPixel(image, x, y)) | 0xFF000000u; };
  EXPECT_EQ(at(0, 0), kBlack) << "the bar above";
  EXPECT_EQ(at(screenW - 1, 31), kBlack);
  EXPECT_EQ(at(0, 32), kBlue) << "the picture's first row";
  EXPECT_EQ(at(screenW / 2, screenH / 2), kBlue);
  EXPECT_EQ(at(screenW - 1, 991), kRed) << "the picture's last row, its corner scaled";
  EXPECT_EQ(at(screenW - 28, 964), kRed);
  EXPECT_EQ(at(screenW - 34, 958), kBlue);
  EXPECT_EQ(at(screenW - 1, 992), kBlack) << "the bar below";
  EXPECT_EQ(at(0, screenH - 1), kBlack);
  XDestroyImage(image);
  XCloseDisplay(display);

  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screenW) << "the desktop's mode again once the device goes";
  DestroyWindow(window);
  UnregisterClassW(u"X11Present", nullptr);
}

}  // namespace
