// The gallery's play on the game test world: spawning, the slots' fades, hits, the points landing
// on the score, the screen buttons, the grid and the tutorial pages.
#include <cmath>
#include <cstdio>
#include <set>

#include "ShootFixture.h"
#include "MiniGameProbe.h"

namespace {

// Drives the gallery one rule at a time: a test starts a board, places targets in chosen slots by
// hand, then runs a counted number of frames and checks slots, popups and score. Points take a
// two-step path through these tests: a hit, an escape or SOLVE queues a score popup, and the score
// changes when that popup's time is up. Most boards use a spawn count of 1, which never places a
// target, so that the slots hold just what the test put there. The world, level and generator must
// be set up before frames run, and expected frame counts rest on 30 ticks a second.
class ShootPlay : public ShootTest {
 protected:
  // The targets shown (occupied slots) now.
  std::set<BYTE> Occupied() {
    // A set of target indices, so a target held by two slots would count once; callers that
    // compare its size with a number of slots rely on the targets being distinct.
    std::set<BYTE> shown;
    for (const ShootSlot& s : level->Slots()) {
      if (s.target != kShootEmptySlot) shown.insert(s.target);
    }
    return shown;
  }
  // Resets the slots alone. The score, the queued popups and the spawn timer keep their values, so
  // a test can empty the board between rounds without starting a new game.
  void Empty() {
    for (ShootSlot& s : level->Slots()) s = ShootSlot();
  }
  // Frames until the slot empties, at most limit; how many ran.
  int RunUntilEmpty(DWORD slot, int limit = 400) {
    // The slot's target marks it as taken, not its state. If the slot never empties, the result
    // equals the limit, so a caller that checks the count also notices a stuck slot.
    int n = 0;
    while (n < limit && level->Slots()[slot].target != kShootEmptySlot) {
      Frame();
      ++n;
    }
    return n;
  }
};

TEST_F(ShootPlay, TheFirstSpawnComesThirtyTicksAfterAResetThenEverySpawnInterval) {
  MakeWorld();
  Start({ShootParamText("spawn=2,2 spawncount=1")});
  EXPECT_EQ(Probe(level).GetSpawnTimer(), 30.0f);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Probe(level).GetSpawnTimer(), 0.0f) << "no spawn before the timer falls below 0";
  // The spawn needs a timer below 0, so frame 31 triggers it, not frame 30. The timer is then set
  // to the full 60 (2 s of 30 ticks) with no overshoot carried over, which makes the distance
  // between two spawns 61 frames.
  Frame();
  EXPECT_EQ(Probe(level).GetSpawnTimer(), 60.0f);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(Probe(level).GetSpawnTimer(), 0.0f);
  Frame();
  EXPECT_EQ(Probe(level).GetSpawnTimer(), 60.0f);
  EXPECT_TRUE(Occupied().empty()) << "a spawn count of 1 never places a target";
}

TEST_F(ShootPlay, ASpawnPlacesFewerTargetsThanItsCountAndNoMoreThanTheFreeSlots) {
  MakeWorld();
  Start({ShootParamText("spawncount=3 life=9,9")});
  std::set<size_t> counts;
  // The rounds are independent because the board is emptied before each one. SpawnTargets is
  // called directly, so no frame advances a slot and the fresh state and phase can be checked
  // exactly.
  for (int i = 0; i < 300; ++i) {
    Empty();
    level->SpawnTargets();
    counts.insert(Occupied().size());
    for (const ShootSlot& s : level->Slots()) {
      if (s.target == kShootEmptySlot) continue;
      EXPECT_EQ(s.state, kShootAppearing);
      EXPECT_EQ(s.phase, 0.0f);
      EXPECT_EQ(s.lifetime, 9);
    }
  }
  // Equality of the sets asks for two things: 3 never occurs, and each of 0, 1 and 2 occurs at
  // least once in the 300 rounds. The generator seeded in Start makes the outcome repeatable.
  EXPECT_EQ(counts, (std::set<size_t>{0, 1, 2}));
  // Two slots taken: one is left.
  for (int i = 0; i < 100; ++i) {
    Empty();
    Put(0, 0, kShootShown);
    Put(1, 1, kShootShown);
    // A draw may ask for two targets here while one slot is free. The slots already taken must
    // keep their target and state whatever the draw.
    level->SpawnTargets();
    EXPECT_EQ(level->Slots()[0].target, 0);
    EXPECT_EQ(level->Slots()[1].target, 1);
    EXPECT_EQ(level->Slots()[0].state, kShootShown);
  }
}

