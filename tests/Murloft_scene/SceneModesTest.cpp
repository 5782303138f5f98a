// The scene's search modes on the fake toolbar: the chains a param start or a search end walks, the
// toolbar's fill (groups of one id, explicit lists, random subsets), the moment a search ends, the
// texts and objectives of the modes, the depth sweep, the negative parts' blink and follow-up, and
// the time-attack countdown.
#include <set>

#include "CParametersStatic.h"
#include "CRandom.h"
#include "SceneFixture.h"
#include "ScreensProbe.h"

namespace {

// 0 background, 1 and 2 main parts of one id, 3 another main part, 4 an extra part, 5 a bonus part.
const std::vector<std::string> kLayers = {
    "kind=BG flags=visible|active id=100", "kind=MU flags=visible|active id=10",
    "kind=MU flags=visible|active id=10",  "kind=MU flags=visible|active id=12",
    "kind=XO flags=visible|active id=20",  "kind=BO flags=visible|active id=30"};

// Each test builds a world with a one-parameter scene, enters it and drives it by frames. What the
// scene asks for is read from the toolbar and from the world's list of calls.
class SceneModesTest : public SceneTest {
 protected:
  // Every call throws the old world away, so pointers and settings taken from it earlier are gone;
  // tests set world answers, state values and the random seed after it. A failed ASSERT in here
  // leaves this function but not the test that called it.
  void Make(const std::string& sceneText, std::vector<std::string> layers = kLayers,
            bool countdownLayer = false) {
    SceneWorldOptions o;
    o.mesh = LayerQuads(int(layers.size()));
    o.countdown = countdownLayer;
    o.tooltips = 1;
    MakeWorld(o);
    // The bare scene line is already put in front, so sceneText starts with a sceneparam. Tests
    // that need options on the scene or levelparam line build their own description.
    ASSERT_EQ(Read(SceneDescription(LayerLines(layers), "param\n", 1, "scene\n" + sceneText)), RESULT_OK);
  }
  // Takes a layer as a click would, then runs frames until its fade has ended.
  void TakeAndFade(DWORD layer, int frames = 25) {
    scene->TakePart(WORD(layer), 0, kSelfSource);
    // A part fades for 20 ticks, so the default of 25 frames outlasts the fade and leaves a few
    // for the search to end.
    Frame(frames);
  }
  // Frames until the scene asks the world for a level, a param or the story's end (the world then
  // leaves level play), at most limit.
  void FramesUntilFlow(int limit = 60) {
    // The list of calls is searched but not emptied, so a Select call left from an earlier step
    // would end the wait after one frame; take the calls first. If nothing is asked, all the
    // frames run.
    for (int i = 0; i < limit; ++i) {
      Frame();
      for (const std::string& call : world->calls)
        if (call.rfind("Select", 0) == 0 || call.rfind("FinishGame", 0) == 0) return;
    }
  }
  // Takes the world's whole list and keeps the flow calls, so the others are lost; a test that
  // wants those as well has to take the list itself.
  std::vector<std::string> FlowCalls() {
    std::vector<std::string> calls;
    for (const std::string& call : TakeWorldCalls())
      if (call.rfind("Select", 0) == 0 || call.rfind("FinishGame", 0) == 0) calls.push_back(call);
    return calls;
  }
};

}  // namespace

TEST_F(SceneModesTest, ChainsEndInTheFirstModeThatCanBeEntered) {
  // A search can be entered if something is left to find. In the first case parts=1 names a layer
  // that is already armed, so mode 1 is passed over and mode 3 takes the bonus part. In the third,
  // modes 0 and 3 point at each other with no extra or bonus part, so the walk has to notice the
  // circle and stop.
  struct Case {
    const char* what;
    std::string scene;
    std::vector<std::string> layers;
    INT mode;
  } cases[] = {
      {"explicit parts all taken: the next mode",
       "sceneparam startmode=1\nmode 1 parts=1 nextmode=3\n",
       {"kind=BG flags=visible|active", "kind=MU flags=visible|active|armed id=10",
        "kind=BO flags=visible|active id=30"},
       3},
      {"a quiz without a question: the free mode", "sceneparam startmode=7\n", kLayers, INT(kLevelModeFree)},
      {"a cycle of searches with nothing wanted: the free mode",
       "sceneparam startmode=0\nmode 0 nextmode=3\nmode 3 nextmode=0\n",
       {"kind=BG flags=visible|active", "kind=MU flags=visible|active id=10"},
       INT(kLevelModeFree)},
      {"a mode outside the searches with nothing of its kind: the free mode", "sceneparam startmode=9\n",
       kLayers, INT(kLevelModeFree)},
      {"a search with parts", "sceneparam startmode=1\n", kLayers, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.scene, c.layers);
    // Entering ends the current mode with its follow-up, and it is this step that walks the chain.
    Enter();
    EXPECT_EQ(INT(scene->GetMode()), c.mode);
  }
}

