// The match-three board's rules on their own, with a seeded generator: deals, the run tests,
// matching, gravity and refill, the search for moves, line shifts and the SOLVE choice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CRandom.h"
#include "Match3Board.h"
#include "WorldData.h"

namespace {

class BoardTest : public testing::Test {
 protected:
  void SetUp() override { wd_.reset(new WorldData()); }

  // A board of the given size and kinds with 10 x 10 cells at the origin.
  Match3Board& Make(INT columns, INT rows, WORD kinds, WORD flags = MATCH3_SWAP_CELLS, WORD first = 0) {
    board_.reset(new Match3Board(wd_.get()));
    Match3Rules rules;
    rules.columns = columns;
    rules.rows = rows;
    rules.kindCount = kinds;
    rules.firstKind = first;
    rules.playFlags = flags;
    rules.grid = MiniGameGrid{0.0f, 0.0f, 10.0f, 10.0f, columns, rows};
    board_->Configure(rules);
    board_->Allocate();
    return *board_;
  }
  // Settled pieces row by row, one digit a kind; '.' a Matched cell of kind 9.
  Match3Board& Set(const std::vector<std::string>& rows, WORD kinds = 5, WORD flags = MATCH3_SWAP_CELLS) {
    Match3Board& b = Make(INT(rows[0].size()), INT(rows.size()), kinds, flags);
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        Match3Cell* cell = b.At(INT(c), INT(r));
        cell->kind = rows[r][c] == '.' ? 9 : WORD(rows[r][c] - '0');
        cell->state = rows[r][c] == '.' ? kMatch3Matched : kMatch3Settled;
      }
    }
    return b;
  }
  // The kinds row by row, '.' for a Matched cell.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (INT r = 0; r < board_->Rows(); ++r) {
      std::string row;
      for (INT c = 0; c < board_->Columns(); ++c) {
        const Match3Cell* cell = board_->At(c, r);
        row += cell->state == kMatch3Matched ? '.' : char('0' + cell->kind);
      }
      out.push_back(row);
    }
    return out;
  }
  // The hint bytes row by row ('h' set, '-' not).
  std::vector<std::string> Hints() const {
    std::vector<std::string> out;
    for (INT r = 0; r < board_->Rows(); ++r) {
      std::string row;
      for (INT c = 0; c < board_->Columns(); ++c) row += board_->At(c, r)->hint ? 'h' : '-';
      out.push_back(row);
    }
    return out;
  }
  // Whether three equal kinds stand in a row or a column anywhere.
  bool HasRun() const {
    for (INT r = 0; r < board_->Rows(); ++r)
      for (INT c = 0; c < board_->Columns(); ++c) {
        const WORD k = board_->At(c, r)->kind;
        if (c + 2 < board_->Columns() && board_->At(c + 1, r)->kind == k && board_->At(c + 2, r)->kind == k) return true;
        if (r + 2 < board_->Rows() && board_->At(c, r + 1)->kind == k && board_->At(c, r + 2)->kind == k) return true;
      }
    return false;
  }

  std::unique_ptr<WorldData> wd_;
  std::unique_ptr<Match3Board> board_;
};

TEST_F(BoardTest, DealsOfThreeOrMoreKindsHoldNoRunAndFallFromAboveTheBoard) {
  for (WORD kinds : {WORD(3), WORD(5)}) {
    for (DWORD seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::to_string(kinds) + " kinds, seed " + std::to_string(seed));
      CRandom::Seed(wd_.get(), seed);
      Match3Board& b = Make(8, 8, kinds, MATCH3_SWAP_CELLS, 2);
      b.Deal();
      EXPECT_FALSE(HasRun());
      for (INT r = 0; r < 8; ++r) {
        for (INT c = 0; c < 8; ++c) {
          const Match3Cell* cell = b.At(c, r);
          EXPECT_GE(cell->kind, 2);
          EXPECT_LT(cell->kind, 2 + kinds);
          EXPECT_EQ(cell->state, kMatch3Moving);
          EXPECT_FLOAT_EQ(cell->fallOffset, (8 - r + 0.5f) * 10.0f);
        }
      }
    }
  }
  // Two kinds cannot always avoid a run.
  bool anyRun = false;
  for (DWORD seed = 1; seed <= 20 && !anyRun; ++seed) {
    CRandom::Seed(wd_.get(), seed);
    Make(8, 8, 2).Deal();
    anyRun = HasRun();
  }
  EXPECT_TRUE(anyRun);
}

TEST_F(BoardTest, TheSameSeedDealsTheSameBoard) {
  CRandom::Seed(wd_.get(), 77);
  Make(6, 5, 4).Deal();
  const std::vector<std::string> first = Kinds();
  CRandom::Seed(wd_.get(), 77);
  Make(6, 5, 4).Deal();
  EXPECT_EQ(Kinds(), first);
}

