/*
 * Keeps a jigsaw's cells and applies its moves. A position in m_cells is a place on the board,
 * counted row by row, and the cell's piece number tells which piece lies there. Reset sets size
 * and mechanics and must come first; Home restores the solved order, from which Scramble starts.
 * Moves exchange whole cells or alter one in place, so no piece is lost or doubled and IsSolved
 * can compare each number with its position.
 */
#include "JigsawBoard.h"

#include <utility>

#include "MiniGameCommon.h"

namespace {

// floor(next x range / 2^32): a draw spread over 0 to range - 1.
INT DrawBelow(DWORD draw, INT range) { return INT((unsigned long long)draw * (unsigned long long)range >> 32); }
// floor(next x 2^-30): one of four.
INT DrawFour(DWORD draw) { return INT(draw >> 30); }

}  // namespace

void JigsawBoard::Reset(INT columns, INT rows, SHORT blankPiece, WORD mechanics) {
  m_columns = columns > 0 ? columns : 0;
  m_rows = rows > 0 ? rows : 0;
  // A board above the limit becomes empty instead of being cut down.
  if (m_columns * m_rows > kJigsawMaxCells) m_columns = m_rows = 0;
  m_blankPiece = blankPiece;
  m_mechanics = mechanics;
  m_cells.assign(size_t(m_columns * m_rows), JigsawCell{});
  Home();
}

void JigsawBoard::Home() {
  // This also undoes turns, flips and drag marks.
  for (size_t i = 0; i < m_cells.size(); ++i) m_cells[i] = JigsawCell{SHORT(i), 0, 0, 0, 0};
}

bool JigsawBoard::HoldsBlank(INT index) const {
  const JigsawCell* cell = Cell(index);
  // A blank piece of -1 means the board has none.
  return cell && m_blankPiece != -1 && cell->piece == m_blankPiece;
}

bool JigsawBoard::IsSolved() const {
  for (INT i = 0; i < CellCount(); ++i) {
    // Once the other pieces are home, only its own place is left for the blank, and its turn or
    // flip does not matter. With -1 no position is skipped. An empty board counts as solved.
    if (i == m_blankPiece) continue;
    const JigsawCell& c = m_cells[size_t(i)];
    if (c.piece != i || c.flipped || c.rotation != 0) return false;
  }
  return true;
}

bool JigsawBoard::FindBlank(INT* column, INT* row) const {
  // On false the two outputs are left unwritten.
  if (m_blankPiece == -1) return false;
  for (INT c = 0; c < m_columns; ++c) {
    for (INT r = 0; r < m_rows; ++r) {
      if (At(c, r)->piece != m_blankPiece) continue;
      *column = c;
      *row = r;
      return true;
    }
  }
  return false;
}

BYTE JigsawBoard::NeighbourMask(INT column, INT row) const {
  BYTE mask = 0;
  if (m_blankPiece == -1 || !Contains(column, row)) return 0;
  // The edge tests come first so that At is asked only for cells on the board. A bit names the way
  // from this cell to the blank: cell (1, 1) with the blank at (1, 0) gets kJigsawTowardLowerRow.
  // There is one blank, so at most one bit is set.
  if (row > 0 && At(column, row - 1)->piece == m_blankPiece) mask |= kJigsawTowardLowerRow;
  if (row < m_rows - 1 && At(column, row + 1)->piece == m_blankPiece) mask |= kJigsawTowardHigherRow;
  if (column > 0 && At(column - 1, row)->piece == m_blankPiece) mask |= kJigsawTowardLowerColumn;
  if (column < m_columns - 1 && At(column + 1, row)->piece == m_blankPiece) mask |= kJigsawTowardHigherColumn;
  return mask;
}

// ---- Moves ----

void JigsawBoard::Exchange(INT a, INT b) {
  if (Cell(a) && Cell(b)) std::swap(m_cells[size_t(a)], m_cells[size_t(b)]);
}

bool JigsawBoard::SlideToBlank(INT column, INT row, INT* target) {
  if (!Contains(column, row) || m_blankPiece == -1) return false;
  const INT candidates[4][3] = {{column, row - 1, JIGSAW_VERTICAL},
                                {column, row + 1, JIGSAW_VERTICAL},
                                {column - 1, row, JIGSAW_HORIZONTAL},
                                {column + 1, row, JIGSAW_HORIZONTAL}};
  for (const auto& n : candidates) {
    // A neighbour counts only if the mechanics allow its direction, and Contains must pass before
    // At is dereferenced.
    if (!(m_mechanics & n[2]) || !Contains(n[0], n[1]) || At(n[0], n[1])->piece != m_blankPiece) continue;
    const INT to = Index(n[0], n[1]);
    Exchange(Index(column, row), to);
    if (target) *target = to;
    return true;
  }
  return false;
}

