// The stars of a level on a seeded generator: where they are placed (and that a box too small for
// them still ends), which star comes next, the click that takes one and its reward, the fades and
// the drawing, and the star tutorial page.
#include <cmath>
#include <random>

#include "COrvaneFont.h"
#include "CPopupText.h"
#include "CRandom.h"
#include "LevelFixture.h"
#include "TestRenderer.h"
#include "WorldAccess.h"

namespace {

// The world's generator replayed: the same seed gives the same outputs.
struct Reference {
  explicit Reference(DWORD seed) : mt(seed) {}
  // A 32-bit output divided by 2^32 lies in [0, 1), and a double holds it exactly: 0x80000000
  // gives 0.5. The largest output stays below 1, so a scaled draw stays below the end of its range
  // until it is rounded to float.
  double Unit() { return double(mt()) / 4294967296.0; }
  std::mt19937 mt;
};

constexpr float kHalfWidth = 16.0f;  // HINT STARS_WIDTH 32 / 2
constexpr INT kAnchor = 1;

// Records every text it is asked to print and draws nothing.
class PrintRecorder : public COrvaneFont {
 public:
  explicit PrintRecorder(WorldData* worldData) : COrvaneFont(worldData) {}
  // Copies the text, so a record outlives the caller's buffer. Of the position only y is kept, and
  // the pointer is read without a null check.
  Vector3 Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD, float, float, const Vector2*,
                const void*, DWORD) override {
    printed.push_back({text, position->y, flags});
    return Vector3{0.0f, 0.0f, 0.0f};
  }
  struct Line {
    std::u16string text;
    float y;
    DWORD flags;
  };
  std::vector<Line> printed;
};

class StarsTest : public LevelTest {
 protected:
  // Builds a fresh world with count stars but places none; a test does that through PlaceStar,
  // EnterMode or PutStar. A failed ASSERT here only leaves Make, so the calling test would go on
  // with a half-built level.
  void Make(int count, const std::string& param = "") {
    LevelWorldOptions o;
    o.meshLayers = LayerQuads(3);
    o.hint = true;
    o.stars = true;
    o.countdown = true;
    o.gameSettings = "[STARS]\nSTARS_COUNT_PER_LEVEL = " + std::to_string(count) + "\n";
    MakeWorld(o);
    ASSERT_EQ(ReadLevel(LevelDescription("layer\nlayer\nlayer\n", {param})), RESULT_OK);
    ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    ASSERT_EQ(level->GetStarCount(), count);
    // With an identity camera a star's own coordinates are also its place on the screen, which
    // Take relies on when it clicks at s->x, s->y.
    WorldMath(wd)->Identity(AsMatrix(state->sceneMatrix));
    level->starsDisabled = false;
    level->pickAnswer = kAnchor;
  }
  // A star at the point on the anchor layer, made current.
  void PutStar(WORD index, float x, float y) {
    // The whole record is replaced, so a taken or fading star becomes plain again with alpha 1.
    // Which star is current does not change here; MakeCurrent does that.
    StarRecord* s = level->GetStar(index);
    *s = StarRecord{x, y, 0.0f, STAR_ACTIVE | STAR_VISIBLE, 1.0f, kAnchor};
  }
  // Draws until the wanted star comes up, so index must be below the star count or the loop does
  // not end. Being chosen also sets the star to fade in from alpha 0, so a test that wants another
  // alpha sets it afterwards.
  void MakeCurrent(WORD index) {
    // The only way to make a star current: choose among one.
    while (level->GetCurrentStar() != index) level->ChooseNextStar();
  }
  bool Take(WORD index) {
    const StarRecord* s = level->GetStar(index);
    return level->TryTakeStar(s->x, s->y, kAnchor) == RESULT_OK;
  }
};

}  // namespace

