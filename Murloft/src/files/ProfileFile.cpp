/*
 * Reads and writes the fixed opening of a profile as a plain run of values, and judges what was
 * read against the data set in use. The reader and the writer of a part go through the same fields
 * in the same order, so a field added, moved or resized in one must change in the other. The
 * header is checked while it is read: version first, then the counts, and only then is the record
 * filled. The world's values are read unjudged, and IsProfileWorldValid tests them separately
 * because it needs the level and param counts.
 */
#include "ProfileFile.h"

#include <cmath>
#include <iterator>

#include "C3DObjectModifier.h"
#include "CStream.h"
#include "SaveFields.h"

namespace {

constexpr DWORD kWrittenTutorialCount = kTutorialFlagCount;

// The && chain stops at the first failed read, so a false answer can leave the time partly filled.
bool ReadTime(CStream* stream, PlayTime* time) {
  return ReadFloat(stream, &time->ticks) && ReadByte(stream, &time->minutes) && ReadByte(stream, &time->hours);
}

bool WriteTime(CStream* stream, const PlayTime& time) {
  return WriteFloat(stream, time.ticks) && WriteByte(stream, time.minutes) && WriteByte(stream, time.hours);
}

// A count that cannot be read is damage, not a mismatch, so a short file is not reported as a
// changed data set.
ProfileCheck CheckCount(CStream* stream, DWORD expected, ProfileCheck mismatch) {
  DWORD count;
  if (!ReadDword(stream, &count)) return ProfileCheck::kDamaged;
  return count == expected ? ProfileCheck::kAccepted : mismatch;
}

// The sign is tested before the cast, because DWORD(-1) is 4294967295 and would fail against any
// count. With 3 levels, -1 to 2 pass and 3 does not.
bool InLevelRange(INT level, DWORD levelCount) { return level >= -1 && (level < 0 || DWORD(level) < levelCount); }

}  // namespace

ProfileCheck ReadProfileHeader(CStream* stream, const ProfileCounts& expected, ProfileSlot* record) {
  WORD version;
  if (!ReadWord(stream, &version)) return ProfileCheck::kDamaged;
  if (version != kProfileVersion) return ProfileCheck::kVersion;
  // The rows stand in the order WriteProfileHeader puts the counts, so swapping two would compare
  // the wrong ones.
  const struct {
    DWORD count;
    ProfileCheck mismatch;
  } counts[] = {{expected.levels, ProfileCheck::kLevels},
                {expected.tooltips, ProfileCheck::kTooltips},
                {expected.layers, ProfileCheck::kElements},
                {expected.params, ProfileCheck::kParams}};
  for (const auto& c : counts) {
    ProfileCheck check = CheckCount(stream, c.count, c.mismatch);
    if (check != ProfileCheck::kAccepted) return check;
  }
  // From here on a failure leaves the record partly overwritten.
  ProfileSlot& r = *record;
  if (!ReadByte(stream, &r.inUse) || !ReadByte(stream, &r.storyFinished) || !ReadByte(stream, &r.scoreSent) ||
      !ReadTime(stream, &r.playTime) || !ReadTime(stream, &r.bestTime) || !ReadByte(stream, &r.finishHour) ||
      !ReadByte(stream, &r.finishMinute) || !ReadByte(stream, &r.finishSecond) || !ReadWord(stream, &r.finishYear) ||
      !ReadByte(stream, &r.finishMonth) || !ReadByte(stream, &r.finishDay) || !ReadByte(stream, &r.dateValid)) {
    return ProfileCheck::kDamaged;
  }
  DWORD flagCount;
  if (!ReadDword(stream, &flagCount)) return ProfileCheck::kDamaged;
  long long left = StreamBytesLeft(stream);
  // The compare is made in 64 bits, so a count above 2147483647 does not turn negative. A negative
  // answer for the bytes left skips this test.
  if (left >= 0 && (long long)flagCount > left) return ProfileCheck::kDamaged;
  // With nine flags known, a file of 12 keeps 9 and skips 3; a file of 5 fills 5 and leaves the
  // other 4 at the 0 set below.
  DWORD kept = flagCount < DWORD(kTutorialFlagCount) ? flagCount : DWORD(kTutorialFlagCount);
  for (BYTE& flag : r.tutorialFlags) flag = 0;
  if (kept && !stream->Read(r.tutorialFlags, 1, kept)) return ProfileCheck::kDamaged;
  // This brings the stream to the first level time; without it surplus flags would be read as
  // times.
  if (!SkipBytes(stream, flagCount - kept)) return ProfileCheck::kDamaged;
  // The level count was already found equal to expected.levels, so it bounds both the file's times
  // and the caller's array.
  for (DWORD i = 0; i < expected.levels; ++i) {
    if (!ReadTime(stream, &r.levelTimes[i])) return ProfileCheck::kDamaged;
  }
  return ProfileCheck::kAccepted;
}