void JigsawBoard::Swap(INT a, INT b) { Exchange(a, b); }

void JigsawBoard::Rotate(INT cell) {
  // After 3 the rotation returns to 0, the value IsSolved asks for.
  if (JigsawCell* c = Cell(cell)) c->rotation = BYTE((c->rotation + 1) % 4);
}

void JigsawBoard::Flip(INT cell) {
  if (JigsawCell* c = Cell(cell)) c->flipped = c->flipped ? 0 : 1;
}

void JigsawBoard::ShiftColumn(INT column, INT n) {
  if (column < 0 || column >= m_columns || m_rows == 0) return;
  // The shifted line is built in a copy, because writing in place would overwrite cells still to
  // be read. The cell of row j goes to j + n, wrapped into the column.
  std::vector<JigsawCell> line(static_cast<size_t>(m_rows));
  for (INT j = 0; j < m_rows; ++j) line[size_t(MiniGameWrap(j + n, m_rows))] = *At(column, j);
  for (INT j = 0; j < m_rows; ++j) *At(column, j) = line[size_t(j)];
}

void JigsawBoard::ShiftRow(INT row, INT n) {
  if (row < 0 || row >= m_rows || m_columns == 0) return;
  std::vector<JigsawCell> line(static_cast<size_t>(m_columns));
  for (INT j = 0; j < m_columns; ++j) line[size_t(MiniGameWrap(j + n, m_columns))] = *At(j, row);
  for (INT j = 0; j < m_columns; ++j) *At(j, row) = line[size_t(j)];
}

// ---- Drags ----

void JigsawBoard::ClearDragFlags() {
  for (JigsawCell& c : m_cells) c.dragFlags = 0;
}

void JigsawBoard::FlagChain(const std::vector<INT>& cells, BYTE flag) {
  bool on = false;
  // The cells come in order from the board's edge to the dragged cell. Marking starts at the cell
  // next to the blank and runs on to the dragged one. In a row with the blank at column 1 and the
  // drag at 3, columns 2 and 3 are marked; without a blank on that side nothing is.
  for (INT i : cells) {
    const INT c = i % m_columns, r = i / m_columns;
    if (!on && (NeighbourMask(c, r) & flag)) on = true;
    if (on) m_cells[size_t(i)].dragFlags |= flag;
  }
}

void JigsawBoard::FlagDrag(INT column, INT row) {
  if (!Contains(column, row)) return;
  const BYTE mask = NeighbourMask(column, row);
  // Only the dragged cell is overwritten here, so marks from an earlier drag elsewhere remain
  // until ClearDragFlags.
  At(column, row)->dragFlags = mask;
  // A piece beside the blank moves alone and needs no chain.
  if (mask != 0) return;
  std::vector<INT> cells;
  // Four chains follow, one from each edge of the board, as the blank may lie on either side in
  // the column or the row.
  for (INT r = 0; r <= row; ++r) cells.push_back(Index(column, r));
  FlagChain(cells, kJigsawTowardLowerRow);
  cells.clear();
  for (INT r = m_rows - 1; r >= row; --r) cells.push_back(Index(column, r));
  FlagChain(cells, kJigsawTowardHigherRow);
  cells.clear();
  for (INT c = 0; c <= column; ++c) cells.push_back(Index(c, row));
  FlagChain(cells, kJigsawTowardLowerColumn);
  cells.clear();
  for (INT c = m_columns - 1; c >= column; --c) cells.push_back(Index(c, row));
  FlagChain(cells, kJigsawTowardHigherColumn);
}

