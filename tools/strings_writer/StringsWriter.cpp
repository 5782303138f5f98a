/*
 * Turns numbered text sources into binary string tables and, when charset pages are given, into
 * second tables whose characters are glyph codes. WriteStringTables drives it: it parses the
 * sources, builds the symbol table from the pages, and only then starts to write, so a bad source
 * or charset leaves no new table behind. Pages come from ParseCharsetText or ReadFontPages, and
 * their order matters, since a glyph's code is made from its page number and its place in the
 * page. The parsers report failure by returning false with a message, to which their callers add
 * the line or file.
 */
#include "StringsWriter.h"

#include <algorithm>
#include <filesystem>
#include <map>

const char* const kSymbolTableFileName = "_symbols.utf8.indexed.ucs2.raw";

namespace {

// Marks the characters without a glyph in the symbol table; EncodeIndexed refuses a text that uses
// one.
constexpr uint16_t kNoGlyph = 0xFFFF;
constexpr size_t kGlyphsPerPage = 256;
const char* const kLanguageCodes[] = {"en", "fr", "es", "de", "it", "jp", "ch", "ko", "ru", "nl", "pt", "sv"};

// Writes the low 16 bits as four digits, zeros included: 0x41 becomes "U+0041".
std::string Hex4(uint32_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) s += digits[(value >> shift) & 0xF];
  return s;
}

std::string LineError(size_t line, const std::string& message) { return "line " + std::to_string(line) + ": " + message; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One UTF-8 character of text at *i, as a UCS-2 character; false for a bad sequence or a
// character beyond U+FFFF.
bool DecodeUtf8(const std::string& text, size_t* i, char16_t* out, std::string* error) {
  // The high bits of the first byte tell how many bytes the character takes. *i must be inside the
  // text, and it moves on only when the whole character was good.
  const unsigned char c = static_cast<unsigned char>(text[*i]);
  uint32_t value = 0;
  size_t length = 0;
  if (c < 0x80) {
    value = c;
    length = 1;
  } else if ((c & 0xE0) == 0xC0) {
    value = c & 0x1F;
    length = 2;
  } else if ((c & 0xF0) == 0xE0) {
    value = c & 0x0F;
    length = 3;
  } else if ((c & 0xF8) == 0xF0) {
    *error = "a character beyond U+FFFF cannot be stored in UCS-2";
    return false;
  } else {
    *error = "bad UTF-8";
    return false;
  }
  if (*i + length > text.size()) {
    *error = "bad UTF-8";
    return false;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char d = static_cast<unsigned char>(text[*i + k]);
    if ((d & 0xC0) != 0x80) {
      *error = "bad UTF-8";
      return false;
    }
    // Each further byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    value = (value << 6) | (d & 0x3F);
  }
  // The smallest value that needs each length, indexed by length. It turns away overlong forms
  // such as C0 80, which would decode to 0; surrogates are refused because UCS-2 holds a character
  // in one unit.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800};
  if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF)) {
    *error = "bad UTF-8";
    return false;
  }
  *i += length;
  *out = char16_t(value);
  return true;
}

// The text from *i to the end of the line (or to an unescaped quote when quoted), with its
// escapes, into out; *i ends after it (after the quote when quoted).
bool DecodeText(const std::string& line, size_t* i, bool quoted, std::u16string* out, std::string* error) {
  while (*i < line.size()) {
    char c = line[*i];
    if (quoted && c == '"') {
      ++*i;
      return true;
    }
    if (c != '\\') {
      char16_t ch;
      if (!DecodeUtf8(line, i, &ch, error)) return false;
      *out += ch;
      continue;
    }
    if (*i + 1 >= line.size()) {
      *error = "a backslash ends the line";
      return false;
    }
    char e = line[*i + 1];
    *i += 2;
    // An escaped quote is known only inside quoted text; elsewhere a plain quote is an ordinary
    // character and needs no escape.
    if (e == 'n') {
      *out += u'\n';
    } else if (e == 't') {
      *out += u'\t';
    } else if (e == '\\') {
      *out += u'\\';
    } else if (e == '"' && quoted) {
      *out += u'"';
    } else if (e == 'u') {
      uint32_t value = 0;
      for (int k = 0; k < 4; ++k) {
        int h = *i < line.size() ? HexValue(line[*i]) : -1;
        if (h < 0) {
          *error = "\\u needs four hexadecimal digits";
          return false;
        }
        value = value * 16 + uint32_t(h);
        ++*i;
      }
      // Zero is refused because it ends a string in the written table, where it would cut the text
      // short.
      if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
        *error = "\\u" + Hex4(value).substr(2) + " is no character of a text";
        return false;
      }
      *out += char16_t(value);
    } else {
      *error = std::string("unknown escape \\") + e;
      return false;
    }
  }
  if (quoted) {
    *error = "the quoted text does not end";
    return false;
  }
  return true;
}

