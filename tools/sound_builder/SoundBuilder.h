// The sound builder: renders every score of a sound plan into a WAV file of the data folder and
// writes the game's sound list ("_sounds.ascii.ucs2.raw"), which names the numbered sounds.
//
// The plan, one statement a line ('#' comments as in the scores, see SoundScore.h):
//   sound <index> <file> <score>   sound number <index> (0, 1, 2... in order): the WAV <file>
//                                  (a path under the data folder, "/" separators) rendered
//                                  from <score> (beside the plan)
//   music <file> <score>           a music file of the data folder, not in the sound list
#pragma once

#include <string>
#include <vector>

#include "ToolFiles.h"

struct PlannedSound {
  int line = 0;
  std::string file;
  std::string score;
};

struct SoundPlan {
  std::vector<PlannedSound> sounds;  // by index
  std::vector<PlannedSound> music;
};

// False with "<source>: line <n>: <reason>" for an unknown statement, an index out of order, a
// file name that is not a plain ASCII ".wav" path inside the data folder, or a file named twice
// (ASCII case aside).
bool ParseSoundPlan(const std::string& text, const std::string& source, SoundPlan* plan, std::string* error);

// The sound list in the layout the sounds manager reads: u8 character size 2, u32 text length in
// characters, u8 offset width 2, u32 count, the names as UCS-2 each ended by 0, then one u16
// offset (in characters) a name; little-endian. False when the names do not fit 16-bit offsets.
bool EncodeSoundList(const std::vector<std::string>& names, Bytes* bytes, std::string* error);

// Renders the plan's scores into dataFolder and writes the sound list to listFile. With report,
// one line a file is added to it: its length, format, peak and loudness (RMS) in dBFS.
bool BuildSounds(const std::string& planFile, const std::string& dataFolder, const std::string& listFile,
                 std::string* error, std::string* report = nullptr);
