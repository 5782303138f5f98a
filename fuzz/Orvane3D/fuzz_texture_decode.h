// Shared body of the texture fuzz targets: one input decoded from memory, then again as a pack
// entry over an in-memory file, with a running world's texture rules so that reduction runs too.
#pragma once

#include <cstdint>
#include <cstdio>

#include "C3DTextureRaw.h"
#include "OrvaneStrings.h"
#include "WorldData.h"

inline void FuzzTextureDecode(const uint8_t* data, size_t size, const char16_t* name) {
  static WorldData world;
  world.textureSizeShift = 1;
  world.maxTextureWidth = world.maxTextureHeight = 2048;
  C3DTextureRaw image(&world);
  image.LoadFromMemory(data, DWORD(size), name);
  image.Free();

  if (size == 0) return;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return;
  PackHandle pack = {};
  pack.file = file;
  pack.entrySize = DWORD(size);
  StrCopy(pack.entryName, MAX_PATH, name);
  image.LoadFromPacker(&pack);
  image.Free();
  std::fclose(file);
}
