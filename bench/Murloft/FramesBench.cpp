// The real program against a plain SDL2 + OpenGL program (one textured full-screen quad a frame,
// 60 Hz, the same window size), the plain one before and after the real one, on one X server of
// the run's own (Xvfb, llvmpipe): the CPU per presented frame of the main menu, a tutorial page and the
// find-the-objects scene, each reached as a player reaches it (the play-through's XTest input and
// screenshots), as a ratio to the plain program's. The same again with the rasteriser on two
// threads, where both must hold 60 frames a second; and each program's peak memory. Every figure
// is given as min / median / max over ORVANE_BENCH_RUNS runs (3 unless set); the goals, last:
// cpu_ratio_* at most 1.3, fps_two_threads_* at least 59, memory_ratio_* at most 1.2.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "GameSession.h"
#include "PlayScreens.h"
#include "ProgramRun.h"

namespace {

constexpr double kSettleSeconds = 2.0;
constexpr double kMeasureSeconds = 5.0;
constexpr int kScreenMs = 60000;
constexpr int kTurnMs = 5000;
constexpr int kMostPages = 40;

// The figures of one run, by name.
using Figures = std::map<std::string, double>;

// One player's road through the real program, reading each screen as it stands still.
class Road {
 public:
  Road(const PresentCounter& counter, Figures* figures, const std::string& suffix)
      : counter_(counter), figures_(*figures), suffix_(suffix) {}

  bool Play(std::string* why) {
    RunFolder run("murloft-frames");
    GameSession game(ORVANE_MURLOFT_PATH, ORVANE_MURLOFT_FOLDER, run.Path(), run.Path() + "/shots");
    if (!game.Ready()) return Fail(why, "no X display with the XTest extension");
    const auto started = std::chrono::steady_clock::now();
    if (!game.Start(true, why)) return false;
    WindowImage seen;
    if (!game.WaitForScreen("intro", ShowsPicture, kScreenMs, &seen)) return Fail(why, "no intro picture");
    Put("first_picture_s", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!game.WaitForScreen("menu", ShowsMainMenu, kScreenMs, &seen)) return Fail(why, "no main menu");
    // The menu scene follows the pointer: it rests in one place while the menu is read.
    game.MoveTo(kWindowWidth / 2, kWindowHeight - 8);
    Read(game, "menu");
    Put("peak_mb_menu", PeakMegabytes(game.Pid()));

    const std::vector<Panel> menu = PanelsOf(seen);
    if (menu.size() < 3 || !game.Click(PlayButton(menu).box.CenterX(), PlayButton(menu).box.CenterY()))
      return Fail(why, "no play button");
    if (!game.WaitForScreen("name-entry", ShowsNameEntry, kScreenMs, &seen)) return Fail(why, "no name entry");
    if (!game.TypeInto("Bench", PanelsOf(seen)[1].box, kScreenMs) || !game.Key("Return"))
      return Fail(why, "the name was not taken");

    // The story's first text and the scene's tutorial, a page at a time, to the room.
    bool tutorial = false;
    for (int page = 0;; ++page) {
      if (page == kMostPages) return Fail(why, "no room after the pages");
      PixelBox button;
      if (!game.WaitForScreen("page", [&](const WindowImage& i) { return PageButton(i, &button) || ShowsRoom(i); },
                              kScreenMs, &seen))
        return Fail(why, "no page and no room");
      if (!PageButton(seen, &button)) break;
      if (!tutorial && TutorialPage(seen)) {
        Read(game, "tutorial");
        tutorial = true;
      }
      WindowImage turned;
      if (!game.Key("Return")) return Fail(why, "no key");
      game.WaitForChange("turned", seen, PixelBox{0, 0, seen.Width(), seen.Height()}, 0.02, kTurnMs, &turned);
    }
    if (!tutorial) return Fail(why, "no tutorial page on the road");
    Read(game, "scene");
    Put("peak_mb_scene", PeakMegabytes(game.Pid()));
    return true;
  }

 private:
  static bool Fail(std::string* why, const char* what) {
    *why = what;
    return false;
  }
  void Put(const std::string& name, double value) { figures_[name + suffix_] = value; }
  void Read(GameSession& game, const std::string& screen) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const FrameReading r = MeasureFrames(game.Pid(), counter_, kMeasureSeconds);
    Put("cpu_ms_" + screen, r.cpuMsPerFrame);
    Put("fps_" + screen, r.framesPerSecond);
  }

