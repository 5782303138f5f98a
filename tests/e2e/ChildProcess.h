// A program run as a child process with its own working folder and environment, for tests that
// drive the real program: bounded waits for its end, and a kill when the test lets it go early.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
 public:
  ChildProcess() = default;
  // Kills and reaps a child that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` with the arguments (argv[0] is the program) in `folder`, with `environment`
  // ("NAME=value" entries) as its whole environment, its output appended to `logPath`, and the
  // default disposition of every signal. False when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
             const std::vector<std::string>& environment, const std::string& logPath);

  pid_t Pid() const { return pid_; }
  bool Running();
  // Waits at most `timeoutMs` for the end; true when it ended, with its exit code (-1000 - signal
  // number when a signal ended it).
  bool WaitForExit(int timeoutMs, int* exitCode);
  bool Signal(int signal) const;
  void Kill();

 private:
  bool Reap(bool block);

  pid_t pid_ = 0;
  bool ended_ = false;
  int exitCode_ = 0;
};

// The process's environment with the named variables replaced (or added) by the given values.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& values);
