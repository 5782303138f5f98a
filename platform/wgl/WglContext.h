// Device contexts of windows, pixel formats, OpenGL rendering contexts and buffer swaps, over SDL's
// OpenGL contexts on the SDL windows of platform/win32.
#pragma once

#include "win32/Win32Types.h"

struct HDC__;
typedef HDC__* HDC;
struct HGLRC__;
typedef HGLRC__* HGLRC;
typedef void (*PROC)();

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
typedef PIXELFORMATDESCRIPTOR* LPPIXELFORMATDESCRIPTOR;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the record keeps the platform's 40 bytes");

#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040
#define PFD_NEED_PALETTE 0x00000080
#define PFD_NEED_SYSTEM_PALETTE 0x00000100
#define PFD_SWAP_EXCHANGE 0x00000200
#define PFD_SWAP_COPY 0x00000400
#define PFD_SWAP_LAYER_BUFFERS 0x00000800
#define PFD_GENERIC_ACCELERATED 0x00001000
#define PFD_DEPTH_DONTCARE 0x20000000
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000
#define PFD_STEREO_DONTCARE 0x80000000

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1

#define PFD_MAIN_PLANE 0
#define PFD_OVERLAY_PLANE 1
#define PFD_UNDERLAY_PLANE (-1)

// The drawing surface of a window: the same handle for every call with that window, valid until
// the window is destroyed. A null window gives the screen, which only the palette and gamma
// calls take. Null for windows without an SDL window.
HDC GetDC(HWND window);
// Always 1: the context of a window stays until the window goes.
int ReleaseDC(HWND window, HDC dc);
// The window a context draws on (null for the screen or an unknown handle).
HWND WindowFromDC(HDC dc);

// One pixel format is offered, the one every window of platform/win32 is made with
// (kWin32WindowPixelFormat): RGBA with 8 bits per colour, a 24-bit depth and 8-bit stencil
// buffer, double-buffered, drawing to a window with OpenGL; there is no accumulation buffer.
// This is its record, which the OpenGL renderer also asks with.
PIXELFORMATDESCRIPTOR WglWindowPixelFormat();
// Answers that format for any request.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted);
// Sets the window's format once; setting the same one again is accepted, another is refused.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* wanted);
int GetPixelFormat(HDC dc);
// Fills the record (when given, with size bytes at least 40) and returns the number of formats;
// 0 for a format that does not exist.
int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* out);

// A compatibility-profile OpenGL context for the window of dc (its pixel format set first).
// Creating it leaves the current context as it was.
HGLRC wglCreateContext(HDC dc);
// Makes the context current on the window of dc; (null, null) makes none current.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// OpenGL entry points by name, and the WGL extensions wglSwapIntervalEXT,
// wglGetSwapIntervalEXT, wglGetExtensionsStringARB and wglGetExtensionsStringEXT.
PROC wglGetProcAddress(const char* name);

// Shows what was drawn on the window of dc.
BOOL SwapBuffers(HDC dc);