  const PresentCounter& counter_;
  Figures& figures_;
  std::string suffix_;
};

// Sets or clears a variable of this process, which the programs started after it inherit.
void SetThreads(const char* threads) {
  if (threads) {
    setenv("LP_NUM_THREADS", threads, 1);
  } else {
    unsetenv("LP_NUM_THREADS");
  }
}

bool OneRun(const PresentCounter& counter, Figures* figures, std::string* why) {
  struct Pass {
    const char* threads;
    const char* suffix;
  };
  for (const Pass& pass : {Pass{nullptr, ""}, Pass{"2", "_two_threads"}}) {
    SetThreads(pass.threads);
    // The plain program is read just before and just after the road, and the game's screens are
    // set against the mean of the two: the machine's own drift over the road's minute or two then
    // weighs on both sides alike.
    FrameReading before, after;
    double beforeMb = 0, afterMb = 0;
    if (!MeasurePlainProgram(counter, {}, kSettleSeconds, kMeasureSeconds, &before, &beforeMb)) {
      *why = "the plain program did not run";
      return false;
    }
    for (const auto& [name, value] : counter.Environment()) setenv(name.c_str(), value.c_str(), 1);
    Road road(counter, figures, pass.suffix);
    const bool played = road.Play(why);
    unsetenv("LD_PRELOAD");
    if (!played) return false;
    if (!MeasurePlainProgram(counter, {}, kSettleSeconds, kMeasureSeconds, &after, &afterMb)) {
      *why = "the plain program did not run after the game";
      return false;
    }
    Figures& f = *figures;
    f[std::string("cpu_ms_plain_before") + pass.suffix] = before.cpuMsPerFrame;
    f[std::string("cpu_ms_plain_after") + pass.suffix] = after.cpuMsPerFrame;
    f[std::string("cpu_ms_plain") + pass.suffix] = (before.cpuMsPerFrame + after.cpuMsPerFrame) / 2;
    f[std::string("fps_plain") + pass.suffix] = std::min(before.framesPerSecond, after.framesPerSecond);
    f[std::string("peak_mb_plain") + pass.suffix] = std::max(beforeMb, afterMb);
  }
  SetThreads(nullptr);
  Figures& f = *figures;
  for (const char* screen : {"menu", "tutorial", "scene"}) {
    f[std::string("cpu_ratio_") + screen] = f[std::string("cpu_ms_") + screen] / f["cpu_ms_plain"];
    f[std::string("fps_two_threads_") + screen] = f[std::string("fps_") + screen + "_two_threads"];
  }
  f["memory_ratio_menu"] = f["peak_mb_menu"] / f["peak_mb_plain"];
  f["memory_ratio_scene"] = f["peak_mb_scene"] / f["peak_mb_plain"];
  return true;
}

void BM_WholeProgram(benchmark::State& state) {
  XServer x;
  PresentCounter counter;
  if (!x.Running() || !counter.Ready()) {
    state.SkipWithError("no X server or no present counter");
    return;
  }
  const char* runsText = std::getenv("ORVANE_BENCH_RUNS");
  const int runs = runsText && std::atoi(runsText) > 0 ? std::atoi(runsText) : 3;
  std::map<std::string, std::vector<double>> all;
  for (auto _ : state) {
    for (int run = 0; run < runs; ++run) {
      Figures figures;
      std::string why;
      if (!OneRun(counter, &figures, &why)) {
        state.SkipWithError(why.c_str());
        return;
      }
      for (const auto& [name, value] : figures) all[name].push_back(value);
    }
  }
  std::printf("%-34s %10s %10s %10s\n", "figure", "min", "median", "max");
  auto print = [&](const std::string& name) {
    const Spread s = SpreadOf(all[name]);
    std::printf("%-34s %10.3f %10.3f %10.3f\n", name.c_str(), s.min, s.median, s.max);
  };
  const char* goals[] = {"cpu_ratio_menu",           "cpu_ratio_tutorial",           "cpu_ratio_scene",
                         "fps_two_threads_menu",     "fps_two_threads_tutorial",     "fps_two_threads_scene",
                         "memory_ratio_menu",        "memory_ratio_scene"};
  for (const auto& entry : all) {
    bool goal = false;
    for (const char* g : goals) goal = goal || entry.first == g;
    if (!goal) print(entry.first);
  }
  for (const char* g : goals) {
    print(g);
    state.counters[g] = SpreadOf(all[g]).median;
  }
}
BENCHMARK(BM_WholeProgram)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
