// The options file's reader on any bytes, then its writer on what was read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CStreamMemory.h"
#include "OptionsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CStreamMemory in(STREAM_READ, static_cast<const void*>(data), size);
  in.Open();
  OptionsFile options{};
  ReadOptionsFile(&in, &options);
  std::vector<uint8_t> out(kOptionsFileSize);
  CStreamMemory written(STREAM_WRITE, static_cast<void*>(out.data()), out.size());
  written.Open();
  if (!WriteOptionsFile(&written, options)) __builtin_trap();
  return 0;
}
