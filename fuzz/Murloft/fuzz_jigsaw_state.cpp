// Reads arbitrary bytes as the picture-grid screen's state block (the level base's block, then
// the board) on a level of one 3 x 2 param with a blank made by the raw writer. A refused block
// changes nothing that the level saves; a taken one holds each piece once, rotations of 0 to 3 and
// a selection on the board or none, and saves back to a block that loads to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_level_state.h"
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
  static const std::vector<uint8_t> file = RawLevelFile(kLevel);
  return FuzzLevelState<ScreenLayeredLevelJigsaw>(
      data, size, [](ScreenLayeredLevelJigsaw* level) { return ReadLevelFile(level, file); },
      [](ScreenLayeredLevelJigsaw& level) { return InRange(&level); }, [](ScreenLayeredLevelJigsaw&) {});
}
