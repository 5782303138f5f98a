// The one pixel format of this platform's windows: every window is made with it, platform/wgl
// describes it as the window's only format, and the OpenGL renderer asks for it.
#pragma once

struct Win32PixelFormat {
  int redBits, greenBits, blueBits;  // an RGBA colour buffer without alpha bits
  int depthBits;
  int stencilBits;
  bool doubleBuffered;
};

// 24 depth bits are what every OpenGL driver gives a window (a 32-bit depth buffer or an
// accumulation buffer is not on offer everywhere, and a window asking for one would not open).
constexpr Win32PixelFormat kWin32WindowPixelFormat{8, 8, 8, 24, 8, true};
