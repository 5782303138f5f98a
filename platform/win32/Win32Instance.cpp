// The single instance. While a process has a top-level window of a class, it holds an exclusive
// flock on "<folder>/orvane-window-<class>.lock" and listens on the local socket
// "<folder>/orvane-window-<class>.sock". The folder is $XDG_RUNTIME_DIR, or /tmp/orvane-<uid>
// made with mode 0700; either must belong to the user and be closed to others. Another process
// asking FindWindowW for the class tries a shared lock: when that fails the class is held, which
// is the answer when no title is asked for. Anything more is asked of the holder over the socket
// (one line each way: "find [title]", "foreground", "show <command>", answered "1" or "0"). The
// holder serves requests from its message queue and only answers peers of the same user; a
// request it could not answer in time is still carried out once it reads its queue again.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Win32File.h"
#include "Win32TestSeam.h"
#include "Win32Time.h"
#include "Win32Window.h"
#include "Win32WindowRecord.h"

namespace {

struct Held {
  std::u16string className;
  int windows = 0;
  int lockFd = -1;
  int listenFd = -1;
  std::string socketPath;
  DWORD lastTry = 0;
};

struct Instances {
  std::vector<Held> held;
  int answered = 0;
};

Instances& I() {
  static Instances* instances = new Instances;
  return *instances;
}

const DWORD kRetryMs = 500;
const DWORD kServeEveryMs = 20;
const int kServeTimeoutMs = 250;
const int kAskTimeoutMs = 2000;
const size_t kMaxLine = 512;

bool PrivateFolder(const std::string& path, bool strict) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  return strict ? (st.st_mode & 077) == 0 : (st.st_mode & 022) == 0;
}

bool Folder(std::string* out) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && PrivateFolder(runtime, false)) {
    *out = runtime;
    return true;
  }
  std::string tmp = "/tmp/orvane-" + std::to_string(getuid());
  if (mkdir(tmp.c_str(), 0700) != 0 && errno != EEXIST) return false;
  if (!PrivateFolder(tmp, true)) return false;
  *out = tmp;
  return true;
}

std::string KeyOf(const std::u16string& className) {
  std::string key;
  for (char16_t c : className) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_') {
      key += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%%%04x", unsigned(c));
      key += hex;
    }
  }
  return key;
}

// Paths too long for a socket address fall back to a hash of the class name.
bool PathsOf(const std::u16string& className, std::string* lock, std::string* sock) {
  std::string folder;
  if (!Folder(&folder)) return false;
  std::string key = KeyOf(className);
  if (folder.size() + key.size() + 32 >= sizeof(sockaddr_un::sun_path)) {
    uint64_t h = 1469598103934665603ULL;
    for (char c : key) h = (h ^ uint8_t(c)) * 1099511628211ULL;
    char hex[24];
    std::snprintf(hex, sizeof hex, "h%016llx", static_cast<unsigned long long>(h));
    key = hex;
    if (folder.size() + key.size() + 32 >= sizeof(sockaddr_un::sun_path)) return false;
  }
  *lock = folder + "/orvane-window-" + key + ".lock";
  *sock = folder + "/orvane-window-" + key + ".sock";
  return true;
}

bool AddressOf(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void SetTimeouts(int fd, int ms) {
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool ReadLine(int fd, std::string* line) {
  line->clear();
  char c;
  while (line->size() < kMaxLine) {
    ssize_t n = recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    *line += c;
  }
  return false;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

Held* FindHeld(const std::u16string& className) {
  for (Held& h : I().held) {
    if (Win32SameName(h.className, className)) return &h;
  }
  return nullptr;
}

void Release(Held& h) {
  if (h.listenFd >= 0) {
    close(h.listenFd);
    unlink(h.socketPath.c_str());
  }
  if (h.lockFd >= 0) close(h.lockFd);
  h.listenFd = h.lockFd = -1;
}

void TryAcquire(Held& h) {
  h.lastTry = GetTickCount();
  std::string lockPath;
  if (!PathsOf(h.className, &lockPath, &h.socketPath)) return;
  int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) return;
  if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd);
    return;
  }
  // A socket left by a holder that died goes: the lock says nobody serves it any more.
  unlink(h.socketPath.c_str());
  sockaddr_un addr;
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0 || !AddressOf(h.socketPath, &addr) || bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(s, 8) != 0) {
    if (s >= 0) close(s);
    close(lockFd);
    return;
  }
  h.lockFd = lockFd;
  h.listenFd = s;
}

