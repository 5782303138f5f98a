#include "DSoundSettings.h"

#include <atomic>

namespace {

std::atomic<bool> g_manualPump{false};
std::atomic<UINT> g_faults[DSOUND_FAULT_COUNT];

}  // namespace

bool DSoundManualPumpWanted() { return g_manualPump.load(); }

void DSoundUseManualPump(bool manual) { g_manualPump.store(manual); }

bool DSoundTakeFault(DSoundTestFault fault) {
  if (fault < 0 || fault >= DSOUND_FAULT_COUNT) return false;
  UINT pending = g_faults[fault].load();
  while (pending > 0) {
    if (g_faults[fault].compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}

void DSoundTestFailNext(DSoundTestFault fault, UINT count) {
  if (fault < 0 || fault >= DSOUND_FAULT_COUNT) return;
  g_faults[fault].store(count);
}

void DSoundTestClearFaults() {
  for (auto& f : g_faults) f.store(0);
}
