// The colours (ARGB) the game's components draw and tint with most.
#pragma once

#include "win32/Win32Types.h"

constexpr DWORD kOpaqueWhite = 0xFFFFFFFF;
constexpr DWORD kOpaqueBlack = 0xFF000000;
