// The match-three board as the screen shows it: each cell's gem told apart by its colour, and a
// swap of two side-by-side gems that lines up three of a kind, found as a player finds one.
#pragma once

#include <vector>

#include "WindowImage.h"

// The kinds of the board's cells, row by row (0, 1, 2... in order of first appearance): cells
// whose middles have near colours are one kind. Empty when the box is not on the image.
std::vector<int> ReadBoardKinds(const WindowImage& image, const PixelBox& board, int columns, int rows);

// A swap of two neighbouring cells (indices row * columns + column) after which a row or column
// of three or more of one kind runs through one of them; false when there is none.
bool FindMatchingSwap(const std::vector<int>& kinds, int columns, int rows, int* first, int* second);
