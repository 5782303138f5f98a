/*
 * Finds, measures, covers and closes windows over one Xlib connection, which the constructor opens
 * and the destructor closes. Without a connection the methods answer 0 or false. A window can
 * vanish between two calls, so X errors are swallowed and the methods judge by what each Xlib call
 * returns. Requests that change or message a window end in XSync, so the server has processed them
 * before the caller goes on.
 */
#include "X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A window that goes away while it is looked at is an expected answer here, not a fatal error.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool Cardinal(Display* d, Window w, const char* name, unsigned long* value) {
  // True asks only for an atom that already exists; None means no client has ever used the name,
  // so no window can carry the property.
  Atom property = XInternAtom(d, name, True);
  if (property == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                  &data) == Success &&
               type == XA_CARDINAL && format == 32 && count == 1;
  // Xlib hands out format 32 data as an array of long, eight bytes each on 64-bit Linux, so it
  // must be read as unsigned long and not as a 32-bit integer.
  if (found) *value = *reinterpret_cast<unsigned long*>(data);
  // Xlib may allocate a buffer even when the type or count is not the one wanted, so it is freed
  // on both paths.
  if (data) XFree(data);
  return found;
}

std::string Title(Display* d, Window w) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(d, w, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

// The children of a window, bottom of the stacking order first; `parent` receives its parent.
std::vector<Window> Children(Display* d, Window w, Window* parent = nullptr) {
  std::vector<Window> out;
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // When the query fails, the list stays empty and the parent 0, which TopLevelOf takes as the end
  // of its climb.
  if (XQueryTree(d, w, &root, &up, &children, &count)) {
    out.assign(children, children + count);
    if (children) XFree(children);
  }
  if (parent) *parent = up;
  return out;
}

// The child of the root window that holds the window: the window itself without a window
// manager, its frame with one.
Window TopLevelOf(Display* d, Window w) {
  Window root = DefaultRootWindow(d);
  // The climb is bounded, so a tree that changes meanwhile cannot keep it going.
  for (int depth = 0; depth < 8 && w && w != root; ++depth) {
    Window parent = 0;
    Children(d, w, &parent);
    if (parent == root || !parent) return w;
    w = parent;
  }
  return w;
}

// A window manager puts its frames between the root and the clients' windows: a few levels down.
constexpr int kSearchDepth = 4;

// The channel of a pixel under a TrueColor mask, scaled to 0..255.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  // Without this the search for the lowest set bit would never end.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  unsigned long max = mask >> shift;
  // Scaled by the mask's own maximum: under 0xF800 the shift is 11 and the maximum 31, so a value
  // of 16 becomes 16 * 255 / 31 = 131.
  return unsigned(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

X11Session::X11Session() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !name[0]) return;
  display_ = XOpenDisplay(name);
  // Xlib keeps one error handler for the whole process, so this covers other connections too. The
  // default handler would end the test program at the first X error.
  if (display_) XSetErrorHandler(IgnoreErrors);
}

X11Session::~X11Session() {
  if (display_) XCloseDisplay(display_);
}

// Searches the tree level by level: the root's children first, then the children of all windows
// that did not match, for kSearchDepth levels in all. The window nearest the root wins, and within
// a level the first one listed.
unsigned long X11Session::FindWindow(pid_t pid, const std::string& title) {
  if (!display_) return 0;
  std::vector<Window> level = Children(display_, DefaultRootWindow(display_));
  for (int depth = 0; depth < kSearchDepth && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (Window w : level) {
      unsigned long owner = 0;
      XWindowAttributes attributes;
      // All conditions must hold on the same window: a frame that lacks the process id is passed
      // over, and its children are looked at in the next round.
      if (Cardinal(display_, w, "_NET_WM_PID", &owner) && owner == static_cast<unsigned long>(pid) &&
          Title(display_, w).find(title) != std::string::npos &&
          XGetWindowAttributes(display_, w, &attributes) && attributes.map_state == IsViewable)
        return w;
      std::vector<Window> below = Children(display_, w);
      next.insert(next.end(), below.begin(), below.end());
    }
    level.swap(next);
  }
  return 0;
}

bool X11Session::WindowManagerRunning() {
  if (!display_) return false;
  Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool running = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                                    &type, &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return running;
}

bool X11Session::Size(unsigned long window, int* width, int* height) {
  XWindowAttributes attributes;
  if (!display_ || !XGetWindowAttributes(display_, window, &attributes)) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

bool X11Session::Pixel(unsigned long window, int x, int y, unsigned* rgb) {
  if (!display_) return false;
  // A pixel outside the window, or a window not viewable, is an X error; the handler swallows it
  // and the image comes back null.
  XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  unsigned long pixel = XGetPixel(image, 0, 0);
  *rgb = (Channel(pixel, image->red_mask) << 16) | (Channel(pixel, image->green_mask) << 8) |
         Channel(pixel, image->blue_mask);
  XDestroyImage(image);
  return true;
}

unsigned long X11Session::CreateCover(int x, int y, int width, int height) {
  if (!display_) return 0;
  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  // Placed where it is asked, whatever a window manager would make of it.
  attributes.override_redirect = True;
  // The server paints the background itself, so the cover needs no drawing and no event loop.
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  Window w = XCreateWindow(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                           &attributes);
  XMapRaised(display_, w);
  // Xlib buffers requests; without this the cover might not be on the screen when the caller
  // looks.
  XSync(display_, False);
  return w;
}

void X11Session::DestroyWindow(unsigned long window) {
  if (!display_ || !window) return;
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

bool X11Session::StandsAbove(unsigned long upper, unsigned long lower) {
  if (!display_) return false;
  // XQueryTree lists the children bottom first.
  Window upperTop = TopLevelOf(display_, upper), lowerTop = TopLevelOf(display_, lower);
  // -1 stays for a window that is not found, and the answer is then false. Two windows inside the
  // same top-level window get equal places, which is false as well.
  int upperAt = -1, lowerAt = -1, i = 0;
  for (Window w : Children(display_, DefaultRootWindow(display_))) {
    if (w == upperTop) upperAt = i;
    if (w == lowerTop) lowerAt = i;
    ++i;
  }
  return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

bool X11Session::RequestClose(unsigned long window) {
  if (!display_) return false;
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // The result says that the message was sent, not that the program has closed.
  Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
  return sent != 0;
}
