/*
 * Gathers posted messages, SDL input and timers into one message queue and hands them out through
 * the Win32 calls. Each peek first pumps SDL: an event is corrected for size and scale,
 * translated, and then either queued as input, sent straight to the window procedure, attached as
 * text to a waiting key-down, or turned into a quit request. The queues are then searched in a
 * fixed order, and timers come last. Typed text leaves the queue under a serial number, which
 * TranslateMessage must redeem before dispatch to produce characters. All state sits in one shared
 * object without a lock, so the calls belong on one thread.
 */
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "Win32Error.h"
#include "Win32EventTranslate.h"
#include "Win32Keyboard.h"
#include "Win32Messages.h"
#include "Win32Time.h"
#include "Win32Window.h"
#include "Win32WindowRecord.h"
#include "Win32X11Window.h"

namespace {

struct Queued {
  MSG msg{};
  std::u16string text;  // typed with this key-down
};

// A timer holds no queued message: WM_TIMER is made from this record at the moment it is taken.
struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  ULONGLONG due = 0;
  // Creation rank, which settles which of two timers due in the same millisecond goes first.
  ULONGLONG order = 0;
};

struct Queue {
  std::deque<Queued> posted;
  std::deque<Queued> input;
  // Quit is a flag and not an entry in posted, so it can wait behind messages posted after it was
  // requested.
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  ULONGLONG timerOrder = 0;
  UINT_PTR nextThreadTimer = 1;
  // Text of the key-downs taken last, by the serial in their lPrivate, for TranslateMessage.
  std::deque<std::pair<DWORD, std::u16string>> taken;
  // Never 0, because an lPrivate of 0 means that no text belongs to the message.
  DWORD nextSerial = 1;
  Uint32 buttons = 0;
  POINT cursor{0, 0};  // screen position of the last mouse event
};

// Allocated once and never deleted, so code that runs during static destruction can still reach
// the queue.
Queue& Q() {
  static Queue* queue = new Queue;
  return *queue;
}

const size_t kTakenTexts = 16;

// Milliseconds on the clock of QueryPerformanceCounter, so that its test fake drives timers.
ULONGLONG NowMs() {
  LARGE_INTEGER c, f;
  if (!QueryPerformanceCounter(&c) || !QueryPerformanceFrequency(&f) || f.QuadPart <= 0) return GetTickCount();
  ULONGLONG count = ULONGLONG(c.QuadPart), freq = ULONGLONG(f.QuadPart);
  // Whole seconds and the remainder are scaled separately, because count * 1000 could overflow on
  // a long-running clock. A count of 25,000,000 at 10,000,000 per second gives 2 * 1000 + 500 =
  // 2500 ms.
  return count / freq * 1000 + count % freq * 1000 / freq;
}

MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = Q().cursor;
  return m;
}

bool Matches(const MSG& m, HWND window, UINT first, UINT last) {
  // The handle -1 accepts only messages without a window, a null handle accepts every message, and
  // any other handle must match exactly.
  if (window == reinterpret_cast<HWND>(intptr_t(-1))) {
    if (m.hwnd) return false;
  } else if (window && m.hwnd != window) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

bool IsKeyDown(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }

// The range 0x0100 to 0x0105 without the two character messages leaves the down and up messages of
// plain and system keys.
bool IsKeyMessage(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSKEYUP && message != WM_CHAR && message != WM_DEADCHAR; }

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Queued q;
  q.msg = MakeMsg(window, message, wParam, lParam);
  Q().input.push_back(q);
}

// SDL reports typed text after the key that typed it: it rides with that key-down until
// TranslateMessage makes WM_CHAR of it. Text with no key-down waiting becomes WM_CHAR at once.
void AttachText(HWND window, const std::u16string& text) {
  std::deque<Queued>& input = Q().input;
  // The search runs from the newest input back and stops at the nearest key message. If that is a
  // key-up, or belongs to another window, the text is not tied to an older key-down but queued as
  // characters of its own.
  for (auto it = input.rbegin(); it != input.rend(); ++it) {
    if (!IsKeyMessage(it->msg.message)) continue;
    if (IsKeyDown(it->msg.message) && it->msg.hwnd == window) {
      it->text += text;
      return;
    }
    break;
  }
  for (char16_t c : text) PostInput(window, WM_CHAR, c, 1);
}

