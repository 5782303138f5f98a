#include "Win32Sdl.h"

#include <unordered_set>

// The window layer keeps its full window record behind this same type; a wrapped window only
// carries the SDL pointer.
struct HWND__ {
  SDL_Window* sdl = nullptr;
};

namespace {

std::unordered_set<HWND>& Handles() {
  static std::unordered_set<HWND> handles;
  return handles;
}

}  // namespace

SDL_Window* Win32SdlWindow(HWND window) {
  if (!window || !Handles().count(window)) return nullptr;
  return window->sdl;
}

HWND Win32WrapSdlWindow(SDL_Window* window) {
  if (!window) return nullptr;
  HWND h = new HWND__;
  h->sdl = window;
  Handles().insert(h);
  return h;
}

void Win32ReleaseWrappedWindow(HWND window) {
  if (window && Handles().erase(window)) delete window;
}
