/*
 * Asks X directly for a window's real size and copies the OpenGL back buffer to the window without
 * a swap. X11WindowOf first gets the X handles from SDL, and CopyOf builds on it to find the
 * driver's copy function. Builds without ORVANE_HAVE_X11 answer false throughout.
 */
#include "Win32X11Window.h"

#include <SDL.h>

#include <cstring>

#ifdef ORVANE_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// The window's X display and window, where SDL draws it through X.
bool X11WindowOf(SDL_Window* window, Display** display, XID* xwindow) {
  if (!window) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  SDL_SysWMinfo info;
  // SDL reads the version to know the struct's layout, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return true;
}

using CopySubBuffer = void (*)(Display*, XID, int, int, int, int);

// The driver's copy of the current context's back buffer into the window, null where there is none.
CopySubBuffer CopyOf(SDL_Window* window, Display** display, XID* drawable) {
  // Needs a current context, and fills display and drawable for the copy that follows.
  if (!SDL_GL_GetCurrentContext() || !X11WindowOf(window, display, drawable)) return nullptr;
  using QueryExtensions = const char* (*)(Display*, int);
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!query) return nullptr;
  const char* extensions = query(*display, DefaultScreen(*display));
  // The extension list decides, because GLX may return a non-null address even for a function the
  // driver does not support.
  if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return nullptr;
  return reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
}

}  // namespace
#endif

bool Win32X11WindowSize(SDL_Window* window, int* width, int* height) {
#ifdef ORVANE_HAVE_X11
  Display* display = nullptr;
  XID xwindow = 0;
  if (!X11WindowOf(window, &display, &xwindow)) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, xwindow, &a)) return false;
  if (a.width <= 0 || a.height <= 0) return false;
  *width = a.width;
  *height = a.height;
  return true;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}

// Makes the same lookup as Win32X11ShowBackBuffer without copying, so the answer holds for the
// context current now.
bool Win32X11CanShowBackBuffer(SDL_Window* window) {
#ifdef ORVANE_HAVE_X11
  Display* display = nullptr;
  XID drawable = 0;
  return CopyOf(window, &display, &drawable) != nullptr;
#else
  (void)window;
  return false;
#endif
}

bool Win32X11ShowBackBuffer(SDL_Window* window, int width, int height) {
#ifdef ORVANE_HAVE_X11
  Display* display = nullptr;
  XID drawable = 0;
  CopySubBuffer copy = CopyOf(window, &display, &drawable);
  if (!copy) return false;
  // GLX counts from the lower left corner: 640 by 480 in an 800 by 600 window updates only its
  // lower left part.
  copy(display, drawable, 0, 0, width, height);
  return true;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}