// The lines of a text without their line ends; a leading byte-order mark is dropped.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // The <= gives an empty last line after a final line end ("a\n" yields "a" and ""), and one
  // empty line for an empty text. The parsers skip such lines, and line numbers stay right.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A '#' starts a comment in the first column only; after leading blanks it does not. An empty line
// counts as blank, so callers may read line[0] of a line that was not skipped.
bool IsSkipped(const std::string& line) {
  if (!line.empty() && line[0] == '#') return true;
  return std::all_of(line.begin(), line.end(), IsBlank);
}

// "U+XXXX" at line[*i] (one to four hexadecimal digits).
bool ParseCodePoint(const std::string& line, size_t* i, char16_t* out) {
  if (line.compare(*i, 2, "U+") != 0 && line.compare(*i, 2, "u+") != 0) return false;
  size_t k = *i + 2;
  uint32_t value = 0;
  int digits = 0;
  // Up to five digits are read although four are allowed, so that U+12345 is refused as too long
  // rather than taken as U+1234 with a stray 5. *i stays put on failure.
  while (k < line.size() && HexValue(line[k]) >= 0 && digits < 5) {
    value = value * 16 + uint32_t(HexValue(line[k]));
    ++k;
    ++digits;
  }
  if (digits == 0 || digits > 4) return false;
  *i = k;
  *out = char16_t(value);
  return true;
}

// Appends the items of one line to the page, starting at i. Because it adds to what the page
// already holds, a continuation line can use it too, and the limit of 256 is checked against the
// page as a whole.
bool ParseCharsetItems(const std::string& line, size_t i, CharsetPage* page, std::string* error) {
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      ++i;
      std::u16string text;
      if (!DecodeText(line, &i, true, &text, error)) return false;
      page->characters += text;
      continue;
    }
    char16_t first, last;
    if (!ParseCodePoint(line, &i, &first)) {
      *error = "expected U+XXXX, U+XXXX-U+YYYY or a quoted text";
      return false;
    }
    last = first;
    if (i < line.size() && line[i] == '-') {
      ++i;
      if (!ParseCodePoint(line, &i, &last) || last < first) {
        *error = "bad range";
        return false;
      }
    }
    if (i < line.size() && !IsBlank(line[i])) {
      *error = "expected a blank after a character item";
      return false;
    }
    // The counter is wider than char16_t because a range ending at U+FFFF would otherwise wrap to
    // 0 and never finish.
    for (uint32_t c = first; c <= last; ++c) page->characters += char16_t(c);
  }
  if (page->characters.size() > kGlyphsPerPage) {
    *error = "a page holds at most 256 characters";
    return false;
  }
  return true;
}

void AppendLE(Bytes* bytes, uint32_t value, int size) {
  for (int k = 0; k < size; ++k) bytes->push_back(uint8_t(value >> (8 * k)));
}

// Reads up to four bytes; the caller must have checked that they lie inside the buffer.
uint32_t ReadLE(const Bytes& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int k = 0; k < size; ++k) value |= uint32_t(bytes[at + size_t(k)]) << (8 * k);
  return value;
}

bool IsGameLanguage(const std::string& code) {
  for (const char* known : kLanguageCodes) {
    if (code == known) return true;
  }
  return false;
}

}  // namespace

