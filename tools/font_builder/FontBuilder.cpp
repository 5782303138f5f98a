/*
 * Renders character sets from a TrueType font into pages in memory, then writes them as one font
 * file and one PNG per page. ParsePageCharset turns text into a set, RenderFontPages fills a
 * BuiltFont from the sets, and WriteFontFiles stores it. A glyph's index in its page ties the
 * parts together: the character list, the codes given to the atlas and the rectangles share that
 * order. Page p goes with image p.
 */
#include "FontBuilder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "C3DTextureRaw.h"
#include "CTrueTypeAtlas.h"
#include "OrvaneMemory.h"
#include "win32/Win32File.h"

namespace {

bool ParseNumber(const std::string& text, uint32_t* value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || !end || *end != 0 || v > 0xFFFFFFFFull) return false;
  *value = uint32_t(v);
  return true;
}

// Control characters keep their place in a page but get no glyph.
bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

bool PageFileName(const std::string& format, int page, std::string* name) {
  name->clear();
  int numbers = 0;
  // With page 2, charset.%d.png gives charset.2.png and 100%%_%d gives 100%_2, while %02d or a
  // lone % at the end fails.
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      name->push_back(format[i]);
    } else if (i + 1 < format.size() && format[i + 1] == '%') {
      name->push_back('%');
      ++i;
    } else if (i + 1 < format.size() && format[i + 1] == 'd') {
      *name += std::to_string(page);
      ++numbers;
      ++i;
    } else {
      return false;
    }
  }
  // With no number all pages would share one file name.
  return numbers == 1;
}

bool ParsePageCharset(const std::string& text, FontPageCharset* page, std::string* error) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), &page->languageMask)) {
    *error = "a page is MASK:RANGE[,RANGE...], not \"" + text + "\"";
    return false;
  }
  page->characters.clear();
  std::string rest = text.substr(colon + 1);
  size_t start = 0;
  // The test is <= so that an empty range is still looked at: "0x1F:" and a trailing comma reach
  // ParseNumber with empty text and fail.
  while (start <= rest.size()) {
    size_t comma = rest.find(',', start);
    std::string range = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t dash = range.find('-');
    uint32_t first, last;
    bool ok = dash == std::string::npos
                  ? ParseNumber(range, &first) && (last = first, true)
                  : ParseNumber(range.substr(0, dash), &first) && ParseNumber(range.substr(dash + 1), &last);
    if (!ok || first > last || last > 0xFFFF) {
      *error = "bad character range \"" + range + "\" in \"" + text + "\"";
      return false;
    }
    // Counts before adding: 0-255 fills the page exactly, and one more character fails. The limit
    // on last above keeps the sum from overflowing.
    if (page->characters.size() + (last - first + 1) > kGlyphsPerPage) {
      *error = "a page holds at most 256 characters: \"" + text + "\"";
      return false;
    }
    // c is 32 bits wide so that a range up to 0xFFFF can end; a 16-bit counter would wrap to 0 and
    // go on.
    for (uint32_t c = first; c <= last; ++c) page->characters.push_back(uint16_t(c));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// The order is fixed: the version and counts, then each page's mask and characters, then the
// rectangles of all pages, then the metrics of all pages.
Bytes MakeMultiPageFontFile(const std::vector<FontPageData>& pages, uint32_t textureCount) {
  std::vector<BYTE> out;
  AppendFontWord(&out, kFontExVersion);
  AppendFontDword(&out, uint32_t(pages.size()));
  AppendFontDword(&out, textureCount);
  for (const FontPageData& p : pages) {
    AppendFontDword(&out, p.languageMask);
    AppendFontDword(&out, p.reserved);
    AppendFontDword(&out, uint32_t(p.characters.size()));
    for (uint16_t c : p.characters) AppendFontWord(&out, c);
  }
  // A page has 256 rectangles whatever its number of characters; missing ones are written as
  // empty.
  for (const FontPageData& p : pages)
    for (size_t i = 0; i < kGlyphsPerPage; ++i)
      AppendFontRect(&out, i < p.rects.size() ? p.rects[i] : FontRect{});
  for (const FontPageData& p : pages) AppendFontMetrics(&out, p.metrics);
  return Bytes(out.begin(), out.end());
}

bool RenderFontPages(const std::string& ttfPath, int size, int spacing,
                     const std::vector<FontPageCharset>& charsets, BuiltFont* font, std::string* error) {
  if (size < 1 || size > 255) {
    *error = "the size must be 1 to 255";
    return false;
  }
  if (charsets.empty() || charsets.size() > kFontExMaxPages) {
    *error = "a font has 1 to 256 pages";
    return false;
  }
  CTrueTypeAtlas atlas;
  if (atlas.OpenFile(ttfPath.c_str()) < 0) {
    *error = "cannot open the TrueType font " + ttfPath;
    return false;
  }
  *font = BuiltFont();
  for (const FontPageCharset& charset : charsets) {
    // Has room for one page, so a set may have at most 256 characters, the limit ParsePageCharset
    // keeps.
    DWORD codes[kGlyphsPerPage];
    // A control character is sent as 0 rather than left out, so the indices after it do not shift.
    for (size_t i = 0; i < charset.characters.size(); ++i)
      codes[i] = IsControl(charset.characters[i]) ? 0 : charset.characters[i];
    if (atlas.Rasterise(codes, DWORD(charset.characters.size()), DWORD(size), spacing, true) < 0) {
      *error = "the font does not fit its atlas at this size";
      return false;
    }
    FontPageData page;
    page.languageMask = charset.languageMask;
    page.characters = charset.characters;
    page.rects.assign(kGlyphsPerPage, FontRect{});
    // The font file has no room for a bearing: its cells hold their glyphs' ink.
    for (size_t i = 0; i < charset.characters.size(); ++i) page.rects[i] = atlas.PaddedRect(DWORD(i));
    page.metrics = atlas.Metrics();
    font->pages.push_back(page);

    // The atlas is used again for the next page, so this page's rectangles, metrics and pixels are
    // copied out first. The RGBA buffer is this function's to free.
    BYTE* rgba = atlas.MakeRgbaTopDown();
    if (!rgba) {
      *error = "out of memory";
      return false;
    }
    font->images.emplace_back(rgba, rgba + size_t(kAtlasWidth) * atlas.Height() * 4);
    font->imageHeights.push_back(atlas.Height());
    ENGINE_FREE(rgba);
  }
  return true;
}

bool WriteFontFiles(const BuiltFont& font, const std::string& folder, const std::string& fontFileName,
                    const std::string& pageNameFormat, std::string* error) {
  std::error_code ec;
  // A folder that already exists is no error.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot create " + folder + ": " + ec.message();
    return false;
  }
  // Each page has a texture of its own, so the page count serves as the texture count.
  if (!WriteFileReplacing(folder + "/" + fontFileName,
                          MakeMultiPageFontFile(font.pages, uint32_t(font.pages.size())), error)) {
    return false;
  }
  for (size_t p = 0; p < font.images.size(); ++p) {
    std::string name;
    if (!PageFileName(pageNameFormat, int(p), &name)) {
      *error = "the page name format needs one %d and no other conversion: " + pageNameFormat;
      return false;
    }
    std::string path = folder + "/" + name;
    C3DTextureRaw image(nullptr);
    image.Attach(WORD(kAtlasWidth), WORD(font.imageHeights[p]), 32,
                 const_cast<unsigned char*>(font.images[p].data()));
    if (image.SaveAsPng(Utf8ToWide(path.c_str()).c_str()) < 0) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}
