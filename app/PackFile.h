// The lookup of the game's pack files: a flat run of entries {data size u32, name length u32,
// name scrambled with the build's key, data}, optionally bounded by a count entry "*=<n>".
#pragma once

#include "PackHandle.h"

// Positions pack->file at the data of the entry called name (ASCII case-insensitively). An entry
// whose whole name matches wins; otherwise the first entry whose name begins with the wanted
// name is taken. Returns 0 with pack->entrySize and pack->entryName set, else 0x80000001 (also
// for an empty name, a name of kPackNameLimit characters or more, and a damaged pack).
// The directory is read once per handle and file state (see PackDirectory), and read again when
// the file's stamp changes. The stamp is taken by the first lookup of each handle after
// PackNewFrame (and on a handle's first lookup, or when its file or directory offset changed);
// the lookups after it in the same frame trust the directory they have.
HRESULT PackFindEntry(const WCHAR* name, PackHandle* pack);

// A new frame: the next lookup of each pack looks at its file's stamp again. The game never
// rewrites a pack it has open, so the answers stay exact; a pack changed under an open handle is
// seen from the next frame on.
void PackNewFrame();

// The same answer found by walking the directory afresh, entry by entry.
HRESULT PackFindEntryByWalk(const WCHAR* name, PackHandle* pack);
