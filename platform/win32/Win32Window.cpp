/*
 * Keeps the table of windows behind the platform's window calls and ties each real one to an SDL
 * window. A call finds the record of its handle, changes the SDL window and sends the messages the
 * platform would send; size, position, focus and activation reach the shared state mostly through
 * Win32DeliverSent, just before the window procedure sees the message. A procedure may destroy
 * windows while it handles a message, so code that goes on after a send looks its record up again
 * instead of keeping the pointer.
 */
#include "Win32Window.h"

#include <algorithm>
#include <map>
#include <memory>

#include "Win32Display.h"
#include "Win32Libraries.h"
#include "Win32PixelFormat.h"
#include "Win32Error.h"
#include "Win32EventTranslate.h"
#include "Win32File.h"
#include "Win32Keyboard.h"
#include "Win32Sdl.h"
#include "Win32WindowRecord.h"

namespace {

using Kind = Win32WindowRecord::Kind;

// Each caption, frame and menu size of the layer's fixed frame.
const int kCaption = 23;
const int kSizingFrame = 8;
const int kFixedFrame = 3;
const int kMenuBar = 20;

// The state the window calls share. Ids only rise, so walking the map visits windows in creation
// order, and since each record is held by pointer its address stays the same until it is erased.
struct Windows {
  std::map<uintptr_t, std::unique_ptr<Win32WindowRecord>> records;
  // Handles are never reused: a handle kept after its window is gone stays unknown.
  uintptr_t nextId = 0x10010;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HWND desktop = nullptr;
};

// Left to the end of the process: other layers may still destroy windows from their exit hooks.
Windows& W() {
  static Windows* windows = new Windows;
  return *windows;
}

Win32WindowRecord& NewRecord(Kind kind) {
  auto r = std::make_unique<Win32WindowRecord>();
  r->id = W().nextId;
  W().nextId += 0x10;
  r->kind = kind;
  Win32WindowRecord& ref = *r;
  W().records[ref.id] = std::move(r);
  return ref;
}

// Frees the record alone: the SDL window has to be destroyed before this, or left to its maker
// when it was wrapped.
void EraseRecord(HWND window) { W().records.erase(reinterpret_cast<uintptr_t>(window)); }

// Windows that take messages and geometry calls: made here, not wrapped, not remote.
Win32WindowRecord* FindOwn(HWND window) {
  // A window that is being destroyed is still found, so its procedure can use these calls while it
  // handles WM_DESTROY.
  Win32WindowRecord* r = Win32FindRecord(window);
  if (r && (r->kind == Kind::kReal || r->kind == Kind::kMessageOnly)) return r;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

void SetTitle(Win32WindowRecord& r, LPCWSTR text) {
  r.title = text ? std::u16string(text) : std::u16string();
  if (r.sdl) SDL_SetWindowTitle(r.sdl, WideToUtf8(r.title.c_str()).c_str());
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so it is compared as a whole mask. Plain
// WS_POPUP has no border; WS_POPUP with WS_BORDER keeps one.
bool Borderless(DWORD style) {
  return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION && !(style & (WS_THICKFRAME | WS_BORDER | WS_DLGFRAME));
}

void ApplyStyle(Win32WindowRecord& r) {
  if (!r.sdl) return;
  SDL_SetWindowBordered(r.sdl, Borderless(r.style) ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(r.sdl, (r.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
}

// Shows a hidden window: WM_SHOWWINDOW first, as the platform sends it before the window appears.
void Reveal(HWND window) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r || r->visible) return;
  SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
  // The procedure may have destroyed the window during the message. The visible flag changes only
  // after it, so a handler of WM_SHOWWINDOW still sees the old state.
  r = FindOwn(window);
  if (!r) return;
  r->visible = true;
  if (r->sdl) SDL_ShowWindow(r->sdl);
}

// The reverse of Reveal, in the same order: message, new lookup, flag, SDL window. A window
// already hidden gets no message.
void Conceal(HWND window) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r || !r->visible) return;
  SendMessageW(window, WM_SHOWWINDOW, FALSE, 0);
  r = FindOwn(window);
  if (!r) return;
  r->visible = false;
  if (r->sdl) SDL_HideWindow(r->sdl);
}

// Records the size as asked but gives SDL at least one pixel each way: 0 by 0 becomes 1 by 1
// there. The client size in the record is not touched; it changes when WM_SIZE is delivered.
void AskSize(Win32WindowRecord& r, int width, int height) {
  r.askedWidth = width;
  r.askedHeight = height;
  if (r.sdl) SDL_SetWindowSize(r.sdl, std::max(1, width), std::max(1, height));
}

SDL_Window* MakeSdlWindow(const std::u16string& title, int x, int y, int width, int height, DWORD style) {
  if (!Win32StartVideo()) return nullptr;
  // Every window can carry a GL context; the visual is chosen here, before any pixel format is
  // asked for, so it is the one the OpenGL renderers want.
  const Win32PixelFormat& format = kWin32WindowPixelFormat;
  // SDL reads these attributes while it creates a window, so they have to be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, format.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, format.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, format.blueBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffered ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // Hidden at first, so that nothing is on the screen before the creation messages have been
  // answered; Reveal shows it later.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (Borderless(style)) flags |= SDL_WINDOW_BORDERLESS;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  std::string name = WideToUtf8(title.c_str());
  SDL_Window* w = SDL_CreateWindow(name.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
  // Drivers without OpenGL (the dummy one) still give a window for messages and geometry.
  if (!w) w = SDL_CreateWindow(name.c_str(), x, y, width, height, flags);
  Win32KeepLoadedLibraries();
  return w;
}

}  // namespace

// Finds a window of any kind, also one being destroyed, and sets no error code, unlike FindOwn.
Win32WindowRecord* Win32FindRecord(HWND window) {
  if (!window) return nullptr;
  auto it = W().records.find(reinterpret_cast<uintptr_t>(window));
  return it == W().records.end() ? nullptr : it->second.get();
}

// Returns a copy of the handles, so a caller may create or destroy windows while it walks the
// list.
std::vector<HWND> Win32RealWindows() {
  std::vector<HWND> out;
  for (auto& [id, r] : W().records) {
    if (r->kind == Kind::kReal && !r->destroying) out.push_back(Win32HandleOf(*r));
  }
  return out;
}

// The result holds the thickness of each side, not a rectangle on the screen. WS_CAPTION with
// WS_THICKFRAME gives 8 on the left, right and bottom and 31 on top, or 51 with a menu.
RECT Win32FrameOf(DWORD style, DWORD exStyle, bool menu) {
  int edge = 0;
  if (style & WS_THICKFRAME) {
    edge = kSizingFrame;
  } else if (style & WS_DLGFRAME) {
    // Tested before WS_BORDER because a caption contains both bits: a captioned window that cannot
    // be sized gets 3 at the sides and 26 on top.
    edge = kFixedFrame;
  } else if (style & WS_BORDER) {
    edge = 1;
  }
  if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
  int top = edge;
  if ((style & WS_CAPTION) == WS_CAPTION) top += kCaption;
  if (menu) top += kMenuBar;
  return RECT{edge, top, edge, edge};
}

// Grows the client area by its frame: a 640 by 480 client at (8, 31) with a caption and sizing
// frame gives 0, 0, 656, 519.
RECT Win32WindowRectOf(const Win32WindowRecord& r) {
  RECT f = Win32FrameOf(r.style, r.exStyle, r.menu);
  return RECT{r.clientX - f.left, r.clientY - f.top, r.clientX + r.clientWidth + f.right, r.clientY + r.clientHeight + f.bottom};
}

// Brings the shared state up to date first and sends the message second, so that a procedure
// asking for its size, position or focus inside the handler gets the new answer. Messages without
// a case here are simply sent.
LRESULT Win32DeliverSent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Windows& w = W();
  Win32WindowRecord* r = Win32FindRecord(window);
  switch (message) {
    case WM_SIZE:
      if (!r) break;
      // Minimizing keeps the client size and the maximized flag, so ShowWindow still has a size to
      // report when the window is restored.
      if (wParam == SIZE_MINIMIZED) {
        r->minimized = true;
      } else {
        r->minimized = false;
        r->maximized = wParam == SIZE_MAXIMIZED;
        r->clientWidth = LOWORD(lParam);
        r->clientHeight = HIWORD(lParam);
      }
      break;
    case WM_MOVE:
      if (!r) break;
      // Positions are signed halves: 0xFFFB reads as -5, for a window that starts left of the
      // screen. The sizes above are unsigned.
      r->clientX = GET_X_LPARAM(lParam);
      r->clientY = GET_Y_LPARAM(lParam);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        w.active = window;
      } else if (w.active == window) {
        w.active = nullptr;
      }
      break;
    case WM_KILLFOCUS:
      // wParam names the window that gains the focus; a handle not in the table counts as none.
      if (w.focus == window) w.focus = Win32FindRecord(HWND(wParam)) ? HWND(wParam) : nullptr;
      break;
    case WM_SETFOCUS:
      w.focus = window;
      break;
    default:
      break;
  }
  return SendMessageW(window, message, wParam, lParam);
}

