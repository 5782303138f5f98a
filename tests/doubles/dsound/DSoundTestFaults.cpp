/*
 * Keeps one countdown of pending failures per fault kind; the installed fault source, TakePending,
 * uses up one for each call it refuses.
 */
#include "DSoundTestFaults.h"

#include <atomic>

namespace {

std::atomic<UINT> g_pending[DSOUND_FAULT_COUNT];

// The layer's calls may come from any thread.
bool TakePending(DSoundTestFault fault) {
  if (fault < 0 || fault >= DSOUND_FAULT_COUNT) return false;
  UINT pending = g_pending[fault].load();
  while (pending > 0) {
    // A failed exchange reloads pending, so a racing call checks for zero again and the count
    // cannot wrap below it.
    if (g_pending[fault].compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}

const bool g_installed = [] {
  DSoundInstallFaultSource(TakePending);
  return true;
}();

}  // namespace

void DSoundTestFailNext(DSoundTestFault fault, UINT count) {
  if (fault < 0 || fault >= DSOUND_FAULT_COUNT) return;
  g_pending[fault].store(count);
}

void DSoundTestClearFaults() {
  for (auto& f : g_pending) f.store(0);
}
