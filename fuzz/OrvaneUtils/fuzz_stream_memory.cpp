// A memory stream driven by a script of operations: the input's first half is the script, the
// second half the block read and written.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CStreamMemory.h"
#include "StreamScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t scriptSize = size / 2;
  std::vector<uint8_t> block(data + scriptSize, data + size);
  const DWORD flags = (scriptSize > 0 && (data[0] & 1)) ? (STREAM_READ | STREAM_WRITE | STREAM_SWAP_READ)
                                                        : (STREAM_READ | STREAM_WRITE);
  CStreamMemory writable(flags, block.empty() ? nullptr : block.data(), block.size());
  CStreamMemory readOnly(flags, static_cast<const void*>(data + scriptSize), size - scriptSize);
  writable.Open();
  readOnly.Open();
  if (scriptSize > 0) PlayStreamScript(data + 1, scriptSize - 1, writable, readOnly);
  writable.Close();
  readOnly.Close();
  return 0;
}