TEST_F(BoardTest, MarkMatchesMarksEveryRunOnceAndCountsTheNewlyMatched) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    DWORD count;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"three", {"11123", "23412", "34123"}, 3, {"...23", "23412", "34123"}},
      {"four", {"21111", "23412", "34123"}, 4, {"2....", "23412", "34123"}},
      {"five", {"11111", "23412", "34123"}, 5, {".....", "23412", "34123"}},
      {"L", {"14223", "14312", "11123"}, 5, {".4223", ".4312", "...23"}},
      {"T", {"22234", "32143", "42331"}, 5, {"...34", "3.143", "4.331"}},
      {"two runs", {"11123", "23412", "34440"}, 6, {"...23", "23412", "3...0"}},
      {"none", {"11213", "23412", "34123"}, 0, {"11213", "23412", "34123"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(c.rows);
    EXPECT_EQ(board_->MarkMatches(), c.count);
    EXPECT_EQ(Kinds(), c.after);
    // Marked cells are not counted again.
    EXPECT_EQ(board_->MarkMatches(), 0u);
  }
}

TEST_F(BoardTest, GravityDropsSettledPiecesAndRefillFallsInFromAboveWithHintsTravelling) {
  Match3Board& b = Set({"12", ".3", "4.", ".5"});
  b.At(0, 0)->hint = 1;
  CRandom::Seed(wd_.get(), 5);
  // Column 0: 4 falls one row and 1 two rows; column 1: 3 and 2 fall one row, 5 stays.
  EXPECT_EQ(b.DropAndRefill(), 4u);
  const Match3Cell* one = b.At(0, 2);
  EXPECT_EQ(one->kind, 1);
  EXPECT_EQ(one->hint, 1);
  EXPECT_EQ(one->state, kMatch3Moving);
  EXPECT_FLOAT_EQ(one->fallOffset, 20.0f);
  EXPECT_EQ(b.At(0, 3)->kind, 4);
  EXPECT_FLOAT_EQ(b.At(0, 3)->fallOffset, 10.0f);
  EXPECT_EQ(b.At(1, 3)->kind, 5);
  EXPECT_EQ(b.At(1, 3)->state, kMatch3Settled);
  EXPECT_EQ(b.At(1, 2)->kind, 3);
  EXPECT_FLOAT_EQ(b.At(1, 2)->fallOffset, 10.0f);
  EXPECT_EQ(b.At(1, 1)->kind, 2);
  EXPECT_FLOAT_EQ(b.At(1, 1)->fallOffset, 10.0f);
  // New pieces fall from just above the board, as many cells as their column lost.
  for (INT r = 0; r < 2; ++r) {
    EXPECT_EQ(b.At(0, r)->state, kMatch3Moving);
    EXPECT_FLOAT_EQ(b.At(0, r)->fallOffset, 20.0f);
    EXPECT_LT(b.At(0, r)->kind, 5);
  }
  EXPECT_EQ(b.At(1, 0)->state, kMatch3Moving);
  EXPECT_FLOAT_EQ(b.At(1, 0)->fallOffset, 10.0f);
  EXPECT_EQ(b.ChangeCellStates(kMatch3Moving, kMatch3Settled), 7u);
  EXPECT_FLOAT_EQ(b.At(0, 2)->fallOffset, 0.0f);
  EXPECT_EQ(b.At(0, 2)->state, kMatch3Settled);
}

TEST_F(BoardTest, SwapSearchMarksThePiecesThatCanMakeARun) {
  Set({"11213",
       "23432",
       "34120"});
  // The 1 at (3, 0) swapped into (2, 0) completes 1 1 1.
  EXPECT_GT(board_->FindPossibleMove(), 0u);
  EXPECT_EQ(board_->At(3, 0)->hint, 1);
  EXPECT_TRUE(board_->SwapMakesRun(board_->Index(2, 0), board_->Index(3, 0)));
  EXPECT_FALSE(board_->SwapMakesRun(board_->Index(0, 0), board_->Index(1, 0)));  // same kinds
  EXPECT_FALSE(board_->SwapMakesRun(board_->Index(0, 2), board_->Index(0, 1)));
  EXPECT_TRUE(board_->AreNeighbours(board_->Index(2, 0), board_->Index(2, 1)));
  EXPECT_FALSE(board_->AreNeighbours(board_->Index(2, 0), board_->Index(3, 1)));
  EXPECT_FALSE(board_->AreNeighbours(board_->Index(4, 0), board_->Index(0, 1)));

  // A checkerboard of four kinds offers no swap.
  Set({"1234", "3412", "1234", "3412"});
  EXPECT_EQ(board_->FindPossibleMove(), 0u);
  EXPECT_EQ(Hints(), (std::vector<std::string>{"----", "----", "----", "----"}));
}

