// Requests of an asynchronous session: opened at once, read as their bytes come, failing through
// their reads, never keeping the caller waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "ClientHelpers.h"
#include "LoopbackHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far above what a request to the loopback server takes, far below the default bounds.
constexpr auto kGenerous = std::chrono::seconds(8);

class AsyncTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    session_ = InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    ASSERT_NE(session_, nullptr);
    ASSERT_TRUE(SetBounds(session_, 5000, 20000));
  }

  // Reads to the end as a frame loop would: a read that has nothing yet fails with
  // ERROR_IO_PENDING, and the caller waits a moment before it asks again. The error of the read
  // that failed otherwise, or 0 at the end.
  DWORD ReadAsFramesWould(HINTERNET request, std::string* body, int* pending = nullptr) {
    std::string buffer(16535, '\0');
    const auto end = Clock::now() + kGenerous;
    while (Clock::now() < end) {
      DWORD got = 0xFFFFFFFF;
      if (!InternetReadFile(request, &buffer[0], DWORD(buffer.size()), &got)) {
        DWORD error = InternetGetLastError();
        if (error != ERROR_IO_PENDING) return error;
        EXPECT_EQ(got, 0u);
        if (pending) ++*pending;
        EXPECT_TRUE(InternetWaitForProgress(request, 50));
        continue;
      }
      if (got == 0) return 0;
      body->append(buffer.data(), got);
    }
    return ERROR_INTERNET_TIMEOUT;
  }
};

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char((i * 131 + i / 7) & 0xFF);
  return s;
}

TEST_F(AsyncTest, AHeldAnswerKeepsNoCallWaiting) {
  reply_.body = "1";
  reply_.stallBeforeHeadMs = 1500;
  HINTERNET request = OpenPath("/held");
  ASSERT_NE(request, nullptr);
  DWORD status = 0;
  DWORD length = sizeof status;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_IO_PENDING));
  std::string body;
  int pending = 0;
  EXPECT_EQ(ReadAsFramesWould(request, &body, &pending), 0u);
  EXPECT_EQ(body, "1");
  EXPECT_GT(pending, 2);
  EXPECT_EQ(StatusOf(request), 200u);
  InternetCloseHandle(request);
}

TEST_F(AsyncTest, ALongAnswerIsReadWholeAsItComes) {
  reply_.body = Pattern(3 * 1024 * 1024 + 7);
  HINTERNET request = OpenPath("/long");
  ASSERT_NE(request, nullptr);
  std::string body;
  EXPECT_EQ(ReadAsFramesWould(request, &body), 0u);
  EXPECT_TRUE(body == reply_.body);
  EXPECT_LE(InternetBufferedBytes(request), INTERNET_MAX_BUFFERED_BYTES);
  InternetCloseHandle(request);
}

TEST_F(AsyncTest, FailuresComeThroughTheReads) {
  struct Case {
    const char* name;
    std::u16string url;
    DWORD error;
  };
  reply_.body = "1";
  reply_.extraAnnounced = 50;
  const Case cases[] = {
      {"refused", Wide("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/"),
       DWORD(ERROR_INTERNET_CANNOT_CONNECT)},
      {"cut", server_.Url("/cut"), DWORD(ERROR_INTERNET_CONNECTION_RESET)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HINTERNET request = InternetOpenUrlW(session_, c.url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
    ASSERT_NE(request, nullptr);
    std::string body;
    EXPECT_EQ(ReadAsFramesWould(request, &body), c.error);
    InternetCloseHandle(request);
  }
  // What is refused before anything is sent is refused by the open itself.
  EXPECT_EQ(InternetOpenUrlW(session_, u"ftp://127.0.0.1/", nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_UNRECOGNIZED_SCHEME));
}

TEST_F(AsyncTest, ASilentServerTimesOutThroughTheReads) {
  reply_.stallBeforeHeadMs = 60000;
  ASSERT_TRUE(SetBounds(session_, 2000, 400));
  const auto start = Clock::now();
  HINTERNET request = OpenPath("/silent");
  ASSERT_NE(request, nullptr);
  std::string body;
  EXPECT_EQ(ReadAsFramesWould(request, &body), DWORD(ERROR_INTERNET_TIMEOUT));
  EXPECT_LT(Clock::now() - start, kGenerous);
  DWORD status = 0;
  DWORD length = sizeof status;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_TIMEOUT));
  InternetCloseHandle(request);
}

TEST_F(AsyncTest, WaitingTakesOnlyRequests) {
  EXPECT_FALSE(InternetWaitForProgress(session_, 10));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  EXPECT_FALSE(InternetWaitForProgress(nullptr, 10));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