// Collects the strings in a map ordered by index, so the source may list them in any order; the
// gaps are looked for afterwards. An empty source gives no strings and succeeds.
bool ParseStringSource(const std::string& text, std::vector<std::u16string>* strings, std::string* error) {
  std::map<unsigned long, std::u16string> byIndex;
  std::vector<std::string> lines = SplitLines(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (IsSkipped(line)) continue;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // At most nine digits are taken, which keeps the index below 1000000000 and within an unsigned
    // long of 32 bits; a tenth digit is an error.
    size_t digits = i;
    unsigned long index = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - digits < 9) index = index * 10 + (line[i++] - '0');
    if (i == digits || (i < line.size() && line[i] >= '0' && line[i] <= '9')) {
      *error = LineError(n + 1, "expected \"<index> = <text>\"");
      return false;
    }
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '=') {
      *error = LineError(n + 1, "expected '=' after the index");
      return false;
    }
    ++i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::u16string value;
    std::string message;
    if (!DecodeText(line, &i, false, &value, &message)) {
      *error = LineError(n + 1, message);
      return false;
    }
    if (!byIndex.emplace(index, value).second) {
      *error = LineError(n + 1, "string " + std::to_string(index) + " is given twice");
      return false;
    }
  }
  strings->clear();
  for (const auto& entry : byIndex) {
    // The keys come in rising order, so the first one that differs from the count so far shows a
    // gap: with 0, 1 and 3, string 2 is reported missing.
    if (entry.first != strings->size()) {
      *error = "string " + std::to_string(strings->size()) + " is missing";
      return false;
    }
    strings->push_back(entry.second);
  }
  return true;
}

// Each line that is not skipped starts a page with its language mask, or with '+' in the first
// column continues the page before. Pages are numbered by the order of their lines, so moving a
// line changes the glyph codes.
bool ParseCharsetText(const std::string& text, std::vector<CharsetPage>* pages, std::string* error) {
  pages->clear();
  std::vector<std::string> lines = SplitLines(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (IsSkipped(line)) continue;
    std::string message;
    if (line[0] == '+') {
      if (pages->empty()) {
        *error = LineError(n + 1, "no page to continue");
        return false;
      }
      if (!ParseCharsetItems(line, 1, &pages->back(), &message)) {
        *error = LineError(n + 1, message);
        return false;
      }
      continue;
    }
    size_t i = 0;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    std::string maskText = line.substr(0, i);
    CharsetPage page;
    char* end = nullptr;
    // Base 0 takes the mask as decimal, as hexadecimal with 0x, or as octal with a leading 0: 31,
    // 0x1F and 037 are the same. A number too big for strtoull comes back as its largest value and
    // fails the 32-bit check.
    unsigned long long mask = std::strtoull(maskText.c_str(), &end, 0);
    if (maskText.empty() || *end != 0 || mask > 0xFFFFFFFFull) {
      *error = LineError(n + 1, "expected the page's language mask first");
      return false;
    }
    page.languageMask = uint32_t(mask);
    if (!ParseCharsetItems(line, i, &page, &message)) {
      *error = LineError(n + 1, message);
      return false;
    }
    pages->push_back(page);
  }
  return true;
}

// Reads the language mask and characters of each page from a font. The header takes 10 bytes, with
// the version at 0 and the page count at 2; each page has a 12-byte record, with the mask at 0 and
// the character count at 8, followed by two bytes a character. Bytes after the last page are
// ignored.
bool ReadFontPages(const Bytes& font, std::vector<CharsetPage>* pages, std::string* error) {
  pages->clear();
  if (font.size() < 10 || ReadLE(font, 0, 2) != 6) {
    *error = "not a multi-page font file of version 6";
    return false;
  }
  uint32_t count = ReadLE(font, 2, 4);
  size_t at = 10;
  for (uint32_t p = 0; p < count; ++p) {
    // at never passes the end of the font, so the subtraction cannot wrap below zero.
    if (font.size() - at < 12) {
      *error = "the font file ends inside its page records";
      return false;
    }
    CharsetPage page;
    page.languageMask = ReadLE(font, at, 4);
    uint32_t n = ReadLE(font, at + 8, 4);
    at += 12;
    // Dividing what is left, rather than doubling n, keeps a huge count from overflowing: 7 bytes
    // left hold 3 characters.
    if ((font.size() - at) / 2 < n) {
      *error = "the font file ends inside its page records";
      return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
      // Characters past 256 are dropped, but at still steps over them so that the next page record
      // is found.
      if (i < kGlyphsPerPage) page.characters += char16_t(ReadLE(font, at, 2));
      at += 2;
    }
    pages->push_back(page);
  }
  return true;
}

