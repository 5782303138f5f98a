// Reads arbitrary bytes as a shooting-gallery level file (header, layer block, level-base block, the
// kind's block) on the chapter's own models of level 4, builds the board of what was taken, and
// plays it: the bytes after the level's data are moves (frames, clicks, drags, the developer
// skip; fuzz_mini_game_board.h) that step and draw the board and shoot at its slots; then the
// skip ends it, and the board is left and unloaded. Nothing may break, hang or leak on the way.
#include "ScreenLayeredLevelShoot.h"
#include "TestRenderer.cpp"
#include "fuzz_mini_game_board.h"

namespace {

Vector3 Point(ScreenLayeredLevelShoot& level, uint8_t index) {
  const DWORD slots = level.SlotCount();
  return slots ? level.SlotPosition(index % slots) : Vector3{0.0f, 0.0f, 0.0f};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzBoardRound<ScreenLayeredLevelShoot>(
      data, size, 4, kScreenTypeGallery, BoardGame<ScreenLayeredLevelShoot>{Point, false});
}
