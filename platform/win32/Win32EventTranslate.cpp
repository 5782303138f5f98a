/*
 * Turns one SDL event into zero or more window messages, using just the event and the caller's
 * snapshot of the window. A switch on the event type hands most events to a helper, which appends
 * records saying how each message is to be delivered. Order in the list matters: a cursor message
 * comes before the mouse message it belongs to. Nothing is remembered between calls, so the caller
 * must bring its own state up to date after each event.
 */
#include "Win32EventTranslate.h"

#include <algorithm>
#include <cmath>

#include "Win32File.h"
#include "Win32KeyMap.h"
#include "Win32Keyboard.h"
#include "Win32Messages.h"

namespace {

int ClampShort(long long v) { return int(std::min<long long>(32767, std::max<long long>(-32768, v))); }

Win32Translated Make(Win32Delivery delivery, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Translated t;
  t.delivery = delivery;
  t.window = window;
  t.message = message;
  t.wParam = wParam;
  t.lParam = lParam;
  return t;
}

// SDL_BUTTON shifts 1 by button - 1, so numbers outside 1 to 32 would shift out of range; they
// give an empty mask.
Uint32 ButtonMask(Uint8 button) { return button >= 1 && button <= 32 ? SDL_BUTTON(button) : 0; }

// Outside the client area, as during a drag with the mouse captured, no cursor message is made.
void AddSetCursor(std::vector<Win32Translated>& out, const Win32EventContext& c, int x, int y, UINT mouseMessage) {
  if (x < 0 || y < 0 || x >= c.clientWidth || y >= c.clientHeight) return;
  out.push_back(Make(Win32Delivery::kSend, c.window, WM_SETCURSOR, WPARAM(c.window), MAKELPARAM(HTCLIENT, mouseMessage)));
}

void TranslateButton(const SDL_MouseButtonEvent& e, const Win32EventContext& c, std::vector<Win32Translated>& out) {
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  // The snapshot predates the event, so the button is added or removed here: a press includes its
  // own button in the key flags, a release does not.
  Uint32 buttons = down ? (c.buttons | ButtonMask(e.button)) : (c.buttons & ~ButtonMask(e.button));
  // Exactly 2, so a third quick click is an ordinary press again.
  bool twice = down && c.doubleClicks && e.clicks == 2;
  UINT message;
  WPARAM high = 0;
  switch (e.button) {
    case SDL_BUTTON_LEFT: message = down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? (twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP; break;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
      message = down ? (twice ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
      high = e.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2;
      break;
    default: return;
  }
  if (down) AddSetCursor(out, c, e.x, e.y, message);
  // For the X buttons the high word says which one: X1 pressed alone gives MK_XBUTTON1 with
  // XBUTTON1 above it, 0x10020.
  WPARAM keys = Win32MouseKeys(buttons, c.keyMods) | (high << 16);
  out.push_back(Make(Win32Delivery::kPost, c.window, message, keys, Win32PackPoint(e.x, e.y)));
}

void TranslateWheel(const SDL_MouseWheelEvent& e, const Win32EventContext& c, std::vector<Win32Translated>& out) {
  // SDL reverses the values of a flipped wheel; the sign turns them back.
  float sign = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
  // Wheel messages carry the pointer in screen coordinates, unlike the other mouse messages.
  LPARAM where = Win32PackPoint(c.clientX + e.mouseX, c.clientY + e.mouseY);
  WPARAM keys = Win32MouseKeys(c.buttons, c.keyMods);
  if (e.preciseY != 0.0f || e.y != 0) {
    float notches = e.preciseY != 0.0f ? e.preciseY : float(e.y);
    // Fractions of a notch are kept: 1.5 notches give 180. The WORD cast below stops a negative
    // delta from spreading its sign bits beyond the high word: -120 is packed as 0xFF88.
    int delta = ClampShort(std::lround(double(sign * notches * WHEEL_DELTA)));
    out.push_back(Make(Win32Delivery::kPost, c.window, WM_MOUSEWHEEL, keys | (WPARAM(WORD(SHORT(delta))) << 16), where));
  }
  // Both count right (and away from the user) as positive.
  if (e.preciseX != 0.0f || e.x != 0) {
    float notches = e.preciseX != 0.0f ? e.preciseX : float(e.x);
    int delta = ClampShort(std::lround(double(sign * notches * WHEEL_DELTA)));
    out.push_back(Make(Win32Delivery::kPost, c.window, WM_MOUSEHWHEEL, keys | (WPARAM(WORD(SHORT(delta))) << 16), where));
  }
}

void TranslateKey(const SDL_KeyboardEvent& e, const Win32EventContext& c, std::vector<Win32Translated>& out) {
  Win32Key key = Win32KeyOf(e.keysym.sym, e.keysym.scancode);
  if (key.virtualKey == 0) return;
  bool up = e.type == SDL_KEYUP;
  // When Alt itself is released, the modifier state may no longer hold it, so the scan code is
  // tested too.
  bool altKey = e.keysym.scancode == SDL_SCANCODE_LALT || e.keysym.scancode == SDL_SCANCODE_RALT;
  bool alt = (e.keysym.mod & KMOD_ALT) != 0;
  bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
  // Alt with Control is AltGr on many layouts: the platform types with it, it is no menu key.
  bool system = !ctrl && (alt || altKey || key.virtualKey == VK_F10);
  UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
  // F10 alone makes a system message with the Alt bit clear. A release or a repeat implies that
  // the key was already down.
  LPARAM param = Win32KeyParam(key.scanCode, key.extended, system && alt, up || e.repeat != 0, up);
  out.push_back(Make(Win32Delivery::kPost, c.window, message, key.virtualKey, param));
}

// Size, state, place and focus events are compared with the snapshot and dropped when they bring
// nothing new, so a change the caller has already recorded is not reported twice.
void TranslateWindow(const SDL_WindowEvent& e, const Win32EventContext& c, std::vector<Win32Translated>& out) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back(Make(Win32Delivery::kSend, c.window, WM_SYSCOMMAND, SC_CLOSE, 0));
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (e.data1 == c.clientWidth && e.data2 == c.clientHeight) break;
      out.push_back(Make(Win32Delivery::kSend, c.window, WM_SIZE, c.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                         MAKELPARAM(std::max(0, e.data1), std::max(0, e.data2))));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (c.minimized) break;
      out.push_back(Make(Win32Delivery::kSend, c.window, WM_SIZE, SIZE_MINIMIZED, 0));
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // A window brought back from minimized straight to maximized still gets its message, since
      // maximized may have stayed set.
      if (c.maximized && !c.minimized) break;
      out.push_back(Make(Win32Delivery::kSend, c.window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(c.clientWidth, c.clientHeight)));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (!c.minimized && !c.maximized) break;
      out.push_back(Make(Win32Delivery::kSend, c.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.clientWidth, c.clientHeight)));
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (e.data1 == c.clientX && e.data2 == c.clientY) break;
      out.push_back(Make(Win32Delivery::kSend, c.window, WM_MOVE, 0, Win32PackPoint(e.data1, e.data2)));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (c.focus == c.window) break;
      out = Win32FocusMessages(c.focus, false, c.window, c.minimized);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // If the gain of the new window came first, the focus has already moved and this late loss
      // must not clear it.
      if (c.focus != c.window) break;
      out = Win32FocusMessages(c.window, c.minimized, nullptr, false);
      break;
    default:
      break;
  }
}

}  // namespace

