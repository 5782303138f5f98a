// Reads arbitrary bytes as the sliding-block screen's state block (the level base's block, then
// the board) on a level of one 4 x 3 param made by the raw writer, then plays a drag on what was
// taken. A refused block changes nothing that the level saves; a taken one leaves every non-empty
// cell with a tile of the map, a block type of the param and an anchor on the board, moves no block
// off the board, and saves back to a block that loads to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "RawWriter.h"
#include "ScreenLayeredLevelSliding.h"

namespace {

const char kLevel[] =
    "layers\n"
    "layer kind=BG box=0,0,1024,1024\n"
    "layer kind=FG box=256,256,768,640\n"
    "param\n"
    "level\n"
    "levelparam fixed=1 zoommode=1\n"
    "sliding frame=0 board=1\n"
    "slidingparam tiles=4,2 size=4,3\n"
    "slidingtype moves=horizontal cells=0,0;1,0\n"
    "slidingtype moves=vertical cells=0,0\n"
    "slidingblock id=0 type=0 at=0,1 tiles=0,1 key=1\n"
    "slidingblock id=1 type=1 at=2,1 tiles=2\n"
    "slidinggoal cells=2,1;3,1\n";

std::vector<uint8_t> LevelFile() {
  RawWriter writer;
  std::string error;
  if (!writer.Parse(kLevel, &error)) abort();
  return std::vector<uint8_t>(writer.GetBytes().begin(), writer.GetBytes().end());
}

bool MakeLevel(ScreenLayeredLevelSliding* level, const std::vector<uint8_t>& file) {
  CStreamMemory s(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  return s.Open() >= 0 && level->ReadReleaseData(&s) == 0 && level->ResetLayout(true) == 0;
}

std::vector<uint8_t> Saved(ScreenLayeredLevelSliding* level) {
  C3DObjectRawBuffer out;
  if (level->SaveState(&out) != 0) abort();
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

bool Valid(const ScreenLayeredLevelSliding& level) {
  const SlidingBoard& b = level.Board();
  if (b.CellCount() != 12) return false;
  for (const SlidingCell& c : b.Cells()) {
    if (!SlidingBoard::IsCellValid(c, 4, 3, 8, 2)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const std::vector<uint8_t> file = LevelFile();
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  ScreenLayeredLevelSliding level(nullptr, 0);
  if (!MakeLevel(&level, file)) abort();
  const std::vector<uint8_t> before = Saved(&level);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;
  const bool taken = level.LoadState(&stream, 0) == 0;
  if (!taken && Saved(&level) != before) abort();
  if (taken) {
    if (!Valid(level)) abort();
    const std::vector<uint8_t> saved = Saved(&level);
    ScreenLayeredLevelSliding again(nullptr, 0);
    if (!MakeLevel(&again, file)) abort();
    CStreamMemory in(STREAM_READ, static_cast<const void*>(saved.data()), saved.size());
    if (in.Open() < 0 || again.LoadState(&in, 0) != 0 || Saved(&again) != saved) abort();
    again.Unload();
    // Cells loaded as they stand may disagree with their types: a move still keeps to the board.
    const int pick = size ? data[0] % 12 : 0;
    const int dc = size > 1 ? int(data[1] % 7) - 3 : 1;
    const int dr = size > 2 ? int(data[2] % 5) - 2 : 0;
    level.Board().MoveBlock(pick % 4, pick / 4, dc, dr);
    if (!Valid(level)) abort();
  }
  level.Unload();
  return 0;
}
