// The checks and encoding that every web address passes before it leaves the program, shared
// by the internet client and the shell's page opening.
#pragma once

#include <string>

#include "win32/Win32Types.h"

enum class WebAddressCheck {
  Ok,
  BadText,  // null, or holding CR or LF
  NotWeb,   // a scheme other than http or https, or no host
};

// Turns a wide address into the UTF-8 text handed on. Blanks, the other control characters
// and every byte from 0x80 are percent-encoded; CR and LF are refused, as they would split a
// request line. Only http:// and https:// (in any case) with a host are accepted.
WebAddressCheck PrepareWebAddress(const WCHAR* address, std::string* out);