TEST_F(StarsTest, StarsAreDrawnInTheArtworkBoxAwayFromEachOtherWithTheCameraLeftAlone) {
  Make(4);
  state->maximumZoom = 2.0f;  // a zoom that is free: the whole artwork
  // Makes the matrix differ from the identity, so a PlaceStar that reset the camera would be
  // caught by the comparison below.
  state->sceneMatrix[12] = 77.0f;
  const std::vector<float> camera(state->sceneMatrix, state->sceneMatrix + 16);
  // Seeded after Make, so numbers drawn while the level loads cannot shift the sequence that
  // Reference replays.
  CRandom::Seed(wd, 31);
  Reference r(31);
  // Empties the call log, so the next TakeCalls holds only what PlaceStar did.
  TakeCalls();
  level->PlaceStar();
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SetViewOffset 0 0 0"});
  EXPECT_EQ(std::vector<float>(state->sceneMatrix, state->sceneMatrix + 16), camera);

  // x is drawn before y. The ranges are 16 + u * 992 and 16 + u * 736, which keep the whole
  // 32-wide star inside the 1024 x 768 artwork. The sum is made in double and rounded to float
  // once, as the exact comparison needs.
  const float x = float(kHalfWidth + r.Unit() * (1024.0f - 2 * kHalfWidth));
  const float y = float(kHalfWidth + r.Unit() * (768.0f - 2 * kHalfWidth));
  EXPECT_EQ(level->GetStar(0)->x, x) << "the first star takes the first two draws";
  EXPECT_EQ(level->GetStar(0)->y, y);
  const float d = level->GetStarHalfDiagonal();
  EXPECT_FLOAT_EQ(d, 16.0f * std::sqrt(2.0f));
  // One pick for each star, although a star may need several attempts: the layer is looked up for
  // the place that was accepted, not for those turned down.
  ASSERT_EQ(level->picks.size(), 4u);
  for (WORD i = 0; i < 4; ++i) {
    const StarRecord* s = level->GetStar(i);
    EXPECT_EQ(s->flags, STAR_ACTIVE | STAR_VISIBLE);
    EXPECT_EQ(s->alpha, 0.0f);
    EXPECT_EQ(s->anchorLayer, kAnchor);
    EXPECT_EQ(level->picks[i].x, s->x) << "the part under the star anchors it";
    EXPECT_TRUE(s->x >= kHalfWidth && s->x <= 1024 - kHalfWidth && s->y >= kHalfWidth &&
                s->y <= 768 - kHalfWidth);
    // Compares each pair once. The least distance is 2 * 22.63 = 45.25, at which the circles
    // around two star boxes just touch.
    for (WORD k = 0; k < i; ++k) {
      const StarRecord* o = level->GetStar(k);
      EXPECT_GE(std::hypot(s->x - o->x, s->y - o->y), 2 * d);
    }
  }
  EXPECT_EQ(level->GetCurrentStar(), kNoStar) << "placing makes none current";
}

TEST_F(StarsTest, ABoxTooSmallForTheStarsStillEndsAfterItsDraws) {
  Make(5);
  // Leaves centres only from 16 to 24 on both axes. The diagonal of that square is about 11.3, far
  // below the 45.25 two stars need, so no attempt for stars 1 to 4 can succeed and only the
  // attempt limit ends the search.
  state->backgroundTextureSize[0] = state->backgroundTextureSize[1] = 40.0f;
  CRandom::Seed(wd, 7);
  level->PlaceStar();
  for (WORD i = 0; i < 5; ++i) {
    const StarRecord* s = level->GetStar(i);
    EXPECT_TRUE(s->x >= 16.0f && s->x <= 24.0f && s->y >= 16.0f && s->y <= 24.0f);
  }
  // Star 0 takes two draws, each other star every attempt's two.
  Reference r(7);
  // Skips the draws PlaceStar should have used. The next outputs agree only if the count is exact;
  // one draw more or less would compare neighbouring outputs.
  for (int i = 0; i < 2 * (1 + 4 * kStarPlacementAttempts); ++i) r.mt();
  EXPECT_EQ(CRandom::Next(wd), r.mt());
}