// A resize by the user is offered to the window as WM_SIZING first, with the window rectangle
// and the dragged edge; a rectangle changed by the procedure is then applied.
void OfferSizing(HWND window, int width, int height) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (!r || !(r->style & WS_THICKFRAME)) return;
  // The size last asked for is not a drag by the user, so the procedure is not consulted about it.
  if (width == r->askedWidth && height == r->askedHeight) return;
  UINT edge = Win32SizingEdge(r->clientWidth, r->clientHeight, width, height);
  if (!edge) return;
  RECT f = Win32FrameOf(r->style, r->exStyle, r->menu);
  // The client rectangle is widened by the frame on each side. With clientX 100, width 300 and
  // frame edges of 4, left is 96 and right is 404.
  RECT dragged{r->clientX - f.left, r->clientY - f.top, r->clientX + width + f.right, r->clientY + height + f.bottom};
  RECT rect = dragged;
  Win32DeliverSent(window, WM_SIZING, edge, LPARAM(&rect));
  if (rect.left == dragged.left && rect.top == dragged.top && rect.right == dragged.right && rect.bottom == dragged.bottom) return;
  // The procedure has just run and may have destroyed the window, so the record is looked up
  // again. The refused size is noted so that HandleSdlEvent can drop a later report of it.
  if ((r = Win32FindRecord(window))) {
    r->overriddenWidth = width;
    r->overriddenHeight = height;
  }
  SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

Uint32 WindowIdOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
  }
}

// A full-screen window whose display mode could not change keeps its size on the X server, while
// SDL reports the display's: the window's own size is what its client area and pointer use.
SDL_Event WithServerSize(const SDL_Event& e) {
  SDL_Event fixed = e;
  if (e.type != SDL_WINDOWEVENT || e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return fixed;
  SDL_Window* sdl = SDL_GetWindowFromID(e.window.windowID);
  int w = 0, h = 0;
  if (sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) && Win32X11WindowSize(sdl, &w, &h)) {
    fixed.window.data1 = w;
    fixed.window.data2 = h;
  }
  return fixed;
}

