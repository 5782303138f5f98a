/*
 * Keeps the pieces in one row-major vector and changes them in steps that pass work on through
 * each cell's state. Deal and DropAndRefill leave pieces Moving, ChangeCellStates can settle them,
 * MarkMatches turns runs into Matched, and DropAndRefill fills the gaps, which may form new runs.
 * The caller drives this cycle. The run tests change nothing and ask about a piece imagined at a
 * place, so a move can be judged before SwapCells or a line shift carries it out. Configure
 * empties the board, so MarkMatches and DropAndRefill need an Allocate or Deal after it.
 */
#include "Match3Board.h"

#include <map>

#include "GameRandom.h"

void Match3Board::Configure(const Match3Rules& rules) {
  m_rules = rules;
  // The grid carries its own size; copying it here keeps hit tests and cell centres in step with
  // the cells.
  m_rules.grid.columns = rules.columns;
  m_rules.grid.rows = rules.rows;
  m_cells.clear();
}

void Match3Board::Allocate() {
  const size_t count = m_rules.columns > 0 && m_rules.rows > 0 ? size_t(m_rules.columns) * size_t(m_rules.rows) : 0;
  m_cells.assign(count, Match3Cell{});
}

DWORD Match3Board::Index(INT column, INT row) const {
  // Cell turns this value into null because it lies past the end of the vector, which holds for
  // boards of up to 65535 cells.
  if (column < 0 || row < 0 || column >= m_rules.columns || row >= m_rules.rows) return kMatch3NoCell;
  return DWORD(column) + DWORD(row) * DWORD(m_rules.columns);
}

WORD Match3Board::NextKind(WORD kind) const {
  if (m_rules.kindCount == 0) return m_rules.firstKind;
  // Counts from firstKind so that the wrap stays within the param's kinds: with firstKind 10 and 5
  // kinds, 14 gives 10 + (4 + 1) % 5 = 10. The test above keeps the modulo from dividing by zero.
  return WORD(m_rules.firstKind + (INT(kind) - INT(m_rules.firstKind) + 1) % INT(m_rules.kindCount));
}

WORD Match3Board::RandomKind() {
  return WORD(m_rules.firstKind + RandomChoice(m_pWorldData, m_rules.kindCount));
}

void Match3Board::Deal() {
  Allocate();
  const float h = m_rules.grid.cellHeight;
  for (INT r = 0; r < m_rules.rows; ++r) {
    for (INT c = 0; c < m_rules.columns; ++c) {
      WORD k = RandomKind();
      if (!NoRunToTheLeft(c, r, 2, k)) k = NextKind(k);
      if (!NoRunAbove(c, r, 2, k)) k = NextKind(k);
      // The left side is tested again because the step away from the run above may land on the
      // kind to the left. With a pair of 2 to the left and a pair of 1 above, a drawn 1 becomes 2
      // and then 3. From three kinds up this leaves no run; with two kinds one can remain.
      if (!NoRunToTheLeft(c, r, 2, k)) k = NextKind(k);
      Match3Cell* cell = At(c, r);
      cell->kind = k;
      cell->state = kMatch3Moving;
      // On 8 rows the top piece starts 8.5 cells above its place and the bottom one 1.5, so
      // starting heights in a column lie two cells apart and keep their order.
      cell->fallOffset = (float(m_rules.rows - r) + 0.5f) * h;
    }
  }
}

// ---- Run tests ----

bool Match3Board::NoRunToTheLeft(INT c, INT r, INT need, WORD k) const {
  // need only sets the width of the edge zone; the comparison below is with exactly two pieces.
  if (c < need) return true;
  const Match3Cell* a = At(c - 1, r);
  const Match3Cell* b = At(c - 2, r);
  return !(a && b && a->kind == k && b->kind == k);
}

bool Match3Board::NoRunAbove(INT c, INT r, INT need, WORD k) const {
  if (r < need) return true;
  const Match3Cell* a = At(c, r - 1);
  const Match3Cell* b = At(c, r - 2);
  return !(a && b && a->kind == k && b->kind == k);
}

