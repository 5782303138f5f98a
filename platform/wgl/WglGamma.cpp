/*
 * Passes gamma ramps between the caller and SDL for the windows a device context stands for, and
 * keeps a copy of the last ramp given. Targets picks the windows and Load writes a ramp to one of
 * them, for setting as well as for the trial write when reading.
 */
#include "WglGamma.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "WglDeviceContext.h"
#include "win32/Win32Error.h"
#include "win32/Win32Sdl.h"

namespace {

const int kEntries = 256;

struct Kept {
  // Tells "no ramp yet" apart from a given ramp that is all zeros.
  bool given = false;
  WORD ramp[3 * kEntries] = {};
};

Kept& K() {
  static Kept kept;
  return kept;
}

// The SDL windows whose display a context's ramp is loaded through: the context's window, or
// every window for the screen.
std::vector<SDL_Window*> Targets(HDC dc) {
  WglDeviceContext* d = WglFindDeviceContext(dc);
  if (!d) return {};
  if (!d->window) return Win32SdlWindows();
  SDL_Window* w = Win32SdlWindow(d->window);
  return w ? std::vector<SDL_Window*>{w} : std::vector<SDL_Window*>{};
}

// SDL wants three separate tables: values 0 to 255 are red, 256 to 511 green and 512 to 767 blue.
bool Load(SDL_Window* w, const WORD* ramp) { return SDL_SetWindowGammaRamp(w, ramp, ramp + kEntries, ramp + 2 * kEntries) == 0; }

}  // namespace

BOOL SetDeviceGammaRamp(HDC dc, LPVOID ramp) {
  if (!ramp || !WglFindDeviceContext(dc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const WORD* values = static_cast<const WORD*>(ramp);
  std::copy(values, values + 3 * kEntries, K().ramp);
  K().given = true;
  bool loaded = false;
  // Load stands left of the ||, so it runs for each window; the other way round, the first success
  // would skip the windows after it.
  for (SDL_Window* w : Targets(dc)) loaded = Load(w, values) || loaded;
  return loaded ? TRUE : FALSE;
}

BOOL GetDeviceGammaRamp(HDC dc, LPVOID ramp) {
  if (!ramp || !WglFindDeviceContext(dc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Read into a local buffer first, so the caller's memory stays untouched when the call fails.
  WORD read[3 * kEntries];
  for (SDL_Window* w : Targets(dc)) {
    if (SDL_GetWindowGammaRamp(w, read, read + kEntries, read + 2 * kEntries) != 0) continue;
    if (!Load(w, read)) continue;
    std::copy(read, read + 3 * kEntries, static_cast<WORD*>(ramp));
    return TRUE;
  }
  return FALSE;
}

const WORD* WglTestGammaRamp() { return K().given ? K().ramp : nullptr; }
