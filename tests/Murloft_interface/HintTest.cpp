// The hint dial and its sprite, the stars' picture and both sounds: the recharge over f32 ticks,
// clicks strictly inside the dial, the sprite's phases, the profile block, the raw files' sound
// records, and the sounds heard on a pumped sound device.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "C3DContainerText.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "CAudioObject.h"
#include "CHint.h"
#include "CStars.h"
#include "CStreamMemory.h"
#include "InterfaceFixture.h"
#include "InterfaceProbe.h"

namespace {

// Single precision on purpose: the sprite test adds up its expected angle in float steps, and a
// double here would round each wrap differently.
constexpr float kTwoPi = 6.28318531f;

// Builds a profile block by hand, so the tests do not rely on SaveState for their input: one byte
// for the enabled flag, the elapsed time as four bytes, the count as two, both low byte first.
// Block(1, 300.0f, 4) gives 01 00 00 96 43 04 00, since 300.0f has the bits 0x43960000.
std::vector<BYTE> Block(BYTE enabled, float elapsed, WORD count) {
  std::vector<BYTE> b(kHintStateSize);
  b[0] = enabled;
  DWORD bits;
  // Copying the bits keeps a NaN or an infinity exactly as given, which the cases with bad values
  // need.
  std::memcpy(&bits, &elapsed, 4);
  for (int i = 0; i < 4; ++i) b[1 + i] = BYTE(bits >> (8 * i));
  b[5] = BYTE(count);
  b[6] = BYTE(count >> 8);
  return b;
}

// Updates of f32 steps of speed, from 0, until the sum passes 1 (or from 1 until it falls below 0).
int StepsUp(float speed) {
  int n = 0;
  // The limit is tested before each addition, so the step that passes 1 is counted. Rounding
  // matters: ten additions of 0.1f give about 1.0000001, so the result is 10, where exact tenths
  // would stop at 1 and need an eleventh.
  for (float p = 0.0f; !(p > 1.0f); p += speed) ++n;
  return n;
}
// The mirror of StepsUp, with its own rounding: ten steps of 0.1f from 1 end just below 0 and give
// 10, while steps of 0.01f take 101.
int StepsDown(float speed) {
  int n = 0;
  for (float p = 1.0f; !(p < 0.0f); p -= speed) ++n;
  return n;
}

// Holds the hint under test. It stays null until Make, or the test itself after LoadWorld, creates
// it, so the helpers below that use it must come after that.
class Hint : public InterfaceTest {
 protected:
  // Only the pictures are registered here. The world is left to Make or LoadWorld, because each
  // test chooses its own settings and audio before loading.
  void SetUp() override {
    TextureBlocks::Add(u"timer.png");
    TextureBlocks::Add(u"hint.png");
    TextureBlocks::Add(u"stars.png");
  }
  // The hint goes first, while the world and renderer it was built on still exist; the base class
  // deletes the world. The null check covers tests that build no hint here, such as the one for
  // the stars.
  void TearDown() override {
    if (hint) hint->Unload();
    hint.reset();
    InterfaceTest::TearDown();
  }
  // The first text becomes the external parameters, the second the game settings. A world must not
  // be standing already, since LoadWorld overwrites the pointer to it.
  void Make(const std::string& external = "", const std::string& game = "", bool withAudio = false) {
    InterfaceOptions o;
    o.externalParameters = external;
    o.gameSettings = game;
    o.audio = withAudio;
    // The position in this list is the sound's index: 0 is click.wav, 1 is hint.wav, 2 is a listed
    // name for which the fixture writes no file.
    if (withAudio) o.sounds = {"click.wav", "hint.wav", "missing.wav"};
    LoadWorld(o);
    hint.reset(new CHint(wd));
    ASSERT_EQ(hint->Load(), RESULT_OK);
  }
  // Feeds the bytes to LoadState through a stream that lives only for this call. Tests of refused
  // blocks pass the failure they expect.
  void LoadBlock(const std::vector<BYTE>& bytes, HRESULT expected = RESULT_OK) {
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size());
    ASSERT_EQ(stream.Open(), RESULT_OK);
    EXPECT_EQ(hint->LoadState(&stream, 101), expected);
  }
  // Puts the pointer's press and current points.
  void Pointer(float pressX, float pressY, float x, float y) {
    // A click depends on both points, so they are set separately: a test can press in one place
    // and release in another.
    wd->pressPosition[0] = pressX;
    wd->pressPosition[1] = pressY;
    wd->pointerPosition[0] = x;
    wd->pointerPosition[1] = y;
  }
  // The dial group drawn by RenderTimer.
  int DrawnFrame() {
    // Draws left from earlier calls are thrown away first, so the first entry read below comes
    // from this RenderTimer.
    TakeDraws();
    hint->RenderTimer(0.0f);
    std::vector<std::string> draws = TakeDraws();
    if (draws.empty()) return -1;
    // The group is the first number after the name, and the conversion stops at the next space:
    // "DrawPrimitives 14 56 2 0 1" gives 14. With no draw at all the result is -1, which is no
    // valid group.
    return std::stoi(draws[0].substr(std::string("DrawPrimitives ").size()));
  }

