// The online scores against a loopback server: the exact account and score requests and their
// signature, the answers, the failures, the queue that sends nothing twice, the web steps of the
// dialog box that put the sending dialog on screen before each request and go on drawing it while
// the server takes its time.
#include <openssl/evp.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "CScreenshot.h"
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "LoopbackHttpServer.h"
#include "ScreenFactory.h"
#include "TempFolder.h"

namespace {

// Three characters long, the length MakeScoringKey accepts; a text of four or none gives a key of
// length 0, with which no score request can be built.
constexpr const char* kTestKey = "k3y";
// Far above what a request to the loopback server takes.
constexpr auto kGenerous = std::chrono::seconds(20);
// The longest the server holds an answer back for a test.
constexpr auto kLongestHold = std::chrono::seconds(5);

// The digest through a second MD5, libcrypto's, in lowercase hexadecimal.
std::string IndependentMd5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr), 1);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    // The high half of the byte comes first, so 0xE9 is written as e9.
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

// Keeps the low byte of each character, so U+0141 becomes 0x41, the letter A. A null text gives an
// empty string.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text) out += char(*text & 0xFF);
  return out;
}

// What a server makes of a query: the target's query with every value percent-decoded.
std::string DecodedQuery(const std::string& target) {
  const size_t question = target.find('?');
  std::string out;
  // A target without a question mark starts the loop at its end and gives an empty string.
  for (size_t i = question == std::string::npos ? target.size() : question + 1; i < target.size(); ++i) {
    // A percent sign is decoded only if two characters follow it; otherwise it is copied as it
    // stands. A plus sign also stays a plus, so a space has to arrive as %20 to be read as one.
    if (target[i] == '%' && i + 2 < target.size()) {
      out += char(std::strtol(target.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += target[i];
    }
  }
  return out;
}

// The value of a query key, as sent.
std::string QueryValue(const std::string& target, const std::string& key) {
  // The ampersand and the equals sign keep score1 from matching score10. They also mean that the
  // first key of a query, which follows the question mark, is reported as missing.
  const std::string marker = "&" + key + "=";
  const size_t at = target.find(marker);
  if (at == std::string::npos) return "<missing>";
  const size_t start = at + marker.size();
  // For the last value find returns npos, and the huge count that results is cut by substr to the
  // end of the target.
  return target.substr(start, target.find('&', start) - start);
}

// The scoring client with its request state open to the test.
class TestWebScoring : public CWebScoring {
 public:
  using CWebScoring::CWebScoring;
  using CWebScoring::m_requestState;
};

// The dialog and the scoring client run on the test's thread, driven by Frame or Settle, while
// Answer runs beside them for the server. What both sides touch during a held answer goes through
// the mutex, and the frame number is atomic. A test either sends a request directly and settles
// it, or clicks through the dialog and draws frames until its web steps are over. In both cases
// the client polls the request and passes the answer on to the dialog and the profile slots.
class WebScoring : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseFont();
    UseStrings({"en"});
    MakeDialog();
    // A proxy set in the environment could otherwise take the requests meant for the loopback
    // server.
    ClearProxyEnvironment();
    ASSERT_TRUE(server.Start());
    ASSERT_NE(world.UseNetworkEngine(), nullptr);
    world.SetMenuDialog(dialog);
    MakeScoring(MakeScoringKey(kTestKey));
    // Three levels give each score request the fields score1 to score3 and mode1 to mode3.
    ASSERT_EQ(world.SetLevelCount(3), RESULT_OK);
    gs->webScoring = 1;
    gs->scoringVersion = 7;
    base = server.Base() + "/score.php";
    SetBase(base);
    StrCopy(gs->login, kLoginLength, u"joe");
    // The space here and the plus and at signs of the e-mail have to be encoded on the wire, so a
    // value sent raw shows up in the target.
    StrCopy(gs->password, kPasswordLength, u"a b");
    StrCopy(gs->email, kEmailLength, u"j+x@y.org");
  }
  // The client goes before the server it talks to. The timeout variable belongs to the whole
  // process and would shorten the requests of later tests if it stayed set.
  void TearDown() override {
    DropScoring();
    server.Stop();
    unsetenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS");
    DialogTest::TearDown();
  }

  // Replaces the client in use, if there is one. The fixture owns the client and the world only
  // holds a pointer to it, which DropScoring clears again.
  void MakeScoring(const ScoringKey& key) {
    DropScoring();
    scoring = new TestWebScoring(wd, key);
    ASSERT_EQ(scoring->Load(), RESULT_OK);
    world.SetWebScoring(scoring);
  }
  void DropScoring() {
    if (!scoring) return;
    scoring->Unload();
    delete scoring;
    scoring = nullptr;
    world.SetWebScoring(nullptr);
  }
  void SetBase(const std::string& address) {
    StrCopy(gs->scoringServiceAddress, kGameTextLength, Wide(address).c_str());
  }
  // A finished story with unsent scores, finished on that date; its level times are the test's.
  void Finish(BYTE slot, WORD year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second) {
    ProfileSlot& s = gs->profileSlots[slot];
    s.inUse = s.storyFinished = s.dateValid = 1;
    // Clearing the sent mark lets the same slot go through the queue again in a test that runs
    // several cases.
    s.scoreSent = 0;
    s.finishYear = year;
    s.finishMonth = month;
    s.finishDay = day;
    s.finishHour = hour;
    s.finishMinute = minute;
    s.finishSecond = second;
  }

  // Called by the server for each request. The reply is a copy of next, whose body is replaced by
  // the front of bodies as long as that has entries; after that every request gets next's own
  // body.
  Reply Answer(const SeenRequest&) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!gateOpen) {
      holding = true;
      gate.notify_all();
      // Waiting releases the mutex, so the test can go on calling Holding and OpenGate. After the
      // longest hold the answer goes out even with the gate closed, so a failed test cannot block
      // the server for good.
      gate.wait_for(lock, kLongestHold, [this] { return gateOpen; });
      holding = false;
    }
    // Noted after any hold, so this is the frame current when the answer is given, not when the
    // request arrived.
    requestFrames.push_back(frame.load());
    ++answersGiven;
    Reply reply = next;
    if (!bodies.empty()) {
      reply.body = bodies.front();
      bodies.pop_front();
    }
    return reply;
  }
  std::vector<SeenRequest> Requests() const { return server.Requests(); }

  // One frame of the dialog box, the kind it began with noted.
  void Frame() {
    // The size before the push is this frame's index, so kindsAtStart[frame] is the kind the frame
    // began with. It is stored before Render, which may send the request that Answer then files
    // under this number.
    frame = int(kindsAtStart.size());
    kindsAtStart.push_back(dialog->GetDialogKind());
    dialog->Render();
  }
  // A frame in which the pointer was released on the line.
  void ClickFrame(DWORD id) {
    // Press and pointer are put on the same line and the release lasts a single frame; left up, it
    // would click again in the next frame on whatever dialog is open by then.
    C3DContainer* node = Node(id);
    ASSERT_NE(node, nullptr);
    PositionOf(node, wd->pressPosition);
    PositionOf(node, wd->pointerPosition);
    wd->buttonsReleased[0] = 1;
    Frame();
    wd->buttonsReleased[0] = 0;
  }
  // The server holds its answers back from now on, until OpenGate.
  void CloseGate() {
    std::lock_guard<std::mutex> lock(mutex);
    gateOpen = false;
  }
  void OpenGate() {
    std::lock_guard<std::mutex> lock(mutex);
    gateOpen = true;
    gate.notify_all();
  }
  bool Holding() {
    std::lock_guard<std::mutex> lock(mutex);
    return holding;
  }
  int AnswersGiven() {
    std::lock_guard<std::mutex> lock(mutex);
    return answersGiven;
  }
  // Between two frames, the time the frame loop would spend drawing: until the request under way
  // can move on, at most a moment.
  void BetweenFrames() {
    // Both checks are needed because some failure cases run frames without a scoring client or
    // without a network engine.
    if (scoring && Probe(scoring).GetClient()) Probe(scoring).GetClient()->WaitForRequest(50);
  }
  // Frames until the condition holds (a bounded time).
  template <typename Condition>
  void FramesUntil(Condition condition) {
    // Running out of time ends the loop without an error, so callers check the condition again
    // afterwards.
    const auto end = std::chrono::steady_clock::now() + kGenerous;
    while (!condition() && std::chrono::steady_clock::now() < end) {
      BetweenFrames();
      Frame();
    }
  }
  // Frames until the web steps are over.
  void RunSteps() {
    FramesUntil([this] { return Probe(dialog).GetWebStep() == 0; });
    EXPECT_EQ(Probe(dialog).GetWebStep(), 0u);
  }
  // The request under way polled, as the web steps do, until it has ended (a bounded time).
  void Settle() {
    // For requests sent without the dialog's steps. The client must exist, so this is not for the
    // cases without a network engine. PollRequest is what hands the answer over; waiting alone
    // would not move the dialog or the slots.
    CNetworkClientHTTP* client = Probe(scoring).GetClient();
    const auto end = std::chrono::steady_clock::now() + kGenerous;
    while (client->IsRequestRunning() && std::chrono::steady_clock::now() < end) {
      client->WaitForRequest(50);
      scoring->PollRequest();
    }
    EXPECT_FALSE(client->IsRequestRunning());
  }
  // The send-scores question answered yes, then the steps to their end.
  void SendScores() {
    dialog->BuildDialog(kKindSendScores);
    ClickFrame(kLineScoringYes);
    RunSteps();
  }
  // The e-mail entry committed with Enter, then the steps to their end.
  void SendAccount() {
    dialog->BuildDialog(kKindEmail);
    // Character 13 is Enter, which accepts the stored e-mail unchanged.
    wd->lastCharacter = 13;
    Frame();
    wd->lastCharacter = 0;
    EXPECT_EQ(dialog->GetDialogKind(), kKindSendingAccount);
    RunSteps();
  }
  int Saves() const {
    int n = 0;
    // A call counts if its text starts with the name, so the slot number behind it does not
    // matter.
    for (const std::string& call : world.calls) n += call.rfind("SaveGameProgress", 0) == 0;
    return n;
  }

  std::string base;
  TestWebScoring* scoring = nullptr;
  std::mutex mutex;
  std::deque<std::string> bodies;  // the answers in order; then next's body
  Reply next = [] {
    Reply r;
    r.body = "1";
    return r;
  }();
  std::condition_variable gate;
  bool gateOpen = true;
  bool holding = false;
  int answersGiven = 0;
  // Minus one until the first frame, so a request made before any frame cannot be mistaken for one
  // of frame 0.
  std::atomic<int> frame{-1};
  std::vector<INT> kindsAtStart;
  std::vector<int> requestFrames;
  // Kept as the last member: members are destroyed in reverse order, so the server goes before the
  // mutex, the gate and the lists that Answer uses.
  LoopbackHttpServer server{[this](const SeenRequest& r) { return Answer(r); }};
};

