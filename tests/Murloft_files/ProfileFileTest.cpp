// The profile file's header part and the world's values: a round trip, and one table of damaged
// and foreign files, each refused with its cause.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "CStreamMemory.h"
#include "ProfileFile.h"
#include "SaveFields.h"

namespace {

// Two levels, one tooltip, seven layers and three params, in the order the file stores them. The
// reader compares the file's counts with these and refuses a file that differs.
constexpr ProfileCounts kCounts{2, 1, 7, 3};

// Supplies the array of level times that the record only points to. Its two entries match the
// level count in kCounts, so a header read has room for each of them.
struct Slot {
  Slot() {
    record.levelTimes = times;
    for (PlayTime& t : times) t = NoPlayTime();
  }
  ProfileSlot record{};
  PlayTime times[2];
};

Slot Sample() {
  Slot s;
  ProfileSlot& r = s.record;
  r.inUse = 1;
  r.storyFinished = 1;
  r.scoreSent = 0;
  r.playTime = PlayTime{12.5f, 3, 1};
  r.bestTime = PlayTime{1.0f, 59, 0};
  r.finishHour = 23;
  r.finishMinute = 59;
  r.finishSecond = 58;
  r.finishYear = 2024;
  r.finishMonth = 12;
  r.finishDay = 31;
  r.dateValid = 1;
  // Flags 1 to 9 are all different and not zero, so a shifted or dropped flag changes the
  // comparison.
  for (int i = 0; i < kTutorialFlagCount; ++i) r.tutorialFlags[i] = BYTE(i + 1);
  s.times[0] = PlayTime{100.0f, 2, 0};
  s.times[1] = PlayTime{0.5f, 0, 0};
  return s;
}

// Valid for the level and param counts used in the range test at the end: level 1 is current, no
// next level is set, and asked param 0 lies within that level's single param.
const ProfileWorld kWorld{1, -1, 0, 17.5f, 3, 1.5f, -40.0f, 12.0f, 8, -1, 44};

// The world's values follow the header directly in the same stream, the order in which Read takes
// them back.
std::vector<BYTE> Write(const Slot& s, const ProfileWorld& w = kWorld) {
  std::vector<BYTE> out(1024);
  CStreamMemory stream(STREAM_WRITE, static_cast<void*>(out.data()), out.size());
  stream.Open();
  EXPECT_TRUE(WriteProfileHeader(&stream, kCounts, s.record));
  EXPECT_TRUE(WriteProfileWorld(&stream, w));
  out.resize(size_t(stream.Tell()));
  return out;
}

// Without a world only the header is read, and whatever follows it is ignored. With one, the world
// part is read only after the header was accepted, and a failure there is reported as kDamaged.
ProfileCheck Read(const std::vector<BYTE>& bytes, Slot* into, ProfileWorld* world = nullptr) {
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size());
  stream.Open();
  ProfileCheck check = ReadProfileHeader(&stream, kCounts, &into->record);
  if (check == ProfileCheck::kAccepted && world && !ReadProfileWorld(&stream, world)) return ProfileCheck::kDamaged;
  return check;
}

// Writes four bytes, low byte first, at any offset; the caller makes sure that at + 4 is within
// the vector.
void PutDword(std::vector<BYTE>* b, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = BYTE(v >> (8 * i));
}

// Offsets of the header part.
constexpr size_t kTutorialCountAt = 2 + 16 + 3 + 6 + 6 + 3 + 4 + 1;
// The tutorial count is at 41. Its 4 bytes, the nine flags and two level times of 6 bytes each (a
// float and two single bytes) bring the header to 41 + 4 + 9 + 12 = 66.
constexpr size_t kHeaderSize = kTutorialCountAt + 4 + 9 + 2 * 6;

}  // namespace

