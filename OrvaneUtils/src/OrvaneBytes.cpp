/*
 * Byte-order helpers and a repeating-key XOR, all independent of the machine's own byte order.
 */
#include "OrvaneBytes.h"

WORD ByteSwap16(WORD value) { return WORD((value >> 8) | (value << 8)); }

DWORD ByteSwap32(DWORD value) {
  return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

// Applying the same key twice restores the buffer.
void XorBuffer(void* buffer, size_t length, const BYTE* key, size_t keyLength) {
  if (!buffer || !key || keyLength == 0) return;
  BYTE* bytes = static_cast<BYTE*>(buffer);
  for (size_t i = 0; i < length; ++i) bytes[i] ^= key[i % keyLength];
}

void ScrambleKeyBytes(DWORD key, BYTE bytes[4]) {
  // Low byte first: 0x11223344 gives 44, 33, 22, 11.
  for (int i = 0; i < 4; ++i) bytes[i] = BYTE(key >> (8 * i));
}

DWORD ReadLE32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }
