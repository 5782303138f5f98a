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
