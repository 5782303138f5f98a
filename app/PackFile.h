// The lookup of the game's pack files: a flat run of entries {data size u32, name length u32,
// name scrambled with the build's key, data}, optionally bounded by a count entry "*=<n>".
#pragma once

#include "PackHandle.h"

// Positions pack->file at the data of the entry called name (ASCII case-insensitively). An entry
// whose whole name matches wins; otherwise the first entry whose name begins with the wanted
// name is taken. Returns 0 with pack->entrySize and pack->entryName set, else 0x80000001 (also
// for an empty name, a name of kPackNameLimit characters or more, and a damaged pack).
HRESULT PackFindEntry(const WCHAR* name, PackHandle* pack);
