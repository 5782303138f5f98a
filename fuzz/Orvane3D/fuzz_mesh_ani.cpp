// Reads arbitrary bytes as an .ani.3dx animation file from memory, the way the layered screens do,
// then plays every channel without a target mesh and writes the file again.
#include <cstdint>
#include <memory>
#include <vector>

#include "C3DObjectModifier.h"
#include "C3DObjectRawBuffer.h"
#include "CRandom.h"
#include "CStreamMemory.h"
#include "WorldData.h"
#include "fuzz_mesh_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<WorldData> world(new WorldData());
  CRandom::Seed(world.get(), 1);
  world->frameFactor = 1.5;
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  if (stream.Open() < 0) return 0;
  DWORD layers;
  if (!stream.Read(&layers, 4, 1)) return 0;
  // A screen's layer count is small; every layer takes at least seven words of the file.
  if (layers > 64 || !BytesFit(layers, 7 * 4, StreamBytesLeft(&stream))) return 0;
  std::vector<C3DObjectModifier*> channels(size_t(layers) * kModifierKindCount, nullptr);
  if (ReadAnimationChannels(&stream, world.get(), layers, channels.data()) >= 0) {
    for (C3DObjectModifier* m : channels) {
      if (m) PlayModifier(m, 3);
    }
    C3DObjectRawBuffer out;
    WriteAnimationFile(&out, layers, channels.data());
  }
  FreeAnimationChannels(layers, channels.data());
  return 0;
}