// Does not set the focus itself: the entry changes when WM_KILLFOCUS and WM_SETFOCUS pass through
// Win32DeliverSent. Both records are read before the first message goes out, since a handler may
// remove either window.
void Win32MoveFocus(HWND to) {
  HWND from = W().focus;
  if (from == to) return;
  Win32WindowRecord* a = Win32FindRecord(from);
  Win32WindowRecord* b = Win32FindRecord(to);
  for (const Win32Translated& t : Win32FocusMessages(from, a && a->minimized, to, b && b->minimized)) {
    Win32DeliverSent(t.window, t.message, t.wParam, t.lParam);
  }
}

// Clears the entries without sending any message, for a window that is going away. The mouse
// capture is also given back to SDL, or it would outlive its window.
void Win32ForgetFocusOf(HWND window) {
  Windows& w = W();
  if (w.focus == window) w.focus = nullptr;
  if (w.active == window) w.active = nullptr;
  if (w.capture == window) {
    w.capture = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_FALSE);
  }
}

// The bridge to SDL windows.

SDL_Window* Win32SdlWindow(HWND window) {
  Win32WindowRecord* r = Win32FindRecord(window);
  return r ? r->sdl : nullptr;
}

// A window being destroyed is no longer found from its SDL window, while Win32SdlWindow still
// answers for its handle, which the destroy hooks can use.
HWND Win32WindowOfSdl(SDL_Window* window) {
  if (!window) return nullptr;
  for (auto& [id, r] : W().records) {
    if (r->sdl == window && !r->destroying) return Win32HandleOf(*r);
  }
  return nullptr;
}

