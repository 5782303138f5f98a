// Reads arbitrary bytes as the match-three screen's state block (the level base's block, then the
// board) on a level of one 5 x 4 param of four kinds made by the raw writer. A refused block
// changes nothing that the level saves; a taken one leaves every kind, cell state, board state,
// swap or snap-back line and the selection within the board, and saves back to a block that loads
// to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_level_state.h"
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
  static const std::vector<uint8_t> file = RawLevelFile(kLevel);
  return FuzzLevelState<ScreenLayeredLevelMatch3>(
      data, size, [](ScreenLayeredLevelMatch3* level) { return ReadLevelFile(level, file); },
      [](ScreenLayeredLevelMatch3& level) { return InRange(&level); }, [](ScreenLayeredLevelMatch3&) {});
}
