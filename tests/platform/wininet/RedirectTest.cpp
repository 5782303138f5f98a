/*
 * Checks which redirects the client follows, which it refuses and what its caller then sees. A
 * test sets status_ and location_, fetches a path, and compares the server's request list with the
 * hops it expects. The two fields have no lock, so they change only between fetches.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClientHelpers.h"
#include "LoopbackHttpServer.h"

namespace {

// The server answers /target with "arrived" and every other path with a redirect to
// location_ (status status_).
class RedirectTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    OpenSession();
  }

  Reply Answer(const SeenRequest& request) override {
    Reply r;
    if (request.target == "/target") {
      r.body = "arrived";
      return r;
    }
    r.status = status_;
    r.reason = "Moved";
    r.headers.emplace_back("Location", location_);
    r.body = "moved away";
    return r;
  }

  // Used by the tests that set only a location.
  int status_ = 302;
  std::string location_;
};

TEST_F(RedirectTest, RedirectToHttpIsFollowed) {
  const int statuses[] = {301, 302, 303, 307, 308};
  for (int status : statuses) {
    SCOPED_TRACE(status);
    status_ = status;
    location_ = server_.Base() + "/target";
    // The request list grows over the loop, so positions are relative: in the second round before
    // is 2 and the new requests are entries 2 and 3.
    size_t before = server_.Requests().size();
    std::string body;
    DWORD answered = 0;
    ASSERT_TRUE(Fetch("/start", &body, 16535, INTERNET_FLAG_RELOAD, &answered));
    EXPECT_EQ(body, "arrived");
    EXPECT_EQ(answered, 200u) << "the status is the last answer's";
    std::vector<SeenRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), before + 2);
    EXPECT_EQ(seen[before].target, "/start");
    EXPECT_EQ(seen[before + 1].target, "/target");
    // The second hop must carry the same headers as the first.
    EXPECT_EQ(seen[before + 1].Header("User-Agent"), "WebForm 1");
    EXPECT_EQ(seen[before + 1].Header("Pragma"), "no-cache");
  }
}

TEST_F(RedirectTest, RelativeRedirectIsFollowed) {
  // Without scheme and host, the location has to be resolved against the address of the request.
  location_ = "/target";
  std::string body;
  ASSERT_TRUE(Fetch("/start", &body, 100));
  EXPECT_EQ(body, "arrived");
}

TEST_F(RedirectTest, RedirectToAnotherSchemeIsRefused) {
  std::string port = std::to_string(server_.port());
  const std::string targets[] = {"ftp://127.0.0.1:" + port + "/target", "file:///etc/passwd",
                                 "dict://127.0.0.1:" + port + "/d", "javascript:alert(1)",
                                 "gopher://127.0.0.1:" + port + "/"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    location_ = target;
    size_t before = server_.Requests().size();
    EXPECT_EQ(OpenPath("/start"), nullptr);
    EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_HTTP_REDIRECT_FAILED));
    // One more request means that /start was asked for and the refused target was not.
    EXPECT_EQ(server_.Requests().size(), before + 1);
  }
}

TEST_F(RedirectTest, EndlessRedirectsAreCutShort) {
  // The path redirects to itself, so only the client's own limit ends the chain. The 12 below is
  // an upper bound, not the exact number of hops.
  location_ = server_.Base() + "/again";
  EXPECT_EQ(OpenPath("/again"), nullptr);
  EXPECT_EQ(InternetGetLastError(), DWORD(ERROR_HTTP_REDIRECT_FAILED));
  EXPECT_LE(server_.Requests().size(), 12u);
}

TEST_F(RedirectTest, NoAutoRedirectGivesTheRedirectItself) {
  location_ = server_.Base() + "/target";
  std::string body;
  DWORD answered = 0;
  ASSERT_TRUE(Fetch("/start", &body, 100, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT, &answered));
  // The redirect's own body and status reach the caller, and the single request shows that /target
  // was left alone.
  EXPECT_EQ(body, "moved away");
  EXPECT_EQ(answered, 302u);
  EXPECT_EQ(server_.Requests().size(), 1u);
}

}  // namespace