// ---- The requests ----

TEST_F(WebScoring, TheScoreRequestIsTheWireTextOfTheSignedText) {
  // One hour, four minutes and 381 frames at 30 a second: 3600 + 240 + 12.7, cut to 3852 whole
  // seconds.
  gs->profileSlots[1].levelTimes[0] = PlayTime{381.0f, 4, 1};
  gs->profileSlots[1].levelTimes[1] = PlayTime{0.0f, 0, 0};
  Finish(1, 2012, 3, 5, 9, 7, 3);
  scoring->BuildScoreQueue();
  ASSERT_EQ(scoring->GetQueueLength(), 1u);
  ASSERT_EQ(scoring->SendNextScore(), RESULT_OK);
  Settle();

  // The signed text has the full address and the values unencoded, with the space still in the
  // password, and ends before the crc field. The wire text below has the same fields
  // percent-encoded.
  const std::string plain = base +
                            "?action=set_score&login=joe&password=a b&plateforme=WIN32&jeu=Murloft&version=7"
                            "&score1=3852&score2=0&score3=0&mode1=story&mode2=story&mode3=story"
                            "&date=2012-03-05_090703";
  const std::string crc = IndependentMd5(kTestKey + plain);
  const std::string wire = "/score.php?action=set_score&login=joe&password=a%20b&plateforme=WIN32&jeu=Murloft"
                           "&version=7&score1=3852&score2=0&score3=0&mode1=story&mode2=story&mode3=story"
                           "&date=2012-03-05_090703&crc=" +
                           crc;
  const std::vector<SeenRequest> seen = Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, wire);
  EXPECT_NE(crc, IndependentMd5(plain)) << "the key is signed with the text";

  WCHAR signature[CWebScoring::kSignatureLength];
  ASSERT_EQ(scoring->ComputeSignature(Wide(plain).c_str(), signature, CWebScoring::kSignatureLength), RESULT_OK);
  EXPECT_EQ(Narrow(signature), crc);
}

