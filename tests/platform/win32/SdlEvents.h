// SDL events built by hand, as the window system would send them, for the window-layer tests.
#pragma once

#include <SDL.h>

#include <cstring>

// state is the mask of buttons held during the move. The relative movement is not filled in.
inline SDL_Event MotionEvent(int x, int y, Uint32 state, Uint32 window = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  return e;
}

inline SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1, Uint32 window = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = window;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = clicks;
  return e;
}

// Only type tells a press from a release, as key.state is not set. sym and scancode are taken as
// given, so the caller must pass a matching pair.
inline SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0, Uint32 window = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = window;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

// The pointer position is fixed at 10, 20, and no window id is set.
inline SDL_Event WheelEvent(int y, float preciseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.preciseY = preciseY;
  e.wheel.direction = direction;
  e.wheel.mouseX = 10;
  e.wheel.mouseY = 20;
  return e;
}

// data1 and data2 are width and height for the size events; focus and close events leave them 0.
inline SDL_Event WindowEvent(Uint8 event, int data1 = 0, int data2 = 0, Uint32 window = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

inline SDL_Event TextEvent(const char* utf8, Uint32 window = 0) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = window;
  // Copies at most one byte less than the buffer holds, so longer text is cut, possibly inside a
  // UTF-8 sequence.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}
