// The sliding-block screen on the mini-games' fixture: its level file from the raw writer (a
// background layer and a board layer of 4 x 3 cells of 128 units at (256, 256)), the small puzzle
// most tests play, and its board's helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MiniGameFixture.h"
#include "ScreenLayeredLevelSliding.h"
#include "Win32TestDoubles.h"

// The scene: layer 0 the background, layer 1 the board, layer 2 an arrow.
inline std::string SlidingMesh() { return MiniGameBoardMesh("board", 384, "board.png"); }

// The small puzzle most tests play, on a 4 x 3 board:
//   row 0   .  .  .  W      K: the key pair (horizontal), tiles 0 and 1
//   row 1   K  K  b  .      b: a single cell that slides along its column, tile 2
//   row 2   .  .  .  .      W: a wall, tile 3; the goals are (2, 1) and (3, 1), the right edge
// Layout B: the key pair already at (1, 1), no blocker. Solved by b down one, then K right two.
// Both exits lead right (4); fields add to or replace the param's.
inline std::string SlidingSmallParam(const std::string& fields = "") {
  const std::string texture = fields.find("texture=") == std::string::npos ? "texture=tiles.png " : "";
  return "slidingparam tiles=4,2 size=4,3 " + texture + fields +
         "\n"
         "slidingtype moves=horizontal cells=0,0;1,0\n"
         "slidingtype moves=vertical cells=0,0\n"
         "slidingtype moves=none cells=0,0\n"
         "slidingblock id=0 type=0 at=0,1 tiles=0,1 key=1\n"
         "slidingblock id=1 type=1 at=2,1 tiles=2\n"
         "slidingblock id=2 type=2 at=3,0 tiles=3\n"
         "slidinggoal cells=2,1;3,1\n"
         "slidingblock layout=b id=0 type=0 at=1,1 tiles=0,1 key=1\n"
         "slidingblock layout=b id=2 type=2 at=3,0 tiles=3\n"
         "slidinggoal layout=b cells=2,1;3,1\n";
}

// The level file of the params (each the statements of one param), with the level-base fields the
// mini-games use.
inline std::string SlidingLevel(const std::vector<std::string>& params,
                                const std::string& header = "sliding frame=0 board=1",
                                const std::string& boardBox = "256,256,768,640") {
  std::string text;
  for (const std::string& p : params) text += p;
  return MiniGameBoardLevel(params.size(), boardBox, header, text);
}

using SlidingWorldOptions = MiniGameWorldOptions;

class SlidingTest : public MiniGameTest<ScreenLayeredLevelSliding> {
 protected:
  SlidingTest() : MiniGameTest(kScreenTypeSlidingBlocks, kSlidingButtonCount) {}

  void MakeWorld(const SlidingWorldOptions& o = SlidingWorldOptions()) {
    MakeGameWorld(o, MiniGameScene{SlidingMesh(), {"back.png", "board.png", "tiles.png"}});
  }

  // Reads one param's level and enters it: the models when the world has them, then the intro mode.
  void Start(const std::string& param = SlidingSmallParam(), bool model = true) {
    ASSERT_EQ(ReadLevel(SlidingLevel({param})), RESULT_OK);
    if (model) {
      ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    }
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  }

  Vector3 CellScreen(INT c, INT r) const { return Screen(MiniGameCellCentre(level->Grid(), c, r)); }

  // A drag from the centre of a cell by (dx, dy) cells in steps, through the camera, then its
  // release.
  void DragCells(INT c, INT r, float dx, float dy, int steps = 4) {
    const MiniGameGrid g = level->Grid();
    Drag(CellScreen(c, r), dx * g.cellWidth * Scale(), dy * g.cellHeight * Scale(), steps);
  }

  // The tile at a cell of the board (-1 empty).
  INT TileAt(INT c, INT r) const { return level->Board().At(c, r)->tile; }
};
