// Clocks and waiting.
#pragma once

#include "Win32Types.h"

// A monotonic counter in nanoseconds; the frequency is 1,000,000,000 counts per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD GetTickCount();

void Sleep(DWORD milliseconds);

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;  // 1 to 12
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The local date and time.
void GetLocalTime(SYSTEMTIME* time);

// Test hook: when set, QueryPerformanceCounter and QueryPerformanceFrequency read these
// instead of the clock, and GetTickCount answers the counter in milliseconds (0 with a frequency
// of 0). A frequency of 0 makes both performance calls fail.
struct Win32FakeClock {
  bool active = false;
  LONGLONG counter = 0;
  LONGLONG frequency = 1000000000;
};
Win32FakeClock& Win32TestClock();
