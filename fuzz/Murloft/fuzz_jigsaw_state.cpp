// Reads arbitrary bytes as the picture-grid screen's state block (the level base's block, then
// the board) on a level of one 3 x 2 param with a blank made by the raw writer. A refused block
// changes nothing that the level saves; a taken one holds each piece once, rotations of 0 to 3 and
// a selection on the board or none, and saves back to a block that loads to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "RawWriter.h"
#include "ScreenLayeredLevelJigsaw.h"

namespace {

const char kLevel[] =
    "layers\n"
    "layer kind=BG box=0,0,1024,1024\n"
    "layer kind=FG box=256,256,768,768\n"
    "param\n"
    "level\n"
    "levelparam fixed=1 zoommode=1\n"
    "jigsaw frame=0 picture=1\n"
    "jigsawparam size=3,2 blank=5 mechanics=slide|horizontal|vertical|swap|rotate|flip\n";

std::vector<uint8_t> LevelFile() {
  RawWriter writer;
  std::string error;
  if (!writer.Parse(kLevel, &error)) abort();
  return std::vector<uint8_t>(writer.GetBytes().begin(), writer.GetBytes().end());
}

bool MakeLevel(ScreenLayeredLevelJigsaw* level, const std::vector<uint8_t>& file) {
  CStreamMemory s(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  return s.Open() >= 0 && level->ReadReleaseData(&s) == 0;
}

std::vector<uint8_t> Saved(ScreenLayeredLevelJigsaw* level) {
  C3DObjectRawBuffer out;
  if (level->SaveState(&out) != 0) abort();
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

bool InRange(ScreenLayeredLevelJigsaw* level) {
  const JigsawBoard& b = level->Board();
  if (b.CellCount() != 6) return false;
  bool seen[6] = {};
  for (const JigsawCell& cell : b.Cells()) {
    if (cell.piece < 0 || cell.piece >= 6 || seen[cell.piece] || cell.rotation > 3) return false;
    seen[cell.piece] = true;
  }
  return level->GetSelectedCell() >= -1 && level->GetSelectedCell() < 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const std::vector<uint8_t> file = LevelFile();
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  ScreenLayeredLevelJigsaw level(nullptr, 0);
  if (!MakeLevel(&level, file)) abort();
  const std::vector<uint8_t> before = Saved(&level);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;
  const bool taken = level.LoadState(&stream, 0) == 0;
  if (!taken && Saved(&level) != before) abort();
  if (taken) {
    if (!InRange(&level)) abort();
    const std::vector<uint8_t> saved = Saved(&level);
    ScreenLayeredLevelJigsaw again(nullptr, 0);
    if (!MakeLevel(&again, file)) abort();
    CStreamMemory in(STREAM_READ, static_cast<const void*>(saved.data()), saved.size());
    if (in.Open() < 0 || again.LoadState(&in, 0) != 0 || Saved(&again) != saved) abort();
    again.Unload();
  }
  level.Unload();
  return 0;
}
