// Texture sizes written in file names ("menubar.256x64.png"), for pictures whose layout needs
// their size before they are loaded.
#pragma once

#include <cstddef>

#include "win32/Win32Types.h"

// A width and a height; (-1, -1) when unknown.
struct SizePair {
  INT width;
  INT height;
};

// The longest name read: longer names are refused.
constexpr size_t kSizedNameLimit = 259;

// The name is narrowed (the low byte of each character) and cut at its last dot; what follows the
// last dot of the rest must start with "<width>x<height>" in decimal digits (".%dx%d"; anything
// after the height is ignored). A name without them, a null name, one longer than
// kSizedNameLimit or a number past the INT range gives (-1, -1).
SizePair ParseSizeFromFileName(const WCHAR* fileName);
