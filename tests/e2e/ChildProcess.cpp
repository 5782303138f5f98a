/*
 * Forks and executes one program, then follows it through pid_, ended_ and exitCode_. Reap is the
 * one place that collects the child and records its end; Running, WaitForExit and Kill all go
 * through it. Once ended_ is set, the pid is no longer signalled or waited for, because the system
 * may give the number to another process. pid_ is not cleared after the end, so an object starts
 * at most one child.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::vector<std::string>& environment,
                         const std::string& logPath) {
  if (pid_) return false;
  // Everything the child needs is made before the fork: after it only async-signal-safe calls run.
  std::vector<std::string> args = arguments, env = environment;
  // These pointers lead into args and env, which must stay unchanged until the exec; execve needs
  // the closing null in both arrays.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Close-on-exec drops this descriptor in the new program, while the dup2 copies on its output
  // streams stay open.
  int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log < 0) return false;
  sigset_t none;
  sigemptyset(&none);

  pid_t pid = ::fork();
  if (pid == 0) {
    // Signals left ignored by whoever started the tests (SIGINT in a background job) would keep
    // the program from answering them.
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) sigaction(s, &fallback, nullptr);
    // The blocked-signal mask survives an exec just as ignored signals do, so it is emptied too.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(folder.c_str()) != 0 || ::dup2(log, STDOUT_FILENO) < 0 || ::dup2(log, STDERR_FILENO) < 0)
      _exit(127);
    ::execve(program.c_str(), argv.data(), envp.data());
    // _exit skips the exit handlers and buffered output copied from the parent. Start has no word
    // of this failure and returns true; it shows up later as exit code 127.
    _exit(127);
  }
  ::close(log);
  if (pid < 0) return false;
  pid_ = pid;
  ended_ = false;
  return true;
}

bool ChildProcess::Reap(bool block) {
  if (!pid_ || ended_) return ended_;
  int status = 0;
  pid_t r;
  do {
    // Without blocking, waitpid returns 0 while the child runs, which the check below reports as
    // not ended.
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return false;
  ended_ = true;
  // The status byte is read as signed, so a program returning -1 (byte 255) gives -1; an end by
  // SIGKILL, signal 9, gives -1009.
  exitCode_ = WIFEXITED(status) ? int(static_cast<signed char>(WEXITSTATUS(status)))
                                : -1000 - (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return true;
}

bool ChildProcess::Running() { return pid_ && !Reap(false); }

bool ChildProcess::WaitForExit(int timeoutMs, int* exitCode) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Reap(false)) {
    if (!pid_ || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (exitCode) *exitCode = exitCode_;
  return true;
}

bool ChildProcess::Signal(int signal) const { return pid_ && !ended_ && ::kill(pid_, signal) == 0; }

void ChildProcess::Kill() {
  if (!pid_ || ended_) return;
  ::kill(pid_, SIGKILL);
  // SIGKILL cannot be caught, so the blocking wait is for an end already on its way, and it leaves
  // no zombie.
  Reap(true);
}

std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // The '=' is part of the comparison, so a value for HOME does not replace HOMEPAGE.
    for (const auto& v : values)
      if (entry.compare(0, v.first.size() + 1, v.first + "=") == 0) replaced = true;
    if (!replaced) out.push_back(entry);
  }
  for (const auto& v : values) out.push_back(v.first + "=" + v.second);
  return out;
}