bool JigsawBoard::ReleaseSlide(INT column, INT row, float dx, float dy, float w, float h) {
  INT bc, br;
  // Without a blank there is no line to slide along.
  if (!Contains(column, row) || !FindBlank(&bc, &br)) return false;
  const bool horizontal = (m_mechanics & JIGSAW_HORIZONTAL) != 0;
  const bool vertical = (m_mechanics & JIGSAW_VERTICAL) != 0;
  // The drag must go toward the blank and pass half a cell: with w at 60, a dx of -30 does nothing
  // and -31 slides.
  if (horizontal && row == br && dx < -w / 2.0f && column > bc) {
    // The blank is walked to the dragged cell one exchange at a time. With the blank at 1 and the
    // drag at 3, cells 2 and 1 are exchanged, then 3 and 2, so both pieces move one place and keep
    // their order. Starting from the far end would mix them up.
    for (INT c = bc + 1; c <= column; ++c) Exchange(Index(c, br), Index(c - 1, br));
    return true;
  }
  if (horizontal && row == br && dx > w / 2.0f && column < bc) {
    // The mirror case also starts next to the blank, so here the columns count down.
    for (INT c = bc - 1; c >= column; --c) Exchange(Index(c, br), Index(c + 1, br));
    return true;
  }
  if (vertical && column == bc && dy < -h / 2.0f && row > br) {
    for (INT r = br + 1; r <= row; ++r) Exchange(Index(bc, r), Index(bc, r - 1));
    return true;
  }
  if (vertical && column == bc && dy > h / 2.0f && row < br) {
    for (INT r = br - 1; r >= row; --r) Exchange(Index(bc, r), Index(bc, r + 1));
    return true;
  }
  return false;
}

// ---- Scramble ----

bool JigsawBoard::RandomMove(const RandomSource& next) {
  const INT count = CellCount();
  if (count == 0) return false;
  // A kind of move the mechanics do not allow costs another draw; the limit ends the search when
  // nothing fits.
  for (INT drawK = 0; drawK < kJigsawMaxRedraws; ++drawK) {
    const INT k = DrawFour(next());
    // Kind 0 serves both sliding and shifting. Sliding takes it when there is a blank, so shifting
    // is reached only without a blank or without JIGSAW_SLIDE.
    if (k == 0 && m_blankPiece != -1 && (m_mechanics & JIGSAW_SLIDE)) {
      INT bc, br;
      if (!FindBlank(&bc, &br)) continue;
      for (INT drawD = 0; drawD < kJigsawMaxRedraws; ++drawD) {
        const INT d = DrawFour(next());
        // Above, below, left, right of the blank.
        const INT step[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        const WORD needs = d < 2 ? JIGSAW_VERTICAL : JIGSAW_HORIZONTAL;
        const INT c = bc + step[d][0], r = br + step[d][1];
        // A direction that is not allowed or leaves the board is drawn again, while the blank
        // stays where it was found.
        if (!(m_mechanics & needs) || !Contains(c, r)) continue;
        Exchange(Index(bc, br), Index(c, r));
        return true;
      }
      return false;
    }
    if (k == 0 && (m_mechanics & JIGSAW_SHIFT)) {
      const INT d = DrawFour(next());
      // Two of the four values stand for columns and two for rows. A direction that is not allowed
      // goes back to drawing the kind of move as well.
      if (d <= 1) {
        if (!(m_mechanics & JIGSAW_VERTICAL)) continue;
        const INT column = DrawBelow(next(), m_columns);
        const INT n = DrawBelow(next(), m_columns - 1) + 1;
        ShiftColumn(column, n);
      } else {
        if (!(m_mechanics & JIGSAW_HORIZONTAL)) continue;
        const INT row = DrawBelow(next(), m_rows);
        const INT n = DrawBelow(next(), m_rows - 1) + 1;
        ShiftRow(row, n);
      }
      return true;
    }
    if (k == 1 && (m_mechanics & JIGSAW_SWAP)) {
      const INT a = DrawBelow(next(), count);
      for (INT drawB = 0; drawB < kJigsawMaxRedraws; ++drawB) {
        const INT b = DrawBelow(next(), count);
        // Exchanging a cell with itself would change nothing, so b is drawn again. A board of one
        // cell has no second cell and ends in false.
        if (b == a) continue;
        Exchange(a, b);
        return true;
      }
      return false;
    }
    if (k == 2 && (m_mechanics & JIGSAW_ROTATE)) {
      Rotate(DrawBelow(next(), count));
      return true;
    }
    if (k == 3 && (m_mechanics & JIGSAW_FLIP)) {
      Flip(DrawBelow(next(), count));
      return true;
    }
  }
  return false;
}

bool JigsawBoard::Scramble(INT moves, const RandomSource& next) {
  Home();
  // Without mechanics no move could change the board, so the solved order is accepted.
  if (m_mechanics == 0) return true;
  for (INT round = 0; round < kJigsawMaxScrambleRounds; ++round) {
    // Random moves can cancel each other out, so a board that is still solved gets another round.
    // The first round always runs, since Home has just put each piece in place.
    if (!IsSolved()) return true;
    for (INT i = 0; i < moves; ++i) RandomMove(next);
  }
  // The loop tests only before a round, so the outcome of the last one is checked here.
  return !IsSolved();
}
