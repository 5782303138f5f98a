// SDL keys and the platform's virtual-key codes and keyboard scan codes (private to the layer).
#pragma once

#include <SDL.h>

#include "Win32Types.h"

struct Win32Key {
  BYTE virtualKey = 0;  // 0: no key of the platform
  BYTE scanCode = 0;    // the PC keyboard's set-1 code
  bool extended = false;
};

// The key at a position of a US keyboard.
Win32Key Win32KeyOfScancode(SDL_Scancode scancode);
// The key the platform reports for an SDL key: letters and digits follow the layout (the
// keycode), every other key its position (the scan code).
Win32Key Win32KeyOf(SDL_Keycode keycode, SDL_Scancode scancode);
// The SDL positions that make a virtual key (up to two: left and right modifiers); returns how
// many it wrote.
int Win32ScancodesOf(int virtualKey, SDL_Scancode out[2]);
