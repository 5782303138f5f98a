/*
 * Checks the handle rules of the internet client against a loopback server: which handles a call
 * takes, what a close takes with it, how much unread answer is held and which proxy a session
 * uses. The fixture is LoopbackTest as it stands; its OpenSession is not called here, so session_
 * stays null and the tests open sessions of their own. A refused call returns FALSE or null, and
 * InternetGetLastError is read right after it, before another call can change the error. Closing a
 * session also closes its requests, which some tests rely on to clean up.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ClientHelpers.h"
#include "LoopbackHttpServer.h"

namespace {

using HandleTest = LoopbackTest;

// Two errors are kept apart: ERROR_INVALID_HANDLE for a null, unknown or closed handle,
// ERROR_INTERNET_INCORRECT_HANDLE_TYPE for a live handle of the wrong kind.
TEST_F(HandleTest, ForeignAndClosedHandlesAreRefused) {
  char buffer[16];
  // Starts at 7 so that the 0 checked below can only come from the failed read.
  DWORD got = 7;
  int notAHandle = 0;
  EXPECT_FALSE(InternetReadFile(nullptr, buffer, sizeof buffer, &got));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(InternetReadFile(&notAHandle, buffer, sizeof buffer, &got));
  EXPECT_FALSE(InternetCloseHandle(&notAHandle));
  EXPECT_EQ(InternetOpenUrlW(&notAHandle, server_.Url("/").c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_HANDLE));

  HINTERNET session = OpenGameSession();
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(InternetReadFile(session, buffer, sizeof buffer, &got));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  HINTERNET request = InternetOpenUrlW(session, server_.Url("/").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(InternetOpenUrlW(request, server_.Url("/").c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  EXPECT_FALSE(InternetReadFile(request, nullptr, 10, &got));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, nullptr));

  // The request goes first: closing the session before it would close it too, and this close would
  // then fail.
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_FALSE(InternetCloseHandle(request));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(InternetCloseHandle(session));
  EXPECT_FALSE(InternetCloseHandle(session));
}

TEST_F(HandleTest, ClosingTheSessionClosesItsRequests) {
  // Neither answer is read, so both requests still have bytes to deliver when the session is
  // closed.
  reply_.body = std::string(100000, 'z');
  HINTERNET session = OpenGameSession();
  HINTERNET first = InternetOpenUrlW(session, server_.Url("/1").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  HINTERNET second = InternetOpenUrlW(session, server_.Url("/2").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(InternetCloseHandle(session));
  char buffer[16];
  DWORD got = 0;
  EXPECT_FALSE(InternetReadFile(first, buffer, sizeof buffer, &got));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(InternetCloseHandle(second));
}

TEST_F(HandleTest, SessionsRefuseWhatTheyCannotDo) {
  EXPECT_EQ(InternetOpenW(u"WebForm 1", 2, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0), nullptr);
  // The agent is sent as a request header, so a line break in it would start a header of its own.
  EXPECT_EQ(InternetOpenW(u"WebForm 1\r\nX-Injected: 1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The transfer waits while the reader does not take the answer: the layer never holds more
// than its bound, however long the answer.
TEST_F(HandleTest, HoldsAtMostItsBoundOfUnreadAnswer) {
  reply_.body.resize(8 * 1024 * 1024);
  // The pattern repeats every 251 bytes, which does not divide the 40000-byte reads: losing one
  // full read would shift the rest by 91 and fail the comparison.
  for (size_t i = 0; i < reply_.body.size(); ++i) reply_.body[i] = char(i % 251);
  HINTERNET session = OpenGameSession();
  HINTERNET request = InternetOpenUrlW(session, server_.Url("/big").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  std::string body;
  std::string buffer(40000, '\0');
  DWORD most = 0;
  for (;;) {
    DWORD got = 0;
    ASSERT_TRUE(InternetReadFile(request, &buffer[0], DWORD(buffer.size()), &got));
    // Sampled after each successful read, the empty last one included, so the peak is taken while
    // the transfer is still running.
    most = std::max(most, InternetBufferedBytes(request));
    if (got == 0) break;
    body.append(buffer.data(), got);
  }
  InternetCloseHandle(request);
  InternetCloseHandle(session);
  // A peak of 0 would meet the bound without proving anything, so some bytes must have been seen
  // waiting.
  EXPECT_GT(most, 0u);
  EXPECT_LE(most, INTERNET_MAX_BUFFERED_BYTES);
  EXPECT_TRUE(body == reply_.body);
}

TEST_F(HandleTest, ClosingBeforeTheEndDropsTheRest) {
  reply_.body = std::string(6 * 1024 * 1024, 'q');
  HINTERNET session = OpenGameSession();
  HINTERNET request = InternetOpenUrlW(session, server_.Url("/").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  char buffer[16535];
  DWORD got = 0;
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_EQ(got, sizeof buffer);
  // Only 16535 of the 6291456 bytes have been taken at this point, so the close falls in the
  // middle of the answer.
  EXPECT_TRUE(InternetCloseHandle(request));
  // The server notices the closed connection and serves the next request.
  reply_.body = "next";
  request = InternetOpenUrlW(session, server_.Url("/").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  std::string body;
  ASSERT_TRUE(ReadToEnd(request, 100, &body));
  EXPECT_EQ(body, "next");
  InternetCloseHandle(session);
}

// Proxies: the environment's for a preconfigured session, none for a direct one, the named one
// (with its bypass list) for a proxy session. The test server plays the proxy and sees the
// whole address in the request line.
TEST_F(HandleTest, ProxiesFollowTheAccessType) {
  reply_.body = "via";
  // Nothing listens on this port, so the request can succeed only through a proxy; a direct try
  // ends in ERROR_INTERNET_CANNOT_CONNECT.
  std::string origin = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/page";
  std::u16string url = Wide(origin);

  setenv("http_proxy", server_.Base().c_str(), 1);
  HINTERNET preconfig = OpenGameSession();
  HINTERNET request = InternetOpenUrlW(preconfig, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  InternetCloseHandle(preconfig);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].target, origin);

  // http_proxy is still set here, so the failure shows that a direct session ignores it. It is
  // cleared only afterwards, which keeps the named session below from getting its proxy from the
  // environment.
  HINTERNET direct = InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  EXPECT_EQ(InternetOpenUrlW(direct, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_CANNOT_CONNECT));
  InternetCloseHandle(direct);
  ClearProxyEnvironment();

  std::u16string proxyName = Wide("127.0.0.1:" + std::to_string(server_.port()));
  HINTERNET named = InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PROXY, proxyName.c_str(), nullptr, 0);
  ASSERT_NE(named, nullptr);
  request = InternetOpenUrlW(named, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  InternetCloseHandle(named);
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[1].target, origin);

  // The second entry of the bypass list is the origin's host, so the request goes around the proxy
  // and fails to connect. The request count staying at 2 shows that the proxy was not asked.
  HINTERNET bypassed = InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PROXY, proxyName.c_str(), u"example.org;127.0.0.1", 0);
  EXPECT_EQ(InternetOpenUrlW(bypassed, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_CANNOT_CONNECT));
  InternetCloseHandle(bypassed);
  EXPECT_EQ(server_.Requests().size(), 2u);
}

}  // namespace
