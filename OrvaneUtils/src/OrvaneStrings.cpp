/*
 * Scans zero-terminated text one character at a time, independent of the locale. The helpers that
 * fill a buffer stop one place short of its capacity and then write the terminator, so a capacity
 * of 1 gives an empty string. Null text is accepted only where a function tests for it. StrDup
 * alone allocates, and its caller owns the copy.
 */
#include "OrvaneStrings.h"

#include <cstring>

#include "OrvaneMemory.h"
#include "OrvaneResult.h"

namespace {

WCHAR FoldAscii(WCHAR c) { return (c >= u'A' && c <= u'Z') ? WCHAR(c + (u'a' - u'A')) : c; }

// Static storage, so callers get readable text instead of null and have nothing to free.
const WCHAR kEmpty[1] = {0};

}  // namespace

size_t StrLenA(const char* text) { return std::strlen(text); }

size_t StrLenW(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

WCHAR* StrDup(const WCHAR* text) {
  if (!text) return nullptr;
  size_t bytes = (StrLenW(text) + 1) * sizeof(WCHAR);
  WCHAR* copy = static_cast<WCHAR*>(EngineAlloc(bytes, "UtilsStrings", __LINE__));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

size_t StrCopy(WCHAR* destination, size_t capacity, const WCHAR* source) {
  if (!destination || capacity == 0) return 0;
  size_t n = 0;
  if (source) {
    while (source[n] && n + 1 < capacity) {
      destination[n] = source[n];
      ++n;
    }
  }
  destination[n] = 0;
  return n;
}

HRESULT StrCompare(const WCHAR* a, const WCHAR* b) {
  size_t i = 0;
  while (a[i] && a[i] == b[i]) ++i;
  return a[i] == b[i] ? RESULT_OK : RESULT_FAIL;
}

HRESULT StrCompareNoCase(const WCHAR* a, const WCHAR* b) {
  size_t i = 0;
  while (a[i] && FoldAscii(a[i]) == FoldAscii(b[i])) ++i;
  // Both strings must end at the stopping point: "Map" and "MAPS" stop at index 3, where only the
  // first has ended, so they differ.
  return (a[i] == 0 && b[i] == 0) ? RESULT_OK : RESULT_FAIL;
}

WCHAR* StrCutAtLast(WCHAR* text, WCHAR c) {
  WCHAR* last = nullptr;
  for (WCHAR* p = text; *p; ++p) {
    if (*p == c) last = p;
  }
  if (last) *last = 0;
  return last;
}

const WCHAR* GetFileExtension(const WCHAR* path) {
  if (!path) return kEmpty;
  const WCHAR* dot = nullptr;
  for (const WCHAR* p = path; *p; ++p) {
    if (*p == u'.') {
      dot = p;
    } else if (*p == u'\\' || *p == u'/') {
      // A separator discards the dots before it: "maps.old/readme" has no extension, while
      // "a.tar.gz" gives ".gz".
      dot = nullptr;
    }
  }
  return dot ? dot : kEmpty;
}

const WCHAR* GetFileName(const WCHAR* path) {
  if (!path) return nullptr;
  const WCHAR* name = path;
  for (const WCHAR* p = path; *p; ++p) {
    // A path that ends in a separator leaves name on the terminator, an empty string.
    if (*p == u'\\' || *p == u'/') name = p + 1;
  }
  return name;
}

// The cast to const selects the other overload; without it the function would call itself.
WCHAR* GetFileName(WCHAR* path) { return const_cast<WCHAR*>(GetFileName(static_cast<const WCHAR*>(path))); }

void StrInvertBits(WCHAR* text) {
  // A second call restores the text, provided no character is 0xFFFF, which would turn into the
  // terminator.
  for (; *text; ++text) *text = WCHAR(~*text);
}

int StrReplaceChar(WCHAR* text, WCHAR from, WCHAR to) {
  int count = 0;
  for (; *text; ++text) {
    if (*text == from) {
      *text = to;
      ++count;
    }
  }
  return count;
}

int StrCountChar(const WCHAR* text, WCHAR c) {
  int count = 0;
  for (; *text; ++text) {
    if (*text == c) ++count;
  }
  return count;
}

bool StrIsNumber(const WCHAR* text) {
  if (!text[0]) return false;
  for (; *text; ++text) {
    if (*text != u'+' && *text != u'-' && (*text < u'0' || *text > u'9')) return false;
  }
  return true;
}

size_t WideToNarrow(const WCHAR* source, char* destination, size_t capacity) {
  if (!destination || capacity == 0) return 0;
  size_t n = 0;
  while (source[n] && n + 1 < capacity) {
    destination[n] = char(source[n] & 0xFF);
    ++n;
  }
  destination[n] = 0;
  return n;
}

size_t NarrowToWide(const char* source, WCHAR* destination, size_t capacity) {
  if (!destination || capacity == 0) return 0;
  size_t n = 0;
  while (source[n] && n + 1 < capacity) {
    destination[n] = WCHAR(static_cast<unsigned char>(source[n]));
    ++n;
  }
  destination[n] = 0;
  return n;
}
