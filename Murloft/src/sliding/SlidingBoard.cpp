/*
 * Keeps a grid of cells, row by row, and answers where a block may go. Configure sizes the grid
 * and must come before SetCells, which takes only a layout with the same number of cells.
 * GetMoveRange tries one anchor position after another through BlockFits, which works from the
 * block type's shape, while MoveBlock works from the cells that carry the block's id. IsSolved
 * compares the flags on the board with the goals of a layout passed in.
 */
#include "SlidingBoard.h"

void SlidingBoard::Configure(INT columns, INT rows, const std::vector<SlidingBlockType>* types) {
  // A negative side counts as 0, so the product below cannot turn into a huge size; the board is
  // then empty and At answers null everywhere.
  m_columns = columns > 0 ? columns : 0;
  m_rows = rows > 0 ? rows : 0;
  m_types = types;
  m_cells.assign(size_t(m_columns) * size_t(m_rows), kSlidingEmptyCell);
}

bool SlidingBoard::SetCells(const std::vector<SlidingCell>& layout) {
  if (layout.size() != m_cells.size()) return false;
  m_cells = layout;
  return true;
}

SlidingCell* SlidingBoard::At(INT column, INT row) {
  return OnBoard(column, row) ? &m_cells[size_t(column) + size_t(row) * size_t(m_columns)] : nullptr;
}

const SlidingCell* SlidingBoard::At(INT column, INT row) const {
  return OnBoard(column, row) ? &m_cells[size_t(column) + size_t(row) * size_t(m_columns)] : nullptr;
}

const SlidingBlockType* SlidingBoard::TypeOf(const SlidingCell& cell) const {
  // An empty cell carries type 0xFFFF, far past any list within kSlidingMaxBlockTypes, so it has
  // no type either.
  return m_types && cell.blockType < m_types->size() ? &(*m_types)[cell.blockType] : nullptr;
}

bool SlidingBoard::BlockFits(const SlidingCell& block, INT column, INT row) const {
  const SlidingBlockType* type = TypeOf(block);
  if (!type) return false;
  for (const SlidingBlockCell& d : type->cells) {
    const SlidingCell* cell = At(column + d.dx, row + d.dy);
    if (!cell) return false;
    // The block's own cells do not stand in its way: a block two cells wide moving one step right
    // overlaps the place it still holds.
    if (cell->tile != -1 && cell->blockId != block.blockId) return false;
  }
  return true;
}

SlidingRange SlidingBoard::GetMoveRange(INT column, INT row) const {
  SlidingRange range;
  const SlidingCell* cell = At(column, row);
  const SlidingBlockType* type = cell && cell->tile != -1 ? TypeOf(*cell) : nullptr;
  if (!type) return range;
  // The scan starts from the anchor, not from the pressed cell, because the shape's offsets count
  // from there; any cell of a block gives the same range.
  const INT ac = cell->anchorColumn, ar = cell->anchorRow;
  if (type->moves & SLIDING_HORIZONTAL) {
    // Stops at the first place that does not fit, so a block cannot jump over another. With the
    // anchor at column 3, fitting at 2 and 1 but not at 0, minX ends at -2.
    for (INT c = ac - 1; c >= 0 && BlockFits(*cell, c, ar); --c) --range.minX;
    for (INT c = ac + 1; c < m_columns && BlockFits(*cell, c, ar); ++c) ++range.maxX;
  }
  if (type->moves & SLIDING_VERTICAL) {
    for (INT r = ar - 1; r >= 0 && BlockFits(*cell, ac, r); --r) --range.minY;
    for (INT r = ar + 1; r < m_rows && BlockFits(*cell, ac, r); ++r) ++range.maxY;
  }
  return range;
}

bool SlidingBoard::MoveBlock(INT column, INT row, INT dc, INT dr) {
  const SlidingCell* pressed = At(column, row);
  if (!pressed || pressed->tile == -1 || (dc == 0 && dr == 0)) return false;
  const SHORT id = pressed->blockId;
  // All three passes read from this copy, since the moved block may land on cells it also leaves.
  const std::vector<SlidingCell> before = m_cells;
  // Every destination is checked before anything moves: cells that disagree with their type
  // could otherwise land off the board or on another block.
  for (INT r = 0; r < m_rows; ++r) {
    for (INT c = 0; c < m_columns; ++c) {
      const SlidingCell& cell = before[size_t(c) + size_t(r) * size_t(m_columns)];
      if (cell.tile == -1 || cell.blockId != id) continue;
      if (!OnBoard(c + dc, r + dr)) return false;
      const SlidingCell& target = before[size_t(c + dc) + size_t(r + dr) * size_t(m_columns)];
      if (target.tile != -1 && target.blockId != id) return false;
    }
  }
  for (INT r = 0; r < m_rows; ++r) {
    for (INT c = 0; c < m_columns; ++c) {
      const SlidingCell& cell = before[size_t(c) + size_t(r) * size_t(m_columns)];
      if (cell.tile == -1 || cell.blockId != id) continue;
      SlidingCell* left = At(c, r);
      // The key flag stays with the block, or a goal it left would still count as covered.
      const WORD flags = WORD(left->cellFlags & ~SLIDING_KEY);
      *left = kSlidingEmptyCell;
      // The other flags stay with the place, so a goal mark under the block survives its leaving.
      left->cellFlags = flags;
    }
  }
  // Landing waits until every old cell is emptied. In one pass, a block on columns 1 and 2 moving
  // right would write column 2 and then wipe it when its second cell left.
  for (INT r = 0; r < m_rows; ++r) {
    for (INT c = 0; c < m_columns; ++c) {
      const SlidingCell& cell = before[size_t(c) + size_t(r) * size_t(m_columns)];
      if (cell.tile == -1 || cell.blockId != id) continue;
      SlidingCell* target = At(c + dc, r + dr);
      *target = cell;
      // The anchor moves in every cell of the block; left behind, the next GetMoveRange would scan
      // from the old place.
      target->anchorColumn = SHORT(cell.anchorColumn + dc);
      target->anchorRow = SHORT(cell.anchorRow + dr);
    }
  }
  return true;
}

bool SlidingBoard::IsSolved(const std::vector<SlidingCell>& layout) const {
  if (layout.size() != m_cells.size()) return false;
  for (size_t i = 0; i < layout.size(); ++i) {
    if (!(layout[i].cellFlags & SLIDING_GOAL)) continue;
    if (m_cells[i].tile == -1 || !(m_cells[i].cellFlags & SLIDING_KEY)) return false;
  }
  return true;
}

bool SlidingBoard::IsCellValid(const SlidingCell& cell, INT columns, INT rows, UINT tiles, UINT types) {
  // The other fields of an empty cell are not looked at, since kSlidingEmptyCell itself holds an
  // anchor and a type that would fail the tests below.
  if (cell.tile == -1) return true;
  return cell.tile >= 0 && UINT(cell.tile) < tiles && cell.blockType < types && cell.anchorColumn >= 0 &&
         cell.anchorRow >= 0 && cell.anchorColumn < columns && cell.anchorRow < rows;
}