HWND LocalWindow(const std::u16string& className, const std::u16string* title) {
  for (HWND w : Win32RealWindows()) {
    Win32WindowRecord* r = Win32FindRecord(w);
    if (!r || !Win32SameName(r->className, className)) continue;
    if (title && r->title != *title) continue;
    return w;
  }
  return nullptr;
}

std::string Answer(const Held& h, const std::string& request) {
  if (request == "find" || request.rfind("find ", 0) == 0) {
    if (request.size() <= 5) return LocalWindow(h.className, nullptr) ? "1" : "0";
    std::u16string title = Utf8ToWide(request.c_str() + 5);
    return LocalWindow(h.className, &title) ? "1" : "0";
  }
  HWND w = LocalWindow(h.className, nullptr);
  if (!w) return "0";
  if (request == "foreground") return SetForegroundWindow(w) ? "1" : "0";
  if (request.rfind("show ", 0) == 0) {
    char* end = nullptr;
    long command = std::strtol(request.c_str() + 5, &end, 10);
    if (!end || *end || command < 0 || command > 11) return "0";
    return ShowWindow(w, int(command)) ? "1" : "0";
  }
  return "0";
}

void Serve(const std::u16string& className, int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) return;
  SetTimeouts(fd, kServeTimeoutMs);
  std::string request;
  if (!ReadLine(fd, &request)) return;
  // The answer may run window procedures that end the class's windows: look the class up again.
  Held* h = FindHeld(className);
  std::string answer = h ? Answer(*h, request) : "0";
  ++I().answered;
  WriteAll(fd, answer + "\n");
}

}  // namespace

int Win32AnsweredInstanceRequests() { return I().answered; }

void Win32InstanceWindowCreated(const std::u16string& className) {
  Held* h = FindHeld(className);
  if (!h) {
    I().held.emplace_back();
    h = &I().held.back();
    h->className = className;
  }
  if (h->windows++ == 0) TryAcquire(*h);
}

void Win32InstanceWindowDestroyed(const std::u16string& className) {
  std::vector<Held>& held = I().held;
  for (size_t i = 0; i < held.size(); ++i) {
    if (!Win32SameName(held[i].className, className)) continue;
    if (--held[i].windows > 0) return;
    Release(held[i]);
    held.erase(held.begin() + i);
    return;
  }
}

void Win32InstanceService() {
  // The queue may be polled in a tight loop (frames from a timer): the socket is looked at a few
  // dozen times a second at most.
  static DWORD lastService = 0;
  DWORD now = GetTickCount();
  if (I().held.empty() || (now - lastService < kServeEveryMs && lastService != 0)) return;
  lastService = now;
  std::vector<std::u16string> serving;
  for (Held& h : I().held) {
    // A second instance holds no lock; it takes over once the first one is gone.
    if (h.lockFd < 0 && GetTickCount() - h.lastTry >= kRetryMs) TryAcquire(h);
    if (h.listenFd >= 0) serving.push_back(h.className);
  }
  for (const std::u16string& name : serving) {
    for (;;) {
      Held* h = FindHeld(name);
      if (!h || h->listenFd < 0) break;
      int fd = accept4(h->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) break;
      Serve(name, fd);
      close(fd);
    }
  }
}

bool Win32InstanceFindRemote(const std::u16string& className, LPCWSTR title) {
  Held* own = FindHeld(className);
  if (own && own->lockFd >= 0) return false;
  std::string lockPath, sockPath;
  if (!PathsOf(className, &lockPath, &sockPath)) return false;
  int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
  close(fd);
  if (free) return false;
  // The lock is held exactly while its holder has a window of the class, however long the holder
  // takes to answer (a frame blocked on the network, a stopped process): only a title needs it.
  if (!title) return true;
  std::string request = "find " + WideToUtf8(title);
  return Win32InstanceAskRemote(className, request.c_str()) == TRUE;
}

BOOL Win32InstanceAskRemote(const std::u16string& className, const char* request) {
  Held* own = FindHeld(className);
  if (own && own->lockFd >= 0) return FALSE;
  std::string lockPath, sockPath;
  sockaddr_un addr;
  if (!PathsOf(className, &lockPath, &sockPath) || !AddressOf(sockPath, &addr)) return FALSE;
  std::string line = request;
  if (line.find('\n') != std::string::npos || line.size() >= kMaxLine) return FALSE;
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return FALSE;
  SetTimeouts(s, kAskTimeoutMs);
  std::string answer;
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && WriteAll(s, line + "\n") && ReadLine(s, &answer);
  close(s);
  return ok && answer == "1" ? TRUE : FALSE;
}
