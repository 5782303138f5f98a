// The scene's drawing on the test renderer: which groups each mode draws and in what order, the
// arrows of the free mode, the kinds that are not drawn or not faded, parallax and the depth
// sweep, the interface layers on their own copy of the interface matrix, the developer overlay;
// the answers to the world's questions and the tutorial pages' contexts, locks, texts and pictures.
#include <cmath>

#include "C3DObject.h"
#include "CPopupText.h"
#include "InterfaceProbe.h"
#include "SceneFixture.h"

namespace {

// 0 background, 1 main part, 2 an effect, 3 an arrow, 4 a sound layer, 5 an extra part.
const std::vector<std::string> kLayers = {
    "kind=BG flags=visible|active", "kind=MU flags=visible|active id=10 draw=100,50,0 parallax=10,20",
    "kind=FX flags=visible|active", "kind=AO flags=visible|active",
    "kind=SO flags=visible|active", "kind=XO flags=visible|active id=20"};

// A test calls Make once, sets a mode, renders, and reads the result through SceneDraws or Groups.
// Both readers empty the renderer's record, so each Render is read once, and a test that needs
// several facts about one frame keeps the returned vector.
class SceneDrawTest : public SceneTest {
 protected:
  // The mesh gets six quads to match the six entries of kLayers, and the expected lists below rely
  // on a group's number being its layer's index. A layer added to kLayers needs another quad here.
  void Make(const std::string& sceneOpen = "scene", const std::string& sceneParam = "") {
    SceneWorldOptions o;
    o.mesh = LayerQuads(6);
    MakeWorld(o);
    ASSERT_EQ(Read(SceneDescription(LayerLines(kLayers), "param\n", 1,
                                    sceneOpen + "\nsceneparam " + sceneParam + "\n")),
              RESULT_OK);
    game->renderer->recordPlacements = true;
    // Whatever was recorded while the world was built and the description read is dropped, so the
    // first read sees only the test's own Render.
    game->renderer->ClearCalls();
  }
  // The scene mesh's groups drawn, in order, with where they were placed.
  std::vector<std::string> SceneDraws() {
    std::vector<std::string> draws;
    for (const std::string& c : game->renderer->Calls()) {
      // Only placements carrying this pair of values count as scene draws; the overlay test
      // filters on another pair, so the two kinds of drawing don't mix in the results.
      if (c.rfind("Place ", 0) != 0 || c.find("0x28010/0x20C29") == std::string::npos) continue;
      // The six characters of "Place " are cut, the group number up to " of" is kept, and
      // everything from " at " is appended, which gives lines such as "1 at 105 30 0" followed by
      // scale and colour.
      draws.push_back(c.substr(6, c.find(" of") - 6) + c.substr(c.find(" at ")));
    }
    // Without this a second Render in the same test would be read together with the first one's
    // draws.
    game->renderer->ClearCalls();
    return draws;
  }
  std::vector<std::string> Groups() {
    std::vector<std::string> groups;
    // The group is the text before the first space, so "1 at 105 30 0" gives "1".
    for (const std::string& d : SceneDraws()) groups.push_back(d.substr(0, d.find(' ')));
    return groups;
  }
};

}  // namespace

TEST_F(SceneDrawTest, EachModeDrawsItsLayersAndOnlyTheFreeModeItsArrows) {
  Make();
  // Groups 2 and 4, the effect and the sound layer, appear in no list. In the free mode the arrow,
  // group 3, comes after group 5, so the order is not simply that of the layer indices.
  struct Case {
    INT mode;
    std::vector<std::string> groups;
  } cases[] = {
      {1, {"0", "1", "5"}},
      {kSceneModeQuiz, {"0", "1", "5"}},
      {INT(kLevelModeFree), {"0", "1", "5", "3"}},
      {INT(kLevelModeIntro), {}},
      {4, {}},
  };
  for (const Case& c : cases) {
    scene->SetMode(DWORD(c.mode));
    scene->Render();
    EXPECT_EQ(Groups(), c.groups) << c.mode;
  }
  // Plain assignment drops the visible flag and leaves the layer active.
  Layer(5)->flags = LAYER_ACTIVE;
  scene->SetMode(1);
  scene->Render();
  EXPECT_EQ(Groups(), (std::vector<std::string>{"0", "1"})) << "an invisible layer that does not fade";
  // The layer is still not visible, but a running fade-in is enough to have it drawn, with its
  // alpha in the colour's top byte: 0.5 * 255 = 127.5, cut to 127, is 0x7F.
  Layer(5)->flags = LAYER_ACTIVE | LAYER_FADE_IN;
  Layer(5)->alpha = 0.5f;
  scene->Render();
  const std::vector<std::string> draws = SceneDraws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_NE(draws[2].find("color 0x7FFFFFFF"), std::string::npos) << draws[2];
}

