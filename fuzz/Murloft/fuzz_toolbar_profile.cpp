// Reads arbitrary bytes as the toolbar's profile block. A taken block leaves a mode of 0 or 1 and
// entries whose states and floats can run to their end, and saves back to a block that loads to
// the same bytes again; a refused one changes nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CStreamMemory.h"
#include "CToolbar.h"

namespace {

// The toolbar's block as it saves it; empty when the save fails.
std::vector<uint8_t> Saved(CToolbar* toolbar) {
  std::vector<uint8_t> out(kToolbarStateHeaderSize + toolbar->GetItemCount() * kToolbarStateEntrySize);
  CStreamMemory stream(STREAM_WRITE, static_cast<void*>(out.data()), out.size());
  if (stream.Open() < 0 || toolbar->SaveState(&stream) != 0) return {};
  return out;
}

HRESULT Load(CToolbar* toolbar, const uint8_t* data, size_t size) {
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  if (stream.Open() < 0) return -1;
  return toolbar->LoadState(&stream, 101);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
  std::memcpy(block.get(), data, size);

  CToolbar toolbar(nullptr);
  const float picture[2] = {10.0f, 20.0f};
  toolbar.AddObject(7, 0, 1, picture, true);
  const std::vector<uint8_t> before = Saved(&toolbar);
  const HRESULT r = Load(&toolbar, block.get(), size);
  if (r == -1) return 0;
  if (r < 0) {
    if (Saved(&toolbar) != before) abort();
    return 0;
  }
  if (r != 0 || toolbar.GetMode() > kToolbarImages) abort();
  for (DWORD i = 0; i < toolbar.GetItemCount(); ++i) {
    const ToolbarItem* item = toolbar.GetItem(i);
    const float floats[] = {item->textWidth, item->textHeight, item->imageWidth, item->imageHeight,
                            item->progress,  item->shift,      item->slide};
    if (item->state > kToolbarPulse || item->count < 0 || item->shown) abort();
    for (float f : floats) {
      if (!std::isfinite(f)) abort();
    }
  }

  // What it saves loads to the same bytes again.
  const std::vector<uint8_t> saved = Saved(&toolbar);
  if (saved.empty()) abort();
  CToolbar again(nullptr);
  if (Load(&again, saved.data(), saved.size()) != 0 || Saved(&again) != saved) abort();
  // A few frames of the list run without a world.
  for (int i = 0; i < 3; ++i) toolbar.Update();
  return 0;
}
