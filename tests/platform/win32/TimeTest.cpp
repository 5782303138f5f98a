/*
 * Checks the Win32 clock calls against real sleeps and then against the fake clock.
 * Win32TestClock() returns shared state by reference, so each test that activates the fake ends by
 * assigning a fresh Win32FakeClock; without that, later tests would read a frozen time. Those
 * tests use EXPECT and not ASSERT, so a failure still reaches the reset.
 */
#include <gtest/gtest.h>

#include "win32/Win32.h"
#include "Win32TestDoubles.h"

TEST(Clock, CounterMovesForwardAtItsFrequency) {
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000000LL);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(5);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, 5000000LL);
  DWORD t0 = GetTickCount();
  Sleep(3);
  EXPECT_GE(GetTickCount() - t0, 3u);
}

TEST(Clock, FakeClockFeedsTheCounterAndCanFail) {
  Win32FakeClock& fake = Win32TestClock();
  fake.active = true;
  fake.counter = 1234;
  fake.frequency = 3000000;
  LARGE_INTEGER v;
  EXPECT_TRUE(QueryPerformanceCounter(&v));
  EXPECT_EQ(v.QuadPart, 1234);
  EXPECT_TRUE(QueryPerformanceFrequency(&v));
  EXPECT_EQ(v.QuadPart, 3000000);
  fake.frequency = 0;
  EXPECT_FALSE(QueryPerformanceCounter(&v));
  EXPECT_FALSE(QueryPerformanceFrequency(&v));
  fake = Win32FakeClock();
}

TEST(Clock, FakeClockGivesTheTickCountInMilliseconds) {
  Win32FakeClock& fake = Win32TestClock();
  fake.active = true;
  fake.frequency = 1000000000;
  // 7250000000 counts at 1000000000 a second are 7.25 s; below, 4500 at 3000 a second are 1.5 s.
  fake.counter = 7250000000LL;
  EXPECT_EQ(GetTickCount(), 7250u);
  fake.frequency = 3000;
  fake.counter = 4500;
  EXPECT_EQ(GetTickCount(), 1500u);
  fake.frequency = 0;
  EXPECT_EQ(GetTickCount(), 0u);
  fake = Win32FakeClock();
}
