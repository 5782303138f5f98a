// Reads arbitrary bytes as the sliding-block screen's state block (the level base's block, then
// the board) on a level of one 4 x 3 param made by the raw writer, then plays a drag on what was
// taken. A refused block changes nothing that the level saves; a taken one leaves every non-empty
// cell with a tile of the map, a block type of the param and an anchor on the board, moves no block
// off the board, and saves back to a block that loads to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_level_state.h"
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

bool MakeLevel(ScreenLayeredLevelSliding* level, const std::vector<uint8_t>& file) {
  return ReadLevelFile(level, file) && level->ResetLayout(true) == 0;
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
  static const std::vector<uint8_t> file = RawLevelFile(kLevel);
  return FuzzLevelState<ScreenLayeredLevelSliding>(
      data, size, [](ScreenLayeredLevelSliding* level) { return MakeLevel(level, file); }, Valid,
      [&](ScreenLayeredLevelSliding& level) {
        // Cells loaded as they stand may disagree with their types: a move still keeps to the board.
        const int pick = size ? data[0] % 12 : 0;
        const int dc = size > 1 ? int(data[1] % 7) - 3 : 1;
        const int dr = size > 2 ? int(data[2] % 5) - 2 : 0;
        level.Board().MoveBlock(pick % 4, pick / 4, dc, dr);
        if (!Valid(level)) abort();
      });
}
