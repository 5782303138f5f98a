// The real program left idle on its first screen, with the demo settings: the CPU time of all its
// threads over 10 s and its presents per second, on an X server of its own (Xvfb, llvmpipe) unless
// DISPLAY names one. Figures against their goals: cpu_over_half_core (all threads' CPU against
// half of one core) and presents_per_refresh (presents per second against the refresh rate), both
// at most 1 when the program waits for the display as it should.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSettleSeconds = 5;
constexpr int kMeasureSeconds = 10;
// The refresh rate the program reads from SDL's display mode under Xvfb (none given: 60 Hz).
constexpr double kRefreshHz = 60.0;

// A child process started with its own environment, stopped when this goes.
class Child {
 public:
  // Descriptors open here stay open in the child (Xvfb's -displayfd).
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment, const std::string& dir) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 40; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// User and system clock ticks of every thread of the process so far.
long long ProcessTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // Fields after the name start at the state (3rd); utime and stime are the 14th and 15th.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

void BM_IdleProgram(benchmark::State& state) {
  const std::string program = ORVANE_PROGRAM;
  if (program.empty() || access(program.c_str(), X_OK) != 0) {
    state.SkipWithError("the program is not built");
    return;
  }
  const std::string dir = program.substr(0, program.rfind('/'));

  // An X server of our own unless one is given; -displayfd writes its number once it listens.
  std::unique_ptr<Child> xvfb;
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  if (display.empty()) {
    int ready[2];
    if (pipe(ready) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    xvfb.reset(new Child({"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-noreset", "-nolisten", "tcp",
                          "-screen", "0", "1280x1024x24"},
                         {}, ""));
    close(ready[1]);
    char number[32] = {};
    ssize_t n = read(ready[0], number, sizeof number - 1);
    close(ready[0]);
    if (n <= 0) {
      state.SkipWithError("Xvfb did not start");
      return;
    }
    display = ":" + std::string(number, size_t(std::strcspn(number, "\n")));
  }

  char counterPath[] = "/tmp/orvane-swaps-XXXXXX";
  int fd = mkstemp(counterPath);
  if (fd < 0 || ftruncate(fd, sizeof(std::uint64_t)) != 0) {
    state.SkipWithError("no counter file");
    return;
  }
  void* mapped = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) {
    unlink(counterPath);
    state.SkipWithError("no counter mapping");
    return;
  }
  auto* swaps = static_cast<std::atomic<std::uint64_t>*>(mapped);
  // A runtime folder of its own: another copy of the program running on this machine holds the
  // single-instance lock in the usual one.
  char runtime[] = "/tmp/orvane-idle-XXXXXX";
  if (!mkdtemp(runtime)) {
    munmap(mapped, sizeof(std::uint64_t));
    unlink(counterPath);
    state.SkipWithError("no runtime folder");
    return;
  }

  double cores = 0.0, fps = 0.0;
  for (auto _ : state) {
    Child game({program}, {"DISPLAY=" + display, "LD_PRELOAD=" + std::string(ORVANE_SWAP_COUNTER_LIBRARY),
                           "ORVANE_SWAP_COUNTER=" + std::string(counterPath), "XDG_RUNTIME_DIR=" + std::string(runtime)},
               dir);
    std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    if (!game.Running()) {
      state.SkipWithError("the program ended before it was measured");
      break;
    }
    const long long ticks0 = ProcessTicks(game.pid());
    const std::uint64_t swaps0 = swaps->load();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
    const long long ticks1 = ProcessTicks(game.pid());
    const std::uint64_t swaps1 = swaps->load();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cores = double(ticks1 - ticks0) / double(sysconf(_SC_CLK_TCK)) / seconds;
    fps = double(swaps1 - swaps0) / seconds;
  }
  munmap(mapped, sizeof(std::uint64_t));
  unlink(counterPath);
  // The program's lock, socket and whatever its libraries left go with the folder.
  std::error_code ignored;
  std::filesystem::remove_all(runtime, ignored);
  state.counters["cpu_cores"] = cores;
  state.counters["fps"] = fps;
  state.counters["cpu_over_half_core"] = cores / 0.5;
  state.counters["presents_per_refresh"] = fps / kRefreshHz;
}
BENCHMARK(BM_IdleProgram)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
