// The rules of the sliding-block board without drawing, sound or world: a grid of cells on which
// blocks of any shape lie, where a block fits, how far it can slide along its row or column, the
// checked move of a whole block, and whether the key blocks cover every goal of a layout.
#pragma once

#include <vector>

#include "LevelFieldLimits.h"
#include "win32/Win32Types.h"

// Cell flags.
constexpr WORD SLIDING_GOAL = 0x4000;  // goal cell (read from the layout)
constexpr WORD SLIDING_KEY = 0x8000;   // cell of a key block
// Block type moves.
constexpr BYTE SLIDING_HORIZONTAL = 1;  // slides along its row
constexpr BYTE SLIDING_VERTICAL = 2;    // slides along its column

// Bounds of what a level file or a profile may hold: board and tile map sides, block types, and
// the cells of one block type.
constexpr UINT kSlidingMaxSide = kMaxBoardSide;
constexpr UINT kSlidingMaxBlockTypes = 256;
constexpr UINT kSlidingMaxTypeCells = 256;
// The bytes of a cell (level file, profile) and of a block type's cell in the level file.
constexpr size_t kSlidingCellBytes = 12;
constexpr size_t kSlidingTypeCellBytes = 12;

// One board cell, as the level file and the profile hold it (12 bytes).
struct SlidingCell {
  SHORT anchorColumn;  // the block's anchor, the same in every cell of a block
  SHORT anchorRow;
  SHORT tile;          // tile drawn here; -1 an empty cell
  WORD blockType;      // index into the param's block types
  SHORT blockId;       // cells of equal id form one block
  WORD cellFlags;      // SLIDING_GOAL, SLIDING_KEY
};

// An empty cell as a block leaves it (its flags are the caller's).
constexpr SlidingCell kSlidingEmptyCell = {-1, -1, -1, 0xFFFF, -1, 0};

struct SlidingBlockCell {
  SHORT dx, dy;  // offset from the anchor
};

struct SlidingBlockType {
  std::vector<SlidingBlockCell> cells;
  BYTE moves = 0;  // SLIDING_HORIZONTAL, SLIDING_VERTICAL
};

// How far a block can slide, in whole cells: toward lower columns and rows (0 or negative) and
// toward higher ones (0 or positive).
struct SlidingRange {
  INT minX = 0, maxX = 0;
  INT minY = 0, maxY = 0;
};

class SlidingBoard {
 public:
  // A board of columns x rows cells, all empty, and the block types of its param (kept by
  // reference: they outlive the board's use).
  void Configure(INT columns, INT rows, const std::vector<SlidingBlockType>* types);
  INT Columns() const { return m_columns; }
  INT Rows() const { return m_rows; }
  DWORD CellCount() const { return DWORD(m_cells.size()); }
  // The cells replaced by a copy of a layout of the board's size (false, nothing changed, for
  // another size).
  bool SetCells(const std::vector<SlidingCell>& layout);
  std::vector<SlidingCell>& Cells() { return m_cells; }
  const std::vector<SlidingCell>& Cells() const { return m_cells; }
  // Null outside the board.
  SlidingCell* At(INT column, INT row);
  const SlidingCell* At(INT column, INT row) const;
  bool OnBoard(INT column, INT row) const { return column >= 0 && row >= 0 && column < m_columns && row < m_rows; }
  // The block type of a cell; null for a type past the list.
  const SlidingBlockType* TypeOf(const SlidingCell& cell) const;

  // Whether the block of that cell fits with its anchor at (column, row): every cell of its type
  // lies on the board, empty or of the same block. A type without cells fits everywhere; a type
  // past the list nowhere.
  bool BlockFits(const SlidingCell& block, INT column, INT row) const;
  // How far the block of the cell can slide along the axes its type allows, scanning the anchor
  // away from its place while the block fits. Nothing for an empty cell or one off the board.
  SlidingRange GetMoveRange(INT column, INT row) const;
  // Moves the whole block of the cell by (dc, dr): every cell of the block (not empty, its id)
  // leaves its place, emptied with its key flag cleared, and lands moved with its anchor shifted.
  // Nothing moves (false) when a destination is off the board or held by another block, for an
  // empty cell or a move of (0, 0).
  bool MoveBlock(INT column, INT row, INT dc, INT dr);
  // Whether every cell that the layout marks a goal holds a key block's cell (not empty, key flag
  // set). True for a layout without goals; false for a layout of another size.
  bool IsSolved(const std::vector<SlidingCell>& layout) const;

  // Whether a cell of a level file or profile may stand on a board of that size with that many
  // tiles and block types: an empty cell always; else its tile among the tiles, its type among
  // the types and its anchor on the board.
  static bool IsCellValid(const SlidingCell& cell, INT columns, INT rows, UINT tiles, UINT types);

 private:
  INT m_columns = 0;
  INT m_rows = 0;
  const std::vector<SlidingBlockType>* m_types = nullptr;
  std::vector<SlidingCell> m_cells;
};
