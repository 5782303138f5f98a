/*
 * Keeps two views of the keyboard and mouse buttons. GetKeyState answers from a table that changes
 * only as input messages are noted, so it matches the messages handled so far, while
 * GetAsyncKeyState asks SDL or the X server for the state at the moment of the call. The table is
 * seeded once with the modifiers already held, before its first message or read. When the test
 * seam has active fake keys, both calls answer from those alone.
 */
#include "Win32Keyboard.h"

#include <SDL.h>

#include "Win32KeyMap.h"
#include "Win32TestSeam.h"
#include "Win32Messages.h"
#include "Win32WindowRecord.h"
#include "Win32X11Keys.h"

namespace {

struct KeyTable {
  BYTE state[256] = {};  // 0x80 down, 0x01 toggled
  bool seeded = false;
};

KeyTable& Keys() {
  static KeyTable table;
  return table;
}

bool PhysicallyDown(int vk) {
  if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == VK_XBUTTON1 || vk == VK_XBUTTON2) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    Uint32 b = SDL_GetGlobalMouseState(nullptr, nullptr);
    switch (vk) {
      case VK_LBUTTON: return b & SDL_BUTTON_LMASK;
      case VK_RBUTTON: return b & SDL_BUTTON_RMASK;
      case VK_MBUTTON: return b & SDL_BUTTON_MMASK;
      case VK_XBUTTON1: return b & SDL_BUTTON_X1MASK;
      default: return b & SDL_BUTTON_X2MASK;
    }
  }
  // SDL knows the keyboard only while one of its windows has the focus; before that (at start-up)
  // the X server is asked for the modifiers.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus()) {
    SDL_Scancode codes[2];
    int n = Win32ScancodesOf(vk, codes);
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    for (int i = 0; i < n; ++i) {
      if (state[codes[i]]) return true;
    }
    return false;
  }
  bool held[256] = {};
  return Win32X11HeldModifiers(held) && held[vk & 0xFF];
}

// Without this a modifier pressed before the first message would read as up until its next
// key-down. Only down bits are filled in; toggle bits start at 0. A reset clears the seeded mark,
// so the next use seeds again.
void Seed() {
  KeyTable& k = Keys();
  if (k.seeded) return;
  k.seeded = true;
  const int modifiers[] = {VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU, VK_RMENU};
  bool held[256] = {};
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus()) {
    for (int vk : modifiers) held[vk] = PhysicallyDown(vk);
  } else {
    Win32X11HeldModifiers(held);
  }
  for (int vk : modifiers) {
    if (held[vk]) k.state[vk] |= 0x80;
  }
}

// The toggle bit flips on presses only and survives the release: from 0x00 a press gives 0x81, the
// release 0x01, the next press 0x80.
void SetDown(int vk, bool down, bool toggle) {
  BYTE& s = Keys().state[vk & 0xFF];
  if (down) {
    if (toggle) s ^= 0x01;
    s |= 0x80;
  } else {
    s &= BYTE(~0x80);
  }
}

// The platform keeps the left and right modifiers apart as well as together.
int SideOf(int vk, LPARAM lParam) {
  bool extended = (lParam >> 24) & 1;
  BYTE scan = BYTE((lParam >> 16) & 0xFF);
  switch (vk) {
    // The extended bit does not tell the shift keys apart; 0x36 is the set-1 scan code of the
    // right one.
    case VK_SHIFT: return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return 0;
  }
}

}  // namespace

void Win32ResetKeyState() { Keys() = KeyTable(); }

void Win32NoteInputMessage(const MSG& msg) {
  Seed();
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      // Bit 30 says the key was already down. Auto-repeat must not flip the toggle bit, or holding
      // Caps Lock would switch it back and forth.
      bool repeat = (msg.lParam >> 30) & 1;
      int vk = int(msg.wParam & 0xFF);
      SetDown(vk, down, !repeat);
      if (int side = SideOf(vk, msg.lParam)) {
        SetDown(side, down, !repeat);
        int other = side ^ 1;  // the left and right codes differ in their lowest bit
        // The release has just cleared the common code. With both shifts held and one let go,
        // VK_SHIFT must still read as down.
        if (!down && (Keys().state[other] & 0x80)) Keys().state[vk] |= 0x80;
      }
      break;
    }
    default:
      // A mouse message carries the state of all five buttons, so each one brings the whole set up
      // to date, even after a missed release.
      if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        WPARAM keys = LOWORD(msg.wParam);
        SetDown(VK_LBUTTON, keys & MK_LBUTTON, false);
        SetDown(VK_RBUTTON, keys & MK_RBUTTON, false);
        SetDown(VK_MBUTTON, keys & MK_MBUTTON, false);
        SetDown(VK_XBUTTON1, keys & MK_XBUTTON1, false);
        SetDown(VK_XBUTTON2, keys & MK_XBUTTON2, false);
      }
      break;
  }
}

SHORT GetKeyState(int virtualKey) {
  const Win32FakeKeys* fake = Win32GetTestSeam().keys;
  int vk = virtualKey & 0xFF;
  if (fake && fake->active) return SHORT((fake->down[vk] ? 0x8000 : 0) | (fake->toggled[vk] ? 1 : 0));
  Seed();
  BYTE s = Keys().state[vk];
  return SHORT((s & 0x80 ? 0x8000 : 0) | (s & 0x01));
}

// Leaves the table alone and reports no toggle bit.
SHORT GetAsyncKeyState(int virtualKey) {
  const Win32FakeKeys* fake = Win32GetTestSeam().keys;
  int vk = virtualKey & 0xFF;
  if (fake && fake->active) return SHORT(fake->down[vk] ? 0x8000 : 0);
  return SHORT(PhysicallyDown(vk) ? 0x8000 : 0);
}
