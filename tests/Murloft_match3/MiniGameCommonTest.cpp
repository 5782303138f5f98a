// The helpers the mini-games share: the release snap, the line arithmetic, the strict cell hit
// test and board points; the SOLVE and SKIP charges; leaving a finished board and a param; the
// tutorial texts and pages; score popups.
#include <cmath>

#include "DialogProbe.h"
#include "InterfaceProbe.h"
#include "Match3Fixture.h"
#include "MiniGameCommon.h"
#include "TextItem.h"

namespace {

// The snap rounds to the nearest whole cell, and an exact half goes towards zero: 1.5 cells give
// 1, 1.51 give 2 and -2.6 give -3. Left and right drags of the same length therefore snap alike.
TEST(MiniGameGeometry, TheReleaseSnapCountsWholeCellsPastTheFirstHalf) {
  struct Case {
    float offset;  // in cells
    INT cells;
  };
  const Case cases[] = {{0.0f, 0},  {0.5f, 0},  {-0.5f, 0}, {0.51f, 1},  {1.0f, 1},  {1.5f, 1},
                        {1.51f, 2}, {2.5f, 2},  {-0.6f, -1}, {-1.5f, -1}, {-2.6f, -3}, {7.2f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(MiniGameSnapCells(c.offset * 64.0f, 64.0f), c.cells);
  }
  // A cell of no size and an offset that is not a number both give 0. An infinite offset is held
  // at 1,000,000, because converting a float that does not fit to an integer is undefined in C++.
  EXPECT_EQ(MiniGameSnapCells(100.0f, 0.0f), 0);
  EXPECT_EQ(MiniGameSnapCells(NAN, 10.0f), 0);
  EXPECT_EQ(MiniGameSnapCells(INFINITY, 10.0f), 1000000);

  // The result lies in 0 to count - 1 even for a negative input, where C++'s own remainder of -1
  // by 4 is -1. A count of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(MiniGameWrap(-1, 4), 3);
  EXPECT_EQ(MiniGameWrap(5, 4), 1);
  EXPECT_EQ(MiniGameWrap(-8, 4), 0);
  EXPECT_EQ(MiniGameWrap(3, 0), 0);
}

TEST(MiniGameGeometry, TheCellHitTestIsStrictOnEveryGridLine) {
  // Three columns of 20 from x = 100 and two rows of 10 from y = 50 cover 100 to 160 by 50 to 70.
  // The point (125, 65) is 1.25 cells across and 1.5 down, so it hits cell (1, 1).
  const MiniGameGrid g = {100.0f, 50.0f, 20.0f, 10.0f, 3, 2};
  INT c = -1, r = -1;
  EXPECT_TRUE(MiniGameHitCell(g, 125.0f, 65.0f, &c, &r));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(MiniGameHitCell(g, 120.0f, 55.0f, &c, &r));  // between columns 0 and 1
  EXPECT_FALSE(MiniGameHitCell(g, 110.0f, 60.0f, &c, &r));  // between rows 0 and 1
  EXPECT_FALSE(MiniGameHitCell(g, 100.0f, 55.0f, &c, &r));  // the left edge
  EXPECT_FALSE(MiniGameHitCell(g, 165.0f, 55.0f, &c, &r));  // past the right edge
  const Vector3 centre = MiniGameCellCentre(g, 2, 1);
  EXPECT_FLOAT_EQ(centre.x, 150.0f);
  EXPECT_FLOAT_EQ(centre.y, 65.0f);
}

class MiniGameCommonTest : public Match3Test {};

TEST_F(MiniGameCommonTest, BoardPointsComeThroughTheInverseCamera) {
  MakeWorld(Match3WorldOptions{});
  // The camera takes a board point p to 0.5 x p + (100, 20), so the way back is (150 - 100) / 0.5
  // = 100 and (70 - 20) / 0.5 = 100.
  SetScaledMatrix(state->sceneMatrix, 0.5f, 100.0f, 20.0f);
  const Vector3 p = MiniGameBoardPoint(wd, 150.0f, 70.0f);
  EXPECT_NEAR(p.x, 100.0f, 1e-4);
  EXPECT_NEAR(p.y, 100.0f, 1e-4);
  // Without a world there is no camera to undo, and the point comes back as it was given.
  EXPECT_EQ(MiniGameBoardPoint(nullptr, 3.0f, 4.0f).x, 3.0f);
}

TEST_F(MiniGameCommonTest, ACountdownChargesAtOrBelowZeroWhileItsChargingFaceShows) {
  Match3WorldOptions o;
  o.particles = true;
  MakeWorld(o);
  // Bytes 2 and 3 are SOLVE's charged and charging faces, bytes 4 and 5 are SKIP's. Both buttons
  // start out charging, and a charge turns the pair over.
  BYTE buttons[6] = {1, 0, 0, 1, 0, 1};
  // Steady frames land exactly on 0: the button charges then.
  state->solveCountdown = 3.0f;
  EXPECT_FALSE(MiniGameUpdateCharge(wd, MiniGameCharge::kSolve, buttons));
  EXPECT_FALSE(MiniGameUpdateCharge(wd, MiniGameCharge::kSolve, buttons));
  EXPECT_TRUE(particles->IsIdle());
  EXPECT_TRUE(MiniGameUpdateCharge(wd, MiniGameCharge::kSolve, buttons));
  EXPECT_EQ(state->solveCountdown, 0.0f);
  EXPECT_EQ(buttons[2], 1);
  EXPECT_EQ(buttons[3], 0);
  EXPECT_FALSE(particles->IsIdle());  // the burst
  // Charged already: nothing more.
  EXPECT_FALSE(MiniGameUpdateCharge(wd, MiniGameCharge::kSolve, buttons));

  // A charge of 0 charges at the next frame; a countdown past 0 is held at 0.
  state->skipCharge = 0.0f;
  MiniGameReloadCountdown(wd, MiniGameCharge::kSkip);
  EXPECT_TRUE(MiniGameUpdateCharge(wd, MiniGameCharge::kSkip, buttons));
  EXPECT_EQ(buttons[4], 1);
  EXPECT_EQ(buttons[5], 0);
  // With no charging face shown the countdown still runs down and stops at 0, but the update
  // reports nothing and the charged face stays off.
  BYTE none[6] = {};
  state->skipCountdown = 0.5f;
  EXPECT_FALSE(MiniGameUpdateCharge(wd, MiniGameCharge::kSkip, none));
  EXPECT_EQ(state->skipCountdown, 0.0f);
  EXPECT_EQ(none[4], 0);

  state->solveCharge = 1800.0f;
  state->skipCharge = 5400.0f;
  MiniGameReloadCountdowns(wd);
  EXPECT_EQ(state->solveCountdown, 1800.0f);
  EXPECT_EQ(state->skipCountdown, 5400.0f);
}

TEST_F(MiniGameCommonTest, AFinishedBoardIsLeftOnlyWhenNothingHoldsIt) {
  MakeWorld(Match3WorldOptions{});
  ASSERT_EQ(ReadLevel(Match3Level({"goal=10"})), RESULT_OK);
  EXPECT_TRUE(MiniGameMayLeave(level.get()));
  struct Hold {
    const char* name;
    std::function<void()> set, undo;
  };
  // Each row sets one hold and takes it back. The check after the undo shows that this hold alone
  // kept the board, and that nothing carries over to the next row.
  const Hold holds[] = {
      {"level busy", [&] { world->m_levelBusy = 1; }, [&] { world->m_levelBusy = 0; }},
      {"tooltips busy", [&] { world->m_tooltipsBusy = 3; }, [&] { world->m_tooltipsBusy = 0; }},
      {"solved dialog", [&] { world->m_screenState = ScreenState::kSolvedDialog; }, [&] { world->m_screenState = ScreenState::kLevelPlay; }},
      {"heading to it", [&] { world->m_pendingState = ScreenState::kSolvedDialog; }, [&] { world->m_pendingState = kNoPendingState; }},
      {"timed out", [&] { level->OnTimeOut(); }, [&] { level->StartTimer(0); }},
  };
  for (const Hold& h : holds) {
    SCOPED_TRACE(h.name);
    h.set();
    EXPECT_FALSE(MiniGameMayLeave(level.get()));
    h.undo();
    EXPECT_TRUE(MiniGameMayLeave(level.get()));
  }

  struct Leave {
    const char* name;
    DWORD gameMode;
    INT nextLevel, nextParam;
    HRESULT selectAnswer;
    std::vector<std::string> calls;
    DWORD mode;
  };
  // The first two rows offer both a level and a param but expect one call, which fixes the
  // precedence: bonus replay, then next level, then next param. A -1 means there is none, and with
  // neither the level goes to the free mode. A level that SelectLevel refuses is followed by
  // FinishGame.
  const Leave leaves[] = {
      {"bonus replay", kGameModeBonusReplay, 2, 1, RESULT_OK, {"ShowMoreBonus"}, kLevelModeIntro},
      {"next level", kGameModeStory, 2, 1, RESULT_OK, {"SelectLevel 2"}, kLevelModeIntro},
      {"refused level", kGameModeStory, 9, -1, RESULT_FAIL, {"SelectLevel 9", "FinishGame 0"}, kLevelModeIntro},
      {"next param", kGameModeStory, -1, 1, RESULT_OK, {"SelectParam 1"}, kLevelModeIntro},
      {"free mode", kGameModeStory, -1, -1, RESULT_OK, {}, kLevelModeFree},
  };
  for (const Leave& l : leaves) {
    SCOPED_TRACE(l.name);
    state->gameMode = l.gameMode;
    world->answers["SelectLevel"] = l.selectAnswer;
    // The mode and the call list start afresh for each row, so an expected kLevelModeIntro means
    // that leaving did not touch the mode.
    level->SetMode(kLevelModeIntro);
    world->calls.clear();
    MiniGameLeave(level.get(), l.nextLevel, l.nextParam);
    EXPECT_EQ(world->calls, l.calls);
    EXPECT_EQ(level->GetMode(), l.mode);
  }
}

TEST_F(MiniGameCommonTest, LeavingAParamQueuesItsDoneTextAndHandsOverItsObjective) {
  MakeWorld(Match3WorldOptions{});
  ASSERT_EQ(ReadLevel(Match3Level({"goal=10"})), RESULT_OK);
  LevelParam* p = level->GetCurrentLevelParam();
  // The first number is the text and the second marks a text that repeats. Queueing the text sets
  // its done field, which stops a text without that mark from being queued again.
  p->doneText = TextItem{17, 0, 0, 0};
  p->leaveObjective = TextItem{5, 0, 0, 0};
  MiniGameLeaveParam(level.get());
  EXPECT_EQ(level->PeekPopupText(), 17);
  EXPECT_EQ(p->doneText.done, 1);
  EXPECT_EQ(world->calls, (std::vector<std::string>{"SetObjectiveText 5 0"}));
  // Used once: nothing queued the second time; a repeating text is queued every time.
  MiniGameLeaveParam(level.get());
  EXPECT_EQ(level->GetPendingTextCount(), 1u);
  p->doneText = TextItem{18, 1, 0, 0};
  MiniGameLeaveParam(level.get());
  MiniGameLeaveParam(level.get());
  EXPECT_EQ(level->GetPendingTextCount(), 3u);
  // A finished param leaves nothing.
  world->calls.clear();
  level->OnTimeOut();
  MiniGameLeaveParam(level.get());
  EXPECT_EQ(level->GetPendingTextCount(), 3u);
  EXPECT_TRUE(world->calls.empty());
}

TEST_F(MiniGameCommonTest, TutorialTextsComeFromTheTableAndPageOneEndsOrBreaksAtItsDollar) {
  Match3WorldOptions o;
  o.popup = true;
  o.font = true;
  o.strings = {u"Murloft", u"Murloft", u"Page one$second part", u"Win %d of %d"};
  MakeWorld(o);
  state->tutorialTable[40] = 2;
  state->tutorialTable[41] = 3;
  // The number passed is the table entry, not the page. A text shown without arguments keeps its
  // string index, here 2; a formatted one no longer matches a stored string, and its index is -1.
  MiniGameShowTutorialText(wd, 40, nullptr, 0);
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"Page one$second part");
  EXPECT_EQ(Probe(popup.get()).GetStringIndex(), 2);
  const INT args[2] = {3, 12};
  MiniGameShowTutorialText(wd, 41, args, 2);
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"Win 3 of 12");
  EXPECT_EQ(Probe(popup.get()).GetStringIndex(), -1);
  // Entry 50, which is not set here, and entry 42, whose string 99 lies past the four loaded, both
  // show the fallback text.
  MiniGameShowTutorialText(wd, 50, nullptr, 0);
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"MISSING STRING !!!");
  state->tutorialTable[42] = 99;
  MiniGameShowTutorialText(wd, 42, nullptr, 0);
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"MISSING STRING !!!");

  // The first page is drawn from the popup's current text, so entry 40 is shown again after the
  // fallback. True turns the dollar into a line break; false cuts the text there.
  MiniGameShowTutorialText(wd, 40, nullptr, 0);
  MiniGameRenderFirstPage(wd, true);
  MiniGameRenderFirstPage(wd, false);
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"Page one\nsecond part");
  EXPECT_EQ(font->printed[1].text, u"Page one");
  EXPECT_EQ(font->printed[0].flags, state->popupTextFlags);
  EXPECT_EQ(font->printed[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(font->printed[0].sx, state->gameTextSize[0]);
  EXPECT_EQ(font->printed[0].x, 0.0f);
  EXPECT_EQ(font->printed[0].y, 0.0f);
}

TEST_F(MiniGameCommonTest, APageButtonShowsAloneAndScorePopupsRiseAndFadeInTheirColours) {
  Match3WorldOptions o;
  o.dialog = true;
  o.font = true;
  MakeWorld(o);
  const BYTE buttons[6] = {1, 0, 0, 1, 1, 0};
  MiniGameRenderButtons(wd, buttons, 6);
  C3DContainer* container = Probe(dialog.get()).GetScreenButtonContainer();
  // The lookup can give null for an id without a button, or the container itself; neither counts
  // as a shown button.
  auto shown = [&] {
    std::vector<INT> ids;
    for (INT id = 0; id < 21; ++id) {
      C3DContainer* b = container->FindById(DWORD(id));
      if (b && b != container && b->IsVisible()) ids.push_back(id);
    }
    return ids;
  };
  EXPECT_EQ(shown(), (std::vector<INT>{0, 3, 4}));
  MiniGameRenderButtonPage(wd, kMiniGamePageSolve);
  EXPECT_EQ(shown(), (std::vector<INT>{kMiniGamePageSolve}));

  state->timerTextSize[0] = 20.0f;
  state->timerTextSize[1] = 30.0f;
  // The third argument is the life left, from 1 down to 0. At 0.5 the alpha is 127.5 cut to 0x7F,
  // and the text has risen 0.5 x 15 = 7.5, where 15 is half the text height of 30. At 0 it has
  // risen the full 15 and the alpha is still 1. An amount of 0 prints nothing.
  MiniGameRenderScorePopup(wd, Vector3{100.0f, 200.0f, 0.0f}, 0.5f, 12);
  MiniGameRenderScorePopup(wd, Vector3{100.0f, 200.0f, 0.0f}, 0.0f, -5);
  MiniGameRenderScorePopup(wd, Vector3{100.0f, 200.0f, 0.0f}, 1.0f, 0);
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"+12");
  EXPECT_EQ(font->printed[0].color, 0x7F00FF00u);
  EXPECT_FLOAT_EQ(font->printed[0].y, 200.0f - 0.5f * 15.0f);
  EXPECT_EQ(font->printed[0].flags, 0x100u);
  EXPECT_FLOAT_EQ(font->printed[0].sx, 30.0f);
  EXPECT_FLOAT_EQ(font->printed[0].sy, 45.0f);
  EXPECT_EQ(font->printed[1].text, u"-5");
  EXPECT_EQ(font->printed[1].color, 0x01FF0000u);
  EXPECT_FLOAT_EQ(font->printed[1].y, 185.0f);
}

}  // namespace