TEST_F(StarsTest, AFixedZoomShrinksTheBoxToWhatTheCameraShows) {
  Make(1, "zoommode=1");
  world->menubarWidth = 100.0f;
  world->barHeight = 68.0f;
  world->fitZoom = 2.0f;
  CRandom::Seed(wd, 3);
  TakeCalls();
  level->PlaceStar();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ComputeFitZoom 1024 768 0 0", "SetViewOffset 0 0 0"}));
  // The visible shares are 924/1024 = 0.902 and 700/768 = 0.911. Divided by the larger they become
  // 0.99 and 1, so only the width shrinks: 5.12 is cut from each side, x runs from 21.12 to
  // 1002.88 and y keeps 16 to 752.
  float wr = (1024.0f - 100.0f) / 1024.0f;
  float hr = (768.0f - 68.0f) / 768.0f;
  const float larger = wr > hr ? wr : hr;
  wr /= larger;
  hr /= larger;
  const float x0 = kHalfWidth + 1024.0f * (1.0f - wr) / 2.0f;
  const float x1 = 1024.0f - kHalfWidth - 1024.0f * (1.0f - wr) / 2.0f;
  const float y0 = kHalfWidth + 768.0f * (1.0f - hr) / 2.0f;
  const float y1 = 768.0f - kHalfWidth - 768.0f * (1.0f - hr) / 2.0f;
  Reference r(3);
  // Compared exactly, so the bounds above must stay in float and in this order of operations; an
  // equivalent formula could differ in the last bit.
  EXPECT_EQ(level->GetStar(0)->x, float(x0 + r.Unit() * (x1 - x0)));
  EXPECT_EQ(level->GetStar(0)->y, float(y0 + r.Unit() * (y1 - y0)));
}

TEST_F(StarsTest, TheNextStarIsAnotherOneWhenThereIsOne) {
  for (int count : {0, 1, 2}) {
    SCOPED_TRACE(count);
    Make(count);
    SetHintCount(0);
    CRandom::Seed(wd, 100 + DWORD(count));
    ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
    if (count == 0) {
      EXPECT_TRUE(level->picks.empty()) << "nothing to place";
      EXPECT_EQ(level->GetCurrentStar(), kNoStar);
      EXPECT_EQ(level->TryTakeStar(0, 0, kAnchor), RESULT_FAIL);
      continue;
    }
    WORD current = level->GetCurrentStar();
    ASSERT_LT(current, count);
    // Entering the intro both places the stars and chooses the first one, which is not yet visible
    // but only fading in.
    EXPECT_EQ(level->GetStar(current)->flags, STAR_ACTIVE | STAR_FADE_IN);
    for (int take = 0; take < 6; ++take) {
      SetHintCount(0);
      // The star is taken straight after being chosen, at alpha 0, so a fade in does not block the
      // click.
      ASSERT_TRUE(Take(current));
      const WORD next = level->GetCurrentStar();
      // With two stars 1 - current is the other one. With one star the same star returns, and the
      // flags checked next show that its taken mark was cleared.
      EXPECT_EQ(next, count == 1 ? current : WORD(1 - current)) << "take " << take;
      EXPECT_EQ(level->GetStar(next)->flags, STAR_ACTIVE | STAR_FADE_IN);
      EXPECT_EQ(level->GetStar(next)->alpha, 0.0f);
      current = next;
    }
  }
}