TEST_F(SceneDrawTest, EffectLayersFadeWithoutBeingDrawnAndSoundLayersNeither) {
  Make();
  scene->SetMode(1);
  for (DWORD i : {2u, 4u}) {
    // The flag is added to visible and active, so the missing draws checked at the end come from
    // the layers' kinds and not from a hidden layer.
    Layer(i)->flags |= LAYER_FADE_OUT;
    Layer(i)->alpha = 1.0f;
  }
  EXPECT_EQ(scene->UpdatePartFades(), kPartsFading);
  EXPECT_LT(Layer(2)->alpha, 1.0f);
  EXPECT_EQ(Layer(4)->alpha, 1.0f);
  scene->Render();
  EXPECT_EQ(Groups(), (std::vector<std::string>{"0", "1", "5"}));
}

TEST_F(SceneDrawTest, LayersMoveByTheirParallaxAndTheSweepSwingsThemAlongX) {
  Make("scene view=1");
  scene->SetMode(1);
  state->viewOffset[0] = 0.5f;
  state->viewOffset[1] = -1.0f;
  scene->Render();
  std::vector<std::string> draws = SceneDraws();
  ASSERT_EQ(draws.size(), 3u);
  // Each axis adds view offset times parallax to the draw position: x is 100 + 0.5 * 10 = 105 and
  // y is 50 - 1 * 20 = 30. Only the start of the line is compared, so scale and colour don't
  // matter here.
  EXPECT_EQ(draws[1].rfind("1 at 105 30 0", 0), 0u) << draws[1];
  EXPECT_EQ(draws[0].rfind("0 at 0 0 0", 0), 0u) << draws[0];

  // During the sweep x swings by the layer's parallax, y stays; a layer of parallax 0 stays put.
  scene->SetSweepProgress(0.5f);
  // The view offset of 0.5, -1 is still set, yet y is expected at 50 and not 30: during the sweep
  // the swing takes the offset's place.
  scene->Render();
  draws = SceneDraws();
  const float t = 0.5f;
  const float pi = 3.14159265358979323846f;
  float s = 0.5f + std::cos((1.0f - std::cos(t * pi / 2.0f)) * 2.0f * pi - pi / 2.0f);
  // At t = 0.5 the cosine is about 0.96, so the sum of about 1.46 is clamped to 1 and x is
  // expected at 100 + 10 * 1 = 110. The clamp keeps the swing within one parallax width either
  // way.
  s = s > 1.0f ? 1.0f : s < -1.0f ? -1.0f : s;
  char expected[64];
  std::snprintf(expected, sizeof expected, "1 at %g 50 0", double(100.0f + 10.0f * s));
  EXPECT_EQ(draws[1].rfind(expected, 0), 0u) << draws[1];
  EXPECT_EQ(draws[0].rfind("0 at 0 0 0", 0), 0u) << draws[0];
}

TEST_F(SceneDrawTest, InterfaceLayersAreDrawnOnTheirOwnCopyOfTheInterfaceMatrix) {
  Make();
  scene->SetMode(1);
  Layer(5)->flags |= LAYER_INTERFACE;
  Layer(5)->drawPos = Vector3{30, 40, 0};
  // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so it scales by 2 and moves
  // nothing; the layer at 30, 40 must therefore land at 60, 80.
  for (int i = 0; i < 16; ++i) state->interfaceMatrix[i] = i % 5 == 0 ? 2.0f : 0.0f;
  float before[16];
  std::copy(state->interfaceMatrix, state->interfaceMatrix + 16, before);
  // A leftover alpha on the shared scene object must not reach the interface layer, whose colour
  // is expected with a full 0xFF alpha.
  scene->GetSceneObject()->SetAlpha(17);
  scene->Render();
  const std::vector<std::string> draws = SceneDraws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[2].rfind("5 at 60 80 0 scale 2 2 color 0xFFFFFFFF", 0), 0u)
      << "after the layer pass, opaque: " << draws[2];
  EXPECT_TRUE(std::equal(before, before + 16, state->interfaceMatrix)) << "the shared matrix is left alone";
  EXPECT_NE(scene->GetSceneObject()->GetMatrix(), AsMatrix(state->interfaceMatrix));
}

