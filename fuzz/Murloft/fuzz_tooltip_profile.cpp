// A tooltip's progress block from the profile, read by a panel of three layers, two items and (for
// the inventory) one combo, of the kind the first byte chooses (even: simple, odd: inventory). A
// refused block changes nothing; a taken one leaves a state of 0 to 3 and a t of 0 to 1, and the
// panel saves a block that another panel takes back to the same progress.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CStreamMemory.h"
#include "ScreenLayeredTooltipInventory.h"
#include "ScreenLayeredTooltipSimple.h"
#include "WorldData.h"

namespace {

void U8(std::vector<uint8_t>* b, uint32_t v) { b->push_back(uint8_t(v)); }
void U16(std::vector<uint8_t>* b, uint32_t v) {
  U8(b, v);
  U8(b, v >> 8);
}
void U32(std::vector<uint8_t>* b, uint32_t v) {
  U16(b, v);
  U16(b, v >> 16);
}
void F32(std::vector<uint8_t>* b, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  U32(b, bits);
}

// The panel's raw file after its header: three layers, one parameter without a table, two items
// on layers 1 and 2; then the kind's data.
std::vector<uint8_t> PanelFile(bool inventory) {
  std::vector<uint8_t> b;
  U8(&b, 1);
  F32(&b, 1024.0f);
  F32(&b, 768.0f);
  U32(&b, 1);
  U32(&b, 3);
  for (int i = 0; i < 3; ++i) b.insert(b.end(), 71, 0);
  U32(&b, 0);
  for (int i = 0; i < 3; ++i) U16(&b, 0);
  U8(&b, 0);
  U32(&b, 1);
  F32(&b, 10.0f);
  U32(&b, 2);
  U16(&b, 0xFFFF);
  for (uint32_t layer : {1u, 2u}) {
    U16(&b, layer);
    U16(&b, 0);
    U16(&b, layer);
  }
  if (!inventory) {
    U32(&b, 0xFFFFFFFF);
    U32(&b, 0xFFFFFFFF);
    U32(&b, 0xFFFFFFFF);
    for (int i = 0; i < 5; ++i) U8(&b, 0);
    U16(&b, 0xFFFF);
    return b;
  }
  for (int item = 0; item < 2; ++item) {
    U16(&b, 1);
    U32(&b, 7);
    U16(&b, 1);
    U32(&b, 0xFFFFFFFF);
    U16(&b, 0xFFFF);
    U32(&b, 0xFFFFFFFF);
    U16(&b, 0xFFFF);
    U32(&b, 0xFFFFFFFF);
  }
  U32(&b, 1);
  U16(&b, 2);
  U16(&b, 0);
  U16(&b, 1);
  U32(&b, 0xFFFFFFFF);
  for (int i = 0; i < 5; ++i) U8(&b, 0);
  U16(&b, 0xFFFF);
  return b;
}

template <class Panel>
struct Made {
  explicit Made(WorldData* wd, const std::vector<uint8_t>& file) : panel(wd, 0) {
    CStreamMemory in(STREAM_READ, static_cast<const void*>(file.data()), file.size());
    in.Open();
    if (panel.ReadReleaseData(&in) != 0) abort();
  }
  ~Made() { panel.Unload(); }
  Panel panel;
};

// The progress a block may change, as bytes of its own saved block.
template <class Panel>
std::vector<uint8_t> Progress(Panel* panel) {
  std::vector<uint8_t> out(4096);
  CStreamMemory stream(STREAM_WRITE, static_cast<void*>(out.data()), out.size());
  stream.Open();
  if (panel->SaveProgress(&stream) != 0) abort();
  out.resize(size_t(stream.Tell()));
  return out;
}

template <class Panel>
void Run(WorldData* wd, const uint8_t* data, size_t size, bool inventory) {
  const std::vector<uint8_t> file = PanelFile(inventory);
  Made<Panel> made(wd, file);
  const std::vector<uint8_t> before = Progress(&made.panel);
  CStreamMemory in(STREAM_READ, static_cast<const void*>(data), size);
  in.Open();
  if (made.panel.LoadProgress(&in, 101) != 0) {
    if (Progress(&made.panel) != before) abort();
    return;
  }
  const float t = made.panel.GetProgress();
  if (made.panel.GetState() < kTooltipOpen || made.panel.GetState() > kTooltipClosing ||
      !(t >= 0.0f && t <= 1.0f))
    abort();
  const std::vector<uint8_t> saved = Progress(&made.panel);
  Made<Panel> again(wd, file);
  CStreamMemory back(STREAM_READ, static_cast<const void*>(saved.data()), saved.size());
  back.Open();
  if (again.panel.LoadProgress(&back, 101) != 0 || Progress(&again.panel) != saved) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048) return 0;
  std::unique_ptr<WorldData> wd(new WorldData());
  if (data[0] & 1) {
    Run<ScreenLayeredTooltipInventory>(wd.get(), data + 1, size - 1, true);
  } else {
    Run<ScreenLayeredTooltipSimple>(wd.get(), data + 1, size - 1, false);
  }
  return 0;
}