INT Match3Board::CountSide(bool alongRow, INT c, INT r, INT s, INT need, WORD k, DWORD a, DWORD b,
                           INT step) const {
  const INT length = alongRow ? m_rules.columns : m_rules.rows;
  const INT start = alongRow ? c : r;
  INT count = 0;
  for (INT n = 1; n <= need; ++n) {
    // The line as it stands after the slide: its ends are where a run stops.
    const INT i = start + step * n;
    if (i < 0 || i >= length) break;
    // i is the place after the slide, and place is where that piece lies now. In a line of 6 with
    // s 2, place 2 reads the cell at 4. The reading wraps but i does not, so a run cannot continue
    // from one end of the line to the other.
    const INT place = MiniGameWrap(i + s, length);
    const DWORD index = alongRow ? Index(place, r) : Index(c, place);
    if (index == a || index == b) break;
    const Match3Cell* cell = Cell(index);
    if (!cell) break;
    // An unsettled piece neither counts nor ends the run, yet it uses up one of the need steps.
    if (cell->state != kMatch3Settled) continue;
    if (cell->kind != k) break;
    ++count;
  }
  return count;
}

bool Match3Board::RunThroughRow(INT c, INT r, INT s, INT need, WORD k, DWORD a, DWORD b) const {
  // The piece itself is not in the sum: with need 2, one equal piece on each side gives 1 + 1 and
  // so a run of three.
  return CountSide(true, c, r, s, need, k, a, b, -1) + CountSide(true, c, r, s, need, k, a, b, 1) >= need;
}

bool Match3Board::RunThroughColumn(INT c, INT r, INT s, INT need, WORD k, DWORD a, DWORD b) const {
  return CountSide(false, c, r, s, need, k, a, b, -1) + CountSide(false, c, r, s, need, k, a, b, 1) >= need;
}

bool Match3Board::MakesRun(INT c, INT r, INT need, WORD k, DWORD a, DWORD b) const {
  return RunThroughRow(c, r, 0, need, k, a, b) || RunThroughColumn(c, r, 0, need, k, a, b);
}

bool Match3Board::ShiftMakesRun(INT column, INT row, INT s, INT need) const {
  if (column == -1 && row == -1) return false;
  const bool shiftsColumn = column != -1;
  if (shiftsColumn ? (column < 0 || column >= m_rules.columns) : (row < 0 || row >= m_rules.rows)) return false;
  const INT length = shiftsColumn ? m_rules.rows : m_rules.columns;
  // The first pass looks along the slid line, the second across it. The crossing lines are read
  // with slide 0, since their cells beside the slid line stay where they are.
  for (int across = 0; across < 2; ++across) {
    for (INT i = 0; i < length; ++i) {
      const INT j = MiniGameWrap(i + s, length);
      const DWORD index = shiftsColumn ? Index(column, j) : Index(j, row);
      const Match3Cell* piece = Cell(index);
      if (!piece) continue;
      bool run;
      if (shiftsColumn) {
        run = across == 0 ? RunThroughColumn(column, i, s, need, piece->kind, index, kMatch3NoCell)
                          : RunThroughRow(column, i, 0, need, piece->kind, index, kMatch3NoCell);
      } else {
        run = across == 0 ? RunThroughRow(i, row, s, need, piece->kind, index, kMatch3NoCell)
                          : RunThroughColumn(i, row, 0, need, piece->kind, index, kMatch3NoCell);
      }
      if (run) return true;
    }
  }
  return false;
}

// ---- Board changes ----

DWORD Match3Board::ChangeCellStates(DWORD from, DWORD to) {
  DWORD count = 0;
  for (Match3Cell& cell : m_cells) {
    if (cell.state != from) continue;
    cell.state = to;
    cell.fallOffset = 0.0f;
    ++count;
  }
  return count;
}

// run counts the equal pieces after the first, so 2 means three in a row. In a line of four equal
// pieces the third marks three and the fourth adds itself, giving 4. Matched pieces keep their
// kind and still count in the column pass, so crossing runs are both found, while the shared piece
// is counted once.
DWORD Match3Board::MarkMatches() {
  DWORD count = 0;
  // One line: the cell of place p is at(p); runs of three or more become Matched.
  auto walk = [&](INT length, auto at) {
    WORD previous = kMatch3NoKind;
    INT run = 0;
    for (INT p = 0; p < length; ++p) {
      Match3Cell* cell = at(p);
      // A falling piece cuts the line, so equal pieces on both sides of it do not join.
      if (cell->state == kMatch3Moving) {
        previous = kMatch3NoKind;
        run = 0;
        continue;
      }
      if (cell->kind != previous) {
        previous = cell->kind;
        run = 0;
        continue;
      }
      if (++run < 2) continue;
      for (INT back = 0; back <= run; ++back) {
        Match3Cell* member = at(p - back);
        if (member->state == kMatch3Matched) continue;
        member->state = kMatch3Matched;
        ++count;
      }
    }
  };
  for (INT r = 0; r < m_rules.rows; ++r) walk(m_rules.columns, [&](INT c) { return At(c, r); });
  for (INT c = 0; c < m_rules.columns; ++c) walk(m_rules.rows, [&](INT r) { return At(c, r); });
  return count;
}

