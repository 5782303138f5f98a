// The refresh ticks a present is held to: the wait before each swap and the tick it belongs to.
#include <gtest/gtest.h>

#include "win32/Win32RefreshPacer.h"

namespace {

using Clock = Win32RefreshPacer::Clock;
using std::chrono::microseconds;

TEST(RefreshPacer, EachPresentWaitsForTheNextTickOfItsOwn) {
  const Clock::duration period = microseconds(16667);
  const Clock::time_point start = Clock::time_point() + std::chrono::seconds(100);
  struct Case {
    const char* name;
    bool started;
    Clock::duration sinceLastTick;  // of `now`
    Clock::duration wait;
    Clock::duration tickAfter;  // from the last tick
  };
  // 4000 us after a tick, 12667 remain of the 16667. At 20000 the tick at 16667 has passed, so
  // nothing is waited, yet the tick is noted as 16667 and not 20000, which keeps later presents on
  // the grid. 50000 is almost three periods on, so the grid restarts at the present itself.
  const Case cases[] = {
      {"the first present goes at once and starts the ticks", false, microseconds(5000), Clock::duration::zero(),
       microseconds(5000)},
      {"early: waits for the next tick", true, microseconds(4000), microseconds(12667), period},
      {"just in time", true, period, Clock::duration::zero(), period},
      {"late within the next period: at once, on the grid", true, microseconds(20000), Clock::duration::zero(),
       period},
      {"after a pause: at once, ticks start again", true, microseconds(50000), Clock::duration::zero(),
       microseconds(50000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clock::time_point tick = start;
    // tick goes in as the last tick and comes out as the one this present belongs to.
    Clock::duration wait = Win32RefreshPacer::WaitBefore(start + c.sinceLastTick, period, c.started, &tick);
    EXPECT_EQ(wait, c.wait);
    EXPECT_EQ(tick - start, c.tickAfter);
  }
}

TEST(RefreshPacer, PresentsFollowingEachOtherAreAPeriodApart) {
  const Clock::duration period = microseconds(16667);
  Clock::time_point now = Clock::time_point() + std::chrono::seconds(7);
  Clock::time_point tick;
  // With started false the tick becomes now, which gives the loop its starting point.
  Win32RefreshPacer::WaitBefore(now, period, false, &tick);
  for (int frame = 0; frame < 5; ++frame) {
    // A frame that takes 3 ms to draw: the rest of the period is waited.
    now += microseconds(3000);
    // Kept because the call overwrites tick. 3000 us of drawing plus a wait of 13667 make the
    // 16667 expected.
    Clock::time_point before = tick;
    Clock::duration wait = Win32RefreshPacer::WaitBefore(now, period, true, &tick);
    now += wait;
    EXPECT_EQ(now - before, period);
  }
}

TEST(RefreshPacer, NoIntervalNoWait) {
  Win32RefreshPacer pacer;
  // A negative interval is stored as 0.
  pacer.SetInterval(-3);
  EXPECT_EQ(pacer.Interval(), 0);
  pacer.SetInterval(2);
  EXPECT_EQ(pacer.Interval(), 2);
  EXPECT_GT(Win32RefreshPacer::RefreshRate(nullptr), 0);
}

}  // namespace