TEST_F(StarsTest, AClickTakesTheStarWithinItsHalfDiagonalOfItsPlaceOnTheScreen) {
  Make(1);
  const float d = level->GetStarHalfDiagonal();
  PutStar(0, 0.0f, 0.0f);
  MakeCurrent(0);
  struct Case {
    const char* what;
    float x, y;
    INT layer;
    bool taken;
  };
  // The limit is inclusive: a distance of d counts as a hit, and nextafter gives the very next
  // float above d, which already misses.
  const Case cases[] = {
      {"exactly d away", d, 0.0f, kAnchor, true},
      {"just beyond", std::nextafter(d, 100.0f), 0.0f, kAnchor, false},
      {"on another layer", 0.0f, 0.0f, 0, false},
      {"on no layer", 0.0f, 0.0f, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutStar(0, 0.0f, 0.0f);
    // Taking the star raises 8 hints to 9, above the least for a star, so no next star is offered.
    // With fewer hints the only star would be chosen again at once and lose the STAR_TAKEN flag
    // checked below.
    SetHintCount(8);
    EXPECT_EQ(level->TryTakeStar(c.x, c.y, c.layer) == RESULT_OK, c.taken);
    EXPECT_EQ((level->GetStar(0)->flags & STAR_TAKEN) != 0, c.taken);
  }
  PutStar(0, 0.0f, 0.0f);
  ASSERT_EQ(level->TryTakeStar(0, 0, kAnchor), RESULT_OK);
  EXPECT_EQ(level->TryTakeStar(0, 0, kAnchor), RESULT_FAIL) << "a taken star";
  PutStar(0, 0.0f, 0.0f);
  level->GetStar(0)->flags = STAR_VISIBLE;
  EXPECT_EQ(level->TryTakeStar(0, 0, kAnchor), RESULT_FAIL) << "an inactive star";

  // The camera and the layer's parallax move the place on the screen.
  PutStar(0, 10.0f, 10.0f);
  // The place on the screen is the star plus view offset times parallax plus the camera's
  // translation: x = 10 + 0.5 * 40 + 100 = 130 and y = 10 - 1 * 10 + 50 = 50. A click at the
  // star's own 10, 10 is therefore about 126 away and misses.
  level->GetLayer(kAnchor)->parallax = Vector2{40.0f, 10.0f};
  state->viewOffset[0] = 0.5f;
  state->viewOffset[1] = -1.0f;
  state->sceneMatrix[12] = 100.0f;
  state->sceneMatrix[13] = 50.0f;
  EXPECT_EQ(level->TryTakeStar(10.0f, 10.0f, kAnchor), RESULT_FAIL);
  EXPECT_EQ(level->TryTakeStar(130.0f, 50.0f, kAnchor), RESULT_OK);
  // Undoes the take above, so the refusal that follows can only come from starsDisabled.
  PutStar(0, 10.0f, 10.0f);
  level->starsDisabled = true;
  EXPECT_EQ(level->TryTakeStar(130.0f, 50.0f, kAnchor), RESULT_FAIL) << "stars are off";
}

TEST_F(StarsTest, ATakenStarGivesCountdownSecondsOrAHintAndMaybeTheNextStar) {
  struct Case {
    const char* what;
    int countdown;  // 0 off, 1 fading in, 2 fading out
    WORD hints;
    float addedTicks;
    WORD hintsAfter;
    bool offered;
  };
  // While the countdown runs, the reward is 150 ticks and the next star comes even at 9 hints.
  // Otherwise the reward is one hint and the count decides: 7 becomes 8 and a star is offered, 8
  // becomes 9 and none is.
  const Case cases[] = {
      {"in the countdown", 1, 9, 150.0f, 9, true},
      {"few hints", 0, 3, 0.0f, 4, true},
      {"hints up to the least for a star", 0, 7, 0.0f, 8, true},
      {"hints above it", 0, 8, 0.0f, 9, false},
      {"a countdown going away", 2, 3, 0.0f, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(2);
    EXPECT_EQ(hint->GetMinStar(), 8);
    PutStar(0, 100.0f, 100.0f);
    PutStar(1, 300.0f, 300.0f);
    MakeCurrent(0);
    if (c.countdown) countdown->Start(30);
    if (c.countdown == 2) countdown->Hide();
    // Read after Start and Hide, so the difference below is the reward alone.
    const float before = countdown->GetRemainingTicks();
    SetHintCount(c.hints);
    ASSERT_TRUE(Take(0));
    EXPECT_EQ(countdown->GetRemainingTicks() - before, c.addedTicks);
    EXPECT_EQ(hint->GetCount(), c.hintsAfter);
    // Without an offer the taken star 0 stays current. Its alpha is still 1 because the fade only
    // advances in UpdateStarFade.
    EXPECT_EQ(level->GetCurrentStar(), c.offered ? 1 : 0);
    const StarRecord* taken = level->GetStar(0);
    EXPECT_EQ(taken->flags & (STAR_TAKEN | STAR_FADE_OUT), STAR_TAKEN | STAR_FADE_OUT);
    EXPECT_EQ(taken->alpha, 1.0f);
  }
}

TEST_F(StarsTest, AStarIsOfferedAfterAHintOnlyWhenHintsAreLowAndStarsAreLive) {
  Make(2);
  PutStar(0, 100.0f, 100.0f);
  PutStar(1, 300.0f, 300.0f);
  SetHintCount(9);
  level->OfferNextStar();
  EXPECT_EQ(level->GetCurrentStar(), kNoStar);
  level->starsDisabled = true;
  SetHintCount(2);
  level->OfferNextStar();
  EXPECT_EQ(level->GetCurrentStar(), kNoStar);
  level->starsDisabled = false;
  // The same 2 hints that gave no star while stars were off give one now, so the switch alone held
  // it back. Either of the two may be chosen.
  level->OfferNextStar();
  EXPECT_NE(level->GetCurrentStar(), kNoStar);
}

TEST_F(StarsTest, FadesRunByTheFrameAndEndOnTheirBoundExactly) {
  Make(2);
  PutStar(0, 0, 0);
  PutStar(1, 0, 0);
  MakeCurrent(0);
  // Star 1 is not the current star, yet its fade out must run alongside the fade in of star 0.
  level->GetStar(1)->flags = STAR_ACTIVE | STAR_VISIBLE | STAR_TAKEN | STAR_FADE_OUT;
  level->GetStar(1)->alpha = 1.0f;
  // A fade in gains 0.01 and a fade out loses 0.05 for each unit of frameFactor, so 10 units give
  // 0.1 and 1 - 0.5. After the second update star 0 stands at 0.2, and the 100 units below would
  // bring it to 1.2 if it were not held at 1.
  wd->frameFactor = 10.0;
  level->UpdateStarFade();
  EXPECT_FLOAT_EQ(level->GetStar(0)->alpha, 0.1f);
  EXPECT_FLOAT_EQ(level->GetStar(1)->alpha, 0.5f);
  level->UpdateStarFade();
  EXPECT_EQ(level->GetStar(1)->alpha, 0.0f);
  EXPECT_EQ(level->GetStar(1)->flags, STAR_ACTIVE | STAR_TAKEN) << "a fade out that reaches 0 ends";
  wd->frameFactor = 100.0;
  level->UpdateStarFade();
  EXPECT_EQ(level->GetStar(0)->alpha, 1.0f);
  EXPECT_EQ(level->GetStar(0)->flags, STAR_ACTIVE | STAR_VISIBLE);
  level->starsDisabled = true;
  level->GetStar(0)->flags |= STAR_FADE_OUT;
  level->UpdateStarFade();
  EXPECT_EQ(level->GetStar(0)->alpha, 1.0f) << "nothing fades while stars are off";
}

TEST_F(StarsTest, TheCurrentStarIsDrawnOnItsLayerAtItsFadeAndItsMarkWhileNotTaken) {
  Make(1);
  game->renderer->recordPlacements = true;
  PutStar(0, 50.0f, 60.0f);
  MakeCurrent(0);
  level->GetStar(0)->alpha = 0.5f;
  C3DObject* sprite = stars->GetQuad();
  const DWORD options = sprite->GetRenderOptions();
  // Returns the placements since the previous call and clears the log, so each check sees only its
  // own drawing. The bare call below throws away what the setup drew.
  auto draws = [&] {
    std::vector<std::string> placed;
    for (const std::string& c : game->renderer->Calls())
      if (c.rfind("Place", 0) == 0) placed.push_back(c);
    game->renderer->ClearCalls();
    return placed;
  };
  draws();
  level->RenderStar(0, false, 0.0f);
  level->RenderStar(-1, false, 0.0f);
  EXPECT_TRUE(draws().empty()) << "another layer";
  level->RenderStar(kAnchor, false, 0.0f);
  char expected[128];
  std::snprintf(expected, sizeof expected, "Place 0 of 0x28010/0x%X at 50 60 0 scale", options);
  std::vector<std::string> placed = draws();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].rfind(expected, 0), 0u) << placed[0];
  // Alpha 0.5 becomes 127 of 255, the 0x7F in the top byte of the colour.
  EXPECT_NE(placed[0].find("color 0x7FFFFFFF"), std::string::npos) << placed[0];

  level->RenderStarOnLayer(kAnchor, false, 0.0f);
  placed = draws();
  ASSERT_EQ(placed.size(), 1u);
  // The mark uses the same sprite with one option bit cleared and another set, so the options must
  // be put back afterwards or the next star would be drawn with them. Its colour is opaque
  // although the star is at half alpha.
  std::snprintf(expected, sizeof expected, "Place 0 of 0x28010/0x%X at 50 60 0",
                (options & ~0x800u) | 0x4000u);
  EXPECT_EQ(placed[0].rfind(expected, 0), 0u) << placed[0];
  EXPECT_NE(placed[0].find("color 0xFF0000FF"), std::string::npos);
  EXPECT_EQ(sprite->GetRenderOptions(), options) << "the options come back";

  level->GetStar(0)->flags = STAR_ACTIVE | STAR_VISIBLE | STAR_TAKEN;
  level->RenderStarOnLayer(kAnchor, false, 0.0f);
  EXPECT_TRUE(draws().empty()) << "no mark on a taken star";
  level->RenderStar(kAnchor, false, 0.0f);
  placed = draws();
  ASSERT_EQ(placed.size(), 1u) << "shown whole once its fade is over";
  // The record's alpha is still 0.5, but no fade bit is set, so RenderStar does not use it.
  EXPECT_NE(placed[0].find("color 0xFFFFFFFF"), std::string::npos);
  level->GetStar(0)->flags = STAR_ACTIVE;
  level->RenderStar(kAnchor, false, 0.0f);
  EXPECT_TRUE(draws().empty()) << "not visible and not fading";
}

