// Entering a mode and resetting a parameter (their texts, objectives, action lists in order, hints,
// stars and particles, in story and bonus replay), the answers to the world's questions, the
// waiting text, the popup queue, the tutorial pages, the countdown hooks, arrows and links.
#include "InterfaceProbe.h"
#include "LevelFixture.h"
#include "WorldAccess.h"

namespace {

// Fixture with one level that has four layers, two tooltips, a hint dial, particles and a
// countdown. Each test calls Make first and then drives the level directly through its mode, reset
// and link methods.
class LevelFlowTest : public LevelTest {
 protected:
  // Each string in params becomes one parameter of the level, so the size of the vector is the
  // parameter count. A failed ASSERT in here only leaves Make, and the calling test runs on with a
  // half-built level.
  void Make(const std::vector<std::string>& params, const std::string& links = "",
            const std::string& layers = LayerQuads(4)) {
    LevelWorldOptions o;
    o.meshLayers = layers;
    o.tooltips = 2;
    o.hint = true;
    o.particles = true;
    o.countdown = true;
    MakeWorld(o);
    std::string layerBlock;
    // One description line per quad of the default mesh. The count is fixed at four whatever is
    // passed in layers.
    for (int i = 0; i < 4; ++i) layerBlock += "layer\n";
    ASSERT_EQ(ReadLevel(LevelDescription(layerBlock, params, "level", links)), RESULT_OK);
    ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    WorldMath(wd)->Identity(AsMatrix(state->sceneMatrix));
    // Tooltip 1 is complete from the start, so the tests can tell a collection that is asked for
    // completion (0) from one that is skipped (1).
    tooltips[1]->SetCompleted(1);
  }
  LayerState* Layer(DWORD i) { return level->GetLayer(i); }
};

// Layers 1 and 2 of level 0 shown then hidden, locked then unlocked, tooltip 1 locked then
// unlocked, a start text and a waiting text.
constexpr const char* kStartSet =
    "starttext=30 waittext=31 startshow=1 starthide=1 startlock=2 startunlock=2 startlocktooltips=1 "
    "startunlocktooltips=1";

}  // namespace

TEST_F(LevelFlowTest, TheIntroOfAStoryAppliesTheStartSetInItsOrder) {
  Make({kStartSet});
  // With three hints in hand the intro has no reason to give one, so the count must still be 3
  // afterwards.
  SetHintCount(3);
  // The starting flags make the order visible. Layer 1 is active but hidden, so hiding before
  // showing would leave it visible at the end. Layer 2 starts armed without the active bit and
  // must end with the active bit alone.
  Layer(1)->flags = LAYER_ACTIVE;
  Layer(2)->flags = LAYER_ARMED;
  level->GetLevelParam(0)->entryObjective = TextItem{44, 0, 0, 0};
  const float start[3] = {0, 0, 0}, end[3] = {10, 10, 0};
  // A live trail gives the intro something to clear. Without it the check for an empty trail list
  // would pass by itself.
  ASSERT_EQ(particles->AddTrail(start, end, 1, 4, 3, 1.0f, 0, nullptr), RESULT_OK);
  // TakeCalls hands over the recorded calls and empties the record, so the next check sees only
  // what EnterMode caused.
  TakeCalls();

  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{"SetObjectiveText 44 0", "LockTooltip 1", "UnlockTooltip 1"}));
  EXPECT_EQ(level->PeekPopupText(), 30);
  EXPECT_EQ(Layer(1)->flags, LAYER_ACTIVE) << "shown, then hidden";
  EXPECT_EQ(Layer(2)->flags, LAYER_ACTIVE) << "locked, then unlocked";
  EXPECT_EQ(tooltips[0]->completionChecks, 1);
  EXPECT_EQ(tooltips[1]->completionChecks, 0) << "a completed collection is not asked again";
  EXPECT_TRUE(Probe(particles.get()).GetTrails().empty());
  EXPECT_TRUE(hint->IsEnabled());
  EXPECT_EQ(hint->GetCount(), 3) << "a player with hints gets none";

  // Another mode only starts the music and the ambient channels again.
  ASSERT_EQ(level->EnterMode(3), RESULT_OK);
  EXPECT_TRUE(TakeCalls().empty());
  // The start text was only peeked at above, so it is still queued. A count of 2 would mean that
  // this mode had queued it again.
  EXPECT_EQ(level->GetPendingTextCount(), 1u);
  EXPECT_EQ(tooltips[0]->completionChecks, 1);
}

