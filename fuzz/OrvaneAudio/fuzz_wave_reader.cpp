// Opens arbitrary bytes as a WAV file in memory with the WAV reader, checks the format it keeps,
// reads the sample data through in uneven pieces, rewinds and reads again; then walks the same
// bytes in the reader's bare memory form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CWaveReader.h"
#include "WaveChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // An exact-sized copy, so that any read past the block is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) memcpy(block.get(), data, size);
  const uint8_t seed = size ? data[size - 1] : 0;

  CWaveReader reader(nullptr);
  if (reader.OpenWaveMemory(block.get(), DWORD(size)) == 0) CheckOpenedWave(reader, size, seed);
  reader.Close();

  CWaveReader bare(nullptr);
  bare.OpenMemory(block.get(), DWORD(size));
  if (ReadWaveThrough(bare, seed) != size) abort();
  bare.Close();
  return 0;
}
