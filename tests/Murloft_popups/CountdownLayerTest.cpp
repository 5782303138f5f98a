// The countdown layer: its block, the time text counted down in ticks, the two fades, the end of
// the time, the state rules of Start and Hide, its drawing and its profile block.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CScreenLayeredTimer.h"
#include "CStreamMemory.h"
#include "PopupsFixture.h"
#include "ScreensProbe.h"
#include "WorldAccess.h"

namespace {

// Exercises the countdown layer, CScreenLayeredTimer, in a fixture world whose font and renderer
// record what they are asked to draw. Countdown::Make builds a timer from this description; a test
// then moves it with Start, Hide and Run and reads its getters, the printed text or the recorded
// draws. One UpdateCountdown call is one tick at the fixture's default frame factor, and 30 ticks
// make a second. Profile tests save one timer and load the bytes, whole or altered, into a second
// one, so the two can be compared.
const char* const kTimer =
    "layers\n"
    "layer draw=10,20,0\n"
    "layer draw=-5,0,0\n"
    "timer text=512,40 spare=7 size=32\n";
// Two layers, as many as the block above places, so each has something to draw.
const char* const kModel = "layer a 0 0 10 10\nlayer b 0 0 10 10\n";

// Low byte first, so 2 becomes 02 00 00 00, the order in which LoadProgress reads a number back.
void AppendU32(Bytes* out, DWORD value) {
  for (int i = 0; i < 4; ++i) out->push_back(BYTE(value >> (8 * i)));
}
// Copies the bits instead of converting the value, so 0.5f goes in as 0x3F000000 and NaN or
// infinity reaches LoadProgress unchanged.
void AppendF32(Bytes* out, float value) {
  DWORD bits;
  std::memcpy(&bits, &value, 4);
  AppendU32(out, bits);
}

// Before each test, timer has read the full description and is still off; other stays empty until
// a test fills it.
class Countdown : public PopupsTest {
 protected:
  void SetUp() override {
    LoadWorld();
    font = GiveFont();
    timer = Make();
  }
  // Both timers were built on the fixture's wd, so they are unloaded and released before the base
  // TearDown runs. The null check is for the tests that never fill other.
  void TearDown() override {
    for (auto& t : {&timer, &other}) {
      if (*t) (*t)->Unload();
      t->reset();
    }
    PopupsTest::TearDown();
  }

  // Uses EXPECT because gtest's ASSERT macros need a function that returns void; a failed step is
  // reported and the timer is still handed back.
  std::unique_ptr<CScreenLayeredTimer> Make() {
    std::unique_ptr<CScreenLayeredTimer> t(new CScreenLayeredTimer(wd, 0));
    EXPECT_EQ(t->Load(), RESULT_OK);
    bytes = Raw(kTimer);
    auto stream = Stream(bytes);
    EXPECT_EQ(t->ReadReleaseData(stream.get()), RESULT_OK);
    return t;
  }

  // Drives timer unless another one is given. The result of UpdateCountdown is dropped, so a test
  // that needs kTimerRanOut has to call it directly.
  void Run(int ticks, CScreenLayeredTimer* t = nullptr) {
    for (int i = 0; i < ticks; ++i) (t ? t : timer.get())->UpdateCountdown();
  }

  // The time text the countdown prints now.
  std::u16string Shown() {
    // Earlier prints are cleared first, so a render that prints nothing gives "(nothing)" and not
    // a stale text.
    font->printed.clear();
    timer->RenderText();
    return font->printed.empty() ? u"(nothing)" : font->printed.back().text;
  }

  // Writes into a buffer larger than the block, then trims it to the stream's position, so the
  // size of the result is the exact number of bytes saved.
  Bytes Saved(CScreenLayeredTimer* t) {
    Bytes out(1024);
    CStreamMemory stream(STREAM_WRITE, static_cast<void*>(out.data()), out.size());
    EXPECT_EQ(stream.Open(), RESULT_OK);
    EXPECT_EQ(t->SaveProgress(&stream), RESULT_OK);
    out.resize(size_t(stream.Tell()));
    return out;
  }

