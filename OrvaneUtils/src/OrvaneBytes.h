// Byte-order swaps for the streams and the cyclic XOR that scrambles built-in settings blocks and
// pack entry names.
#pragma once

#include <cstddef>

#include "win32/Win32Types.h"

WORD ByteSwap16(WORD value);
DWORD ByteSwap32(DWORD value);

// buffer[i] ^= key[i mod keyLength] for every byte; nothing happens with a key length of 0.
void XorBuffer(void* buffer, size_t length, const BYTE* key, size_t keyLength);

// The four bytes of a scramble key, least significant first.
void ScrambleKeyBytes(DWORD key, BYTE bytes[4]);

// Little-endian 32-bit value at p (p needs 4 readable bytes).
DWORD ReadLE32(const BYTE* p);

#ifdef ORVANE_SCRAMBLE_KEY
// The key this build scrambles its settings blocks and pack entry names with.
constexpr DWORD kBuildScrambleKey = DWORD(ORVANE_SCRAMBLE_KEY);
#endif
