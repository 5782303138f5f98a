// Playing the match-three board on the game test world: entering, the board's states and their
// timing, swaps and the selection, slides and their release, the buttons, scoring and winning,
// the way out of a finished board, the hint marker and the deals that follow a board without a
// move.
#include "Match3Fixture.h"
#include "MiniGameProbe.h"

namespace {

// A 5 x 5 board without a run where swapping (2, 2) and (2, 3) makes 0 0 0 in row 2.
const std::vector<std::string> kOneSwap = {"01234", "12340", "00123", "34012", "40123"};

class Match3Play : public Match3Test {
 protected:
  // A 5 x 5 board of five kinds entered and settled, then laid out as the rows say.
  void StartBoard(const std::string& fields, const std::vector<std::string>& rows = kOneSwap,
                  const Match3WorldOptions& o = Match3WorldOptions()) {
    MakeWorld(o);
    // Cells of 128 units: half cells and their multiples are exact.
    ASSERT_EQ(ReadLevel(Match3Level({"size=5,5 kinds=5 " + fields}, "match3 frame=0 board=1 score=512,200",
                                    "256,256,896,896")),
              RESULT_OK);
    ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
    Settle();
    SetBoard(rows);
    level->Board().FindPossibleMove();
    world->calls.clear();
  }
  // Frames while the board state stays as it is; how many it took to change.
  int FramesIn(INT boardState, int limit = 100) {
    int n = 0;
    while (level->GetBoardState() == boardState && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  std::string Kinds(INT row) {
    std::string s;
    for (INT c = 0; c < level->Board().Columns(); ++c) s += char('0' + level->Board().At(c, row)->kind);
    return s;
  }
};

TEST_F(Match3Play, EnteringDealsAFallingBoardWithTheChargesReloaded) {
  MakeWorld(Match3WorldOptions{});
  state->solveCharge = 1800.0f;
  state->skipCharge = 5400.0f;
  Start("flags=slide|swap");
  EXPECT_EQ(level->GetBoardState(), kMatch3Fall);
  EXPECT_EQ(level->GetMode(), kLevelModeIntro);
  EXPECT_EQ(level->Board().CellCount(), 64u);
  EXPECT_EQ(state->solveCountdown, 1800.0f);
  EXPECT_EQ(state->skipCountdown, 5400.0f);
  const BYTE* b = level->GetButtons();
  EXPECT_EQ(std::vector<BYTE>(b, b + 10), (std::vector<BYTE>{1, 0, 0, 1, 0, 1, 0, 1, 1, 0}));
  EXPECT_FALSE(level->CanZoom());  // swap mode first
  Settle();
  for (const Match3Cell& cell : level->Board().Cells()) {
    EXPECT_EQ(cell.state, kMatch3Settled);
    EXPECT_EQ(cell.fallOffset, 0.0f);
  }
  // Slide only: the slide mode is on and the world hands every short release to OnClick.
  MakeWorld(Match3WorldOptions{});
  Start("flags=slide");
  EXPECT_EQ(level->GetButtons()[kMatch3SlideActive], 1);
  EXPECT_EQ(level->GetButtons()[kMatch3SwapActive], 0);
  EXPECT_TRUE(level->CanZoom());
}

TEST_F(Match3Play, EachBoardStateRunsAtItsSpeedAndEndsAsTheRulesSay) {
  StartBoard("");
  level->StartSnapBack(1, 0xFFFF, 40.0f);
  EXPECT_EQ(FramesIn(kMatch3SnapBack), 7);
  EXPECT_EQ(level->GetBoardState(), kMatch3Idle);
  EXPECT_EQ(Probe(level).GetSnapOffset(), 0.0f);
  EXPECT_EQ(Probe(level).GetProgress(), 0.0f);

  const DWORD a = level->Board().Index(0, 0), b = level->Board().Index(1, 0);
  level->StartSwap(a, b, false);
  EXPECT_EQ(Kinds(0), "01234");  // nothing exchanged
  EXPECT_EQ(FramesIn(kMatch3SwapBack), 14);
  EXPECT_EQ(level->GetBoardState(), kMatch3Idle);

  const DWORD c = level->Board().Index(2, 2), d = level->Board().Index(2, 3);
  level->StartSwap(c, d, true);
  EXPECT_EQ(Kinds(2), "00023");
  EXPECT_EQ(FramesIn(kMatch3Swap), 7);
  EXPECT_EQ(level->GetBoardState(), kMatch3Vanish);
  EXPECT_EQ(level->Board().At(1, 2)->state, kMatch3Matched);
  ASSERT_EQ(Probe(level).GetScorePopups().size(), 1u);
  EXPECT_EQ(Probe(level).GetScorePopups()[0].value, 30);
  EXPECT_EQ(FramesIn(kMatch3Vanish), 9);
  EXPECT_EQ(level->GetBoardState(), kMatch3Fall);
  EXPECT_EQ(level->Board().At(2, 2)->state, kMatch3Moving);
}

TEST_F(Match3Play, SwapsNeedANeighbourAndARunAndTheSelectionFollowsTheClicks) {
  StartBoard("points=10 goal=300");
  EXPECT_EQ(ClickCell(2, 2), RESULT_FAIL);
  EXPECT_EQ(level->GetSelectedCell(), level->Board().Index(2, 2));
  EXPECT_EQ(Probe(level).GetDragColumn(), -1);  // the click ends the press's drag
  EXPECT_EQ(ClickCell(2, 2), RESULT_FAIL);
  EXPECT_EQ(level->GetSelectedCell(), 0xFFFF);
  ClickCell(0, 0);
  EXPECT_EQ(ClickCell(2, 1), RESULT_FAIL);  // not a neighbour: the selection moves
  EXPECT_EQ(level->GetSelectedCell(), level->Board().Index(2, 1));
  // A neighbour that makes no run swaps back.
  EXPECT_EQ(ClickCell(3, 1), RESULT_OK);
  EXPECT_EQ(level->GetBoardState(), kMatch3SwapBack);
  EXPECT_EQ(level->GetSelectedCell(), 0xFFFF);
  EXPECT_EQ(ClickCell(1, 1), RESULT_FAIL);  // ignored while the board moves
  EXPECT_EQ(level->GetSelectedCell(), 0xFFFF);
  Settle();
  // A swap that makes a run vanishes; outside the board a click is not taken.
  EXPECT_EQ(Click(Vector3{100.0f, 100.0f, 0.0f}), RESULT_FAIL);
  ClickCell(2, 2);
  EXPECT_EQ(ClickCell(2, 3), RESULT_OK);
  EXPECT_EQ(level->GetBoardState(), kMatch3Swap);
  // Two pieces of one kind always swap back.
  Settle();
  SetBoard(kOneSwap);
  ClickCell(0, 2);
  ClickCell(1, 2);
  EXPECT_EQ(level->GetBoardState(), kMatch3SwapBack);
}

TEST_F(Match3Play, TheScoreGrowsWhenPopupsEndStopsAtTheGoalAndWinsThen) {
  Match3WorldOptions o;
  o.hint = true;
  StartBoard("points=10 goal=25 popup=0.5 hints=3 nextlevel=4", kOneSwap, o);
  const Bytes hintBlock = {1, 0, 0, 0, 0, 1, 0};  // enabled, one hint
  ByteStream hintStream(hintBlock);
  ASSERT_EQ(hint->LoadState(hintStream.get()), RESULT_OK);
  level->StartSwap(level->Board().Index(2, 2), level->Board().Index(2, 3), true);
  FramesIn(kMatch3Swap);
  EXPECT_EQ(Probe(level).GetScore(), 0);
  EXPECT_EQ(Probe(level).IsFinished(), 0);  // the run vanished, the popup still flies
  // Half a second: sixteen frames of a tick bring the life below 0.
  for (int i = 0; i < 16 && Probe(level).GetScore() == 0; ++i) Frame();
  EXPECT_EQ(Probe(level).GetScore(), 25);  // clamped to the goal
  EXPECT_EQ(Probe(level).IsFinished(), 1);
  EXPECT_EQ(hint->GetCount(), 4);
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
  Frame();
  EXPECT_EQ(world->calls, (std::vector<std::string>{"SelectLevel 4"}));

  // In the free mode a popup adds its points without a win; a popup without a duration ends at
  // once, even in a frame of no time.
  StartBoard("points=10 goal=25 popup=0", kOneSwap, o);
  level->SetMode(kLevelModeFree);
  level->AddScorePopup(40);
  wd->frameFactor = 0.0;
  level->UpdateGame();
  EXPECT_EQ(Probe(level).GetScore(), 25);
  EXPECT_EQ(Probe(level).IsFinished(), 0);
  EXPECT_TRUE(Probe(level).GetScorePopups().empty());
}

TEST_F(Match3Play, AFinishedBoardWaitsForTheWorldThenLeavesForTheBonusPage) {
  StartBoard("nextlevel=3");
  level->SetFinished(1);
  world->m_pendingState = ScreenState::kSolvedDialog;
  level->UpdateGame();
  EXPECT_TRUE(world->calls.empty());
  world->m_pendingState = kNoPendingState;
  state->gameMode = kGameModeBonusReplay;
  level->UpdateGame();
  EXPECT_EQ(world->calls, (std::vector<std::string>{"ShowMoreBonus"}));
}

TEST_F(Match3Play, SlidesShiftWholeCellsPastHalfACellOrSnapBack) {
  // Row 2 reads 0 0 1 2 3; column 2 slid up by one puts the 0 of (2, 3) at (2, 2): 0 0 0.
  struct Case {
    const char* name;
    float cells;  // the drag, in cells (negative up)
    INT state;
    std::string row2;
  };
  const Case cases[] = {
      {"half a cell does nothing", -0.5f, kMatch3Idle, "00123"},
      {"just over half shifts by one", -0.51f, kMatch3Vanish, "00023"},
      {"one and a half still by one", -1.5f, kMatch3Vanish, "00023"},
      {"one and a half and a bit by two", -1.51f, kMatch3SnapBack, "00123"},
      {"the whole column changes nothing", -5.0f, kMatch3SnapBack, "00123"},
      {"six cells are one", -6.0f, kMatch3Vanish, "00023"},
      {"down by four is up by one", 4.0f, kMatch3Vanish, "00023"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartBoard("flags=slide");
    const Vector3 from = CellScreen(2, 1);
    Drag(from, 0.0f, c.cells * level->Board().Grid().cellHeight);
    EXPECT_EQ(level->GetBoardState(), c.state);
    EXPECT_EQ(Kinds(2), c.row2);
    EXPECT_EQ(Probe(level).GetDragColumn(), -1);
    if (c.state == kMatch3SnapBack) {
      EXPECT_FLOAT_EQ(Probe(level).GetSnapOffset(), c.cells * level->Board().Grid().cellHeight);
    }
  }
  // With SlideOneCell the offset never passes a cell: a drag of 2.6 cells shifts one.
  StartBoard("flags=slide|onecell");
  Drag(CellScreen(2, 1), 0.0f, -2.6f * level->Board().Grid().cellHeight);
  EXPECT_EQ(level->GetBoardState(), kMatch3Vanish);
}

TEST_F(Match3Play, TheDragTakesItsAxisFromTheFirstMoveThatGoesSomewhere) {
  StartBoard("flags=slide");
  const Vector3 from = CellScreen(2, 1);
  level->OnMouseDown(from.x, from.y);
  level->OnMouseMove(from.x, from.y, nullptr);  // no move: no axis yet
  EXPECT_EQ(Probe(level).GetDragColumn(), 2);
  EXPECT_EQ(Probe(level).GetDragRow(), 1);
  level->OnMouseMove(from.x + 1.0f, from.y + 10.0f, nullptr);
  EXPECT_EQ(Probe(level).GetDragColumn(), 2);
  EXPECT_EQ(Probe(level).GetDragRow(), -1);
  level->OnMouseMove(from.x + 1.0f, from.y, nullptr);  // back at 0.0
  EXPECT_EQ(Probe(level).GetDragOffset().y, 0.0f);
  const float h = level->Board().Grid().cellHeight;
  level->OnMouseMove(from.x + 30.0f, from.y - 0.6f * h, nullptr);  // still the column
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().y, -0.6f * h);
  EXPECT_EQ(Probe(level).GetDragOffset().x, 0.0f);
  level->OnMouseUp(from.x, from.y - 0.6f * h);
  EXPECT_EQ(level->GetBoardState(), kMatch3Vanish);

  // Without the slide mode a move changes nothing; a press outside the board starts no drag.
  StartBoard("flags=slide|swap");
  level->OnMouseDown(from.x, from.y);
  level->OnMouseMove(from.x, from.y - 40.0f, nullptr);
  EXPECT_EQ(Probe(level).GetDragOffset().y, 0.0f);
  level->OnMouseDown(10.0f, 10.0f);
  EXPECT_EQ(Probe(level).GetDragColumn(), -1);
}

TEST_F(Match3Play, ButtonsRestartSolveSkipAndSwitchTheModes) {
  Match3WorldOptions o;
  o.dialog = true;
  StartBoard("flags=slide|swap points=1 goal=300", kOneSwap, o);
  Probe(level).SetScore(7);
  BYTE* b = level->GetButtons();
  // The charging faces do nothing.
  EXPECT_EQ(ClickButton(kMiniGameSolveCharging), RESULT_FAIL);
  EXPECT_EQ(ClickButton(kMiniGameSkipCharging), RESULT_FAIL);
  EXPECT_EQ(level->GetBoardState(), kMatch3Idle);
  EXPECT_EQ(Probe(level).IsFinished(), 0);

  // Slide mode on, then back to swap mode.
  ClickButton(kMatch3SlideOffer);
  EXPECT_EQ(std::vector<BYTE>(b + 6, b + 10), (std::vector<BYTE>{1, 0, 0, 1}));
  EXPECT_TRUE(level->CanZoom());
  ClickButton(kMatch3SwapOffer);
  EXPECT_EQ(std::vector<BYTE>(b + 6, b + 10), (std::vector<BYTE>{0, 1, 1, 0}));

  // SOLVE: the most frequent kind vanishes and scores; the button charges again.
  state->solveCharge = 90.0f;
  b[kMiniGameSolveCharged] = 1;
  b[kMiniGameSolveCharging] = 0;
  ClickButton(kMiniGameSolveCharged);
  EXPECT_EQ(level->GetBoardState(), kMatch3Vanish);
  EXPECT_EQ(level->Board().At(0, 0)->state, kMatch3Matched);  // kind 0: six pieces
  EXPECT_EQ(Probe(level).GetScorePopups().back().value, 6);
  EXPECT_EQ(b[kMiniGameSolveCharged], 0);
  EXPECT_EQ(b[kMiniGameSolveCharging], 1);
  EXPECT_EQ(state->solveCountdown, 90.0f);
  Settle();

  // Restart: a new deal with the score and the charges kept and swap mode first.
  ClickButton(kMatch3SlideOffer);
  b[kMiniGameSkipCharged] = 1;
  b[kMiniGameSkipCharging] = 0;
  INT score = Probe(level).GetScore();
  ClickButton(kMiniGameRestart);
  EXPECT_EQ(level->GetBoardState(), kMatch3Fall);
  EXPECT_EQ(Probe(level).GetScore(), score);
  EXPECT_EQ(b[kMiniGameSkipCharged], 1);
  EXPECT_EQ(std::vector<BYTE>(b + 6, b + 10), (std::vector<BYTE>{0, 1, 1, 0}));
  Settle();

  // SKIP ends the board without score.
  score = Probe(level).GetScore();
  ClickButton(kMiniGameSkipCharged);
  EXPECT_EQ(Probe(level).IsFinished(), 1);
  EXPECT_EQ(Probe(level).GetScore(), score);
}

TEST_F(Match3Play, ChargesCountDownInEveryStateAndCharge) {
  Match3WorldOptions o;
  o.particles = true;
  MakeWorld(o);
  state->solveCharge = 3.0f;
  state->skipCharge = 5.0f;
  Start("");
  BYTE* b = level->GetButtons();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(b[kMiniGameSolveCharged], 1);
  EXPECT_EQ(b[kMiniGameSkipCharged], 0);
  Frame();
  Frame();
  EXPECT_EQ(b[kMiniGameSkipCharged], 1);
  EXPECT_EQ(state->skipCountdown, 0.0f);
}

TEST_F(Match3Play, TheHintMarkerWaitsForAnIdleBoardAndIsForgottenOnEntering) {
  Match3WorldOptions o;
  o.particles = true;
  StartBoard("hintdelay=5 hintkind=1", kOneSwap, o);
  for (int i = 0; i < 6; ++i) Frame();
  const ParticleId marker = Probe(level).GetHintParticle();
  ASSERT_NE(marker, kNoParticle);
  EXPECT_TRUE(particles->IsLive(marker));
  // A pending drag holds the marker back.
  level->OnMouseDown(CellScreen(0, 0).x, CellScreen(0, 0).y);
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(Probe(level).GetHintParticle(), marker);
  // Entering again clears every particle and forgets the marker.
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EXPECT_EQ(Probe(level).GetHintParticle(), kNoParticle);

  // A marker whose quad lies past the particle table is not made.
  StartBoard("hintdelay=5 hintkind=4", kOneSwap, o);
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(Probe(level).GetHintParticle(), kNoParticle);
  EXPECT_LE(Probe(level).GetIdleTicks(), 6.0f);
}

TEST_F(Match3Play, ABoardWithoutAMoveIsDealtAgainKeepingItsOutcome) {
  StartBoard("");
  state->tutorialTable[kMatch3NoMoveEntry] = 77;
  level->SetFinished(1);
  level->SetMode(kLevelModeFree);
  Probe(level).SetScore(12);
  // A deal that ends its fall on a board where no swap makes a run.
  level->FillBoard(false, true);
  SetBoard({"01234", "12340", "23401", "34012", "40123"});
  FramesIn(kMatch3Fall, 40);
  EXPECT_EQ(level->GetBoardState(), kMatch3Idle);
  EXPECT_EQ(level->PeekPopupText(), 77);
  EXPECT_EQ(Probe(level).IsRebuildRequested(), 1);
  Frame();
  EXPECT_EQ(level->GetBoardState(), kMatch3Fall);
  EXPECT_EQ(Probe(level).IsFinished(), 1);
  EXPECT_EQ(level->GetMode(), kLevelModeFree);
  EXPECT_EQ(Probe(level).GetScore(), 12);
}

TEST_F(Match3Play, ABoardThatNeverOffersAMoveIsGivenUpAfterItsDeals) {
  MakeWorld(Match3WorldOptions{});
  Start("size=2,2 kinds=2 atlas=2,1");
  for (int i = 0; i < 400 && !Probe(level).IsFinished(); ++i) Frame();
  EXPECT_EQ(Probe(level).IsFinished(), 1);
  EXPECT_EQ(Probe(level).GetDeadDeals(), kMatch3MaxDeadDeals);
  EXPECT_EQ(level->GetPendingTextCount(), DWORD(kMatch3MaxDeadDeals - 1));
  EXPECT_EQ(Probe(level).IsRebuildRequested(), 0);
  // The world then takes the board as skipped.
  Frame();
  EXPECT_EQ(level->GetMode(), kLevelModeFree);
}

}  // namespace
