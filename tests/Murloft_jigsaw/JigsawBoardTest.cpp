// The picture-grid board without a screen: the solved test, the moves, the pieces a press makes
// follow a drag, the release of a slide, and the scramble on scripted and seeded random draws.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "JigsawBoard.h"

namespace {

// A random source that hands out the draws given, and counts what it handed out.
struct Script {
  std::vector<DWORD> draws;
  size_t used = 0;
  JigsawBoard::RandomSource Source() {
    return [this]() { return used < draws.size() ? draws[used++] : 0u; };
  }
};

// The pieces row by row.
std::vector<int> Pieces(const JigsawBoard& b) {
  std::vector<int> out;
  for (const JigsawCell& c : b.Cells()) out.push_back(c.piece);
  return out;
}

// The pieces of a board set row by row (piece numbers).
void SetPieces(JigsawBoard* b, const std::vector<int>& pieces) {
  for (size_t i = 0; i < pieces.size(); ++i) b->Cell(INT(i))->piece = SHORT(pieces[i]);
}

}  // namespace

TEST(JigsawBoard, SolvedWhenEveryCellButTheBlanksHoldsItsOwnPieceUpright) {
  struct Case {
    const char* name;
    SHORT blank;
    std::vector<int> pieces;
    int flippedCell, rotatedCell;
    bool solved;
  };
  const Case cases[] = {
      {"home, no blank", -1, {0, 1, 2, 3}, -1, -1, true},
      {"one swap", -1, {1, 0, 2, 3}, -1, -1, false},
      {"turned over", -1, {0, 1, 2, 3}, 2, -1, false},
      {"rotated", -1, {0, 1, 2, 3}, -1, 3, false},
      {"the blank's cell turned and rotated", 3, {0, 1, 2, 3}, 3, 3, true},
      {"no blank: the last cell counts", -1, {0, 1, 2, 3}, 3, -1, false},
      {"the blank away from home", 3, {0, 1, 3, 2}, -1, -1, false},
  };
  for (const Case& c : cases) {
    JigsawBoard b;
    b.Reset(2, 2, c.blank, JIGSAW_SWAP);
    SetPieces(&b, c.pieces);
    if (c.flippedCell >= 0) b.Cell(c.flippedCell)->flipped = 1;
    if (c.rotatedCell >= 0) b.Cell(c.rotatedCell)->rotation = 2;
    EXPECT_EQ(b.IsSolved(), c.solved) << c.name;
  }
}

TEST(JigsawBoard, MovesExchangeWholeCellsAndTurnPieces) {
  JigsawBoard b;
  b.Reset(3, 2, 5, JIGSAW_SLIDE | JIGSAW_HORIZONTAL);
  b.Cell(1)->rotation = 3;
  b.Swap(1, 4);
  EXPECT_EQ(b.Cell(4)->piece, 1);
  EXPECT_EQ(b.Cell(4)->rotation, 3);
  b.Rotate(4);
  EXPECT_EQ(b.Cell(4)->rotation, 0);
  b.Flip(0);
  b.Flip(0);
  EXPECT_EQ(b.Cell(0)->flipped, 0);

  // Cell (1, 1) holds piece 1 now; the blank (piece 5) lies right of it; vertical moves are off.
  INT target = -1;
  EXPECT_FALSE(b.SlideToBlank(1, 0, &target));
  EXPECT_TRUE(b.SlideToBlank(1, 1, &target));
  EXPECT_EQ(target, 5);
  EXPECT_EQ(Pieces(b), (std::vector<int>{0, 4, 2, 3, 5, 1}));
}

TEST(JigsawBoard, ShiftsMoveWholeLinesCyclically) {
  JigsawBoard b;
  b.Reset(3, 3, -1, JIGSAW_SLIDE | JIGSAW_SHIFT);
  b.ShiftColumn(1, 1);
  EXPECT_EQ(Pieces(b), (std::vector<int>{0, 7, 2, 3, 1, 5, 6, 4, 8}));
  b.ShiftColumn(1, -1);
  b.ShiftRow(2, -4);  // four left on three columns is one left
  EXPECT_EQ(Pieces(b), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 6}));
}