std::vector<SDL_Window*> Win32SdlWindows() {
  std::vector<SDL_Window*> out;
  for (HWND w : Win32RealWindows()) {
    if (SDL_Window* sdl = Win32SdlWindow(w)) out.push_back(sdl);
  }
  return out;
}

HWND Win32WrapSdlWindow(SDL_Window* window) {
  if (!window) return nullptr;
  Win32WindowRecord& r = NewRecord(Kind::kWrapped);
  r.sdl = window;
  SDL_GetWindowPosition(window, &r.clientX, &r.clientY);
  SDL_GetWindowSize(window, &r.clientWidth, &r.clientHeight);
  r.visible = (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
  // A bare popup has no frame, so the window rectangle of a wrapped window equals its client
  // rectangle.
  r.style = WS_POPUP;
  return Win32HandleOf(r);
}

void Win32ReleaseWrappedWindow(HWND window) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (!r || r->kind != Kind::kWrapped) return;
  // The hooks run while the handle still leads to its SDL window; the record goes last.
  Win32RunDestroyHooks(window);
  Win32ForgetFocusOf(window);
  Win32DropQueueOf(window);
  EraseRecord(window);
}

// Windows.

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  Win32ClassInfo cls;
  if (!Win32LookupClass(className, &cls)) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool messageOnly = parent == HWND_MESSAGE;
  // Each window with a screen presence is a top-level SDL window, so children are refused. A
  // message-only window has no SDL window and may carry the bit.
  if ((style & WS_CHILD) && !messageOnly) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // An overlapped window always has a caption, as on the platform.
  if (!messageOnly && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  RECT f = Win32FrameOf(style, exStyle, menu != nullptr);
  // A default width replaces the height as well, whatever was passed, and yields a client area of
  // 640 by 480. In the same way a default x sets y to 0.
  if (width == CW_USEDEFAULT) {
    width = 640 + f.left + f.right;
    height = 480 + f.top + f.bottom;
  }
  if (x == CW_USEDEFAULT) x = y = 0;
  // The caller gives outer sizes and the frame comes off: 800 by 600 with a caption, a sizing
  // frame and no menu leaves 784 by 561. A window smaller than its frame gets an empty client
  // area.
  int clientWidth = std::max(0, width - f.left - f.right);
  int clientHeight = std::max(0, height - f.top - f.bottom);
  int clientX = x + f.left;
  int clientY = y + f.top;
  std::u16string name = title ? std::u16string(title) : std::u16string();

  SDL_Window* sdl = nullptr;
  if (!messageOnly) {
    sdl = MakeSdlWindow(name, clientX, clientY, std::max(1, clientWidth), std::max(1, clientHeight), style);
    if (!sdl) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  Win32WindowRecord& r = NewRecord(messageOnly ? Kind::kMessageOnly : Kind::kReal);
  r.className = cls.name;
  r.classStyle = cls.style;
  r.proc = cls.proc;
  // Visible, minimized and maximized are kept as flags of the record; GetWindowLongPtrW puts the
  // bits back into the style.
  r.style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  r.exStyle = exStyle;
  r.menu = menu != nullptr;
  r.title = name;
  r.sdl = sdl;
  r.askedWidth = clientWidth;
  r.askedHeight = clientHeight;
  HWND window = Win32HandleOf(r);
  // Counted before the first message, so that the DestroyWindow of a failed creation takes off
  // what was added.
  Win32CountClassWindow(cls.name, 1);
  if (sdl) Win32ApplyCursor();

  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, LONG(style), title, className, exStyle};
  // The procedure refuses the window by answering 0 to WM_NCCREATE or -1 to WM_CREATE. The
  // structure is a local and is valid only during these two calls.
  if (!SendMessageW(window, WM_NCCREATE, 0, LPARAM(&cs)) || SendMessageW(window, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(window);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A procedure can accept creation and still have destroyed the window by now.
  if (!IsWindow(window)) return nullptr;
  // These two messages put the client size and position into the record, before the window can be
  // shown.
  Win32DeliverSent(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth, clientHeight));
  Win32DeliverSent(window, WM_MOVE, 0, Win32PackPoint(clientX, clientY));
  if (!messageOnly) Win32InstanceWindowCreated(cls.name);
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return IsWindow(window) ? window : nullptr;
}

// Takes a window down in a fixed order: mark, hide, move the focus away, send the last messages,
// run the hooks, then free the SDL window and the record.
BOOL DestroyWindow(HWND window) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r || r->destroying) return FALSE;
  // Set before any message goes out: a second DestroyWindow from a handler then returns FALSE, and
  // searches skip the window.
  r->destroying = true;
  if (r->sdl && r->visible) SDL_HideWindow(r->sdl);
  r->visible = false;
  // Done while the record exists, so the focus messages can still reach the procedure.
  if (W().focus == window || W().active == window) Win32MoveFocus(nullptr);
  SendMessageW(window, WM_DESTROY, 0, 0);
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  Win32RunDestroyHooks(window);
  // Needed after the messages too, as a handler may have taken focus or capture again, and the
  // capture was not dropped before.
  Win32ForgetFocusOf(window);
  Win32DropQueueOf(window);
  r = Win32FindRecord(window);
  if (!r) return TRUE;
  // Copied because the record is gone by the time the class count is lowered.
  std::u16string cls = r->className;
  bool real = r->kind == Kind::kReal;
  if (r->sdl) SDL_DestroyWindow(r->sdl);
  EraseRecord(window);
  Win32CountClassWindow(cls, -1);
  if (real) Win32InstanceWindowDestroyed(cls);
  return TRUE;
}

