// Opens arbitrary bytes as a WAV file in memory with the WAV reader, checks the format it keeps,
// reads the sample data through in uneven pieces, rewinds and reads again; then walks the same
// bytes in the reader's bare memory form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CWaveReader.h"

namespace {

// Reads until the data gives nothing; answers the bytes read.
uint64_t ReadThrough(CWaveReader& reader, uint8_t seed) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // An exact-sized copy, so that any read past the block is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) memcpy(block.get(), data, size);
  const uint8_t seed = size ? data[size - 1] : 0;

  CWaveReader reader(nullptr);
  if (reader.OpenWaveMemory(block.get(), DWORD(size)) == 0) {
    const WAVEFORMATEX* format = reader.GetFormat();
    if (!format || reader.GetDataSize() == 0) abort();
    // The extra bytes lie inside the block, behind the 18 bytes.
    if (format->cbSize > 0 && format->wFormatTag == WAVE_FORMAT_PCM) abort();
    volatile uint8_t touch = 0;
    const uint8_t* extra = reinterpret_cast<const uint8_t*>(format) + sizeof(WAVEFORMATEX);
    for (WORD i = 0; i < format->cbSize; ++i) touch = uint8_t(touch + extra[i]);
    const uint64_t first = ReadThrough(reader, seed);
    if (first > reader.GetDataSize() || first > size) abort();
    if (reader.SeekData() != 0) abort();
    if (ReadThrough(reader, uint8_t(seed + 1)) != first) abort();
  }
  reader.Close();

  CWaveReader bare(nullptr);
  bare.OpenMemory(block.get(), DWORD(size));
  if (ReadThrough(bare, seed) != size) abort();
  bare.Close();
  return 0;
}