TEST(JigsawBoard, NeighbourMaskAndPressFlags) {
  // 4 x 4, rows: the blank's row and column decide which pieces follow the press.
  struct Case {
    const char* name;
    INT blankCell;
    INT column, row;
    std::vector<int> flags;  // every cell's drag flags after the press
  };
  const Case cases[] = {
      {"the blank above the pressed cell", 1, 1, 1, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a chain up from the blank two above", 1, 1, 3, {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}},
      {"a chain down to the blank below", 13, 1, 0, {0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
      {"a chain left to the blank", 4, 3, 1, {0, 0, 0, 0, 0, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a chain right to the blank", 7, 0, 1, {0, 0, 0, 0, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"not in the blank's line", 0, 2, 2, std::vector<int>(16, 0)},
  };
  for (const Case& c : cases) {
    JigsawBoard b;
    b.Reset(4, 4, 15, JIGSAW_SLIDE | JIGSAW_HORIZONTAL | JIGSAW_VERTICAL);
    b.Swap(15, c.blankCell);
    b.FlagDrag(c.column, c.row);
    std::vector<int> flags;
    for (const JigsawCell& cell : b.Cells()) flags.push_back(cell.dragFlags);
    EXPECT_EQ(flags, c.flags) << c.name;
  }
  JigsawBoard b;
  b.Reset(3, 3, 4, JIGSAW_SLIDE);
  EXPECT_EQ(b.NeighbourMask(1, 0), kJigsawTowardHigherRow);
  EXPECT_EQ(b.NeighbourMask(1, 2), kJigsawTowardLowerRow);
  EXPECT_EQ(b.NeighbourMask(0, 1), kJigsawTowardHigherColumn);
  EXPECT_EQ(b.NeighbourMask(2, 1), kJigsawTowardLowerColumn);
  EXPECT_EQ(b.NeighbourMask(0, 0), 0);
}

TEST(JigsawBoard, ReleaseSlidesTheLineBetweenTheBlankAndThePressedPiece) {
  // 4 x 4 cells of 10 units, the blank (piece 15) at (1, 1) = cell 5.
  struct Case {
    const char* name;
    WORD mechanics;
    INT column, row;
    float dx, dy;
    bool moved;
    INT blankAfter;  // the blank's cell after the release
  };
  const WORD hv = JIGSAW_SLIDE | JIGSAW_HORIZONTAL | JIGSAW_VERTICAL;
  const Case cases[] = {
      {"two pieces right of the blank, dragged left", hv, 3, 1, -6.0f, 0.0f, true, 7},
      {"one piece left of the blank, dragged right", hv, 0, 1, 6.0f, 0.0f, true, 4},
      {"two below, dragged up", hv, 1, 3, 0.0f, -6.0f, true, 13},
      {"one above, dragged down", hv, 1, 0, 0.0f, 6.0f, true, 1},
      {"not past half a cell", hv, 3, 1, -5.0f, 0.0f, false, 5},
      {"away from the blank", hv, 3, 1, 8.0f, 0.0f, false, 5},
      {"not in the blank's line", hv, 3, 2, -8.0f, -8.0f, false, 5},
      {"horizontal rules first", hv, 2, 1, -8.0f, -8.0f, true, 6},
      {"horizontal moves off", JIGSAW_SLIDE | JIGSAW_VERTICAL, 3, 1, -8.0f, 0.0f, false, 5},
  };
  for (const Case& c : cases) {
    JigsawBoard b;
    b.Reset(4, 4, 15, c.mechanics);
    b.Swap(5, 15);
    EXPECT_EQ(b.ReleaseSlide(c.column, c.row, c.dx, c.dy, 10.0f, 10.0f), c.moved) << c.name;
    INT bc = -1, br = -1;
    ASSERT_TRUE(b.FindBlank(&bc, &br));
    EXPECT_EQ(b.Index(bc, br), c.blankAfter) << c.name;
  }
  // The pieces keep their order as they move toward the blank.
  JigsawBoard b;
  b.Reset(4, 1, 0, JIGSAW_SLIDE | JIGSAW_HORIZONTAL);
  EXPECT_TRUE(b.ReleaseSlide(3, 0, -6.0f, 0.0f, 10.0f, 10.0f));
  EXPECT_EQ(Pieces(b), (std::vector<int>{1, 2, 3, 0}));
  // Without a blank nothing slides, even a piece in row and column 0.
  b.Reset(4, 1, -1, JIGSAW_SLIDE | JIGSAW_HORIZONTAL);
  EXPECT_FALSE(b.ReleaseSlide(1, 0, -6.0f, 0.0f, 10.0f, 10.0f));
  EXPECT_EQ(Pieces(b), (std::vector<int>{0, 1, 2, 3}));
}

TEST(JigsawBoard, ScrambleFollowsItsDrawOrder) {
  // Swap, rotate, flip on 3 x 2: k = 0 has no mechanic and is drawn again; the swap's second
  // cell equal to the first is drawn again.
  {
    JigsawBoard b;
    b.Reset(3, 2, -1, JIGSAW_SWAP | JIGSAW_ROTATE | JIGSAW_FLIP);
    Script s{{0x00000000u, 0x40000000u, 0x00000000u, 0x10000000u, 0x80000000u,  // k 0, k 1, a 0, b 0, b 3
              0x80000000u, 0xFFFFFFFFu,                                         // k 2, cell 5
              0xC0000000u, 0x55555556u,                                         // k 3, cell 2
              0x40000000u}};
    EXPECT_TRUE(b.Scramble(3, s.Source()));
    EXPECT_EQ(s.used, 9u);
    EXPECT_EQ(Pieces(b), (std::vector<int>{3, 1, 2, 0, 4, 5}));
    EXPECT_EQ(b.Cell(5)->rotation, 1);
    EXPECT_EQ(b.Cell(2)->flipped, 1);
  }
  // Shifts on 3 x 3: a column by an amount drawn over columns - 1, then a row over rows - 1.
  {
    JigsawBoard b;
    b.Reset(3, 3, -1, JIGSAW_SLIDE | JIGSAW_SHIFT | JIGSAW_HORIZONTAL | JIGSAW_VERTICAL);
    Script s{{0x00000000u, 0x00000000u, 0x80000000u, 0xFFFFFFFFu,    // k 0, d 0, column 1, n 2
              0x00000000u, 0xC0000000u, 0x00000000u, 0x00000000u}};  // k 0, d 3, row 0, n 1
    EXPECT_TRUE(b.Scramble(2, s.Source()));
    EXPECT_EQ(s.used, 8u);
    EXPECT_EQ(Pieces(b), (std::vector<int>{2, 0, 4, 3, 7, 5, 6, 1, 8}));
  }
  // A slide: the blank at (1, 1) cannot go below, so d is drawn again; it goes up.
  {
    JigsawBoard b;
    b.Reset(2, 2, 3, JIGSAW_SLIDE | JIGSAW_HORIZONTAL | JIGSAW_VERTICAL);
    Script s{{0x00000000u, 0x40000000u, 0x00000000u}};
    EXPECT_TRUE(b.Scramble(1, s.Source()));
    EXPECT_EQ(Pieces(b), (std::vector<int>{0, 3, 2, 1}));
  }
}

TEST(JigsawBoard, ScrambleOfABadParamEndsAtItsBounds) {
  struct Case {
    const char* name;
    INT columns, rows;
    SHORT blank;
    WORD mechanics;
    INT moves;
  };
  const Case cases[] = {
      {"slide without a direction", 3, 3, 0, JIGSAW_SLIDE, 5},
      {"slide with the blank off the board", 3, 3, 99, JIGSAW_SLIDE | JIGSAW_HORIZONTAL, 5},
      {"vertical shift on one row", 3, 1, -1, JIGSAW_SHIFT | JIGSAW_VERTICAL, 5},
      {"swap on one cell", 1, 1, -1, JIGSAW_SWAP, 5},
      {"flip twice on one cell", 1, 1, -1, JIGSAW_FLIP, 2},
      {"no moves", 3, 3, -1, JIGSAW_SWAP, 0},
  };
  for (const Case& c : cases) {
    JigsawBoard b;
    b.Reset(c.columns, c.rows, c.blank, c.mechanics);
    std::mt19937 random(7);
    size_t draws = 0;
    EXPECT_FALSE(b.Scramble(c.moves, [&]() {
      ++draws;
      return DWORD(random());
    })) << c.name;
    EXPECT_TRUE(b.IsSolved()) << c.name;
    EXPECT_LE(draws, size_t(kJigsawMaxScrambleRounds) * size_t(c.moves) * kJigsawMaxRedraws * (kJigsawMaxRedraws + 5))
        << c.name;
  }
}

TEST(JigsawBoard, ScrambleNeverLeavesASolvedBoard) {
  const WORD mixes[] = {JIGSAW_SWAP, JIGSAW_ROTATE, JIGSAW_FLIP, JIGSAW_SLIDE | JIGSAW_HORIZONTAL | JIGSAW_VERTICAL,
                        JIGSAW_SLIDE | JIGSAW_SHIFT | JIGSAW_HORIZONTAL};
  for (WORD mechanics : mixes) {
    for (DWORD seed = 1; seed <= 50; ++seed) {
      JigsawBoard b;
      b.Reset(3, 2, (mechanics & JIGSAW_SHIFT) ? -1 : 5, mechanics);
      std::mt19937 random(seed);
      EXPECT_TRUE(b.Scramble(2, [&]() { return DWORD(random()); })) << mechanics << " " << seed;
      EXPECT_FALSE(b.IsSolved()) << mechanics << " " << seed;
    }
  }
}
