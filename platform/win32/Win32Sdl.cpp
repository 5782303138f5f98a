#include "Win32Sdl.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "Win32Libraries.h"
#include "Win32WindowRecord.h"

namespace {

std::vector<void (*)(HWND)>& Hooks() {
  static std::vector<void (*)(HWND)>* hooks = new std::vector<void (*)(HWND)>;
  return *hooks;
}

}  // namespace

bool Win32StartVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Closing the last window is a WM_CLOSE for the program to handle, not a quit of its own; and
  // a full-screen window leaves full screen when the program says so, not on every focus loss.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // The window and display calls only fail from here on; the reason (no X server, a refused
    // connection, a missing driver) is known here alone, so it is told once.
    static bool told = false;
    if (!told) std::fprintf(stderr, "video: cannot start a video driver: %s\n", SDL_GetError());
    told = true;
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
