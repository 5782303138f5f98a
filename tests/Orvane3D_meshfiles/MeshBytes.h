// Byte builders for hand-made mesh and animation files, and a world data block for the readers.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CRandom.h"
#include "WorldData.h"

typedef std::vector<unsigned char> Bytes;

class ByteWriter {
 public:
  ByteWriter& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back((v >> (8 * i)) & 0xFF);
    return *this;
  }
  ByteWriter& U16(uint16_t v) {
    bytes.push_back(v & 0xFF);
    bytes.push_back(v >> 8);
    return *this;
  }
  ByteWriter& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  ByteWriter& Zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // The text in a field of n bytes, padded with zeros.
  ByteWriter& Field(const std::string& text, size_t n) {
    size_t start = bytes.size();
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.resize(start + n, 0);
    return *this;
  }
  // A u32 length, then the text without its NUL.
  ByteWriter& Counted(const std::string& text) {
    U32(uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  ByteWriter& Append(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  Bytes bytes;
};

// A zeroed world data block with a seeded random generator and a frame factor of 1.
inline std::unique_ptr<WorldData> MakeWorldData() {
  std::unique_ptr<WorldData> world(new WorldData());
  CRandom::Seed(world.get(), 12345);
  world->frameFactor = 1.0;
  return world;
}

// The 252-byte version 32 quad: one two-triangle strip group (cull 1) textured "quad.png" (flags 1,
// format 82) with a red-tinted material, four screen vertices of position, colour and texture
// coordinates, and four 16-bit indices.
constexpr uint32_t kQuadSections = 0x10000 | 0x40000 | 0x100000 | 0x400000 | 0x4000000 | 0x8000000 | 0x10000000;
inline Bytes QuadBytes() {
  ByteWriter w;
  w.U32(1).U32(4).U32(4).U32(32).U32(kQuadSections);
  w.U32(0).U32(0).U32(0).U32(4).U32(0).U32(4).U32(2).U32(0).U32(1);
  w.Counted("quad.png").U32(1).U32(82);
  const float material[17] = {1, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 20};
  for (float f : material) w.F32(f);
  const float corners[4][4] = {{10, 20, 0, 0}, {74, 20, 1, 0}, {10, 84, 0, 1}, {74, 84, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    w.F32(corners[i][0]).F32(corners[i][1]).F32(0.5f).U32(0xFF000000u | uint32_t(i * 0x40)).F32(corners[i][2]).F32(corners[i][3]);
  }
  w.U32(1).U16(0).U16(1).U16(2).U16(3);
  return w.bytes;
}

// The 60-byte animation file of one layer whose scale goes from 1 to 2 over 15 frames and back over 15.
inline Bytes ScaleAnimationBytes() {
  ByteWriter w;
  w.U32(1);
  w.U32(2).U32(0).U32(30).F32(1.0f).F32(15).F32(1.0f).F32(15).F32(2.0f);
  for (int kind = 1; kind < 7; ++kind) w.U32(0);
  return w.bytes;
}