TEST_F(WebScoring, TheAccountRequestEncodesEveryValue) {
  ASSERT_EQ(scoring->SendUser(), RESULT_OK);
  Settle();
  const std::vector<SeenRequest> seen = Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/score.php?action=set_user&login=joe&password=a%20b&email=j%2Bx%40y.org");
  EXPECT_EQ(DecodedQuery(seen[0].target), "action=set_user&login=joe&password=a b&email=j+x@y.org");
}

// Values a damaged options file may hold reach the server as the very bytes that were signed.
TEST_F(WebScoring, TheServerDecodesExactlyTheSignedBytes) {
  StrCopy(gs->login, kLoginLength, u"a&b=c+d");
  // Characters above 0x7F go out as their low byte: U+00E9 as E9 and U+0141 as 41. The second is
  // sent as %41 although a plain A would need no encoding, and the tilde is left as it is.
  StrCopy(gs->password, kPasswordLength, u"p\u00e9\u0141%~");
  Finish(0, 2012, 3, 5, 9, 7, 3);
  scoring->BuildScoreQueue();
  ASSERT_EQ(scoring->SendNextScore(), RESULT_OK);
  Settle();
  ASSERT_EQ(scoring->SendUser(), RESULT_OK);
  Settle();
  const std::vector<SeenRequest> seen = Requests();
  ASSERT_EQ(seen.size(), 2u);

  EXPECT_EQ(QueryValue(seen[0].target, "login"), "a%26b%3Dc%2Bd");
  EXPECT_EQ(QueryValue(seen[0].target, "password"), "p%E9%41%25~");
  const std::string target = seen[0].target;
  const std::string signedPart = target.substr(0, target.find("&crc="));
  // Rebuilds the signed text as a server would: everything before the crc field, decoded, behind
  // the full address. The ampersand inside the login does no harm, since the text is signed whole
  // and not field by field.
  const std::string plain = base + "?" + DecodedQuery(signedPart);
  // The literal is split after \xE9 because a hexadecimal escape takes in every hex digit that
  // follows, and the A would become part of it.
  EXPECT_EQ(plain.substr(plain.find("login=")), std::string("login=a&b=c+d&password=p\xE9"
                                                            "A%~&plateforme=WIN32&jeu=Murloft&version=7"
                                                            "&score1=0&score2=0&score3=0&mode1=story&mode2=story"
                                                            "&mode3=story&date=2012-03-05_090703"));
  EXPECT_EQ(QueryValue(target, "crc"), IndependentMd5(kTestKey + plain));

  EXPECT_EQ(DecodedQuery(seen[1].target), "action=set_user&login=a&b=c+d&password=p\xE9" "A%~&email=j+x@y.org");
}

TEST_F(WebScoring, AnHttpsAddressStaysHttps) {
  SetBase("https://scores.example/s");
  // Nothing is sent here; the address is only built, so the host need not exist.
  Finish(0, 2012, 3, 5, 9, 7, 3);
  WCHAR text[kScoreRequestLength];
  ASSERT_EQ(scoring->BuildScoreUrl(0, text, kScoreRequestLength), RESULT_OK);
  EXPECT_EQ(Narrow(text).rfind("https://scores.example/s?action=set_score&login=joe&", 0), 0u);
}