// Target 0 at (200, 300) with a radius of 100 and target 1 at (250, 300) with a radius of 10 are
// never shown together (the larger radius counts); target 2 far off may join either.
TEST_F(ShootPlay, TargetsCloserThanTheLargerRadiusAreNeverShownTogetherInEitherLayout) {
  // The first two targets are 50 apart, which lies between their radii of 10 and 100. A rule using
  // the smaller radius would let them show together, and one using the larger keeps them apart.
  const std::vector<std::string> layers = {"draw=200,300,0 pick=200,300,0 depth=100",
                                           "draw=250,300,0 pick=250,300,0 depth=10",
                                           "draw=800,300,0 pick=800,300,0 depth=100"};
  for (const char* layout : {"", "grid=3,2"}) {
    SCOPED_TRACE(layout);
    MakeWorld();
    // With no wait between spawns and a short life, a target passes in about 3 + 30 + 3 = 36
    // ticks, so 600 frames bring many changes of targets and many chances to break the rule.
    ASSERT_EQ(ReadLevel(ShootLevel({ShootParamText(std::string("spawn=0,0 spawncount=3 life=1,1 ") + layout,
                                                   "shoottype fadein=0.1 fadeout=0.1")},
                                   "shoottarget layer=1\nshoottarget layer=2\nshoottarget layer=3\n", layers)),
              RESULT_OK);
    ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    CRandom::Seed(wd, 3);
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
    // Guards against an empty success: if the board never showed two targets at once, the distance
    // check would hold without testing anything. Target 2 must therefore be seen beside one of the
    // others.
    bool farTogether = false;
    for (int i = 0; i < 600; ++i) {
      Frame();
      const std::set<BYTE> shown = Occupied();
      ASSERT_FALSE(shown.count(0) && shown.count(1)) << "frame " << i;
      farTogether = farTogether || (shown.count(2) && shown.size() == 2);
    }
    EXPECT_TRUE(farTogether);
  }
}

TEST_F(ShootPlay, ASlotAppearsStaysLeavesAndEmptiesWithItsEscapePoints) {
  MakeWorld();
  // The spawn count of 1 keeps the board free of other targets, so that the slot is not filled
  // again once it empties and the one popup found at the end is its escape.
  Start({ShootParamText("spawncount=1")});
  Put(0, 0, kShootAppearing, 0.0f, 1);
  // fadein 0.5 s: 15 ticks; lifetime 1 s: 30 ticks; fadeout 0.5 s: 15 ticks.
  for (int i = 0; i < 14; ++i) Frame();
  EXPECT_EQ(level->Slots()[0].state, kShootAppearing);
  EXPECT_NEAR(level->Slots()[0].phase, 14.0f / 15.0f, 1e-4f);
  // Two frames cross the end of the fade instead of one: fifteen additions of 1/15 in floating
  // point may end just below 1. The later checks leave the same slack: the slot is still shown at
  // frame 44 and leaving by frame 47, around the nominal 15 + 30 = 45.
  Frame();
  Frame();
  EXPECT_EQ(level->Slots()[0].state, kShootShown);
  EXPECT_LE(level->Slots()[0].phase, 1.0f);
  for (int i = 0; i < 28; ++i) Frame();
  EXPECT_EQ(level->Slots()[0].state, kShootShown);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(level->Slots()[0].state, kShootLeaving);
  EXPECT_TRUE(Probe(level).GetScorePopups().empty());
  // Leaving began within the last three frames, so slightly less than the 15 ticks of the fade may
  // remain; the tolerance of 2 covers that and the rounding.
  EXPECT_NEAR(RunUntilEmpty(0), 14, 2);
  ASSERT_EQ(Probe(level).GetScorePopups().size(), 1u);
  // The reference points into the level's own popups and holds because no frame runs after it is
  // taken. The popup takes its duration from the fadeout, and its place is in screen coordinates,
  // which equal the scene's here as no scaled matrix is set.
  const ShootScorePopup& popup = Probe(level).GetScorePopups().front();
  EXPECT_EQ(popup.points, -5);
  EXPECT_EQ(popup.seconds, 0.5f);
  EXPECT_EQ(popup.at.x, 200.0f);
  EXPECT_EQ(popup.at.y, 300.0f);
}

