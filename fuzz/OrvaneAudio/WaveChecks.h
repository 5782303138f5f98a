// What the WAV reader's fuzz targets ask of an opened WAV: a format it keeps whole, data that
// reads through in uneven pieces no larger than asked, and the same data again after a rewind.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "CWaveReader.h"

// Reads until the data gives nothing; answers the bytes read.
inline uint64_t ReadWaveThrough(CWaveReader& reader, uint8_t seed) {
  uint8_t buffer[4099];
  uint64_t total = 0;
  for (int i = 0; i < 1 << 16; ++i) {
    const DWORD piece = DWORD(1 + (seed + i * 613) % sizeof buffer);
    DWORD count = 0xFFFFFFFF;
    if (reader.Read(buffer, piece, &count) < 0) break;
    if (count > piece) abort();
    if (count == 0) break;
    total += count;
  }
  return total;
}

// After a successful open of `size` bytes of WAV file.
inline void CheckOpenedWave(CWaveReader& reader, size_t size, uint8_t seed) {
  const WAVEFORMATEX* format = reader.GetFormat();
  if (!format || reader.GetDataSize() == 0) abort();
  // The extra bytes lie inside the block, behind the 18 bytes.
  if (format->cbSize > 0 && format->wFormatTag == WAVE_FORMAT_PCM) abort();
  volatile uint8_t touch = 0;
  const uint8_t* extra = reinterpret_cast<const uint8_t*>(format) + sizeof(WAVEFORMATEX);
  for (WORD i = 0; i < format->cbSize; ++i) touch = uint8_t(touch + extra[i]);
  const uint64_t first = ReadWaveThrough(reader, seed);
  if (first > reader.GetDataSize() || first > size) abort();
  if (reader.SeekData() != 0) abort();
  if (ReadWaveThrough(reader, uint8_t(seed + 1)) != first) abort();
}
