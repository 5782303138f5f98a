/*
 * Checks the random generator draw for draw against std::mt19937, and the frame timer and
 * stopwatch against a clock the test moves by hand. FakeClock runs at 3000000 counts a second, so
 * each expected factor, rate or microsecond count follows from the counts passed to Advance. The
 * timer writes its results into a zeroed WorldData, where the tests read them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "CPerfTimer.h"
#include "CRandom.h"
#include "CTimerFactor.h"
#include "OrvaneResult.h"
#include "Win32TestDoubles.h"
#include "WorldData.h"
#include "win32/Win32Time.h"

namespace {

std::unique_ptr<WorldData> NewWorldData() {
  auto wd = std::make_unique<WorldData>();
  std::memset(wd.get(), 0, sizeof(WorldData));
  return wd;
}

// Puts the platform clock under the test's control for the test's lifetime.
class FakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    Win32TestClock().active = true;
    Win32TestClock().counter = 1000;
    Win32TestClock().frequency = 3000000;
  }
  // Assigning a fresh clock resets counter, frequency and active flag together, so nothing carries
  // over into the next test.
  void TearDown() override { Win32TestClock() = Win32FakeClock(); }
  void Advance(LONGLONG counts) { Win32TestClock().counter += counts; }
};

}  // namespace

TEST(Random, MatchesTheReferenceGeneratorAcrossRegenerations) {
  auto wd = NewWorldData();
  // Zero is left out because Seed replaces it with a tick seed.
  for (DWORD seed : {5489u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
    CRandom::Seed(wd.get(), seed);
    std::mt19937 reference(seed);
    // Three regenerations of the 624-word state.
    for (int i = 0; i < 3 * 624 + 5; ++i) ASSERT_EQ(CRandom::Next(wd.get()), reference()) << "seed " << seed << " draw " << i;
  }
}

TEST(Random, ReferenceFirstOutputAndStateLayout) {
  auto wd = NewWorldData();
  CRandom::Seed(wd.get(), 5489);
  EXPECT_EQ(wd->randomState[0], 5489u);
  // 624 marks the state as used up: the first Next regenerates it, hands out word 0 and leaves the
  // index at 1.
  EXPECT_EQ(wd->randomIndex, 624);
  EXPECT_EQ(CRandom::Next(wd.get()), 3499211612u);
  EXPECT_EQ(wd->randomIndex, 1);
}

TEST(Random, ZeroSeedComesFromTheClockInFifteenBits) {
  auto wd = NewWorldData();
  CRandom::Seed(wd.get(), 0);
  // Word 0 of a fresh state is the seed itself, so it shows which seed was chosen.
  EXPECT_LE(wd->randomState[0], 32767u);
  EXPECT_EQ(wd->randomIndex, 624);
  for (int i = 0; i < 20; ++i) EXPECT_LE(MakeTickSeed(), 32767u);
}

TEST_F(FakeClock, OneThirtiethOfASecondIsAFactorOfOne) {
  auto wd = NewWorldData();
  CTimerFactor timer(wd.get());
  ASSERT_EQ(timer.Start(), RESULT_OK);
  // 100000 / 3000000 is 1/30 second, giving factor 1; the 50000 counts below are 1/60 second,
  // giving 0.5.
  Advance(100000);
  EXPECT_EQ(timer.Tick(), RESULT_OK);
  EXPECT_DOUBLE_EQ(wd->frameFactor, 1.0);
  EXPECT_DOUBLE_EQ(wd->framesPerSecond, 30.0);

  Advance(50000);
  timer.Tick();
  EXPECT_DOUBLE_EQ(wd->frameFactor, 0.5);
  EXPECT_DOUBLE_EQ(wd->framesPerSecond, 60.0);
}

TEST_F(FakeClock, NoTimeGivesFactorZeroAndKeepsTheRate) {
  auto wd = NewWorldData();
  CTimerFactor timer(wd.get());
  timer.Start();
  Advance(200000);
  timer.Tick();
  ASSERT_DOUBLE_EQ(wd->framesPerSecond, 15.0);
  // No counts have passed, so there is no interval to divide by and the old rate stays.
  timer.Tick();
  EXPECT_EQ(wd->frameFactor, 0.0);
  EXPECT_DOUBLE_EQ(wd->framesPerSecond, 15.0);
}

TEST_F(FakeClock, CounterGoingBackwardsMeasuresNothing) {
  auto wd = NewWorldData();
  CTimerFactor timer(wd.get());
  Win32TestClock().counter = 5000000;
  timer.Start();
  Win32TestClock().counter = 100000;
  timer.Tick();
  EXPECT_EQ(wd->frameFactor, 0.0);
  // The next frame measures from the new reading.
  Advance(100000);
  timer.Tick();
  EXPECT_DOUBLE_EQ(wd->frameFactor, 1.0);
}

TEST_F(FakeClock, StartFailsWithoutACounter) {
  auto wd = NewWorldData();
  Win32TestClock().frequency = 0;
  CTimerFactor timer(wd.get());
  EXPECT_EQ(timer.Start(), RESULT_FAIL);
}

TEST_F(FakeClock, StopwatchCountsMicroseconds) {
  CPerfTimer watch;  // 3 counts per microsecond
  watch.Start();
  EXPECT_EQ(watch.Elapsed(), 0);
  Advance(3000);
  EXPECT_EQ(watch.Elapsed(), 1000);
  // 3002 / 3 is cut to 1000.
  Advance(2);  // less than a microsecond more
  EXPECT_EQ(watch.Elapsed(), 1000);
  Win32TestClock().counter = 0;
  EXPECT_EQ(watch.Elapsed(), 0);
}

TEST_F(FakeClock, StopwatchOnASlowCounterReportsZero) {
  // Half a count per microsecond is 0 in whole counts, so even a full second reads as 0.
  Win32TestClock().frequency = 500000;
  CPerfTimer watch;
  watch.Start();
  Advance(500000);
  EXPECT_EQ(watch.Elapsed(), 0);
}

TEST(PerfTimer, RealClockRightAfterStartIsSmall) {
  CPerfTimer watch;
  watch.Start();
  LONGLONG elapsed = watch.Elapsed();
  EXPECT_GE(elapsed, 0);
  EXPECT_LT(elapsed, 1000000);
}
