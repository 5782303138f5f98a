// Small helpers of the internet client's tests: a session as the game opens it, reading an
// answer to its end, and a fixture with a running loopback server.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "LoopbackHttpServer.h"
#include "wininet/WinINet.h"

// The session the game opens: agent "WebForm 1", proxies from the environment.
inline HINTERNET OpenGameSession() {
  return InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

inline bool SetBounds(HINTERNET session, DWORD connectMs, DWORD totalMs) {
  return InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs) &&
         InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &totalMs, sizeof totalMs);
}

// The status code of an opened request; 0 when the query failed.
inline DWORD StatusOf(HINTERNET request) {
  DWORD status = 0;
  DWORD length = sizeof status;
  return HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) ? status
                                                                                                           : 0;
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

// A test with the loopback server running (answering reply_ unless Answer is replaced) and,
// after OpenSession, the game's session with bounds far above what a test needs.
class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearProxyEnvironment();
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    if (session_) InternetCloseHandle(session_);
    server_.Stop();
    ClearProxyEnvironment();
  }
  void OpenSession() {
    session_ = OpenGameSession();
    ASSERT_NE(session_, nullptr);
    ASSERT_TRUE(SetBounds(session_, 5000, 20000));
  }
  HINTERNET OpenPath(const std::string& path, DWORD flags = INTERNET_FLAG_RELOAD) {
    return InternetOpenUrlW(session_, server_.Url(path).c_str(), nullptr, 0, flags, 0);
  }
  // Opens path on the test server and reads the answer in pieces of chunk bytes.
  // The answer's status comes back in status when it is given.
  bool Fetch(const std::string& path, std::string* body, DWORD chunk = 16535, DWORD flags = INTERNET_FLAG_RELOAD,
             DWORD* status = nullptr) {
    HINTERNET request = OpenPath(path, flags);
    if (!request) return false;
    if (status) *status = StatusOf(request);
    bool ok = ReadToEnd(request, chunk, body);
    InternetCloseHandle(request);
    return ok;
  }
  virtual Reply Answer(const SeenRequest&) { return reply_; }

  Reply reply_;
  LoopbackHttpServer server_{[this](const SeenRequest& r) { return Answer(r); }};
  HINTERNET session_ = nullptr;
};
