#include "Win32TestDoubles.h"

namespace {

struct Doubles {
  Win32FakeClock clock;
  Win32FakeKeys keys;
  Win32FakeMetrics metrics;
  std::vector<Win32MessageBoxRecord> messageBoxes;
};

Doubles& D() {
  static Doubles doubles;
  return doubles;
}

// Before main, so that even what a test does before it first names a double goes through it.
const bool g_installed = [] {
  Win32Seam& seam = Win32GetTestSeam();
  seam.clock = &D().clock;
  seam.keys = &D().keys;
  seam.metrics = &D().metrics;
  seam.messageBoxes = &D().messageBoxes;
  return true;
}();

}  // namespace

Win32FakeClock& Win32TestClock() { return D().clock; }
Win32FakeKeys& Win32TestKeys() { return D().keys; }
Win32FakeMetrics& Win32TestMetrics() { return D().metrics; }
std::vector<Win32MessageBoxRecord>& Win32TestMessageBoxes() { return D().messageBoxes; }
