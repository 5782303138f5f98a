// The window procedure of the class "Murloft": frames of the frame timer, and every message handed
// to the world attached to the window.
#pragma once

#include "win32/Win32Types.h"

// The exit code a failed frame leaves in WM_QUIT, so that the stop reports the failure.
constexpr int kFailedFrameQuitCode = -1;

LRESULT WorldWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
