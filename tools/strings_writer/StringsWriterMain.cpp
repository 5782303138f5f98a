// strings_writer: builds the string files of a folder of text sources (see StringsWriter.h).
//
//   strings_writer --source DIR --output DIR [--charset FILE | --font FILE.font]
//
// Without a charset only the plain files are written; with one (a charset text or the page
// records of a multi-page font file) also the indexed files and the symbol file.
#include <cstdio>
#include <string>
#include <vector>

#include "StringsWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: strings_writer --source DIR --output DIR [--charset FILE | --font FILE]\n");
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "strings_writer: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, output, charset, font;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--source" || a == "--output" || a == "--charset" || a == "--font") && i + 1 < argc) {
      std::string& target = a == "--source" ? source : a == "--output" ? output : a == "--charset" ? charset : font;
      target = argv[++i];
    } else {
      return Usage();
    }
  }
  if (source.empty() || output.empty() || (!charset.empty() && !font.empty())) return Usage();

  std::string error;
  std::vector<CharsetPage> pages;
  if (!charset.empty() || !font.empty()) {
    Bytes bytes;
    if (!ReadWholeFile(charset.empty() ? font : charset, &bytes, &error)) return Fail(error);
    bool ok = charset.empty() ? ReadFontPages(bytes, &pages, &error)
                              : ParseCharsetText(std::string(bytes.begin(), bytes.end()), &pages, &error);
    if (!ok) return Fail((charset.empty() ? font : charset) + ": " + error);
  }
  std::vector<std::string> written;
  const bool indexed = !charset.empty() || !font.empty();
  if (!WriteStringTables(source, output, indexed ? &pages : nullptr, &written, &error)) return Fail(error);
  return 0;
}
