// What the game shows in place of a text that its string tables do not hold.
#pragma once

#include "win32/Win32Types.h"

constexpr const WCHAR* kMissingString = u"MISSING STRING !!!";
constexpr const WCHAR* kMissingGameString = u"MISSING GAME STRING !!!";
