// Our stand-in for the shell's document opening: web pages are handed to the desktop's
// browser. Include this, never a system header.
#pragma once

#include <string>

#include "win32/Win32Types.h"

struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef void* HANDLE;

#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400

#ifndef SW_SHOW
#define SW_SHOW 5
#endif

// Failure codes left in hInstApp.
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// The fields of the request that this layer reads or fills. cbSize is the size of this record
// or 60, the size the record has on 32-bit systems.
struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;  // above 32 on success, else an SE_ERR_ code
  HANDLE hProcess;     // always null: the browser is not the caller's to wait for
};

// Opens an http or https address (verb "open" or none, no parameters) in the user's browser
// without waiting for it. Blanks and non-ASCII text are percent-encoded; any other scheme, a
// path, an empty text or an address holding CR or LF is refused with FALSE.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

// The layer's one test seam (tests/doubles/shell): an opener installed here is handed every
// accepted address in place of the desktop's opener; false from it fails the call as a missing
// opener does. None is installed in the program.
typedef bool (*ShellOpener)(const std::string& address);
void ShellInstallOpener(ShellOpener opener);
