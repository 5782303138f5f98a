// The rules of the match-three board without drawing, sound or world: the cells of a board of
// columns x rows pieces, dealing without runs, the run tests (straight and through a slid line),
// matching, gravity and refill, the search for pieces that can make a run, swaps, line shifts and
// the SOLVE action's choice of a kind. Random draws come from the world's generator.
#pragma once

#include <vector>

#include "C3DMath.h"
#include "EngineFwd.h"
#include "MiniGameCommon.h"
#include "win32/Win32Types.h"

// Play flags of a param.
constexpr WORD MATCH3_SLIDE = 0x01;           // rows and columns slide cyclically
constexpr WORD MATCH3_SLIDE_ONE_CELL = 0x02;  // with MATCH3_SLIDE: a slide moves one cell at most
constexpr WORD MATCH3_SWAP_CELLS = 0x04;      // neighbouring pieces swap

// Cell states.
constexpr DWORD kMatch3Moving = 0;   // still falling: its fall offset is drawn
constexpr DWORD kMatch3Settled = 1;
constexpr DWORD kMatch3Matched = 2;  // vanishing; a new piece takes its place at the refill

// No kind, and no cell for the run tests' exclusions.
constexpr WORD kMatch3NoKind = 0xFFFF;
constexpr DWORD kMatch3NoCell = 0xFFFF;

// One cell, as the profile stores it (16 bytes).
struct Match3Cell {
  float fallOffset;  // how far above its cell the piece still is, board units; 0 at rest
  WORD kind;
  WORD reserved;
  DWORD state;  // kMatch3Moving, kMatch3Settled, kMatch3Matched
  BYTE hint;    // moving this piece can make a run
  BYTE reserved2[3];
};

// What a param gives the board: its size and kinds, its play flags and where it lies.
struct Match3Rules {
  INT columns = 0;
  INT rows = 0;
  WORD firstKind = 0;
  WORD kindCount = 0;
  WORD playFlags = 0;
  MiniGameGrid grid = {};  // the cells' rectangle in board space (columns and rows as above)
};

class Match3Board {
 public:
  // Draws come from the world data's generator (CRandom).
  explicit Match3Board(WorldData* worldData) : m_pWorldData(worldData) {}

  // The rules of the param; the cells are dropped until the next Deal or Allocate.
  void Configure(const Match3Rules& rules);
  const Match3Rules& Rules() const { return m_rules; }
  const MiniGameGrid& Grid() const { return m_rules.grid; }
  INT Columns() const { return m_rules.columns; }
  INT Rows() const { return m_rules.rows; }
  DWORD CellCount() const { return DWORD(m_cells.size()); }
  bool HasCells() const { return !m_cells.empty(); }

  // columns x rows zeroed cells.
  void Allocate();
  // A new deal: row by row from the top, each cell a random kind that, where it can, makes no run
  // of three with the two to its left or the two above it; every piece Moving from
  // (rows - r + 0.5) cells above its row.
  void Deal();

  // Null outside the board.
  Match3Cell* Cell(DWORD index) { return index < m_cells.size() ? &m_cells[index] : nullptr; }
  const Match3Cell* Cell(DWORD index) const { return index < m_cells.size() ? &m_cells[index] : nullptr; }
  Match3Cell* At(INT column, INT row) { return Cell(Index(column, row)); }
  const Match3Cell* At(INT column, INT row) const { return Cell(Index(column, row)); }
  std::vector<Match3Cell>& Cells() { return m_cells; }
  const std::vector<Match3Cell>& Cells() const { return m_cells; }
  // column + row x columns (kMatch3NoCell outside the board).
  DWORD Index(INT column, INT row) const;
  INT ColumnOf(DWORD index) const { return m_rules.columns > 0 ? INT(index % DWORD(m_rules.columns)) : 0; }
  INT RowOf(DWORD index) const { return m_rules.columns > 0 ? INT(index / DWORD(m_rules.columns)) : 0; }
  Vector3 Centre(INT column, INT row) const { return MiniGameCellCentre(m_rules.grid, column, row); }
  Vector3 CentreOf(DWORD index) const { return Centre(ColumnOf(index), RowOf(index)); }
  // The cell strictly inside which the board point lies.
  bool CellAtPoint(float x, float y, INT* column, INT* row) const {
    return MiniGameHitCell(m_rules.grid, x, y, column, row);
  }
  // One step along the param's kinds, back to the first after the last.
  WORD NextKind(WORD kind) const;
  // A random kind of the param.
  WORD RandomKind();

  // ---- Run tests ----
  // No two pieces of kind k directly to the left of (c, r) (or above it); always true within need
  // cells of the edge. Kinds only, whatever the states.
  bool NoRunToTheLeft(INT c, INT r, INT need, WORD k) const;
  bool NoRunAbove(INT c, INT r, INT need, WORD k) const;
  // Whether a piece of kind k at column c of row r would stand in a run of need + 1, with the row
  // read as it stands after a cyclic slide by s (the piece at place i is the one now at
  // (i + s) mod columns; s 0 for none): up to need places to each side, ending at the line's ends
  // and at cell a or b, passing over pieces that are not Settled, counting pieces of kind k.
  bool RunThroughRow(INT c, INT r, INT s, INT need, WORD k, DWORD a, DWORD b) const;
  bool RunThroughColumn(INT c, INT r, INT s, INT need, WORD k, DWORD a, DWORD b) const;
  bool MakesRun(INT c, INT r, INT need, WORD k, DWORD a, DWORD b) const;
  // Whether sliding the column (row -1) or the row (column -1) by s places (positive toward the
  // lower indices) puts a piece into a run of need + 1 along the line or across it.
  bool ShiftMakesRun(INT column, INT row, INT s, INT need) const;

  // ---- Board changes ----
  // Every cell in state from gets state to and fall offset 0; how many.
  DWORD ChangeCellStates(DWORD from, DWORD to);
  // Rows from the top, then columns from the left: every run of three or more equal pieces becomes
  // Matched. The pieces newly matched.
  DWORD MarkMatches();
  // Gravity, column by column (settled pieces fall onto the lowest free places, Moving with their
  // drop as fall offset), then a random new piece in every Matched cell, falling in from above the
  // board. The pieces moved by gravity.
  DWORD DropAndRefill();
  // Sets the hint byte of every piece a move could bring into a run (swaps of neighbours; whole
  // line slides and their wrap-around pairs with MATCH3_SLIDE alone). How many are set.
  DWORD FindPossibleMove();
  // Neighbours in a row or a column (no diagonal).
  bool AreNeighbours(DWORD a, DWORD b) const;
  // Whether swapping a and b makes a run at either place (their kinds differing).
  bool SwapMakesRun(DWORD a, DWORD b) const;
  void SwapCells(DWORD a, DWORD b);
  // Whole records move: column piece at row i goes to row (i - n) mod rows; row piece at column i
  // to column (i - n) mod columns.
  void ShiftColumn(INT column, INT n);
  void ShiftRow(INT row, INT n);
  // The kind most cells hold (the lowest on a tie); kMatch3NoKind without cells.
  WORD MostFrequentKind() const;
  // Every cell of the kind becomes Matched; how many.
  DWORD MarkKind(WORD kind);

 private:
  // One side of a run test along a line: up to need places from p in steps of step.
  INT CountSide(bool alongRow, INT c, INT r, INT s, INT need, WORD k, DWORD a, DWORD b, INT step) const;

  WorldData* m_pWorldData;
  Match3Rules m_rules;
  std::vector<Match3Cell> m_cells;
};