TEST_F(ShootPlay, ZeroDurationsEndTheirStepAtOnceEvenWithoutTime) {
  // With a frame factor of 0, dividing the elapsed time by a duration of 0 would give no usable
  // phase, so a zero duration has to count as finished by itself. One step still ends per frame:
  // appearing, shown, leaving, empty.
  for (double dt : {1.0, 0.0}) {
    SCOPED_TRACE(dt);
    MakeWorld();
    Start({ShootParamText("spawncount=1", "shoottype hit=10 escape=-5 fadein=0 fadeout=0")});
    wd->frameFactor = dt;
    Put(0, 0, kShootAppearing, 0.0f, 0);
    Frame();
    EXPECT_EQ(level->Slots()[0].state, kShootShown);
    EXPECT_EQ(level->Slots()[0].phase, 1.0f);
    Frame();
    EXPECT_EQ(level->Slots()[0].state, kShootLeaving) << "lifetime 0 leaves the frame after it is fully shown";
    Frame();
    EXPECT_EQ(level->Slots()[0].target, kShootEmptySlot);
    // The escape popup's duration is the fade's: 0, it lands at once.
    EXPECT_TRUE(Probe(level).GetScorePopups().empty());
    EXPECT_EQ(Probe(level).GetScore(), -5);
  }
}

TEST_F(ShootPlay, AHitKeepsAnAppearingPhaseAndFadesAShownTargetFromFull) {
  MakeWorld();
  SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
  Start({ShootParamText("spawncount=1 types=0,1,0",
                        "shoottype hit=10 escape=-5\nshoottype hit=-20 escape=0")});
  // Without a grid a slot stands at the target it holds, whatever its index.
  Put(0, 2, kShootAppearing, 0.4f);
  // The phase of a shown slot does not stand for its visibility, so a hit must set it to 1 for the
  // fade to start from full. An appearing target is partly visible and fades from its 0.4.
  Put(1, 1, kShootShown, 0.3f);
  EXPECT_EQ(level->SlotPosition(0).x, 800.0f);
  EXPECT_EQ(ClickSlot(0), RESULT_OK);
  EXPECT_EQ(level->Slots()[0].state, kShootHit);
  EXPECT_EQ(level->Slots()[0].phase, 0.4f);
  EXPECT_EQ(ClickSlot(1), RESULT_OK);
  EXPECT_EQ(level->Slots()[1].phase, 1.0f);
  ASSERT_EQ(Probe(level).GetScorePopups().size(), 2u);
  EXPECT_EQ(Probe(level).GetScorePopups().front().points, 10);
  EXPECT_EQ(Probe(level).GetScorePopups().back().points, -20);
  // The popup stands at the target's screen point: 0.75 * 500 + 40 = 415.
  EXPECT_EQ(Probe(level).GetScorePopups().back().at.x, 0.75f * 500.0f + 40.0f);
  // A hit target and an empty place take no click.
  EXPECT_EQ(ClickSlot(0), RESULT_FAIL);
  EXPECT_EQ(ClickSlot(2), RESULT_FAIL);
  // A hit one fades out and gives nothing more.
  RunUntilEmpty(0);
  RunUntilEmpty(1);
  // Both popups have landed by now: 10 from target 2, whose type is 0, and -20 from target 1,
  // whose type is 1, leave -10. An escape would have changed that sum.
  EXPECT_EQ(Probe(level).GetScorePopups().size(), 0u);
  EXPECT_EQ(Probe(level).GetScore(), -10);
}

