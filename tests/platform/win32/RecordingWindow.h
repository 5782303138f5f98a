// A window class whose procedure records every message it gets, for the window-layer tests.
#pragma once

#include <SDL.h>

#include <vector>

#include "win32/Win32.h"

struct SeenMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  HWND focusThen;  // GetFocus() while the message was handled
};

// Messages seen since the last Clear().
std::vector<SeenMessage>& SeenMessages();
// The message numbers a window saw, in order.
std::vector<UINT> MessagesOf(HWND window);
// What the procedure answers to WM_CREATE (0 or -1).
void SetCreateAnswer(LRESULT answer);
// Handles WM_SIZING like the game: keeps a height/width ratio on the dragged rectangle when set.
void SetSizingRatio(float ratio);

// Registers the class under a name for the life of the object and destroys the windows it made.
class RecordingClass {
 public:
  explicit RecordingClass(const char16_t* name);
  ~RecordingClass();
  HWND Make(DWORD style, int x, int y, int width, int height, HWND parent = nullptr, LPCWSTR title = u"test");
  ATOM atom() const { return atom_; }

 private:
  const char16_t* name_;
  ATOM atom_;
  std::vector<HWND> made_;
};

// The SDL id of a window's SDL window.
Uint32 IdOf(HWND window);
// Has the window system press the window's close button; clears the messages seen first and
// returns how many messages reached the queue afterwards.
int PressCloseButton(HWND window);

// Takes every message waiting, dispatching each; returns how many there were.
int DrainMessages(bool dispatch = true);
