// Reads arbitrary bytes as a layered screen's two profile blocks, progress then state, on a screen
// of four layers, and writes both blocks again.
#include <cstdint>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "fuzz_layered_screen.h"

namespace {

// The layer block of four layers and no parameters, as the raw writer writes it.
const uint8_t* FourLayers(size_t* size) {
  static uint8_t block[17 + 4 * 71 + 4 * 2] = {1, 0, 0, 0x80, 0x44, 0, 0, 0x40, 0x44, 0, 0, 0, 0, 4, 0, 0, 0};
  *size = sizeof block;
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLayeredScreen screen(FuzzWorldData());
  size_t blockSize;
  const uint8_t* block = FourLayers(&blockSize);
  CStreamMemory layers(STREAM_READ, static_cast<const void*>(block), blockSize);
  if (layers.Open() < 0 || screen.ReadReleaseData(&layers) < 0) return 0;

  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  if (stream.Open() >= 0 && screen.LoadProgress(&stream, 1) >= 0) screen.LoadState(&stream, 1);
  screen.UpdateTriggers(1, 2);
  C3DObjectRawBuffer out;
  screen.SaveProgress(&out);
  screen.SaveState(&out);
  screen.Unload();
  return 0;
}
