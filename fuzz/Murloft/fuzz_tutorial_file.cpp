// The tutorial file's reader on any bytes.
#include <cstddef>
#include <cstdint>

#include "CStreamMemory.h"
#include "ConstructionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CStreamMemory in(STREAM_READ, static_cast<const void*>(data), size);
  in.Open();
  DWORD table[kTutorialTableSize] = {};
  ReadTutorialFile(&in, table);
  return 0;
}
