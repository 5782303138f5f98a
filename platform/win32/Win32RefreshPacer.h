// Holds presents to the display's refresh: with a swap interval of n, at most one present every n
// refreshes of the window's display (SDL's display mode; 60 Hz when it does not say). Drivers
// that accept a swap interval and never wait (Xvfb, llvmpipe) are paced by waiting before the
// swap; where the swap itself waits for the refresh, the pacer sees it and stays out of the way.
#pragma once

#include <chrono>

struct SDL_Window;

class Win32RefreshPacer {
 public:
  using Clock = std::chrono::steady_clock;

  // 0 presents at once.
  void SetInterval(int interval);
  int Interval() const { return interval_; }
  // Right before the swap: waits for the refresh the present belongs to.
  void BeforeSwap(SDL_Window* window);
  // Right after the swap.
  void AfterSwap();
  // True once swaps were seen to wait for the refresh themselves.
  bool DriverWaits() const { return driverWaits_; }

  // The wait before a swap at `now`, for the refresh period and the tick of the last present
  // (none before the first); moves the tick to the one the present belongs to.
  static Clock::duration WaitBefore(Clock::time_point now, Clock::duration period, bool started,
                                    Clock::time_point* lastTick);
  // The refresh rate of the window's display in Hz, 60 when unknown.
  static int RefreshRate(SDL_Window* window);

 private:
  int interval_ = 0;
  bool started_ = false;
  bool driverWaits_ = false;
  int waitingSwaps_ = 0;
  int quickSwaps_ = 0;
  Clock::duration period_{};
  Clock::time_point lastTick_;
  Clock::time_point swapStart_;
};
