/*
 * Converts single fields between host values and little-endian bytes with shifts, so the host's
 * byte order plays no part. Integers pass through FromBytes and WriteBytesOf, floats travel as
 * their 32 bits, and long runs go through a fixed stack buffer in steps. The stream must not be
 * null, and a failure ends the call with the stream wherever the failed step left it.
 */
#include "SaveFields.h"

#include <cstring>

#include "CStream.h"

namespace {

// Counts units in ReadUnits and WriteUnits, whose buffers are therefore twice as large, but bytes
// in SkipBytes.
constexpr size_t kSkipStep = 256;

DWORD FromBytes(const BYTE* b, int count) {
  DWORD value = 0;
  // Starts at the last, highest byte: 34 12 in the file becomes 0x1234.
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | b[i];
  return value;
}

bool WriteBytesOf(CStream* stream, DWORD value, int count) {
  // Sets the upper limit of count, which is 4.
  BYTE b[4];
  for (int i = 0; i < count; ++i) b[i] = BYTE(value >> (8 * i));
  return stream->Write(b, 1, size_t(count));
}

}  // namespace

bool ReadByte(CStream* stream, BYTE* value) { return stream->Read(value, 1, 1); }

bool ReadWord(CStream* stream, WORD* value) {
  BYTE b[2];
  // On a failed read *value keeps what it held before.
  if (!stream->Read(b, 1, 2)) return false;
  *value = WORD(FromBytes(b, 2));
  return true;
}

bool ReadDword(CStream* stream, DWORD* value) {
  BYTE b[4];
  if (!stream->Read(b, 1, 4)) return false;
  *value = FromBytes(b, 4);
  return true;
}

bool ReadInt(CStream* stream, INT* value) {
  DWORD bits;
  if (!ReadDword(stream, &bits)) return false;
  *value = INT(bits);
  return true;
}

bool ReadFloat(CStream* stream, float* value) {
  DWORD bits;
  if (!ReadDword(stream, &bits)) return false;
  // Copies the bit pattern; a cast would convert the number instead.
  std::memcpy(value, &bits, sizeof bits);
  return true;
}

bool ReadUnits(CStream* stream, WCHAR* units, size_t count) {
  BYTE b[2 * kSkipStep];
  while (count) {
    // 600 units are read as 256, 256 and 88. If a later step fails, the units of the earlier steps
    // are already stored.
    size_t step = count < kSkipStep ? count : kSkipStep;
    if (!stream->Read(b, 1, 2 * step)) return false;
    for (size_t i = 0; i < step; ++i) units[i] = WCHAR(b[2 * i] | (b[2 * i + 1] << 8));
    units += step;
    count -= step;
  }
  return true;
}

bool SkipBytes(CStream* stream, unsigned long long count) {
  BYTE scratch[kSkipStep];
  while (count) {
    // Compared at full width before the cast, so a count too large for size_t is not cut short.
    size_t step = count < kSkipStep ? size_t(count) : kSkipStep;
    if (!stream->Read(scratch, 1, step)) return false;
    count -= step;
  }
  return true;
}

bool WriteByte(CStream* stream, BYTE value) { return stream->Write(&value, 1, 1); }
bool WriteWord(CStream* stream, WORD value) { return WriteBytesOf(stream, value, 2); }
bool WriteDword(CStream* stream, DWORD value) { return WriteBytesOf(stream, value, 4); }
// The cast to DWORD keeps the two's complement bits, which ReadInt turns back into the same
// negative number.
bool WriteInt(CStream* stream, INT value) { return WriteBytesOf(stream, DWORD(value), 4); }

bool WriteFloat(CStream* stream, float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return WriteBytesOf(stream, bits, 4);
}

bool WriteUnits(CStream* stream, const WCHAR* units, size_t count) {
  // One write per field, not per unit.
  BYTE b[2 * kSkipStep];
  while (count) {
    size_t step = count < kSkipStep ? count : kSkipStep;
    for (size_t i = 0; i < step; ++i) {
      b[2 * i] = BYTE(units[i]);
      b[2 * i + 1] = BYTE(WORD(units[i]) >> 8);
    }
    if (!stream->Write(b, 1, 2 * step)) return false;
    units += step;
    count -= step;
  }
  return true;
}
