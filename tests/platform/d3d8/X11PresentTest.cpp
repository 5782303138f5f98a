// Devices on a real X display (ctest gives the program an Xvfb of its own, 1280 x 1024, without a
// window manager). A full-screen device whose one size is not the back buffer's: the window layer
// puts the device's window over the whole screen and the present scales the frame onto it with
// its proportions kept, black bars above and below. A windowed device whose back buffer is kept
// over each present, drawn straight into the window's double-buffered framebuffer all the same.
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
constexpr DWORD kBlack = 0xFF000000u, kBlue = 0xFF102030u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
constexpr DWORD kYellow = 0xFFFFFF00u;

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

// What the X server shows in a rectangle at the screen's corner, top row first.
std::vector<DWORD> ScreenCorner(UINT width, UINT height) {
  std::vector<DWORD> pixels;
  glFinish();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
  if (image) {
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) pixels.push_back(DWORD(XGetPixel(image, int(x), int(y))) | 0xFF000000u);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixels;
}

// The window's own back buffer, top row first.
std::vector<DWORD> WindowBackBuffer(UINT width, UINT height) {
  std::vector<DWORD> rows(size_t(width) * height), top(rows.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  for (UINT y = 0; y < height; ++y) std::memcpy(&top[y * width], &rows[(height - 1 - y) * width], width * 4);
  return top;
}

TEST(X11Present, AKeptBackBufferIsDrawnInTheWindowAndOutlivesEachPresent) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const std::string problem = XDisplayProblem();
  ASSERT_TRUE(problem.empty()) << problem;
  ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
  const UINT width = 64, height = 48;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"X11Kept";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  HWND window = CreateWindowExW(0, u"X11Kept", u"kept", WS_POPUP | WS_VISIBLE, 0, 0, int(width), int(height), nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Pump();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  // The game's windowed device with vertical sync.
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, width, height);
  p.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  SetScreenStates(device);
  // Each step adds a square in a place of its own over what the frames before left.
  struct Square {
    LONG x0, y0, x1, y1;
    DWORD colour;
  };
  std::vector<Square> drawn;
  auto expected = [&](UINT x, UINT y) {
    DWORD c = kBlue;
    for (const Square& s : drawn)
      if (LONG(x) >= s.x0 && LONG(x) < s.x1 && LONG(y) >= s.y0 && LONG(y) < s.y1) c = s.colour;
    return c;
  };
  auto expectShown = [&](const std::vector<DWORD>& shown, const char* what) {
    ASSERT_EQ(shown.size(), size_t(width) * height) << what;
    size_t wrong = 0;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x)
        if ((shown[y * width + x] | 0xFF000000u) != expected(x, y) && wrong++ < 4)
          ADD_FAILURE() << what << ": pixel " << x << ", " << y << " is " << std::hex << shown[y * width + x];
  };

  // The first frame covers the whole back buffer; each later one draws over what the one before left.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  GLint target = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  EXPECT_EQ(target, 0) << "the frames go straight into the window";
  expectShown(ScreenCorner(width, height), "the first frame");
  expectShown(WindowBackBuffer(width, height), "the window's back buffer after the present");

  const D3DRECT cleared{8, 4, 24, 12};
  device->Clear(1, &cleared, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  drawn.push_back({8, 4, 24, 12, kRed});
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  expectShown(ScreenCorner(width, height), "a cleared square over the kept frame");

  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(DrawScreenQuad(device, 30, 20, 40, 30, kGreen), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  drawn.push_back({30, 20, 40, 30, kGreen});
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  expectShown(ScreenCorner(width, height), "a drawn square over the kept frame");

  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<DWORD> read(size_t(width) * height);
  for (UINT y = 0; y < height; ++y)
    std::memcpy(&read[y * width], static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch, width * 4);
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  expectShown(read, "a lock after the present");
  // A read-only lock of a rectangle reads those rows of the window alone, top row first.
  const RECT part = {6, 3, 34, 25};
  ASSERT_EQ(surface->LockRect(&locked, &part, D3DLOCK_READONLY), D3D_OK);
  size_t differing = 0;
  for (LONG y = part.top; y < part.bottom; ++y) {
    const BYTE* row = static_cast<BYTE*>(locked.pBits) + size_t(y - part.top) * locked.Pitch;
    for (LONG x = part.left; x < part.right; ++x) {
      DWORD v;
      std::memcpy(&v, row + size_t(x - part.left) * 4, 4);
      differing += v != read[size_t(y) * width + size_t(x)];
    }
  }
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  EXPECT_EQ(differing, 0u) << "the rectangle's pixels";

  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  for (UINT y = 44; y < 48; ++y) {
    DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch);
    for (UINT x = 0; x < 4; ++x) row[x] = kYellow;
  }
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  surface->Release();
  drawn.push_back({0, 44, 4, 48, kYellow});
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  expectShown(ScreenCorner(width, height), "a written lock over the kept frame");

  // Back in the window after the written frame, which it holds: presents with nothing drawn show
  // it again.
  for (int frame = 0; frame < 2; ++frame) ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  EXPECT_EQ(target, 0);
  expectShown(ScreenCorner(width, height), "presents with nothing drawn");
  device->Clear(1, &cleared, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
  drawn.push_back({8, 4, 24, 12, kGreen});
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  expectShown(ScreenCorner(width, height), "a square over the written frame");

  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  DestroyWindow(window);
  UnregisterClassW(u"X11Kept", nullptr);
}

}  // namespace