TEST_F(ShootPlay, AHitBurstWhoseQuadsRunPastTheTableIsSkipped) {
  for (int particle : {11, 12}) {
    SCOPED_TRACE(particle);
    ShootWorldOptions o;
    o.particles = true;
    MakeWorld(o);
    Start({ShootParamText("spawncount=1", "shoottype hit=10 particle=" + std::to_string(particle))});
    Put(0, 0, kShootShown, 0.5f);
    // The click succeeds for both particles, so a skipped burst does not cost the player the hit;
    // the particle count alone tells the two cases apart.
    EXPECT_EQ(ClickSlot(0), RESULT_OK);
    EXPECT_EQ(particles->GetCount() > 0, particle == 11);
  }
}

TEST_F(ShootPlay, TheScoreStopsAtTheGoalWhichSolvesAndLaterPopupsStillLand) {
  ShootWorldOptions o;
  o.hint = true;
  MakeWorld(o);
  Start({ShootParamText("spawncount=1 goal=100 hints=2 types=0,1,0",
                        "shoottype hit=10 fadeout=0.5\nshoottype hit=-20 fadeout=1")});
  const WORD hints = hint->GetCount();
  // Leaving is blocked so that the popups after the win go on.
  world->m_tooltipsBusy = 1;
  // The popups land at different times, since each lasts as long as its type's fadeout: 95 + 10 =
  // 105 is cut to 100 after 15 ticks, and -20 lands after 30 ticks, giving 80. The 16 calls in
  // each loop pass those ends by a tick or two.
  Probe(level).SetScore(95);
  Put(0, 0, kShootHit);
  Put(1, 1, kShootHit);
  level->AddTargetPopup(level->Slots()[0], 0);
  level->AddTargetPopup(level->Slots()[1], 1);
  for (int i = 0; i < 16; ++i) level->UpdateGame();
  EXPECT_EQ(Probe(level).GetScore(), 100) << "the score is cut at the goal";
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  // The reward is 2 hints, limited by the most the hint counter holds. The count read before the
  // win makes the check independent of how many the world starts with.
  EXPECT_EQ(hint->GetCount(), std::min<int>(hints + 2, hint->GetMaxCount()));
  for (int i = 0; i < 16; ++i) level->UpdateGame();
  EXPECT_EQ(Probe(level).GetScore(), 80);
  EXPECT_TRUE(Probe(level).GetScorePopups().empty());
  EXPECT_EQ(world->CountCalls("SelectLevel") + world->CountCalls("SelectParam"), 0);
}

TEST_F(ShootPlay, ALossWithPopupsPendingQueuesTheLoseTextAndRestartsTheBoard) {
  MakeWorld();
  Start({ShootParamText("spawncount=1 lose=-30 losetext=44", "shoottype hit=-10 escape=-10 fadeout=0.5")});
  state->solveCountdown = 111.0f;
  // The first popup to land takes the score to -35, past the limit of -30. The other two must go
  // with the board: if they still landed on the restarted score, it would end at -20 instead of 0.
  Probe(level).SetScore(-25);
  for (DWORD i = 0; i < 3; ++i) {
    Put(i, BYTE(i), kShootHit);
    level->AddTargetPopup(level->Slots()[i], i);
  }
  // Replaces the hit target in slot 1 after its popup was queued, so the board holds a live target
  // with a long lifetime when the loss comes. An empty board afterwards is then due to the restart
  // and not to a fade.
  Put(1, 1, kShootShown, 0.9f, 5);
  // Stops as soon as the popups are gone, after 20 frames at most, so the countdown can lose no
  // more than 20 of its 111 and stays above 80.
  for (int i = 0; i < 20 && !Probe(level).GetScorePopups().empty(); ++i) Frame();
  EXPECT_EQ(Probe(level).GetScore(), 0);
  EXPECT_TRUE(Probe(level).GetScorePopups().empty());
  EXPECT_TRUE(Occupied().empty());
  EXPECT_EQ(level->GetPendingTextCount(), 1u);
  EXPECT_EQ(level->PeekPopupText(), 44);
  EXPECT_GT(state->solveCountdown, 80.0f) << "a loss keeps the countdowns";
  EXPECT_LT(state->solveCountdown, 111.0f);
}

