// The frames of a context whose window the window layer shows scaled (full screen in a display
// mode other than the desktop's): they are drawn into a framebuffer object of the window's client
// size, and the swap shows that picture scaled onto the window between black bars. The renderer
// never binds a framebuffer itself, so the object stands for the window's own while it is bound
// (private to platform/wgl).
#pragma once

#include "win32/Win32Types.h"

struct SDL_Window;

struct WglScaledFrame {
  unsigned framebuffer = 0;
  unsigned colour = 0;
  unsigned depthStencil = 0;
  int width = 0;
  int height = 0;
  bool bound = false;
};

// With the context current on the window: binds the object (made, or made again at the client
// size) while the window is shown scaled, the window's own framebuffer when it is not.
void WglRouteFrames(WglScaledFrame* frame, HWND window, SDL_Window* sdl);
// Before the swap, with the context current: the object's picture onto the window, scaled
// between black bars; nothing while the frames go straight to the window.
void WglShowScaledFrame(const WglScaledFrame& frame, SDL_Window* sdl);
// With the context current: frees the object.
void WglDropScaledFrame(WglScaledFrame* frame);
