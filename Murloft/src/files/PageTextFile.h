// The text files of the credits and the legal pages: string files whose entries are the page's
// lines. The credits are read as one text, entries joined by line feeds; the legal page as a list
// of entries, each a plain line or a link line (its first character the link symbol).
//
// Layout, little-endian: u8 character size (2), u32 text units n, u8 index width (2), u32 entry
// count m, n UTF-16 units, m u16 offsets (entry i starts at unit offset i).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "EngineFwd.h"
#include "win32/Win32Types.h"

// The most units a page text holds, and the buffers that hold one with its terminator.
constexpr size_t kPageTextLength = 4096;
constexpr size_t kPageTextCapacity = kPageTextLength + 1;
// The line feed the pages' texts break their lines with, in both string forms.
constexpr WCHAR kPageLineFeed = u'\n';

// How a page text reading ended.
enum class PageTextResult { kRead, kMissingHeader, kBadCharacterSize, kTooBig, kShortText };

// The whole text of a page file from the stream's position into out (capacity units, at least 1):
// every terminator between entries and every break symbol becomes a line feed; the last
// terminator ends the text. A text of 0 units reads as empty, and so does one whose index width
// is not 2. A text longer than kPageTextLength or than out can hold is refused with nothing
// read; the offsets are not read. out is always ended.
PageTextResult ReadPageText(CStream* stream, WCHAR* out, size_t capacity, WCHAR breakSymbol);

// One entry of a legal text file as it is shown.
struct PageEntry {
  bool link = false;    // its first character was the link symbol, which is dropped
  std::u16string text;  // break symbols made line feeds, at most kPageTextLength units
};

// Every entry of a legal text file from the stream's position, in order. The character size and
// the index width must be 2, and the text and the offsets must fit in the bytes left: else
// 0x80000001 with entries left empty. An offset not below the text's length names no entry.
HRESULT ReadPageEntries(CStream* stream, WCHAR linkSymbol, WCHAR breakSymbol,
                        std::vector<PageEntry>* entries);
