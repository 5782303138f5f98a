// The fixed parts of a profile file: the header part (version, the data set's four counts and the
// slot's record with its tutorial flags and level times) and the world's own values that open the
// world part. The screens' and components' blocks that follow belong to them.
#pragma once

#include "EngineFwd.h"
#include "GameState.h"
#include "win32/Win32Types.h"

constexpr WORD kProfileVersion = 101;

// What a profile must have been written for: the world's level and tooltip counts and the totals
// of all screens' layers and all levels' params.
struct ProfileCounts {
  DWORD levels;
  DWORD tooltips;
  DWORD layers;
  DWORD params;
};

enum class ProfileCheck {
  kAccepted,
  kVersion,
  kLevels,
  kTooltips,
  kElements,
  kParams,
  kDamaged,  // cut short, or a count or value that cannot be
};

// Reads the header part into record, which the caller owns whole: its level times must hold
// expected.levels entries; the other fields are all written. A tutorial count beyond the bytes
// left is damaged; up to nine flags are kept, the rest read past, missing ones 0.
ProfileCheck ReadProfileHeader(CStream* stream, const ProfileCounts& expected, ProfileSlot* record);

// The header part; the record's level times must hold counts.levels entries. False at the first
// failed write.
bool WriteProfileHeader(CStream* stream, const ProfileCounts& counts, const ProfileSlot& record);

// The world's values at the start of the world part.
struct ProfileWorld {
  INT currentLevel;  // -1 none
  INT nextLevel;     // -1 none
  INT askedParam;    // -1 none
  float overClickTimer;
  BYTE missCount;
  float zoom;  // -1 fit
  float panX, panY;
  INT objectiveText;  // string indices, -1 none
  INT waitingText;
  INT inGameText;
};

bool ReadProfileWorld(CStream* stream, ProfileWorld* world);
bool WriteProfileWorld(CStream* stream, const ProfileWorld& world);

// Levels within [-1, levelCount); the asked param within [-1, the param count of the level it is
// asked in: the next level, else the current one); a zoom finite above 0, or -1; finite pans.
// paramCounts holds levelCount entries (it may be null when levelCount is 0).
bool IsProfileWorldValid(const ProfileWorld& world, DWORD levelCount, const DWORD* paramCounts);

// The log line that tells why a profile was refused (enabled: a player's lost progress must be
// explainable): the format with the reason of the check (empty for an accepted profile).
constexpr const WCHAR* kProfileRefusalFormat = u"# CMurloftWorld::LoadProfile failed! SAVE profile %s !!!\n";
const WCHAR* ProfileRefusalReason(ProfileCheck check);
