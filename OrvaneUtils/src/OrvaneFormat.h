// The wide sprintf of the engine. It follows the wide-printf rules of the system the game was
// written for: %s and %ls are wide strings, %S and %hs narrow ones; %c is a wide character, %C and
// %hc narrow ones. Narrow text is widened byte by byte (Latin-1).
//
// Supported: flags "-+ #0", width and precision (also "*"), the sizes hh h l ll L z j t I I32 I64
// and the conversions d i u o x X f F e E g G a A c C s S p %. %n writes nothing.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "win32/Win32Types.h"

// Formats into buffer, whose capacity is given in characters (terminator included); longer output
// is cut to fit. Returns the number of characters written before the terminator.
int FormatString(WCHAR* buffer, size_t capacity, const WCHAR* format, ...);
int FormatStringV(WCHAR* buffer, size_t capacity, const WCHAR* format, va_list args);