TEST_F(LevelFlowTest, TheIntroGivesAHintToAPlayerWithoutOneWhileStarsAreOff) {
  Make({""});
  SetHintCount(0);
  hint->SetEnabled(false);
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  EXPECT_EQ(hint->GetCount(), 1);
  EXPECT_TRUE(hint->IsEnabled());
  // The player now holds the hint given by the first entry, so a second entry must not raise the
  // count to 2.
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  EXPECT_EQ(hint->GetCount(), 1);
}

TEST_F(LevelFlowTest, BonusReplayUsesNoTextObjectiveStartSetStarOrWaitingText) {
  Make({kStartSet});
  state->gameMode = kGameModeBonusReplay;
  // Everything that makes a story intro act is set up here: stars on, no hints, the dial off and a
  // full start set. That leaves the game mode as the only reason why nothing happens.
  level->starsDisabled = false;
  SetHintCount(0);
  hint->SetEnabled(false);
  Layer(1)->flags = LAYER_ACTIVE;
  TakeCalls();
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(level->GetPendingTextCount(), 0u);
  EXPECT_EQ(Layer(1)->flags, LAYER_ACTIVE);
  EXPECT_EQ(tooltips[0]->completionChecks, 0);
  EXPECT_TRUE(level->picks.empty()) << "no star is placed";
  EXPECT_EQ(level->GetCurrentStar(), kNoStar);
  EXPECT_EQ(hint->GetCount(), 0);
  EXPECT_FALSE(hint->IsEnabled()) << "the hint dial is left as it is";
  EXPECT_EQ(level->GetWaitingText(-1), -1);
  EXPECT_EQ(level->GetLevelParam(0)->waitingText.done, 0) << "the waiting text stays for the story";
  EXPECT_EQ(level->GetLevelParam(0)->startText.done, 0);
}

TEST_F(LevelFlowTest, TheWaitingTextIsHandedOutOnceUnlessItRepeats) {
  Make({"waittext=31", "waittext=32,1"});
  EXPECT_EQ(level->GetWaitingText(-1), 31);
  // Setting -1 drops the text handed out before. Without this the next question could answer with
  // the text still held, as the last check shows for parameter 2, where 32 stays. An argument of
  // -1 asks for the current parameter, here 0.
  level->SetWaitingTextIndex(-1);
  EXPECT_EQ(level->GetWaitingText(-1), -1);
  EXPECT_EQ(level->GetWaitingText(1), 32);
  level->SetWaitingTextIndex(-1);
  EXPECT_EQ(level->GetWaitingText(1), 32);
  EXPECT_EQ(level->GetWaitingText(2), 32) << "a parameter that does not exist changes nothing";
}

TEST_F(LevelFlowTest, AResetAppliesTheResetSetInItsOrderWithTheParameterChangeLast) {
  Make(
      {"resetlocktooltips=0 resetunlocktooltips=0 resetshow=1 resethide=1 resetlock=2 resetunlock=2 "
       "resetunlockparams=1",
       "resethide=3"});
  // Layer 3 guards the order. Parameter 0 unlocks parameter 1, whose own reset list hides layer 3,
  // so a reset that changed the parameter first and then read the lists would clear the visible
  // bit.
  Layer(2)->flags = LAYER_ARMED;
  Layer(3)->flags = LAYER_VISIBLE;
  TakeCalls();
  level->ResetParam();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"LockTooltip 0", "UnlockTooltip 0"}));
  EXPECT_EQ(Layer(1)->flags, 0u);
  EXPECT_EQ(Layer(2)->flags, LAYER_ACTIVE);
  EXPECT_EQ(Layer(3)->flags, LAYER_VISIBLE) << "the lists of the parameter moved to are not applied";
  EXPECT_EQ(level->GetCurrentParam(), 1u);
  EXPECT_EQ(tooltips[0]->completionChecks, 1);
}

