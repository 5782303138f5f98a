// The single instance across processes: while the shell runs, this program starts itself again as
// a second instance. With an empty command line it must find the first through the lock, raise it
// and end with -1, also while the first is inside a long frame and cannot answer; with any command
// line it runs a shell of its own.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "Win32TestDoubles.h"
#include "WinMain.h"

extern char** environ;

namespace {

const char* kRole = "ORVANE_SHELL_ROLE";

// The second instances to run, in order, with what the first saw of them. A busy one is started
// from a frame that then waits for it to end, as a frame that waits on the scoring server would.
struct Child {
  const char* role;
  bool busy = false;
  pid_t pid = 0;
  int exitCode = -100;
  int requestsAnswered = 0;
};

std::vector<Child>& Children() {
  static std::vector<Child> children;
  return children;
}

size_t g_next = 0;

pid_t Spawn(const char* role) {
  std::string filter = "--gtest_filter=SecondInstance.Child";
  std::string roleVar = std::string(kRole) + "=" + role;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(roleVar);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return 0;
  return pid;
}

// Each frame of the first instance: one child at a time, its end noted; then the first closes.
void WatchChildren(int, CMurloftWorld* world) {
  std::vector<Child>& children = Children();
  if (g_next < children.size() && children[g_next].pid == 0) {
    children[g_next].requestsAnswered = Win32TestInstanceRequests();
    children[g_next].pid = Spawn(children[g_next].role);
    if (children[g_next].pid == 0) ++g_next;
    return;
  }
  if (g_next < children.size()) {
    Child& c = children[g_next];
    int status = 0;
    if (waitpid(c.pid, &status, c.busy ? 0 : WNOHANG) != c.pid) return;
    c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.requestsAnswered = Win32TestInstanceRequests() - c.requestsAnswered;
    ++g_next;
    return;
  }
  PostMessageW(ShellWindow(world), WM_CLOSE, 0, 0);
}

class SecondInstance : public ShellTest {};

}  // namespace

TEST_F(SecondInstance, AnEmptyCommandLineRaisesTheFirstInstance) {
  if (std::getenv(kRole)) GTEST_SKIP();
  UseSettings("FULLSCREEN = 0\nSLEEP_TIMER = 5\n");
  Children() = {Child{"empty"}, Child{"empty", true}, Child{"arguments"}};
  g_next = 0;
  Script().ending = ShellEnding::kNone;
  Script().onFrame = WatchChildren;
  Script().frameLimit = 6000;
  EXPECT_EQ(RunShell(), 0);
  ASSERT_EQ(g_next, 3u) << "the second instances ended within the run";
  EXPECT_EQ(Children()[0].exitCode, 0) << "the second instance saw what it expected";
  EXPECT_GE(Children()[0].requestsAnswered, 2) << "it found the first and asked it to come forward";
  EXPECT_EQ(Children()[1].exitCode, 0) << "a first instance that cannot answer is running all the same";
  EXPECT_EQ(Children()[2].exitCode, 0) << "a command line runs a second instance";
}

// Run by the test above as the second instance.
TEST_F(SecondInstance, Child) {
  const char* role = std::getenv(kRole);
  if (!role) GTEST_SKIP() << "run by AnEmptyCommandLineRaisesTheFirstInstance";
  if (std::string(role) == "empty") {
    EXPECT_EQ(RunShell(u""), -1);
    EXPECT_TRUE(BoxesShown().empty());
    EXPECT_TRUE(Record().events.empty()) << "it ends before it makes a world";
    return;
  }
  Script().endAfterFrames = 2;
  EXPECT_EQ(RunShell(u"-second"), 0);
  EXPECT_EQ(Record().frames, 2);
}