TEST(ProfileFile, RoundTrip) {
  Slot written = Sample();
  std::vector<BYTE> bytes = Write(written);
  // The world's part is 41 bytes long, so the whole file has 66 + 41 = 107.
  EXPECT_EQ(bytes.size(), kHeaderSize + 41);
  Slot read;
  ProfileWorld world{};
  ASSERT_EQ(Read(bytes, &read, &world), ProfileCheck::kAccepted);
  const ProfileSlot& a = written.record;
  const ProfileSlot& b = read.record;
  EXPECT_EQ(b.inUse, a.inUse);
  EXPECT_EQ(b.storyFinished, a.storyFinished);
  EXPECT_EQ(b.playTime.ticks, a.playTime.ticks);
  EXPECT_EQ(b.playTime.minutes, a.playTime.minutes);
  EXPECT_EQ(b.bestTime.minutes, a.bestTime.minutes);
  EXPECT_EQ(b.finishYear, 2024);
  EXPECT_EQ(b.finishDay, 31);
  EXPECT_EQ(b.dateValid, 1);
  EXPECT_EQ(std::memcmp(b.tutorialFlags, a.tutorialFlags, kTutorialFlagCount), 0);
  EXPECT_EQ(read.times[0].ticks, 100.0f);
  EXPECT_EQ(read.times[1].ticks, 0.5f);
  EXPECT_EQ(world.currentLevel, 1);
  EXPECT_EQ(world.askedParam, 0);
  EXPECT_EQ(world.missCount, 3);
  EXPECT_EQ(world.panX, -40.0f);
  EXPECT_EQ(world.inGameText, 44);
  // Writing the values read back must give the same bytes, which also covers the fields not
  // compared one by one above.
  EXPECT_EQ(Write(read, world), bytes);
}

TEST(ProfileFile, DamagedAndForeignFilesAreRefusedWithTheirCause) {
  const std::vector<BYTE> good = Write(Sample());
  struct Case {
    const char* what;
    size_t at;
    DWORD value;
    ProfileCheck want;
  } cases[] = {
      {"another version", 0, 100u | DWORD(good[2]) << 16 | DWORD(good[3]) << 24, ProfileCheck::kVersion},
      {"another level count", 2, 3, ProfileCheck::kLevels},
      {"another tooltip count", 6, 0, ProfileCheck::kTooltips},
      {"another layer count", 10, 8, ProfileCheck::kElements},
      {"another param count", 14, 2, ProfileCheck::kParams},
      {"a tutorial count of 2^32-1", kTutorialCountAt, 0xFFFFFFFFu, ProfileCheck::kDamaged},
      {"a tutorial count beyond the file", kTutorialCountAt, 4096, ProfileCheck::kDamaged},
  };
  // Each row overwrites four bytes. The version is only two bytes long, so its row puts back the
  // two low bytes of the level count behind it; otherwise two fields would be wrong at once. The
  // count rows each differ from kCounts by one. A tutorial count of 4096 is far more than the 107
  // bytes of the file can hold, so it has to be refused as damage.
  for (const Case& c : cases) {
    std::vector<BYTE> bytes = good;
    PutDword(&bytes, c.at, c.value);
    Slot read;
    EXPECT_EQ(Read(bytes, &read), c.want) << c.what;
  }
  // Cuts from 0 to 65 end inside the header. Only the refusal is required here, not a particular
  // cause.
  for (size_t cut = 0; cut < kHeaderSize; ++cut) {
    std::vector<BYTE> bytes(good.begin(), good.begin() + long(cut));
    Slot read;
    EXPECT_NE(Read(bytes, &read), ProfileCheck::kAccepted) << "cut at " << cut;
  }
  // From 66 on the header is complete and accepted, so the refusal has to come from the world
  // part, always as kDamaged.
  for (size_t cut = kHeaderSize; cut < good.size(); ++cut) {
    std::vector<BYTE> bytes(good.begin(), good.begin() + long(cut));
    Slot read;
    ProfileWorld world{};
    EXPECT_EQ(Read(bytes, &read, &world), ProfileCheck::kDamaged) << "cut at " << cut;
  }
}

