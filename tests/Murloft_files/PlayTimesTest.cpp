// The slots' play times, best times and resets.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "OrvaneResult.h"
#include "PlayTimes.h"

// A field carries only when it goes past its limit: 1800 ticks and 60 minutes are still legal
// values. So 1799 + 2 = 1801 leaves 1 tick and makes 59 minutes 60 with no hour added, while 60
// minutes plus one more become 1 hour and 1 minute. Adding to "none" starts from zero. In the last
// row 216000 ticks give 119 minutes and 1800 ticks; the minutes wrap to 59, but the hours stay at
// 254, because 255 means "none".
TEST(PlayTimes, TicksCarryIntoMinutesAndMinutesIntoHoursPastTheirLimits) {
  struct Case {
    PlayTime start;
    float add;
    PlayTime want;
  } cases[] = {
      {{1799.0f, 59, 0}, 2.0f, {1.0f, 60, 0}},
      {{1.0f, 60, 0}, 1800.0f, {1.0f, 1, 1}},
      {{1799.0f, 0, 0}, 1.0f, {1800.0f, 0, 0}},
      {NoPlayTime(), 2.0f, {2.0f, 0, 0}},
      {{0.0f, 0, 0}, 1800.0f * 61.0f + 3.0f, {3.0f, 1, 1}},
      {{0.0f, 0, 254}, 1800.0f * 120.0f, {1800.0f, 59, 254}},
  };
  for (const Case& c : cases) {
    PlayTime t = c.start;
    AddPlayTime(&t, c.add);
    EXPECT_FLOAT_EQ(t.ticks, c.want.ticks) << c.start.ticks << " + " << c.add;
    EXPECT_EQ(t.minutes, c.want.minutes) << c.start.ticks << " + " << c.add;
    EXPECT_EQ(t.hours, c.want.hours) << c.start.ticks << " + " << c.add;
  }
}

// The fields are treated differently: minutes above 60 are cut to 60, but ticks outside 0 to 1800,
// NaN included, fall back to 0 and not to the nearer limit. The limits themselves, 1800 and 60,
// pass unchanged.
TEST(PlayTimes, ATimeFromAFileIsClampedFieldByField) {
  struct Case {
    PlayTime read;
    PlayTime want;
  } cases[] = {
      {{900.0f, 59, 254}, {900.0f, 59, 254}},
      {{1800.0f, 60, 0}, {1800.0f, 60, 0}},
      {{0.0f, 200, 250}, {0.0f, 60, 250}},
      {{12.0f, 255, 3}, {12.0f, 60, 3}},
      {{-1.0f, 5, 1}, {0.0f, 5, 1}},
      {{1800.5f, 5, 1}, {0.0f, 5, 1}},
      {{std::numeric_limits<float>::quiet_NaN(), 5, 1}, {0.0f, 5, 1}},
      {{-std::numeric_limits<float>::infinity(), 5, 1}, {0.0f, 5, 1}},
  };
  for (const Case& c : cases) {
    const PlayTime t = ClampedPlayTime(c.read);
    EXPECT_FLOAT_EQ(t.ticks, c.want.ticks) << c.read.ticks;
    EXPECT_EQ(t.minutes, c.want.minutes) << int(c.read.minutes);
    EXPECT_EQ(t.hours, c.want.hours) << int(c.read.hours);
  }
  // "None" stays none, whichever field says so.
  EXPECT_TRUE(IsNoPlayTime(ClampedPlayTime(NoPlayTime())));
  // 255 hours alone is enough for "none", and so is FLT_MAX in the ticks, which must therefore be
  // recognised before out-of-range ticks are set to 0.
  EXPECT_TRUE(IsNoPlayTime(ClampedPlayTime(PlayTime{5.0f, 200, 255})));
  EXPECT_TRUE(IsNoPlayTime(ClampedPlayTime(PlayTime{FLT_MAX, 3, 1})));
}

TEST(PlayTimes, TheBestTimeIsReplacedUnlessShorter) {
  struct Case {
    PlayTime best, play;
    HRESULT want;
  } cases[] = {
      {{0.0f, 10, 1}, {0.0f, 9, 1}, RESULT_OK},
      {{0.0f, 10, 1}, {5.0f, 10, 1}, RESULT_FAIL},
      {{5.0f, 10, 1}, {5.0f, 10, 1}, RESULT_OK},
      {NoPlayTime(), {0.0f, 0, 254}, RESULT_OK},
  };
  // An equal time also replaces the best one and returns RESULT_OK. "None" counts as longer than
  // any real time, so even 254 hours beat it. RESULT_FAIL means the old best time was kept.
  for (const Case& c : cases) {
    ProfileSlot r{};
    r.bestTime = c.best;
    r.playTime = c.play;
    EXPECT_EQ(UpdateBestTime(&r), c.want);
    const PlayTime& kept = c.want == RESULT_OK ? c.play : c.best;
    EXPECT_EQ(r.bestTime.minutes, kept.minutes);
    EXPECT_EQ(r.bestTime.ticks, kept.ticks);
  }
}

TEST(PlayTimes, ResetAndCopyTouchOnlyTheirFields) {
  PlayTime times[2] = {{5.0f, 1, 0}, {6.0f, 2, 0}};
  ProfileSlot r{};
  r.inUse = r.storyFinished = r.scoreSent = 1;
  r.bestTime = PlayTime{1.0f, 2, 3};
  r.dateValid = 1;
  r.tutorialFlags[4] = 1;
  // The record only points to its level times; the array belongs to the caller, and its length is
  // passed separately to the reset and copy calls.
  r.levelTimes = times;
  ResetProfileRecord(&r, 2);
  EXPECT_EQ(r.inUse + r.storyFinished + r.scoreSent, 0);
  EXPECT_TRUE(IsNoPlayTime(r.playTime));
  EXPECT_TRUE(IsNoPlayTime(times[0]) && IsNoPlayTime(times[1]));
  EXPECT_EQ(r.bestTime.hours, 3) << "the best time stays";
  EXPECT_EQ(r.tutorialFlags[4], 1);

  PlayTime source[2] = {{7.0f, 0, 0}, {8.0f, 0, 0}};
  ProfileSlot from{};
  from.levelTimes = source;
  from.playTime = PlayTime{9.0f, 0, 0};
  from.dateValid = 0;
  CopyProfileTimes(&r, &from, 2);
  EXPECT_EQ(r.dateValid, 0);
  EXPECT_EQ(r.playTime.ticks, 9.0f);
  // Read from the local array, not through the record: the copy has to fill the target's own array
  // and not take over the source's pointer.
  EXPECT_EQ(times[1].ticks, 8.0f);
}

TEST(PlayTimes, StampDateSetsAPlausibleDate) {
  ProfileSlot r{};
  StampDate(&r);
  EXPECT_EQ(r.dateValid, 1);
  // The year comes out in full and months count from 1. The lower bound of the year depends on the
  // clock of the machine that runs the test.
  EXPECT_GE(r.finishYear, 2024);
  EXPECT_GE(r.finishMonth, 1);
  EXPECT_LE(r.finishMonth, 12);
  EXPECT_GE(r.finishDay, 1);
  EXPECT_LE(r.finishDay, 31);
}
