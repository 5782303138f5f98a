#include "OrvaneLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "OrvaneFormat.h"
#include "win32/Win32.h"

void LogMessage(const WCHAR* logPath, BYTE enabled, const WCHAR* format, ...) {
  if (!enabled) return;
  WCHAR message[kLogMessageCapacity];
  va_list args;
  va_start(args, format);
  FormatStringV(message, kLogMessageCapacity, format, args);
  va_end(args);

  OutputDebugStringW(message);
  // fputs, never a printf: a "%" inside a formatted file name must reach the file unchanged.
  std::string text = WideToUtf8(message);
  std::fputs(text.c_str(), stderr);
  if (logPath && logPath[0]) {
    // The file is opened per message so that no handle stays open between messages.
    FILE* file = _wfopen(logPath, u"a");
    if (file) {
      std::fputs(text.c_str(), file);
      std::fflush(file);
      std::fclose(file);
    }
  }
}