TEST_F(WebScoring, LevelTimesAreWholeSecondsAndNoneIsZero) {
  struct Case {
    PlayTime time;
    const char* sent;
  };
  // A level time is frames at 30 a second, minutes and hours. 59 frames, 255 minutes and 254 hours
  // give 1 + 15300 + 914400 = 929701. An hour count of 255 gives zero, and so does a frame count
  // that is negative, above 1800 or not a finite number; exactly 1800 frames still count as 60
  // seconds.
  const Case cases[] = {
      {{381.0f, 4, 1}, "3852"},      {{0.0f, 0, 0}, "0"},          {{29.99f, 59, 0}, "3540"},
      {{1800.0f, 0, 0}, "60"},       {{30.0f, 0, 2}, "7201"},      {{FLT_MAX, 255, 255}, "0"},
      {{12.0f, 1, 255}, "0"},        {{NAN, 1, 1}, "0"},           {{INFINITY, 0, 0}, "0"},
      {{-1.0f, 3, 0}, "0"},          {{1800.5f, 0, 0}, "0"},       {{59.0f, 255, 254}, "929701"},
  };
  const DWORD count = DWORD(sizeof cases / sizeof cases[0]);
  // One level per case, so a single request text carries all of them and case i is read back as
  // score i + 1.
  ASSERT_EQ(world.SetLevelCount(count), RESULT_OK);
  Finish(2, 2012, 3, 5, 9, 7, 3);
  for (DWORD i = 0; i < count; ++i) gs->profileSlots[2].levelTimes[i] = cases[i].time;
  WCHAR text[kScoreRequestLength];
  ASSERT_EQ(scoring->BuildScoreUrl(2, text, kScoreRequestLength), RESULT_OK);
  const std::string wire = Narrow(text);
  for (DWORD i = 0; i < count; ++i) EXPECT_EQ(QueryValue(wire, "score" + std::to_string(i + 1)), cases[i].sent) << i;
  EXPECT_EQ(QueryValue(wire, "mode" + std::to_string(count)), "story");
  EXPECT_LT(wire.find("&mode1="), wire.find("&date=")) << "scores, then modes, then the date";
  EXPECT_GT(wire.find("&mode1="), wire.find("&score" + std::to_string(count) + "="));
}

// ---- The answers ----

TEST_F(WebScoring, EachAnswerHasItsEffect) {
  struct Case {
    DWORD state;
    std::string body;
    int status;
    INT kind;
    DWORD step;
    BYTE registered;
    BYTE sent0, sent2;
    int saves;
    UINT queue;
    DWORD stateAfter;
  };
  const std::string page = "<html><body><h1>404 Not Found</h1></body></html>";
  // State 1 is an account request and 2 a score request. Two slots are queued, so an account
  // answer leaves 2 and a score answer leaves 1, even a refused one, whose slot stays unsent.
  // Bodies must match exactly: a line break after the 1 makes it a connection failure. The answer
  // -3 is a refusal for a score but a connection failure for an account.
  const Case cases[] = {
      {1, "1", 200, kKindAccountAccepted, 0, 1, 0, 0, 0, 2, 1},
      {1, "2", 200, kKindAccountAcceptedAgain, 0, 1, 0, 0, 0, 2, 1},
      {1, "-1", 200, kKindLoginRefused, 0, 0, 0, 0, 0, 2, 1},
      {1, "-2", 200, kKindEmailRefused, 0, 0, 0, 0, 0, 2, 1},
      {1, "-3", 200, kKindConnectionFailure, 0, 0, 0, 0, 0, 2, 1},
      {1, "-4", 200, kKindConnectionFailure, 0, 0, 0, 0, 0, 2, 1},
      {1, "1\n", 200, kKindConnectionFailure, 0, 0, 0, 0, 0, 2, 1},
      {1, "", 200, kKindConnectionFailure, 0, 0, 0, 0, 0, 2, 1},
      {1, page, 404, kKindConnectionFailure, 0, 0, 0, 0, 0, 2, 1},
      // An error page counts for nothing, whatever its body reads.
      {1, "1", 500, kKindConnectionFailure, 0, 0, 0, 0, 0, 2, 1},
      {1, "2", 403, kKindConnectionFailure, 0, 0, 0, 0, 0, 2, 1},
      {1, "-1", 500, kKindConnectionFailure, 0, 0, 0, 0, 0, 2, 1},
      // An accepted score with another still queued starts the next pass at once.
      {2, "1", 200, kKindSendingScores, 4, 0, 1, 0, 1, 1, 0},
      {2, "2", 200, kKindSendingScores, 4, 0, 1, 0, 1, 1, 0},
      {2, "-1", 200, kKindScoresRefused, 0, 0, 0, 0, 0, 1, 2},
      {2, "-2", 200, kKindScoresRefused, 0, 0, 0, 0, 0, 1, 2},
      {2, "-3", 200, kKindScoresRefused, 0, 0, 0, 0, 0, 1, 2},
      {2, "-4", 200, kKindConnectionFailure, 0, 0, 0, 0, 0, 1, 2},
      {2, "1\n", 200, kKindConnectionFailure, 0, 0, 0, 0, 0, 1, 2},
      {2, "", 200, kKindConnectionFailure, 0, 0, 0, 0, 0, 1, 2},
      {2, page, 404, kKindConnectionFailure, 0, 0, 0, 0, 0, 1, 2},
      {2, "1", 500, kKindConnectionFailure, 0, 0, 0, 0, 0, 1, 2},
      {2, "2", 503, kKindConnectionFailure, 0, 0, 0, 0, 0, 1, 2},
      {2, "1", 404, kKindConnectionFailure, 0, 0, 0, 0, 0, 1, 2},
      {2, "-1", 500, kKindConnectionFailure, 0, 0, 0, 0, 0, 1, 2},
      // Any success status is a success.
      {2, "1", 201, kKindSendingScores, 4, 0, 1, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.status) + " \"" + c.body + "\"");
    gs->accountRegistered = 0;
    for (ProfileSlot& s : gs->profileSlots) s.storyFinished = s.scoreSent = 0;
    Finish(0, 2012, 3, 5, 9, 7, 3);
    Finish(2, 2013, 4, 6, 10, 8, 4);
    world.calls.clear();
    // The queue is built anew and not added to: earlier cases leave entries behind, yet each case
    // starts with exactly two.
    scoring->BuildScoreQueue();
    next.body = c.body;
    next.status = c.status;
    next.reason = c.status == 200 ? "OK" : "Not Found";
    dialog->BuildDialog(c.state == 1 ? kKindSendingAccount : kKindSendingScores);
    // No frames are drawn here, so the dialog is put by hand at the step it has while the request
    // is under way: 3 for the account and 6 for the scores.
    dialog->SetWebStep(c.state == 1 ? 3 : 6);

    // Success only means that the request has started. A refusal or an error status arrives later,
    // through Settle.
    EXPECT_EQ(c.state == 1 ? scoring->SendUser() : scoring->SendNextScore(), RESULT_OK);
    Settle();
    EXPECT_EQ(dialog->GetDialogKind(), c.kind);
    EXPECT_EQ(Probe(dialog).GetWebStep(), c.step);
    EXPECT_EQ(gs->accountRegistered, c.registered);
    EXPECT_EQ(gs->profileSlots[0].scoreSent, c.sent0);
    EXPECT_EQ(gs->profileSlots[2].scoreSent, c.sent2);
    EXPECT_EQ(Saves(), c.saves);
    EXPECT_EQ(scoring->GetQueueLength(), c.queue);
    EXPECT_EQ(scoring->GetRequestState(), c.stateAfter);
  }
}