BOOL IsWindow(HWND window) { return Win32FindRecord(window) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND window) {
  Win32WindowRecord* r = Win32FindRecord(window);
  return r && r->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  Win32WindowRecord* r = Win32FindRecord(window);
  return r && r->minimized ? TRUE : FALSE;
}

// The maximized flag survives minimizing, so a window minimized from full size answers FALSE until
// it comes back.
BOOL IsZoomed(HWND window) {
  Win32WindowRecord* r = Win32FindRecord(window);
  return r && r->maximized && !r->minimized ? TRUE : FALSE;
}

// Returns whether the window was visible before, not whether the command worked. For a window of
// another process the command is sent there as text, such as "show 9" for SW_RESTORE, and the
// result of the request is returned.
BOOL ShowWindow(HWND window, int command) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (r && r->kind == Kind::kRemote) {
    std::string request = "show " + std::to_string(command);
    return Win32InstanceAskRemote(r->className, request.c_str());
  }
  r = FindOwn(window);
  if (!r) return FALSE;
  BOOL was = r->visible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      Conceal(window);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      Reveal(window);
      // Looked up again because Reveal sends a message. A window already minimized gets no second
      // WM_SIZE.
      if ((r = FindOwn(window)) && !r->minimized) {
        if (r->sdl) SDL_MinimizeWindow(r->sdl);
        Win32DeliverSent(window, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SW_SHOWMAXIMIZED:
      Reveal(window);
      if ((r = FindOwn(window)) && (r->minimized || !r->maximized)) {
        if (r->sdl) SDL_MaximizeWindow(r->sdl);
        Win32DeliverSent(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(r->clientWidth, r->clientHeight));
      }
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      Reveal(window);
      // A window minimized while maximized goes straight back to normal, as both flags end up
      // cleared.
      if ((r = FindOwn(window)) && (r->minimized || r->maximized)) {
        if (r->sdl) SDL_RestoreWindow(r->sdl);
        r->maximized = false;
        Win32DeliverSent(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r->clientWidth, r->clientHeight));
      }
      break;
    // Other commands, SW_SHOW among them, only make the window visible and leave a minimized one
    // minimized.
    default:
      Reveal(window);
      break;
  }
  Win32UpdateFullscreen(window);
  return was;
}

