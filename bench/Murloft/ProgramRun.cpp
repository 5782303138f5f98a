/*
 * Starts a private X display, then combines CPU times from /proc with presents counted in a shared
 * memory word to get costs per frame. The XServer has to exist before a program that draws is
 * started, since its constructor sets DISPLAY in this process. PresentCounter supplies the
 * environment that makes a child count into the mapped file, and MeasureFrames takes that count
 * and the child's CPU time before and after a sleep. MeasurePlainProgram chains these steps for
 * the baseline.
 */
#include "ProgramRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

XServer::XServer() {
  int ready[2];
  if (pipe(ready) != 0) return;
  server_.reset(new ChildProcess());
  // The pipe's writing end is inherited (no close-on-exec): Xvfb writes its number into it.
  const bool started = server_->Start("/usr/bin/Xvfb",
                                      {"Xvfb", "-displayfd", std::to_string(ready[1]), "-noreset", "-nolisten", "tcp",
                                       "-screen", "0", kScreen},
                                      "/", EnvironmentWith({}), "/dev/null");
  // This process's copy of the writing end must be closed before the read; otherwise an Xvfb that
  // died without writing would leave the read waiting for ever instead of returning 0.
  close(ready[1]);
  char number[32] = {};
  const ssize_t n = started ? read(ready[0], number, sizeof number - 1) : -1;
  close(ready[0]);
  if (n <= 0) return;
  // The number ends at the newline: 99 and a newline give ":99". After a failure display_ stays
  // empty, which is what Running() tests.
  display_ = ":" + std::string(number, std::strcspn(number, "\n"));
  setenv("DISPLAY", display_.c_str(), 1);
}

PresentCounter::PresentCounter() {
  char path[] = "/tmp/orvane-presents-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return;
  path_ = path;
  // The new file is empty, so growing it to eight bytes gives the counter its zero start and backs
  // the mapped page.
  if (ftruncate(fd, sizeof(uint64_t)) == 0) {
    void* at = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at != MAP_FAILED) count_ = static_cast<std::atomic<uint64_t>*>(at);
  }
  // The mapping outlives the descriptor. If growing or mapping failed, count_ stays null while
  // path_ still lets the destructor unlink the file.
  close(fd);
}

PresentCounter::~PresentCounter() {
  if (count_) munmap(count_, sizeof(uint64_t));
  if (!path_.empty()) unlink(path_.c_str());
}

std::vector<std::pair<std::string, std::string>> PresentCounter::Environment() const {
  return {{"LD_PRELOAD", ORVANE_SWAP_COUNTER_LIBRARY}, {"ORVANE_SWAP_COUNTER", path_}};
}

double ProcessCpuSeconds(pid_t pid) {
  // Each thread's schedstat starts with its time on a CPU in nanoseconds: finer than the clock
  // ticks of /proc/<pid>/stat.
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return 0;
  double ns = 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
    double running = 0;
    // A thread that ended after it was listed has no file to read and adds nothing.
    if (in >> running) ns += running;
  }
  closedir(dir);
  return ns / 1e9;
}

double PeakMegabytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The kernel gives the value in kB, and atof skips the padding and stops at the unit: 51200 kB
  // returns 50.
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

FrameReading MeasureFrames(pid_t pid, const PresentCounter& counter, double seconds) {
  const double cpu0 = ProcessCpuSeconds(pid);
  const uint64_t frames0 = counter.Count();
  const auto t0 = std::chrono::steady_clock::now();
  SleepSeconds(seconds);
  const double cpu1 = ProcessCpuSeconds(pid);
  const uint64_t frames1 = counter.Count();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  FrameReading r;
  const double frames = double(frames1 - frames0);
  r.cores = (cpu1 - cpu0) / wall;
  r.framesPerSecond = frames / wall;
  // With 3 s of CPU and 600 presents over 10 s, cores is 0.3, framesPerSecond 60 and this 5 ms.
  // Without presents it is 0, not a division by zero.
  r.cpuMsPerFrame = frames > 0 ? (cpu1 - cpu0) * 1000.0 / frames : 0;
  return r;
}

bool MeasurePlainProgram(const PresentCounter& counter, const std::vector<std::pair<std::string, std::string>>& extra,
                         double settleSeconds, double seconds, FrameReading* reading, double* peakMb) {
  std::vector<std::pair<std::string, std::string>> values = counter.Environment();
  values.insert(values.end(), extra.begin(), extra.end());
  ChildProcess plain;
  if (!plain.Start(ORVANE_PLAIN_QUAD, {ORVANE_PLAIN_QUAD, std::to_string(kWindowWidth), std::to_string(kWindowHeight)},
                   "/", EnvironmentWith(values), "/dev/null"))
    return false;
  SleepSeconds(settleSeconds);
  if (!plain.Running()) return false;
  *reading = MeasureFrames(plain.Pid(), counter, seconds);
  *peakMb = PeakMegabytes(plain.Pid());
  // A program that quit during the span had idle time measured too, so its figures are rejected
  // although both outputs are already written.
  return plain.Running();
}

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.min = values.front();
  s.max = values.back();
  // For an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
  s.median = values[values.size() / 2];
  return s;
}

RunFolder::RunFolder(const char* stem) {
  std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data())) path_ = name.data();
}

RunFolder::~RunFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
