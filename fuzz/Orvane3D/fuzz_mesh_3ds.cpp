// Imports a file of arbitrary bytes as a .3ds mesh through its path, as the mesh loader does:
// lib3ds reads the file, and what the import accepts must pass the record check.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "C3DObjectRaw.h"
#include "FuzzInputFile.h"
#include "WorldData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInputFile file("mesh.3ds");
  if (size > (1u << 20) || !file.Write(data, size)) return 0;
  std::unique_ptr<WorldData> world(new WorldData());
  C3DObjectRaw raw(world.get());
  if (raw.LoadFromFile(file.Path()) < 0) return 0;
  if (C3DObjectRaw::CheckRecord(raw.GetData()) < 0) std::abort();
  return 0;
}
