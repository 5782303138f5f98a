#include "Win32X11Window.h"

#include <SDL.h>

#include <cstring>

#ifdef ORVANE_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

bool Win32X11WindowSize(SDL_Window* window, int* width, int* height) {
#ifdef ORVANE_HAVE_X11
  if (!window) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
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

namespace {

#ifdef ORVANE_HAVE_X11
using CopySubBuffer = void (*)(Display*, XID, int, int, int, int);

// The window's X display and window, and the driver's copy, null where there is none.
CopySubBuffer CopyOf(SDL_Window* window, Display** display, XID* drawable) {
  if (!window || !SDL_GL_GetCurrentContext()) return nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  using QueryExtensions = const char* (*)(Display*, int);
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!query) return nullptr;
  const char* extensions = query(info.info.x11.display, DefaultScreen(info.info.x11.display));
  if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return nullptr;
  *display = info.info.x11.display;
  *drawable = info.info.x11.window;
  return reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
}
#endif

}  // namespace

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
  copy(display, drawable, 0, 0, width, height);
  return true;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}
