/*
 * Answers questions about the screen and moves windows in and out of full screen, while the
 * desktop keeps its own mode. A requested mode is kept as process-wide state; setting or clearing
 * it re-examines the windows, and a single window can also be checked by itself. The screen size
 * comes from test values first, then from the set mode, then from SDL's first display. No lock
 * guards the shared mode.
 */
#include "Win32Display.h"

#include <SDL.h>

#include <algorithm>

#include "Win32Sdl.h"
#include "Win32TestSeam.h"
#include "Win32Window.h"
#include "Win32WindowRecord.h"

namespace {

// The largest side of a mode: a back buffer of the Direct3D 8 layer is no larger.
constexpr int kLargestMode = 8192;

// mode counts only while modeSet is true: going back to the desktop clears the flag and may leave
// an old value here.
struct DisplayState {
  bool modeSet = false;
  SDL_DisplayMode mode{};
};

DisplayState& D() {
  static DisplayState state;
  return state;
}

bool DesktopMode(SDL_DisplayMode* mode) { return Win32StartVideo() && SDL_GetDesktopDisplayMode(0, mode) == 0; }

// A four-byte pixel is reported as 32 bits even when SDL counts fewer, as it does for a format
// with 24 colour bits and an unused byte.
DWORD BitsOf(Uint32 format) { return SDL_BYTESPERPIXEL(format) == 4 ? 32 : SDL_BITSPERPIXEL(format); }

void Describe(const SDL_DisplayMode& m, DEVMODEW* out) {
  out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  out->dmBitsPerPel = BitsOf(m.format);
  out->dmPelsWidth = DWORD(m.w);
  out->dmPelsHeight = DWORD(m.h);
  out->dmDisplayFrequency = DWORD(m.refresh_rate);
  out->dmDisplayFlags = 0;
}

void UpdateAllWindows() {
  for (HWND w : Win32RealWindows()) Win32UpdateFullscreen(w);
}

}  // namespace

namespace {

const std::map<int, int>& FakeMetrics() {
  static const std::map<int, int> none;
  const Win32FakeMetrics* fake = Win32GetTestSeam().metrics;
  return fake ? fake->values : none;
}

}  // namespace

// Each axis can be faked alone: with a fake width of 640 on a 1920 x 1080 desktop and no mode set,
// the result is 640 x 1080. On false, an axis without a fake is 0.
bool Win32ScreenSize(int* width, int* height) {
  const auto& fake = FakeMetrics();
  auto fw = fake.find(SM_CXSCREEN), fh = fake.find(SM_CYSCREEN);
  int w = 0, h = 0;
  bool known = false;
  if (fw != fake.end() && fh != fake.end()) {
    known = true;
  } else if (D().modeSet) {
    w = D().mode.w;
    h = D().mode.h;
    known = true;
  } else {
    SDL_DisplayMode m;
    if (DesktopMode(&m)) {
      w = m.w;
      h = m.h;
      known = true;
    }
  }
  if (fw != fake.end()) w = fw->second;
  if (fh != fake.end()) h = fh->second;
  *width = w;
  *height = h;
  return known;
}

int GetSystemMetrics(int index) {
  const auto& fake = FakeMetrics();
  auto f = fake.find(index);
  if (f != fake.end()) return f->second;
  int w = 0, h = 0;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: Win32ScreenSize(&w, &h); return w;
    case SM_CYSCREEN: Win32ScreenSize(&w, &h); return h;
    // The recursive call lets a faked caption height count; by default a height of 1080 gives 1080
    // - 23 = 1057.
    case SM_CYFULLSCREEN: Win32ScreenSize(&w, &h); return std::max(0, h - GetSystemMetrics(SM_CYCAPTION));
    case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED: {
      SDL_Rect usable;
      if (!Win32StartVideo() || SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
      // A maximized window hangs over the usable area by its frame on both sides: 1920 + 2 * 4 + 2
      // * 4 = 1936 by default.
      return (index == SM_CXMAXIMIZED ? usable.w : usable.h) + 2 * GetSystemMetrics(SM_CXSIZEFRAME) + 2 * GetSystemMetrics(SM_CXPADDEDBORDER);
    }
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
      if (!Win32StartVideo()) return 0;
      int n = SDL_GetNumVideoDisplays();
      if (n <= 0) return 0;
      SDL_Rect all{0, 0, 0, 0};
      for (int i = 0; i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) != 0) continue;
        // Displays may lie left of or above the first, so the origin can be negative: 1920 x 1080
        // at (0, 0) and 1280 x 1024 at (-1280, 0) join to x = -1280, width 3200.
        if (i == 0) all = b; else SDL_UnionRect(&all, &b, &all);
      }
      if (index == SM_XVIRTUALSCREEN) return all.x;
      if (index == SM_YVIRTUALSCREEN) return all.y;
      return index == SM_CXVIRTUALSCREEN ? all.w : all.h;
    }
    case SM_CMONITORS: return Win32StartVideo() ? std::max(0, SDL_GetNumVideoDisplays()) : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return 3;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME: return 4;
    case SM_CXPADDEDBORDER: return 4;
    case SM_CYMENU: return 20;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 5;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}

Win32PictureFit Win32FitOf(const Win32WindowRecord& r) {
  if (r.fullscreen != 1 || r.surfaceWidth <= 0 || r.surfaceHeight <= 0) return Win32PictureFit{0, 0, r.clientWidth, r.clientHeight};
  return Win32FitPicture(r.clientWidth, r.clientHeight, r.surfaceWidth, r.surfaceHeight);
}