TEST_F(SceneDrawTest, TheDeveloperOverlayDrawsEveryCollisionGroupInItsState) {
  Make();
  scene->SetMode(1);
  const float size[2] = {1, 1};
  toolbar->AddObject(10, 0, 1, size, false);
  // AddObject leaves a new entry not shown, and the fake toolbar sets the flag only in Update,
  // which isn't run here, so it is set by hand.
  toolbar->entries[0].shown = true;
  state->developer = 1;
  state->developerDrawing = 1;
  // Layer 5 gets the kind of the current mode but loses its active flag, and its id 20 is not on
  // the toolbar. That makes it the 0xFF00FFFF entry, while layer 1, whose id 10 is shown on the
  // bar, is the 0xFF00FF00 one.
  Layer(5)->kind = 1;
  Layer(5)->flags = LAYER_VISIBLE;
  scene->Render();
  std::vector<std::string> colours;
  for (const std::string& c : game->renderer->Calls()) {
    if (c.rfind("Place ", 0) == 0 && c.find("0x28010/0x24429") != std::string::npos)
      colours.push_back(c.substr(c.find("color ") + 6));
  }
  // One colour per layer in index order; the effect, arrow and sound layers are included although
  // the normal pass leaves them out in this mode.
  EXPECT_EQ(colours, (std::vector<std::string>{"0xFF808080", "0xFF00FF00", "0xFF808080", "0xFF808080",
                                               "0xFF808080", "0xFF00FFFF"}));
}

// The checks build on each other: the flashlight and camera settings stay in the param until
// changed back, so moving a line can change the answers after it.
TEST_F(SceneDrawTest, TheSceneAnswersTheWorldsQuestionsForItsMode) {
  Make("scene", "");
  scene->SetMode(kSceneModeQuiz);
  EXPECT_TRUE(scene->IsCameraLocked());
  scene->SetMode(kLevelModeFree);
  EXPECT_FALSE(scene->IsCameraLocked());
  EXPECT_TRUE(scene->AreStarsDisabled());
  EXPECT_TRUE(scene->AreHintsBlocked());
  EXPECT_TRUE(scene->PinsPanY()) << "the free mode pins the pan";
  scene->SetMode(1);
  EXPECT_FALSE(scene->AreStarsDisabled());
  EXPECT_TRUE(scene->IsHintTimerPaused()) << "nothing live on the bar";
  // The count is written directly because the fake toolbar would otherwise work it out only in
  // Update.
  toolbar->liveCount = 1;
  EXPECT_FALSE(scene->IsHintTimerPaused());
  EXPECT_FALSE(scene->AreHintsBlocked());
  EXPECT_FALSE(scene->UsesFlashlight());
  EXPECT_EQ(scene->OnMouseDown(5, 5), RESULT_FAIL) << "the pointer is not taken outside a flashlight search";
  Param()->modes[1].flashlight = 1;
  EXPECT_TRUE(scene->UsesFlashlight());
  Param()->cameraFixed = 1;
  EXPECT_TRUE(scene->CanZoom()) << "a flashlight search takes clicks after short moves only";
  Param()->modes[1].flashlight = 0;
  EXPECT_FALSE(scene->CanZoom());
  EXPECT_TRUE(scene->PinsPanY()) << "a fixed camera pins the pan";
  // The camera is still fixed at this point, so this setting alone lifts the pin that the line
  // before confirmed.
  Param()->startsAtPositiveEnd = 1;
  EXPECT_FALSE(scene->PinsPanY());
}

