// font_builder: renders a TrueType font into the multi-page font file and its page images.
//
//   font_builder --ttf FILE.ttf --size N --output DIR [--spacing N] [--name FILE]
//                [--page-format charset.%d.png] [--page MASK:RANGES]...
//
// Without --page, one page of the characters 0 to 255 for every language (mask 0x1F).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FontBuilder.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: font_builder --ttf FILE.ttf --size N --output DIR [--spacing N] [--name FILE]\n"
               "                    [--page-format charset.%%d.png] [--page MASK:RANGES]...\n");
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "font_builder: %s\n", message.c_str());
  return 1;
}

// Reads a whole decimal number from -1000 to 1000. A number too large for long comes back as the
// largest long and fails the range check.
bool ParseInt(const std::string& text, int* value) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end != 0 || v < -1000 || v > 1000) return false;
  *value = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The default spacing is kept as text so that it goes through the same check as a given value.
  std::string ttf, output, name = "font.charset", pageFormat = "charset.%d.png", sizeText, spacingText = "3";
  std::vector<std::string> pageTexts;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Each option takes a value, so a last word standing alone is wrong usage, whatever it says.
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    if (a == "--ttf") {
      ttf = v;
    } else if (a == "--size") {
      sizeText = v;
    } else if (a == "--spacing") {
      spacingText = v;
    } else if (a == "--output") {
      output = v;
    } else if (a == "--name") {
      name = v;
    } else if (a == "--page-format") {
      pageFormat = v;
    } else if (a == "--page") {
      // Pages add up, and their order on the command line becomes their page number: the first is
      // page 0.
      pageTexts.push_back(v);
    } else {
      return Usage();
    }
  }
  int size = 0, spacing = 0;
  if (ttf.empty() || output.empty() || name.empty()) return Usage();
  // A missing --size leaves empty text, which ParseInt refuses. The limit of 1 to 255 is checked
  // later, in RenderFontPages.
  if (!ParseInt(sizeText, &size) || !ParseInt(spacingText, &spacing))
    return Fail("size and spacing are numbers");
  if (pageTexts.empty()) pageTexts.push_back("0x1F:0-255");

  std::string error;
  std::vector<FontPageCharset> pages;
  // All page texts are parsed before the font is opened, so a typing error costs no rendering.
  for (const std::string& t : pageTexts) {
    FontPageCharset page;
    if (!ParsePageCharset(t, &page, &error)) return Fail(error);
    pages.push_back(page);
  }
  BuiltFont font;
  if (!RenderFontPages(ttf, size, spacing, pages, &font, &error)) return Fail(error);
  // Files are written only when every page has been rendered.
  if (!WriteFontFiles(font, output, name, pageFormat, &error)) return Fail(error);
  return 0;
}
