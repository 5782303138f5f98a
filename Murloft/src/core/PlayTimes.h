// The time bookkeeping of the player slots: play time added frame by frame, the best time of a
// finished story, the completion date, and the resets of a slot's times.
#pragma once

#include "GameState.h"

constexpr float kTicksPerMinute = 1800.0f;
constexpr BYTE kMinutesPerHour = 60;
// Hours stop below the "none" value so that a real time always compares below it.
constexpr BYTE kMaximumHours = 254;

bool IsNoPlayTime(const PlayTime& time);

// A time as a file may hold it, with each field brought into the range the game keeps: ticks
// that are not a number of 0 to 1,800 count as 0, minutes stop at 60 and hours at 254. A "none"
// time stays none.
PlayTime ClampedPlayTime(const PlayTime& time);

// Adds ticks to a time. Ticks above 1,800 carry into minutes and minutes above 60 into hours
// (1,800 ticks and 60 minutes stay as they are); a "none" time counts from 0.
void AddPlayTime(PlayTime* time, float ticks);

// Negative when a is shorter than b, 0 when equal, positive when longer: hours, then minutes,
// then ticks.
int ComparePlayTimes(const PlayTime& a, const PlayTime& b);

// The play time becomes the best time unless the best time is shorter: 0 when it was replaced,
// else 0x80000001.
HRESULT UpdateBestTime(ProfileSlot* record);

// The local date and time of now into the finish fields; date valid = 1.
void StampDate(ProfileSlot* record);

// Not in use, not finished, not sent; play time and every level time none.
void ResetProfileRecord(ProfileSlot* record, DWORD levelCount);

// The date-valid byte, the play time and the level times.
void CopyProfileTimes(ProfileSlot* destination, const ProfileSlot* source, DWORD levelCount);
