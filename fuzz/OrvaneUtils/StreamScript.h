// A script of stream operations read from fuzz input, played on two streams: four bytes an
// operation (its kind and which stream, an element size, a count, an argument), for the stream
// fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CStream.h"

inline size_t ScriptElementSize(uint8_t b) {
  static const size_t sizes[] = {0, 1, 2, 3, 4, 8, SIZE_MAX / 2 + 1, SIZE_MAX};
  return sizes[b % 8];
}

inline void PlayStreamScript(const uint8_t* script, size_t size, CStream& first, CStream& second) {
  uint8_t scratch[64];
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const uint8_t* op = script + i;
    CStream& s = (op[0] & 0x80) ? second : first;
    size_t element = ScriptElementSize(op[1]);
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
}
