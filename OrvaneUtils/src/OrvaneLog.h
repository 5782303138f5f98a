// The log: one call formats a message and, when it is enabled, hands it to the debugger channel,
// the standard error stream and the log file. Nothing is added to the text: messages carry their
// own line ends.
#pragma once

#include "win32/Win32Types.h"

// Messages are cut to this many characters, terminator included.
constexpr int kLogMessageCapacity = 4096;

// Does nothing at all when enabled is 0. The log file (UTF-8, appended, created when missing) is
// skipped when logPath is null or empty or cannot be opened; the log never reports a failure.
void LogMessage(const WCHAR* logPath, BYTE enabled, const WCHAR* format, ...);