// Clamping keeps the sign right: cut to 16 bits, 40000 would read as -25536. The point (-5, 40000)
// packs to 0x7FFFFFFB.
LPARAM Win32PackPoint(int x, int y) { return MAKELPARAM(ClampShort(x), ClampShort(y)); }

WPARAM Win32MouseKeys(Uint32 buttons, Uint16 keyMods) {
  WPARAM keys = 0;
  if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
  if (buttons & SDL_BUTTON_X1MASK) keys |= MK_XBUTTON1;
  if (buttons & SDL_BUTTON_X2MASK) keys |= MK_XBUTTON2;
  if (keyMods & KMOD_SHIFT) keys |= MK_SHIFT;
  if (keyMods & KMOD_CTRL) keys |= MK_CONTROL;
  return keys;
}

// Releasing a plain key with scan code 0x1E gives 0xC01E0001: count 1, the code from bit 16 up,
// and bits 30 and 31.
LPARAM Win32KeyParam(BYTE scanCode, bool extended, bool alt, bool wasDown, bool up) {
  DWORD v = 1u | (DWORD(scanCode) << 16);
  if (extended) v |= 1u << 24;
  if (alt) v |= 1u << 29;
  if (wasDown) v |= 1u << 30;
  if (up) v |= 1u << 31;
  return LPARAM(v);
}