TEST_F(LevelFlowTest, AResetCompletesFadesTogglesArmedMainPartsAndClearsTheStar) {
  Make({"resetshow=0"});
  const DWORD negativeInterface = LAYER_NEGATIVE | LAYER_INTERFACE;
  struct Start {
    DWORD kind, flags;
    float alpha;
  };
  // A reset ends the fade of layer 0 as visible and drops its negative and interface bits. The
  // armed layers of kind 1 become active and swap their visibility: layer 1 goes from shown to
  // hidden, layer 2 from hidden to shown. Layer 3 has kind 2 and keeps its flags.
  const Start starts[4] = {
      {0, LAYER_FADE_IN | negativeInterface, 0.5f},  // a fade in not yet done
      {1, LAYER_ARMED | LAYER_VISIBLE, 1.0f},        // an armed main part shown
      {1, LAYER_ARMED, 0.0f},                        // an armed main part not shown
      {2, LAYER_ARMED | LAYER_VISIBLE, 1.0f},        // armed, of another kind
  };
  struct Case {
    const char* what;
    BYTE finished;
    DWORD flags[4];
  };
  const Case cases[] = {
      {"finished: the reset set is not applied",
       1,
       {LAYER_VISIBLE, LAYER_ACTIVE, LAYER_ACTIVE | LAYER_VISIBLE, LAYER_ARMED | LAYER_VISIBLE}},
      {"not finished",
       0,
       {LAYER_VISIBLE, LAYER_ACTIVE, LAYER_ACTIVE | LAYER_VISIBLE, LAYER_ARMED | LAYER_VISIBLE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (DWORD i = 0; i < 4; ++i) {
      Layer(i)->kind = starts[i].kind;
      Layer(i)->flags = starts[i].flags;
      Layer(i)->alpha = starts[i].alpha;
    }
    // Without the fade bit layer 0 can only become visible through resetshow=0, which proves that
    // the reset set ran. In the finished case the set is skipped and the completed fade alone
    // makes it visible.
    if (!c.finished) Layer(0)->flags &= ~LAYER_FADE_IN;
    level->m_paramFinished = c.finished;
    level->ResetParam();
    for (DWORD i = 0; i < 4; ++i) EXPECT_EQ(Layer(i)->flags, c.flags[i]) << "layer " << i;
    EXPECT_EQ(Layer(0)->alpha, 0.5f) << "the alpha stays";
    EXPECT_EQ(level->GetCurrentStar(), kNoStar);
    EXPECT_EQ(tooltips[0]->completionChecks, c.finished ? 0 : 1);
    // The counter adds up over resets, so it is cleared to let each case count its own checks.
    tooltips[0]->completionChecks = 0;
  }
}

TEST_F(LevelFlowTest, TheQuestionsAnswerForTheCurrentParameter) {
  Make({"", "overclick=1 zoommode=3 fixed=1 inverted=1 nomenubar=1 notoolbar=1 zoomratio=0.5 topstart=1"});
  EXPECT_EQ(level->GetMaxZoom(), 0.0f);
  EXPECT_FALSE(level->IsCameraLocked());
  EXPECT_FALSE(level->UsesFlashlight());
  EXPECT_FALSE(level->IsCameraFixed() || level->IsPanInverted() || level->IsMenubarSuppressed() ||
               level->IsToolbarSuppressed() || level->IsOverClickIgnored() || level->StartsAtPositiveEnd() ||
               level->IsHintTimerPaused() || level->AreHintsBlocked());
  EXPECT_EQ(level->GetZoomRatio(), 1.0f);
  // No key of parameter 0 blocks hints, so the mode alone does it here. The mode is set back
  // afterwards so that the later check on parameter 1 owes its answer to the parameter.
  level->SetMode(kLevelModeFree);
  EXPECT_TRUE(level->AreHintsBlocked()) << "the free mode blocks hints";
  level->SetMode(kLevelModeIntro);
  ASSERT_TRUE(level->SetCurrentParam(1));
  EXPECT_FALSE(level->SetCurrentParam(2));
  EXPECT_EQ(level->GetCurrentParam(), 1u);
  EXPECT_EQ(level->GetZoomMode(), 3);
  EXPECT_EQ(level->GetZoomRatio(), 0.5f);
  EXPECT_TRUE(level->IsOverClickIgnored() && level->IsCameraFixed() && level->IsPanInverted() &&
              level->IsMenubarSuppressed() && level->IsToolbarSuppressed() && level->StartsAtPositiveEnd() &&
              level->IsHintTimerPaused() && level->AreHintsBlocked());
  EXPECT_EQ(level->GetTutorialContext(), 9);
  EXPECT_FALSE(level->ResetTutorialOnEnter());
  EXPECT_EQ(level->UpdateGame(), 0);
  EXPECT_EQ(level->PickPartAt(1, 1), -1);
}

TEST_F(LevelFlowTest, ZoomIsOfferedOnlyToAFreeCameraWithRoomToZoom) {
  Make({""});
  struct Case {
    BYTE fixed;
    INT zoomMode;
    float maximumZoom;
    bool canZoom;
  };
  // The first case is the one that can zoom, and each other case changes one value of it. A
  // maximum of 1 means no room, but 0.5 still allows zooming, so the rule is "differs from 1" and
  // not "is above 1".
  const Case cases[] = {
      {0, 0, 2.0f, true},  {1, 0, 2.0f, false}, {0, 2, 2.0f, false},
      {0, 1, 2.0f, false}, {0, 0, 1.0f, false}, {0, 0, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fixed) << " " << c.zoomMode << " " << c.maximumZoom);
    level->GetLevelParam(0)->cameraFixed = c.fixed;
    level->GetLevelParam(0)->zoomMode = c.zoomMode;
    state->maximumZoom = c.maximumZoom;
    EXPECT_EQ(level->CanZoom(), c.canZoom);
  }
}

TEST_F(LevelFlowTest, ThePopupQueueIsFirstInFirstOut) {
  Make({""});
  EXPECT_EQ(level->PeekPopupText(), -1);
  // Popping an empty queue must do nothing. The count stays 0.
  level->PopPopupText();
  EXPECT_EQ(level->GetPendingTextCount(), 0u);
  EXPECT_EQ(level->PushPopupText(4), 1u);
  EXPECT_EQ(level->PushPopupText(9), 2u);
  EXPECT_EQ(level->PeekPopupText(), 4);
  level->PopPopupText();
  EXPECT_EQ(level->PeekPopupText(), 9);
  level->PopPopupText();
  EXPECT_EQ(level->PeekPopupText(), -1);
}

TEST_F(LevelFlowTest, TutorialPagesStepOverLockedPagesAndStopAtTheEnds) {
  Make({""});
  // Both ends belong to the range, so the pages are 32 to 36, and 33 is stepped over in either
  // direction.
  level->firstPage = 32;
  level->lastPage = 36;
  level->lockedPages = {33};
  ASSERT_EQ(level->OpenTutorialPages(nullptr, 7), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 32u);
  EXPECT_FALSE(level->HasPrevTutorialPage());
  EXPECT_TRUE(level->HasNextTutorialPage());
  ASSERT_EQ(level->NextTutorialPage(), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 34u) << "page 33 is locked";
  ASSERT_EQ(level->NextTutorialPage(), RESULT_OK);
  ASSERT_EQ(level->NextTutorialPage(), RESULT_OK);
  EXPECT_FALSE(level->HasNextTutorialPage());
  // The refused step still leaves the page number at 37, one past the last page. The test
  // therefore puts it back to 34 by hand before it steps backwards.
  EXPECT_EQ(level->NextTutorialPage(), RESULT_FAIL);
  EXPECT_EQ(state->currentTutorialPage, 37u);
  state->currentTutorialPage = 34;
  EXPECT_TRUE(level->HasPrevTutorialPage());
  ASSERT_EQ(level->PrevTutorialPage(), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 32u);
  EXPECT_EQ(level->PrevTutorialPage(), RESULT_FAIL);
  // Only successful steps show a page. The two refused ones, past 36 and before 32, add nothing to
  // the list.
  EXPECT_EQ(level->shownPages, (std::vector<INT>{32, 34, 35, 36, 32}));

  // From 35 the step back has to pass 34 and 33 before it lands on 32, so skipping a single locked
  // page is not enough.
  level->lockedPages = {33, 34};
  state->currentTutorialPage = 35;
  EXPECT_TRUE(level->HasPrevTutorialPage());
  ASSERT_EQ(level->PrevTutorialPage(), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 32u) << "two locked pages in a row";
}

TEST_F(LevelFlowTest, TheCountdownHooksHideTheCountdownAndFinishTheParameter) {
  Make({""});
  // The countdown is running and the time-out flag is set beforehand, so that StartTimer has
  // something to fade out and something to clear.
  countdown->Start(30);
  level->m_timedOut = 1;
  ASSERT_EQ(level->StartTimer(20), RESULT_OK);
  EXPECT_EQ(countdown->GetState(), kTimerFadingOut);
  EXPECT_EQ(level->IsTimedOut(), 0);
  level->OnTimeOut();
  EXPECT_EQ(level->IsTimedOut(), 1);
  EXPECT_EQ(level->IsParamFinished(), 1);
}

TEST_F(LevelFlowTest, AnArrowUnderThePressAndTheReleaseFollowsItsLinkInTheFreeMode) {
  Make({""}, "link 1 3\nlink 2 9\n");
  for (DWORD i = 0; i < 4; ++i) {
    Layer(i)->kind = kLayerKindArrow;
    Layer(i)->flags = LAYER_ACTIVE | LAYER_VISIBLE;
  }
  Layer(2)->flags |= LAYER_ARMED;
  wd->pressPosition[0] = 25.0f;  // on layer 1 (x 20 to 30)
  wd->pressPosition[1] = 5.0f;
  // The release is at another point of the same quad, so press and release are matched by layer
  // and not by position.
  wd->pointerPosition[0] = 26.0f;
  wd->pointerPosition[1] = 6.0f;
  TakeCalls();
  EXPECT_EQ(level->ClickArrow(0, 0), RESULT_FAIL) << "only in the free mode";
  level->SetMode(kLevelModeFree);
  ASSERT_EQ(level->ClickArrow(0, 0), RESULT_OK);
  // The record was last emptied before the refused click, so this single entry also shows that the
  // refusal selected no level.
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SelectLevel 3"});

  wd->pointerPosition[0] = 45.0f;  // released on layer 2
  EXPECT_EQ(level->ClickArrow(0, 0), RESULT_FAIL) << "press and release on two arrows";
  // Press and release now lie on the same arrow, which leaves the armed bit of layer 2 as the only
  // reason to refuse.
  wd->pressPosition[0] = 45.0f;
  EXPECT_EQ(level->ClickArrow(0, 0), RESULT_FAIL) << "an armed arrow";
  Layer(2)->flags &= ~LAYER_ARMED;
  world->answers["SelectLevel"] = RESULT_FAIL;
  ASSERT_EQ(level->ClickArrow(0, 0), RESULT_OK);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"SelectLevel 9", "FinishGame 0"}))
      << "a level the world refuses ends the story";
  EXPECT_EQ(level->FollowLink(0), RESULT_FAIL) << "layer 0 has no link";
  // The low 16 bits of 0x10001 are 1, so the link of layer 1 is found. The world still refuses to
  // select levels here, yet following the link reports success.
  EXPECT_EQ(level->FollowLink(0x10001), RESULT_OK) << "layers compare as 16 bits";
}

TEST_F(LevelFlowTest, TheLevelsModelsAreLoadedByItsNumberAndTheirBuffersGoWhenItIsLeft) {
  Make({""});
  EXPECT_EQ(level->IsModelLoaded(), 1);
  EXPECT_EQ(level->GetSceneObject()->GetGroupCount(), 4u);
  ASSERT_EQ(level->UnloadReleaseModel(), RESULT_OK);
  EXPECT_EQ(level->IsModelLoaded(), 0);
  EXPECT_EQ(level->GetSceneObject()->GetGroupCount(), 0u) << "the scene mesh's buffers are released";
  EXPECT_EQ(level->GetCollisionObject()->GetGroupCount(), 0u);
  ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);

  TestLevel other(wd, 5);
  ASSERT_EQ(other.Load(), RESULT_OK);
  EXPECT_EQ(other.LoadReleaseModel(), RESULT_FAIL) << "the pack holds no models of level 5";
  EXPECT_EQ(other.IsModelLoaded(), 0);
  other.Unload();
}
