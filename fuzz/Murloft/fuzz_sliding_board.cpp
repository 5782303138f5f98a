// Reads arbitrary bytes as a sliding-block level file (header, layer block, level-base block, the
// kind's block) on the chapter's own models of level 3, builds the board of what was taken, and
// plays it: the bytes after the level's data are moves (frames, clicks, drags, the developer
// skip; fuzz_mini_game_board.h) that step and draw the board and drag its blocks; then the
// skip ends it, and the board is left and unloaded. Nothing may break, hang or leak on the way.
#include "ScreenLayeredLevelSliding.h"
#include "TestRenderer.cpp"
#include "fuzz_mini_game_board.h"

namespace {

Vector3 Point(ScreenLayeredLevelSliding& level, uint8_t index) { return GridPoint(level.Grid(), index); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzBoardRound<ScreenLayeredLevelSliding>(
      data, size, 3, kScreenTypeSlidingBlocks, BoardGame<ScreenLayeredLevelSliding>{Point, true});
}
