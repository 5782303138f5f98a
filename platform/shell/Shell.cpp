#include "Shell.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "wininet/WebAddress.h"
#include "win32/Win32File.h"

extern char** environ;

namespace {

// The size the request record has on 32-bit systems, which callers written for them pass.
constexpr DWORD kNarrowRecordSize = 60;
// Any value above 32 tells success in hInstApp.
constexpr uintptr_t kSucceeded = 42;

std::mutex g_lock;
ShellOpener g_opener = nullptr;
std::vector<pid_t> g_unreaped;

void* WaitForChild(void* arg) {
  pid_t pid = pid_t(reinterpret_cast<intptr_t>(arg));
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

// Children that no waiting thread could be started for are collected on later calls.
void ReapLeftovers() {
  std::lock_guard<std::mutex> lock(g_lock);
  for (size_t i = 0; i < g_unreaped.size();) {
    if (waitpid(g_unreaped[i], nullptr, WNOHANG) != 0) {
      g_unreaped.erase(g_unreaped.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

// The opener may live as long as the browser it starts, so a detached thread waits for it
// and the caller goes on at once.
void ReapLater(pid_t pid) {
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0;
  if (started) {
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    started = pthread_create(&thread, &attr, &WaitForChild, reinterpret_cast<void*>(intptr_t(pid))) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_unreaped.push_back(pid);
  }
}

// Starts the desktop's opener with the address as its one argument: no shell sees the text.
// The opener gets its own session, so that the browser outlives the game when it quits.
bool StartOpener(const std::string& address) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&attr, flags);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  const int reset[] = {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2};
  for (int s : reset) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attr, &defaults);

  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {&program[0], &argument[0], nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  ReapLater(pid);
  return true;
}

bool IsOpenVerb(const WCHAR* verb) {
  if (!verb || !verb[0]) return true;
  return strcasecmp(WideToUtf8(verb).c_str(), "open") == 0;
}

BOOL Refuse(SHELLEXECUTEINFOW* info, uintptr_t code) {
  info->hInstApp = reinterpret_cast<HINSTANCE>(code);
  return FALSE;
}

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info) return FALSE;
  info->hProcess = nullptr;
  if (info->cbSize != sizeof(SHELLEXECUTEINFOW) && info->cbSize != kNarrowRecordSize) {
    return Refuse(info, SE_ERR_ACCESSDENIED);
  }
  if (!IsOpenVerb(info->lpVerb)) return Refuse(info, SE_ERR_NOASSOC);
  if (info->lpParameters && info->lpParameters[0]) return Refuse(info, SE_ERR_ACCESSDENIED);

  std::string address;
  if (PrepareWebAddress(info->lpFile, &address) != WebAddressCheck::Ok) return Refuse(info, SE_ERR_ACCESSDENIED);

  ReapLeftovers();
  ShellOpener opener;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    opener = g_opener;
  }
  if (!(opener ? opener(address) : StartOpener(address))) return Refuse(info, SE_ERR_NOASSOC);
  info->hInstApp = reinterpret_cast<HINSTANCE>(kSucceeded);
  return TRUE;
}

void ShellInstallOpener(ShellOpener opener) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_opener = opener;
}
