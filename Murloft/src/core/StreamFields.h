// Little-endian fields of the game's files and profile blocks, written and read one by one,
// whatever the stream's byte-swap setting and the host's byte order.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

// Each answers true when every byte was written.
bool WriteU8(CStream* stream, BYTE value);
bool WriteU16(CStream* stream, WORD value);
bool WriteU32(CStream* stream, DWORD value);
bool WriteF32(CStream* stream, float value);

// Fields decoded from bytes already read (p holds at least the field's size).
WORD LoadU16(const BYTE* p);
DWORD LoadU32(const BYTE* p);
float LoadF32(const BYTE* p);
