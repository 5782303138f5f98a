/*
 * Keeps three process-wide switches as atomics, so setting one while another thread reads it is no
 * data race.
 */
#include "DSoundSettings.h"

#include <atomic>

namespace {

std::atomic<bool> g_manualPump{false};
std::atomic<bool> g_exactMixer{false};
std::atomic<DSoundFaultSource> g_faultSource{nullptr};

}  // namespace

bool DSoundManualPumpWanted() { return g_manualPump.load(); }

void DSoundUseManualPump(bool manual) { g_manualPump.store(manual); }

bool DSoundExactMixerWanted() { return g_exactMixer.load(std::memory_order_relaxed); }

void DSoundUseExactMixer(bool exact) { g_exactMixer.store(exact); }

void DSoundInstallFaultSource(DSoundFaultSource source) { g_faultSource.store(source); }

bool DSoundTakeFault(DSoundTestFault fault) {
  // Loaded once, so the null test and the call use the same pointer even if another source is
  // installed meanwhile.
  DSoundFaultSource source = g_faultSource.load();
  return source && source(fault);
}