BOOL UpdateWindow(HWND window) { return FindOwn(window) ? TRUE : FALSE; }

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r) return FALSE;
  // The arguments describe the outer window while the record and SDL hold the client area, so the
  // frame is taken off here.
  RECT f = Win32FrameOf(r->style, r->exStyle, r->menu);
  int clientX = r->clientX, clientY = r->clientY;
  int clientWidth = r->clientWidth, clientHeight = r->clientHeight;
  if (!(flags & SWP_NOMOVE)) {
    clientX = x + f.left;
    clientY = y + f.top;
  }
  if (!(flags & SWP_NOSIZE)) {
    clientWidth = std::max(0, width - f.left - f.right);
    clientHeight = std::max(0, height - f.top - f.bottom);
  }
  // Only the topmost, not-topmost and top markers act; placing a window behind another given
  // window changes nothing.
  if (r->sdl && !(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) SDL_SetWindowAlwaysOnTop(r->sdl, SDL_TRUE);
    if (insertAfter == HWND_NOTOPMOST) SDL_SetWindowAlwaysOnTop(r->sdl, SDL_FALSE);
    if (insertAfter == HWND_TOP && !(flags & SWP_NOACTIVATE) && r->visible) SDL_RaiseWindow(r->sdl);
  }
  if (flags & SWP_FRAMECHANGED) ApplyStyle(*r);
  // Compared with the record before anything is delivered, so setting the same place and size
  // sends neither WM_MOVE nor WM_SIZE.
  bool moved = clientX != r->clientX || clientY != r->clientY;
  bool sized = clientWidth != r->clientWidth || clientHeight != r->clientHeight;
  if (sized) AskSize(*r, clientWidth, clientHeight);
  if (moved && r->sdl) SDL_SetWindowPosition(r->sdl, clientX, clientY);
  if (moved) Win32DeliverSent(window, WM_MOVE, 0, Win32PackPoint(clientX, clientY));
  // The handler of WM_MOVE may have destroyed the window. SIZE_RESTORED also clears the minimized
  // and maximized flags.
  if (sized && FindOwn(window)) Win32DeliverSent(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth, clientHeight));
  if (flags & SWP_SHOWWINDOW) Reveal(window);
  if (flags & SWP_HIDEWINDOW) Conceal(window);
  Win32UpdateFullscreen(window);
  return TRUE;
}

// The repaint argument is ignored; stacking order and activation stay as they are.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  Win32WindowRecord* r = Win32FindRecord(window);
  if (r && r->kind == Kind::kDesktop) {
    int w = 0, h = 0;
    Win32ScreenSize(&w, &h);
    *rect = RECT{0, 0, w, h};
    return TRUE;
  }
  // The geometry of a window in another process is not known here.
  if (!r || r->kind == Kind::kRemote) return FALSE;
  *rect = Win32WindowRectOf(*r);
  return TRUE;
}