TEST_F(ShootPlay, InTheFreeModePopupsLandWithoutChecksAndNothingSpawnsOrEscapes) {
  MakeWorld();
  Start({ShootParamText("spawn=0,0 spawncount=3 goal=100")});
  level->SetMode(kLevelModeFree);
  // 95 + 10 = 105 is still cut to 100, but reaching the goal does not solve the level in this
  // mode. The spawn settings of 0,0 and 3 would fill slots quickly in normal play, which gives the
  // empty board at the end its meaning.
  Probe(level).SetScore(95);
  Put(0, 0, kShootHit);
  level->AddTargetPopup(level->Slots()[0], 0);
  Put(1, 1, kShootLeaving, 0.1f);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(Probe(level).GetScore(), 100);
  EXPECT_EQ(Probe(level).IsSolved(), 0);
  EXPECT_TRUE(Occupied().empty());
  EXPECT_TRUE(Probe(level).GetScorePopups().empty()) << "the escape gives no popup";
  EXPECT_EQ(ClickSlot(0), RESULT_FAIL);
}

TEST_F(ShootPlay, SolveGivesItsPointsAfterItsSecondsAndRecharges) {
  ShootWorldOptions o;
  o.dialog = true;
  MakeWorld(o);
  Start({ShootParamText("spawncount=1 goal=100 solve=20 solvepopup=0.5")});
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharging], 1);
  // One frame uses up the last tick and swaps the charging button for the charged one, which has
  // to happen before the click.
  state->solveCountdown = 1.0f;
  Frame();
  ASSERT_EQ(level->GetButtons()[kMiniGameSolveCharged], 1);
  ClickButton(kMiniGameSolveCharged);
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharged], 0);
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharging], 1);
  EXPECT_EQ(state->solveCountdown, state->solveCharge);
  ASSERT_EQ(Probe(level).GetScorePopups().size(), 1u);
  EXPECT_EQ(Probe(level).GetScorePopups().front().points, 20);
  // The popup's 0.5 s are 15 ticks. After 15 frames its time stands at 0 without having passed it,
  // and the points land on the frame after.
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_EQ(Probe(level).GetScore(), 0);
  Frame();
  EXPECT_EQ(Probe(level).GetScore(), 20);
  EXPECT_EQ(Probe(level).IsSolved(), 0) << "SOLVE gives points, it does not solve";
}

TEST_F(ShootPlay, SkipSolvesWithoutHintsAndRestartKeepsTheCountdowns) {
  ShootWorldOptions o;
  o.dialog = true;
  o.hint = true;
  MakeWorld(o);
  // The param asks for 3 hints on a win, so an unchanged hint count after SKIP shows that the
  // reward was withheld and not merely absent. Its next param is itself, which gives the exit a
  // call to look for.
  Start({ShootParamText("spawncount=1 nextparam=0 hints=3")});
  Put(0, 0, kShootShown, 0.5f);
  Probe(level).SetScore(30);
  state->solveCountdown = 500.0f;
  state->skipCountdown = 1.0f;
  Frame();
  ASSERT_EQ(level->GetButtons()[kMiniGameSkipCharged], 1);
  ClickButton(kMiniGameRestart);
  EXPECT_TRUE(Occupied().empty());
  EXPECT_EQ(Probe(level).GetScore(), 0);
  // The single frame before the click took one tick from 500. Restart clears the slots and the
  // score but puts back neither the countdown nor the button faces.
  EXPECT_EQ(state->solveCountdown, 499.0f);
  EXPECT_EQ(level->GetButtons()[kMiniGameSkipCharged], 1) << "restart keeps the charged faces";

  const WORD hints = hint->GetCount();
  ClickButton(kMiniGameSkipCharged);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  // The click marks the level solved, and the request to leave comes with the next frame. Clearing
  // the calls in between makes the count cover that frame alone.
  world->calls.clear();
  Frame();
  EXPECT_EQ(world->CountCalls("SelectParam 0"), 1);
  EXPECT_EQ(hint->GetCount(), hints);
}

