/*
 * Keeps the process's window classes in one list, which registering extends and FindClass searches
 * by name or by atom. Other parts get a copy of an entry's name, style and procedure through
 * Win32LookupClass, and report windows that come and go through Win32CountClassWindow.
 * UnregisterClassW reads that count and erases an entry only when no windows are left.
 */
#include <memory>
#include <string>
#include <vector>

#include "Win32Error.h"
#include "Win32Window.h"
#include "Win32WindowRecord.h"

namespace {

struct ClassRecord {
  Win32ClassInfo info;
  ATOM atom = 0;
  int windows = 0;
};

struct Classes {
  std::vector<ClassRecord> list;
  ATOM nextAtom = 0xC000;
};

Classes& TheClasses() {
  // Never deleted, so the list stays usable while static objects are destroyed at exit.
  static Classes* classes = new Classes;
  return *classes;
}

// The result points into the vector, so a later push_back or erase can leave it dangling; use it
// at once.
ClassRecord* FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  for (ClassRecord& c : TheClasses().list) {
    if (IS_INTRESOURCE(name) ? c.atom == WORD(ULONG_PTR(name)) : Win32SameName(c.info.name, name)) return &c;
  }
  return nullptr;
}

ATOM Register(UINT style, WNDPROC proc, LPCWSTR name) {
  // The number test must come before name[0], since a number in place of a string is no address to
  // read.
  if (!name || !proc || (!IS_INTRESOURCE(name) && !name[0])) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(name)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ClassRecord c;
  c.info.name = Win32NameOf(name);
  c.info.style = style;
  c.info.proc = proc;
  c.atom = TheClasses().nextAtom++;
  TheClasses().list.push_back(c);
  return c.atom;
}

}  // namespace

bool Win32SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Folds ASCII letters only: "Main" equals "MAIN", while É and é stay different.
    if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

std::u16string Win32NameOf(LPCWSTR name) {
  if (!name) return std::u16string();
  if (!IS_INTRESOURCE(name)) return std::u16string(name);
  // MAKEINTATOM(49152) gives "#49152".
  std::string digits = "#" + std::to_string(WORD(ULONG_PTR(name)));
  return std::u16string(digits.begin(), digits.end());
}

bool Win32LookupClass(LPCWSTR name, Win32ClassInfo* info) {
  ClassRecord* c = FindClass(name);
  if (!c) return false;
  *info = c->info;
  return true;
}

void Win32CountClassWindow(const std::u16string& name, int delta) {
  ClassRecord* c = FindClass(name.c_str());
  if (c) c->windows += delta;
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(windowClass->style, windowClass->lpfnWndProc, windowClass->lpszClassName);
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(windowClass->style, windowClass->lpfnWndProc, windowClass->lpszClassName);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  ClassRecord* c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  std::vector<ClassRecord>& list = TheClasses().list;
  // Subtracting data() from the entry's address gives its index in the vector.
  list.erase(list.begin() + (c - list.data()));
  return TRUE;
}
