// What the image tests share: the file builders, a temporary folder, packs, a world.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "PackFixture.h"
#include "C3DTextureRaw.h"
#include "ImageFiles.h"
#include "OrvaneResult.h"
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

// What one load gave: result, sides, depth and a copy of the pixels (the image's own are freed).
struct LoadedImage {
  HRESULT result = 0;
  int width = 0, height = 0, bits = 0;
  Bytes pixels;
};

inline LoadedImage TakeImage(C3DTextureRaw* image, HRESULT result) {
  LoadedImage out;
  out.result = result;
  out.width = image->GetWidth();
  out.height = image->GetHeight();
  out.bits = image->GetBitsPerPixel();
  out.pixels = PixelsOf(*image);
  image->Free();
  return out;
}

inline LoadedImage LoadMemory(const Bytes& file, const char16_t* name) {
  TestWorld world;
  C3DTextureRaw image(world.data.get());
  return TakeImage(&image, image.LoadFromMemory(file.data(), DWORD(file.size()), name));
}

// The file written under the name into a temporary folder and loaded from there.
inline LoadedImage LoadFile(const Bytes& file, const char* name) {
  TestWorld world;
  TempFolder folder;
  folder.Write(name, file);
  C3DTextureRaw image(world.data.get());
  return TakeImage(&image, image.LoadFromFile(folder.WideFile(name).c_str()));
}

// A refused load leaves no sides and no pixels.
inline void ExpectRefused(const LoadedImage& image) {
  EXPECT_EQ(image.result, RESULT_FAIL);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_TRUE(image.pixels.empty());
}