TEST_F(ShootPlay, GridSlotsSpreadOverTheFittedBackgroundRightOfTheMenubar) {
  MakeWorld();
  // The zoom and the menubar width must be set before Start, because a grid's slot positions are
  // worked out by the time play is entered.
  world->fitZoom = 0.5f;
  world->menubarWidth = 64.0f;
  Start({ShootParamText("grid=3,2 gridtop=40 spawncount=1")});
  ASSERT_EQ(level->SlotCount(), 6u);
  const float W = state->backgroundObjectSize[0], H = state->backgroundObjectSize[1];
  struct Cell {
    DWORD c, r;
  } cells[] = {{0, 0}, {2, 0}, {1, 1}};
  // Slots are numbered row by row, so column 1 of row 1 is slot 1 + 3 * 1 = 4. Three columns split
  // the width into four gaps, which keeps slots off the edges. For a background 1024 wide, that
  // slot's x is 2 * 1024 / 4 * 0.5 + 64 = 320. The zoom scales the grid's top offset but not the
  // menubar's width.
  for (const Cell& cell : cells) {
    const Vector3 p = level->SlotPosition(cell.c + 3 * cell.r);
    EXPECT_FLOAT_EQ(p.x, float(cell.c + 1) * W / 4.0f * 0.5f + 64.0f);
    EXPECT_FLOAT_EQ(p.y, 0.5f * 40.0f + float(cell.r + 1) * H / 3.0f * 0.5f);
  }
}

TEST_F(ShootPlay, AGridTargetIsHitWhereItIsDrawnWhateverItsPickPosition) {
  for (const char* pick : {"0,0,0", "200,300,0"}) {
    SCOPED_TRACE(pick);
    MakeWorld();
    SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
    const std::vector<std::string> layers = {std::string("draw=200,300,0 depth=100 pick=") + pick,
                                             "draw=500,300,0 pick=500,300,0", "draw=800,300,0 pick=800,300,0"};
    ASSERT_EQ(ReadLevel(ShootLevel({ShootParamText("grid=3,2 spawncount=1")},
                                   "shoottarget layer=1\nshoottarget layer=2\nshoottarget layer=3\n", layers)),
              RESULT_OK);
    ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
    Put(4, 0, kShootShown, 0.5f);
    const Vector3 slot = level->SlotPosition(4);
    // This point is where the target would be if its layer position were added to the slot's. The
    // miss must leave the slot shown, or the click on the slot itself below could not succeed.
    EXPECT_EQ(Click(Screen(Vector3{slot.x + 200.0f, slot.y + 300.0f, 0.0f})), RESULT_FAIL);
    EXPECT_EQ(level->Slots()[4].state, kShootShown);
    EXPECT_EQ(ClickSlot(4), RESULT_OK);
    EXPECT_EQ(level->Slots()[4].state, kShootHit);
  }
}

TEST_F(ShootPlay, AGridParamReachedLaterGetsItsSlotsAndTexture) {
  MakeWorld();
  Start({ShootParamText("spawncount=1 nextparam=1"), ShootParamText("grid=3,2 spawn=0,0 texture=shared.png")});
  // A param's grid positions do not exist until the param is played, so code that reads them for
  // another param must expect null.
  EXPECT_EQ(level->GetGameParam(1)->slotPositions, nullptr);
  ASSERT_TRUE(level->SetCurrentParam(1));
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EXPECT_EQ(Probe(level).GetBoardParam(), 1);
  ASSERT_NE(level->GetGameParam(1)->slotPositions, nullptr);
  EXPECT_EQ(level->Slots().size(), 6u);
  EXPECT_TRUE(Probe(level).GetTargetTexture()->IsCreated());
  // Creating the param's texture is not enough: the scene object has to use it too, or the targets
  // would keep the one from their mesh.
  EXPECT_EQ(level->GetSceneObject()->GetTexture(2, 0), Probe(level).GetTargetTexture());
  // Played: targets show in the grid and are drawn there.
  for (int i = 0; i < 60; ++i) Frame();
  level->Render();
  EXPECT_FALSE(Occupied().empty());
}

