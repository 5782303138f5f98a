// Sounds of the game's screens by index in the sounds manager's list. Loading never starts a
// sound; playing loads first, then starts the sound object.
#pragma once

#include "win32/Win32Types.h"

struct WorldData;
class CStream;

// The index that names no sound.
constexpr WORD kNoSoundIndex = 0xFFFF;

// With an audio module and an index other than kNoSoundIndex, loads the sound (not looped). 0 when
// there is nothing to load; 0x80000001 when the sound cannot be loaded.
HRESULT LoadGameSound(WorldData* worldData, WORD index);

// A sound record of the menus' raw files: u16 sound index, then two bytes read with it and not
// used. 0, or 0x80000001 on a short read (the index then stays).
HRESULT ReadSoundRecord(CStream* stream, WORD* index);

// Loads the sound, then plays it: only with an audio module, an index other than kNoSoundIndex,
// a sound volume above 0, a successful load and a sound object. True when it was started.
bool PlayGameSound(WorldData* worldData, WORD index);
