/*
 * Hands out device contexts as plain numbers and keeps a record behind each, so that a window's
 * pixel format and palette choice last between calls. GetDC makes the record on the first request
 * for a window and finds it again later; the other calls turn a handle back into its record
 * through WglFindDeviceContext. The destroy hook that GetDC installs removes a window's record
 * when the window goes. A format has to be set here before wglCreateContext accepts the context.
 */
#include "WglDeviceContext.h"

#include <SDL.h>

#include <map>

#include "win32/Win32Error.h"
#include "win32/Win32PixelFormat.h"
#include "win32/Win32Sdl.h"
#include "win32/Win32Window.h"

namespace {

// The two maps are kept in step: each id in byWindow has its record in byHandle. The screen's id
// is held apart in screen, because its window is null and it has no entry in byWindow.
struct Contexts {
  std::map<uintptr_t, WglDeviceContext> byHandle;
  std::map<HWND, uintptr_t> byWindow;
  // Ids go up by 0x10 and are not handed out again, so a handle kept from a destroyed window does
  // not come to name a later window's context.
  uintptr_t next = 0x50010;
  uintptr_t screen = 0;
};

Contexts& C() {
  // Allocated once and not freed, so the destroy hook can still use it while static objects are
  // being torn down.
  static Contexts* contexts = new Contexts;
  return *contexts;
}

void Forget(HWND window) {
  // This has to come before the erasures: it compares windows through WindowFromDC, which needs
  // the record removed below.
  WglForgetCurrentOn(window);
  auto it = C().byWindow.find(window);
  if (it == C().byWindow.end()) return;
  C().byHandle.erase(it->second);
  C().byWindow.erase(it);
}

uintptr_t NewContext(HWND window) {
  uintptr_t id = C().next;
  C().next += 0x10;
  WglDeviceContext dc;
  dc.window = window;
  C().byHandle[id] = dc;
  return id;
}

const int kFormats = 1;

}  // namespace

WglDeviceContext* WglFindDeviceContext(HDC dc) {
  auto it = C().byHandle.find(reinterpret_cast<uintptr_t>(dc));
  if (it == C().byHandle.end()) return nullptr;
  // A record whose window has lost its SDL window counts as unknown. The screen's record has a
  // null window and passes.
  if (it->second.window && !Win32SdlWindow(it->second.window)) return nullptr;
  return &it->second;
}

SDL_Window* WglSdlWindowOf(HDC dc) {
  WglDeviceContext* d = WglFindDeviceContext(dc);
  return d && d->window ? Win32SdlWindow(d->window) : nullptr;
}

HDC GetDC(HWND window) {
  static bool hooked = false;
  if (!hooked) {
    // Installed before the first record is made, so no window can get a record that its
    // destruction would leave behind.
    Win32AddWindowDestroyHook(Forget);
    hooked = true;
  }
  if (!window) {
    if (!C().screen) C().screen = NewContext(nullptr);
    return reinterpret_cast<HDC>(C().screen);
  }
  if (!Win32SdlWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto it = C().byWindow.find(window);
  if (it != C().byWindow.end()) return reinterpret_cast<HDC>(it->second);
  uintptr_t id = NewContext(window);
  C().byWindow[window] = id;
  return reinterpret_cast<HDC>(id);
}

int ReleaseDC(HWND, HDC) { return 1; }

HWND WindowFromDC(HDC dc) {
  WglDeviceContext* d = WglFindDeviceContext(dc);
  return d ? d->window : nullptr;
}

PIXELFORMATDESCRIPTOR WglWindowPixelFormat() {
  const Win32PixelFormat& f = kWin32WindowPixelFormat;
  PIXELFORMATDESCRIPTOR p{};
  p.nSize = sizeof p;
  p.nVersion = 1;
  p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (f.doubleBuffered ? PFD_DOUBLEBUFFER : 0);
  p.iPixelType = PFD_TYPE_RGBA;
  p.cRedBits = BYTE(f.redBits);
  p.cGreenBits = BYTE(f.greenBits);
  p.cBlueBits = BYTE(f.blueBits);
  // Colour words of 32 bits, blue in the lowest byte.
  p.cColorBits = 32;
  p.cBlueShift = 0;
  p.cGreenShift = BYTE(f.blueBits);
  // With 8 bits per colour the shifts come to 0 for blue, 8 for green and 8 + 8 = 16 for red.
  p.cRedShift = BYTE(f.blueBits + f.greenBits);
  p.cDepthBits = BYTE(f.depthBits);
  p.cStencilBits = BYTE(f.stencilBits);
  p.iLayerType = PFD_MAIN_PLANE;
  return p;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted) {
  if (!WglFindDeviceContext(dc) || !wanted) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  WglDeviceContext* d = WglFindDeviceContext(dc);
  // A stored format of 0 means none was set yet, so the first valid request passes. The screen's
  // context is refused because it has no window.
  if (!d || !d->window || format < 1 || format > kFormats || (d->pixelFormat && d->pixelFormat != format)) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return FALSE;
  }
  d->pixelFormat = format;
  return TRUE;
}

int GetPixelFormat(HDC dc) {
  WglDeviceContext* d = WglFindDeviceContext(dc);
  return d ? d->pixelFormat : 0;
}

int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* out) {
  if (!WglFindDeviceContext(dc) || format < 1 || format > kFormats) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return 0;
  }
  if (out) {
    if (size < sizeof(PIXELFORMATDESCRIPTOR)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    *out = WglWindowPixelFormat();
    out->dwFlags |= PFD_SWAP_EXCHANGE;
  }
  return kFormats;
}
