// Small helpers of the internet client's tests: a session as the game opens it, and reading
// an answer to its end.
#pragma once

#include <string>

#include "wininet/WinINet.h"

// The session the game opens: agent "WebForm 1", proxies from the environment.
inline HINTERNET OpenGameSession() {
  return InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

inline bool SetBounds(HINTERNET session, DWORD connectMs, DWORD totalMs) {
  return InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs) &&
         InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &totalMs, sizeof totalMs);
}

// Reads in pieces of chunk bytes until the end; false when a read failed.
inline bool ReadToEnd(HINTERNET request, DWORD chunk, std::string* out, int* reads = nullptr) {
  std::string buffer(chunk, '\0');
  for (;;) {
    DWORD got = 0xFFFFFFFF;
    if (!InternetReadFile(request, &buffer[0], chunk, &got)) return false;
    if (reads) ++*reads;
    if (got == 0) return true;
    if (got > chunk) return false;
    out->append(buffer.data(), got);
  }
}
