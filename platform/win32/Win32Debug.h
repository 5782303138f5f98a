// The debugger output channel.
#pragma once

#include "Win32Types.h"

// There is no debugger channel on this system: the log already writes every message to the
// standard error stream, so this does nothing.
void OutputDebugStringW(const WCHAR* text);
