// Imports arbitrary bytes as a UTF-16 .obj file. What imports must pass the record check.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "C3DObjectRaw.h"
#include "WorldData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<WorldData> world(new WorldData());
  C3DObjectRaw raw(world.get());
  if (raw.ImportObjFromMemory(data, size) < 0) return 0;
  if (C3DObjectRaw::CheckRecord(raw.GetData()) < 0) std::abort();
  return 0;
}
