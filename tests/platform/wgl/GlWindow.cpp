/*
 * Makes the test window with its device context, puts the renderer's pixel format on it and reads
 * back a pixel. The format is set by a separate call, so a window can be tested without one.
 */
#include "GlWindow.h"

namespace {

const char16_t* kClass = u"GlWindowTest";

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

}  // namespace

PIXELFORMATDESCRIPTOR RendererFormat() {
  PIXELFORMATDESCRIPTOR p = WglWindowPixelFormat();
  p.dwFlags = 0x80000025;
  return p;
}

GlWindow::GlWindow(int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);  // a second window finds the class already there
  RECT r{0, 0, width, height};
  // Adds the frame's size, so that the client area gets the width and height asked for.
  AdjustWindowRect(&r, 0x06CA0000, FALSE);
  window_ = CreateWindowExW(0, kClass, u"gl", 0x06CA0000, 0, 0, r.right - r.left, r.bottom - r.top, GetDesktopWindow(), nullptr,
                            nullptr, nullptr);
  if (window_) dc_ = GetDC(window_);
}

GlWindow::~GlWindow() {
  if (window_) {
    ReleaseDC(window_, dc_);
    DestroyWindow(window_);
  }
  UnregisterClassW(kClass, nullptr);
}

int GlWindow::SetRendererFormat() {
  PIXELFORMATDESCRIPTOR p = RendererFormat();
  int format = ChoosePixelFormat(dc_, &p);
  if (!format || !SetPixelFormat(dc_, format, &p)) return 0;
  return format;
}

unsigned MiddlePixel(int width, int height) {
  unsigned char rgba[4] = {};
  // Needs a current context; for 96 by 64 it reads the pixel at 48, 32.
  glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return (unsigned(rgba[0]) << 16) | (unsigned(rgba[1]) << 8) | rgba[2];
}