TEST_F(WebScoring, AnAcceptedScoreWithNothingQueuedIsUnexpected) {
  dialog->BuildDialog(kKindSendingScores);
  dialog->SetWebStep(6);
  // Set by hand so that the answer is taken as one to a score request although no score was taken
  // from the queue.
  scoring->m_requestState = kRequestScore;
  scoring->OnAnswer("1", 1);
  EXPECT_EQ(dialog->GetDialogKind(), kKindConnectionFailure);
  EXPECT_EQ(Probe(dialog).GetWebStep(), 0u);
  EXPECT_EQ(Saves(), 0);

  // Without a request under way an answer changes nothing.
  scoring->m_requestState = kRequestIdle;
  dialog->BuildDialog(kKindSendingAccount);
  scoring->OnAnswer("1", 1);
  EXPECT_EQ(dialog->GetDialogKind(), kKindSendingAccount);
  EXPECT_EQ(gs->accountRegistered, 0);
}

// ---- Failures ----

TEST_F(WebScoring, EveryFailureShowsTheConnectionFailure) {
  struct Case {
    const char* name;
    bool account;
    // Breaks one thing just before the send; the end of the loop puts all of it back. The last
    // field is how many requests still reach the server: only the stalled one does, because there
    // the failure comes after the server has read it.
    std::function<void()> setup;
    size_t requests;
  };
  const std::vector<Case> cases = {
      {"closed port", true,
       [this] { SetBase("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/s"); }, 0},
      {"closed port, scores", false,
       [this] { SetBase("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/s"); }, 0},
      {"stalled server", true,
       [this] {
         setenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS", "300", 1);
         // The server waits 4000 ms before the reply's head while the client gives up after 300
         // ms.
         next.stallBeforeHeadMs = 4000;
       },
       1},
      {"no network module", true, [this] { world.HideNetworkEngine(true); }, 0},
      {"no network module, scores", false, [this] { world.HideNetworkEngine(true); }, 0},
      {"no scoring client", false, [this] { DropScoring(); }, 0},
      {"base address too long", true, [this] { SetBase(base + "/" + std::string(200, 'x')); },
       0},
      {"no key", false, [this] { MakeScoring(ScoringKey{}); }, 0},
      {"score text too long", false, [this] { ASSERT_EQ(world.SetLevelCount(300), RESULT_OK); }, 0},
  };
  TempFolder folder;
  StrCopy(wd->logPath, kWorldPathLength, folder.WideFile("game.log").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server keeps the requests of all cases, so only the difference belongs to this one.
    const size_t before = Requests().size();
    // A fresh reply also removes the stall that an earlier case may have set.
    next = Reply();
    next.body = "1";
    for (ProfileSlot& s : gs->profileSlots) s.storyFinished = s.scoreSent = 0;
    Finish(0, 2012, 3, 5, 9, 7, 3);
    c.setup();
    if (c.account)
      SendAccount();
    else
      SendScores();
    EXPECT_EQ(dialog->GetDialogKind(), kKindConnectionFailure);
    EXPECT_EQ(Requests().size() - before, c.requests);
    // The case without a scoring client leaves this pointer null until the end of the loop makes a
    // new one.
    if (scoring) {
      EXPECT_EQ(scoring->GetRequestState(), kRequestIdle);
    }
    EXPECT_EQ(gs->accountRegistered, 0);
    EXPECT_EQ(gs->profileSlots[0].scoreSent, 0);

    unsetenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS");
    world.HideNetworkEngine(false);
    SetBase(base);
    ASSERT_EQ(world.SetLevelCount(3), RESULT_OK);
    MakeScoring(MakeScoringKey(kTestKey));
  }
  // The failures are logged, never the texts, the password or the key.
  const std::string log = folder.Read("game.log");
  EXPECT_NE(log.find("# CWebScoring::"), std::string::npos);
  for (const char* secret : {"a b", "a%20b", kTestKey, "action=", "joe"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  wd->logPath[0] = 0;
}

TEST_F(WebScoring, WithoutAKeyAccountsStillWork) {
  MakeScoring(ScoringKey{});
  SendAccount();
  EXPECT_EQ(dialog->GetDialogKind(), kKindAccountAccepted);
  EXPECT_EQ(gs->accountRegistered, 1);
  // Filled beforehand to show that a failed build empties the buffer, so a caller cannot send what
  // it held before.
  WCHAR text[kScoreRequestLength] = u"stale";
  Finish(0, 2012, 3, 5, 9, 7, 3);
  EXPECT_EQ(scoring->BuildScoreUrl(0, text, kScoreRequestLength), RESULT_FAIL);
  EXPECT_EQ(text[0], 0);
}

// ---- Nothing sent twice ----

TEST_F(WebScoring, FinishedSlotsAreSentOnceInSlotOrder) {
  Finish(0, 2012, 3, 5, 9, 7, 3);
  Finish(2, 2013, 4, 6, 10, 8, 4);
  SendScores();
  std::vector<SeenRequest> seen = Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(QueryValue(seen[0].target, "date"), "2012-03-05_090703");
  EXPECT_EQ(QueryValue(seen[1].target, "date"), "2013-04-06_100804");
  EXPECT_EQ(dialog->GetDialogKind(), kKindScoresSent);
  EXPECT_EQ(gs->profileSlots[0].scoreSent, 1);
  EXPECT_EQ(gs->profileSlots[2].scoreSent, 1);
  // Each accepted score is saved by itself and in the order sent, so a failure on a later slot
  // does not lose the mark of an earlier one.
  EXPECT_EQ(world.calls, (std::vector<std::string>{"SaveGameProgress 0", "SaveGameProgress 2"}));

  // Every score is sent: a new pass sends nothing and ends on the online scores page.
  SendScores();
  EXPECT_EQ(Requests().size(), 2u);
  EXPECT_EQ(dialog->GetDialogKind(), kKindOnlineScores);
}

TEST_F(WebScoring, ARefusedSlotStaysUnsent) {
  Finish(0, 2012, 3, 5, 9, 7, 3);
  Finish(2, 2013, 4, 6, 10, 8, 4);
  next.body = "-1";
  SendScores();
  // The first refusal ends the pass: slot 2 is not tried, and both slots still count as unsent.
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(dialog->GetDialogKind(), kKindScoresRefused);
  EXPECT_EQ(gs->profileSlots[0].scoreSent, 0);
  EXPECT_EQ(gs->profileSlots[2].scoreSent, 0);
  EXPECT_EQ(Saves(), 0);
  EXPECT_TRUE(scoring->HasUnsentScores());
}

TEST_F(WebScoring, TheQueueComesFromTheSavedSlots) {
  world.saveProfiles = true;
  Finish(0, 2012, 3, 5, 9, 7, 3);
  Finish(2, 2013, 4, 6, 10, 8, 4);
  // Slot 2 needs a file of its own before the pass, as its refused score causes no save. Slot 0 is
  // written when its score is accepted.
  ASSERT_EQ(world.SaveProfileSlot(2), RESULT_OK);
  bodies = {"1", "-3"};
  SendScores();
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_EQ(dialog->GetDialogKind(), kKindScoresRefused);

  // The slots as their files give them again, to a new scoring client.
  for (ProfileSlot& s : gs->profileSlots) s.inUse = s.storyFinished = s.scoreSent = 0;
  ASSERT_EQ(world.OnLoadProfile(0, false), RESULT_OK);
  ASSERT_EQ(world.OnLoadProfile(2, false), RESULT_OK);
  EXPECT_EQ(gs->profileSlots[0].scoreSent, 1);
  EXPECT_EQ(gs->profileSlots[2].scoreSent, 0);
  // A new client starts with no queue from the pass above, so the one entry it gets is the slot
  // that the files show as finished and unsent.
  MakeScoring(MakeScoringKey(kTestKey));
  scoring->BuildScoreQueue();
  EXPECT_EQ(scoring->GetQueueLength(), 1u);
  EXPECT_EQ(scoring->PopScore(), 2);
  EXPECT_EQ(scoring->PopScore(), kNoScoreSlot);
}

// ---- Web steps ----

TEST_F(WebScoring, EveryRequestFollowsAFrameOfItsSendingDialog) {
  SendAccount();
  EXPECT_EQ(dialog->GetDialogKind(), kKindAccountAccepted);
  Finish(0, 2012, 3, 5, 9, 7, 3);
  Finish(1, 2013, 4, 6, 10, 8, 4);
  SendScores();
  EXPECT_EQ(dialog->GetDialogKind(), kKindScoresSent);

  ASSERT_EQ(requestFrames.size(), 3u);
  const INT sending[3] = {kKindSendingAccount, kKindSendingScores, kKindSendingScores};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int f = requestFrames[i];
    // A request in frame 0 would have no frame before it that could have drawn the sending dialog.
    ASSERT_GE(f, 1);
    EXPECT_EQ(kindsAtStart[f - 1], sending[i]) << "the frame before the request drew the sending dialog";
    EXPECT_EQ(kindsAtStart[f], sending[i]);
  }
  // Two requests in neighbouring frames would mean that the second went out without a frame in
  // between to draw the dialog for it.
  EXPECT_GT(requestFrames[2] - requestFrames[1], 1) << "the second score waits for its own frame";
}

TEST_F(WebScoring, TheStepsWaitForTheCrossFade) {
  CScreenshot* screenshot = world.GetScreenshot();
  ASSERT_NE(screenshot, nullptr);
  Finish(0, 2012, 3, 5, 9, 7, 3);
  // With the fade still showing, the step stays at 4 however many frames pass, and no request
  // leaves. Once the alpha is 0 the same steps run to their end.
  screenshot->SetAlpha(0.5f);
  dialog->BuildDialog(kKindSendScores);
  ClickFrame(kLineScoringYes);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Probe(dialog).GetWebStep(), 4u);
  EXPECT_EQ(Requests().size(), 0u);
  screenshot->SetAlpha(0.0f);
  RunSteps();
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(dialog->GetDialogKind(), kKindScoresSent);
}

