// The display's gamma ramp: 3 x 256 unsigned 16-bit values, red, then green, then blue.
#pragma once

#include "WglContext.h"
#include "win32/Win32Types.h"

// Loads the ramp through SDL on the window of dc, or for the screen (a null window's dc) on
// every window of platform/win32. Where SDL cannot load a ramp (no window yet, a driver or X
// server without gamma support, as Xvfb and most true-colour X visuals) the call answers FALSE,
// as the platform does on a display without a loadable ramp, and keeps the ramp it was given
// (see WglTestGammaRamp) without applying it.
BOOL SetDeviceGammaRamp(HDC dc, LPVOID ramp);
// Reads the ramp. TRUE only where the ramp can also be loaded (it is written back unchanged to
// find out), so that a ramp that is read can be restored later.
BOOL GetDeviceGammaRamp(HDC dc, LPVOID ramp);

// Test hook: the last ramp given to SetDeviceGammaRamp (768 values), null before any.
const WORD* WglTestGammaRamp();
