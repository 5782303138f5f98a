// A connection to the X display for tests that watch the real program's window from outside: the
// top-level window of a process by title, its pixels, its place in the stacking order, and the
// window manager's close request.
#pragma once

#include <sys/types.h>

#include <string>

// Xlib's types, kept out of the tests.
struct _XDisplay;

class X11Session {
 public:
  // Connects to $DISPLAY; Connected() says whether that worked.
  X11Session();
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  bool Connected() const { return display_ != nullptr; }

  // A viewable window of the process, at the top level or inside a window manager's frame, whose
  // title holds `title`; 0 when there is none.
  unsigned long FindWindow(pid_t pid, const std::string& title);
  // True when a window manager announces itself on the root window.
  bool WindowManagerRunning();
  // The window's size; false when it is gone.
  bool Size(unsigned long window, int* width, int* height);
  // The pixel at (x, y) of the window as 0xRRGGBB; false when it cannot be read.
  bool Pixel(unsigned long window, int x, int y, unsigned* rgb);
  // A plain top-level window of this connection over the given rectangle, mapped and raised.
  unsigned long CreateCover(int x, int y, int width, int height);
  void DestroyWindow(unsigned long window);
  // True when `upper` stands above `lower` among the root window's children (their frames, with
  // a window manager).
  bool StandsAbove(unsigned long upper, unsigned long lower);
  // Sends WM_DELETE_WINDOW, as a window manager does when the window's close button is pressed.
  bool RequestClose(unsigned long window);

 private:
  _XDisplay* display_ = nullptr;
};