TEST_F(WebScoring, BackAndValidateResetTheRequestState) {
  struct Case {
    INT kind;
    bool validate;
  };
  const Case cases[] = {{kKindSendingScores, false}, {kKindSendingAccount, false}, {kKindScoresSent, false},
                        {kKindScoresRefused, false}, {kKindScoresRefused, true},   {kKindAccountAccepted, false},
                        {kKindAccountAcceptedAgain, false}, {kKindLoginRefused, false},
                        {kKindEmailRefused, false},  {kKindConnectionFailure, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The state is set without a real request, so the loop checks only what closing each dialog
    // does to it.
    scoring->m_requestState = kRequestScore;
    dialog->BuildDialog(c.kind);
    if (c.validate)
      dialog->OnValidate();
    else
      dialog->OnBack();
    EXPECT_EQ(scoring->GetRequestState(), kRequestIdle);
  }
  // Other kinds leave a request under way alone.
  scoring->m_requestState = kRequestAccount;
  dialog->BuildDialog(kKindOptions);
  dialog->OnBack();
  EXPECT_EQ(scoring->GetRequestState(), kRequestAccount);
}

// A server that takes its time holds back no frame: the sending dialog goes on being drawn, with
// its request under way, until the answer comes; then the next score follows.
TEST_F(WebScoring, FramesGoOnWhileTheServerHoldsItsAnswer) {
  Finish(0, 2012, 3, 5, 9, 7, 3);
  Finish(1, 2013, 4, 6, 10, 8, 4);
  Finish(2, 2014, 5, 7, 11, 9, 5);
  CloseGate();
  dialog->BuildDialog(kKindSendScores);
  ClickFrame(kLineScoringYes);
  FramesUntil([this] { return Holding(); });
  ASSERT_TRUE(Holding()) << "no frame ran while the server held its answer";
  // The gate is closed, so these ten frames all run against an unanswered request. They have to
  // finish within the longest hold, or the server answers by itself.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(Holding());
  EXPECT_EQ(dialog->GetDialogKind(), kKindSendingScores);
  EXPECT_EQ(Probe(dialog).GetWebStep(), 6u);
  EXPECT_EQ(scoring->GetRequestState(), kRequestScore);
  EXPECT_EQ(gs->profileSlots[0].scoreSent, 0);

  OpenGate();
  RunSteps();
  EXPECT_EQ(dialog->GetDialogKind(), kKindScoresSent);
  EXPECT_EQ(Requests().size(), 3u);
  for (const ProfileSlot& s : gs->profileSlots) EXPECT_EQ(s.scoreSent, 1);
}

// Closing the sending dialog while the server holds its answer drops the request: the answer,
// when it comes, changes nothing.
TEST_F(WebScoring, ClosingTheSendingDialogDropsItsRequest) {
  struct Case {
    bool account;
    INT kindAfter;
  };
  const Case cases[] = {{true, kKindMainMenu}, {false, kKindOnlineScores}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account ? "account" : "scores");
    for (ProfileSlot& s : gs->profileSlots) s.storyFinished = s.scoreSent = 0;
    Finish(0, 2012, 3, 5, 9, 7, 3);
    CloseGate();
    if (c.account) {
      // The steps of SendAccount are repeated here without its RunSteps, which would wait for an
      // answer that the closed gate holds back.
      dialog->BuildDialog(kKindEmail);
      wd->lastCharacter = 13;
      Frame();
      wd->lastCharacter = 0;
    } else {
      dialog->BuildDialog(kKindSendScores);
      ClickFrame(kLineScoringYes);
    }
    FramesUntil([this] { return Holding(); });
    ASSERT_TRUE(Holding());
    dialog->OnBack();
    EXPECT_EQ(dialog->GetDialogKind(), c.kindAfter);
    EXPECT_EQ(scoring->GetRequestState(), kRequestIdle);
    EXPECT_FALSE(Probe(scoring).GetClient()->IsRequestRunning());
    // Counted before the gate opens, so the wait below ends only when the server has answered the
    // dropped request.
    const int given = AnswersGiven();
    OpenGate();
    FramesUntil([this, given] { return AnswersGiven() > given; });
    // A few more frames give a late answer the chance to be picked up before the checks; without
    // them the test could pass merely by looking too early.
    for (int i = 0; i < 5; ++i) {
      BetweenFrames();
      Frame();
    }
    EXPECT_EQ(dialog->GetDialogKind(), c.kindAfter);
    EXPECT_EQ(gs->accountRegistered, 0);
    EXPECT_EQ(gs->profileSlots[0].scoreSent, 0);
    EXPECT_EQ(Saves(), 0);
  }
}