TEST_F(SceneDrawTest, TheTutorialContextFollowsTheSlotsFlagsAndThePagesTheirLocks) {
  Make("scene view=1");
  scene->SetMode(1);
  // F points into the current slot itself, so each write below changes the scene's next answer
  // without any reload.
  BYTE* F = state->profileSlots[state->currentSlot].tutorialFlags;
  std::fill(F, F + kTutorialFlagCount, BYTE(0));
  state->constructionBytes[0] = state->constructionBytes[1] = 1;
  EXPECT_EQ(scene->GetTutorialContext(), 0) << "the first pages first";
  EXPECT_EQ(scene->GetFirstTutorialPage(), 1);
  EXPECT_EQ(scene->GetLastTutorialPage(), 14);
  EXPECT_TRUE(scene->IsTutorialPageLocked(3)) << "the scene-view pages wait for the first pages";
  F[0] = 1;
  EXPECT_EQ(scene->GetTutorialContext(), 1);
  EXPECT_EQ(scene->GetFirstTutorialPage(), 3);
  EXPECT_EQ(scene->GetLastTutorialPage(), 4);
  F[1] = 1;
  // Context 0 is also the answer when no other context applies, so it doesn't by itself mean that
  // the first pages are still unseen.
  EXPECT_EQ(scene->GetTutorialContext(), 0) << "no flashlight, no inventory";
  Param()->modes[1].flashlight = 1;
  EXPECT_EQ(scene->GetTutorialContext(), 3);
  EXPECT_EQ(scene->GetFirstTutorialPage(), 5);
  F[3] = 1;
  F[4] = 1;
  EXPECT_EQ(scene->GetTutorialContext(), 0);
  EXPECT_TRUE(scene->IsTutorialPageLocked(9)) << "always";
  EXPECT_FALSE(scene->IsTutorialPageLocked(4));
  // Page 4 was open just before, so the lock comes from this option alone; it is reset afterwards
  // to keep it out of the later checks.
  world->SetOptionFlag2(1);
  EXPECT_TRUE(scene->IsTutorialPageLocked(4)) << "the second option byte";
  world->SetOptionFlag2(0);
  state->constructionBytes[0] = 0;
  EXPECT_TRUE(scene->IsTutorialPageLocked(7));
  EXPECT_TRUE(scene->IsTutorialPageLocked(8)) << "no inventory open";
  EXPECT_FALSE(scene->IsTutorialPageLocked(13));
  scene->SetMode(kLevelModeFree);
  EXPECT_TRUE(scene->IsTutorialPageLocked(13)) << "no stars in the free mode";
  for (INT page : {1, 2, 6, 10, 11, 12, 14}) EXPECT_FALSE(scene->IsTutorialPageLocked(page)) << page;

  // Going through the full range skips the locked pages.
  state->currentTutorialPage = 8;
  EXPECT_TRUE(scene->HasNextTutorialPage());
  ASSERT_EQ(scene->NextTutorialPage(), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 10u) << "page 9 is skipped";
}

TEST_F(SceneDrawTest, EachPageShowsTheStringOfItsEntryInTheTutorialPopup) {
  Make();
  CPopupText popup(wd);
  const float size[2] = {30.0f, 30.0f};
  popup.Init(size);
  world->m_pTutorialPopup = &popup;
  // Each entry holds 100 plus its own index, so a string index names the entry it came from: 102
  // for page 1 means entry 2, and 100 for page 4 means entry 0.
  for (int e = 0; e < kTutorialTableSize; ++e) state->tutorialTable[e] = DWORD(100 + e);
  struct Case {
    DWORD page;
    INT index;
  } cases[] = {{1, 102}, {2, 104}, {3, 105}, {4, 100}, {5, 107}, {6, 109}, {9, 112}, {14, 117}, {15, -1}};
  for (const Case& c : cases) {
    state->currentTutorialPage = c.page;
    scene->ShowTutorialPageText();
    EXPECT_EQ(Probe(&popup).GetStringIndex(), c.index) << c.page;
  }
  // The popup is a local of this test, so the world must let go of it before it is destroyed, as
  // the fixture's teardown runs later.
  world->m_pTutorialPopup = nullptr;
  popup.Unload();
}
