#include "Win32X11Keys.h"

#include <cstdlib>
#include <cstring>

#ifdef ORVANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

#include "Win32Keyboard.h"

namespace {

// Only where SDL itself would use X: not with its offscreen or dummy driver.
bool UsesX() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !display[0]) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return !driver || !driver[0] || std::strcmp(driver, "x11") == 0;
}

}  // namespace

bool Win32X11HeldModifiers(bool down[256]) {
#ifdef ORVANE_HAVE_X11
  if (!UsesX()) return false;
  // One connection for the process; kept open, as the question may come again.
  static Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  char keys[32];
  XQueryKeymap(display, keys);
  struct Pair {
    KeySym sym;
    int sided;
    int generic;
  };
  const Pair pairs[] = {
      {XK_Shift_L, VK_LSHIFT, VK_SHIFT},     {XK_Shift_R, VK_RSHIFT, VK_SHIFT}, {XK_Control_L, VK_LCONTROL, VK_CONTROL},
      {XK_Control_R, VK_RCONTROL, VK_CONTROL}, {XK_Alt_L, VK_LMENU, VK_MENU},   {XK_Alt_R, VK_RMENU, VK_MENU},
  };
  for (const Pair& p : pairs) {
    KeyCode code = XKeysymToKeycode(display, p.sym);
    if (code == 0) continue;
    if (keys[code / 8] & (1 << (code % 8))) {
      down[p.sided] = true;
      down[p.generic] = true;
    }
  }
  return true;
#else
  (void)down;
  return false;
#endif
}
