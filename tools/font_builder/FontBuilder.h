// Renders a TrueType font into the multi-page font file and one page image per page
// ("charset.%d.png"): 256 glyphs a page, each page a 1024-pixel-wide atlas of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FontRecords.h"
#include "ToolFiles.h"

// One page: its language mask and, in glyph order, the characters its glyphs stand for.
struct FontPageCharset {
  uint32_t languageMask = 0;
  std::vector<uint16_t> characters;
};

// One page as the multi-page font file stores it.
struct FontPageData {
  uint32_t languageMask = 0;
  uint32_t reserved = 0;
  std::vector<uint16_t> characters;
  std::vector<FontRect> rects;  // 256 rectangles
  FontMetrics metrics = {};
};

// "MASK:RANGE[,RANGE...]" where a range is "FIRST-LAST" or one character, numbers in decimal or
// 0x... hexadecimal: "0x1F:0-255", "2:0x400-0x45F". At most 256 characters.
bool ParsePageCharset(const std::string& text, FontPageCharset* page, std::string* error);

// The file bytes of a multi-page font (version 6), written field by field. Tests also build
// damaged files from these parts.
Bytes MakeMultiPageFontFile(const std::vector<FontPageData>& pages, uint32_t textureCount);

// Rasterises every page at the size (1 to 255) with the spacing; the images are RGBA
// (255, 255, 255, coverage), the top row first, 1024 pixels wide.
struct BuiltFont {
  std::vector<FontPageData> pages;
  std::vector<Bytes> images;
  std::vector<uint32_t> imageHeights;
};
bool RenderFontPages(const std::string& ttfPath, int size, int spacing,
                     const std::vector<FontPageCharset>& charsets, BuiltFont* font, std::string* error);

// The page format with the page number in place of its one "%d" ("%%" is a percent sign); false
// for any other conversion, so that a format from the command line is never handed to printf.
bool PageFileName(const std::string& format, int page, std::string* name);

// Writes the font file and the page images named by pageNameFormat (one "%d") into folder,
// each through a temporary file renamed into place.
bool WriteFontFiles(const BuiltFont& font, const std::string& folder, const std::string& fontFileName,
                    const std::string& pageNameFormat, std::string* error);