// Maps each character to its glyph code. The table is indexed by character, starts at full size
// with no glyphs, and is cut after the highest character that has one. The caller's table is
// replaced only on success.
bool BuildSymbolTable(const std::vector<CharsetPage>& pages, std::vector<uint16_t>* table, std::string* error) {
  if (pages.size() > 256) {
    *error = "more than 256 pages have no 16-bit codes";
    return false;
  }
  // This makes the terminator's code 0, so the zeros that BuildStringFile puts after each string
  // also end the coded texts.
  if (pages.empty() || pages[0].characters.empty() || pages[0].characters[0] != 0) {
    *error = "glyph 0 of page 0 must be U+0000, the terminator";
    return false;
  }
  std::vector<uint16_t> built(0x10000, kNoGlyph);
  size_t size = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::u16string& characters = pages[p].characters;
    for (size_t i = 0; i < characters.size(); ++i) {
      char16_t c = characters[i];
      // Glyph 5 of page 2 gets 2 * 256 + 5 = 517. A page must hold at most 256 characters, or its
      // codes would run into those of the next page; both page readers keep to that.
      uint16_t code = uint16_t(p * kGlyphsPerPage + i);
      if (c == 0xFFFF) {
        *error = "U+FFFF is no character";
        return false;
      }
      // The first page that has a character wins; later copies are passed over. This must come
      // before the line-end check, so that a repeat of '\n' on a later page does no harm.
      if (built[c] != kNoGlyph) continue;
      // Line ends keep their own values in coded text, so '\n' must be glyph 10 of page 0.
      if ((c == u'\n' || c == u'\r') && code != c) {
        *error = Hex4(c) + " must keep its own code " + std::to_string(int(c));
        return false;
      }
      built[c] = code;
      if (size_t(c) + 1 > size) size = size_t(c) + 1;
    }
  }
  built.resize(size);
  *table = built;
  return true;
}

// Swaps characters for codes one for one. The length stays the same, so string offsets and the
// index width are equal for the plain and the coded table.
bool EncodeIndexed(const std::u16string& text, const std::vector<uint16_t>& table, std::u16string* coded,
                   std::string* error) {
  coded->clear();
  for (char16_t c : text) {
    if (c >= table.size() || table[c] == kNoGlyph) {
      *error = Hex4(c) + " has no glyph in the charset";
      return false;
    }
    *coded += char16_t(table[c]);
  }
  return true;
}

// Only the start of the last string counts, not the length of the text. Offsets are in characters,
// terminators included: a first string of 254 puts the second at 255 and one byte is enough, while
// 255 puts it at 256 and needs two. No strings give 1.
int SmallestIndexWidth(const std::vector<std::u16string>& strings) {
  size_t offset = 0, last = 0;
  for (const std::u16string& s : strings) {
    last = offset;
    offset += s.size() + 1;
  }
  if (last < 0x100) return 1;
  if (last < 0x10000) return 2;
  return 4;
}

// Writes a 10-byte header, the text and then the offsets. The declared length and count go in as
// given, without being compared with the text and the offsets, so the caller must keep them in
// step.
Bytes BuildRawStringFile(uint8_t characterSize, const std::u16string& text, uint8_t indexWidth,
                         const std::vector<uint32_t>& offsets, uint32_t declaredTextLength, uint32_t declaredCount) {
  Bytes bytes;
  bytes.push_back(characterSize);
  AppendLE(&bytes, declaredTextLength, 4);
  bytes.push_back(indexWidth);
  AppendLE(&bytes, declaredCount, 4);
  for (char16_t c : text) AppendLE(&bytes, c, 2);
  // A width other than 1 or 2 is stored in the header unchanged, but its offsets take four bytes.
  // AppendLE cuts off higher bytes, so the width must be enough for the largest offset.
  int width = indexWidth == 1 || indexWidth == 2 ? indexWidth : 4;
  for (uint32_t offset : offsets) AppendLE(&bytes, offset, width);
  return bytes;
}

