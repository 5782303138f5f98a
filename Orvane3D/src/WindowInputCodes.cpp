#include "WindowInputCodes.h"

// Weak: the window layer's definitions win as soon as they are linked.
__attribute__((weak)) HWND__* SetCapture(HWND__* /*window*/) { return nullptr; }
__attribute__((weak)) BOOL ReleaseCapture() { return TRUE; }
