// Reading and writing the fields of the game's own files one by one, little-endian, whatever the
// host: the options and profile files and the game's small raw files. Each answers false on a
// short read or a failed write.
#pragma once

#include <cstddef>

#include "EngineFwd.h"
#include "win32/Win32Types.h"

bool ReadByte(CStream* stream, BYTE* value);
bool ReadWord(CStream* stream, WORD* value);
bool ReadDword(CStream* stream, DWORD* value);
bool ReadInt(CStream* stream, INT* value);
bool ReadFloat(CStream* stream, float* value);
// count UTF-16 units.
bool ReadUnits(CStream* stream, WCHAR* units, size_t count);
// Reads and drops count bytes, in small steps so that a huge count allocates nothing.
bool SkipBytes(CStream* stream, unsigned long long count);

bool WriteByte(CStream* stream, BYTE value);
bool WriteWord(CStream* stream, WORD value);
bool WriteDword(CStream* stream, DWORD value);
bool WriteInt(CStream* stream, INT value);
bool WriteFloat(CStream* stream, float value);
bool WriteUnits(CStream* stream, const WCHAR* units, size_t count);
