// The single instance across processes: this program starts itself again as the second
// instance, which must find the first through the lock and raise it. It runs on the X display
// when there is one, else on the offscreen driver (the lock needs no display).
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingWindow.h"
#include "win32/Win32.h"
#include "Win32TestDoubles.h"

extern char** environ;

namespace {

const char* kRole = "ORVANE_INSTANCE_ROLE";

bool IsChild() { return std::getenv(kRole) != nullptr; }

std::string Role() { return IsChild() ? std::getenv(kRole) : ""; }

// Starts this program's test `name` as another process; 0 when it cannot.
pid_t Spawn(const char* name, const char* role) {
  std::string filter = std::string("--gtest_filter=") + name;
  std::string roleVar = std::string(kRole) + "=" + role;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(roleVar);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return 0;
  return pid;
}

// Runs this program's test `name` as another process, pumping our queue while it runs so that
// the lock can answer; its exit code, or -1.
int RunSecondInstance(const char* name, const char* role) {
  pid_t pid = Spawn(name, role);
  if (pid == 0) return -1;
  for (int i = 0; i < 4000; ++i) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    DrainMessages();
    SDL_Delay(5);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

class Instance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (IsChild()) return;
    const char* d = std::getenv("DISPLAY");
    if (d && d[0]) setenv("SDL_VIDEODRIVER", "x11", 1);
    // The lock and its socket go to a folder of this run alone.
    char folder[] = "/tmp/orvane_instance_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    setenv("XDG_RUNTIME_DIR", folder, 1);
  }
  static void TearDownTestSuite() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  static std::string folder_;
};

std::string Instance::folder_;

}  // namespace

TEST_F(Instance, ASecondInstanceFindsTheFirstAndRaisesIt) {
  if (IsChild()) GTEST_SKIP();
  RecordingClass windows{u"Murloft"};
  HWND w = windows.Make(0x06CA0000, 0, 0, 320, 240, nullptr, u"Murloft - Game");
  ASSERT_NE(w, nullptr) << SDL_GetError();
  EXPECT_EQ(FindWindowW(u"Murloft", nullptr), w) << "our own window is found first";
  EXPECT_FALSE(IsWindowVisible(w));
  int before = Win32TestInstanceRequests();

  SeenMessages().clear();
  EXPECT_EQ(RunSecondInstance("Instance.SecondInstance", "present"), 0);
  EXPECT_TRUE(IsWindowVisible(w)) << "the second instance showed it";
  bool activated = false;
  for (const SeenMessage& s : SeenMessages()) {
    if (s.window == w && s.message == WM_ACTIVATE && LOWORD(s.wParam) != WA_INACTIVE) activated = true;
  }
  EXPECT_TRUE(activated) << "and brought it to the front";
  EXPECT_GE(Win32TestInstanceRequests() - before, 3);

  DestroyWindow(w);
  EXPECT_EQ(RunSecondInstance("Instance.SecondInstance", "absent"), 0) << "the lock goes with the last window";
}

// A first instance that does not answer (stopped here; a frame that waits on the network is
// the same) still holds the lock, and a held lock is a running first instance. Once the holder
// is gone, so is the lock.
TEST_F(Instance, AFirstInstanceThatDoesNotAnswerIsFound) {
  if (IsChild()) GTEST_SKIP();
  struct Holder {
    pid_t pid = Spawn("Instance.Holder", "holder");
    ~Holder() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } holder;
  ASSERT_GT(holder.pid, 0);
  // It answers while it runs: found once its window is up.
  bool up = false;
  for (int i = 0; i < 4000 && !up; ++i) {
    up = FindWindowW(u"Murloft", nullptr) != nullptr;
    if (!up) SDL_Delay(5);
  }
  ASSERT_TRUE(up) << "the holder's window came up";
  ASSERT_EQ(kill(holder.pid, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(holder.pid, &status, WUNTRACED), holder.pid);
  ASSERT_TRUE(WIFSTOPPED(status));

  EXPECT_EQ(RunSecondInstance("Instance.SecondInstance", "unanswered"), 0);

  kill(holder.pid, SIGKILL);
  waitpid(holder.pid, nullptr, 0);
  holder.pid = 0;
  EXPECT_EQ(RunSecondInstance("Instance.SecondInstance", "absent"), 0) << "the lock goes with its holder";
}

// Run by the test above as the first instance: a window, its queue read until it is killed.
TEST_F(Instance, Holder) {
  if (Role() != "holder") GTEST_SKIP() << "run by AFirstInstanceThatDoesNotAnswerIsFound";
  RecordingClass windows{u"Murloft"};
  ASSERT_NE(windows.Make(0x06CA0000, 0, 0, 320, 240, nullptr, u"Murloft - Game"), nullptr) << SDL_GetError();
  for (;;) {
    DrainMessages();
    SDL_Delay(5);
  }
}

TEST_F(Instance, SecondInstance) {
  if (!IsChild()) GTEST_SKIP() << "run by ASecondInstanceFindsTheFirstAndRaisesIt";
  HWND first = FindWindowW(u"Murloft", nullptr);
  if (Role() == "absent") {
    EXPECT_EQ(first, nullptr);
    return;
  }
  if (Role() == "unanswered") {
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsWindow(first));
    return;
  }
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(IsWindow(first));
  EXPECT_EQ(FindWindowW(u"MURLOFT", u"Murloft - Game"), first);
  EXPECT_EQ(FindWindowW(u"Murloft", u"Another title"), nullptr);
  EXPECT_EQ(FindWindowW(u"NotRunning", nullptr), nullptr);
  EXPECT_TRUE(SetForegroundWindow(first));
  ShowWindow(first, SW_SHOW);
  RECT r;
  EXPECT_FALSE(GetWindowRect(first, &r)) << "a window of another process has no geometry here";
}
