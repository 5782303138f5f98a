// Writes the seeds of the TrueType fuzz target: box fonts of the printable characters and of a
// few letters.
// Usage: font_seed_writer <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "BoxFontWriter.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  if (!WriteFile(folder + "/printable.ttf", MakeBoxFont(32, 126)) ||
      !WriteFile(folder + "/letters.ttf", MakeBoxFont('A', 'F'))) {
    std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
    return 1;
  }
  return 0;
}
