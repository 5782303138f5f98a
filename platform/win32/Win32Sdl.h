// The bridge between a window handle and the SDL window behind it. Only the platform layers
// (win32, wgl, d3d8) include this; engine code sees HWND alone.
#pragma once

#include "Win32Types.h"

struct SDL_Window;

// A window handle is an opaque pointer: the layer's own window record.
struct HWND__;
typedef HWND__* HWND;

// The SDL window behind a handle; null for a null or unknown handle.
SDL_Window* Win32SdlWindow(HWND window);

// Wraps a window that was made with SDL directly (tests of the other layers use it) in a handle;
// Win32ReleaseWrappedWindow forgets the handle again without destroying the SDL window.
HWND Win32WrapSdlWindow(SDL_Window* window);
void Win32ReleaseWrappedWindow(HWND window);
