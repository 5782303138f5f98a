// The size of an SDL window as the X server has it. In full screen without a window manager, or
// where the display mode could not change, SDL reports the mode's size while the window keeps
// its own: what is drawn must follow the server's figure.
#pragma once

struct SDL_Window;

// False where SDL does not draw through X (offscreen, dummy, Wayland) or the server does not answer.
bool Win32X11WindowSize(SDL_Window* window, int* width, int* height);
