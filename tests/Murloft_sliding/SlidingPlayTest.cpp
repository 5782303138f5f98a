// Playing the sliding-block board on the game test world: the drag's axis and clamp, the release
// snap, the sounds of a release, solving and the exit of the key blocks, SOLVE, SKIP and restart,
// what the pointer does while solved, and the tutorial pages' locks and texts.
#include <cmath>

#include "C3DObjectRawBuffer.h"
#include "CAudioObject.h"
#include "CSoundsManager.h"
#include "SlidingFixture.h"
#include "MiniGameProbe.h"

namespace {

// A 3 x 3 board with one single-cell block in the middle that slides both ways (tile 0), no goal
// (its first move solves it: the tests keep it unsolved with a goal at the corner).
std::string FreeBlockParam() {
  return "slidingparam tiles=1,1 size=3,3\n"
         "slidingtype moves=horizontal|vertical cells=0,0\n"
         "slidingblock id=0 type=0 at=1,1\n"
         "slidinggoal cells=0,0\n";
}

// A 4 x 1 row with a horizontal block at column 0 (range 3 to the right), a goal it never covers.
std::string RowParam() {
  return "slidingparam tiles=1,1 size=4,1 clicksound=0 solvedsound=1\n"
         "slidingtype moves=horizontal cells=0,0\n"
         "slidingblock id=0 type=0 at=0,0\n"
         "slidinggoal cells=3,0\n";
}

class SlidingPlay : public SlidingTest {
 protected:
  // A drag from the cell's centre through the given board-unit moves, without its release.
  void Press(INT c, INT r) {
    const Vector3 at = CellScreen(c, r);
    level->OnMouseDown(at.x, at.y);
    pointer_ = at;
  }
  void MoveBy(float dx, float dy) {
    pointer_.x += dx * Scale();
    pointer_.y += dy * Scale();
    level->OnMouseMove(pointer_.x, pointer_.y, nullptr);
  }
  // The hint dial enabled with one hint, so that rewards show in its count.
  void EnableHints() {
    const Bytes block = {1, 0, 0, 0, 0, 1, 0};
    ByteStream s(block);
    ASSERT_EQ(hint->LoadState(s.get()), RESULT_OK);
  }
  Vector3 pointer_ = {0.0f, 0.0f, 0.0f};
};

TEST_F(SlidingPlay, ABlockFreeBothWaysTakesTheAxisOfItsFirstDominantMoveAndStaysInItsRange) {
  MakeWorld();
  SetScaledMatrix(state->sceneMatrix, 0.5f, 30.0f, 20.0f);
  Start(FreeBlockParam());
  // Cells of 512 / 3 x 384 / 3 board units.
  const float w = 512.0f / 3.0f, h = 128.0f;
  Press(1, 1);
  EXPECT_EQ(Probe(level).GetDragCellH(), 4);
  EXPECT_EQ(Probe(level).GetDragCellV(), 4);
  EXPECT_FLOAT_EQ(Probe(level).GetRangeMin()[0], -w);
  EXPECT_FLOAT_EQ(Probe(level).GetRangeMax()[1], h);
  MoveBy(10.0f, 4.0f);  // horizontal first
  EXPECT_EQ(Probe(level).GetDragCellV(), -1);
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().x, 10.0f);
  MoveBy(0.0f, 50.0f);  // a horizontal drag ignores moves that are not mostly horizontal
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().x, 10.0f);
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().y, 0.0f);
  MoveBy(-900.0f, 0.0f);  // held at the range
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().x, -w);
  level->OnMouseUp(pointer_.x, pointer_.y);
  EXPECT_EQ(TileAt(0, 1), 0);
  EXPECT_EQ(TileAt(1, 1), -1);
  EXPECT_EQ(Probe(level).GetDragCellH(), -1);
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().x, 0.0f);

  // Vertical first: the drag then follows the vertical part of every move.
  Press(0, 1);
  MoveBy(3.0f, -20.0f);
  EXPECT_EQ(Probe(level).GetDragCellH(), -1);
  MoveBy(30.0f, -5.0f);
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().y, -25.0f);
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().x, 0.0f);
  MoveBy(0.0f, 900.0f);
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().y, h);
}

TEST_F(SlidingPlay, AReleaseSnapsToTheNearestWholeCellAnExactHalfGoingBack) {
  struct Case {
    float cells;  // the drag, in cells
    INT column;   // where the block lands
  };
  const Case cases[] = {{0.4f, 0}, {0.5f, 0}, {0.6f, 1}, {1.5f, 1}, {2.5f, 2}, {2.6f, 3}, {7.0f, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cells);
    MakeWorld();
    Start(RowParam());
    DragCells(0, 0, k.cells, 0.0f, 2);
    for (INT c = 0; c < 4; ++c) EXPECT_EQ(TileAt(c, 0), c == k.column ? 0 : -1);
    EXPECT_EQ(level->Board().At(k.column, 0)->anchorColumn, k.column);
  }
}