// A window shown scaled keeps its client area of the mode's size: the sizes and places SDL reports
// for it are the desktop's and only tell where the picture goes; the pointer's points are taken
// back through the picture's scale. False when the event is spent on that.
bool ThroughScaledPicture(Win32WindowRecord& r, SDL_Event* e) {
  if (e->type == SDL_WINDOWEVENT) {
    const Uint8 what = e->window.event;
    // While settling, size and move reports are swallowed, including the one with the asked size
    // that ends the state. A RESIZED event also ends it but is passed on.
    if (r.settling) {
      if (what == SDL_WINDOWEVENT_SIZE_CHANGED && e->window.data1 == r.askedWidth && e->window.data2 == r.askedHeight)
        r.settling = false;
      if (what == SDL_WINDOWEVENT_RESIZED) r.settling = false;
      return !(what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_MOVED);
    }
    if (r.fullscreen != 1) return true;
    if (what == SDL_WINDOWEVENT_SIZE_CHANGED) {
      // The surface size is recorded here even though the event is then spent, because it is the
      // size the picture is fitted to, not the client area.
      r.surfaceWidth = e->window.data1;
      r.surfaceHeight = e->window.data2;
    }
    return !(what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_RESIZED || what == SDL_WINDOWEVENT_MOVED);
  }
  if (r.fullscreen != 1) return true;
  const Win32PictureFit fit = Win32FitOf(r);
  // Rewrites the event in place, so later code sees client coordinates. With a fit at x 240 and
  // 1440 wide, and a client width of 640, surface x 960 becomes 320; points on the bars fall
  // outside the client area.
  auto back = [&](Sint32* x, Sint32* y) {
    POINT p = Win32SurfaceToPicture(fit, r.clientWidth, r.clientHeight, *x, *y);
    *x = p.x;
    *y = p.y;
  };
  switch (e->type) {
    case SDL_MOUSEMOTION: back(&e->motion.x, &e->motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: back(&e->button.x, &e->button.y); break;
    case SDL_MOUSEWHEEL: back(&e->wheel.mouseX, &e->wheel.mouseY); break;
    default: break;
  }
  return true;
}

void HandleSdlEvent(const SDL_Event& event) {
  SDL_Event e = WithServerSize(event);
  HWND window = nullptr;
  if (Uint32 id = WindowIdOf(e)) window = Win32WindowOfSdl(SDL_GetWindowFromID(id));
  bool keyboard = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
  // Keyboard events that name no known window go to the focus window; other events stay without
  // one.
  if (!window && keyboard) window = GetFocus();
  Win32WindowRecord* r = Win32FindRecord(window);
  // Records of other kinds give no context: the event is still translated, but with default
  // geometry.
  if (r && r->kind != Win32WindowRecord::Kind::kReal) r = nullptr;
  if (r && !ThroughScaledPicture(*r, &e)) return;

  Win32EventContext c;
  if (r) {
    c.window = window;
    c.clientX = r->clientX;
    c.clientY = r->clientY;
    c.clientWidth = r->clientWidth;
    c.clientHeight = r->clientHeight;
    c.minimized = r->minimized;
    c.maximized = r->maximized;
    c.doubleClicks = (r->classStyle & CS_DBLCLKS) != 0;
  }
  c.focus = GetFocus();
  // Copied before the updates below, so the translation sees the buttons as they were before this
  // event.
  c.buttons = Q().buttons;
  c.keyMods = Uint16(e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ? Uint16(e.key.keysym.mod) : Uint16(SDL_GetModState()));
  // SDL_BUTTON shifts 1 by the number less one, so button 3 sets the value 4; the range check
  // keeps the shift within 32 bits.
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button >= 1 && e.button.button <= 32) Q().buttons |= SDL_BUTTON(e.button.button);
  if (e.type == SDL_MOUSEBUTTONUP && e.button.button >= 1 && e.button.button <= 32) Q().buttons &= ~SDL_BUTTON(e.button.button);
  if (e.type == SDL_MOUSEMOTION) {
    // Motion carries the full button state, which replaces the mask and so corrects a press or
    // release that was missed.
    Q().buttons = e.motion.state;
    if (r) Q().cursor = POINT{r->clientX + e.motion.x, r->clientY + e.motion.y};
  }

  // RESIZED serves only to offer WM_SIZING and is not translated; the size itself reaches the
  // window through SIZE_CHANGED.
  if (r && e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESIZED) {
    OfferSizing(window, e.window.data1, e.window.data2);
    return;
  }
  if (r && e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && e.window.data1 == r->overriddenWidth &&
      e.window.data2 == r->overriddenHeight) {
    // The overridden size is dropped once; resetting to -1 lets a later change to the same size
    // through.
    r->overriddenWidth = r->overriddenHeight = -1;
    return;
  }
  // A sent message runs window code in the middle of the pump, which may destroy the window or
  // post more messages. The loop therefore relies on the handles in t and leaves r alone.
  for (const Win32Translated& t : Win32TranslateSdlEvent(e, c)) {
    switch (t.delivery) {
      case Win32Delivery::kPost: PostInput(t.window, t.message, t.wParam, t.lParam); break;
      case Win32Delivery::kSend: Win32DeliverSent(t.window, t.message, t.wParam, t.lParam); break;
      case Win32Delivery::kText: AttachText(t.window, t.text); break;
      case Win32Delivery::kQuit: PostQuitMessage(0); break;
    }
  }
}

void Pump() {
  // Runs before the SDL check, so the instance service is kept going even when no video is
  // initialised.
  Win32InstanceService();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleSdlEvent(e);
}

