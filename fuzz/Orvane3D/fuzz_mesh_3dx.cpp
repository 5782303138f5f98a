// Reads arbitrary bytes as a .3dx image from memory. What loads must pass the record check, be
// written again and read back, and give its bounds and its modifiers' values without fault.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "C3DObjectRaw.h"
#include "C3DObjectRawBuffer.h"
#include "CRandom.h"
#include "WorldData.h"
#include "fuzz_mesh_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<WorldData> world(new WorldData());
  CRandom::Seed(world.get(), 1);
  world->frameFactor = 2.5;
  C3DObjectRaw raw(world.get());
  if (raw.LoadFromAddress(data, DWORD(size), u"fuzz.3dx") < 0) return 0;
  const C3DObjectRawData* d = raw.GetData();
  if (C3DObjectRaw::CheckRecord(d) < 0) std::abort();
  Vector3 min, max;
  raw.GetBoundingBox(&min, &max);
  for (UINT g = 0; g < d->groupCount; ++g) raw.GetGroupBoundingBox(g, &min, &max);

  // Everything the reader accepts, the writer writes and the reader takes back (a modifier
  // without triangles is the one thing that cannot be written).
  C3DObjectRawBuffer image;
  if (raw.Write3dx(&image, k3dxAllSections) >= 0) {
    C3DObjectRaw back(world.get());
    if (back.LoadFromAddress(image.Bytes(), DWORD(image.Size()), u"back.3dx") < 0) std::abort();
    if (back.GetData()->vertexCount != d->vertexCount || back.GetData()->indexCount != d->indexCount) std::abort();
  }
  if (d->modifiers) {
    for (size_t i = 0; i < size_t(d->groupCount) * kModifierKindCount; ++i) {
      if (d->modifiers[i]) PlayModifier(d->modifiers[i], 4);
    }
  }
  return 0;
}
