// The layer's record of a device context (private to platform/wgl).
#pragma once

#include "WglContext.h"
#include "WglPalette.h"

struct SDL_Window;

struct WglDeviceContext {
  HWND window = nullptr;  // null: the screen
  int pixelFormat = 0;
  HPALETTE palette = nullptr;  // null: the stock palette
};

// The record of a live context; null for unknown handles and contexts of destroyed windows.
WglDeviceContext* WglFindDeviceContext(HDC dc);
// The SDL window a context draws on; null for the screen.
SDL_Window* WglSdlWindowOf(HDC dc);
// Called when a window goes, before its SDL window: the contexts made current on it let go.
void WglForgetCurrentOn(HWND window);