// Takes the oldest matching message and leaves skipped ones in order. Without PM_REMOVE the entry
// and its text stay queued and lPrivate is 0, so a message that was only peeked at carries no
// typed text.
bool TakeFrom(std::deque<Queued>& queue, bool input, MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Matches(it->msg, window, first, last)) continue;
    *msg = it->msg;
    msg->lPrivate = 0;
    if (!(remove & PM_REMOVE)) return true;
    if (!it->text.empty()) {
      msg->lPrivate = Q().nextSerial++;
      if (Q().nextSerial == 0) Q().nextSerial = 1;
      Q().taken.emplace_back(msg->lPrivate, it->text);
      // Key-downs that are never translated would pile up here, so the oldest text is dropped once
      // there are more than 16.
      if (Q().taken.size() > kTakenTexts) Q().taken.pop_front();
    }
    queue.erase(it);
    // Only real input moves the key state; posted key messages do not, as on the platform.
    if (input) Win32NoteInputMessage(*msg);
    return true;
  }
  return false;
}

bool TakeTimer(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!(first == 0 && last == 0) && (WM_TIMER < first || WM_TIMER > last)) return false;
  ULONGLONG now = NowMs();
  Timer* best = nullptr;
  for (Timer& t : Q().timers) {
    if (t.due > now) continue;
    if (window == reinterpret_cast<HWND>(intptr_t(-1)) ? t.window != nullptr : (window && t.window != window)) continue;
    // The longest overdue timer wins, so one with a short interval cannot starve the others.
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  if (!best) return false;
  *msg = MakeMsg(best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
  // Counted from now and not from the old due time, so missed periods merge into one message. A
  // 100 ms timer due at 1000 and taken at 1350 is next due at 1450. A peek without removal leaves
  // it due.
  if (remove & PM_REMOVE) best->due = now + best->elapse;
  return true;
}

// How long a wait for the next message may last: until the next timer, and never long, as the
// instance lock is served from the queue.
UINT WaitBound() {
  ULONGLONG now = NowMs();
  ULONGLONG bound = 10;
  // A timer due in 4 ms gives 4, one due in 50 ms leaves the cap of 10, and an overdue one gives
  // 0.
  for (const Timer& t : Q().timers) bound = std::min(bound, t.due > now ? t.due - now : 0);
  return UINT(bound);
}

}  // namespace

BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  Pump();
  Queue& q = Q();
  if (TakeFrom(q.posted, false, msg, window, first, last, remove)) return TRUE;
  // Input and timers are held back until WM_QUIT has been removed; a peek with PM_NOREMOVE returns
  // it again and again.
  if (q.quit) {
    *msg = MakeMsg(nullptr, WM_QUIT, WPARAM(q.quitCode), 0);
    if (remove & PM_REMOVE) q.quit = false;
    return TRUE;
  }
  if (TakeFrom(q.input, true, msg, window, first, last, remove)) return TRUE;
  return TakeTimer(msg, window, first, last, remove) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last) {
  // The handle -1 is a filter and not a window, so it is exempt from the IsWindow test.
  if (!msg || (window && window != reinterpret_cast<HWND>(intptr_t(-1)) && !IsWindow(window))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  while (!PeekMessageW(msg, window, first, last, PM_REMOVE)) WaitMessage();
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
  UINT bound = WaitBound();
  if (bound == 0) return TRUE;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // The null event pointer leaves the event in SDL's queue for Pump to handle. The wait can end
    // with nothing to take, so callers must peek again, as GetMessageW does.
    SDL_WaitEventTimeout(nullptr, int(bound));
  } else {
    Sleep(bound);
  }
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || !IsKeyMessage(msg->message)) return FALSE;
  // Key-ups are reported as translated but produce no character.
  if (!IsKeyDown(msg->message)) return TRUE;
  std::u16string text;
  if (msg->lPrivate) {
    auto& taken = Q().taken;
    for (auto it = taken.begin(); it != taken.end(); ++it) {
      if (it->first != msg->lPrivate) continue;
      text = it->second;
      // The text is used up here, so translating the same message twice does not type it twice.
      taken.erase(it);
      break;
    }
  }
  if (text.empty()) {
    // Keys that type no text through SDL but a control character on the platform.
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (msg->wParam) {
      case VK_BACK: text = ctrl ? u"\x7f" : u"\b"; break;
      case VK_TAB: if (!ctrl) text = u"\t"; break;
      case VK_RETURN: text = ctrl ? u"\n" : u"\r"; break;
      case VK_ESCAPE: text = u"\x1b"; break;
      default:
        // Ctrl with a letter gives its position in the alphabet: Ctrl+A gives 1, Ctrl+C gives 3
        // and Ctrl+Z gives 26.
        if (ctrl && msg->wParam >= 'A' && msg->wParam <= 'Z') text = std::u16string(1, char16_t(msg->wParam - 'A' + 1));
        break;
    }
  }
  UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // Posted messages come before input: the characters are taken right after their key.
  std::deque<Queued>& posted = Q().posted;
  for (size_t i = 0; i < text.size(); ++i) {
    Queued c;
    c.msg = MakeMsg(msg->hwnd, message, text[i], msg->lParam);
    // Inserting at index i puts the characters ahead of everything already posted while keeping
    // their own order; pushing each to the front would reverse them.
    posted.insert(posted.begin() + i, c);
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a procedure bypasses the window procedure, and this comes before the hwnd test
  // because thread timers have no window.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (!r || !r->proc) return 0;
  WNDPROC proc = r->proc;
  return proc(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The targets are collected first, so each gets its own queue entry. A broadcast with no windows
  // queues nothing and still succeeds.
  std::vector<HWND> targets;
  if (window == HWND_BROADCAST) {
    targets = Win32RealWindows();
  } else if (window) {
    Win32WindowRecord* r = Win32FindRecord(window);
    if (!r || !r->proc) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    targets.push_back(window);
  } else {
    targets.push_back(nullptr);
  }
  for (HWND target : targets) {
    Queued q;
    q.msg = MakeMsg(target, message, wParam, lParam);
    Q().posted.push_back(q);
  }
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // A second call before WM_QUIT is taken only replaces the exit code.
  Q().quit = true;
  Q().quitCode = exitCode;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Queue& q = Q();
  if (window) {
    Win32WindowRecord* r = Win32FindRecord(window);
    if (!r || !r->proc) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  elapse = std::min<UINT>(USER_TIMER_MAXIMUM, std::max<UINT>(USER_TIMER_MINIMUM, elapse));
  Timer* timer = nullptr;
  for (Timer& t : q.timers) {
    // Setting a timer that exists restarts it with the new interval and procedure but keeps its
    // place in the order. A thread timer with id 0 never matches, so it is always a new one.
    if (t.window == window && t.id == id && (window || id)) timer = &t;
  }
  if (!timer) {
    if (!window) {
      auto used = [&](UINT_PTR v) {
        return std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.window && t.id == v; });
      };
      // Skips 0 and ids still in use, which can come round again once the counter wraps.
      do {
        id = q.nextThreadTimer++;
        if (q.nextThreadTimer == 0) q.nextThreadTimer = 1;
      } while (id == 0 || used(id));
    }
    q.timers.emplace_back();
    // The pointer is taken after the insertion, because growing the vector moves the timers.
    timer = &q.timers.back();
    timer->window = window;
    timer->id = id;
    timer->order = q.timerOrder++;
  }
  timer->elapse = elapse;
  timer->proc = proc;
  timer->due = NowMs() + elapse;
  // A window timer may have id 0, but 0 means failure to the caller, so 1 is returned. The record
  // keeps id 0, and that is the id KillTimer must be given.
  return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  std::vector<Timer>& timers = Q().timers;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    // SetTimer keeps each pair of window and id unique, so the first match is the only one. No
    // WM_TIMER made by the timer is left waiting, since it is made only when taken.
    if (it->window == window && it->id == id) {
      timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// Removes what is waiting for a window, so no later peek returns its handle from the queues or a
// timer. Other entries keep their order, and a pending quit request is untouched.
void Win32DropQueueOf(HWND window) {
  Queue& q = Q();
  auto gone = [window](const Queued& m) { return m.msg.hwnd == window; };
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), gone), q.posted.end());
  q.input.erase(std::remove_if(q.input.begin(), q.input.end(), gone), q.input.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [window](const Timer& t) { return t.window == window; }),
                 q.timers.end());
}