DWORD Match3Board::DropAndRefill() {
  const float h = m_rules.grid.cellHeight;
  DWORD moved = 0;
  for (INT c = 0; c < m_rules.columns; ++c) {
    INT target = m_rules.rows - 1;
    for (INT r = m_rules.rows - 1; r >= 0; --r) {
      Match3Cell* cell = At(c, r);
      if (cell->state != kMatch3Settled) continue;
      if (r != target) {
        cell->state = kMatch3Moving;
        cell->fallOffset = float(target - r) * h;
        // A swap rather than a copy: the vacated record rises to row r and is left for the refill.
        // In a column of 5 with rows 3 and 4 Matched, rows 2, 1 and 0 each drop two cells and the
        // Matched records end in rows 1 and 0.
        Match3Cell kept = *cell;
        *cell = *At(c, target);
        *At(c, target) = kept;
        ++moved;
      }
      --target;
    }
  }
  // Runs after gravity, because new pieces are Moving and gravity passes over them; filled
  // earlier, they would block nothing but leave settled pieces hanging above.
  for (INT c = 0; c < m_rules.columns; ++c) {
    INT counter = 0;
    for (INT r = m_rules.rows - 1; r >= 0; --r) {
      Match3Cell* cell = At(c, r);
      if (cell->state != kMatch3Matched) continue;
      ++counter;
      cell->state = kMatch3Moving;
      // Puts the start at row -counter whatever r is, so the new pieces of a column queue above
      // the board one cell apart, the lowest first.
      cell->fallOffset = float(counter + r) * h;
      cell->kind = RandomKind();
    }
  }
  return moved;
}

DWORD Match3Board::FindPossibleMove() {
  for (Match3Cell& cell : m_cells) cell.hint = 0;
  // The pair tests index m_cells directly and need a filled board.
  if (m_cells.empty()) return 0;
  DWORD count = 0;
  auto mark = [&](DWORD index) {
    Match3Cell* cell = Cell(index);
    if (cell && !cell->hint) {
      cell->hint = 1;
      ++count;
    }
  };
  const INT columns = m_rules.columns;
  const INT rows = m_rules.rows;
  const WORD flags = m_rules.playFlags;
  const bool slide = (flags & MATCH3_SLIDE) != 0;
  const bool oneCell = (flags & MATCH3_SLIDE_ONE_CELL) != 0;

  // Which run a pair's test looks for: either way (a swap), or across the line the pair lies on (a
  // slide of that line brings the one piece to the other's place).
  enum class Across { kEither, kColumn, kRow };
  auto runs = [&](INT c, INT r, WORD k, DWORD a, DWORD b, Across across) {
    if (across == Across::kColumn) return RunThroughColumn(c, r, 0, 2, k, a, b);
    if (across == Across::kRow) return RunThroughRow(c, r, 0, 2, k, a, b);
    return MakesRun(c, r, 2, k, a, b);
  };
  // B's kind at A's place marks B, A's kind at B's place marks A.
  auto pair = [&](INT ac, INT ar, INT bc, INT br, Across across) {
    const DWORD a = Index(ac, ar);
    const DWORD b = Index(bc, br);
    // Both places are given as ends because the piece leaves its old one. In a row 5 7 5, moving
    // the right 5 to the middle finds only one equal piece; without the end at b it would count
    // itself and report a run.
    if (runs(ac, ar, m_cells[b].kind, a, b, across)) mark(b);
    if (runs(bc, br, m_cells[a].kind, a, b, across)) mark(a);
  };

  if ((flags & MATCH3_SWAP_CELLS) || (slide && oneCell)) {
    for (INT c = 0; c + 1 < columns; ++c)
      for (INT r = 0; r < rows; ++r) pair(c, r, c + 1, r, Across::kEither);
    for (INT c = 0; c < columns; ++c)
      for (INT r = 0; r + 1 < rows; ++r) pair(c, r, c, r + 1, Across::kEither);
  }
  // A free slide can bring a piece to any place of its line, so every pair in the line is tried,
  // not just neighbours. Only the crossing line is tested, as the slide leaves the order along its
  // own line unchanged except at the ends.
  if (slide && !oneCell) {
    for (INT r = 0; r < rows; ++r)
      for (INT c = 0; c + 1 < columns; ++c)
        for (INT j = 1; c + j < columns; ++j) pair(c, r, c + j, r, Across::kColumn);
    for (INT c = 0; c < columns; ++c)
      for (INT r = 0; r + 1 < rows; ++r)
        for (INT j = 1; r + j < rows; ++j) pair(c, r, c, r + j, Across::kRow);
    auto same = [&](DWORD x, DWORD y, DWORD z) {
      return m_cells[x].kind == m_cells[y].kind && m_cells[y].kind == m_cells[z].kind;
    };
    // Sliding can join the two ends of a row: kinds 4 4 1 4 become 4 4 4 1. With three columns the
    // cells compared would be the whole row, which is a run already.
    if (columns > 3) {
      for (INT r = 0; r < rows; ++r) {
        const DWORD first = Index(0, r), second = Index(1, r);
        const DWORD last = Index(columns - 1, r), beforeLast = Index(columns - 2, r);
        if (same(last, first, second)) mark(last);
        if (same(first, last, beforeLast)) mark(first);
      }
    }
    if (rows > 3) {
      for (INT c = 0; c < columns; ++c) {
        const DWORD first = Index(c, 0), second = Index(c, 1);
        const DWORD last = Index(c, rows - 1), beforeLast = Index(c, rows - 2);
        if (same(last, first, second)) mark(last);
        if (same(first, last, beforeLast)) mark(first);
      }
    }
  }
  return count;
}