TEST_F(ShootPlay, TheTutorialPagesSkipTheLockedOnesAndEndAfterTheTypesPages) {
  ShootWorldOptions o;
  o.popup = true;
  o.font = true;
  o.strings = {u"Murloft", u"Murloft", u"The end", u"Hit %d, escape %d", u"Avoid it: %d"};
  MakeWorld(o);
  Start({ShootParamText("spawncount=1 types=0,1,2",
                        "shoottype hit=10 escape=-5 text=3 target=0\n"
                        "shoottype hit=-20 text=-1 target=1\n"
                        "shoottype hit=-30 escape=0 text=4 target=2")});
  // The closing page takes its text from entry 1, here string 2. Pages 26 and 27 stay locked and
  // have to be stepped over.
  state->tutorialTable[1] = 2;
  EXPECT_TRUE(level->IsTutorialPageLocked(26));
  EXPECT_TRUE(level->IsTutorialPageLocked(27));
  ASSERT_EQ(level->OpenTutorialPages(nullptr, 0), RESULT_OK);
  std::vector<INT> pages = {INT(state->currentTutorialPage)};
  while (level->HasNextTutorialPage()) {
    ASSERT_EQ(level->NextTutorialPage(), RESULT_OK);
    pages.push_back(INT(state->currentTutorialPage));
    level->RenderTutorialPage();
    // From page 31 on, the pages belong to the types that have a text. Type 1 has text -1 and gets
    // none, so page 32 shows type 2, and the closing page follows at 33. The escape points of -5
    // are printed as 5, with the sign left to the wording.
    if (pages.back() == 31) {
      EXPECT_EQ(Probe(level).GetTutorialType(), 0);
      EXPECT_EQ(std::u16string(popup->GetSourceText()), u"Hit 10, escape 5");
    }
    if (pages.back() == 32) {
      EXPECT_EQ(Probe(level).GetTutorialType(), 2);
    }
  }
  EXPECT_EQ(pages, (std::vector<INT>{25, 28, 29, 30, 31, 32, 33}));
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"The end");
  EXPECT_EQ(level->NextTutorialPage(), RESULT_FAIL);
}

TEST_F(ShootPlay, TheSolvePagesSayThePointsAndTheChargesInWholeMinutes) {
  ShootWorldOptions o;
  o.popup = true;
  o.strings = {u"Murloft", u"Murloft", u"%d points", u"%d points in %d minutes", u"SKIP in %d"};
  MakeWorld(o);
  Start({ShootParamText("spawncount=1 solve=40")});
  state->tutorialTable[29] = 2;  // page 26's text
  state->tutorialTable[32] = 3;  // page 29's
  state->tutorialTable[33] = 4;  // page 30's
  // A minute is 30 * 60 = 1800 ticks, so 3610 ticks are a little over 2 minutes and the fraction
  // is dropped.
  state->solveCharge = 2 * 1800.0f + 10.0f;
  // A damaged setting's huge charge prints as the largest count, not as a number out of range.
  state->skipCharge = 1e30f;
  // 2147483520 is the largest float below 2^31, hence the largest float value that a signed 32-bit
  // count can take. The page number is set directly, which shows each text without walking through
  // the pages or their locks.
  const struct {
    DWORD page;
    const char16_t* text;
  } pages[] = {{26, u"40 points"}, {29, u"40 points in 2 minutes"}, {30, u"SKIP in 2147483520"}};
  for (const auto& p : pages) {
    state->currentTutorialPage = p.page;
    level->ShowTutorialPageText();
    EXPECT_EQ(std::u16string(popup->GetSourceText()), p.text) << p.page;
  }
}