bool Win32ScaledPicture(SDL_Window* window, int drawableWidth, int drawableHeight, SDL_Rect* picture) {
  Win32WindowRecord* r = Win32FindRecord(Win32WindowOfSdl(window));
  if (!r || r->fullscreen != 1) return false;
  Win32PictureFit fit = Win32FitPicture(r->clientWidth, r->clientHeight, drawableWidth, drawableHeight);
  if (picture) *picture = SDL_Rect{fit.x, fit.y, fit.width, fit.height};
  return true;
}

// Works out the state the window should have and moves it there: 0 is an ordinary window, 1 the
// client area scaled under a set mode, 2 the unscaled desktop. An unchanged state makes no SDL
// window calls.
void Win32UpdateFullscreen(HWND window) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (!r || r->kind != Win32WindowRecord::Kind::kReal || !r->sdl) return;
  int want = 0;
  int w = 0, h = 0;
  // WS_CAPTION is made of two bits, so the whole mask is compared: a popup with just WS_BORDER
  // still counts as bare.
  bool bare = (r->style & WS_POPUP) && (r->style & WS_CAPTION) != WS_CAPTION && !(r->style & WS_THICKFRAME);
  if (r->visible && !r->destroying && bare && Win32ScreenSize(&w, &h)) {
    RECT wr = Win32WindowRectOf(*r);
    if (wr.left == 0 && wr.top == 0 && wr.right == w && wr.bottom == h) want = D().modeSet ? 1 : 2;
  }
  if (want == r->fullscreen) return;
  if (want != 0) {
    // The display itself never changes: a mode of another size than the desktop's is the client
    // area scaled onto the whole desktop. The window takes the desktop's place first, since
    // without a window manager nothing else moves it there.
    SDL_DisplayMode desktop;
    if (!DesktopMode(&desktop)) {
      want = 0;
    } else {
      if (want == 1) {
        SDL_SetWindowPosition(r->sdl, 0, 0);
        SDL_SetWindowSize(r->sdl, desktop.w, desktop.h);
        r->surfaceWidth = desktop.w;
        r->surfaceHeight = desktop.h;
      }
      if (SDL_SetWindowFullscreen(r->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) want = 0;
    }
  }
  // Also reached when a switch between the two full-screen states failed, since r->fullscreen
  // still holds the old one.
  if (want == 0 && r->fullscreen != 0) {
    SDL_SetWindowFullscreen(r->sdl, 0);
    // SDL may have stretched the window to the mode: it goes back to the place the layer knows.
    r->askedWidth = r->clientWidth;
    r->askedHeight = r->clientHeight;
    r->settling = r->fullscreen == 1;
    SDL_SetWindowSize(r->sdl, std::max(1, r->clientWidth), std::max(1, r->clientHeight));
    SDL_SetWindowPosition(r->sdl, r->clientX, r->clientY);
  }
  if (want != 0) r->settling = false;
  r->fullscreen = want;
}

LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags) {
  if (!mode) {
    if (D().modeSet) {
      D().modeSet = false;
      UpdateAllWindows();
    }
    return DISP_CHANGE_SUCCESSFUL;
  }
  SDL_DisplayMode desktop;
  if (!DesktopMode(&desktop)) return DISP_CHANGE_FAILED;
  // Fields that are not named keep the mode in force: with 800 x 600 set, a request naming just a
  // width of 1024 asks for 1024 x 600.
  SDL_DisplayMode current = D().modeSet ? D().mode : desktop;
  int w = (mode->dmFields & DM_PELSWIDTH) ? int(mode->dmPelsWidth) : current.w;
  int h = (mode->dmFields & DM_PELSHEIGHT) ? int(mode->dmPelsHeight) : current.h;
  DWORD bits = (mode->dmFields & DM_BITSPERPEL) ? mode->dmBitsPerPel : BitsOf(current.format);
  if (w <= 0 || h <= 0 || (bits != 16 && bits != 24 && bits != 32)) return DISP_CHANGE_BADMODE;
  if (w > kLargestMode || h > kLargestMode) return DISP_CHANGE_BADMODE;
  bool isDesktop = w == desktop.w && h == desktop.h;
  // Any other size is offered: full screen in it shows the picture scaled onto the desktop.
  SDL_DisplayMode chosen = desktop;
  chosen.w = w;
  chosen.h = h;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  // The desktop's own size counts as no mode, so covering windows go to state 2 instead of 1. This
  // must be stored before the windows are updated, because they read it. The requested depth was
  // checked but is not kept.
  D().modeSet = !isDesktop;
  D().mode = chosen;
  UpdateAllWindows();
  return DISP_CHANGE_SUCCESSFUL;
}

// A mode number past the last one returns FALSE, which ends a caller's counting loop. Numbers
// above 0x7FFFFFFF that are not one of the two constants are refused before the cast to int could
// make them negative.
BOOL EnumDisplaySettingsW(LPCWSTR, DWORD modeNumber, DEVMODEW* mode) {
  if (!mode || !Win32StartVideo()) return FALSE;
  SDL_DisplayMode m;
  if (modeNumber == ENUM_CURRENT_SETTINGS && D().modeSet) {
    m = D().mode;
  } else if (modeNumber == ENUM_CURRENT_SETTINGS || modeNumber == ENUM_REGISTRY_SETTINGS) {
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return FALSE;
  } else if (modeNumber > 0x7FFFFFFF || SDL_GetDisplayMode(0, int(modeNumber), &m) != 0) {
    return FALSE;
  }
  Describe(m, mode);
  return TRUE;
}