  std::unique_ptr<CHint> hint;
};

TEST_F(Hint, LoadBuildsTheDialTheSpriteAndTheCountTextFromTheSettings) {
  Make("[HINT]\nHINT_MAX_COUNT = 5\nHINT_MIN_STAR = 8\nHINT_START_COUNT = 3\nTIMER_CHARGE_SECONDS = 2\n",
       "[HINT]\nTIMER_WIDTH = 80\nTIMER_POS_X = 40\nTIMER_POS_Y = 700\nHINT_WIDTH = 128\n");
  EXPECT_EQ(hint->GetMaxCount(), 5);
  EXPECT_EQ(hint->GetMinStar(), 4) << "lowered to max count - 1";
  EXPECT_EQ(Probe(hint.get()).GetStartCount(), 3);
  // Durations are kept in ticks at 30 per second: 2 seconds make 60.
  EXPECT_FLOAT_EQ(hint->GetChargeDuration(), 60.0f);
  EXPECT_FLOAT_EQ(hint->GetDialHalfWidth(), 40.0f);
  EXPECT_FLOAT_EQ(hint->GetDialPosition()[0], 40.0f);
  EXPECT_FLOAT_EQ(hint->GetDialPosition()[1], 700.0f);
  EXPECT_FLOAT_EQ(Probe(hint.get()).GetCountTextPosition()[0], 40.0f)
      << "the text stands on the dial by default";
  EXPECT_FLOAT_EQ(Probe(hint.get()).GetCountTextPosition()[1], 700.0f);
  // The start count of 3 is not the stock yet. The stock keeps its marker until a profile block is
  // loaded, and LoadState then puts the start count in its place.
  EXPECT_EQ(hint->GetCount(), kHintCountNotSet);
  EXPECT_TRUE(hint->IsEnabled());

  C3DObject* dial = Probe(hint.get()).GetDialMesh();
  ASSERT_NE(dial, nullptr);
  // Groups 0 to 14 are the stages of the charge; group 15 is the picture of a disabled dial.
  ASSERT_EQ(dial->GetGroupCount(), 16u);
  // Frame k shows cell k of the 4 x 4 sheet, row by row.
  for (UINT k : {0u, 5u, 14u, 15u}) {
    Vector2 low, high;
    ASSERT_EQ(dial->GetGroupTexCoordBounds(k, &low, &high), RESULT_OK);
    // For k = 14 the column is 14 % 4 = 2 and the row 14 / 4 = 3, so the cell spans 0.5 to 0.75
    // across and 0.75 to 1 down.
    EXPECT_FLOAT_EQ(low.x, float(k % 4) / 4.0f);
    EXPECT_FLOAT_EQ(low.y, float(k / 4) / 4.0f);
    EXPECT_FLOAT_EQ(high.x, float(k % 4 + 1) / 4.0f);
    EXPECT_FLOAT_EQ(high.y, float(k / 4 + 1) / 4.0f);
    Vector3 corner;
    // Each group has four vertices of its own, so vertex 4k is the first corner of frame k. It is
    // the same for the frames checked: they differ in their picture, not their place.
    dial->GetPosition(&corner, 4 * k);
    EXPECT_FLOAT_EQ(corner.x, -40.0f);
    EXPECT_FLOAT_EQ(corner.y, -40.0f);
  }
  EXPECT_EQ(std::u16string(dial->GetTexture(0, 0)->GetName()), u"timer.png");
  C3DObject* sprite = Probe(hint.get()).GetSpriteMesh();
  ASSERT_NE(sprite, nullptr);
  Vector3 corner;
  sprite->GetPosition(&corner, 3);
  EXPECT_FLOAT_EQ(corner.x, 64.0f) << "HINT_WIDTH, not scaled";
  EXPECT_EQ(std::u16string(sprite->GetTexture(0, 0)->GetName()), u"hint.png");
  ASSERT_NE(Probe(hint.get()).GetCountText(), nullptr);
}