TEST_F(ShootPlay, TheScoreAndThePopupsArePrinted) {
  ShootWorldOptions o;
  o.font = true;
  MakeWorld(o);
  SetScaledMatrix(state->sceneMatrix, 0.5f, 100.0f, 20.0f);
  Start({ShootParamText("spawncount=1 goal=100")});
  Probe(level).SetScore(30);
  Put(0, 0, kShootHit);
  level->AddTargetPopup(level->Slots()[0], 0);
  // Rendering before any frame runs keeps the popup at its starting size of 1.5 times the timer
  // text. The score comes first, at (0.5 * 512 + 100, 0.5 * 40 + 20) = (356, 40), and the popup
  // after it.
  level->Render();
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"30/100");
  EXPECT_EQ(font->printed[0].x, 0.5f * 512.0f + 100.0f);
  EXPECT_EQ(font->printed[0].y, 0.5f * 40.0f + 20.0f);
  EXPECT_EQ(font->printed[0].flags, 3u);
  EXPECT_EQ(font->printed[0].sx, state->timerTextSize[0]);
  EXPECT_EQ(font->printed[1].text, u"+10");
  EXPECT_EQ(font->printed[1].sx, 1.5f * state->timerTextSize[0]);
  EXPECT_EQ(font->printed[1].color, 0xFF00FF00u);
}

}  // namespace

namespace {

// The parts of a recorded placement that the checks compare: the mesh group, the screen point and
// the colour with its alpha in the top byte.
struct Placed {
  unsigned group;
  float x, y;
  unsigned color;
};

// What one Render places on the test renderer: the background, each occupied slot's target at
// the slot with the alpha of its phase (full while shown), and with the developer drawing the
// slots' collision groups tinted by what a hit gives.
TEST_F(ShootPlay, TheTargetsAreDrawnAtTheirSlotsWithTheAlphaOfTheirPhase) {
  MakeWorld();
  SetScaledMatrix(state->sceneMatrix, 0.5f, 100.0f, 20.0f);
  Start({ShootParamText("spawncount=1 types=0,0,1", "shoottype hit=10\nshoottype hit=-20")});
  // No slot holds the target of its own index, so a mix-up of the two would show as a wrong group
  // or place. Target i is drawn from group i + 1, as group 0 is the background.
  Put(0, 2, kShootAppearing, 0.5f);
  Put(1, 0, kShootShown, 0.25f);
  Put(2, 1, kShootHit, 0.75f);
  state->developer = 1;
  state->developerDrawing = 1;
  renderer->recordPlacements = true;
  renderer->ClearCalls();
  level->Render();
  std::vector<Placed> placed;
  for (const std::string& call : renderer->Calls()) {
    Placed p;
    unsigned kind, options;
    float z, sx, sy;
    // All nine fields must be read for a line to count, which passes over the renderer's other
    // calls.
    if (std::sscanf(call.c_str(), "Place %u of 0x%X/0x%X at %g %g %g scale %g %g color 0x%X", &p.group, &kind, &options,
                    &p.x, &p.y, &z, &sx, &sy, &p.color) == 9)
      placed.push_back(p);
  }
  // Gives the colours in the order they were placed, so a target's own quad comes before the
  // collision group drawn over it. The points are compared with a tolerance because the record
  // prints them with limited digits.
  auto colors = [&](unsigned group, const Vector3& at) {
    std::vector<unsigned> out;
    const Vector3 s = Screen(at);
    for (const Placed& p : placed) {
      if (p.group == group && std::fabs(p.x - s.x) < 0.01f && std::fabs(p.y - s.y) < 0.01f) out.push_back(p.color);
    }
    return out;
  };
  EXPECT_EQ(colors(0, Vector3{0.0f, 0.0f, 0.0f}), (std::vector<unsigned>{0xFFFFFFFFu}));
  // A phase of 0.5 gives an alpha of 127.5, cut to 0x7F, and 0.75 gives 191.25, cut to 0xBF. The
  // second colour is the tint: red for target 2, which costs points, and green for target 0, which
  // gives them. Target 1 has the same type as target 0 but is already hit, and is tinted orange.
  EXPECT_EQ(colors(3, Vector3{800.0f, 300.0f, 0.0f}), (std::vector<unsigned>{0x7FFFFFFFu, 0xFFFF0000u}));
  EXPECT_EQ(colors(1, Vector3{200.0f, 300.0f, 0.0f}), (std::vector<unsigned>{0xFFFFFFFFu, 0xFF00FF00u}));
  EXPECT_EQ(colors(2, Vector3{500.0f, 300.0f, 0.0f}), (std::vector<unsigned>{0xBFFFFFFFu, 0xFFFF9600u}));
}

}  // namespace
