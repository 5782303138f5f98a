#include "Win32RefreshPacer.h"

#include <SDL.h>

#include <thread>

namespace {

// Swaps in a row that took at least half a period (or under a quarter of one) before the pacer
// believes the driver waits (or no longer does): a single slow copy proves nothing.
constexpr int kSwapsToDecide = 3;

}  // namespace

void Win32RefreshPacer::SetInterval(int interval) {
  interval_ = interval > 0 ? interval : 0;
  started_ = false;
}

int Win32RefreshPacer::RefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode;
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (display < 0) display = 0;
  if (SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

Win32RefreshPacer::Clock::duration Win32RefreshPacer::WaitBefore(Clock::time_point now, Clock::duration period,
                                                                 bool started, Clock::time_point* lastTick) {
  if (!started) {
    *lastTick = now;
    return Clock::duration::zero();
  }
  Clock::time_point next = *lastTick + period;
  if (now < next) {
    *lastTick = next;
    return next - now;
  }
  // A late frame goes out at once, in the refresh it falls in; after a long pause the ticks
  // start again from now.
  *lastTick = now < next + period ? next : now;
  return Clock::duration::zero();
}

void Win32RefreshPacer::BeforeSwap(SDL_Window* window) {
  swapStart_ = Clock::now();
  if (interval_ == 0 || driverWaits_) return;
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
      double(interval_) / double(RefreshRate(window))));
  Clock::duration wait = WaitBefore(swapStart_, period_, started_, &lastTick_);
  started_ = true;
  if (wait > Clock::duration::zero()) std::this_thread::sleep_until(swapStart_ + wait);
  swapStart_ = Clock::now();
}

void Win32RefreshPacer::AfterSwap() {
  if (interval_ == 0 || period_ == Clock::duration::zero()) return;
  Clock::duration took = Clock::now() - swapStart_;
  if (took >= period_ / 2) {
    quickSwaps_ = 0;
    if (++waitingSwaps_ >= kSwapsToDecide) driverWaits_ = true;
  } else if (took < period_ / 4) {
    waitingSwaps_ = 0;
    if (++quickSwaps_ >= kSwapsToDecide && driverWaits_) {
      driverWaits_ = false;
      started_ = false;
    }
  }
}