// An account whose password could not be read back (a damaged secret store) sends nothing with an
// empty password: the password is asked for again, the account request confirms it, and the scores
// then go with it.
TEST_F(WebScoring, AnAccountWithoutItsPasswordIsAskedForItBeforeAnyScoreGoes) {
  gs->accountRegistered = 1;
  // A registered account without a password: the yes must lead to the password entry and not to
  // the sending dialog, and both request builders must refuse.
  gs->password[0] = 0;
  Finish(0, 2012, 3, 5, 9, 7, 3);
  dialog->BuildDialog(kKindSendScores);
  ClickFrame(kLineScoringYes);
  EXPECT_EQ(dialog->GetDialogKind(), kKindPassword);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Probe(dialog).GetWebStep(), 0u);
  EXPECT_EQ(scoring->SendUser(), RESULT_FAIL);
  WCHAR text[kScoreRequestLength];
  EXPECT_EQ(scoring->BuildScoreUrl(0, text, kScoreRequestLength), RESULT_FAIL);
  EXPECT_TRUE(Requests().empty());

  for (char16_t c : std::u16string(u"new pw")) {
    // An entry takes one character per frame, so each one gets a frame of its own.
    wd->lastCharacter = c;
    Frame();
  }
  // Enter stays set for two frames: the first commits the password and opens the e-mail entry, the
  // second commits the stored e-mail.
  wd->lastCharacter = 13;
  Frame();
  EXPECT_EQ(dialog->GetDialogKind(), kKindEmail);
  // The stored e-mail, as it stands.
  Frame();
  wd->lastCharacter = 0;
  EXPECT_EQ(dialog->GetDialogKind(), kKindSendingAccount);
  RunSteps();
  EXPECT_EQ(dialog->GetDialogKind(), kKindAccountAccepted);
  dialog->OnBack();
  // Closing the accepted dialog returns to the question the player came from, so the scores can go
  // with the new password.
  EXPECT_EQ(dialog->GetDialogKind(), kKindSendScores);
  ClickFrame(kLineScoringYes);
  RunSteps();
  EXPECT_EQ(dialog->GetDialogKind(), kKindScoresSent);

  const std::vector<SeenRequest> seen = Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/score.php?action=set_user&login=joe&password=new%20pw&email=j%2Bx%40y.org");
  EXPECT_EQ(QueryValue(seen[1].target, "password"), "new%20pw");
  EXPECT_EQ(gs->profileSlots[0].scoreSent, 1);
}

