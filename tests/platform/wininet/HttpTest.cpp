/*
 * Runs the internet client's blocking requests against a loopback server and checks both ends:
 * what the reader gets back and what the server was sent. A test sets reply_, opens an address
 * through session_ and then reads the answer or looks at the requests the server recorded. A
 * successful read of 0 bytes marks the end of an answer, while a failed read means the answer
 * broke off. Addresses the client refuses fail in the open itself, and the server's empty request
 * list confirms that nothing was sent.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClientHelpers.h"
#include "LoopbackHttpServer.h"

namespace {

class HttpTest : public LoopbackTest {
 protected:
  // The base comes first: it clears the proxy variables and starts the server, so the
  // preconfigured session talks to the server directly.
  void SetUp() override {
    LoopbackTest::SetUp();
    OpenSession();
  }
};

// Bytes that show a lost or repeated piece. i * 131 alone would repeat every 256 bytes; i / 7
// breaks that, so byte 0 is 0 but byte 256 is 36.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char((i * 131 + i / 7) & 0xFF);
  return s;
}

TEST_F(HttpTest, AnswerReachesTheReaderWithItsBytes) {
  // The length is given because the text holds a zero byte: without it the string would end after
  // "1" and the test would lose the bytes it is about.
  reply_.body = std::string("1\0two\xFF\r\n", 8);
  HINTERNET request = OpenPath("/score");
  ASSERT_NE(request, nullptr);
  char buffer[16535];
  DWORD got = 0;
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &got));
  // One read brings all 8 bytes, the zero, the 0xFF and the line break unchanged.
  EXPECT_EQ(std::string(buffer, got), reply_.body);
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 0u);
  // Past the end the answer stays ended.
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(InternetCloseHandle(request));
}

TEST_F(HttpTest, EmptyAnswerEndsAtOnce) {
  reply_.body.clear();
  std::string body;
  int reads = 0;
  HINTERNET request = OpenPath("/");
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(ReadToEnd(request, 64, &body, &reads));
  EXPECT_TRUE(body.empty());
  // The single read is the one that reports the end; an empty answer is no error.
  EXPECT_EQ(reads, 1);
  InternetCloseHandle(request);
}

TEST_F(HttpTest, LongAnswerIsReadInPiecesToItsEnd) {
  reply_.body = Pattern(3 * 1024 * 1024 + 7);
  HINTERNET request = OpenPath("/long");
  ASSERT_NE(request, nullptr);
  std::string body;
  int reads = 0;
  ASSERT_TRUE(ReadToEnd(request, 16535, &body, &reads));
  InternetCloseHandle(request);
  ASSERT_EQ(body.size(), reply_.body.size());
  EXPECT_TRUE(body == reply_.body);
  // Every read but the last two is filled to the brim.
  EXPECT_EQ(reads, int((reply_.body.size() + 16534) / 16535) + 1);
}

TEST_F(HttpTest, OneLargeReadTakesTheWholeAnswer) {
  reply_.body = Pattern(2 * 1024 * 1024 + 3);
  HINTERNET request = OpenPath("/");
  ASSERT_NE(request, nullptr);
  std::string buffer(4 * 1024 * 1024, '\0');
  DWORD got = 0;
  // The buffer is larger than the 2097155 bytes of the answer, so the read has to go on until the
  // answer ends instead of returning with the first bytes that arrive.
  ASSERT_TRUE(InternetReadFile(request, &buffer[0], DWORD(buffer.size()), &got));
  EXPECT_EQ(got, reply_.body.size());
  EXPECT_TRUE(buffer.compare(0, got, reply_.body) == 0);
  InternetCloseHandle(request);
}

// The body of an error page reads like any answer: only its status tells it apart.
TEST_F(HttpTest, ErrorStatusStillGivesItsBodyAndItsStatus) {
  const int statuses[] = {200, 201, 204, 400, 403, 404, 500, 503};
  for (int status : statuses) {
    SCOPED_TRACE(status);
    reply_.status = status;
    reply_.reason = "Trouble";
    // HTTP allows no body with a 204, so that case expects an empty one.
    reply_.body = status == 204 ? "" : "1";
    std::string body;
    DWORD seen = 0;
    ASSERT_TRUE(Fetch("/missing", &body, 16535, INTERNET_FLAG_RELOAD, &seen));
    EXPECT_EQ(body, reply_.body);
    EXPECT_EQ(seen, DWORD(status));
  }
}

// The query takes one form only: the status as a number, index absent or 0, and room for a whole
// DWORD.
TEST_F(HttpTest, StatusQueryTakesOnlyTheNumberedStatus) {
  reply_.body = "1";
  HINTERNET request = OpenPath("/");
  ASSERT_NE(request, nullptr);
  DWORD status = 0;
  DWORD length = sizeof status;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, &status, &length, nullptr));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // Index 1 would ask for a second status, and an answer has just one.
  DWORD index = 1;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, &index));
  // Two bytes cannot hold a DWORD. The failed call writes the size it needs into length, so the
  // calls after it can use length without setting it again.
  length = 2;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(length, sizeof(DWORD));
  index = 0;
  EXPECT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, &index));
  EXPECT_EQ(status, 200u);
  // The handle is checked as in the reads: a session is the wrong kind, and a closed request is no
  // handle at all.
  EXPECT_FALSE(HttpQueryInfoW(session_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  InternetCloseHandle(request);
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(HttpTest, SendsTheAgentAndAsksNoCacheEveryTime) {
  reply_.body = "1";
  std::string first, second;
  // The same address twice: an answer kept from the first request would leave the server with one
  // request instead of two.
  ASSERT_TRUE(Fetch("/same?x=1", &first));
  ASSERT_TRUE(Fetch("/same?x=1", &second));
  std::vector<SeenRequest> seen = server_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const SeenRequest& r : seen) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/same?x=1");
    EXPECT_EQ(r.Header("User-Agent"), "WebForm 1");
    EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(r.Header("Pragma"), "no-cache");
  }
}

TEST_F(HttpTest, AgentlessSessionSendsNoAgent) {
  // A null agent leaves the header out altogether, which is not the same as sending it empty.
  HINTERNET bare = InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  ASSERT_NE(bare, nullptr);
  HINTERNET request = InternetOpenUrlW(bare, server_.Url("/").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  InternetCloseHandle(bare);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_FALSE(server_.Requests()[0].HasHeader("User-Agent"));
}

TEST_F(HttpTest, AddressTextIsPercentEncoded) {
  // Characters outside ASCII become UTF-8 first and then one %XX for each byte, so the surrogate
  // pair of U+1F3B2 gives the four bytes F0 9F 8E B2. The marks that divide a query stay as they
  // are, and an existing %20 is not encoded again to %2520.
  struct Case {
    std::u16string path;
    std::string sent;
  } cases[] = {
      {u"/a b", "/a%20b"},
      {u"/?action=set_user&login=ann&password=two words", "/?action=set_user&login=ann&password=two%20words"},
      {u"/caf\u00e9", "/caf%C3%A9"},
      {u"/\u65e5", "/%E6%97%A5"},
      {u"/\U0001F3B2", "/%F0%9F%8E%B2"},
      {u"/t\tx\x7f", "/t%09x%7F"},
      {u"/already%20done", "/already%20done"},
  };
  for (const Case& c : cases) {
    std::u16string url = server_.Url("") + c.path;
    HINTERNET request = InternetOpenUrlW(session_, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
    ASSERT_NE(request, nullptr) << c.sent;
    InternetCloseHandle(request);
    // The open returns only after the server has recorded the request, so the last entry belongs
    // to this case.
    EXPECT_EQ(server_.Requests().back().target, c.sent);
  }
}

TEST_F(HttpTest, LineBreaksInTheAddressAreRefused) {
  // Line breaks are not encoded as the tab is: a CR or LF, alone or paired, in the path or in the
  // query, fails the whole open.
  const std::u16string tails[] = {u"/a\r\nX-Injected: 1", u"/a\nb", u"/a\rb", u"/ok?p=\r\n"};
  for (const std::u16string& tail : tails) {
    std::u16string url = server_.Url("") + tail;
    EXPECT_EQ(InternetOpenUrlW(session_, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
    EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_INVALID_URL));
  }
  EXPECT_EQ(InternetOpenUrlW(session_, nullptr, nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreOpened) {
  std::string port = std::to_string(server_.port());
  // Another scheme, a missing scheme, a missing host and a leading space all end in the same
  // error.
  const std::string refused[] = {"ftp://127.0.0.1:" + port + "/",
                                 "file:///etc/passwd",
                                 "javascript:alert(1)",
                                 "dict://127.0.0.1:" + port + "/",
                                 "127.0.0.1:" + port + "/",
                                 "",
                                 "http://",
                                 "http:///path",
                                 " http://127.0.0.1:" + port + "/"};
  for (const std::string& url : refused) {
    EXPECT_EQ(InternetOpenUrlW(session_, Wide(url).c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr) << url;
    EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_UNRECOGNIZED_SCHEME)) << url;
  }
  EXPECT_TRUE(server_.Requests().empty());

  // The scheme is matched without regard to case. The count of 1 below also shows that the refused
  // addresses left no request behind.
  HINTERNET request =
      InternetOpenUrlW(session_, Wide("HTTP://127.0.0.1:" + port + "/up").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  InternetCloseHandle(request);
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(HttpTest, CutAnswerGivesItsBytesThenFails) {
  reply_.body = "partial";
  // The answer announces more than the 7 bytes it sends, so the connection ends too early.
  reply_.extraAnnounced = 100;
  HINTERNET request = OpenPath("/");
  ASSERT_NE(request, nullptr);
  char buffer[1000];
  DWORD got = 0;
  // The bytes that did arrive are handed over first, and the failure waits for the next read. A
  // short read is therefore no proof that the answer is complete.
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_EQ(std::string(buffer, got), "partial");
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INTERNET_CONNECTION_RESET));
  InternetCloseHandle(request);
}

TEST_F(HttpTest, ExtraHeadersAreNotTaken) {
  // Header text is refused rather than dropped, so a caller cannot believe it was sent. The second
  // open passes a header length of 0 and goes through.
  EXPECT_EQ(InternetOpenUrlW(session_, server_.Url("/").c_str(), u"X-A: b\r\n", DWORD(-1), INTERNET_FLAG_RELOAD, 0),
            nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  HINTERNET request = InternetOpenUrlW(session_, server_.Url("/").c_str(), u"", 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  InternetCloseHandle(request);
}

}  // namespace
