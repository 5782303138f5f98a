// What the image tests share: the file builders, a temporary folder, packs, a world.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../OrvaneUtils/TempFolder.h"
#include "../app/PackFixture.h"
#include "C3DTextureRaw.h"
#include "ImageFiles.h"
#include "PackFile.h"
#include "WorldData.h"

// A copy of an image's pixels.
inline Bytes PixelsOf(const C3DTextureRaw& image) {
  if (!image.GetPixels()) return {};
  return Bytes(image.GetPixels(), image.GetPixels() + image.GetByteCount());
}

// A zeroed world data block on the heap (it is large).
struct TestWorld {
  TestWorld() : data(new WorldData()) {}
  std::unique_ptr<WorldData> data;
};
