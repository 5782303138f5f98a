// Reads arbitrary bytes as the hint dial's profile block. A taken block leaves the elapsed time
// within the charge, the count within the maximum and a dial frame of 0 to 14, and saves back to
// a block that loads to the same state; a refused one changes nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CHint.h"
#include "CStreamMemory.h"

namespace {

bool SameState(const CHint& a, const CHint& b) {
  return a.IsEnabled() == b.IsEnabled() && a.GetElapsed() == b.GetElapsed() && a.GetCount() == b.GetCount() &&
         a.GetDialFrame() == b.GetDialFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(block.get(), data, size);

  CHint hint(nullptr);
  hint.ReadSettings();
  CHint untouched(nullptr);
  untouched.ReadSettings();
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(block.get()), size);
  if (stream.Open() < 0) return 0;
  const HRESULT r = hint.LoadState(&stream, 101);
  if (size < kHintStateSize) {
    if (r >= 0 || !SameState(hint, untouched)) abort();
    return 0;
  }
  if (r != 0) abort();
  const float elapsed = hint.GetElapsed();
  if (!std::isfinite(elapsed) || elapsed < 0.0f || elapsed > hint.GetChargeDuration()) abort();
  if (hint.GetCount() > hint.GetMaxCount() || hint.GetDialFrame() > kHintFullFrame) abort();

  uint8_t saved[kHintStateSize];
  CStreamMemory out(STREAM_WRITE, saved, sizeof saved);
  if (out.Open() < 0 || hint.SaveState(&out) != 0) abort();
  CHint again(nullptr);
  again.ReadSettings();
  CStreamMemory in(STREAM_READ, static_cast<const void*>(saved), sizeof saved);
  if (in.Open() < 0 || again.LoadState(&in, 101) != 0 || !SameState(hint, again)) abort();
  return 0;
}
