// Reads arbitrary bytes as a match-three level file (header, layer block, level-base block, the
// kind's block) on the chapter's own models of level 1, builds the board of what was taken, and
// plays it: the bytes after the level's data are moves (frames, clicks, drags, the developer
// skip; fuzz_mini_game_board.h) that step and draw the board and swap and slide its pieces; then the
// skip ends it, and the board is left and unloaded. Nothing may break, hang or leak on the way.
#include "ScreenLayeredLevelMatch3.h"
#include "TestRenderer.cpp"
#include "fuzz_mini_game_board.h"

namespace {

Vector3 Point(ScreenLayeredLevelMatch3& level, uint8_t index) {
  const Match3Board& board = level.Board();
  return board.CellCount() ? board.CentreOf(index % board.CellCount()) : Vector3{0.0f, 0.0f, 0.0f};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzBoardRound<ScreenLayeredLevelMatch3>(
      data, size, 1, kScreenTypeMatchThree, BoardGame<ScreenLayeredLevelMatch3>{Point, true});
}
