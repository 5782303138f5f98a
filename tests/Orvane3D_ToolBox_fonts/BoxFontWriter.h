// A small TrueType font written byte by byte: every character from first to last is a filled box
// whose width grows with its code, on 1000 units to the em. It is the seed of the TrueType fuzz
// target and a font the tests can open without a font package.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> MakeBoxFont(uint16_t first, uint16_t last);
