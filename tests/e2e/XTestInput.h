// Real X input events for tests that drive a program from outside, as a player's mouse and
// keyboard do: through the XTest extension of the test's own X server, relative to a window.
#pragma once

#include <string>

struct _XDisplay;

class XTestInput {
 public:
  // Connects to $DISPLAY; Ready() says whether that worked and the server has XTest.
  XTestInput();
  ~XTestInput();
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  bool Ready() const { return display_ != nullptr && extension_; }

  // Moves the pointer to (x, y) of the window's own coordinates.
  bool MoveTo(unsigned long window, int x, int y);
  // Presses and releases a mouse button (1 left, 3 right) where the pointer is.
  bool Click(int button = 1);
  bool Press(int button = 1);
  bool Release(int button = 1);
  // Moves there, then clicks.
  bool ClickAt(unsigned long window, int x, int y, int button = 1);
  // Presses and releases the key of the keysym name ("Return", "BackSpace", "Escape", "a"...).
  bool Key(const char* keysymName);
  // Holds down or lets go of the key of the keysym name (Shift held over a program's start).
  bool KeyDown(const char* keysymName);
  bool KeyUp(const char* keysymName);
  // Types the text's printable ASCII characters, one key press each, with Shift where needed.
  bool Type(const std::string& text);

 private:
  bool Keysym(unsigned long keysym);
  bool KeyCode(unsigned long keysym, bool* shift, unsigned char* code);
  bool Flush();

  _XDisplay* display_ = nullptr;
  bool extension_ = false;
};