TEST_F(SceneModesTest, TheEndOfASearchGoesToItsLevelParamOrNextMode) {
  // refused names a world call that is made to fail, calls is the flow expected in order, and mode
  // is the scene's mode afterwards.
  struct Case {
    const char* what;
    std::string mode1;
    std::string refused;
    std::vector<std::string> calls;
    INT mode;
  } cases[] = {
      {"a level the world refuses ends the story",
       "nextlevel=5",
       "SelectLevel",
       {"SelectLevel 5", "FinishGame 0"},
       1},
      {"a level the world takes", "nextlevel=0", "", {"SelectLevel 0"}, 1},
      {"a param", "nextparam=0", "", {"SelectParam 0"}, 1},
      {"the next mode", "nextmode=3", "", {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list parts=3 leaves a single layer to find, so one taken part completes the search.
    Make("sceneparam startmode=1\nmode 1 parts=3 " + c.mode1 + "\n");
    if (!c.refused.empty()) world->answers[c.refused] = RESULT_FAIL;
    Enter();
    ASSERT_EQ(toolbar->Keys(), std::vector<std::string>{"12x1"});
    Frame();
    // Drops the calls made on entry, so that the flow calls below come from the end of the search.
    TakeWorldCalls();
    scene->TakePart(3, 0, kSelfSource);
    FramesUntilFlow();
    EXPECT_EQ(FlowCalls(), c.calls);
    // For a level or a parameter the scene merely asks the world and stays in mode 1; it changes
    // the mode itself only when neither is set.
    EXPECT_EQ(INT(scene->GetMode()), c.mode);
  }
}

TEST_F(SceneModesTest, PartsOfOneIdMakeOneEntryAndTheToolbarTakesTheModesLayout) {
  Make("sceneparam startmode=1 visibleslots=4\n");
  Enter();
  // A key reads as id and number of parts: layers 1 and 2 share id 10 and make 10x2, and layer 3
  // makes 12x1.
  EXPECT_EQ(toolbar->Keys(), (std::vector<std::string>{"10x2", "12x1"}));
  EXPECT_EQ(toolbar->mode, 0u) << "a list by kind shows texts";
  EXPECT_EQ(toolbar->visibleSlots, 4u);
  EXPECT_FALSE(toolbar->centered);
  EXPECT_TRUE(toolbar->barVisible);
  EXPECT_EQ(toolbar->entries[0].layer, 1) << "the group keeps its first layer";

  // The list is in reverse layer order and also holds 9 and -1, which name no layer.
  Make("sceneparam startmode=1\nmode 1 parts=3,2,1,9,-1\npicture 1 20 40\npicture 2 30 10\npicture 3 5 5\n");
  toolbar->TakeCalls();
  Enter();
  EXPECT_EQ(toolbar->mode, 1u) << "an explicit list shows pictures";
  EXPECT_EQ(toolbar->Keys(), (std::vector<std::string>{"12x1", "10x2"}))
      << "indices outside the layers name nothing";
  std::vector<std::string> adds;
  for (const std::string& call : toolbar->TakeCalls())
    if (call.rfind("AddObject", 0) == 0) adds.push_back(call);
  // Layer 1 has a picture of 20x40, but both parts of id 10 are added with layer 2 and its 30x10:
  // the first layer listed stands for the whole group.
  EXPECT_EQ(adds, (std::vector<std::string>{"AddObject 12 0 3 5x5 1", "AddObject 10 0 2 30x10 1",
                                            "AddObject 10 0 2 30x10 1"}));

  Make("sceneparam startmode=0 visibleslots=1\n");
  Enter();
  EXPECT_EQ(toolbar->Keys(), std::vector<std::string>{"20x1"});
  EXPECT_TRUE(toolbar->centered) << "one group, one slot";
}

TEST_F(SceneModesTest, ARandomSubsetKeepsItsLimitOfGroupsInARandomOrder) {
  const std::vector<std::string> layers = {
      "kind=BG flags=visible|active", "kind=MU flags=visible|active id=1",
      "kind=MU flags=visible|active id=2", "kind=MU flags=visible|active id=3",
      "kind=MU flags=visible|active id=4"};
  struct Case {
    DWORD subset;
    BYTE developer;
    size_t entries;
  } cases[] = {{2, 0, 2}, {0, 0, 0}, {9, 0, 4}, {1, 1, 4}};
  // With four ids to choose from, a subset of 2 gives two entries, 0 gives none and 9 gives all
  // four. In the last case the developer flag lifts the limit of 1, and all four are listed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subset);
    std::set<std::string> orders;
    for (DWORD seed = 1; seed <= 12; ++seed) {
      Make("sceneparam startmode=1 subset=" + std::to_string(c.subset) + "\nmode 1 random=1 nextmode=6\n",
           layers);
      state->developer = c.developer;
      // The seed has to be set between Make, which replaces the world, and Enter, which draws the
      // subset.
      CRandom::Seed(wd, seed);
      Enter();
      if (c.entries == 0) {
        EXPECT_TRUE(toolbar->entries.empty()) << "a subset of none lists nothing";
        continue;
      }
      ASSERT_EQ(toolbar->entries.size(), c.entries);
      std::set<INT> keys;
      std::string order;
      // The set catches a group drawn twice, while the string keeps the order for comparison
      // between seeds.
      for (const auto& e : toolbar->entries) {
        keys.insert(e.key);
        order += std::to_string(e.key);
      }
      EXPECT_EQ(keys.size(), c.entries) << "no group twice";
      orders.insert(order);
    }
    // With no entries no order is recorded at all, so that case is left out of this check.
    if (c.entries > 1) {
      EXPECT_GT(orders.size(), 1u) << "the order changes with the seed";
    }
  }
}

TEST_F(SceneModesTest, ASearchEndsOnlyOnceNoPartFadesUnlessItHasAFollowUpParam) {
  Make("sceneparam startmode=1\nmode 1 parts=3 nextmode=0\n");
  Enter();
  Frame();
  scene->TakePart(3, 0, kSelfSource);
  // fadeEnd holds the index of the first frame after which the part no longer fades, and stays -1
  // until then; the limit of 60 stops the loop if the search never ends.
  int fadeEnd = -1, frames = 0;
  for (; INT(scene->GetMode()) == 1 && frames < 60; ++frames) {
    Frame();
    if (fadeEnd < 0 && !(Layer(3)->flags & LAYER_FADE_OUT)) fadeEnd = frames;
  }
  EXPECT_EQ(INT(scene->GetMode()), 0);
  // Frame indices start at 0, so a fade of 20 ticks cannot be over before index 19.
  EXPECT_GE(fadeEnd, 19) << "the part fades for 20 ticks";
  EXPECT_GT(frames, fadeEnd) << "the search ends after the fade";

  // Without the bar the list empties at once: a follow-up param is asked while the part fades.
  struct Case {
    const char* levelParam;
    bool whileFading;
  } cases[] = {{"notoolbar=1", true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelParam);
    SceneWorldOptions o;
    o.mesh = LayerQuads(6);
    MakeWorld(o);
    ASSERT_EQ(
        Read(SceneDescription(LayerLines(kLayers), "param\n", 1,
                              "scene\nsceneparam startmode=1\nmode 1 parts=3 nextparam=0\n", {c.levelParam})),
        RESULT_OK);
    Enter();
    Frame();
    scene->TakePart(3, 0, kSelfSource);
    TakeWorldCalls();
    FramesUntilFlow();
    EXPECT_EQ(FlowCalls(), std::vector<std::string>{"SelectParam 0"});
    // The wait stops in the frame that made the request, so the flag shows whether the part was
    // still fading at that moment. With the bar shown, the entry stays on the list longer and the
    // request comes after the fade.
    EXPECT_EQ((Layer(3)->flags & LAYER_FADE_OUT) != 0, c.whileFading);
  }
}

TEST_F(SceneModesTest, NothingEndsWhileATooltipIsBusyOrTheTimeRanOut) {
  Make("sceneparam startmode=1\nmode 1 parts=3 nextmode=0\n");
  Enter();
  Frame();
  scene->TakePart(3, 0, kSelfSource);
  // The steps are run by hand because Frame sets m_tooltipsBusy back to 0 each time. The toolbar
  // is still updated, so its list can empty and the busy tooltip is what holds the search open.
  for (int i = 0; i < 40; ++i) {
    toolbar->Update();
    world->m_tooltipsBusy = 3;
    world->m_levelBusy = scene->UpdateGame();
  }
  EXPECT_EQ(INT(scene->GetMode()), 1);
  world->m_tooltipsBusy = 0;
  // The tooltip is idle now, so the timeout alone must hold the mode; once it is cleared too, a
  // single game step ends the search.
  scene->m_timedOut = 1;
  scene->UpdateGame();
  EXPECT_EQ(INT(scene->GetMode()), 1) << "a timed-out param waits for the world's restart";
  scene->m_timedOut = 0;
  scene->UpdateGame();
  EXPECT_EQ(INT(scene->GetMode()), 0);
}

TEST_F(SceneModesTest, ModesQueueTheirTextsAndObjectivesAndApplyTheirTooltipListsWhenLeft) {
  Make(
      "sceneparam startmode=1\nmode 1 parts=3 starttext=40 endtext=41 nextmode=0 locktooltips=0 "
      "unlocktooltips=0\nmode 0 starttext=42,1\n");
  // The objective is written straight into the parameter, and this has to happen before Enter,
  // which passes it to the world.
  Param(0)->modes[1].objective = TextItem{50, 0, 0, 0};
  Enter();
  EXPECT_EQ(PoppedTexts(), std::vector<INT>{40});
  EXPECT_EQ(world->CountCalls("SetObjectiveText 50"), 1);
  Frame();
  TakeWorldCalls();
  TakeAndFade(3);
  std::vector<std::string> tooltipCalls;
  for (const std::string& call : TakeWorldCalls())
    if (call.find("Tooltip ") != std::string::npos) tooltipCalls.push_back(call);
  // Both lists name tooltip 0 and the lock is applied first, so a tooltip in both ends up
  // unlocked.
  EXPECT_EQ(tooltipCalls, (std::vector<std::string>{"LockTooltip 0", "UnlockTooltip 0"}));
  // The end text of the mode being left is queued before the start text of the next one.
  EXPECT_EQ(PoppedTexts(), (std::vector<INT>{41, 42}));
  // A text without the repeat flag is marked as done once it has been queued, so it is not shown
  // twice.
  EXPECT_EQ(Param(0)->modes[1].endText.done, 1);
  EXPECT_EQ(Param(0)->modes[0].startText.done, 0) << "a repeating text is used every time";

  // A finished param keeps its end text.
  Make("sceneparam startmode=1\nmode 1 parts=3 endtext=41 nextmode=0\n");
  Enter();
  scene->m_paramFinished = 1;
  // Mode 0 has no start text in this scene, so an empty queue means that the end text was held
  // back. It is not marked as done either, and so remains available.
  scene->EnterMode(0);
  EXPECT_TRUE(PoppedTexts().empty());
  EXPECT_EQ(Param(0)->modes[1].endText.done, 0);
}

TEST_F(SceneModesTest, TheModesFollowUpIsReadOnlyInTheSearches) {
  Make("sceneparam startmode=1\nmode 1 nextparam=4 nextlevel=7\n");
  Enter();
  EXPECT_EQ(scene->GetModeFollowUp().param, 4);
  EXPECT_EQ(scene->GetModeFollowUp().level, 7);
  // The searches are modes 0 to 3. The value 4 is the first past them and -1 becomes a huge DWORD,
  // so both would index outside the parameter's modes if the range were not checked.
  for (INT mode : {6, 7, 14, 4, -1}) {
    scene->SetMode(DWORD(mode));
    EXPECT_EQ(scene->GetModeFollowUp().param, -1) << mode;
    EXPECT_EQ(scene->GetModeFollowUp().level, -1) << mode;
    EXPECT_EQ(scene->GetNextMode(), INT(kLevelModeFree)) << mode;
  }
}

TEST_F(SceneModesTest, TheDepthSweepPlaysOnceOnTheFirstSearchOfASceneViewScene) {
  SceneWorldOptions o;
  o.mesh = LayerQuads(6);
  MakeWorld(o);
  ASSERT_EQ(Read(SceneDescription(LayerLines(kLayers), "param\n", 1,
                                  "scene view=1\nsceneparam startmode=1\nmode 1 parts=3 nextmode=0\n")),
            RESULT_OK);
  Enter();
  EXPECT_EQ(scene->GetSweepProgress(), 1.0f);
  // The flag is set when the sweep starts and not when it ends.
  EXPECT_EQ(Probe(scene.get()).IsSweepPlayed(), 1);
  Frame();
  // The click reports success although no part is taken, so the return value does not tell whether
  // it had an effect.
  EXPECT_EQ(Click(QuadX(3), kQuadY), RESULT_OK) << "clicks wait for the sweep";
  EXPECT_FALSE(Layer(3)->flags & LAYER_ARMED);
  Frame(19);
  // Twenty frames have run by now: 1 - 20 * 0.025 = 0.5. The sweep needs 40 in all, and the 21
  // frames below go one past that.
  EXPECT_NEAR(scene->GetSweepProgress(), 0.5f, 1e-5f) << "0.025 per tick";
  Frame(21);
  EXPECT_EQ(scene->GetSweepProgress(), 0.0f);
  Enter();
  EXPECT_EQ(scene->GetSweepProgress(), 0.0f) << "never again";

  MakeWorld(o);
  ASSERT_EQ(Read(SceneDescription(LayerLines(kLayers), "param\n", 1,
                                  "scene view=1 played=1\nsceneparam startmode=1\n")),
            RESULT_OK);
  Enter();
  EXPECT_EQ(scene->GetSweepProgress(), 0.0f) << "a file that says it was played";
}

TEST_F(SceneModesTest, ANegativePartBlinksThenItsParamFollowsUnlessTheListIsDone) {
  // Layer 4 is made the negative part of mode 0 (extra) at the param start.
  const std::vector<std::string> layers = {
      "kind=BG flags=visible|active", "kind=XO flags=visible|active id=20",
      "kind=XO flags=visible|active id=21", "kind=XO flags=visible|active id=22",
      "kind=XO flags=visible|active id=23"};
  // The value 0x0004 names layer 4, the extra part with id 23, which is why 23 is missing from the
  // toolbar below.
  Make("sceneparam startmode=0 negative=0x0004 negparam=0 negtext=44\n", layers);
  Enter();
  ASSERT_TRUE(Layer(4)->flags & LAYER_NEGATIVE);
  EXPECT_EQ(toolbar->Keys(), (std::vector<std::string>{"20x1", "21x1", "22x1"}))
      << "a negative part is not listed";
  Frame();
  EXPECT_EQ(Click(QuadX(4), kQuadY), RESULT_OK);
  EXPECT_EQ(Probe(scene.get()).GetBlinkPart(), 4);
  EXPECT_EQ(Probe(scene.get()).GetBlinkRestoreVisible(), 1);
  EXPECT_EQ(Click(QuadX(1), kQuadY), RESULT_OK) << "clicks wait for the blink";
  EXPECT_FALSE(Layer(1)->flags & LAYER_ARMED);
  // Clears the calls here, so that the SelectParam found further down must come from the end of
  // the blink.
  TakeWorldCalls();
  // The blink is a fade out and a fade in of 20 ticks each; the frame counts leave a little room
  // for the change between them.
  Frame(21);
  EXPECT_FALSE(Layer(4)->flags & LAYER_VISIBLE) << "faded out";
  Frame(22);
  EXPECT_TRUE(Layer(4)->flags & LAYER_VISIBLE) << "and in again";
  Frame();
  EXPECT_EQ(Probe(scene.get()).GetBlinkPart(), -1);
  // The part is active and not armed again, so it counts as neither taken nor removed.
  EXPECT_EQ((Layer(4)->flags & (LAYER_ACTIVE | LAYER_ARMED)), LAYER_ACTIVE);
  EXPECT_EQ(FlowCalls(), std::vector<std::string>{"SelectParam 0"});
  EXPECT_EQ(PoppedTexts(), std::vector<INT>{44});
  EXPECT_EQ(scene->IsParamFinished(), 1);

  // With the list done the blink is all.
  Make("sceneparam startmode=0 negative=0x0004 negparam=0 negtext=44\n", layers);
  Enter();
  Frame();
  // An empty toolbar list is what the scene takes as done, so emptying it by hand gives that state
  // without finding the parts.
  toolbar->entries.clear();
  scene->TakePart(4, 0, kSelfSource);
  TakeWorldCalls();
  for (int i = 0; i < 60; ++i) scene->UpdateGame();
  EXPECT_EQ(Probe(scene.get()).GetBlinkPart(), -1);
  EXPECT_TRUE(FlowCalls().empty());
  EXPECT_TRUE(PoppedTexts().empty());
}

TEST_F(SceneModesTest, TheCountdownTakesTheSecondsAndThoseOfEveryWantedPart) {
  Make("sceneparam startmode=1\nmode 1 seconds=20\n", kLayers, true);
  // The array is indexed by search mode, and the value must be in place before Enter starts the
  // countdown.
  state->secondsPerPart[1] = 10;
  Enter();
  EXPECT_EQ(countdown->GetState(), kTimerFadingIn);
  // 20 + 3 * 10 = 50 seconds at 30 ticks each gives 1500. Parts are counted one by one here, so
  // layers 1 and 2 count twice although they share one toolbar entry.
  EXPECT_FLOAT_EQ(countdown->GetRemainingTicks(), (20 + 3 * 10) * 30.0f);
  scene->OnTimeOut();
  EXPECT_EQ(scene->IsParamFinished(), 1);
  EXPECT_EQ(scene->IsTimedOut(), 1);
}

TEST_F(SceneModesTest, TimeAttackGivesEachSearchOfTheChainItsSecondsAndAParamStartingInASearchItsZoom) {
  // The keys number levels and parameters from 1, so LEVEL_1_PARAM_1 is level 0, parameter 0. The
  // 99 seconds for extra parts must not turn up anywhere, because no chain below passes through
  // mode 0.
  static const char kExternal[] =
      "[TIME_ATTACK]\nLEVEL_1_PARAM_1_EXTRA_SECONDS_ON_MU = 40\nLEVEL_1_PARAM_1_EXTRA_SECONDS_ON_BO = 15\n"
      "LEVEL_1_PARAM_1_EXTRA_SECONDS_ON_XO = 99\n[ZOOM_RATIO]\nLEVEL_1_PARAM_1_EXTRA_ZOOM = 1.25\n";
  struct Case {
    const char* what;
    const char* scene;
    INT seconds[kSearchModeCount];  // -2: as the level file gave it
    float zoom;                     // -2: as the level file gave it
  } cases[] = {
      {"a chain of two searches that comes back to its first",
       "sceneparam startmode=1\nmode 1 nextmode=3\nmode 3 nextmode=1\n", {-2, 40, -2, 15}, 1.25f},
      {"a search without a key: no countdown, the param's zoom all the same", "sceneparam startmode=2\n",
       {-2, -2, -1, -2}, 1.25f},
      {"a param that starts in the quiz: nothing", "sceneparam startmode=7\n", {-2, -2, -2, -2}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.scene);
    KvoParam* param = scene->GetKvoParam(0);
    ASSERT_NE(param, nullptr);
    // Keeps the values from before the call, against which the entries of -2 are compared.
    INT read[kSearchModeCount];
    for (int m = 0; m < kSearchModeCount; ++m) read[m] = param->modes[m].extraSeconds;
    const float readZoom = param->extraZoom;
    // The world owns this object: the old one is deleted here and the new one is left for the
    // world to free. The length leaves out the string's closing zero.
    delete world->m_pExternalParameters;
    world->m_pExternalParameters = new CParametersStatic(kExternal, sizeof kExternal - 1);
    world->ApplyTimeAttack();
    for (int m = 0; m < kSearchModeCount; ++m)
      EXPECT_EQ(param->modes[m].extraSeconds, c.seconds[m] == -2 ? read[m] : c.seconds[m]) << "mode " << m;
    EXPECT_EQ(param->extraZoom, c.zoom == -2 ? readZoom : c.zoom);
  }
}