TEST_F(SlidingPlay, AHemmedInBlockTakesNoDragAndItsReleaseIsSilentOthersClickEvenUnmoved) {
  SlidingWorldOptions o;
  o.audio = true;
  o.sounds = {"click.wav", "solved.wav"};
  MakeWorld(o);
  CSoundsManager* sounds = world->GetSoundsManager();
  ASSERT_NE(sounds, nullptr);
  Start(
      "slidingparam tiles=1,1 size=3,1 clicksound=0 solvedsound=1\n"
      "slidingtype moves=horizontal cells=0,0\n"
      "slidingblock id=0 type=0 at=0,0\n"
      "slidingblock id=1 type=0 at=1,0\n"
      "slidingblock id=2 type=0 at=2,0\n"
      "slidinggoal cells=0,0\n");
  DragCells(1, 0, 1.0f, 0.0f);
  EXPECT_EQ(Probe(level).GetDragCellH(), -1);
  EXPECT_TRUE(sounds->GetSound(0) == nullptr || !sounds->GetSound(0)->IsPlaying());

  // A block that can move: a release short of half a cell moves nothing and still clicks.
  MakeWorld(o);
  sounds = world->GetSoundsManager();
  Start(RowParam());
  DragCells(0, 0, 0.3f, 0.0f);
  EXPECT_EQ(TileAt(0, 0), 0);
  ASSERT_NE(sounds->GetSound(0), nullptr);
  EXPECT_TRUE(sounds->GetSound(0)->IsPlaying());
  EXPECT_EQ(Probe(level).IsSolved(), 0);
}

TEST_F(SlidingPlay, SolvingStopsThePointerThenTheKeysLeaveInTwentyTicksThenTheParamIsLeft) {
  SlidingWorldOptions o;
  o.hint = true;
  MakeWorld(o);
  Start(SlidingSmallParam("hints=3 nextlevel=4"));
  EnableHints();
  const INT before = hint->GetCount();
  DragCells(2, 1, 0.0f, 1.0f);
  EXPECT_EQ(Probe(level).IsSolved(), 0);
  DragCells(0, 1, 2.0f, 0.0f);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(hint->GetCount(), before + 3);
  // Solved: presses take nothing.
  Press(2, 2);
  EXPECT_EQ(Probe(level).GetDragCellV(), -1);
  EXPECT_EQ(level->OnClick(10.0f, 10.0f), RESULT_FAIL);
  int frames = 0;
  while (!Probe(level).IsFinished() && frames < 40) {
    EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 21);
  EXPECT_FLOAT_EQ(Probe(level).GetProgress(), 0.0f);
  Frame();
  EXPECT_EQ(world->calls.back(), "SelectLevel 4");
}

TEST_F(SlidingPlay, ALayoutWithoutGoalsIsSolvedByItsFirstMove) {
  MakeWorld();
  Start(
      "slidingparam tiles=1,1 size=3,1 nextparam=0\n"
      "slidingtype moves=horizontal cells=0,0\n"
      "slidingblock id=0 type=0 at=0,0\n");
  EXPECT_EQ(Probe(level).IsSolved(), 0);
  DragCells(0, 0, 1.0f, 0.0f);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
}

TEST_F(SlidingPlay, SolvePutsLayoutBOnTheBoardOnceRestartKeepsItAndItsSolveGivesNoHints) {
  SlidingWorldOptions o;
  o.dialog = true;
  o.particles = true;
  o.hint = true;
  MakeWorld(o);
  state->solveCharge = 2.0f;
  Start(SlidingSmallParam("hints=3 nextlevel=4"));
  EnableHints();
  EXPECT_EQ(ClickButton(kMiniGameSolveCharging), RESULT_FAIL);
  EXPECT_EQ(Probe(level).IsSolveUsed(), 0);
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_EQ(level->GetButtons()[kMiniGameSolveCharged], 1);
  DragCells(2, 1, 0.0f, 1.0f);  // a move on layout A, undone by SOLVE
  particles->ClearAll();  // the charge's own burst
  ClickButton(kMiniGameSolveCharged);
  EXPECT_EQ(Probe(level).IsSolveUsed(), 1);
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharged], 0);
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharging], 0);
  EXPECT_FALSE(particles->IsIdle());
  EXPECT_EQ(TileAt(0, 1), -1);
  EXPECT_EQ(TileAt(1, 1), 0);
  EXPECT_EQ(TileAt(2, 1), 1);
  // A move, then restart: layout B again.
  DragCells(1, 1, -1.0f, 0.0f);
  EXPECT_EQ(TileAt(0, 1), 0);
  ClickButton(kMiniGameRestart);
  EXPECT_EQ(TileAt(1, 1), 0);
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharging], 0);
  const INT hints = hint->GetCount();
  DragCells(1, 1, 1.0f, 0.0f);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(hint->GetCount(), hints);
  // The next param starts on layout A with SOLVE charging again.
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EXPECT_EQ(Probe(level).IsSolveUsed(), 0);
  EXPECT_EQ(TileAt(0, 1), 0);
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharging], 1);
}

