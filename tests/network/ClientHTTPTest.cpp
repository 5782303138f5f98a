/*
 * Runs the HTTP client against a loopback server in the same process and checks both ends: what
 * the callback and status code report, and which requests the server saw. In the fixture reply_ is
 * what the server answers with, and seen_ is what Record notes from the callback, so a test fills
 * reply_ before it sends. One group of tests uses the blocking SendRequest, the other StartRequest
 * with polling, where the callback runs from a poll. Time bounds are set through environment
 * variables, which TearDown removes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CNetworkClientHTTPOS.h"
#include "CNetworkEngineOS.h"
#include "LoopbackHttpServer.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBuffer = CNetworkClientHTTPOS::kAnswerBufferSize;
// Far above the short time-outs the tests set, far below the client's defaults.
constexpr auto kGenerous = std::chrono::seconds(8);

// What the callback saw: its calls, the answer, the whole buffer behind it and the user data.
struct SeenAnswers {
  int calls = 0;
  std::string answer;
  std::string buffer;
  void* userData = nullptr;
};

HRESULT Record(const char* answer, DWORD length, void* userData) {
  SeenAnswers* seen = static_cast<SeenAnswers*>(userData);
  ++seen->calls;
  seen->answer.assign(answer, length);
  // Reads past the answer's length on purpose, to show the zeros behind it. This needs a buffer of
  // at least kBuffer + 1 bytes, so Record suits only callers that provide one.
  seen->buffer.assign(answer, kBuffer + 1);
  seen->userData = userData;
  // The tests expect success from requests whose callback returned this, which shows that the
  // client ignores the value.
  return RESULT_FAIL;  // not looked at
}

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  // The i / 7 term shifts the sequence by one at every seventh byte, so it does not simply repeat
  // every 256 bytes as i * 131 alone would, and a lost or moved piece shows in a comparison.
  for (size_t i = 0; i < size; ++i) s[i] = char((i * 131 + i / 7) & 0xFF);
  return s;
}

// A start at or past the end of the text counts as all zero.
bool AllZero(const std::string& text, size_t from) {
  return text.find_first_not_of('\0', from) == std::string::npos;
}

class ClientHTTPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearProxyEnvironment();
    ASSERT_TRUE(server_.Start());
    // The client keeps the address of seen_ as its user data, so tests reset seen_ by assigning to
    // it.
    client_ = engine_.CreateClientHTTP(&Record, &seen_);
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    engine_.Unload();
    server_.Stop();
    // The environment belongs to the process: a bound left behind would shorten the requests of
    // the tests that follow.
    unsetenv("ORVANE_HTTP_CONNECT_TIMEOUT_MS");
    unsetenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS");
  }
  HRESULT Send(const std::string& path) { return client_->SendRequest(server_.Url(path).c_str()); }
  // A request that must fail at once and leave the callback alone.
  void ExpectFailure(const std::u16string& url) {
    auto start = Clock::now();
    EXPECT_EQ(client_->SendRequest(url.c_str()), RESULT_FAIL);
    // Bounds the wait, so that a failure which comes only after the client's long default does not
    // pass.
    EXPECT_LT(Clock::now() - start, kGenerous);
    // Counts from the start of the test, so this helper fits only where no answer has come in
    // since seen_ was last reset.
    EXPECT_EQ(seen_.calls, 0);
  }
  void ExpectFailure(const std::string& path) { ExpectFailure(server_.Url(path)); }
  // Virtual, so that a derived fixture can choose its reply by request; the server's handler calls
  // it for each one.
  virtual Reply Answer(const SeenRequest&) { return reply_; }

  // Declared before engine_, which is built with its pointer and destroyed before it.
  std::unique_ptr<WorldData> world_ = std::make_unique<WorldData>();
  CNetworkEngineOS engine_{world_.get()};
  CNetworkClientHTTP* client_ = nullptr;
  SeenAnswers seen_;
  Reply reply_;
  // Declared last and so destroyed first, before the reply_ that its handler reads through Answer.
  LoopbackHttpServer server_{[this](const SeenRequest& r) { return Answer(r); }};
};

TEST_F(ClientHTTPTest, AnswerReachesTheCallbackWithItsBytesAndTheUserData) {
  // The explicit length of 8 keeps the zero byte and what follows it, which a plain C string would
  // lose. The client must go by length and not by a terminator.
  reply_.body = std::string("1\0two\xFF\r\n", 8);
  // Before the first request there is no status to report.
  EXPECT_EQ(client_->GetStatusCode(), 0u);
  EXPECT_EQ(Send("/?action=set_user"), 0);
  EXPECT_EQ(seen_.calls, 1);
  EXPECT_EQ(seen_.answer, reply_.body);
  EXPECT_EQ(seen_.userData, &seen_);
  EXPECT_EQ(client_->GetStatusCode(), 200u);
  EXPECT_TRUE(AllZero(seen_.buffer, reply_.body.size()));
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].target, "/?action=set_user");
}

TEST_F(ClientHTTPTest, EmptyAnswerCallsTheCallbackWithNothing) {
  reply_.body.clear();
  EXPECT_EQ(Send("/"), 0);
  EXPECT_EQ(seen_.calls, 1);
  EXPECT_EQ(seen_.answer.size(), 0u);
  EXPECT_TRUE(AllZero(seen_.buffer, 0));
}

TEST_F(ClientHTTPTest, LongAnswerIsCutAtTheBuffer) {
  // One below, at and one above the limit, then sizes well beyond it.
  const size_t sizes[] = {kBuffer - 1, kBuffer, kBuffer + 1, 20000, 3 * 1024 * 1024};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    // Each round starts from clean records, so a call left over from the last size cannot count
    // for this one.
    seen_ = SeenAnswers();
    reply_.body = Pattern(size);
    EXPECT_EQ(Send("/long"), 0);
    EXPECT_EQ(seen_.calls, 1);
    size_t kept = std::min(size, kBuffer);
    ASSERT_EQ(seen_.answer.size(), kept);
    EXPECT_TRUE(seen_.answer == reply_.body.substr(0, kept));
    // Even a full buffer is followed by a zero.
    EXPECT_TRUE(AllZero(seen_.buffer, kept));
  }
}

TEST_F(ClientHTTPTest, AnswerArrivingInPiecesIsReadToItsEnd) {
  reply_.body = Pattern(9000);
  reply_.bodyBeforeStall = 10;
  // Ten bytes arrive, then a pause: a client that took the first read for the whole answer would
  // deliver only those. The comparison of the full body also needs its 9000 bytes to fit in
  // kBuffer.
  reply_.stallAfterHeadMs = 300;
  EXPECT_EQ(Send("/"), 0);
  EXPECT_EQ(seen_.calls, 1);
  EXPECT_TRUE(seen_.answer == reply_.body);
}

// The body goes to the callback as it came; the status beside it tells an error page.
TEST_F(ClientHTTPTest, ErrorStatusHandsItsBodyToTheCallbackWithTheStatus) {
  // 201 is no error, but it shows that a success other than 200 is reported as it came.
  const int statuses[] = {403, 404, 500, 503, 201};
  for (int status : statuses) {
    SCOPED_TRACE(status);
    seen_ = SeenAnswers();
    reply_.status = status;
    reply_.reason = "Trouble";
    reply_.body = "1";
    EXPECT_EQ(Send("/"), 0);
    EXPECT_EQ(seen_.calls, 1);
    EXPECT_EQ(seen_.answer, reply_.body);
    EXPECT_EQ(client_->GetStatusCode(), DWORD(status));
  }
}

TEST_F(ClientHTTPTest, EveryRequestGoesToTheServerAsTheGameSendsIt) {
  reply_.body = "1";
  EXPECT_EQ(Send("/same"), 0);
  EXPECT_EQ(Send("/same"), 0);
  EXPECT_EQ(seen_.calls, 2);
  // The same address twice must give two requests at the server, so an answer served from a cache
  // would fail here.
  std::vector<SeenRequest> seen = server_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const SeenRequest& request : seen) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/same");
    EXPECT_EQ(request.Header("User-Agent"), "WebForm 1");
    EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(request.Header("Pragma"), "no-cache");
  }
}

TEST_F(ClientHTTPTest, AddressIsSentInUtf8WithBlanksAndControlsEncoded) {
  reply_.body = "1";
  // U+00E9 becomes the two bytes C3 A9 and U+65E5 the three bytes E6 97 A5, each written as %XX.
  // The marks that divide the query stay as they are.
  std::u16string url = server_.Url("/a b/") + u"\u00e9\u65e5?x=\u0001&y=\t";
  EXPECT_EQ(client_->SendRequest(url.c_str()), 0);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].target, "/a%20b/%C3%A9%E6%97%A5?x=%01&y=%09");
}

TEST_F(ClientHTTPTest, AddressThatWouldSplitTheRequestIsRefused) {
  // A line break would end the request line and let the rest pass as a header. It is refused,
  // whereas the control characters in the test above are encoded.
  ExpectFailure(server_.Url("/a") + u"\r\nX-Injected: 1");
  ExpectFailure(server_.Url("/a") + u"\nHost: elsewhere");
  ExpectFailure(u"ftp://127.0.0.1/file");
  ExpectFailure(u"file:///etc/passwd");
  EXPECT_EQ(client_->SendRequest(nullptr), RESULT_FAIL);
  EXPECT_EQ(seen_.calls, 0);
  // The refusal has to come before anything is sent, so the server must have seen nothing.
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(ClientHTTPTest, RefusedConnectionFailsWithoutAnswer) {
  uint16_t port = UnusedLoopbackPort();
  ASSERT_NE(port, 0);
  ExpectFailure(Wide("http://127.0.0.1:" + std::to_string(port) + "/?action=set_score"));
}

// Without a bound from the environment, a server that never answers is given up at the client's
// own limit, well before the internet client's default.
TEST_F(ClientHTTPTest, SilentServerIsGivenUpAtTheClientsLimit) {
  reply_.stallBeforeHeadMs = 60000;
  const auto start = Clock::now();
  // Not ExpectFailure, since its bound of kGenerous is shorter than the client's own limit may be.
  EXPECT_EQ(Send("/slow"), RESULT_FAIL);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(CNetworkClientHTTPOS::kRequestTimeLimitMs + 3000));
  EXPECT_EQ(seen_.calls, 0);
}

TEST_F(ClientHTTPTest, SilentServerTimesOut) {
  reply_.stallBeforeHeadMs = 60000;
  // Set after SetUp has created the client, so the client has to read the variable when it sends
  // and not when it is made.
  setenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS", "400", 1);
  ExpectFailure(std::string("/slow"));
  // The request did arrive, so the failure is the time-out and not a connection that never came
  // about.
  EXPECT_EQ(server_.Requests().size(), 1u);
}

// A read that fails part-way must not pass a piece of an answer off as the whole one: the
// caller shows its failure instead of waiting for an answer that never comes.
TEST_F(ClientHTTPTest, AnswerBrokenOffFailsWithoutCallback) {
  reply_.body = "1";
  reply_.extraAnnounced = 100;
  ExpectFailure(std::string("/cut"));
}

TEST_F(ClientHTTPTest, AnswerStallingPastTheTimeBoundFailsWithoutCallback) {
  reply_.body = Pattern(5000);
  reply_.bodyBeforeStall = 10;
  reply_.stallAfterHeadMs = 60000;
  // The bound covers the body as well: the ten bytes that came before the pause must not be
  // delivered as an answer.
  setenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS", "600", 1);
  ExpectFailure(std::string("/"));
}

// ---- Started requests ----

// Polls the started request, waiting in between, until it has ended (a bounded time).
HRESULT PollToTheEnd(CNetworkClientHTTP* client, int* polls = nullptr) {
  // If the time runs out, the caller gets kHTTPRequestRunning back and its comparison fails,
  // instead of the test hanging.
  const auto end = Clock::now() + kGenerous;
  HRESULT r = client->PollRequest();
  if (polls) *polls = 1;
  while (r == kHTTPRequestRunning && Clock::now() < end) {
    client->WaitForRequest(50);
    // The client is not touched again after the poll that ends the request, because the callback
    // run by that poll may have deleted it.
    r = client->PollRequest();
    if (polls) ++*polls;
  }
  return r;
}

TEST_F(ClientHTTPTest, AStartedRequestAnswersFromThePollThatSeesItsEnd) {
  reply_.body = Pattern(40000);
  ASSERT_EQ(client_->StartRequest(server_.Url("/started").c_str()), RESULT_OK);
  EXPECT_TRUE(client_->IsRequestRunning());
  // However fast the server is, nothing is delivered before a poll.
  EXPECT_EQ(seen_.calls, 0);
  EXPECT_EQ(PollToTheEnd(client_), RESULT_OK);
  EXPECT_FALSE(client_->IsRequestRunning());
  EXPECT_EQ(seen_.calls, 1);
  EXPECT_TRUE(seen_.answer == reply_.body.substr(0, kBuffer));
  EXPECT_TRUE(AllZero(seen_.buffer, kBuffer));
  EXPECT_EQ(client_->GetStatusCode(), 200u);
  // Nothing is under way any more.
  EXPECT_EQ(client_->PollRequest(), RESULT_FAIL);
  // A further poll must not hand out the same answer twice.
  EXPECT_EQ(seen_.calls, 1);
}

// A server that holds its answer leaves every poll free to return at once.
TEST_F(ClientHTTPTest, PollsOfAHeldRequestReturnAtOnce) {
  reply_.body = "1";
  reply_.stallBeforeHeadMs = 1500;
  ASSERT_EQ(client_->StartRequest(server_.Url("/held").c_str()), RESULT_OK);
  int polls = 0;
  EXPECT_EQ(PollToTheEnd(client_, &polls), RESULT_OK);
  // With 1500 ms held and waits of 50 ms, free polls add up to many; a poll that blocked until the
  // answer would end the loop after one.
  EXPECT_GT(polls, 2);
  EXPECT_EQ(seen_.answer, "1");
}

TEST_F(ClientHTTPTest, AStartedRequestThatFailsEndsWithoutAnswer) {
  struct Case {
    const char* name;
    // A function and not a ready address, because it changes reply_ and the environment, which has
    // to happen after the reset at the top of its round.
    std::function<std::u16string()> setup;
  };
  const std::vector<Case> cases = {
      {"refused", [] { return Wide("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/"); }},
      {"cut",
       [this] {
         reply_.body = "1";
         reply_.extraAnnounced = 100;
         return server_.Url("/cut");
       }},
      // Last: the server stays with this one until it stops.
      {"silent",
       [this] {
         reply_.stallBeforeHeadMs = 60000;
         setenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS", "300", 1);
         return server_.Url("/silent");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reply_ = Reply();
    const std::u16string url = c.setup();
    ASSERT_EQ(client_->StartRequest(url.c_str()), RESULT_OK);
    EXPECT_EQ(PollToTheEnd(client_), RESULT_FAIL);
    EXPECT_FALSE(client_->IsRequestRunning());
    EXPECT_EQ(seen_.calls, 0);
    // Lifted after each case, so that only the silent one runs under the short bound.
    unsetenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS");
  }
  // An address that is refused at once is never started.
  EXPECT_EQ(client_->StartRequest(u"ftp://127.0.0.1/file"), RESULT_FAIL);
  EXPECT_FALSE(client_->IsRequestRunning());
}

// One request at a time: a new one, or a cancel, drops the one under way, whose answer never
// reaches the callback.
TEST_F(ClientHTTPTest, ANewRequestOrACancelDropsTheOneUnderWay) {
  reply_.body = "1";
  ASSERT_EQ(client_->StartRequest(server_.Url("/old").c_str()), RESULT_OK);
  client_->CancelRequest();
  EXPECT_FALSE(client_->IsRequestRunning());
  EXPECT_EQ(client_->PollRequest(), RESULT_FAIL);

  ASSERT_EQ(client_->StartRequest(server_.Url("/old").c_str()), RESULT_OK);
  // Started over a running request, with no cancel in between.
  ASSERT_EQ(client_->StartRequest(server_.Url("/new").c_str()), RESULT_OK);
  EXPECT_EQ(PollToTheEnd(client_), RESULT_OK);
  // Three requests were started in this test, but only the last may answer.
  EXPECT_EQ(seen_.calls, 1);
  ASSERT_FALSE(server_.Requests().empty());
  // Only the last request is checked, not their number: a dropped one may or may not have reached
  // the server before it was given up.
  EXPECT_EQ(server_.Requests().back().target, "/new");
}

// Answers /target with a body of its own and sends every other path on to location_, which a test
// sets before it sends. The differing bodies "2" and "moved" tell whether the client followed.
class RedirectingClientTest : public ClientHTTPTest {
 protected:
  Reply Answer(const SeenRequest& request) override {
    Reply r;
    if (request.target == "/target") {
      r.body = "2";
      return r;
    }
    r.status = 302;
    r.reason = "Found";
    r.headers.emplace_back("Location", location_);
    r.body = "moved";
    return r;
  }
  std::string location_;
};

TEST_F(RedirectingClientTest, RedirectToTheWebIsFollowed) {
  location_ = server_.Base() + "/target";
  EXPECT_EQ(Send("/start"), 0);
  EXPECT_EQ(seen_.calls, 1);
  EXPECT_EQ(seen_.answer, "2");
  // One request for /start and one for /target.
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(RedirectingClientTest, RedirectToAnotherSchemeIsRefused) {
  // The ftp address names the test server's own port, so an attempt to follow it would find a
  // listener and not fail merely for want of one.
  const std::string targets[] = {"ftp://127.0.0.1:" + std::to_string(server_.port()) + "/target",
                                 "file:///etc/passwd"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    location_ = target;
    ExpectFailure(std::string("/start"));
  }
  // One /start for each target and nothing more: neither redirect led to another request here.
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(ClientHTTPTest, ClientWithoutCallbackStillSends) {
  CNetworkClientHTTP* silent = engine_.CreateClientHTTP(nullptr, nullptr);
  ASSERT_NE(silent, nullptr);
  reply_.body = "1";
  EXPECT_EQ(silent->SendRequest(server_.Url("/").c_str()), 0);
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(seen_.calls, 0);
}

// The answer handler may give its client back; the request must not touch it afterwards.
struct SelfDeleting {
  CNetworkEngine* engine = nullptr;
  CNetworkClientHTTP* client = nullptr;
  // Starts at 1, so a 0 shows that the callback ran and that the engine accepted the deletion.
  HRESULT deleted = 1;
};

HRESULT DeleteOwnClient(const char*, DWORD, void* userData) {
  SelfDeleting* self = static_cast<SelfDeleting*>(userData);
  self->deleted = self->engine->DeleteClientHTTP(self->client);
  return 0;
}

TEST_F(ClientHTTPTest, CallbackMayDeleteItsClient) {
  SelfDeleting self;
  self.engine = &engine_;
  // The client is made with the address of self and only then stored in it, so the callback must
  // not run before this assignment; it runs during a request.
  self.client = engine_.CreateClientHTTP(&DeleteOwnClient, &self);
  ASSERT_NE(self.client, nullptr);
  reply_.body = "1";
  // SendRequest still has to return its result after the callback has deleted the object it was
  // called on.
  EXPECT_EQ(self.client->SendRequest(server_.Url("/").c_str()), 0);
  EXPECT_EQ(self.deleted, 0);

  // The same again for a started request, where the deletion happens inside PollRequest. The mark
  // is reset so that the first round's 0 cannot stand in for the second's.
  self.deleted = 1;
  self.client = engine_.CreateClientHTTP(&DeleteOwnClient, &self);
  ASSERT_NE(self.client, nullptr);
  ASSERT_EQ(self.client->StartRequest(server_.Url("/").c_str()), 0);
  EXPECT_EQ(PollToTheEnd(self.client), 0);
  EXPECT_EQ(self.deleted, 0);
}

}  // namespace
