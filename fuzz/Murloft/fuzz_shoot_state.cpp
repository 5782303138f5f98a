// Reads arbitrary bytes as the shooting gallery's state block (the level base's block, then the
// slots and the score) on a level of three targets and one param made by the raw writer. A refused
// block changes nothing that the level saves; a taken one leaves every slot empty or on a target
// with a state of 0 to 3, and saves back to a block that loads to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "RawWriter.h"
#include "ScreenLayeredLevelShoot.h"

namespace {

const char kLevel[] =
    "layers\n"
    "layer kind=BG box=0,0,1024,1024\n"
    "layer kind=IT draw=200,300,0 depth=100\n"
    "layer kind=IT draw=500,300,0 depth=100\n"
    "layer kind=IT draw=800,300,0 depth=100\n"
    "param\n"
    "level\n"
    "levelparam fixed=1 zoommode=1\n"
    "shoot score=512,40\n"
    "shoottarget layer=1\n"
    "shoottarget layer=2\n"
    "shoottarget layer=3\n"
    "shootparam types=0,1,0\n"
    "shoottype hit=10 escape=-5\n"
    "shoottype hit=-20\n";

std::vector<uint8_t> LevelFile() {
  RawWriter writer;
  std::string error;
  if (!writer.Parse(kLevel, &error)) abort();
  return std::vector<uint8_t>(writer.GetBytes().begin(), writer.GetBytes().end());
}

bool MakeLevel(ScreenLayeredLevelShoot* level, const std::vector<uint8_t>& file) {
  CStreamMemory s(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  return s.Open() >= 0 && level->ReadReleaseData(&s) == 0;
}

std::vector<uint8_t> Saved(ScreenLayeredLevelShoot* level) {
  C3DObjectRawBuffer out;
  if (level->SaveState(&out) != 0) abort();
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

bool InRange(ScreenLayeredLevelShoot* level) {
  if (level->Slots().size() != 3) return false;
  for (const ShootSlot& slot : level->Slots()) {
    if ((slot.target != kShootEmptySlot && slot.target >= 3) || slot.state < kShootAppearing || slot.state > kShootHit)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const std::vector<uint8_t> file = LevelFile();
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  ScreenLayeredLevelShoot level(nullptr, 0);
  if (!MakeLevel(&level, file)) abort();
  const std::vector<uint8_t> before = Saved(&level);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;
  const bool taken = level.LoadState(&stream, 0) == 0;
  if (!taken && Saved(&level) != before) abort();
  if (taken) {
    if (!InRange(&level)) abort();
    const std::vector<uint8_t> saved = Saved(&level);
    ScreenLayeredLevelShoot again(nullptr, 0);
    if (!MakeLevel(&again, file)) abort();
    CStreamMemory in(STREAM_READ, static_cast<const void*>(saved.data()), saved.size());
    if (in.Open() < 0 || again.LoadState(&in, 0) != 0 || Saved(&again) != saved) abort();
    again.Unload();
  }
  level.Unload();
  return 0;
}