// Joins the strings with a zero after each and notes where each begins: "Hi" and "" give a text of
// 4 characters and the offsets 0 and 3. An indexWidth of 0 picks the smallest that fits.
Bytes BuildStringFile(const std::vector<std::u16string>& strings, int indexWidth) {
  std::u16string text;
  std::vector<uint32_t> offsets;
  for (const std::u16string& s : strings) {
    offsets.push_back(uint32_t(text.size()));
    text += s;
    text += char16_t(0);
  }
  uint8_t width = uint8_t(indexWidth ? indexWidth : SmallestIndexWidth(strings));
  return BuildRawStringFile(2, text, width, offsets, uint32_t(text.size()), uint32_t(offsets.size()));
}

// The table goes out as the text of a string file: the unit at position c is the code of character
// c. There are no offsets, so the count is 0.
Bytes BuildSymbolFile(const std::vector<uint16_t>& table) {
  return BuildRawStringFile(2, std::u16string(table.begin(), table.end()), 2, {}, uint32_t(table.size()), 0);
}

std::string PlainStringFileName(const std::string& stem) { return "_strings." + stem + ".utf8.ucs2.raw"; }

std::string IndexedStringFileName(const std::string& stem) { return "_strings." + stem + ".utf8.indexed.ucs2.raw"; }

bool WriteStringTables(const std::string& sourceFolder, const std::string& outputFolder,
                       const std::vector<CharsetPage>* pages, std::vector<std::string>* written, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> sources;
  // A folder that cannot be opened gives an empty loop and sets ec, so the check after the loop is
  // what tells it from a folder without sources.
  for (const fs::directory_entry& entry : fs::directory_iterator(sourceFolder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") sources.push_back(entry.path());
  }
  if (ec) {
    *error = "cannot list " + sourceFolder + ": " + ec.message();
    return false;
  }
  // Folders list their entries in no set order; sorting makes runs process the sources alike.
  std::sort(sources.begin(), sources.end());

  // Per language, its stems and strings.
  std::map<std::string, std::vector<std::pair<std::string, std::vector<std::u16string>>>> languages;
  for (const fs::path& source : sources) {
    std::string stem = source.stem().string();
    // The language is the part of the name before the first dot: en.menu.txt has the stem
    // "en.menu" and the code "en", and becomes _strings.en.menu.utf8.ucs2.raw.
    std::string code = stem.substr(0, stem.find('.'));
    if (!IsGameLanguage(code)) {
      *error = source.string() + ": \"" + code + "\" is none of the game's language codes";
      return false;
    }
    Bytes bytes;
    if (!ReadWholeFile(source.string(), &bytes, error)) return false;
    std::vector<std::u16string> strings;
    std::string message;
    if (!ParseStringSource(std::string(bytes.begin(), bytes.end()), &strings, &message)) {
      *error = source.string() + ": " + message;
      return false;
    }
    languages[code].emplace_back(stem, strings);
  }

  std::vector<uint16_t> table;
  // Without pages just the plain tables are written, and the symbol table stays empty and unused.
  if (pages && !BuildSymbolTable(*pages, &table, error)) return false;
  fs::create_directories(outputFolder, ec);
  if (ec) {
    *error = "cannot create " + outputFolder + ": " + ec.message();
    return false;
  }
  // A name is added only after its file was written, so written still tells what was done when a
  // later file fails.
  auto write = [&](const std::string& name, const Bytes& bytes) {
    if (!WriteFileReplacing((fs::path(outputFolder) / name).string(), bytes, error)) return false;
    written->push_back(name);
    return true;
  };

  for (const auto& language : languages) {
    int width = 1;
    // All files of a language share the widest index that one of them needs: if en.txt needs 1
    // byte and en.menu.txt 2, both get 2.
    for (const auto& file : language.second) width = std::max(width, SmallestIndexWidth(file.second));
    for (const auto& file : language.second) {
      if (!write(PlainStringFileName(file.first), BuildStringFile(file.second, width))) return false;
      if (!pages) continue;
      std::vector<std::u16string> coded(file.second.size());
      for (size_t i = 0; i < coded.size(); ++i) {
        std::string message;
        if (!EncodeIndexed(file.second[i], table, &coded[i], &message)) {
          *error = file.first + ".txt, string " + std::to_string(i) + ": " + message;
          return false;
        }
      }
      if (!write(IndexedStringFileName(file.first), BuildStringFile(coded, width))) return false;
    }
  }
  if (pages && !write(kSymbolTableFileName, BuildSymbolFile(table))) return false;
  return true;
}