TEST_F(Hint, PlacesFollowTheUniformAndVerticalScales) {
  InterfaceOptions o;
  LoadWorld(o);
  // Set before the hint is built and loaded, so that its places are worked out from these scales.
  // scaleX stays 1, which shows that the horizontal place follows meanScale instead.
  state->meanScale = 0.5f;
  state->scaleY = 0.25f;
  hint.reset(new CHint(wd));
  ASSERT_EQ(hint->Load(), RESULT_OK);
  // From the unscaled half-width 32 and centre (30, 736): 32 x 0.5 = 16, 30 x 0.5 = 15 and 736 x
  // 0.25 = 184.
  EXPECT_FLOAT_EQ(hint->GetDialHalfWidth(), 16.0f);
  EXPECT_FLOAT_EQ(hint->GetDialPosition()[0], 15.0f);
  EXPECT_FLOAT_EQ(hint->GetDialPosition()[1], 184.0f);
}

TEST_F(Hint, AMissingPictureFailsTheLoad) {
  LoadWorld();
  // timer.png stays registered, so it is the sprite's picture alone that makes the load fail.
  TextureBlocks::Blocks().erase(u"hint.png");
  CHint failing(wd);
  EXPECT_EQ(failing.Load(), RESULT_FAIL);
}

TEST_F(Hint, TheDialGoesThroughItsFramesOverTheChargeAndShowsFifteenWhenDisabled) {
  Make();
  // The stock of 3 matters: with a count of 0 the dial would stay at its first frame.
  LoadBlock(Block(1, 0.0f, 3));
  std::vector<int> frames;
  for (int tick = 1; tick <= 300; ++tick) {
    hint->UpdateTimer();
    frames.push_back(hint->GetDialFrame());
  }
  // The frame must not go back, and the next loop checks that none of the fifteen is skipped.
  // Index i holds the frame after tick i + 1.
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i], frames[i - 1]);
  for (int f = 0; f <= 14; ++f) EXPECT_NE(std::find(frames.begin(), frames.end(), f), frames.end()) << f;
  // The frames fit elapsed x 14 / charge, cut to a whole number: 299 of 300 ticks give 13.95,
  // hence 13, and the full charge gives 14.
  EXPECT_EQ(frames[298], 13) << "not full before the 300th tick";
  EXPECT_EQ(frames[299], 14);
  for (int i = 0; i < 50; ++i) hint->UpdateTimer();
  EXPECT_EQ(hint->GetDialFrame(), 14);
  EXPECT_FLOAT_EQ(hint->GetElapsed(), 300.0f) << "held at the charge";
  EXPECT_EQ(DrawnFrame(), 14);

  hint->SetEnabled(false);
  EXPECT_EQ(DrawnFrame(), 15);
  hint->ResetTimer();
  hint->UpdateTimer();
  EXPECT_EQ(hint->GetElapsed(), 0.0f) << "a disabled dial does not recharge";
  hint->SetEnabled(true);

  // Without a stock the dial does not recharge either.
  LoadBlock(Block(1, 0.0f, 0));
  hint->UpdateTimer();
  EXPECT_EQ(hint->GetElapsed(), 0.0f);
  hint->FillTimer();
  EXPECT_EQ(hint->GetDialFrame(), 0) << "FillTimer needs a stock";
  LoadBlock(Block(1, 0.0f, 1));
  hint->FillTimer();
  EXPECT_EQ(hint->GetDialFrame(), 14);
  EXPECT_FLOAT_EQ(hint->GetElapsed(), 300.0f);
}

