/*
 * Checks that a session's time bounds end its waits on a silent, stalled or unreachable peer with
 * the right error, and that the bounds themselves are validated and read back correctly. The stall
 * tests set a short bound against a stall of 60 seconds and compare the elapsed time with
 * kGenerous, so neither the stall's end nor a default bound can make them pass. The stalls do not
 * slow the tear-down, since the server cuts them short when it stops.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClientHelpers.h"
#include "LoopbackHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bounds far above the short time-outs the tests set, far below the defaults.
constexpr auto kGenerous = std::chrono::seconds(8);

using TimeoutTest = LoopbackTest;

// A time bound of the session as it reads back; 0 when the query failed.
DWORD Bound(HINTERNET session, DWORD option) {
  // Zero is refused as a bound, as a test below checks, so it can stand for a failed query.
  DWORD value = 0;
  DWORD length = sizeof value;
  return InternetQueryOptionW(session, option, &value, &length) ? value : 0;
}

TEST_F(TimeoutTest, ServerSilentBeforeItsAnswerTimesOut) {
  reply_.stallBeforeHeadMs = 60000;
  HINTERNET session = OpenGameSession();
  ASSERT_TRUE(SetBounds(session, 2000, 400));
  auto start = Clock::now();
  EXPECT_EQ(InternetOpenUrlW(session, server_.Url("/slow").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_TIMEOUT));
  EXPECT_LT(Clock::now() - start, kGenerous);
  // The request did arrive, so the time ran out waiting for the answer and not while connecting.
  EXPECT_EQ(server_.Requests().size(), 1u);
  InternetCloseHandle(session);
}

TEST_F(TimeoutTest, ServerSilentInsideItsBodyTimesOutOnRead) {
  reply_.body = std::string(5000, 'x');
  // The head announces 5000 bytes but only 10 follow before the stall. Opening succeeds on the
  // head alone, and the time-out has to come from a read.
  reply_.bodyBeforeStall = 10;
  reply_.stallAfterHeadMs = 60000;
  HINTERNET session = OpenGameSession();
  ASSERT_TRUE(SetBounds(session, 2000, 600));
  auto start = Clock::now();
  HINTERNET request = InternetOpenUrlW(session, server_.Url("/").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  char buffer[16535];
  DWORD got = 0;
  // The first read hands over the 10 bytes that are there instead of waiting to fill the buffer;
  // the second finds nothing and runs into the bound.
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 10u);
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_TIMEOUT));
  EXPECT_LT(Clock::now() - start, kGenerous);
  InternetCloseHandle(session);
}

TEST_F(TimeoutTest, BoundsComeFromTheEnvironment) {
  reply_.stallBeforeHeadMs = 60000;
  setenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS", "400", 1);
  HINTERNET session = OpenGameSession();
  // Removed before any assertion can leave the test, so later tests do not inherit it. The bound
  // must therefore have been taken while the session was opened.
  unsetenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(Bound(session, INTERNET_OPTION_RECEIVE_TIMEOUT), 400u);
  // The variable changes the receive bound only; the connect bound keeps its default.
  EXPECT_EQ(Bound(session, INTERNET_OPTION_CONNECT_TIMEOUT), INTERNET_DEFAULT_CONNECT_TIMEOUT_MS);
  auto start = Clock::now();
  EXPECT_EQ(InternetOpenUrlW(session, server_.Url("/").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_TIMEOUT));
  EXPECT_LT(Clock::now() - start, kGenerous);
  InternetCloseHandle(session);
}

TEST_F(TimeoutTest, RefusedConnectionFailsAtOnce) {
  uint16_t port = UnusedLoopbackPort();
  ASSERT_NE(port, 0);
  HINTERNET session = OpenGameSession();
  auto start = Clock::now();
  std::u16string url = Wide("http://127.0.0.1:" + std::to_string(port) + "/?action=set_user");
  EXPECT_EQ(InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  // A refusal has its own error, distinct from the time-out of a connection that gets no reply.
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_CANNOT_CONNECT));
  EXPECT_LT(Clock::now() - start, kGenerous);
  InternetCloseHandle(session);
}

// A listener whose accept queue is full drops further connection attempts, so the client's
// connect never completes.
TEST_F(TimeoutTest, ConnectionThatNeverCompletesTimesOut) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A backlog of 0 asks for the shortest queue, so a few connections fill it.
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t len = sizeof addr;
  // Writes the port the system chose into addr, which the fillers and the address below both use.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i) {
    // Non-blocking, because the connect that finds the queue full would otherwise hang the test
    // itself.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    fillers.push_back(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) continue;
    pollfd p{fd, POLLOUT, 0};
    // A poll result of 0 means the connect was still pending after 300 ms.
    if (poll(&p, 1, 300) == 0) break;  // this one hangs: the queue is full
  }

  HINTERNET session = OpenGameSession();
  // Of the two bounds only 300 ms lies below the 8 seconds of kGenerous, so the 20000 ms one
  // cannot be what ends the wait in time.
  ASSERT_TRUE(SetBounds(session, 300, 20000));
  auto start = Clock::now();
  std::u16string url = Wide("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
  EXPECT_EQ(InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_TIMEOUT));
  EXPECT_LT(Clock::now() - start, kGenerous);
  InternetCloseHandle(session);
  // The fillers stay open until the check is done; closing them earlier could make room in the
  // queue.
  for (int fd : fillers) close(fd);
  close(listener);
}

TEST_F(TimeoutTest, BoundsOutsideTheRangeAreRefused) {
  HINTERNET session = OpenGameSession();
  // Zero, one millisecond more than ten minutes (600001) and the largest DWORD.
  const DWORD bad[] = {0, 10 * 60 * 1000 + 1, 0xFFFFFFFF};
  for (DWORD value : bad) {
    EXPECT_FALSE(InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, (void*)&value, sizeof value));
    EXPECT_FALSE(InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, (void*)&value, sizeof value));
    EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  DWORD fine = 1000;
  EXPECT_FALSE(InternetSetOptionW(session, 77, &fine, sizeof fine));
  // The value is fine but its length is given as 2 instead of 4. The same call with the full size
  // succeeds below.
  EXPECT_FALSE(InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &fine, 2));
  // Still the default: the refused calls above changed nothing.
  EXPECT_EQ(Bound(session, INTERNET_OPTION_RECEIVE_TIMEOUT), INTERNET_DEFAULT_TOTAL_TIMEOUT_MS);
  EXPECT_TRUE(InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &fine, sizeof fine));
  EXPECT_EQ(Bound(session, INTERNET_OPTION_CONNECT_TIMEOUT), 1000u);
  DWORD value = 0;
  DWORD small = 2;
  EXPECT_FALSE(InternetQueryOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, &small));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  // The failed query reports the size it needs, turning the 2 into 4.
  EXPECT_EQ(small, sizeof(DWORD));
  DWORD length = sizeof value;
  EXPECT_FALSE(InternetQueryOptionW(session, 77, &value, &length));
  InternetCloseHandle(session);
}

}  // namespace