  PrintRecordingFont* font = nullptr;
  Bytes bytes;
  std::unique_ptr<CScreenLayeredTimer> timer;
  std::unique_ptr<CScreenLayeredTimer> other;
};

TEST_F(Countdown, TheBlockGivesTheTextPointAndSize) {
  EXPECT_EQ(timer->GetTypeCode(), 0x8002u);
  EXPECT_EQ(timer->GetState(), kTimerOff);
  EXPECT_EQ(timer->GetLayerCount(), 2u);
  EXPECT_FLOAT_EQ(Probe(timer.get()).GetTextPosition().x, 512.0f);
  EXPECT_FLOAT_EQ(Probe(timer.get()).GetTextPosition().y, 40.0f);
  EXPECT_FLOAT_EQ(Probe(timer.get()).GetTextPosition().z, 0.0f);
  EXPECT_FLOAT_EQ(Probe(timer.get()).GetSpareWord(), 7.0f);
  EXPECT_FLOAT_EQ(Probe(timer.get()).GetTextSize(), 32.0f);

  other.reset(new CScreenLayeredTimer(wd, 1));
  ASSERT_EQ(other->Load(), RESULT_OK);
  // Ends after three floats, too few for the point, the spare word and the size, so the read has
  // to fail.
  Bytes cut = Raw("layers\nlayer\nf32 1 2 3\n");
  auto stream = Stream(cut);
  EXPECT_EQ(other->ReadReleaseData(stream.get()), RESULT_FAIL) << "a block cut short";
}

TEST_F(Countdown, TheTimeIsShownInMinutesAndSecondsAsItRunsDown) {
  struct Case {
    INT seconds;
    int ticks;
    const char16_t* shown;
  };
  // Part seconds are dropped: 90 s is 2700 ticks, one tick leaves 2699 / 30 = 89.97, shown as
  // 01:29, and that text holds until tick 31 leaves 2669. Minutes do not roll over into hours,
  // hence 60:00.
  const Case cases[] = {
      {90, 0, u"01:30"},   {90, 1, u"01:29"}, {90, 30, u"01:29"},
      {90, 31, u"01:28"},  {60, 3, u"00:59"},  // 59.9 seconds
      {3600, 0, u"60:00"}, {0, 0, u"00:00"},
  };
  for (const Case& c : cases) {
    timer->Start(c.seconds);
    Run(c.ticks);
    EXPECT_EQ(Shown(), c.shown) << c.seconds << " s after " << c.ticks << " ticks";
  }
}

TEST_F(Countdown, ItFadesInOverAHundredTicksAndOutOverTen) {
  timer->Start(600);
  EXPECT_EQ(timer->GetState(), kTimerFadingIn);
  Run(50);
  // Progress is 0.5 after 50 of 100 ticks, but the alpha follows a quarter sine wave, so it is
  // already about 0.7071.
  EXPECT_NEAR(timer->GetAlpha(), std::sin(0.5f * 1.5707963f), 1e-4f) << "eased";
  Run(49);
  EXPECT_EQ(timer->GetState(), kTimerFadingIn);
  // One tick more than the nominal 100, since adding a hundredth again and again in floats may
  // fall just short of 1.
  Run(2);
  EXPECT_EQ(timer->GetState(), kTimerShown);
  EXPECT_FLOAT_EQ(timer->GetFadeProgress(), 1.0f);
  EXPECT_FLOAT_EQ(timer->GetAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(timer->GetRemainingTicks(), 18000.0f - 101.0f) << "it counted while fading in";

  timer->Hide();
  EXPECT_EQ(timer->GetState(), kTimerFadingOut);
  Run(5);
  EXPECT_NEAR(timer->GetAlpha(), std::sin(0.5f * 1.5707963f), 1e-4f);
  EXPECT_FLOAT_EQ(timer->GetRemainingTicks(), 18000.0f - 101.0f) << "no count while fading out";
  // Eleven ticks in all against a nominal ten, again to leave room for float rounding.
  Run(6);
  EXPECT_EQ(timer->GetState(), kTimerOff);
  EXPECT_FLOAT_EQ(timer->GetAlpha(), 0.0f);
  EXPECT_EQ(timer->UpdateCountdown(), 0);
  EXPECT_FLOAT_EQ(timer->GetRemainingTicks(), 18000.0f - 101.0f) << "no count while off";
}

TEST_F(Countdown, TheEndIsToldOnTheTickTheTimeRunsOut) {
  timer->Start(1);
  // ASSERT stops at the first early end; the 29 calls leave one tick of the 30.
  for (int i = 1; i < 30; ++i) ASSERT_EQ(timer->UpdateCountdown(), 0) << i;
  EXPECT_EQ(timer->UpdateCountdown(), kTimerRanOut) << "tick 30";
  EXPECT_FLOAT_EQ(timer->GetRemainingTicks(), 0.0f);
  // Frames longer than a tick pass 0: the time stops at 0.
  wd->frameFactor = 7.0;
  timer->Start(1);
  // Each call now takes 7 ticks: four leave 30 - 28 = 2, and the fifth would reach -5 if the time
  // were not held at 0.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(timer->UpdateCountdown(), 0) << i;
  EXPECT_EQ(timer->UpdateCountdown(), kTimerRanOut);
  EXPECT_FLOAT_EQ(timer->GetRemainingTicks(), 0.0f);
}

TEST_F(Countdown, StartAndHideDependOnTheState) {
  struct Case {
    const char* what;
    std::function<void()> reach;
    INT afterStart;
    INT afterHide;
  };
  // Start only turns the fade round when the timer is off or fading out, and Hide leaves an off
  // timer off. Each reach brings a fresh timer into the named state.
  const Case cases[] = {
      {"off", [] {}, kTimerFadingIn, kTimerOff},
      {"fading in", [this] { timer->Start(100); }, kTimerFadingIn, kTimerFadingOut},
      {"shown",
       [this] {
         timer->Start(100);
         Run(101);
       },
       kTimerShown, kTimerFadingOut},
      {"fading out",
       [this] {
         timer->Start(100);
         timer->Hide();
       },
       kTimerFadingIn, kTimerFadingOut},
  };
  for (const Case& c : cases) {
    timer = Make();
    c.reach();
    // Progress is 1 in the shown case, so a Start that began the fade afresh would be caught here.
    const float t = timer->GetFadeProgress();
    timer->Start(20);
    EXPECT_EQ(timer->GetState(), c.afterStart) << c.what;
    EXPECT_FLOAT_EQ(timer->GetRemainingTicks(), 600.0f) << c.what;
    EXPECT_FLOAT_EQ(timer->GetFadeProgress(), t) << c.what << ": the fade goes on from where it is";
    timer = Make();
    c.reach();
    timer->Hide();
    EXPECT_EQ(timer->GetState(), c.afterHide) << c.what;
  }
  // The timer left by the last case is fading out with 100 s, or 3000 ticks; 5 s more add 150.
  timer->AddSeconds(5);
  EXPECT_FLOAT_EQ(timer->GetRemainingTicks(), 3000.0f + 150.0f) << "in any state";
}

TEST_F(Countdown, TheTimeIsPrintedCentredInTheTextColourAtLeastAtAlphaOne) {
  world.SetTextColor(0xFF123456);
  state->timerTextSize[0] = 24.0f;
  state->timerTextSize[1] = 18.0f;
  // Set to something other than 1 so that a second scaling of the timer's text size would show in
  // sx and sy.
  state->fontScale = 0.5f;
  WorldMath(wd)->Identity(AsMatrix(state->backgroundMatrix));
  WorldMath(wd)->Translate(AsMatrix(state->backgroundMatrix), 10.0f, 20.0f, 0.0f);
  for (BYTE alpha : {BYTE(0), BYTE(1), BYTE(200)}) {
    font->printed.clear();
    timer->RenderTime(125, alpha);
    ASSERT_EQ(font->printed.size(), 1u);
    const PrintedText& p = font->printed[0];
    EXPECT_EQ(p.text, u"02:05");
    EXPECT_FLOAT_EQ(p.x, 522.0f);
    // 20 from the matrix, 40 from the block and 32 / 8 = 4 make 64.
    EXPECT_FLOAT_EQ(p.y, 64.0f) << "lowered by an eighth of the size";
    EXPECT_EQ(p.flags, 3u);
    // The alpha replaces the top byte of the text colour, and 0 is raised to 1, giving 0x01123456.
    EXPECT_EQ(p.color, (alpha ? DWORD(alpha) : 1u) << 24 | 0x123456u) << int(alpha);
    EXPECT_FLOAT_EQ(p.sx, 24.0f) << "the timer size is softened already";
    EXPECT_FLOAT_EQ(p.sy, 18.0f);
  }
  // 65597 keeps only its low 16 bits, which is 61.
  timer->RenderTime(65536 + 61, 255);
  EXPECT_EQ(font->printed.back().text, u"01:01") << "seconds taken as 16 bits";
}

TEST_F(Countdown, LayersAreDrawnOnTheScreenMatrixAtTheirPlace) {
  AddModel(u"_raw.full.Win32/_timer_0", kModel);
  state->zoomStepCount = 1;
  ASSERT_EQ(timer->LoadReleaseModel(), RESULT_OK);
  EXPECT_EQ(wd->textureSizeShift, 0u);
  EXPECT_TRUE(timer->IsModelLoaded());
  WorldMath(wd)->Identity(AsMatrix(state->backgroundMatrix));
  // The matrix adds to each layer's own place: 10,20 lands at 110,220 and -5,0 at 95,200.
  WorldMath(wd)->Translate(AsMatrix(state->backgroundMatrix), 100.0f, 200.0f, 0.0f);
  r->recordPlacements = true;
  r->ClearCalls();
  timer->RenderValue(10, 0x80);
  std::vector<std::string> draws = TakeDraws();
  // The layers, then the font's own mesh for the text.
  draws.resize(2);
  EXPECT_EQ(draws, (std::vector<std::string>{
                       "Place 0 of 0x28010/0x20C29 at 110 220 0 scale 1 1 color 0x80FFFFFF",
                       "Place 1 of 0x28010/0x20C29 at 95 200 0 scale 1 1 color 0x80FFFFFF",
                   }));
  EXPECT_EQ(font->printed.back().text, u"00:10");
  timer->Start(10);
  Run(50);
  timer->RenderCountdown();
  // 0.7071 x 255 is 180.3, cut to 180, which is 0xB4.
  EXPECT_EQ(TakeDraws()[0], "Place 0 of 0x28010/0x20C29 at 110 220 0 scale 1 1 color 0xB4FFFFFF")
      << "the eased alpha, 0.7071 of 255";
  EXPECT_EQ(timer->UnloadReleaseModel(), RESULT_OK);
  EXPECT_FALSE(timer->IsModelLoaded());
}

TEST_F(Countdown, TheProfileBlockComesBackAndBadValuesAreTamed) {
  timer->Start(90);
  Run(20);
  const Bytes saved = Saved(timer.get());
  // A leading 4 bytes, 8 for each of the two layers, and a 12-byte tail of fade progress, state
  // and remaining ticks.
  EXPECT_EQ(saved.size(), 4u + 2 * 8 + 12);
  other = Make();
  auto stream = Stream(saved);
  ASSERT_EQ(other->LoadProgress(stream.get(), 0), RESULT_OK);
  EXPECT_EQ(other->GetState(), kTimerFadingIn);
  EXPECT_FLOAT_EQ(other->GetFadeProgress(), timer->GetFadeProgress());
  EXPECT_FLOAT_EQ(other->GetRemainingTicks(), 2680.0f);

  struct Bad {
    float t;
    INT state;
    float ticks;
    float expectedT;
    INT expectedState;
    float expectedTicks;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Progress is held to 0..1 with NaN as 0, an unknown state becomes off, and negative, NaN or
  // infinite ticks become 0. The plain numbers 0, 2 and 3 also pin the saved values of the states,
  // so renumbering them would break existing profiles.
  const Bad cases[] = {
      {0.5f, 7, 100.0f, 0.5f, kTimerOff, 100.0f},     {0.5f, -1, -5.0f, 0.5f, kTimerOff, 0.0f},
      {nan, 0, nan, 0.0f, kTimerShown, 0.0f},         {3.0f, 3, inf, 1.0f, kTimerFadingOut, 0.0f},
      {-2.0f, 2, 30.0f, 0.0f, kTimerFadingIn, 30.0f},
  };
  for (const Bad& c : cases) {
    // Keeps the valid head and layers and replaces only the 12-byte tail.
    Bytes block(saved.begin(), saved.end() - 12);
    AppendF32(&block, c.t);
    AppendU32(&block, DWORD(c.state));
    AppendF32(&block, c.ticks);
    other = Make();
    auto s = Stream(block);
    ASSERT_EQ(other->LoadProgress(s.get(), 0), RESULT_OK);
    EXPECT_FLOAT_EQ(other->GetFadeProgress(), c.expectedT);
    EXPECT_EQ(other->GetState(), c.expectedState);
    EXPECT_FLOAT_EQ(other->GetRemainingTicks(), c.expectedTicks);
  }

  // A count far beyond any whole number of seconds still prints (the sanitizer build would stop
  // on the conversion).
  {
    Bytes block(saved.begin(), saved.end() - 12);
    AppendF32(&block, 1.0f);
    AppendU32(&block, DWORD(kTimerShown));
    // Finite, so the infinity case above does not cover it.
    AppendF32(&block, 1e20f);
    other = Make();
    auto huge = Stream(block);
    ASSERT_EQ(other->LoadProgress(huge.get(), 0), RESULT_OK);
    font->printed.clear();
    other->RenderText();
    EXPECT_EQ(font->printed.size(), 1u);
  }

  // Cut short: nothing changes, the layers neither.
  Bytes cut(saved.begin(), saved.end() - 1);
  other = Make();
  // A mark that would be overwritten if the layers were applied before the missing last byte was
  // noticed.
  other->GetLayer(0)->flags = 0x55;
  auto s = Stream(cut);
  EXPECT_EQ(other->LoadProgress(s.get(), 0), RESULT_FAIL);
  EXPECT_EQ(other->GetLayer(0)->flags, 0x55u);
  EXPECT_EQ(other->GetState(), kTimerOff);
}

}  // namespace
