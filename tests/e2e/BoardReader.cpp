/*
 * Turns a picture of the board into small integers, then searches those integers for a move.
 * ReadBoardKinds averages the middle of each cell and groups the averages by colour distance;
 * FindMatchingSwap takes such a row-by-row list, tries swaps on a copy and reports the first that
 * gives a run. The integers only say which cells are alike, and two readings may number the same
 * colour differently, since the numbers follow the order of appearance.
 */
#include "BoardReader.h"

#include <cstdlib>
#include <utility>

namespace {

struct Colour {
  double r = 0, g = 0, b = 0;
};

// The mean colour of the cell's middle fifth, away from its neighbours and the selection frame.
Colour MiddleOf(const WindowImage& image, int x0, int y0, int x1, int y1) {
  const int w = x1 - x0, h = y1 - y0;
  Colour c;
  int n = 0;
  // A cell 50 pixels wide from x0 = 100 is sampled at x = 120 to 129. A side of 1 or 3 pixels
  // rounds to an empty range, which leaves n at 0 and the colour black.
  for (int y = y0 + 2 * h / 5; y < y0 + 3 * h / 5; ++y)
    for (int x = x0 + 2 * w / 5; x < x0 + 3 * w / 5; ++x) {
      const uint32_t p = image.At(x, y);
      c.r += (p >> 16) & 0xFF, c.g += (p >> 8) & 0xFF, c.b += p & 0xFF;
      ++n;
    }
  if (n) c.r /= n, c.g /= n, c.b /= n;
  return c;
}

double Distance(const Colour& a, const Colour& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A run of three or more of the cell's kind through the cell, along its row or its column.
bool RunThrough(const std::vector<int>& k, int columns, int rows, int cell) {
  const int x = cell % columns, y = cell / columns, kind = k[size_t(cell)];
  int left = x, right = x, up = y, down = y;
  while (left > 0 && k[size_t(y * columns + left - 1)] == kind) --left;
  while (right + 1 < columns && k[size_t(y * columns + right + 1)] == kind) ++right;
  while (up > 0 && k[size_t((up - 1) * columns + x)] == kind) --up;
  while (down + 1 < rows && k[size_t((down + 1) * columns + x)] == kind) ++down;
  // Both ends are inclusive, so columns 2 to 4 differ by 2 and hold three cells.
  return right - left >= 2 || down - up >= 2;
}

}  // namespace

std::vector<int> ReadBoardKinds(const WindowImage& image, const PixelBox& board, int columns, int rows) {
  std::vector<int> kinds;
  if (columns <= 0 || rows <= 0 || board.x0 < 0 || board.y0 < 0 || board.x1 > image.Width() ||
      board.y1 > image.Height() || board.Width() < columns || board.Height() < rows)
    return kinds;
  std::vector<Colour> seen;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Each edge is worked out from the whole box, so rounding does not add up: 100 pixels in 3
      // columns split at 33 and 66, and the last cell still ends at 100.
      const Colour middle = MiddleOf(image, board.x0 + board.Width() * c / columns, board.y0 + board.Height() * r / rows,
                                     board.x0 + board.Width() * (c + 1) / columns,
                                     board.y0 + board.Height() * (r + 1) / rows);
      int kind = -1;
      // Each kind is represented by the first colour seen of it, and the earliest kind near enough
      // wins.
      for (size_t i = 0; i < seen.size() && kind < 0; ++i)
        if (Distance(seen[i], middle) < 60) kind = int(i);
      if (kind < 0) {
        kind = int(seen.size());
        seen.push_back(middle);
      }
      kinds.push_back(kind);
    }
  return kinds;
}

bool FindMatchingSwap(const std::vector<int>& kinds, int columns, int rows, int* first, int* second) {
  if (columns <= 0 || rows <= 0 || kinds.size() != size_t(columns) * size_t(rows)) return false;
  std::vector<int> k = kinds;
  for (int cell = 0; cell < columns * rows; ++cell) {
    // Only the right and lower neighbours are tried, so each pair comes up once.
    const int neighbours[2] = {cell % columns + 1 < columns ? cell + 1 : -1, cell / columns + 1 < rows ? cell + columns : -1};
    for (int other : neighbours) {
      // Swapping equal kinds changes nothing, and a run already on the board would pass for the
      // swap's work.
      if (other < 0 || k[size_t(cell)] == k[size_t(other)]) continue;
      std::swap(k[size_t(cell)], k[size_t(other)]);
      const bool matches = RunThrough(k, columns, rows, cell) || RunThrough(k, columns, rows, other);
      // Undone before the result is used, so that the next pair starts from the given board.
      std::swap(k[size_t(cell)], k[size_t(other)]);
      if (matches) {
        *first = cell;
        *second = other;
        return true;
      }
    }
  }
  return false;
}
