// A memory stream driven by a script of operations: the input's first half is the script, the
// second half the block read and written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CStreamMemory.h"

namespace {

size_t ElementSize(uint8_t b) {
  static const size_t sizes[] = {0, 1, 2, 3, 4, 8, SIZE_MAX / 2 + 1, SIZE_MAX};
  return sizes[b % 8];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t scriptSize = size / 2;
  std::vector<uint8_t> block(data + scriptSize, data + size);
  const DWORD flags = (scriptSize > 0 && (data[0] & 1)) ? (STREAM_READ | STREAM_WRITE | STREAM_SWAP_READ)
                                                        : (STREAM_READ | STREAM_WRITE);
  CStreamMemory writable(flags, block.empty() ? nullptr : block.data(), block.size());
  CStreamMemory readOnly(flags, static_cast<const void*>(data + scriptSize), size - scriptSize);
  writable.Open();
  readOnly.Open();
  uint8_t scratch[64];
  for (size_t i = 1; i + 4 <= scriptSize; i += 4) {
    const uint8_t* op = data + i;
    CStream& s = (op[0] & 0x80) ? static_cast<CStream&>(readOnly) : static_cast<CStream&>(writable);
    size_t element = ElementSize(op[1]);
    size_t count = op[2] % 32;
    // Requests that would not fit the scratch buffer must be refused by the stream itself.
    bool fits = element <= sizeof scratch && element * count <= sizeof scratch;
    switch (op[0] % 9) {
      case 0:
        if (fits || element > sizeof scratch) s.Read(scratch, element, fits ? count : 2);
        break;
      case 1:
        std::memset(scratch, op[3], sizeof scratch);
        if (fits || element > sizeof scratch) s.Write(scratch, element, fits ? count : 2);
        break;
      case 2:
        s.Seek(LONG(int8_t(op[3])) * LONG(op[2] + 1) * ((op[1] & 1) ? 65536 : 1), op[1] % 4);
        break;
      case 3:
        s.Tell();
        break;
      case 4:
        s.Rewind();
        break;
      case 5:
        s.IsEOF();
        break;
      case 6:
        if (fits) s.SwapBytes(scratch, element, count);
        break;
      case 7:
        s.Seek(op[3] & 1 ? 2147483647 : -2147483647 - 1, 1);
        break;
      default:
        if (op[3] == 0xFF) s.Close();
        break;
    }
  }
  writable.Close();
  readOnly.Close();
  return 0;
}
