// The layer's own record of a window and the calls its parts make of each other (private to
// platform/win32).
#pragma once

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "Win32Messages.h"
#include "Win32PictureFit.h"
#include "Win32Sdl.h"
#include "Win32Types.h"

struct Win32WindowRecord {
  enum class Kind {
    kReal,         // CreateWindowExW, with an SDL window
    kMessageOnly,  // CreateWindowExW with HWND_MESSAGE: no SDL window
    kWrapped,      // Win32WrapSdlWindow: an SDL window made elsewhere, no procedure
    kDesktop,      // GetDesktopWindow
    kRemote,       // FindWindowW's answer for a window of another process
  };

  uintptr_t id = 0;
  Kind kind = Kind::kReal;
  std::u16string className;
  UINT classStyle = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool menu = false;
  std::u16string title;
  SDL_Window* sdl = nullptr;
  // Client area in screen coordinates, as last reported with WM_MOVE and WM_SIZE.
  int clientX = 0;
  int clientY = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  // 0 windowed, 1 full screen in the mode set by ChangeDisplaySettingsW (the client area, of the
  // mode's size, shown scaled on the desktop), 2 desktop full screen.
  int fullscreen = 0;
  // The SDL window's own size while it shows the client area scaled (full screen 1).
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  // Left scaled full screen: the sizes SDL still reports for it are stale until the asked one.
  bool settling = false;
  // Before the window went full screen, to come back to.
  int savedX = 0;
  int savedY = 0;
  int savedWidth = 0;
  int savedHeight = 0;
  // The last client size this layer asked SDL for: a resize to it is no drag of the user.
  int askedWidth = -1;
  int askedHeight = -1;
  // A drag size the window procedure changed through WM_SIZING: SDL's report of it is stale.
  int overriddenWidth = -1;
  int overriddenHeight = -1;
  std::vector<std::pair<std::u16string, HANDLE>> props;
  LONG_PTR userData = 0;
  bool destroying = false;
};

inline HWND Win32HandleOf(const Win32WindowRecord& r) { return reinterpret_cast<HWND>(r.id); }

// The record of a live window; null for null, unknown and destroyed handles. The pointer is valid
// until the next call that may run a window procedure.
Win32WindowRecord* Win32FindRecord(HWND window);
// Every live top-level window with an SDL window, in creation order.
std::vector<HWND> Win32RealWindows();

// The insets of the frame that AdjustWindowRectEx adds for a style.
RECT Win32FrameOf(DWORD style, DWORD exStyle, bool menu);
// The window rectangle (frame included) of a record, in screen coordinates.
RECT Win32WindowRectOf(const Win32WindowRecord& r);

// Brings the layer's state in line with a message before it is delivered (client size and
// position after WM_SIZE and WM_MOVE, focus and activation after WM_SETFOCUS, WM_KILLFOCUS and
// WM_ACTIVATE), then sends it.
LRESULT Win32DeliverSent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Moves the keyboard focus with its messages.
void Win32MoveFocus(HWND to);
// Forgets focus, activation and capture held by a window that goes.
void Win32ForgetFocusOf(HWND window);

// Queue side: drops the posted and input messages and the timers of a window that goes.
void Win32DropQueueOf(HWND window);

// Display side: makes the window full screen or windowed as its place and the display mode ask.
void Win32UpdateFullscreen(HWND window);
// The screen size (the display mode while one is set); false when SDL cannot reach a screen.
bool Win32ScreenSize(int* width, int* height);
// Where the client area stands on the SDL window: the whole window, but in scaled full screen.
Win32PictureFit Win32FitOf(const Win32WindowRecord& r);

// Keyboard side: notes a key or mouse-button message taken from the queue for GetKeyState.
void Win32NoteInputMessage(const MSG& msg);

// Single instance (Win32Instance.cpp): a top-level window of a class came or went in this
// process; the queue lets the lock answer requests of other processes.
void Win32InstanceWindowCreated(const std::u16string& className);
void Win32InstanceWindowDestroyed(const std::u16string& className);
void Win32InstanceService();
// Whether another process of this user holds the class's lock and has a window with that title
// (null: any).
bool Win32InstanceFindRemote(const std::u16string& className, LPCWSTR title);
// Asks the process holding the class's lock to raise its window (SetForegroundWindow) or to show
// it (ShowWindow with that command); the answer of its call, FALSE when it cannot be asked.
BOOL Win32InstanceAskRemote(const std::u16string& className, const char* request);

// Classes (Win32WindowClass.cpp): what a window takes from its class, and the count of windows
// that keeps a class from being unregistered.
struct Win32ClassInfo {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
};
bool Win32LookupClass(LPCWSTR name, Win32ClassInfo* info);
void Win32CountClassWindow(const std::u16string& name, int delta);

// Runs the hooks of Win32AddWindowDestroyHook.
void Win32RunDestroyHooks(HWND window);
// Shows or hides SDL's cursor as the display counter of ShowCursor says.
void Win32ApplyCursor();

// Class names and property names compare without regard to case.
bool Win32SameName(const std::u16string& a, const std::u16string& b);
// A name argument that may be MAKEINTATOM(n): "#n" then.
std::u16string Win32NameOf(LPCWSTR name);
