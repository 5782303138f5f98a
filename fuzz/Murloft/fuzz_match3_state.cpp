// Reads arbitrary bytes as the match-three screen's state block (the level base's block, then the
// board) on a level of one 5 x 4 param of four kinds made by the raw writer. A refused block
// changes nothing that the level saves; a taken one leaves every kind, cell state, board state,
// swap or snap-back line and the selection within the board, and saves back to a block that loads
// to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "RawWriter.h"
#include "ScreenLayeredLevelMatch3.h"

namespace {

const char kLevel[] =
    "layers\n"
    "layer kind=BG box=0,0,1024,1024\n"
    "layer kind=FG box=256,256,756,656\n"
    "param\n"
    "level\n"
    "levelparam fixed=1 zoommode=1\n"
    "match3 frame=0 board=1\n"
    "match3param atlas=4,2 size=5,4 kinds=4 first=2 flags=slide|swap\n";

std::vector<uint8_t> LevelFile() {
  RawWriter writer;
  std::string error;
  if (!writer.Parse(kLevel, &error)) abort();
  return std::vector<uint8_t>(writer.GetBytes().begin(), writer.GetBytes().end());
}

bool MakeLevel(ScreenLayeredLevelMatch3* level, const std::vector<uint8_t>& file) {
  CStreamMemory s(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  return s.Open() >= 0 && level->ReadReleaseData(&s) == 0;
}

std::vector<uint8_t> Saved(ScreenLayeredLevelMatch3* level) {
  C3DObjectRawBuffer out;
  if (level->SaveState(&out) != 0) abort();
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

bool InRange(ScreenLayeredLevelMatch3* level) {
  const Match3Board& b = level->Board();
  const DWORD count = 20;
  if (b.CellCount() != count) return false;
  for (const Match3Cell& cell : b.Cells()) {
    if (cell.kind < 2 || cell.kind >= 6 || cell.state > kMatch3Matched) return false;
  }
  const INT s = level->GetBoardState();
  if (s < kMatch3Idle || s > kMatch3Vanish) return false;
  if ((s == kMatch3Swap || s == kMatch3SwapBack) && (level->GetCellA() >= count || level->GetCellB() >= count))
    return false;
  if (s == kMatch3SnapBack && !((level->GetCellA() < 5 && level->GetCellB() == 0xFFFF) ||
                                (level->GetCellA() == 0xFFFF && level->GetCellB() < 4)))
    return false;
  return level->GetSelectedCell() == 0xFFFF || level->GetSelectedCell() < count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const std::vector<uint8_t> file = LevelFile();
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  ScreenLayeredLevelMatch3 level(nullptr, 0);
  if (!MakeLevel(&level, file)) abort();
  const std::vector<uint8_t> before = Saved(&level);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;
  const bool taken = level.LoadState(&stream, 0) == 0;
  if (!taken && Saved(&level) != before) abort();
  if (taken) {
    if (!InRange(&level)) abort();
    const std::vector<uint8_t> saved = Saved(&level);
    ScreenLayeredLevelMatch3 again(nullptr, 0);
    if (!MakeLevel(&again, file)) abort();
    CStreamMemory in(STREAM_READ, static_cast<const void*>(saved.data()), saved.size());
    if (in.Open() < 0 || again.LoadState(&in, 0) != 0 || Saved(&again) != saved) abort();
    again.Unload();
  }
  level.Unload();
  return 0;
}
