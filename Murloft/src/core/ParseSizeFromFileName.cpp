/*
 * Reads a width and a height from between the last two dots of a file name, working on a narrowed
 * copy that it can cut.
 */
#include "ParseSizeFromFileName.h"

#include <climits>
#include <cstring>

namespace {

// Decimal digits at *p into *value, *p moved past them; false without a digit or past INT_MAX.
bool ReadNumber(const char** p, INT* value) {
  const char* s = *p;
  long long n = 0;
  if (*s < '0' || *s > '9') return false;
  for (; *s >= '0' && *s <= '9'; ++s) {
    n = n * 10 + (*s - '0');
    // Tested after each digit, so n stays far below the long long range however many digits
    // follow.
    if (n > INT_MAX) return false;
  }
  *value = INT(n);
  *p = s;
  return true;
}

}  // namespace

SizePair ParseSizeFromFileName(const WCHAR* fileName) {
  const SizePair unknown = {-1, -1};
  if (!fileName) return unknown;
  char narrow[kSizedNameLimit + 1];
  size_t length = 0;
  for (; fileName[length]; ++length) {
    if (length == kSizedNameLimit) return unknown;
    narrow[length] = char(BYTE(fileName[length]));
  }
  narrow[length] = 0;
  char* extension = std::strrchr(narrow, '.');
  if (!extension) return unknown;
  *extension = 0;
  const char* p = std::strrchr(narrow, '.');
  if (!p) return unknown;
  ++p;
  SizePair pair;
  // For "menubar.256x64.png" p stands at "256x64" here. Each step needs the one before it, and a
  // width already read is dropped when the height fails.
  if (!ReadNumber(&p, &pair.width) || *p++ != 'x' || !ReadNumber(&p, &pair.height)) return unknown;
  return pair;
}
