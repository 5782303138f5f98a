// The header at the start of every raw data file of the game: a version word and the narrow
// application id of the game that wrote it, so that a data set built for another version or
// another game is refused before its reader runs.
#pragma once

#include "win32/Win32Types.h"

class CStream;

// The version every caller asks for.
constexpr WORD kRawFileVersion = 0x143;
// Bytes of the stored id, its terminating zero included, that a header may hold.
constexpr DWORD kRawFileIdCapacity = 260;

// As stored: u16 version, u32 id length n, then n id bytes ending with a zero byte (all
// little-endian).
struct RawFileHeader {
  WORD version;
  DWORD idLength;
  char id[kRawFileIdCapacity];
};

enum class RawHeaderCheck {
  kAccepted,
  kShortRead,        // the stream ended inside the header
  kVersionMismatch,  // the version word is another one
  kIdMismatch,       // the id differs or its length cannot be held
};

// Reads the header at the stream's position into header and compares it with the wanted version
// and id (case-sensitive, the stored id taken up to its zero byte and never beyond its n bytes).
// The version is checked before anything else is read. When accepted, the stream stands on the
// first data byte.
RawHeaderCheck ReadRawFileHeader(CStream* stream, WORD version, const char* applicationId, RawFileHeader* header);
