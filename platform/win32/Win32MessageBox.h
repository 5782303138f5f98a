// Message boxes.
#pragma once

#include "Win32Types.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR 0x00000010L
#define MB_ICONSTOP 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Writes "caption: text" to the standard error stream, then shows the box with SDL and returns
// the button chosen. The box is not shown (the default button is returned at once) when
// ORVANE_NO_MESSAGE_BOX is set to anything but "0", when SDL_VIDEODRIVER names the offscreen or
// dummy driver, or when there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set). A
// request to end the program (SIGTERM, SIGINT, SIGHUP) closes the box, as Escape would, and then
// has the effect it has without a box; the box never outlives the program.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
