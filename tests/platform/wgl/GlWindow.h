// A window made as the OpenGL renderer makes it, with its device context and pixel format, for
// the wgl tests.
#pragma once

#include "wgl/OpenGL.h"
#include "wgl/Wgl.h"

class GlWindow {
 public:
  GlWindow(int width, int height);
  ~GlWindow();
  HWND window() const { return window_; }
  HDC dc() const { return dc_; }
  // Sets the renderer's pixel format on the window; the format chosen, 0 on failure.
  int SetRendererFormat();

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// The descriptor the OpenGL renderer asks for.
PIXELFORMATDESCRIPTOR RendererFormat();
// The colour of the middle pixel of the back buffer, as 0xRRGGBB.
unsigned MiddlePixel(int width, int height);
