// The text rules of the popup pages: the coded form of the control characters, the two ways of
// putting integers into a string-table format, and the tag block that may open a page.
#pragma once

#include <cstddef>

#include "EngineFwd.h"
#include "win32/Win32Types.h"

// A tag value holds at most this many characters.
constexpr size_t kPopupTagValueLength = 259;

// The coded form of an ASCII character is entry c of the strings' symbol table; the character
// itself without a table or past its end (the plain string mode).
class SymbolCoder {
 public:
  SymbolCoder(const WORD* symbols, DWORD count) : m_symbols(symbols), m_count(count) {}
  WCHAR Coded(WCHAR c) const { return m_symbols && c < m_count ? WCHAR(m_symbols[c]) : c; }
  // The digit a coded character stands for, or -1.
  int Digit(WCHAR coded) const;

 private:
  const WORD* m_symbols;
  DWORD m_count;
};

// The coder of the world's strings; the plain string mode's without a world or its strings.
SymbolCoder WorldSymbolCoder(const WorldData* worldData);

// The plain string mode: the format with each integer conversion (%d, %i or %u, with its flags,
// width and precision) given the next of the count arguments and "%%" a percent sign; any other
// conversion, and one past the last argument, stays as written. Cut to the capacity (characters,
// terminator included); returns the characters written before the terminator.
size_t FormatIntegers(WCHAR* out, size_t capacity, const WCHAR* format, const INT* args, UINT count);

// The indexed string mode: each coded '%' and the character after it become the next argument in
// coded decimal digits; once the arguments run out, and for a '%' that ends the format, the
// format is copied as it stands. Cut to the capacity; returns the characters written.
size_t FormatCodedIntegers(WCHAR* out, size_t capacity, const WCHAR* format, const INT* args, UINT count,
                           const SymbolCoder& coder);

// What the tag block of a page asks for. Numbers beyond 32 bits are held at the largest.
struct PageTags {
  bool hasLabel = false;
  DWORD labelNumber = 0;  // "L=": the label counted from 1
  bool hasArrow = false;
  DWORD arrowIndex = 0;  // "A=": the bubble's arrow look counted from 0
};

// A page that opens with a coded '\' has a tag block up to the next coded '\': its tags, split at
// coded ',', are "L=", "A=" and "S=" (read and dropped) followed by 1 to 259 coded digits, in any
// order; other tags and other values are skipped. A block that is never closed is no block.
// Returns where the page's text starts: past the block, or the page itself.
const WCHAR* ReadPageTags(const WCHAR* page, const SymbolCoder& coder, PageTags* tags);
