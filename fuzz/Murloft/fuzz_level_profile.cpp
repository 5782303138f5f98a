// Reads arbitrary bytes as a level's progress block followed by its state block, on a level of two
// layers and two parameters. A refused block changes nothing that the level would save; a taken
// one leaves the current parameter and the current star within their ranges and saves back to a
// block that loads to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "ScreenLayeredLevelBase.h"

namespace {

class FuzzLevel : public ScreenLayeredLevelBase {
 public:
  FuzzLevel() : ScreenLayeredLevelBase(nullptr, 0) {}
  HRESULT AllocateParamRecords() override { return AllocateLevelParams(sizeof(LevelParam)); }
};

void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// The level file: the layer block (two zeroed layers, two parameters without tables, zero layer
// words), then the level-base block without links and two parameters of zeroed fields (empty
// lists, no sounds).
std::vector<uint8_t> LevelFile() {
  std::vector<uint8_t> b = {1};
  Put32(&b, 0x44800000);  // 1024.0
  Put32(&b, 0x44400000);  // 768.0
  Put32(&b, 2);
  Put32(&b, 2);
  b.resize(b.size() + 2 * 71 + 2 * 4 + 2 * 2, 0);
  Put32(&b, 0);
  Put32(&b, 0);
  b.resize(b.size() + 2 * kLevelParamBytes, 0);
  return b;
}

bool MakeLevel(FuzzLevel* level, const std::vector<uint8_t>& file) {
  CStreamMemory s(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  return s.Open() >= 0 && level->ReadReleaseData(&s) == 0;
}

std::vector<uint8_t> Saved(FuzzLevel* level) {
  C3DObjectRawBuffer out;
  if (level->SaveProgress(&out) != 0 || level->SaveState(&out) != 0) abort();
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const std::vector<uint8_t> file = LevelFile();
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  FuzzLevel level;
  if (!MakeLevel(&level, file)) abort();
  const std::vector<uint8_t> before = Saved(&level);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;
  const bool progress = level.LoadProgress(&stream, 0) == 0;
  const std::vector<uint8_t> afterProgress = Saved(&level);
  if (!progress && afterProgress != before) abort();
  const bool state = progress && level.LoadState(&stream, 0) == 0;
  if (progress && !state && Saved(&level) != afterProgress) abort();
  if (level.GetCurrentParam() >= level.GetParamCount()) abort();
  if (level.GetCurrentStar() != kNoStar && level.GetCurrentStar() >= level.GetStarCount()) abort();

  if (state) {
    const std::vector<uint8_t> saved = Saved(&level);
    FuzzLevel again;
    if (!MakeLevel(&again, file)) abort();
    CStreamMemory in(STREAM_READ, static_cast<const void*>(saved.data()), saved.size());
    if (in.Open() < 0 || again.LoadProgress(&in, 0) != 0 || again.LoadState(&in, 0) != 0) abort();
    if (Saved(&again) != saved) abort();
    again.Unload();
  }
  level.Unload();
  return 0;
}
