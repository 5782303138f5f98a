// Two pieces of work timed side by side in one benchmark: a subject and the plain baseline it is
// set against. Rounds alternate which of the two goes first, each is timed on the thread's own
// processor clock (time spent waiting for a core on a loaded machine does not count), and a few
// untimed rounds come first. "ratio" is the median over the rounds of the subject's time over the
// baseline's in the same round: the two of a round run within a few milliseconds of each other,
// under the same load from the rest of the machine, which changes far more slowly. (The fastest
// rounds are no figure here: on a loaded machine the thread clock now and then reads a round far
// too short.)
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace paired {

constexpr int kWarmRounds = 5;

inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <typename Work>
double Time(Work& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Runs both once per benchmark iteration; subjectName names the subject's counter ("mix_ms").
template <typename Subject, typename Baseline>
void Run(benchmark::State& state, const char* subjectName, Subject subject, Baseline baseline) {
  for (int i = 0; i < kWarmRounds; ++i) {
    subject();
    baseline();
  }
  std::vector<double> a, b;
  for (auto _ : state) {
    if (a.size() % 2 == 0) {
      a.push_back(Time(subject));
      b.push_back(Time(baseline));
    } else {
      b.push_back(Time(baseline));
      a.push_back(Time(subject));
    }
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size(); ++i) {
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  }
  state.counters[std::string(subjectName) + "_ms"] = 1000.0 * Median(a);
  state.counters["plain_ms"] = 1000.0 * Median(b);
  state.counters["ratio"] = Median(ratios);
}

}  // namespace paired