// A minimized window reports an empty client area, though its record keeps the size for restoring.
BOOL GetClientRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  Win32WindowRecord* r = Win32FindRecord(window);
  if (r && r->kind == Kind::kDesktop) return GetWindowRect(window, rect);
  if (!r || r->kind == Kind::kRemote) return FALSE;
  // A wrapped window gets no events here: its size is asked of SDL.
  if (r->kind == Kind::kWrapped) SDL_GetWindowSize(r->sdl, &r->clientWidth, &r->clientHeight);
  *rect = r->minimized ? RECT{0, 0, 0, 0} : RECT{0, 0, r->clientWidth, r->clientHeight};
  return TRUE;
}

// The record's position is that of the client area, so no frame is added: with the client at (8,
// 31), point (10, 10) becomes (18, 41).
BOOL ClientToScreen(HWND window, POINT* point) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (!r || !point || r->kind == Kind::kRemote) return FALSE;
  point->x += r->clientX;
  point->y += r->clientY;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (!r || !point || r->kind == Kind::kRemote) return FALSE;
  point->x -= r->clientX;
  point->y -= r->clientY;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// The inverse of what CreateWindowExW takes off: 0, 0, 640, 480 with a caption and sizing frame
// becomes -8, -31, 648, 488, and a window of that size has a 640 by 480 client area again.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT f = Win32FrameOf(style, exStyle, menu != FALSE);
  rect->left -= f.left;
  rect->top -= f.top;
  rect->right += f.right;
  rect->bottom += f.bottom;
  return TRUE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r) return FALSE;
  // Sent as a message so that the procedure can change or refuse it; the title is stored when it
  // reaches DefWindowProcW.
  return SendMessageW(window, WM_SETTEXT, 0, LPARAM(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int capacity) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r || !buffer || capacity <= 0) return 0;
  // The capacity includes the closing zero: with room for 5, a title of 10 units is cut to 4 and 4
  // is returned.
  int n = int(std::min<size_t>(r->title.size(), size_t(capacity - 1)));
  std::copy(r->title.begin(), r->title.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r) return 0;
  switch (index) {
    case GWL_STYLE: {
      DWORD style = r->style;
      if (r->visible) style |= WS_VISIBLE;
      if (r->minimized) style |= WS_MINIMIZE;
      if (r->maximized) style |= WS_MAXIMIZE;
      return LONG_PTR(style);
    }
    case GWL_EXSTYLE: return LONG_PTR(r->exStyle);
    case GWLP_USERDATA: return r->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(r->proc);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r) return 0;
  LONG_PTR old = GetWindowLongPtrW(window, index);
  switch (index) {
    case GWL_STYLE:
      // State bits are dropped, so writing a style cannot show, minimize or maximize the window.
      r->style = DWORD(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
      ApplyStyle(*r);
      break;
    case GWL_EXSTYLE: r->exStyle = DWORD(value); break;
    case GWLP_USERDATA: r->userData = value; break;
    case GWLP_WNDPROC:
      // A null procedure is refused and the old one stays. A result of 0 can therefore mean
      // failure or a previous value of 0.
      if (!value) return 0;
      r->proc = reinterpret_cast<WNDPROC>(value);
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  return old;
}

// Focus and activation.

HWND GetFocus() { return W().focus; }

// Returns the window that had the focus before; null as argument takes the focus from all windows.
// The messages are sent at once and do not wait for SDL to report the change.
HWND SetFocus(HWND window) {
  HWND before = W().focus;
  if (window) {
    Win32WindowRecord* r = FindOwn(window);
    if (!r) return nullptr;
    if (r->sdl && r->visible) SDL_SetWindowInputFocus(r->sdl);
  }
  Win32MoveFocus(window);
  return before;
}

HWND GetActiveWindow() { return W().active; }

HWND GetForegroundWindow() { return W().active; }

BOOL SetForegroundWindow(HWND window) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (r && r->kind == Kind::kRemote) return Win32InstanceAskRemote(r->className, "foreground");
  r = FindOwn(window);
  if (!r) return FALSE;
  if (r->sdl && r->visible) SDL_RaiseWindow(r->sdl);
  Win32MoveFocus(window);
  return TRUE;
}

