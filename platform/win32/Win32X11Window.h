// The size of an SDL window as the X server has it. In full screen without a window manager, or
// where the display mode could not change, SDL reports the mode's size while the window keeps
// its own: what is drawn must follow the server's figure.
#pragma once

struct SDL_Window;

// False where SDL does not draw through X (offscreen, dummy, Wayland) or the server does not answer.
bool Win32X11WindowSize(SDL_Window* window, int* width, int* height);

// Shows the back buffer of the OpenGL context current on the window in the window without a
// swap (GLX_MESA_copy_sub_buffer), so that the back buffer keeps what it holds. False where SDL
// does not draw through GLX or the driver does not offer it; Win32X11CanShowBackBuffer tells
// that beforehand.
bool Win32X11CanShowBackBuffer(SDL_Window* window);
bool Win32X11ShowBackBuffer(SDL_Window* window, int width, int height);
