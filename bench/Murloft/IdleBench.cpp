// The real program left idle at its main menu, with the demo settings, against the plain SDL2 +
// OpenGL program in a window of the same size, both on one X server of the run's own (Xvfb,
// llvmpipe): the CPU per presented frame of all their threads over 10 s, and the program's
// presents per second. Figures against their goals, last: cpu_over_plain (the program's CPU per
// frame over the plain program's) at most 1.3, presents_per_refresh at most 1 (the program waits
// for the display as it should).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "GameSession.h"
#include "PlayScreens.h"
#include "ProgramRun.h"

namespace {

constexpr double kSettleSeconds = 5.0;
constexpr double kMeasureSeconds = 10.0;
constexpr int kScreenMs = 60000;
// The refresh rate the program reads from SDL's display mode under Xvfb (none given: 60 Hz).
constexpr double kRefreshHz = 60.0;

void BM_IdleProgram(benchmark::State& state) {
  XServer x;
  PresentCounter counter;
  if (!x.Running() || !counter.Ready()) {
    state.SkipWithError("no X server or no present counter");
    return;
  }
  FrameReading plain, game;
  for (auto _ : state) {
    double plainMb = 0;
    if (!MeasurePlainProgram(counter, {}, kSettleSeconds, kMeasureSeconds, &plain, &plainMb)) {
      state.SkipWithError("the plain program did not run");
      return;
    }
    for (const auto& [name, value] : counter.Environment()) setenv(name.c_str(), value.c_str(), 1);
    RunFolder run("murloft-idle");
    GameSession session(ORVANE_MURLOFT_PATH, ORVANE_MURLOFT_FOLDER, run.Path(), run.Path() + "/shots");
    std::string why;
    WindowImage menu;
    const bool started = session.Ready() && session.Start(true, &why) &&
                         session.WaitForScreen("menu", ShowsMainMenu, kScreenMs, &menu);
    unsetenv("LD_PRELOAD");
    if (!started) {
      state.SkipWithError(("the program did not reach its menu: " + why).c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    game = MeasureFrames(session.Pid(), counter, kMeasureSeconds);
  }
  state.counters["cpu_cores"] = game.cores;
  state.counters["cpu_ms_per_frame"] = game.cpuMsPerFrame;
  state.counters["plain_cpu_ms_per_frame"] = plain.cpuMsPerFrame;
  state.counters["fps"] = game.framesPerSecond;
  state.counters["presents_per_refresh"] = game.framesPerSecond / kRefreshHz;
  state.counters["cpu_over_plain"] = plain.cpuMsPerFrame > 0 ? game.cpuMsPerFrame / plain.cpuMsPerFrame : 0;
}
BENCHMARK(BM_IdleProgram)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
