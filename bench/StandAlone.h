// Frames timed stand-alone: one benchmark draws only the subject's frames, another only the plain
// program's, each in a long run of its own, so that what one leaves behind (heap, driver buffers,
// caches) does not carry the other; a last benchmark prints the ratio of the two. The subject's
// run comes first, before any plain frame was drawn in the process.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace standalone {

inline double ClockSeconds(clockid_t id) {
  timespec t;
  clock_gettime(id, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Per frame, in milliseconds: the drawing thread's processor time, the whole process's (the
// rasteriser's threads too) and the wall clock.
struct Cost {
  double thread = 0, process = 0, wall = 0;
  bool measured = false;
};

// Draws frames until the benchmark has enough. The driver builds its programs for each
// combination of states on first use: a few frames come first, untimed.
template <typename Frame>
void Run(benchmark::State& state, Frame frame, Cost* cost) {
  for (int i = 0; i < 10; ++i) frame();
  const double thread = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double process = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const auto wall = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const double frames = double(state.iterations());
  cost->thread = 1000.0 * (ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - thread) / frames;
  cost->process = 1000.0 * (ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / frames;
  cost->wall = 1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count() / frames;
  cost->measured = true;
  state.counters["thread_ms"] = cost->thread;
  state.counters["process_ms"] = cost->process;
  state.counters["wall_ms"] = cost->wall;
}

// "ratio" is the drawing thread's time of the subject over the plain frames', the whole process's
// and the wall clock's beside it.
inline void Ratio(benchmark::State& state, const char* subject, const Cost& a, const Cost& b) {
  if (!a.measured || !b.measured) {
    state.SkipWithError("the two stand-alone benchmarks before this one did not run");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(a.thread);
  const std::string name(subject);
  state.counters[name + "_ms"] = a.thread;
  state.counters["plain_ms"] = b.thread;
  state.counters[name + "_process_ms"] = a.process;
  state.counters["plain_process_ms"] = b.process;
  state.counters["process_ratio"] = b.process > 0 ? a.process / b.process : 0;
  state.counters["wall_ratio"] = b.wall > 0 ? a.wall / b.wall : 0;
  state.counters["ratio"] = b.thread > 0 ? a.thread / b.thread : 0;
}

}  // namespace standalone
