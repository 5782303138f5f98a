// Builds sound lists ("_sounds.ascii.ucs2.raw") in memory: character size, text length, offset
// width, count, the UCS-2 names each ended by 0, then the 16-bit offsets; all little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/Win32Types.h"

struct SoundListBuilder {
  // The names one after the other, each ended by a 0 character.
  static std::vector<WORD> Text(const std::vector<std::string>& names) {
    std::vector<WORD> text;
    for (const std::string& n : names) {
      for (char c : n) text.push_back(WORD(uint8_t(c)));
      text.push_back(0);
    }
    return text;
  }

  // Any header values over the given text and offsets, unchecked.
  static std::vector<uint8_t> Raw(uint8_t charSize, uint32_t textLength, uint8_t offsetWidth, uint32_t count,
                                  const std::vector<WORD>& text, const std::vector<WORD>& offsets) {
    std::vector<uint8_t> out;
    out.push_back(charSize);
    Put32(out, textLength);
    out.push_back(offsetWidth);
    Put32(out, count);
    for (WORD c : text) Put16(out, c);
    for (WORD o : offsets) Put16(out, o);
    return out;
  }

 private:
  static void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
};

// A well-formed list of the names, in order.
inline std::vector<uint8_t> SoundList(const std::vector<std::string>& names) {
  std::vector<WORD> offsets;
  WORD at = 0;
  for (const std::string& n : names) {
    offsets.push_back(at);
    at = WORD(at + n.size() + 1);
  }
  const std::vector<WORD> text = SoundListBuilder::Text(names);
  return SoundListBuilder::Raw(2, uint32_t(text.size()), 2, uint32_t(names.size()), text, offsets);
}