TEST_F(Hint, AChargeThatIsNotAPositiveTimeFillsTheDialAtOnce) {
  for (const char* charge : {"0", "-4", "nan", "inf"}) {
    SCOPED_TRACE(charge);
    Make(std::string("[HINT]\nTIMER_CHARGE_SECONDS = ") + charge + "\n");
    EXPECT_EQ(hint->GetChargeDuration(), 0.0f);
    // An elapsed time of 50 lies past a charge of 0, so it comes back as 0; the dial is full all
    // the same.
    LoadBlock(Block(1, 50.0f, 2));
    EXPECT_EQ(hint->GetElapsed(), 0.0f);
    EXPECT_EQ(hint->GetDialFrame(), 14);
    hint->ResetTimer();
    hint->UpdateTimer();
    EXPECT_EQ(hint->GetDialFrame(), 14);
    EXPECT_EQ(DrawnFrame(), 14);
    // Each pass needs a fresh world. TearDown also clears the texture blocks, so SetUp has to
    // register them again before the next Make. After the last pass the framework's own TearDown
    // finds no world and no hint, which both versions of it accept.
    TearDown();
    SetUp();
  }
}

TEST_F(Hint, AClickIsTakenOnlyStrictlyInsideAFullDialWithAStock) {
  // With full set, the dial is charged before the click. countAfter shows that a refused click
  // costs nothing.
  struct Case {
    const char* name;
    float pressX, pressY, x, y;
    bool developer, full, enabled;
    WORD count;
    HRESULT result;
    WORD countAfter;
  };
  // The dial: centre (30, 736), half-width 32.
  const Case cases[] = {
      {"inside", 30, 736, 40, 750, false, true, true, 3, RESULT_OK, 2},
      {"pressed outside, released inside", 100, 736, 30, 736, false, true, true, 3, RESULT_FAIL, 3},
      {"pressed inside, released outside", 30, 736, 30, 700, false, true, true, 3, RESULT_FAIL, 3},
      {"on the edge", 62, 736, 62, 736, false, true, true, 3, RESULT_FAIL, 3},
      {"just inside the edge", 61.9f, 767.9f, 61.9f, 767.9f, false, true, true, 3, RESULT_OK, 2},
      {"not full", 30, 736, 30, 736, false, false, true, 3, RESULT_FAIL, 3},
      {"no stock", 30, 736, 30, 736, false, true, true, 0, RESULT_FAIL, 0},
      {"disabled", 30, 736, 30, 736, false, true, false, 3, RESULT_FAIL, 3},
      {"developer, not full", 30, 736, 30, 736, true, false, true, 3, RESULT_OK, 2},
      {"developer, no stock", 30, 736, 30, 736, true, false, true, 0, RESULT_OK, 0},
      {"developer, outside", 0, 0, 0, 0, true, true, true, 3, RESULT_FAIL, 3},
  };
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One hint serves all the cases, so each starts by loading its own flag, empty dial and stock;
    // nothing carries over from the case before.
    LoadBlock(Block(c.enabled, 0.0f, c.count));
    if (c.full) hint->FillTimer();
    // FillTimer does nothing without a stock, so a full dial with none left has to come from a
    // block that already holds the whole charge.
    if (c.full && c.count == 0) LoadBlock(Block(c.enabled, 300.0f, 0));
    state->developer = c.developer;
    // The dial reaches from -2 to 62 across and from 704 to 768 down. So x = 62 is on the edge and
    // refused, (61.9, 767.9) is taken, and a release at y = 700 is outside.
    Pointer(c.pressX, c.pressY, c.x, c.y);
    const BYTE frameBefore = hint->GetDialFrame();
    EXPECT_EQ(hint->OnClick(), c.result);
    // A developer's click with no stock succeeds and leaves 0; subtracting one from an unsigned
    // count would wrap it to 65535.
    EXPECT_EQ(hint->GetCount(), c.countAfter);
    if (c.result == RESULT_OK) {
      EXPECT_EQ(hint->GetDialFrame(), 0);
      EXPECT_EQ(hint->GetElapsed(), 0.0f);
    } else {
      EXPECT_EQ(hint->GetDialFrame(), frameBefore);
    }
  }
}

