// Wide (UTF-16) and 8-bit string helpers over zero-terminated strings. They keep no state; the
// ones that write into a caller's buffer take its capacity in characters and cut to fit.
#pragma once

#include <cstddef>

#include "win32/Win32Types.h"

// Length in bytes of an 8-bit string.
size_t StrLenA(const char* text);

// Length in characters of a wide string.
size_t StrLenW(const WCHAR* text);

// A new copy made with EngineAlloc (free it with EngineFree); null for null or out of memory.
WCHAR* StrDup(const WCHAR* text);

// Copies source into destination (capacity in characters, terminator included), cut to fit.
// Returns the number of characters copied; a null source copies an empty string.
size_t StrCopy(WCHAR* destination, size_t capacity, const WCHAR* source);

// 0 when both strings are equal character for character, 0x80000001 otherwise.
HRESULT StrCompare(const WCHAR* a, const WCHAR* b);

// 0 when both strings have the same length and are equal with ASCII letters compared without
// case (no other character is folded); 0x80000001 otherwise.
HRESULT StrCompareNoCase(const WCHAR* a, const WCHAR* b);

// Replaces the last occurrence of c with the terminator and returns where it stood; null when c
// does not occur (the string is left unchanged).
WCHAR* StrCutAtLast(WCHAR* text, WCHAR c);

// The last "." of the path when it follows the last "\\" and the last "/", dot included; an empty
// string otherwise and for a null path.
const WCHAR* GetFileExtension(const WCHAR* path);

// The part after the later of the last "\\" and the last "/"; the whole path when it has neither;
// null for null.
const WCHAR* GetFileName(const WCHAR* path);
WCHAR* GetFileName(WCHAR* path);

// Complements every character before the terminator, in place (names kept in the options file).
void StrInvertBits(WCHAR* text);

// Replaces every occurrence of from with to; returns how many were replaced.
int StrReplaceChar(WCHAR* text, WCHAR from, WCHAR to);

// Number of occurrences of c.
int StrCountChar(const WCHAR* text, WCHAR c);

// True when the string is not empty and holds only "+", "-" and the digits 0-9.
bool StrIsNumber(const WCHAR* text);

// Keeps the low byte of every character. Returns the number of bytes written before the
// terminating zero, cut to capacity - 1.
size_t WideToNarrow(const WCHAR* source, char* destination, size_t capacity);

// Widens every byte as an unsigned value (Latin-1). Returns the number of characters written
// before the terminator, cut to capacity - 1.
size_t NarrowToWide(const char* source, WCHAR* destination, size_t capacity);
