// The picture-grid puzzle's board without its drawing: a grid of cells each holding one piece of
// the picture (turned over or not, in quarter turns), the moves the mechanics allow, the scramble
// of random moves, the pieces that follow a drag and the test for the solved picture.
#pragma once

#include <functional>
#include <vector>

#include "win32/Win32Types.h"

// The param's mechanics word.
constexpr WORD JIGSAW_SLIDE = 0x01;
constexpr WORD JIGSAW_HORIZONTAL = 0x02;
constexpr WORD JIGSAW_VERTICAL = 0x04;
constexpr WORD JIGSAW_SHIFT = 0x08;
constexpr WORD JIGSAW_SWAP = 0x10;
constexpr WORD JIGSAW_ROTATE = 0x20;
constexpr WORD JIGSAW_FLIP = 0x40;

// The pieces that follow a drag: toward the lower row, the higher row, the lower column, the
// higher column (also a cell's neighbour mask: where the blank lies next to it).
constexpr BYTE kJigsawTowardLowerRow = 1;
constexpr BYTE kJigsawTowardHigherRow = 2;
constexpr BYTE kJigsawTowardLowerColumn = 4;
constexpr BYTE kJigsawTowardHigherColumn = 8;

// Draws of one random choice (the move's kind, a slide's direction, a swap's second cell) before
// the move is given up: a param whose mechanics cannot act would draw for ever.
constexpr INT kJigsawMaxRedraws = 64;
// Rounds of shuffleMoves moves while the board is still solved, before play starts on it as it is.
constexpr INT kJigsawMaxScrambleRounds = 16;
// The most cells a board may have: piece numbers are signed 16-bit.
constexpr INT kJigsawMaxCells = 32767;

struct JigsawCell {
  SHORT piece;     // piece k shows picture column k mod columns, row k div columns; it belongs in cell k
  BYTE flipped;    // 0 front, else back
  BYTE rotation;   // quarter turns 0-3
  BYTE dragFlags;  // kJigsawToward... bits of the current drag
  BYTE spare;
};

class JigsawBoard {
 public:
  // The 32-bit random draws the scramble takes (CRandom::Next on the game).
  using RandomSource = std::function<DWORD()>;

  // A new board of columns x rows cells, each piece home.
  void Reset(INT columns, INT rows, SHORT blankPiece, WORD mechanics);
  // Every piece home, not turned over, not rotated.
  void Home();

  INT Columns() const { return m_columns; }
  INT Rows() const { return m_rows; }
  INT CellCount() const { return m_columns * m_rows; }
  WORD Mechanics() const { return m_mechanics; }
  INT Index(INT column, INT row) const { return column + row * m_columns; }
  bool Contains(INT column, INT row) const { return column >= 0 && column < m_columns && row >= 0 && row < m_rows; }
  JigsawCell* Cell(INT index) { return index >= 0 && index < CellCount() ? &m_cells[size_t(index)] : nullptr; }
  const JigsawCell* Cell(INT index) const { return index >= 0 && index < CellCount() ? &m_cells[size_t(index)] : nullptr; }
  JigsawCell* At(INT column, INT row) { return Contains(column, row) ? Cell(Index(column, row)) : nullptr; }
  const JigsawCell* At(INT column, INT row) const { return Contains(column, row) ? Cell(Index(column, row)) : nullptr; }
  std::vector<JigsawCell>& Cells() { return m_cells; }
  const std::vector<JigsawCell>& Cells() const { return m_cells; }
  bool HoldsBlank(INT index) const;

  // Every cell but cell number blankPiece holds its own piece, front up and unrotated.
  bool IsSolved() const;
  // The blank's cell, scanning columns outer and rows inner; false when the blank is not on the board.
  bool FindBlank(INT* column, INT* row) const;
  // Where the blank lies next to cell (column, row), as kJigsawToward... bits.
  BYTE NeighbourMask(INT column, INT row) const;

  // ---- Moves (no animation: the screen adds it) ----
  // The neighbour holding the blank, vertical ones first, as the mechanics allow: the two cells
  // exchange and the target's index is given back. False when no neighbour holds the blank.
  bool SlideToBlank(INT column, INT row, INT* target);
  void Swap(INT a, INT b);
  void Rotate(INT cell);
  void Flip(INT cell);
  // Cyclic shifts: the piece of row j goes to row (j + n) mod rows, of column j to (j + n) mod columns.
  void ShiftColumn(INT column, INT n);
  void ShiftRow(INT row, INT n);

  // ---- Drags ----
  void ClearDragFlags();
  // The pieces that follow a press on cell (column, row) in slide mode: the pressed one toward a
  // blank beside it, else the chains that run from the blank's neighbour to the pressed cell.
  void FlagDrag(INT column, INT row);
  // The release of a slide drag of the pressed cell by (dx, dy) board units on cells of w x h: the
  // pieces between the blank and the pressed cell move one cell toward the blank when the drag goes
  // past half a cell toward it along the blank's line. True when they moved.
  bool ReleaseSlide(INT column, INT row, float dx, float dy, float w, float h);

  // ---- Scramble ----
  // The board dealt home and scrambled: while it is solved (and the mechanics are not 0), rounds of
  // moves random moves, each drawn from next. False when it was still solved after
  // kJigsawMaxScrambleRounds rounds (the board is left as it is).
  bool Scramble(INT moves, const RandomSource& next);
  // One random move; false when its draws reached kJigsawMaxRedraws and it was given up.
  bool RandomMove(const RandomSource& next);

 private:
  void Exchange(INT a, INT b);
  // The flag given to a chain of cells, from the first whose neighbour mask has the flag to the
  // pressed cell, in the order of the cells given.
  void FlagChain(const std::vector<INT>& cells, BYTE flag);

  INT m_columns = 0;
  INT m_rows = 0;
  SHORT m_blankPiece = -1;
  WORD m_mechanics = 0;
  std::vector<JigsawCell> m_cells;
};