TEST(ProfileFile, TutorialCountsOtherThanNineKeepWhatFits) {
  Slot sample = Sample();
  const std::vector<BYTE> good = Write(sample);
  std::vector<BYTE> head(good.begin(), good.begin() + long(kTutorialCountAt));
  // Begins after the nine original flags, with the level times and the world's values, so flags of
  // another number can be put in between.
  std::vector<BYTE> tail(good.begin() + long(kTutorialCountAt + 4 + 9), good.end());
  struct Case {
    DWORD count;
    int kept;
  } cases[] = {{12, 9}, {3, 3}, {0, 0}};
  for (const Case& c : cases) {
    std::vector<BYTE> bytes = head;
    bytes.resize(head.size() + 4);
    PutDword(&bytes, head.size(), c.count);
    for (DWORD i = 0; i < c.count; ++i) bytes.push_back(BYTE(0x40 + i));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    Slot read;
    // A leftover value in the last flag: with a count of 3 or 0 the reader has to clear the flags
    // the file does not supply, not leave them as they were.
    read.record.tutorialFlags[8] = 0x77;
    ProfileWorld world{};
    ASSERT_EQ(Read(bytes, &read, &world), ProfileCheck::kAccepted) << c.count;
    for (int i = 0; i < kTutorialFlagCount; ++i) {
      // With a count of 12 the file holds 0x40 to 0x4B; the first nine, up to 0x48, are kept, and
      // the other three must still be read past or the level times would start too early.
      EXPECT_EQ(read.record.tutorialFlags[i], i < c.kept ? BYTE(0x40 + i) : 0) << c.count << " flag " << i;
    }
    EXPECT_EQ(read.times[0].ticks, 100.0f) << "the level times follow the flags";
    EXPECT_EQ(world.inGameText, 44);
  }
}

TEST(ProfileFile, WorldValuesOutsideTheirRangesAreRefused) {
  // Params per level: three for level 0, one for level 1. The asked param is checked against the
  // next level if there is one, otherwise against the current one. So 2 is valid with next level
  // 0, though current level 1 has only one param, and 1 is refused with next level 1. With neither
  // level set it has to be -1.
  const DWORD params[2] = {3, 1};
  struct Case {
    const char* what;
    ProfileWorld world;
    bool valid;
  } cases[] = {
      {"as written", kWorld, true},
      {"nothing current", {-1, -1, -1, 0, 1, -1.0f, 0, 0, -1, -1, -1}, true},
      {"current level = count", {2, -1, -1, 0, 1, -1.0f, 0, 0, -1, -1, -1}, false},
      {"next level below -1", {0, -2, -1, 0, 1, -1.0f, 0, 0, -1, -1, -1}, false},
      {"asked param beyond the next level's", {0, 1, 1, 0, 1, -1.0f, 0, 0, -1, -1, -1}, false},
      {"asked param within the next level's", {1, 0, 2, 0, 1, -1.0f, 0, 0, -1, -1, -1}, true},
      {"asked param without a level", {-1, -1, 0, 0, 1, -1.0f, 0, 0, -1, -1, -1}, false},
      {"NaN zoom", {0, -1, -1, 0, 1, std::nanf(""), 0, 0, -1, -1, -1}, false},
      {"zero zoom", {0, -1, -1, 0, 1, 0.0f, 0, 0, -1, -1, -1}, false},
      {"infinite pan", {0, -1, -1, 0, 1, 2.0f, INFINITY, 0, -1, -1, -1}, false},
  };
  // A level index may be -1 for none but must stay below the count of 2. A zoom of -1 is accepted,
  // while zero and NaN are not.
  for (const Case& c : cases) EXPECT_EQ(IsProfileWorldValid(c.world, 2, params), c.valid) << c.what;
}