bool WriteProfileHeader(CStream* stream, const ProfileCounts& counts, const ProfileSlot& r) {
  if (!WriteWord(stream, kProfileVersion) || !WriteDword(stream, counts.levels) ||
      !WriteDword(stream, counts.tooltips) || !WriteDword(stream, counts.layers) ||
      !WriteDword(stream, counts.params) || !WriteByte(stream, r.inUse) || !WriteByte(stream, r.storyFinished) ||
      !WriteByte(stream, r.scoreSent) || !WriteTime(stream, r.playTime) || !WriteTime(stream, r.bestTime) ||
      !WriteByte(stream, r.finishHour) || !WriteByte(stream, r.finishMinute) || !WriteByte(stream, r.finishSecond) ||
      !WriteWord(stream, r.finishYear) || !WriteByte(stream, r.finishMonth) || !WriteByte(stream, r.finishDay) ||
      !WriteByte(stream, r.dateValid) || !WriteDword(stream, kWrittenTutorialCount) ||
      !stream->Write(r.tutorialFlags, 1, kTutorialFlagCount)) {
    return false;
  }
  // A null array is accepted only with 0 levels, where the loop below never touches it.
  if (counts.levels && !r.levelTimes) return false;
  for (DWORD i = 0; i < counts.levels; ++i) {
    if (!WriteTime(stream, r.levelTimes[i])) return false;
  }
  return true;
}

bool ReadProfileWorld(CStream* stream, ProfileWorld* w) {
  return ReadInt(stream, &w->currentLevel) && ReadInt(stream, &w->nextLevel) && ReadInt(stream, &w->askedParam) &&
         ReadFloat(stream, &w->overClickTimer) && ReadByte(stream, &w->missCount) && ReadFloat(stream, &w->zoom) &&
         ReadFloat(stream, &w->panX) && ReadFloat(stream, &w->panY) && ReadInt(stream, &w->objectiveText) &&
         ReadInt(stream, &w->waitingText) && ReadInt(stream, &w->inGameText);
}

bool WriteProfileWorld(CStream* stream, const ProfileWorld& w) {
  return WriteInt(stream, w.currentLevel) && WriteInt(stream, w.nextLevel) && WriteInt(stream, w.askedParam) &&
         WriteFloat(stream, w.overClickTimer) && WriteByte(stream, w.missCount) && WriteFloat(stream, w.zoom) &&
         WriteFloat(stream, w.panX) && WriteFloat(stream, w.panY) && WriteInt(stream, w.objectiveText) &&
         WriteInt(stream, w.waitingText) && WriteInt(stream, w.inGameText);
}

bool IsProfileWorldValid(const ProfileWorld& w, DWORD levelCount, const DWORD* paramCounts) {
  if (!InLevelRange(w.currentLevel, levelCount) || !InLevelRange(w.nextLevel, levelCount)) return false;
  if (w.askedParam != -1) {
    // Both levels passed the range test above, so a level of 0 or more is a valid index into
    // paramCounts. With a current level 2 and a next level 3, the param is measured against level
    // 3.
    INT level = w.nextLevel >= 0 ? w.nextLevel : w.currentLevel;
    if (w.askedParam < 0 || level < 0 || !paramCounts || DWORD(w.askedParam) >= paramCounts[level]) return false;
  }
  // NaN and infinity fail both halves of the test, and so does 0.
  if (!(w.zoom == -1.0f || (std::isfinite(w.zoom) && w.zoom > 0.0f))) return false;
  return std::isfinite(w.panX) && std::isfinite(w.panY);
}

const WCHAR* ProfileRefusalReason(ProfileCheck check) {
  // In the order of the checks.
  static const WCHAR* const kReasons[] = {
      u"",
      u"files version has changed",
      u"levels count has changed",
      u"tooltips count has changed",
      u"element count has changed",
      u"param count has changed",
      u"file is damaged",
  };
  // The enum value is the index, so a new ProfileCheck needs its text at the same place in the
  // list.
  const size_t index = size_t(check);
  return index < std::size(kReasons) ? kReasons[index] : u"";
}