TEST_F(BoardTest, SlideSearchLooksAlongWholeLinesAndAcrossTheWrap) {
  // A row slide can bring the 1 of (3, 2) under the two 1s of column 0.
  Set({"1230", "1204", "3401", "2342"}, 5, MATCH3_SLIDE);
  board_->FindPossibleMove();
  EXPECT_EQ(board_->At(3, 2)->hint, 1);
  // Only the wrap pairs mark (3, 0): it and the row's first two are 1s; likewise (0, 3) of column 0.
  Set({"1141", "2302", "3023", "0230"}, 5, MATCH3_SLIDE);
  board_->FindPossibleMove();
  EXPECT_EQ(board_->At(3, 0)->hint, 1);
  EXPECT_EQ(board_->At(0, 0)->hint, 0);
  Set({"1230", "1302", "4023", "1231"}, 5, MATCH3_SLIDE);
  board_->FindPossibleMove();
  EXPECT_EQ(board_->At(0, 3)->hint, 1);
  // A line of three has no wrap pairs.
  Set({"111", "234", "340"}, 5, MATCH3_SLIDE);
  board_->FindPossibleMove();
  EXPECT_EQ(board_->At(2, 0)->hint, 0);
  EXPECT_EQ(board_->At(0, 0)->hint, 0);
}

TEST_F(BoardTest, ShiftMakesRunReadsTheLineAsItStandsAfterTheSlide) {
  // Row 0 slid left by 4 reads 3 1 1 1 0 2: a run across the place where the row wraps, found the
  // same for the same slide to the right by 2; slid left by 1 it reads 1 0 2 3 1 1.
  Match3Board& b = Set({"110231", "234104", "342013"}, 5, MATCH3_SLIDE);
  EXPECT_TRUE(b.ShiftMakesRun(-1, 0, 4, 2));
  EXPECT_TRUE(b.ShiftMakesRun(-1, 0, -2, 2));
  EXPECT_FALSE(b.ShiftMakesRun(-1, 0, 1, 2));
  EXPECT_FALSE(b.ShiftMakesRun(-1, 0, 0, 2));
  EXPECT_FALSE(b.ShiftMakesRun(-1, -1, 1, 2));
  b.ShiftRow(0, 4);
  EXPECT_EQ(Kinds()[0], "311102");

  // Column 0 slid down by one puts its 1 between nothing in its column but before the 1 1 of row 1.
  Match3Board& c = Set({"1230", "2110", "3402"}, 5, MATCH3_SLIDE);
  EXPECT_TRUE(c.ShiftMakesRun(0, -1, -1, 2));
  EXPECT_FALSE(c.ShiftMakesRun(0, -1, 1, 2));
}

TEST_F(BoardTest, ShiftsMoveWholeRecordsAndSolveChoosesTheMostFrequentKind) {
  Match3Board& b = Set({"123", "456", "789"}, 10);
  b.At(1, 0)->hint = 1;
  b.ShiftColumn(1, 1);  // row i to row i - 1
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"153", "486", "729"}));
  EXPECT_EQ(b.At(1, 2)->hint, 1);
  b.ShiftRow(2, -1);  // column i to column i + 1
  EXPECT_EQ(Kinds()[2], "972");

  Set({"1221", "3311"});
  EXPECT_EQ(board_->MostFrequentKind(), 1);
  EXPECT_EQ(board_->MarkKind(1), 4u);
  Set({"2233"});
  EXPECT_EQ(board_->MostFrequentKind(), 2);  // a tie keeps the lower kind
  Make(2, 2, 3);
  board_->Cells().clear();
  EXPECT_EQ(board_->MostFrequentKind(), kMatch3NoKind);
}

TEST_F(BoardTest, RunTestsStopAtExcludedCellsAndPassOverMovingPieces) {
  Match3Board& b = Set({"1102"});
  EXPECT_TRUE(b.RunThroughRow(2, 0, 0, 2, 1, kMatch3NoCell, kMatch3NoCell));
  EXPECT_FALSE(b.RunThroughRow(2, 0, 0, 2, 1, b.Index(1, 0), kMatch3NoCell));
  // A moving piece is passed over: only (0, 0) lies within two places to the left.
  b.At(1, 0)->state = kMatch3Moving;
  EXPECT_FALSE(b.RunThroughRow(2, 0, 0, 2, 1, kMatch3NoCell, kMatch3NoCell));
  EXPECT_TRUE(b.NoRunToTheLeft(1, 0, 2, 1));
  EXPECT_FALSE(b.NoRunToTheLeft(2, 0, 2, 1));
  EXPECT_EQ(b.NextKind(4), 0);
  EXPECT_EQ(b.NextKind(2), 3);
}

}  // namespace