TEST_F(SlidingPlay, SkipLeavesAtTheNextFrameWithoutExitOrRewardAndASaveKeepsItOutOfTheFile) {
  SlidingWorldOptions o;
  o.dialog = true;
  o.particles = true;
  o.hint = true;
  MakeWorld(o);
  state->skipCharge = 1.0f;
  Start(SlidingSmallParam("hints=3 nextlevel=4"));
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(level->GetButtons()[kMiniGameSkipCharged], 1);
  const INT hints = hint->GetCount();
  ClickButton(kMiniGameSkipCharged);
  EXPECT_EQ(Probe(level).IsFinished(), 1);
  EXPECT_EQ(Probe(level).IsSolved(), 0);

  // The block after the level base's: 12 cells of 12 bytes, usedSolve, then finished.
  C3DObjectRawBuffer base, saved;
  ASSERT_EQ(level->ScreenLayeredLevelBase::SaveState(&base), RESULT_OK);
  ASSERT_EQ(level->SaveState(&saved), RESULT_OK);
  ASSERT_EQ(saved.Size(), base.Size() + 12 * 12 + 2 + 6 + 8);
  EXPECT_EQ(saved.Bytes()[base.Size() + 144 + 1], 0);
  EXPECT_EQ(Probe(level).IsFinished(), 1);  // play goes on skipped

  world->calls.clear();
  Frame();
  EXPECT_EQ(world->calls, (std::vector<std::string>{"SelectLevel 4"}));
  EXPECT_EQ(hint->GetCount(), hints);
  EXPECT_FLOAT_EQ(Probe(level).GetProgress(), 0.0f);
}

TEST_F(SlidingPlay, TheWorldsSkipStepFinishesAndABonusReplayReturnsToTheBonusPage) {
  MakeWorld();
  Start(SlidingSmallParam("nextlevel=4"));
  state->gameMode = kGameModeBonusReplay;
  level->SetFinished(1);
  // While the level is busy it stays.
  world->m_levelBusy = 1;
  EXPECT_EQ(level->UpdateGame(), 0);
  EXPECT_EQ(world->CountCalls("ShowMoreBonus"), 0);
  world->m_levelBusy = 0;
  level->UpdateGame();
  EXPECT_EQ(world->CountCalls("ShowMoreBonus"), 1);
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
}

TEST_F(SlidingPlay, WithoutANextLevelOrParamTheFinishedPuzzleGoesToTheFreeModeWhereDragsStop) {
  MakeWorld();
  Start(SlidingSmallParam());
  level->SetFinished(1);
  Frame();
  EXPECT_EQ(level->GetMode(), kLevelModeFree);
  Press(2, 1);
  EXPECT_EQ(Probe(level).GetDragCellV(), -1);
}

TEST_F(SlidingPlay, TutorialPagesShowEntriesThreeOnWithTheirNumbers) {
  SlidingWorldOptions o;
  o.popup = true;
  o.hint = true;
  o.font = true;
  o.strings = {u"Murloft", u"Murloft", u"Win %d hints of %d$Go", u"SOLVE in %d minutes", u"SKIP in %d"};
  MakeWorld(o);
  state->tutorialTable[35] = 2;  // page 32's text
  state->tutorialTable[38] = 3;  // page 35's
  state->tutorialTable[39] = 4;  // page 36's
  state->solveCharge = 3 * 1800.0f + 100.0f;
  state->skipCharge = 1e30f;
  Start(SlidingSmallParam("hints=2"), false);
  EXPECT_EQ(level->GetTutorialContext(), 7);
  std::vector<INT> locked;
  for (INT page = 32; page <= 36; ++page)
    if (level->IsTutorialPageLocked(page)) locked.push_back(page);
  EXPECT_EQ(locked, (std::vector<INT>{33}));  // the stars are off in this screen
  ASSERT_EQ(level->OpenTutorialPages(nullptr, 0), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 32u);
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"Win 2 hints of 9$Go");
  level->RenderTutorialPage();
  ASSERT_FALSE(font->printed.empty());
  EXPECT_EQ(font->printed.back().text, u"Win 2 hints of 9\nGo");
  ASSERT_EQ(level->NextTutorialPage(), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 34u);
  state->currentTutorialPage = 35;
  level->ShowTutorialPageText();
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"SOLVE in 3 minutes");
  state->currentTutorialPage = 36;
  level->ShowTutorialPageText();
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"SKIP in 2147483520");
}

}  // namespace
