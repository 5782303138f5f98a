// The bridge between a window handle and the SDL window behind it. Only the platform layers
// (win32, wgl, d3d8) include this; engine code sees HWND alone.
#pragma once

#include <vector>

#include "Win32Types.h"

struct SDL_Window;
struct SDL_Rect;

// The SDL window behind a handle; null for a null or unknown handle and for windows without one
// (message-only windows, the desktop, windows of another process).
SDL_Window* Win32SdlWindow(HWND window);

// The handle of a window made by CreateWindowExW or wrapped below; null when unknown.
HWND Win32WindowOfSdl(SDL_Window* window);

// The SDL windows of every live window made by CreateWindowExW, in creation order.
std::vector<SDL_Window*> Win32SdlWindows();

// Wraps a window that was made with SDL directly (tests of the other layers use it) in a handle;
// Win32ReleaseWrappedWindow forgets the handle again without destroying the SDL window. A wrapped
// window has no window procedure: messages sent to it are dropped.
HWND Win32WrapSdlWindow(SDL_Window* window);
void Win32ReleaseWrappedWindow(HWND window);

// Whether the layer shows the window's client area scaled on its SDL window (full screen in a
// display mode other than the desktop's); picture then gets where the client area's picture goes
// on a drawable of that size, rows counted from the top, between black bars.
bool Win32ScaledPicture(SDL_Window* window, int drawableWidth, int drawableHeight, SDL_Rect* picture);

// Starts SDL's video once for the layer (the first window, metric or display call does it);
// false when no video driver starts.
bool Win32StartVideo();

// Called with the handle of every window that is about to be destroyed (after WM_NCDESTROY,
// before its SDL window goes), so that the other layers drop what they tie to it.
void Win32AddWindowDestroyHook(void (*hook)(HWND window));
