// Writes the seeds of the TrueType fuzz target: box fonts of the printable characters and of a
// few letters.
// Usage: font_seed_writer <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "BoxFontWriter.h"
#include "SeedFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  if (!WriteSeedFile(folder + "/printable.ttf", MakeBoxFont(32, 126)) ||
      !WriteSeedFile(folder + "/letters.ttf", MakeBoxFont('A', 'F'))) {
    std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
    return 1;
  }
  return 0;
}
