// art_builder: draws the pictures of the given lists (see ArtSource.h and ArtDrawers.h).
//
//   art_builder --fonts DIR --output DIR --data DIR [--contact-sheet FILE.png] LIST.txt...
//
// Pack pictures and pick masks go under --output, place=data pictures under --data.
#include <cstdio>
#include <string>
#include <vector>

#include "ArtBuilder.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: art_builder --fonts DIR --output DIR --data DIR [--contact-sheet FILE.png] LIST.txt...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ArtOptions options;
  std::vector<std::string> lists;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--fonts" || a == "--output" || a == "--data" || a == "--contact-sheet") && i + 1 < argc) {
      std::string& target = a == "--fonts"    ? options.fontFolder
                            : a == "--output" ? options.outputFolder
                            : a == "--data"   ? options.dataFolder
                                              : options.contactSheet;
      target = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      lists.push_back(a);
    }
  }
  if (options.fontFolder.empty() || options.outputFolder.empty() || options.dataFolder.empty() || lists.empty())
    return Usage();
  std::string error;
  if (!BuildArt(lists, options, &error)) {
    std::fprintf(stderr, "art_builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
