// The sliding-block board's rules on small boards drawn as text: where a block fits, how far it
// slides, the move of a whole block, and the solved test against a layout's goals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SlidingBoard.h"

namespace {

// Block types: 0 a horizontal pair (cells 0,0 and 1,0), 1 a vertical pair, 2 a single cell free
// both ways, 3 a type without cells that moves both ways, 4 a single cell that never moves.
std::vector<SlidingBlockType> Types() {
  std::vector<SlidingBlockType> t(5);
  t[0].cells = {{0, 0}, {1, 0}};
  t[0].moves = SLIDING_HORIZONTAL;
  t[1].cells = {{0, 0}, {0, 1}};
  t[1].moves = SLIDING_VERTICAL;
  t[2].cells = {{0, 0}};
  t[2].moves = SLIDING_HORIZONTAL | SLIDING_VERTICAL;
  t[3].moves = SLIDING_HORIZONTAL | SLIDING_VERTICAL;
  t[4].cells = {{0, 0}};
  return t;
}

// A board of rows of text: '.' empty; a letter a cell of block (letter - 'a'), its type from the
// letter's entry of types, its anchor the letter's first cell in reading order; an upper-case
// letter is the same block as a key block.
class Board {
 public:
  Board(const std::vector<std::string>& rows, const std::string& types) : types_(Types()) {
    const INT columns = INT(rows[0].size()), rowCount = INT(rows.size());
    board.Configure(columns, rowCount, &types_);
    for (INT r = 0; r < rowCount; ++r) {
      for (INT c = 0; c < columns; ++c) {
        const char ch = rows[size_t(r)][size_t(c)];
        if (ch == '.') continue;
        const bool key = ch >= 'A' && ch <= 'Z';
        const int id = key ? ch - 'A' : ch - 'a';
        SlidingCell* cell = board.At(c, r);
        cell->tile = SHORT(id);
        cell->blockId = SHORT(id);
        cell->blockType = WORD(types[size_t(id)] - '0');
        cell->cellFlags = key ? SLIDING_KEY : 0;
        const Anchor& a = Find(rows, ch);
        cell->anchorColumn = SHORT(a.c);
        cell->anchorRow = SHORT(a.r);
      }
    }
  }
  struct Anchor {
    INT c, r;
  };
  static Anchor Find(const std::vector<std::string>& rows, char ch) {
    for (size_t r = 0; r < rows.size(); ++r) {
      const size_t c = rows[r].find(ch);
      if (c != std::string::npos) return Anchor{INT(c), INT(r)};
    }
    return Anchor{-1, -1};
  }
  // The board back as text.
  std::vector<std::string> Text() const {
    std::vector<std::string> out(size_t(board.Rows()), std::string(size_t(board.Columns()), '.'));
    for (INT r = 0; r < board.Rows(); ++r) {
      for (INT c = 0; c < board.Columns(); ++c) {
        const SlidingCell* cell = board.At(c, r);
        if (cell->tile == -1) continue;
        out[size_t(r)][size_t(c)] = char(((cell->cellFlags & SLIDING_KEY) ? 'A' : 'a') + cell->blockId);
      }
    }
    return out;
  }
  std::vector<SlidingBlockType> types_;
  SlidingBoard board;
};

struct RangeCase {
  const char* name;
  std::vector<std::string> rows;
  std::string types;  // one digit per block letter
  INT column, row;    // the pressed cell
  SlidingRange want;
};

TEST(SlidingBoard, MoveRangesStopAtWallsOtherBlocksAndTheEdges) {
  const RangeCase cases[] = {
      {"a horizontal pair in a free row", {"......", ".aa...", "......"}, "0", 2, 1, {-1, 3, 0, 0}},
      {"a horizontal pair stopped by a wall", {"b.aa.."}, "04", 3, 0, {-1, 2, 0, 0}},
      {"a vertical pair on the edge", {"a..", "a..", "...", "..."}, "1", 0, 0, {0, 0, 0, 2}},
      {"a vertical pair ignores the free row", {".....", "..a..", "..a.."}, "1", 2, 2, {0, 0, -1, 0}},
      {"a single cell free both ways", {"b..", ".a.", "..."}, "22", 1, 1, {-1, 1, -1, 1}},
      {"a hemmed-in block", {".b.", "bab", ".b."}, "22", 1, 1, {0, 0, 0, 0}},
      {"a block that never moves", {"...", ".a.", "..."}, "4", 1, 1, {0, 0, 0, 0}},
      {"a type without cells fits everywhere", {"bbb", "bab", "bbb"}, "34", 1, 1, {-1, 1, -1, 1}},
      {"an empty cell", {"...", ".a."}, "2", 0, 0, {0, 0, 0, 0}},
      {"off the board", {"a"}, "2", 3, 0, {0, 0, 0, 0}},
  };
  for (const RangeCase& k : cases) {
    SCOPED_TRACE(k.name);
    Board b(k.rows, k.types);
    const SlidingRange got = b.board.GetMoveRange(k.column, k.row);
    EXPECT_EQ(got.minX, k.want.minX);
    EXPECT_EQ(got.maxX, k.want.maxX);
    EXPECT_EQ(got.minY, k.want.minY);
    EXPECT_EQ(got.maxY, k.want.maxY);
  }
}

TEST(SlidingBoard, ABlockFitsOnFreeCellsAndItsOwnButNotOffTheBoardOrOnAnother) {
  Board b({"aa.b"}, "04");
  const SlidingCell block = *b.board.At(0, 0);
  EXPECT_TRUE(b.board.BlockFits(block, 0, 0));   // its own cells
  EXPECT_TRUE(b.board.BlockFits(block, 1, 0));   // one of its own and a free one
  EXPECT_FALSE(b.board.BlockFits(block, 2, 0));  // the wall
  EXPECT_FALSE(b.board.BlockFits(block, 3, 0));  // past the edge
  EXPECT_FALSE(b.board.BlockFits(block, -1, 0));
  SlidingCell unknown = block;
  unknown.blockType = 9;  // a type past the list fits nowhere
  EXPECT_FALSE(b.board.BlockFits(unknown, 0, 0));
}

TEST(SlidingBoard, AMoveShiftsTheWholeBlockThroughItsOwnCellsAndEmptiesWhatItLeft) {
  Board b({"AA...", "....."}, "0");
  b.board.At(0, 0)->cellFlags |= SLIDING_GOAL;
  ASSERT_TRUE(b.board.MoveBlock(1, 0, 1, 0));  // pressed on its second cell; it moves onto its own
  EXPECT_EQ(b.Text(), (std::vector<std::string>{".AA..", "....."}));
  for (INT c : {1, 2}) {
    const SlidingCell* cell = b.board.At(c, 0);
    EXPECT_EQ(cell->anchorColumn, 1);
    EXPECT_EQ(cell->anchorRow, 0);
    EXPECT_EQ(cell->blockType, 0);
  }
  // The cell left behind is empty in every field and loses the key flag, keeping the others.
  const SlidingCell* left = b.board.At(0, 0);
  EXPECT_EQ(left->tile, -1);
  EXPECT_EQ(left->anchorColumn, -1);
  EXPECT_EQ(left->anchorRow, -1);
  EXPECT_EQ(left->blockType, 0xFFFF);
  EXPECT_EQ(left->blockId, -1);
  EXPECT_EQ(left->cellFlags, SLIDING_GOAL);
  ASSERT_TRUE(b.board.MoveBlock(2, 0, 2, 0));
  EXPECT_EQ(b.Text(), (std::vector<std::string>{"...AA", "....."}));
  EXPECT_EQ(b.board.At(4, 0)->anchorColumn, 3);
}

TEST(SlidingBoard, AMoveOntoAnotherBlockOrOffTheBoardMovesNothing) {
  // Block a's cells disagree with its type: a third cell at (0, 1) that the type does not hold.
  Board b({"aa.b", "a..."}, "04");
  const std::vector<SlidingCell> before = b.board.Cells();
  EXPECT_FALSE(b.board.MoveBlock(0, 0, 2, 0));   // onto the wall
  EXPECT_FALSE(b.board.MoveBlock(0, 0, 0, 1));   // its stray cell would leave the board
  EXPECT_FALSE(b.board.MoveBlock(0, 0, 0, 0));   // no move
  EXPECT_FALSE(b.board.MoveBlock(2, 0, 1, 0));   // an empty cell
  EXPECT_FALSE(b.board.MoveBlock(-1, 0, 1, 0));  // off the board
  ASSERT_EQ(b.board.Cells().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(b.board.Cells()[i].tile, before[i].tile);
    EXPECT_EQ(b.board.Cells()[i].blockId, before[i].blockId);
  }
  EXPECT_TRUE(b.board.MoveBlock(0, 1, 1, 0));  // the whole block, its stray cell too
  EXPECT_EQ(b.Text(), (std::vector<std::string>{".aab", ".a.."}));
}

TEST(SlidingBoard, SolvedWhenKeyCellsCoverEveryGoalOfTheLayoutGiven) {
  // Goals: layout A's at the right edge of row 0, layout B's at (1, 1).
  Board b({"AA..", "...."}, "0");
  std::vector<SlidingCell> layoutA = b.board.Cells(), layoutB = b.board.Cells();
  layoutA[2].cellFlags |= SLIDING_GOAL;
  layoutA[3].cellFlags |= SLIDING_GOAL;
  layoutB[5].cellFlags |= SLIDING_GOAL;
  EXPECT_FALSE(b.board.IsSolved(layoutA));
  EXPECT_FALSE(b.board.IsSolved(layoutB));
  ASSERT_TRUE(b.board.MoveBlock(0, 0, 2, 0));
  EXPECT_TRUE(b.board.IsSolved(layoutA));
  EXPECT_FALSE(b.board.IsSolved(layoutB));  // B's goal is not A's
  // No goals at all: solved as it stands.
  EXPECT_TRUE(b.board.IsSolved(std::vector<SlidingCell>(8, kSlidingEmptyCell)));
  // A layout of another size never matches.
  EXPECT_FALSE(b.board.IsSolved(std::vector<SlidingCell>(3, kSlidingEmptyCell)));
}

TEST(SlidingBoard, AStaleKeyFlagOnAnEmptyCellCoversNoGoal) {
  // As an old profile may hold it: the key block has left (2, 0) but the cell kept its flag.
  Board b({"AA..", "...."}, "0");
  std::vector<SlidingCell> layout = b.board.Cells();
  layout[2].cellFlags |= SLIDING_GOAL;
  b.board.At(2, 0)->cellFlags = SLIDING_KEY;
  EXPECT_FALSE(b.board.IsSolved(layout));
}

TEST(SlidingBoard, CellsOfAFileStandOnTheBoardOrAreRefused) {
  const SlidingCell good = {1, 2, 3, 4, 7, SLIDING_KEY};
  EXPECT_TRUE(SlidingBoard::IsCellValid(good, 2, 3, 4, 5));
  EXPECT_TRUE(SlidingBoard::IsCellValid(SlidingCell{-9, 99, -1, 999, 0, 0xFFFF}, 2, 3, 4, 5));  // empty
  SlidingCell c = good;
  c.tile = 4;
  EXPECT_FALSE(SlidingBoard::IsCellValid(c, 2, 3, 4, 5));
  c = good;
  c.tile = -2;
  EXPECT_FALSE(SlidingBoard::IsCellValid(c, 2, 3, 4, 5));
  c = good;
  c.blockType = 5;
  EXPECT_FALSE(SlidingBoard::IsCellValid(c, 2, 3, 4, 5));
  c = good;
  c.anchorColumn = 2;
  EXPECT_FALSE(SlidingBoard::IsCellValid(c, 2, 3, 4, 5));
  c = good;
  c.anchorRow = -1;
  EXPECT_FALSE(SlidingBoard::IsCellValid(c, 2, 3, 4, 5));
}

}  // namespace
