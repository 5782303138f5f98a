/*
 * Feeds the window tests a log of what a window procedure was sent. RecordProc appends each
 * message to the one list behind SeenMessages() before it answers, so messages sent from inside
 * another's handling follow it in order. The answers come from two file-wide values that tests set
 * and that the RecordingClass destructor puts back to 0. DrainMessages runs the queue, and
 * PressCloseButton builds on it.
 */
#include "RecordingWindow.h"

#include "SdlEvents.h"
#include "win32/Win32Sdl.h"

namespace {

LRESULT createAnswer = 0;
float sizingRatio = 0.0f;

LRESULT RecordProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  SeenMessages().push_back(SeenMessage{w, m, wp, lp, GetFocus()});
  if (m == WM_CREATE) return createAnswer;
  if (m == WM_USER + 7) return LRESULT(wp + lp);
  if (m == WM_SIZING && sizingRatio > 0.0f) {
    RECT* r = reinterpret_cast<RECT*>(lp);
    int width = r->right - r->left, height = r->bottom - r->top;
    // The opposite edge stays put: at ratio 0.75 a rectangle 1016 wide becomes 762 high. The three
    // corners not named here keep their rectangle.
    if (wp == WMSZ_RIGHT || wp == WMSZ_LEFT || wp == WMSZ_BOTTOMRIGHT) r->bottom = r->top + int(float(width) * sizingRatio);
    if (wp == WMSZ_BOTTOM || wp == WMSZ_TOP) r->right = r->left + int(float(height) / sizingRatio);
    return TRUE;
  }
  return DefWindowProcW(w, m, wp, lp);
}

}  // namespace

std::vector<SeenMessage>& SeenMessages() {
  static std::vector<SeenMessage> seen;
  return seen;
}

std::vector<UINT> MessagesOf(HWND window) {
  std::vector<UINT> out;
  for (const SeenMessage& s : SeenMessages()) {
    if (s.window == window) out.push_back(s.message);
  }
  return out;
}

void SetCreateAnswer(LRESULT answer) { createAnswer = answer; }

void SetSizingRatio(float ratio) { sizingRatio = ratio; }

RecordingClass::RecordingClass(const char16_t* name) : name_(name) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordProc;
  wc.lpszClassName = name;
  atom_ = RegisterClassW(&wc);
}

RecordingClass::~RecordingClass() {
  // Windows go first, since a class with live windows can't be unregistered. made_ may still hold
  // handles a test has already destroyed.
  for (HWND w : made_) DestroyWindow(w);
  UnregisterClassW(name_, nullptr);
  createAnswer = 0;
  sizingRatio = 0.0f;
}

HWND RecordingClass::Make(DWORD style, int x, int y, int width, int height, HWND parent, LPCWSTR title) {
  HWND w = CreateWindowExW(0, name_, title, style, x, y, width, height, parent, nullptr, nullptr, nullptr);
  if (w) made_.push_back(w);
  return w;
}

int DrainMessages(bool dispatch) {
  int n = 0;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ++n;
    // Counted but not dispatched, and draining goes on behind it.
    if (m.message == WM_QUIT) continue;
    TranslateMessage(&m);
    if (dispatch) DispatchMessageW(&m);
  }
  return n;
}

Uint32 IdOf(HWND window) { return SDL_GetWindowID(Win32SdlWindow(window)); }

int PressCloseButton(HWND window) {
  SeenMessages().clear();
  SDL_Event e = WindowEvent(SDL_WINDOWEVENT_CLOSE, 0, 0, IdOf(window));
  SDL_PushEvent(&e);
  return DrainMessages();
}