TEST_F(StarsTest, TheStarPageShowsTheSpriteAndTheTwoPiecesOfTheTutorialText) {
  Make(0);
  auto* font = new PrintRecorder(wd);
  world->m_pFont = font;
  CPopupText popup(wd);
  const float size[2] = {30.0f, 30.0f};
  ASSERT_GE(popup.Init(size), RESULT_FAIL);
  // The text is cut at each $. The page prints the first two pieces at different heights, and the
  // third must not appear.
  popup.SetText(-1, u"Stars give hints$Click them$unused");
  popup.ShowNextPage(false);
  world->m_pTutorialPopup = &popup;
  game->renderer->recordPlacements = true;
  game->renderer->ClearCalls();
  level->RenderStarTutorialPage();
  // The popup is a local object, so the world must let go of the pointer before the test ends.
  world->m_pTutorialPopup = nullptr;
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"Stars give hints");
  EXPECT_EQ(font->printed[0].y, 0.15f * 768.0f);
  EXPECT_EQ(font->printed[0].flags, 4u);
  EXPECT_EQ(font->printed[1].text, u"Click them");
  EXPECT_EQ(font->printed[1].y, 0.5f * 768.0f);
  ASSERT_EQ(game->renderer->CountCalls("Place"), 1);
  for (const std::string& c : game->renderer->Calls()) {
    if (c.rfind("Place", 0) != 0) continue;
    // The sprite stands at half the 1024 width and at 0.4 of the 768 height, between the two texts
    // at 115.2 and 384.
    EXPECT_NE(c.find("at 512 307.2 0 scale 3 3"), std::string::npos) << c;
  }
  popup.Unload();
}
