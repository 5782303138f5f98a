/*
 * Keeps the pointer's show counter and clip rectangle and applies them through SDL. ShowCursor
 * changes the counter and Win32ApplyCursor turns it into shown or hidden; ClipCursor converts a
 * screen rectangle into one relative to a window and remembers that window, so that Unclip can
 * release it later. Both settings are recorded even while SDL cannot act on them.
 */
#include "Win32Cursor.h"

#include <SDL.h>

#include <algorithm>

#include "Win32WindowRecord.h"

namespace {

struct CursorState {
  // The pointer shows at 0 and above. Two hides give -2, and one show after them gives -1, which
  // is still hidden.
  int counter = 0;
  bool clipped = false;
  RECT clip{0, 0, 0, 0};
  SDL_Window* clipWindow = nullptr;
};

CursorState& C() {
  static CursorState state;
  return state;
}

void Unclip() {
  CursorState& c = C();
  // The window may have gone since the clip was set, so it is looked up before SDL is given its
  // pointer.
  if (c.clipWindow && Win32WindowOfSdl(c.clipWindow)) {
    SDL_SetWindowMouseRect(c.clipWindow, nullptr);
    SDL_SetWindowMouseGrab(c.clipWindow, SDL_FALSE);
  }
  c.clipWindow = nullptr;
}

}  // namespace

// Before SDL's video starts this does nothing, but the counter is kept, so a call after the start
// brings the pointer into line.
void Win32ApplyCursor() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(C().counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

int ShowCursor(BOOL show) {
  CursorState& c = C();
  c.counter += show ? 1 : -1;
  Win32ApplyCursor();
  return c.counter;
}

BOOL ClipCursor(const RECT* rect) {
  CursorState& c = C();
  if (!rect) {
    if (c.clipped) Unclip();
    c.clipped = false;
    return TRUE;
  }
  RECT r = *rect;
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  // Compared after the edges were put in order, so the same rectangle given with swapped corners
  // also counts as unchanged.
  if (c.clipped && r.left == c.clip.left && r.top == c.clip.top && r.right == c.clip.right && r.bottom == c.clip.bottom) return TRUE;
  Unclip();
  c.clipped = true;
  c.clip = r;
  // SDL confines the pointer within one window: the focused window if the rectangle falls on it,
  // else the first window it falls on.
  std::vector<HWND> windows = Win32RealWindows();
  HWND focus = Win32WindowOfSdl(SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr);
  // The focused window may now be listed twice. That does no harm: the loop stops at the first
  // hit, and a second visit only repeats a miss.
  if (focus) windows.insert(windows.begin(), focus);
  for (HWND w : windows) {
    Win32WindowRecord* rec = Win32FindRecord(w);
    if (!rec || !rec->sdl) continue;
    // The rectangle is cut to the client area and made relative to it. A clip from x 50 to 500 on
    // a client area at x 100, 640 wide, gives x 0 and width min(640, 400) - 0 = 400.
    SDL_Rect area{std::max(0, r.left - rec->clientX), std::max(0, r.top - rec->clientY), 0, 0};
    area.w = std::min(rec->clientWidth, r.right - rec->clientX) - area.x;
    area.h = std::min(rec->clientHeight, r.bottom - rec->clientY) - area.y;
    if (area.w <= 0 || area.h <= 0) continue;
    if (rec->fullscreen == 1) {
      // The client area is shown scaled: the pointer keeps to where its part of the picture is.
      const Win32PictureFit fit = Win32FitOf(*rec);
      POINT a = Win32PictureToSurface(fit, rec->clientWidth, rec->clientHeight, area.x, area.y);
      POINT b = Win32PictureToSurface(fit, rec->clientWidth, rec->clientHeight, area.x + area.w, area.y + area.h);
      // Scaling down can bring both corners onto the same point, so each side is kept at 1 or
      // more.
      area = SDL_Rect{a.x, a.y, std::max(1, b.x - a.x), std::max(1, b.y - a.y)};
    }
    SDL_SetWindowMouseRect(rec->sdl, &area);
    c.clipWindow = rec->sdl;
    break;
  }
  // Succeeds even if the rectangle falls on no window: it stays recorded, and GetClipCursor
  // reports it.
  return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
  if (!rect) return FALSE;
  if (C().clipped) {
    *rect = C().clip;
    return TRUE;
  }
  int w = 0, h = 0;
  Win32ScreenSize(&w, &h);
  *rect = RECT{0, 0, w, h};
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  int x = 0, y = 0;
  // Without SDL's video the position reads as 0, 0 and the call still succeeds.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&x, &y);
  *point = POINT{x, y};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return FALSE;
  return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}
