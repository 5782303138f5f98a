// The mouse cursor: its display counter, its confinement and its position.
#pragma once

#include "Win32Types.h"

// Adds one to (show) or takes one from (hide) the display counter and returns the new value; the
// cursor is visible while the counter is 0 or more. It starts at 0.
int ShowCursor(BOOL show);
// Confines the cursor to a screen rectangle (over the SDL window that it falls on: the window
// grabs the mouse inside that part of it); null frees it.
BOOL ClipCursor(const RECT* rect);
// The confinement rectangle, or the whole screen when the cursor is free.
BOOL GetClipCursor(RECT* rect);
// The cursor position in screen coordinates.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