// Each message names the window on the other side, or null when there is none. Equal sides, two
// nulls included, give an empty list.
std::vector<Win32Translated> Win32FocusMessages(HWND from, bool fromMinimized, HWND to, bool toMinimized) {
  std::vector<Win32Translated> out;
  if (from == to) return out;
  if (from) out.push_back(Make(Win32Delivery::kSend, from, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, fromMinimized ? 1 : 0), LPARAM(to)));
  if (to) out.push_back(Make(Win32Delivery::kSend, to, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, toMinimized ? 1 : 0), LPARAM(from)));
  if (from) out.push_back(Make(Win32Delivery::kSend, from, WM_KILLFOCUS, WPARAM(to), 0));
  if (to) out.push_back(Make(Win32Delivery::kSend, to, WM_SETFOCUS, WPARAM(from), 0));
  return out;
}

// Only sizes are compared, so a drag of the left or top edge is also reported as right or bottom.
UINT Win32SizingEdge(int oldWidth, int oldHeight, int newWidth, int newHeight) {
  bool w = oldWidth != newWidth;
  bool h = oldHeight != newHeight;
  if (w && h) return WMSZ_BOTTOMRIGHT;
  if (w) return WMSZ_RIGHT;
  if (h) return WMSZ_BOTTOM;
  return 0;
}

std::vector<Win32Translated> Win32TranslateSdlEvent(const SDL_Event& event, const Win32EventContext& c) {
  std::vector<Win32Translated> out;
  if (event.type == SDL_QUIT) {
    out.push_back(Make(Win32Delivery::kQuit, nullptr, WM_QUIT, 0, 0));
    return out;
  }
  // Quit is handled above this test because it belongs to no window.
  if (!c.window) return out;
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      const SDL_MouseMotionEvent& e = event.motion;
      AddSetCursor(out, c, e.x, e.y, WM_MOUSEMOVE);
      out.push_back(Make(Win32Delivery::kPost, c.window, WM_MOUSEMOVE, Win32MouseKeys(e.state, c.keyMods), Win32PackPoint(e.x, e.y)));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(event.button, c, out);
      break;
    case SDL_MOUSEWHEEL:
      TranslateWheel(event.wheel, c, out);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key, c, out);
      break;
    case SDL_TEXTINPUT: {
      Win32Translated t = Make(Win32Delivery::kText, c.window, WM_CHAR, 0, 0);
      // The extra zero byte ends the text even if SDL's array is filled to its last byte.
      char text[SDL_TEXTINPUTEVENT_TEXT_SIZE + 1] = {};
      SDL_memcpy(text, event.text.text, SDL_TEXTINPUTEVENT_TEXT_SIZE);
      t.text = Utf8ToWide(text);
      if (!t.text.empty()) out.push_back(t);
      break;
    }
    case SDL_WINDOWEVENT:
      TranslateWindow(event.window, c, out);
      break;
    default:
      break;
  }
  return out;
}