// Searches this process first, in creation order, then asks the other instance by class name. A
// null class or title matches anything here, but without a class no remote search is made.
HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
  for (auto& [id, r] : W().records) {
    if (r->kind != Kind::kReal || r->destroying) continue;
    if (className && !Win32SameName(r->className, Win32NameOf(className))) continue;
    if (title && r->title != title) continue;
    return Win32HandleOf(*r);
  }
  if (!className) return nullptr;
  std::u16string name = Win32NameOf(className);
  if (!Win32InstanceFindRemote(name, title)) return nullptr;
  // A remote record found earlier is reused, so repeated searches for one class give the same
  // handle.
  for (auto& [id, r] : W().records) {
    if (r->kind == Kind::kRemote && Win32SameName(r->className, name)) return Win32HandleOf(*r);
  }
  Win32WindowRecord& remote = NewRecord(Kind::kRemote);
  remote.className = name;
  return Win32HandleOf(remote);
}

HWND GetDesktopWindow() {
  if (!Win32FindRecord(W().desktop)) W().desktop = Win32HandleOf(NewRecord(Kind::kDesktop));
  return W().desktop;
}

HWND SetCapture(HWND window) {
  HWND before = W().capture;
  // A null or unknown handle leaves the capture as it is; ReleaseCapture is the way to end it.
  if (!FindOwn(window)) return before;
  W().capture = window;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_TRUE);
  if (before && before != window) SendMessageW(before, WM_CAPTURECHANGED, 0, LPARAM(window));
  return before;
}

BOOL ReleaseCapture() {
  HWND before = W().capture;
  // Cleared before the message, so a handler of WM_CAPTURECHANGED sees no capture and a nested
  // call returns at once.
  W().capture = nullptr;
  if (!before) return TRUE;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(SDL_FALSE);
  SendMessageW(before, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return W().capture; }

// Properties.

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE value) {
  Win32WindowRecord* r = FindOwn(window);
  if (!r || !name) return FALSE;
  std::u16string key = Win32NameOf(name);
  for (auto& p : r->props) {
    if (Win32SameName(p.first, key)) {
      // An existing name keeps its entry and only the value changes. The value is stored as given;
      // whatever it refers to is not freed here.
      p.second = value;
      return TRUE;
    }
  }
  r->props.emplace_back(key, value);
  return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (!r || !name) return nullptr;
  std::u16string key = Win32NameOf(name);
  for (auto& p : r->props) {
    if (Win32SameName(p.first, key)) return p.second;
  }
  return nullptr;
}

// Hands the stored value back so that the caller can release what it refers to; null when the name
// is not set.
HANDLE RemovePropW(HWND window, LPCWSTR name) {
  Win32WindowRecord* r = Win32FindRecord(window);
  if (!r || !name) return nullptr;
  std::u16string key = Win32NameOf(name);
  for (size_t i = 0; i < r->props.size(); ++i) {
    if (Win32SameName(r->props[i].first, key)) {
      HANDLE value = r->props[i].second;
      r->props.erase(r->props.begin() + i);
      return value;
    }
  }
  return nullptr;
}

// The default procedure.

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off, as the platform uses them itself: 0xF021 still counts as
      // SC_MINIMIZE, 0xF020.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 says that Alt is held. Alt+F4 goes through WM_SYSCOMMAND and WM_CLOSE to
      // DestroyWindow, and the procedure can stop it at either message.
      if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETTEXT: {
      Win32WindowRecord* r = FindOwn(window);
      if (!r) return FALSE;
      SetTitle(*r, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    }
    case WM_GETTEXT: return GetWindowTextW(window, reinterpret_cast<LPWSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH: {
      Win32WindowRecord* r = FindOwn(window);
      return r ? LRESULT(r->title.size()) : 0;
    }
    case WM_NCHITTEST: return HTCLIENT;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_NCACTIVATE: return TRUE;
    case WM_ERASEBKGND: return TRUE;
    // 0 also lets WM_CREATE succeed, since only -1 refuses the window.
    default: return 0;
  }
}

// Modules and resources.

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name) return nullptr;
  // A fixed non-null token for the program itself, not an address to read from; any named module
  // is answered with null.
  return reinterpret_cast<HMODULE>(uintptr_t(0x400000));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  // Only predefined numbers without an instance are served, and the handle carries the number:
  // 0x7F00 gives 0x27F00. LoadCursorW uses the same scheme.
  return reinterpret_cast<HICON>(uintptr_t(0x20000) + WORD(ULONG_PTR(name)));
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) { return LoadIconW(instance, name); }
