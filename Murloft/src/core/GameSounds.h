// Sounds of the game's screens by index in the sounds manager's list. Loading never starts a
// sound. The components load a sound and play it at once; the level screens load theirs ahead
// (PreloadSounds) and later play the entry as it stands, or mark it wanted for the next purge of
// the sounds manager first.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

class CAudioObject;

// The index that names no sound.
constexpr WORD kNoSoundIndex = 0xFFFF;

// How PlayGameSound reaches the sound.
enum class SoundForm {
  kLoadFirst,  // loaded (not looped), then played; nothing when the load fails
  kPlain,      // the entry as it stands: entry 0 for an index past the list
  kMarking,    // as kPlain, a loaded entry first marked wanted so that the next purge keeps it
};

// With an audio module and an index other than kNoSoundIndex, loads the sound with the loop flag.
// 0 when there is nothing to load; 0x80000001 when the sound cannot be loaded.
HRESULT LoadGameSound(WorldData* worldData, WORD index, BYTE loop = 0);

// A sound record of the menus' raw files: u16 sound index, then two bytes read with it and not
// used. 0, or 0x80000001 on a short read (the index then stays).
HRESULT ReadSoundRecord(CStream* stream, WORD* index);

// Plays the sound: only with an audio module, an index other than kNoSoundIndex, a sound volume
// above 0 and a sound object (an empty list has none, not even entry 0). True when it was started.
bool PlayGameSound(WorldData* worldData, WORD index, SoundForm form = SoundForm::kLoadFirst);

// Marks the entry wanted for the next purge when it is loaded; nothing plays.
void MarkGameSound(WorldData* worldData, WORD index);

// The sound object of the entry (entry 0 for an index past the list); null without an audio
// module, for kNoSoundIndex or with an empty list.
CAudioObject* GameSoundObject(WorldData* worldData, WORD index);
