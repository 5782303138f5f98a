// What the whole-program benchmarks share: an X server of their own, a present counter preloaded
// into the programs they run, the CPU time and peak memory of a running process, and the plain
// SDL2 + OpenGL program that every figure is set against.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"

// The window both programs draw into, and the X screen around it (larger, so that the game's
// window is not shrunk to fit).
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
constexpr char kScreen[] = "1280x1024x24";

// Xvfb started for the run; -displayfd tells its number once it listens. DISPLAY is set to it.
class XServer {
 public:
  XServer();
  bool Running() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

// A counter of presents in a shared file: the preloaded library adds one per SDL_GL_SwapWindow.
class PresentCounter {
 public:
  PresentCounter();
  ~PresentCounter();
  PresentCounter(const PresentCounter&) = delete;
  PresentCounter& operator=(const PresentCounter&) = delete;
  bool Ready() const { return count_ != nullptr; }
  const std::string& Path() const { return path_; }
  uint64_t Count() const { return count_ ? count_->load() : 0; }
  // The environment that puts the counter into a program started after this.
  std::vector<std::pair<std::string, std::string>> Environment() const;

 private:
  std::string path_;
  std::atomic<uint64_t>* count_ = nullptr;
};

// CPU per presented frame and presents per second of a process over a span.
struct FrameReading {
  double cpuMsPerFrame = 0;
  double framesPerSecond = 0;
  double cores = 0;
};

// The CPU time of every thread of the process so far, in seconds.
double ProcessCpuSeconds(pid_t pid);
// The process's peak resident memory (VmHWM), in MB; 0 when it cannot be read.
double PeakMegabytes(pid_t pid);
// Reads the process and the counter for `seconds`.
FrameReading MeasureFrames(pid_t pid, const PresentCounter& counter, double seconds);

// The plain program on the X server in a window of the game's size, read once it has settled;
// peakMb gets its peak memory. False when it did not run.
bool MeasurePlainProgram(const PresentCounter& counter, const std::vector<std::pair<std::string, std::string>>& extra,
                         double settleSeconds, double seconds, FrameReading* reading, double* peakMb);

// min, median and max of a few figures, for the printed summary.
struct Spread {
  double min = 0, median = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values);

// A folder of the run's own under /tmp, removed with everything in it when this goes.
class RunFolder {
 public:
  explicit RunFolder(const char* stem);
  ~RunFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
