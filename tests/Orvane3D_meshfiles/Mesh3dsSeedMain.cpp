// Writes the seed of the .3ds fuzz target: the import tests' scene.
// Usage: mesh3ds_seed_writer <folder>
#include <cstdio>
#include <string>

#include "Scene3dsWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  if (!WriteScene3ds(std::string(argv[1]) + "/scene.3ds")) {
    std::fprintf(stderr, "%s: cannot write the seed\n", argv[0]);
    return 1;
  }
  return 0;
}
