// The colours (ARGB) the game's components draw and tint with most.
#pragma once

#include "win32/Win32Types.h"

constexpr DWORD kOpaqueWhite = 0xFFFFFFFF;
constexpr DWORD kOpaqueBlack = 0xFF000000;

// The alpha byte of a share from 0 to 1: 0 at or below 0 (and for a NaN), 255 at or above 1, else
// the share of 255 cut to a whole number.
inline BYTE AlphaByte(float alpha) {
  if (!(alpha > 0.0f)) return 0;
  return alpha >= 1.0f ? BYTE(255) : BYTE(alpha * 255.0f);
}
