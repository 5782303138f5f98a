// Builds RIFF files in memory for the tests: chunks with their sizes and pad bytes, and WAV
// files of any PCM layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RiffBuilder {
 public:
  static void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  static void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

  // One chunk: id, size (the body's unless given), body, and the pad byte for an odd size.
  static std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body, int64_t claimedSize = -1) {
    std::vector<uint8_t> out;
    PutId(out, id);
    Put32(out, claimedSize >= 0 ? uint32_t(claimedSize) : uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
    return out;
  }

  // A RIFF or LIST chunk of the given form type around the concatenated children.
  static std::vector<uint8_t> List(const char* id, const char* type, const std::vector<std::vector<uint8_t>>& children,
                                   int64_t claimedSize = -1) {
    std::vector<uint8_t> body;
    PutId(body, type);
    for (const auto& c : children) body.insert(body.end(), c.begin(), c.end());
    return Chunk(id, body, claimedSize);
  }

  // The 16-byte PCM part of a "fmt " chunk, plus extra bytes when given.
  static std::vector<uint8_t> Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                     const std::vector<uint8_t>& extra = {}) {
    std::vector<uint8_t> body;
    uint16_t align = uint16_t(channels * bits / 8);
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * align);
    Put16(body, align);
    Put16(body, bits);
    body.insert(body.end(), extra.begin(), extra.end());
    return Chunk("fmt ", body);
  }

  // A complete PCM WAV file with the given sample bytes.
  static std::vector<uint8_t> Wave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& samples) {
    return List("RIFF", "WAVE", {Format(1, channels, rate, bits), Chunk("data", samples)});
  }

  // 16-bit little-endian sample bytes.
  static std::vector<uint8_t> Samples16(const std::vector<int16_t>& values) {
    std::vector<uint8_t> out;
    for (int16_t v : values) Put16(out, uint16_t(v));
    return out;
  }
};