TEST_F(Hint, TheCountTextFollowsTheStock) {
  Make();
  state->gameTextSize[0] = 18.0f;
  state->gameTextSize[1] = 22.0f;
  state->gameTextColor = 0xFF112233;
  // The text settings changed after Make had loaded the first hint, so a second one is loaded to
  // take them up.
  hint.reset(new CHint(wd));
  ASSERT_EQ(hint->Load(), RESULT_OK);
  LoadBlock(Block(1, 0.0f, 7));
  // From the loaded 7 this gives 8; adding 5 more would make 13, which is held at the default
  // maximum of 9.
  hint->AddHints(1);
  EXPECT_EQ(hint->GetCount(), 8);
  hint->AddHints(5);
  EXPECT_EQ(hint->GetCount(), 9) << "at most HINT_MAX_COUNT";
  font->printed.clear();
  hint->RenderTimer(0.0f);
  ASSERT_EQ(font->printed.size(), 1u);
  const PrintedText& p = font->printed[0];
  EXPECT_EQ(p.text, u"9");
  EXPECT_FLOAT_EQ(p.x, 30.0f);
  EXPECT_FLOAT_EQ(p.y, 736.0f);
  EXPECT_EQ(p.flags, 0x103u) << "centred on its place, with the outline pass";
  EXPECT_EQ(p.color, 0xFF112233u);
  EXPECT_FLOAT_EQ(p.sx, 18.0f);
  EXPECT_FLOAT_EQ(p.sy, 22.0f);

  // A tutorial page draws both centred horizontally at its height.
  font->printed.clear();
  TakeDraws();
  // A height of 0 means the dial's own place. Any other value here replaces its y, and x becomes
  // half the screen width, 1024 / 2 = 512.
  hint->RenderTimer(300.0f);
  ASSERT_EQ(font->printed.size(), 1u);
  EXPECT_FLOAT_EQ(font->printed[0].x, 512.0f);
  EXPECT_FLOAT_EQ(font->printed[0].y, 300.0f);
  EXPECT_EQ(Probe(hint.get()).GetDialMesh()->GetMatrix()->m[12], 512.0f);
  TakeDraws();
  // The stages drawn are groups 6, 10 and 14. The second number in each call is four times the
  // group, where its vertices start.
  hint->RenderTimerStages(100.0f);
  EXPECT_EQ(TakeDraws(), (std::vector<std::string>{"DrawPrimitives 6 24 2 0 1", "DrawPrimitives 10 40 2 0 1",
                                                   "DrawPrimitives 14 56 2 0 1"}));
}

TEST_F(Hint, TheSpriteFadesInShowsAndFadesOutInF32Steps) {
  Make();
  const float point[3] = {200.0f, 300.0f, 0.0f};
  // Elements 0, 5, 10 and 15 are the diagonal, so this is the identity and the sprite's place can
  // be checked directly against the point.
  for (int i = 0; i < 16; ++i) state->sceneMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
  state->viewOffset[0] = 0.5f;
  state->viewOffset[1] = -0.5f;
  hint->ShowHint(point, 10.0f, 20.0f, true);
  EXPECT_TRUE(hint->IsSpriteOnTop());
  // ShowHint runs the first update itself.
  int fadeIn = 1;
  while (Probe(hint.get()).GetSpriteState() == HintSpriteState::kFadeIn) {
    // Alpha is the top byte of the colour and is cut, not rounded: a progress of 0.1 gives 25.5,
    // stored as 25.
    EXPECT_EQ(Probe(hint.get()).GetSpriteMesh()->GetColor() >> 24,
              DWORD(Probe(hint.get()).GetSpriteProgress() * 255.0f));
    hint->UpdateSprite();
    ++fadeIn;
  }
  // Ten updates, counting the one inside ShowHint. An update that changes the phase is counted in
  // the phase it ends.
  EXPECT_EQ(fadeIn, StepsUp(0.1f));
  EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kShown);
  EXPECT_EQ(Probe(hint.get()).GetSpriteMesh()->GetColor() >> 24, 255u);
  int shown = 0;
  while (Probe(hint.get()).GetSpriteState() == HintSpriteState::kShown) {
    hint->UpdateSprite();
    ++shown;
  }
  EXPECT_EQ(shown, 101) << "a 100-tick wait of 0.01 steps ends on update 101";
  EXPECT_EQ(shown, StepsDown(0.01f));
  EXPECT_EQ(Probe(hint.get()).GetSpriteMesh()->GetColor() >> 24, 255u)
      << "the shown phase leaves the alpha";
  int fadeOut = 0;
  while (Probe(hint.get()).GetSpriteState() == HintSpriteState::kFadeOut) {
    hint->UpdateSprite();
    ++fadeOut;
  }
  EXPECT_EQ(fadeOut, StepsDown(0.1f));
  EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kIdle);
  EXPECT_EQ(Probe(hint.get()).GetSpriteMesh()->GetColor() >> 24, 0u);

  // It turned a tenth of a radian per tick, kept within [0, 2 pi).
  const int ticks = fadeIn + shown + fadeOut;
  // The angle is replayed tick by tick so that it gathers the same rounding. The 10 + 101 + 10 =
  // 121 ticks turn it back by 12.1 radians, and two wraps of 2 pi leave about 0.47.
  float expected = 0.0f;
  for (int i = 0; i < ticks; ++i) {
    expected -= 0.1f;
    while (expected < 0.0f) expected += kTwoPi;
  }
  EXPECT_FLOAT_EQ(Probe(hint.get()).GetSpriteAngle(), expected);
  EXPECT_GE(Probe(hint.get()).GetSpriteAngle(), 0.0f);
  EXPECT_LT(Probe(hint.get()).GetSpriteAngle(), kTwoPi);
  // Placed in the scene's camera (identity here) with its parallax.
  const Matrix4* m = Probe(hint.get()).GetSpriteMesh()->GetMatrix();
  // The parallax is the view offset times the two depths given to ShowHint: 200 + 0.5 x 10 = 205
  // and 300 - 0.5 x 20 = 290.
  EXPECT_FLOAT_EQ(m->m[12], 205.0f);
  EXPECT_FLOAT_EQ(m->m[13], 290.0f);

  // Idle: nothing is drawn and nothing turns.
  TakeDraws();
  hint->RenderSprite();
  EXPECT_TRUE(TakeDraws().empty());
  hint->UpdateSprite();
  EXPECT_FLOAT_EQ(Probe(hint.get()).GetSpriteAngle(), expected);
}

