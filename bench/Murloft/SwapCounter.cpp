// Counts the presents of the program the idle benchmark runs: preloaded into it, this stands in
// for SDL_GL_SwapWindow, adds one to a counter in the file ORVANE_SWAP_COUNTER names, and calls
// SDL's own. A window whose back buffer is kept over the present is shown without a swap, by the
// driver's copy that the program asks SDL for: that copy is counted the same way.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<std::uint64_t>* Counter() {
  const char* path = std::getenv("ORVANE_SWAP_COUNTER");
  if (!path) return nullptr;
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* at = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return at == MAP_FAILED ? nullptr : static_cast<std::atomic<std::uint64_t>*>(at);
}

void Count() {
  static std::atomic<std::uint64_t>* counter = Counter();
  if (counter) counter->fetch_add(1, std::memory_order_relaxed);
}

using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);
CopySubBuffer g_copy = nullptr;

void CountedCopy(void* display, unsigned long drawable, int x, int y, int width, int height) {
  Count();
  g_copy(display, drawable, x, y, width, height);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  Count();
  if (real) real(window);
}

extern "C" void* SDL_GL_GetProcAddress(const char* name) {
  using Lookup = void* (*)(const char*);
  static Lookup real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress"));
  void* found = real ? real(name) : nullptr;
  if (!found || std::strcmp(name, "glXCopySubBufferMESA") != 0) return found;
  g_copy = reinterpret_cast<CopySubBuffer>(found);
  return reinterpret_cast<void*>(&CountedCopy);
}
