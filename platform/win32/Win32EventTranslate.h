// The translation of one SDL event into the window messages of the platform, with their
// parameters packed as the platform packs them. A pure function of the event and of what the
// caller knows of the window, so it is tested without a display (private to the platform layers).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "Win32Types.h"

// What the queue knows of the window an event belongs to, before the event.
struct Win32EventContext {
  HWND window = nullptr;  // the window of the event's SDL window id; null: the event is dropped
  HWND focus = nullptr;   // the window holding the keyboard focus
  int clientX = 0;        // screen position of the client area (for WM_MOUSEWHEEL)
  int clientY = 0;
  int clientWidth = 0;  // the client size last reported with WM_SIZE
  int clientHeight = 0;
  bool minimized = false;
  bool maximized = false;
  bool doubleClicks = false;  // the class has CS_DBLCLKS
  Uint32 buttons = 0;         // SDL button mask before the event
  Uint16 keyMods = 0;         // SDL modifier state with the event
};

enum class Win32Delivery {
  kPost,  // into the input queue
  kSend,  // to the window procedure at once
  kText,  // typed text for the last key-down (TranslateMessage makes WM_CHAR of it)
  kQuit,  // the program is asked to end
};

struct Win32Translated {
  Win32Delivery delivery = Win32Delivery::kPost;
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::u16string text;
};

std::vector<Win32Translated> Win32TranslateSdlEvent(const SDL_Event& event, const Win32EventContext& context);

// A client point in the two signed 16-bit halves of an lParam, each clamped to -32768..32767.
LPARAM Win32PackPoint(int x, int y);
// The mouse-key flags (MK_) for an SDL button mask and modifier state.
WPARAM Win32MouseKeys(Uint32 buttons, Uint16 keyMods);
// The lParam of a key message: repeat count 1, scan code, extended bit 24, Alt bit 29, previous
// state bit 30, transition bit 31.
LPARAM Win32KeyParam(BYTE scanCode, bool extended, bool alt, bool wasDown, bool up);
// The messages of a move of the keyboard focus (either side may be null): WM_ACTIVATE to the
// window losing it, WM_ACTIVATE to the one gaining it, then WM_KILLFOCUS and WM_SETFOCUS.
std::vector<Win32Translated> Win32FocusMessages(HWND from, bool fromMinimized, HWND to, bool toMinimized);
// The WM_SIZING edge of a resize from one client size to another: the right or bottom edge, or
// the bottom-right corner when both changed; 0 when neither did.
UINT Win32SizingEdge(int oldWidth, int oldHeight, int newWidth, int newHeight);