TEST_F(Hint, HideFadesOutAndStopEndsAtOnce) {
  Make();
  const float point[3] = {0.0f, 0.0f, 0.0f};
  // The second pass calls ShowHint while the sprite is still fading out, so it also shows that a
  // new hint restarts from there.
  for (HintSpriteState phase : {HintSpriteState::kFadeIn, HintSpriteState::kShown}) {
    hint->ShowHint(point, 0.0f, 0.0f, false);
    while (phase == HintSpriteState::kShown && Probe(hint.get()).GetSpriteState() == HintSpriteState::kFadeIn)
      hint->UpdateSprite();
    ASSERT_EQ(Probe(hint.get()).GetSpriteState(), phase);
    hint->HideHint();
    EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kFadeOut);
    // The fade-out begins at full progress even when the fade-in was cut short after its first
    // update.
    EXPECT_EQ(Probe(hint.get()).GetSpriteProgress(), 1.0f);
    hint->HideHint();
    EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kFadeOut);
  }
  TakeDraws();
  hint->RenderSprite();
  EXPECT_EQ(TakeDraws().size(), 1u);
  hint->StopHint();
  EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kIdle);
  EXPECT_EQ(Probe(hint.get()).GetSpriteProgress(), 0.0f);
  // Hiding an idle sprite must not start a fade-out.
  hint->HideHint();
  EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kIdle);
}

TEST_F(Hint, ShowHintRestartsTheDial) {
  Make();
  // The dial starts full, so the 0 below can only come from ShowHint.
  LoadBlock(Block(1, 300.0f, 4));
  const float point[3] = {1.0f, 2.0f, 3.0f};
  hint->ShowHint(point, 0.0f, 0.0f, false);
  EXPECT_EQ(hint->GetElapsed(), 0.0f);
  hint->UpdateTimer();
  EXPECT_EQ(hint->GetDialFrame(), 0);
}