bool Match3Board::AreNeighbours(DWORD a, DWORD b) const {
  if (a >= m_cells.size() || b >= m_cells.size() || a == b) return false;
  const INT ca = ColumnOf(a), ra = RowOf(a), cb = ColumnOf(b), rb = RowOf(b);
  // Rows and columns are compared, not indices: on 8 columns cells 7 and 8 are adjacent numbers
  // but lie at opposite ends of two rows.
  return (ra == rb && (ca - cb == 1 || cb - ca == 1)) || (ca == cb && (ra - rb == 1 || rb - ra == 1));
}

bool Match3Board::SwapMakesRun(DWORD a, DWORD b) const {
  const Match3Cell* ca = Cell(a);
  const Match3Cell* cb = Cell(b);
  if (!ca || !cb || ca->kind == cb->kind) return false;
  return MakesRun(ColumnOf(a), RowOf(a), 2, cb->kind, a, b) || MakesRun(ColumnOf(b), RowOf(b), 2, ca->kind, a, b);
}

void Match3Board::SwapCells(DWORD a, DWORD b) {
  if (a >= m_cells.size() || b >= m_cells.size()) return;
  const Match3Cell kept = m_cells[a];
  m_cells[a] = m_cells[b];
  m_cells[b] = kept;
}

void Match3Board::ShiftColumn(INT column, INT n) {
  if (column < 0 || column >= m_rules.columns) return;
  std::vector<Match3Cell> line(size_t(m_rules.rows));
  // Built in a second vector because writing in place would overwrite pieces not yet moved. With 6
  // rows and n 2, row 3 goes to 1 and row 1 to 5, the same direction as s in ShiftMakesRun.
  for (INT i = 0; i < m_rules.rows; ++i) line[size_t(MiniGameWrap(i - n, m_rules.rows))] = *At(column, i);
  for (INT i = 0; i < m_rules.rows; ++i) *At(column, i) = line[size_t(i)];
}

void Match3Board::ShiftRow(INT row, INT n) {
  if (row < 0 || row >= m_rules.rows) return;
  std::vector<Match3Cell> line(size_t(m_rules.columns));
  for (INT i = 0; i < m_rules.columns; ++i) line[size_t(MiniGameWrap(i - n, m_rules.columns))] = *At(i, row);
  for (INT i = 0; i < m_rules.columns; ++i) *At(i, row) = line[size_t(i)];
}

WORD Match3Board::MostFrequentKind() const {
  std::map<WORD, DWORD> counts;
  for (const Match3Cell& cell : m_cells) ++counts[cell.kind];
  WORD best = kMatch3NoKind;
  DWORD bestCount = 0;
  // The map runs from the lowest kind up: a tie keeps the lower one.
  for (const auto& kc : counts) {
    if (kc.second > bestCount) {
      best = kc.first;
      bestCount = kc.second;
    }
  }
  return best;
}

// Takes cells in any state, and unlike MarkMatches also counts those already Matched.
DWORD Match3Board::MarkKind(WORD kind) {
  DWORD count = 0;
  for (Match3Cell& cell : m_cells) {
    if (cell.kind != kind) continue;
    cell.state = kMatch3Matched;
    ++count;
  }
  return count;
}
