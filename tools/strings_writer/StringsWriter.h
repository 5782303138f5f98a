// Builds the game's string files from UTF-8 text sources: one file per language and part, in the
// plain form (UCS-2 characters) and, with a charset, in the indexed form (codes of the multi-page
// font) with the symbol file that codes run-time text the same way.
//
// A text source holds one string per line, "<index> = <text>", indices counted from 0 without
// gaps; blank lines and lines whose first character is '#' are skipped. In a text, "\n" is a line
// feed, "\t" a tab, "\\" a backslash and "\uXXXX" the character XXXX (so "\u0020" is a leading
// blank); blanks after the '=' are skipped.
//
// A charset describes the font's pages, one line per page in page order: the page's language
// mask, then its characters in glyph order as items separated by blanks: "U+XXXX" one character,
// "U+XXXX-U+YYYY" a range, "\"text\"" the characters of a quoted text (escapes as above, "\""
// for a quote). A line that starts with '+' continues the page before. Code p x 256 + i is glyph
// i of page p. Glyph 0 of page 0 is reserved for U+0000 (the terminator), and a line feed or
// carriage return in the charset must keep its own code, which the text layout reads as such.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ToolFiles.h"

struct CharsetPage {
  uint32_t languageMask = 0;
  std::u16string characters;  // in glyph order, at most 256
};

// Source text to strings (UTF-8 to UCS-2); false with a message naming the line.
bool ParseStringSource(const std::string& text, std::vector<std::u16string>* strings, std::string* error);

// Charset text to pages; false with a message naming the line.
bool ParseCharsetText(const std::string& text, std::vector<CharsetPage>* pages, std::string* error);

// The page records of a multi-page font file (version 6); false for a damaged file.
bool ReadFontPages(const Bytes& font, std::vector<CharsetPage>* pages, std::string* error);

// The symbol table of the pages: entry c is the first code whose glyph is character c; characters
// of no page get 0xFFFF, a code no font has. The table ends with the highest character that has a
// glyph. False when the pages break the rules above.
bool BuildSymbolTable(const std::vector<CharsetPage>& pages, std::vector<uint16_t>* table, std::string* error);

// A string in font codes; false naming the first character that has no glyph.
bool EncodeIndexed(const std::u16string& text, const std::vector<uint16_t>& table, std::u16string* coded,
                   std::string* error);

// The smallest index width (1, 2 or 4) that holds every offset of the strings laid end to end.
int SmallestIndexWidth(const std::vector<std::u16string>& strings);

// A string file of the strings laid end to end, each ended by 0, with offsets of the given width
// (0: the smallest).
Bytes BuildStringFile(const std::vector<std::u16string>& strings, int indexWidth = 0);

// A string file from its raw fields, unchecked, so that tests can build damaged files.
Bytes BuildRawStringFile(uint8_t characterSize, const std::u16string& text, uint8_t indexWidth,
                         const std::vector<uint32_t>& offsets, uint32_t declaredTextLength, uint32_t declaredCount);

// The symbol file of a table: character size 2, T = the table's size, index width 2, 0 strings.
Bytes BuildSymbolFile(const std::vector<uint16_t>& table);

// The names of the files written for a source stem ("en", "en.commons"): "_strings.<stem>" with
// ".utf8.ucs2.raw", and ".utf8.indexed.ucs2.raw" when indexed.
std::string PlainStringFileName(const std::string& stem);
std::string IndexedStringFileName(const std::string& stem);
extern const char* const kSymbolTableFileName;

// Every "<code>[.<part>].txt" of sourceFolder into outputFolder: the plain files, and with pages
// the indexed files and the symbol file. The files of one language share the smallest width that
// holds all of their offsets. A language code outside the game's twelve is refused. The written
// names go into written.
bool WriteStringTables(const std::string& sourceFolder, const std::string& outputFolder,
                       const std::vector<CharsetPage>* pages, std::vector<std::string>* written, std::string* error);
