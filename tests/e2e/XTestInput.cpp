/*
 * Plays a mouse and a keyboard by sending XTest events over a connection of its own. Public calls
 * check Ready before they touch the connection, and the events of a call are flushed before it
 * returns true. Key and Type meet in Keysym, which looks the symbol up in the server's keyboard
 * layout and adds Shift where the layout asks for it. Only the pointer is placed relative to a
 * window; keys go wherever the keyboard focus is.
 */
#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestInput::XTestInput() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  int event = 0, error = 0, major = 0, minor = 0;
  extension_ = XTestQueryExtension(display_, &event, &error, &major, &minor) == True;
}

XTestInput::~XTestInput() {
  if (display_) XCloseDisplay(display_);
}

bool XTestInput::Flush() {
  // XSync waits until the server has queued the events: the next screenshot or key sees them.
  XSync(display_, False);
  return true;
}

bool XTestInput::MoveTo(unsigned long window, int x, int y) {
  if (!Ready()) return false;
  Window root = DefaultRootWindow(display_), child = 0;
  int rootX = 0, rootY = 0;
  // XTest moves the pointer in root coordinates, so the window's position is asked for at each
  // move and a window that has been moved is still hit.
  if (!XTranslateCoordinates(display_, window, root, x, y, &rootX, &rootY, &child)) return false;
  // Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
  return Flush();
}

bool XTestInput::Press(int button) {
  if (!Ready()) return false;
  XTestFakeButtonEvent(display_, unsigned(button), True, CurrentTime);
  return Flush();
}

bool XTestInput::Release(int button) {
  if (!Ready()) return false;
  XTestFakeButtonEvent(display_, unsigned(button), False, CurrentTime);
  return Flush();
}

bool XTestInput::Click(int button) { return Press(button) && Release(button); }

bool XTestInput::ClickAt(unsigned long window, int x, int y, int button) {
  return MoveTo(window, x, y) && Click(button);
}

bool XTestInput::KeyCode(unsigned long keysym, bool* shift, unsigned char* code) {
  ::KeyCode k = XKeysymToKeycode(display_, KeySym(keysym));
  // Keycode 0 means that no key of the current layout gives this symbol. For "A" the key's first
  // level is "a" and its second "A", so shift becomes true; for "a" it stays false.
  if (k == 0) return false;
  // Shift when the keysym is the key's second level (capitals, punctuation over digits).
  *shift = XkbKeycodeToKeysym(display_, k, 0, 0) != KeySym(keysym) && XkbKeycodeToKeysym(display_, k, 0, 1) == KeySym(keysym);
  *code = (unsigned char)k;
  return true;
}

bool XTestInput::Key(const char* keysymName) {
  if (!Ready()) return false;
  return Keysym(XStringToKeysym(keysymName));
}

bool XTestInput::Keysym(unsigned long sym) {
  bool shift = false;
  unsigned char code = 0;
  // An unknown key name arrives here as NoSymbol.
  if (sym == NoSymbol || !KeyCode(sym, &shift, &code)) return false;
  ::KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
  // Shift goes down before the key and up after it, so it does not leak into the next key.
  if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
  return Flush();
}

bool XTestInput::Type(const std::string& text) {
  for (char c : text) {
    // Refuses at the first such character; those before it have already been typed.
    if (c < 0x20 || c > 0x7E) return false;
    // Latin-1 keysyms equal the codes of the printable ASCII characters.
    if (!Ready() || !Keysym((unsigned long)(unsigned char)c)) return false;
  }
  return true;
}

bool XTestInput::KeyDown(const char* keysymName) {
  if (!Ready()) return false;
  ::KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
  if (code == 0) return false;
  // The key stays down until KeyUp is called with the same name. Shift is not added here, so a
  // symbol on the second level presses its bare key.
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  return Flush();
}

bool XTestInput::KeyUp(const char* keysymName) {
  if (!Ready()) return false;
  ::KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
  if (code == 0) return false;
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  return Flush();
}