// The game's factory signs with the build's key (none unless the build was configured with one).
TEST_F(WebScoring, TheFactoryMakesTheClientWithTheBuildsKey) {
  // This client is not handed to the world, so the test unloads and deletes it itself.
  CWebScoring* made = GameScreenFactory()->CreateWebScoring(wd);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->Load(), RESULT_OK);
  EXPECT_NE(Probe(made).GetClient(), nullptr);
  Finish(0, 2012, 3, 5, 9, 7, 3);
  WCHAR text[kScoreRequestLength];
  const ScoringKey key = BuiltScoringKey();
  EXPECT_TRUE(key.length == 0 || key.length == kScoringKeyLength);
  // Passes in either kind of build: with a key the text is built, without one the call must fail.
  EXPECT_EQ(made->BuildScoreUrl(0, text, kScoreRequestLength), key.length ? RESULT_OK : RESULT_FAIL);
  EXPECT_EQ(made->Unload(), RESULT_OK);
  EXPECT_EQ(Probe(made).GetClient(), nullptr);
  delete made;

  EXPECT_EQ(MakeScoringKey("abcd").length, 0);
  EXPECT_EQ(MakeScoringKey("").length, 0);
  // Three bytes, E9, b and the semicolon. The literal is split so that the b is not read as part
  // of the escape, and the first byte must come out unsigned.
  const ScoringKey three = MakeScoringKey("\xE9" "b;");
  EXPECT_EQ(three.length, kScoringKeyLength);
  EXPECT_EQ(three.bytes[0], 0xE9);
}

}  // namespace
