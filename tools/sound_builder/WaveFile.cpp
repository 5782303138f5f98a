/*
 * Lays out a 44-byte header followed by the samples in one buffer, through small helpers that
 * append little-endian numbers and four-letter tags in file order.
 */
#include "WaveFile.h"

namespace {

void Put16(Bytes* out, uint32_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}

void Put32(Bytes* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

void PutTag(Bytes* out, const char* tag) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(tag[i]));
}

}  // namespace

Bytes EncodeWave(const std::vector<int16_t>& samples, int channels, int rate) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  const uint32_t blockAlign = uint32_t(channels) * 2;
  Bytes out;
  out.reserve(44 + dataBytes);
  PutTag(&out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the samples.
  Put32(&out, 36 + dataBytes);
  PutTag(&out, "WAVE");
  PutTag(&out, "fmt ");
  Put32(&out, 16);
  Put16(&out, 1);  // PCM
  Put16(&out, uint32_t(channels));
  Put32(&out, uint32_t(rate));
  // Bytes a second: 22050 in stereo gives 22050 * 4 = 88200.
  Put32(&out, uint32_t(rate) * blockAlign);
  Put16(&out, blockAlign);
  Put16(&out, 16);
  PutTag(&out, "data");
  Put32(&out, dataBytes);
  for (int16_t s : samples) Put16(&out, uint16_t(s));
  return out;
}
