#include "Win32Sdl.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Win32Libraries.h"
#include "Win32WindowRecord.h"

namespace {

std::vector<void (*)(HWND)>& Hooks() {
  static std::vector<void (*)(HWND)>* hooks = new std::vector<void (*)(HWND)>;
  return *hooks;
}

// Whether the driver SDL started is one whose windows are seen. Where no display answers, SDL
// falls back on its offscreen driver: the program would then run on with a window no one sees,
// and its lock would turn every later start away. A driver without a screen is used only when
// SDL_VIDEODRIVER names it (the tests do).
bool ShowsWindows(const char* driver, const char* requested) {
  if (!driver) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const size_t length = std::strlen(driver);
  for (const char* p = requested; p && *p;) {
    const char* end = std::strchr(p, ',');
    const size_t n = end ? size_t(end - p) : std::strlen(p);
    if (n == length && std::strncmp(p, driver, n) == 0) return true;
    p = end ? end + 1 : nullptr;
  }
  return false;
}

}  // namespace

bool Win32StartVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Closing the last window is a WM_CLOSE for the program to handle, not a quit of its own; and
  // a full-screen window leaves full screen when the program says so, not on every focus loss.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window and display calls only fail from here on; the reason (no X server, a refused
  // connection, a missing driver) is known here alone, so it is told once.
  static bool told = false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (!told) std::fprintf(stderr, "video: cannot start a video driver: %s\n", SDL_GetError());
    told = true;
    return false;
  }
  if (!ShowsWindows(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
    if (!told) std::fprintf(stderr, "video: no X or Wayland display answered: no window can be shown\n");
    told = true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  Win32KeepLoadedLibraries();
  Win32ApplyCursor();
  return true;
}

void Win32AddWindowDestroyHook(void (*hook)(HWND window)) {
  if (!hook) return;
  for (auto h : Hooks()) {
    if (h == hook) return;
  }
  Hooks().push_back(hook);
}

void Win32RunDestroyHooks(HWND window) {
  std::vector<void (*)(HWND)> hooks = Hooks();
  for (auto h : hooks) h(window);
}