TEST_F(Hint, TheProfileBlockRoundTripsAndBadValuesAreMended) {
  Make("[HINT]\nHINT_MAX_COUNT = 6\nHINT_START_COUNT = 4\n");
  LoadBlock(Block(0, 150.0f, 5));
  EXPECT_FALSE(hint->IsEnabled());
  // 150 of 300 ticks is half the charge: 14 x 0.5 = 7. The frame is worked out from the block
  // although the dial is disabled.
  EXPECT_EQ(hint->GetDialFrame(), 7);
  // Larger than the block, so that Tell shows exactly how much SaveState wrote.
  BYTE out[16] = {};
  CStreamMemory stream(STREAM_WRITE, out, sizeof out);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  ASSERT_EQ(hint->SaveState(&stream), RESULT_OK);
  EXPECT_EQ(stream.Tell(), LONG(kHintStateSize));
  EXPECT_EQ(std::vector<BYTE>(out, out + kHintStateSize), Block(0, 150.0f, 5));

  struct Case {
    const char* name;
    float elapsed;
    WORD count;
    float elapsedAfter;
    WORD countAfter;
    BYTE frameAfter;
  };
  // The settings above give a maximum of 6 and a start count of 4. An infinite elapsed time goes
  // to 0, unlike 1e9, which is finite and is held at the charge of 300.
  const Case cases[] = {
      {"not set: the start count", 0.0f, kHintCountNotSet, 0.0f, 4, 0},
      {"above the maximum", 0.0f, 7, 0.0f, 6, 0},
      {"elapsed past the charge", 1e9f, 2, 300.0f, 2, 14},
      {"negative elapsed", -5.0f, 2, 0.0f, 2, 0},
      {"elapsed not a number", std::nanf(""), 2, 0.0f, 2, 0},
      {"elapsed infinite", INFINITY, 2, 0.0f, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadBlock(Block(1, c.elapsed, c.count));
    EXPECT_EQ(hint->GetElapsed(), c.elapsedAfter);
    EXPECT_EQ(hint->GetCount(), c.countAfter);
    EXPECT_EQ(hint->GetDialFrame(), c.frameAfter);
  }

  // A short block changes nothing.
  LoadBlock(Block(1, 60.0f, 3));
  // All three values differ from those just loaded, so a block taken in part would show in one of
  // the checks below.
  std::vector<BYTE> shortBlock = Block(0, 200.0f, 1);
  shortBlock.pop_back();
  LoadBlock(shortBlock, RESULT_FAIL);
  EXPECT_TRUE(hint->IsEnabled());
  EXPECT_EQ(hint->GetElapsed(), 60.0f);
  EXPECT_EQ(hint->GetCount(), 3);
  EXPECT_EQ(hint->LoadState(nullptr), RESULT_FAIL);

  // A full stream refuses the block.
  BYTE small[6];
  CStreamMemory full(STREAM_WRITE, small, sizeof small);
  ASSERT_EQ(full.Open(), RESULT_OK);
  EXPECT_EQ(hint->SaveState(&full), RESULT_FAIL);
}

TEST_F(Hint, TheRawFilesGiveTheSoundIndices) {
  Make();
  CStars stars(wd);
  // The index is the first two bytes, low byte first: 34 12 is 0x1234. The other two are part of
  // the record but do not reach the index.
  const BYTE record[4] = {0x34, 0x12, 0xAA, 0xBB};
  // The whole record comes first, so the short one has an index to spoil: afterwards both must
  // still hold 0x1234, and the refused stream must stand at its start.
  for (size_t size : {size_t(4), size_t(3)}) {
    CStreamMemory a(STREAM_READ, static_cast<const void*>(record), size);
    CStreamMemory b(STREAM_READ, static_cast<const void*>(record), size);
    ASSERT_EQ(a.Open(), RESULT_OK);
    ASSERT_EQ(b.Open(), RESULT_OK);
    const HRESULT expected = size == 4 ? RESULT_OK : RESULT_FAIL;
    EXPECT_EQ(hint->ReadState(&a), expected);
    EXPECT_EQ(stars.ReadState(&b), expected);
    EXPECT_EQ(a.Tell(), LONG(size == 4 ? 4 : 0));
  }
  EXPECT_EQ(hint->GetSoundIndex(), 0x1234);
  EXPECT_EQ(stars.GetSoundIndex(), 0x1234);
}

TEST_F(Hint, StarsAreAQuadOfTheSheetsLowerLeftQuarter) {
  InterfaceOptions o;
  o.externalParameters = "[HINT]\nSTARS_WIDTH = 40\n";
  LoadWorld(o);
  CStars stars(wd);
  ASSERT_EQ(stars.Load(), RESULT_OK);
  EXPECT_FLOAT_EQ(Probe(&stars).GetHalfWidth(), 20.0f);
  // The half-width is 40 / 2 = 20, and the half-diagonal is the root of 20 x 20 + 20 x 20 = 800.
  EXPECT_FLOAT_EQ(Probe(&stars).GetHalfDiagonal(), std::sqrt(800.0f));
  C3DObject* quad = stars.GetQuad();
  ASSERT_NE(quad, nullptr);
  Vector2 low, high;
  ASSERT_EQ(quad->GetGroupTexCoordBounds(0, &low, &high), RESULT_OK);
  EXPECT_EQ(low.x, 0.0f);
  // Texture v grows downwards, so 0.5 to 1 is the lower half.
  EXPECT_EQ(low.y, 0.5f);
  EXPECT_EQ(high.x, 0.5f);
  EXPECT_EQ(high.y, 1.0f);
  EXPECT_EQ(std::u16string(quad->GetTexture(0, 0)->GetName()), u"stars.png");
  EXPECT_EQ(stars.Unload(), RESULT_OK);
  EXPECT_EQ(stars.GetQuad(), nullptr);
  // Erased only after Unload, so the second Load has to look the picture up again and fails.
  TextureBlocks::Blocks().erase(u"stars.png");
  EXPECT_EQ(stars.Load(), RESULT_FAIL);
}

// ---- sounds on the pumped device ----

TEST_F(Hint, ShowHintIsHeardOnceAndPlaySoundOnlyLoads) {
  Make("", "", true);
  // Index 1 is hint.wav in the list made by Make. Choosing 1 rather than 0 lets the last check
  // tell its own sound from the first one.
  const BYTE record[4] = {1, 0, 0, 0};
  CStreamMemory raw(STREAM_READ, static_cast<const void*>(record), 4);
  ASSERT_EQ(raw.Open(), RESULT_OK);
  ASSERT_EQ(hint->ReadState(&raw), RESULT_OK);

  // PlaySound leaves the sound loaded but not playing; the silent mix proves it. ShowHint is what
  // starts it.
  EXPECT_EQ(hint->PlaySound(), RESULT_OK);
  EXPECT_EQ(sounds->GetState(1), kSoundWanted);
  EXPECT_FALSE(sounds->GetSound(1)->IsPlaying());
  EXPECT_TRUE(Silent(Mix(1024)));

  const float point[3] = {0.0f, 0.0f, 0.0f};
  hint->ShowHint(point, 0.0f, 0.0f, false);
  EXPECT_FALSE(Silent(Mix(2205)));
  // The tone lasts 4,410 frames. Half was mixed above; this takes the other half and 64 frames
  // more, so whatever is still heard afterwards would be a loop.
  Mix(2205 + 64);
  EXPECT_TRUE(Silent(Mix(4410))) << "played once, not looped";
  EXPECT_FALSE(sounds->GetSound(0)->IsPlaying()) << "its own sound, not the first of the list";

  // At volume 0 nothing is heard.
  sounds->SetVolume(0.0f);
  hint->ShowHint(point, 0.0f, 0.0f, false);
  EXPECT_TRUE(Silent(Mix(4410)));
}

TEST_F(Hint, AHintSoundThatCannotLoadStaysSilent) {
  Make("", "", true);
  // Index 2 is the listed sound without a file, so the load fails on the file and not on the
  // index.
  const BYTE record[4] = {2, 0, 0, 0};
  CStreamMemory raw(STREAM_READ, static_cast<const void*>(record), 4);
  ASSERT_EQ(raw.Open(), RESULT_OK);
  ASSERT_EQ(hint->ReadState(&raw), RESULT_OK);
  EXPECT_EQ(hint->PlaySound(), RESULT_FAIL);
  const float point[3] = {0.0f, 0.0f, 0.0f};
  hint->ShowHint(point, 0.0f, 0.0f, false);
  EXPECT_TRUE(Silent(Mix(4410)));
  EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kFadeIn) << "the sprite shows all the same";
}

TEST_F(Hint, TheStarSoundIsHeard) {
  Make("", "", true);
  // The stars are not loaded: their sound needs only the index from the raw record, not the
  // picture.
  CStars stars(wd);
  const BYTE record[4] = {0, 0, 0, 0};
  CStreamMemory raw(STREAM_READ, static_cast<const void*>(record), 4);
  ASSERT_EQ(raw.Open(), RESULT_OK);
  ASSERT_EQ(stars.ReadState(&raw), RESULT_OK);
  stars.PlaySound();
  EXPECT_FALSE(Silent(Mix(2205)));
  // This one has read no record and so has no sound index. The first star's tone is still running
  // when it is asked to play, so the mix must pass that tone's end before silence means anything.
  CStars silent(wd);
  silent.PlaySound();
  Mix(2205 + 64);
  EXPECT_TRUE(Silent(Mix(2205))) << "a star without a sound plays nothing";
}

}  // namespace
