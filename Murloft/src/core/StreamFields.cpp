/*
 * Writes fields as little-endian bytes built by shifts, and decodes them from memory already read.
 * The writers all end in WriteBytes, which makes a null stream a plain failure.
 */
#include "StreamFields.h"

#include <cstring>

#include "CStream.h"
#include "OrvaneBytes.h"

namespace {

bool WriteBytes(CStream* stream, const BYTE* bytes, size_t count) {
  return stream && stream->Write(bytes, 1, count);
}

}  // namespace

bool WriteU8(CStream* stream, BYTE value) { return WriteBytes(stream, &value, 1); }

bool WriteU16(CStream* stream, WORD value) {
  const BYTE bytes[2] = {BYTE(value), BYTE(value >> 8)};
  return WriteBytes(stream, bytes, 2);
}

bool WriteU32(CStream* stream, DWORD value) {
  const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
  return WriteBytes(stream, bytes, 4);
}

bool WriteF32(CStream* stream, float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  // The float goes out as its bit pattern, which LoadF32 reverses exactly.
  return WriteU32(stream, bits);
}

// The shift binds tighter than the OR: bytes 34 12 give 0x1234.
WORD LoadU16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

DWORD LoadU32(const BYTE* p) { return ReadLE32(p); }

float LoadF32(const BYTE* p) {
  const DWORD bits = ReadLE32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
