// The window layer's test doubles, installed in its test seam before main: each answers in
// place of the machine while its `active` flag is set (the message boxes are always recorded).
// Assigning a default-made value puts one back as it started.
#pragma once

#include <vector>

#include "win32/Win32TestSeam.h"

// QueryPerformanceCounter and QueryPerformanceFrequency, and the timers and frame timer that run
// on them.
Win32FakeClock& Win32TestClock();
// GetKeyState and GetAsyncKeyState.
Win32FakeKeys& Win32TestKeys();
// GetSystemMetrics and the screen size (values listed are answered, active or not).
Win32FakeMetrics& Win32TestMetrics();
// Every message box asked for, shown or not, in order.
std::vector<Win32MessageBoxRecord>& Win32TestMessageBoxes();
// How many requests of other processes the single-instance lock has answered.
inline int Win32TestInstanceRequests() { return Win32AnsweredInstanceRequests(); }
