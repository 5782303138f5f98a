// Writes the seed videos of the video fuzz target: a tiny video with a mono sound, a silent one and
// a silent one whose picture is not whole 16 x 16 blocks.
// Usage: video_seed_writer <folder>
#include <cstdio>
#include <string>

#include "SeedFile.h"
#include "OggVideoWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  VideoRecipe recipe;
  recipe.width = 32;
  recipe.height = 16;
  recipe.fpsNumerator = 15;
  recipe.frames = 4;
  recipe.channels = 1;
  recipe.rate = 8000;
  OggBytes withSound = MakeOggVideo(recipe);
  recipe.channels = 0;
  OggBytes silent = MakeOggVideo(recipe);
  recipe.width = 35;
  recipe.height = 18;
  recipe.pictureX = 3;
  recipe.pictureY = 1;
  recipe.frames = 2;
  OggBytes region = MakeOggVideo(recipe);
  std::string folder = argv[1];
  if (withSound.empty() || silent.empty() || region.empty() || !WriteSeedFile(folder + "/mono.ogv", withSound) ||
      !WriteSeedFile(folder + "/silent.ogv", silent) || !WriteSeedFile(folder + "/region.ogv", region)) {
    std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
    return 1;
  }
  return 0;
}
