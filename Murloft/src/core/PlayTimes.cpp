/*
 * Keeps play times normalised while frames add ticks, compares them, and updates the time and date
 * fields of profile slots. AddPlayTime carries ticks into minutes and minutes into hours through
 * Carries, which leaves an exactly full unit in place. A "none" time is a marker that is tested
 * before any arithmetic.
 */
#include "PlayTimes.h"

#include <cfloat>
#include <cmath>

#include "OrvaneResult.h"
#include "win32/Win32Time.h"

namespace {

// How many times a value above the limit loses the limit before it stops exceeding it.
unsigned long long Carries(double value, double limit) {
  // The negated test also sends a value that is not a number to 0.
  if (!(value > limit)) return 0;
  // With a limit of 1800, 3600 gives 1 carry and leaves 1800, while 3601 gives 2 and leaves 1.
  double carries = std::ceil(value / limit) - 1.0;
  // Caps huge or infinite quotients, whose conversion to an integer would be undefined.
  if (!(carries < 1e18)) return 1000000000000000000ULL;
  // The value is above the limit here, so at least one carry is due even if the division rounded
  // to exactly 1.
  return carries < 1.0 ? 1 : (unsigned long long)carries;
}

}  // namespace

bool IsNoPlayTime(const PlayTime& time) { return time.hours == 255 || time.ticks == FLT_MAX; }

PlayTime ClampedPlayTime(const PlayTime& time) {
  if (IsNoPlayTime(time)) return NoPlayTime();
  const bool ticksSound = std::isfinite(time.ticks) && time.ticks >= 0.0f && time.ticks <= kTicksPerMinute;
  return PlayTime{ticksSound ? time.ticks : 0.0f, time.minutes > kMinutesPerHour ? kMinutesPerHour : time.minutes,
                  time.hours > kMaximumHours ? kMaximumHours : time.hours};
}

void AddPlayTime(PlayTime* time, float ticks) {
  // Starting over also drops the hours and minutes, not just the ticks.
  if (IsNoPlayTime(*time) || !std::isfinite(time->ticks)) *time = PlayTime{0.0f, 0, 0};
  double total = double(time->ticks) + (std::isfinite(ticks) && ticks > 0.0f ? double(ticks) : 0.0);
  unsigned long long minutes = Carries(total, kTicksPerMinute);
  // 1700 ticks plus 200 make 1900: one minute is carried and 100 ticks remain.
  total -= double(minutes) * kTicksPerMinute;
  // A rounding step must never leave more than a minute, nor less than nothing.
  if (total > kTicksPerMinute) {
    total -= kTicksPerMinute;
    ++minutes;
  }
  if (total < 0.0) total = 0.0;
  time->ticks = float(total);
  unsigned long long allMinutes = time->minutes + minutes;
  unsigned long long hours = Carries(double(allMinutes), kMinutesPerHour);
  allMinutes -= hours * kMinutesPerHour;
  unsigned long long allHours = time->hours + hours;
  time->minutes = BYTE(allMinutes);
  // Limited before the narrowing, so a long time can neither wrap round nor reach the 255 that
  // means none.
  time->hours = BYTE(allHours > kMaximumHours ? kMaximumHours : allHours);
}

int ComparePlayTimes(const PlayTime& a, const PlayTime& b) {
  if (a.hours != b.hours) return a.hours < b.hours ? -1 : 1;
  if (a.minutes != b.minutes) return a.minutes < b.minutes ? -1 : 1;
  if (a.ticks != b.ticks) return a.ticks < b.ticks ? -1 : 1;
  return 0;
}

HRESULT UpdateBestTime(ProfileSlot* record) {
  // Equal times pass this test and count as an update. A best time with 255 hours loses to any
  // time with fewer hours.
  if (ComparePlayTimes(record->bestTime, record->playTime) < 0) return RESULT_FAIL;
  record->bestTime = record->playTime;
  return RESULT_OK;
}

void StampDate(ProfileSlot* record) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  record->finishYear = now.wYear;
  record->finishMonth = BYTE(now.wMonth);
  record->finishDay = BYTE(now.wDay);
  record->finishHour = BYTE(now.wHour);
  record->finishMinute = BYTE(now.wMinute);
  record->finishSecond = BYTE(now.wSecond);
  record->dateValid = 1;
}

void ResetProfileRecord(ProfileSlot* record, DWORD levelCount) {
  record->inUse = 0;
  record->storyFinished = 0;
  record->scoreSent = 0;
  record->playTime = NoPlayTime();
  // The slot's own fields are already reset by now; a slot without a level array just skips the
  // loop.
  if (!record->levelTimes) return;
  for (DWORD i = 0; i < levelCount; ++i) record->levelTimes[i] = NoPlayTime();
}

void CopyProfileTimes(ProfileSlot* destination, const ProfileSlot* source, DWORD levelCount) {
  destination->dateValid = source->dateValid;
  destination->playTime = source->playTime;
  if (!destination->levelTimes || !source->levelTimes) return;
  // Values are copied into the destination's own array, so the slots do not share one. Both arrays
  // must hold levelCount entries.
  for (DWORD i = 0; i < levelCount; ++i) destination->levelTimes[i] = source->levelTimes[i];
}
