#include "Win32MessageBox.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Win32File.h"
#include "Win32Sdl.h"
#include "Win32TestSeam.h"

namespace {

const size_t kKeptBoxes = 64;

// SDL shows a box in a process it starts (its own drawing, or a dialog program), waits for that
// process whatever signal comes, and leaves it on the screen when the program is ended. While a
// box is up, each process started registers itself here, in memory shared with it, and is tied
// to the program's life; a request to end the program ends those processes, so that SDL returns,
// and is then handed on to what the program had for it (SDL makes it a quit; by default it ends
// the program).
const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
const int kEndSignalCount = int(sizeof kEndSignals / sizeof kEndSignals[0]);
const int kMaxBoxProcesses = 8;

struct BoxProcesses {
  std::atomic<int> up;
  std::atomic<pid_t> owner;
  std::atomic<int> endSignal;
  std::atomic<int> count;
  std::atomic<pid_t> pids[kMaxBoxProcesses];
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "shared with other processes");

BoxProcesses* g_box = nullptr;

// In a process just started while a box is up.
void RegisterBoxProcess() {
  BoxProcesses* b = g_box;
  if (!b || !b->up.load()) return;
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int s : kEndSignals) sigaction(s, &plain, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int slot = b->count.fetch_add(1);
  if (slot < kMaxBoxProcesses) b->pids[slot].store(getpid());
  // Either the request sees this process, or this process sees the request.
  if (slot >= kMaxBoxProcesses || b->endSignal.load() != 0 || getppid() != b->owner.load()) _exit(1);
}

void EndBoxProcesses(int signal) {
  BoxProcesses* b = g_box;
  if (getpid() != b->owner.load()) _exit(1);  // a box process, before it took the default
  int none = 0;
  b->endSignal.compare_exchange_strong(none, signal);
  int count = b->count.load();
  for (int i = 0; i < count && i < kMaxBoxProcesses; ++i) {
    pid_t pid = b->pids[i].load();
    if (pid > 0) kill(pid, SIGKILL);
  }
}

bool WatchBoxProcesses() {
  if (g_box) return true;
  void* page = mmap(nullptr, sizeof(BoxProcesses), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return false;
  if (pthread_atfork(nullptr, nullptr, RegisterBoxProcess) != 0) {
    munmap(page, sizeof(BoxProcesses));
    return false;
  }
  g_box = new (page) BoxProcesses{};
  return true;
}

// A quit already asked for (a signal SDL took before the box) would wait behind the box.
bool QuitPending() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

// SDL's box; false when a request to end the program came first.
bool ShowUntilEnded(const SDL_MessageBoxData& box, int* chosen) {
  const int fallback = *chosen;
  if (!WatchBoxProcesses()) {
    if (SDL_ShowMessageBox(&box, chosen) != 0 || *chosen < 0) *chosen = fallback;
    return true;
  }
  BoxProcesses* b = g_box;
  b->endSignal.store(0);
  b->count.store(0);
  for (std::atomic<pid_t>& pid : b->pids) pid.store(0);
  b->owner.store(getpid());
  struct sigaction end {};
  end.sa_handler = EndBoxProcesses;
  end.sa_flags = SA_RESTART;
  sigemptyset(&end.sa_mask);
  struct sigaction saved[kEndSignalCount];
  for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &end, &saved[i]);
  b->up.store(1);

  const bool quitFirst = QuitPending();
  if (!quitFirst && (SDL_ShowMessageBox(&box, chosen) != 0 || *chosen < 0)) *chosen = fallback;

  b->up.store(0);
  // Its processes are gone: their numbers may belong to others soon.
  b->count.store(0);
  for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &saved[i], nullptr);
  const int signal = b->endSignal.exchange(0);
  if (signal) raise(signal);
  return !quitFirst && signal == 0;
}

bool MayShow() {
  const char* off = std::getenv("ORVANE_NO_MESSAGE_BOX");
  if (off && off[0] && std::strcmp(off, "0") != 0) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && x[0]) || (wayland && wayland[0]);
}

struct Button {
  int id;
  const char* label;
};

int Buttons(UINT type, Button out[3]) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: out[0] = {IDOK, "OK"}; out[1] = {IDCANCEL, "Cancel"}; return 2;
    case MB_ABORTRETRYIGNORE: out[0] = {IDABORT, "Abort"}; out[1] = {IDRETRY, "Retry"}; out[2] = {IDIGNORE, "Ignore"}; return 3;
    case MB_YESNOCANCEL: out[0] = {IDYES, "Yes"}; out[1] = {IDNO, "No"}; out[2] = {IDCANCEL, "Cancel"}; return 3;
    case MB_YESNO: out[0] = {IDYES, "Yes"}; out[1] = {IDNO, "No"}; return 2;
    case MB_RETRYCANCEL: out[0] = {IDRETRY, "Retry"}; out[1] = {IDCANCEL, "Cancel"}; return 2;
    default: out[0] = {IDOK, "OK"}; return 1;
  }
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  std::u16string c = caption ? std::u16string(caption) : std::u16string(u"Error");
  std::u16string t = text ? std::u16string(text) : std::u16string();
  std::string title = WideToUtf8(c.c_str());
  std::string body = WideToUtf8(t.c_str());
  std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
  std::fflush(stderr);

  if (std::vector<Win32MessageBoxRecord>* boxes = Win32GetTestSeam().messageBoxes) {
    if (boxes->size() >= kKeptBoxes) boxes->erase(boxes->begin());
    boxes->push_back(Win32MessageBoxRecord{c, t, type});
  }

  Button buttons[3];
  int n = Buttons(type, buttons);
  int def = int((type & MB_DEFMASK) >> 8);
  if (def >= n) def = 0;
  if (!MayShow()) return buttons[def].id;

  SDL_MessageBoxButtonData data[3];
  for (int i = 0; i < n; ++i) {
    data[i].flags = 0;
    if (i == def) data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == IDCANCEL || buttons[i].id == IDNO || n == 1) data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data[i].buttonid = buttons[i].id;
    data[i].text = buttons[i].label;
  }
  SDL_MessageBoxData box{};
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: box.flags = SDL_MESSAGEBOX_WARNING; break;
    default: box.flags = SDL_MESSAGEBOX_INFORMATION; break;
  }
  box.window = Win32SdlWindow(owner);
  box.title = title.c_str();
  box.message = body.c_str();
  box.numbuttons = n;
  box.buttons = data;
  int chosen = buttons[def].id;
  if (ShowUntilEnded(box, &chosen)) return chosen;
  // Ended as Escape would have ended it.
  for (int i = 0; i < n; ++i) {
    if (data[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) return data[i].buttonid;
  }
  return buttons[def].id;
}
