// The one seam between this layer and its test doubles (tests/doubles/win32): a double installed
// here answers in place of the machine (the clock, the keyboard, the screen's metrics) or is told
// what the layer did (the message boxes asked for). Nothing is installed in the program, and the
// calls then read the machine. Tests include the doubles' header, not this one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Win32Types.h"

// While active, QueryPerformanceCounter and QueryPerformanceFrequency answer these values (a
// frequency of 0 makes both fail), and GetTickCount the counter in milliseconds (0 with a frequency
// of 0), so that a test also picks the seeds taken from the tick count.
struct Win32FakeClock {
  bool active = false;
  LONGLONG counter = 0;
  LONGLONG frequency = 1000000000;
};

// While active, GetKeyState and GetAsyncKeyState answer from down[] (and toggled[] for bit 0)
// instead of the keyboard.
struct Win32FakeKeys {
  bool active = false;
  bool down[256] = {};
  bool toggled[256] = {};
};

// A metric listed here is answered as given (for example a 720-pixel-high screen).
struct Win32FakeMetrics {
  std::map<int, int> values;
};

// A message box asked for, shown or not.
struct Win32MessageBoxRecord {
  std::u16string caption;
  std::u16string text;
  UINT type = 0;
};

struct Win32Seam {
  const Win32FakeClock* clock = nullptr;
  const Win32FakeKeys* keys = nullptr;
  const Win32FakeMetrics* metrics = nullptr;
  // Receives every box asked for, in order (only the last 64 are kept).
  std::vector<Win32MessageBoxRecord>* messageBoxes = nullptr;
};
Win32Seam& Win32GetTestSeam();

// Forgets every key state taken from messages, as in a fresh process.
void Win32ResetKeyState();
// How many requests of other processes the single-instance lock has answered.
int Win32AnsweredInstanceRequests();
