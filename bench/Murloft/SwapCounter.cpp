// Counts the presents of the program the idle benchmark runs: preloaded into it, this stands in
// for SDL_GL_SwapWindow, adds one to a counter in the file ORVANE_SWAP_COUNTER names, and calls
// SDL's own.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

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

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static std::atomic<std::uint64_t>* counter = Counter();
  if (counter) counter->fetch_add(1, std::memory_order_relaxed);
  if (real) real(window);
}
