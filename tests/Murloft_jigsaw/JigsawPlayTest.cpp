// The picture-grid screen's play on the game test world: the scramble and its mode buttons, clicks
// in every mode, the move animation and the solved board, presses and drags, the screen buttons,
// the leave and the tutorial pages.
#include "DialogProbe.h"
#include "JigsawFixture.h"
#include "MiniGameProbe.h"

namespace {

const WORD kSlideHV = JIGSAW_SLIDE | JIGSAW_HORIZONTAL | JIGSAW_VERTICAL;

class JigsawPlay : public JigsawTest {};

TEST_F(JigsawPlay, EnteringScramblesFromTheSeedAndChoosesTheFirstMode) {
  struct Case {
    const char* mechanics;
    // Each mode owns two neighbouring buttons: the first is set while the mode is chosen, the
    // second while it is offered but not chosen. The pairs are slide 6 and 7, swap 8 and 9, rotate
    // 10 and 11, flip 12 and 13; a mode the param lacks has both at 0.
    std::vector<int> modes;  // buttons 6 to 13
  };
  // The rows fix which mode a scramble chooses: swap before slide, slide before rotate, rotate
  // before flip. In the first row all four are present, so swap sets 8 and the others are offered
  // at 7, 11 and 13.
  const Case cases[] = {
      {"slide|horizontal|swap|rotate|flip", {0, 1, 1, 0, 0, 1, 0, 1}},
      {"slide|vertical|rotate", {1, 0, 0, 0, 0, 1, 0, 0}},
      {"rotate|flip", {0, 0, 0, 0, 1, 0, 0, 1}},
      {"flip", {0, 0, 0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    MakeWorld();
    Start(std::string("size=4,4 blank=15 shuffle=10 mechanics=") + c.mechanics);
    const BYTE* b = level->GetButtons();
    EXPECT_EQ(std::vector<int>(b + 6, b + 14), c.modes) << c.mechanics;
    EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{1, 0, 0, 1, 0, 1})) << c.mechanics;
    EXPECT_FALSE(level->IsBoardSolved()) << c.mechanics;
    EXPECT_EQ(Probe(level).IsSolved(), 0);
    EXPECT_EQ(level->GetMode(), kLevelModeIntro);
    // Entering starts the countdown from the full charge, so a test that wants another charge must
    // set it before Start.
    EXPECT_FLOAT_EQ(state->solveCountdown, state->solveCharge);
  }
  // The same seed scrambles the same board.
  MakeWorld();
  Start("size=4,4 shuffle=10 mechanics=swap|rotate", true, 77);
  const std::vector<int> first = Pieces();
  // A fresh world, so nothing but the seed can make the second board equal the first.
  MakeWorld();
  Start("size=4,4 shuffle=10 mechanics=swap|rotate", true, 77);
  EXPECT_EQ(Pieces(), first);
}

// The first param chooses swap and offers rotate and flip. Entering the second must rewrite all
// eight mode bytes, or swap would stay chosen on a board that only turns; just button 10, rotate
// chosen, may be left.
TEST_F(JigsawPlay, ALaterParamsScrambleClearsTheModesItLacks) {
  MakeWorld();
  StartParams({"size=4,4 mechanics=swap|rotate|flip", "size=4,4 mechanics=rotate"});
  ASSERT_TRUE(level->SetCurrentParam(1));
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  const BYTE* b = level->GetButtons();
  EXPECT_EQ(std::vector<int>(b + 6, b + 14), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(JigsawPlay, ClicksActByModeSelectionAndCell) {
  // 4 x 4 on cells of 128, through a camera that moves and scales the board.
  struct Case {
    const char* name;
    const char* mechanics;
    INT chooseButton;  // a mode button clicked first, or -1
    INT selected;      // the selection before the click, or -1
    INT column, row;   // the clicked cell
    // RESULT_OK means the click made a move. Selecting and deselecting return RESULT_FAIL, the
    // same as a refused click, so the selection has to be checked separately.
    HRESULT result;
    JigsawAnimation animation;
    INT selectedAfter;
    bool sound;
  };
  // Cells count row by row on four columns, so column 1, row 1 is cell 5. The blank is piece 15 at
  // column 3, row 3, which makes column 3, row 2 its neighbour above.
  const Case cases[] = {
      {"swap: the first click selects", "swap|rotate", -1, -1, 1, 1, RESULT_FAIL, JigsawAnimation::kNone, 5,
       false},
      {"swap: the selected piece again deselects", "swap|rotate", -1, 5, 1, 1, RESULT_FAIL,
       JigsawAnimation::kNone, -1, false},
      {"swap: another piece swaps", "swap|rotate", -1, 5, 2, 3, RESULT_OK, JigsawAnimation::kSwap, -1, true},
      {"rotate: a click turns", "swap|rotate", 11, -1, 0, 0, RESULT_OK, JigsawAnimation::kRotate, -1, true},
      {"flip: a click turns over at once", "flip", -1, -1, 0, 0, RESULT_OK, JigsawAnimation::kNone, -1, true},
      {"slide: next to the blank", "slide|horizontal|vertical", -1, -1, 3, 2, RESULT_OK, JigsawAnimation::kSlide,
       -1, true},
      {"slide: away from the blank", "slide|horizontal|vertical", -1, -1, 0, 0, RESULT_FAIL,
       JigsawAnimation::kNone, -1, false},
      {"slide: the blank itself", "slide|horizontal|vertical", -1, -1, 3, 3, RESULT_FAIL, JigsawAnimation::kNone,
       -1, false},
  };
  for (const Case& c : cases) {
    JigsawWorldOptions o;
    o.dialog = true;
    o.audio = true;
    MakeWorld(o);
    SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
    Start(std::string("size=4,4 blank=15 clicksound=3 mechanics=") + c.mechanics);
    if (c.chooseButton >= 0) ClickButton(c.chooseButton);
    // The scramble is replaced by the home order so that the blank is known to lie in the last
    // cell. The board then matches the goal, yet clicks still act, because the solved mark is not
    // set by the order of the pieces alone.
    std::vector<int> home(16);
    for (int i = 0; i < 16; ++i) home[size_t(i)] = i;
    SetPieces(home);
    // The selection, as a first click in swap mode leaves it.
    if (c.selected >= 0) {
      ASSERT_EQ(ClickCell(c.selected % 4, c.selected / 4), RESULT_FAIL) << c.name;
    }
    const std::vector<int> before = Pieces();
    // An earlier click in this case may have started the sound; stopping it leaves only the tested
    // click to be heard.
    StopSound(3);
    EXPECT_EQ(ClickCell(c.column, c.row), c.result) << c.name;
    EXPECT_EQ(Probe(level).GetAnimKind(), c.animation) << c.name;
    EXPECT_EQ(level->GetSelectedCell(), c.selectedAfter) << c.name;
    EXPECT_EQ(SoundPlaying(3), c.sound) << c.name;
    // The board changes at the click itself, while the animation is still to run, so no Settle is
    // needed before comparing. The rotate and flip cases click cell 0, and that is why only its
    // turn and side are looked at.
    EXPECT_EQ(Pieces() != before || level->Board().Cell(0)->flipped || level->Board().Cell(0)->rotation,
              c.result == RESULT_OK)
        << c.name;
  }
}

TEST_F(JigsawPlay, ASelectionInAnotherModeStaysUntilTheSwapModeComesBack) {
  JigsawWorldOptions o;
  o.dialog = true;
  MakeWorld(o);
  Start("size=4,4 mechanics=swap|rotate");
  EXPECT_EQ(ClickCell(1, 1), RESULT_FAIL);
  EXPECT_EQ(level->GetSelectedCell(), 5);
  // Choosing a mode clears the selection.
  ClickButton(kJigsawRotateChosen + 1);
  EXPECT_EQ(level->GetSelectedCell(), -1);
  EXPECT_FALSE(level->CanZoom());
  // The marks change places within the pairs: rotate gets its first button, and swap, no longer
  // chosen, falls back to its second and can be picked again.
  EXPECT_EQ(level->GetButtons()[kJigsawRotateChosen], 1);
  EXPECT_EQ(level->GetButtons()[kJigsawSwapChosen + 1], 1);
}

TEST_F(JigsawPlay, AnimatedMovesSolveWhenTheirSevenTicksEndAndAFlipAtOnce) {
  JigsawWorldOptions o;
  o.hint = true;
  MakeWorld(o);
  Start("size=2,2 mechanics=rotate|flip hints=3");
  SetPieces({0, 1, 2, 3});
  // One click adds a quarter turn and the count wraps after 3, so this piece is a single click
  // from upright. Cell 2 on two columns is column 0, row 1.
  level->Board().Cell(2)->rotation = 3;
  const WORD before = hint->GetCount();
  world->calls.clear();
  ASSERT_EQ(ClickCell(0, 1), RESULT_OK);
  // Progress grows by 0.15 a tick: six ticks give 0.90, still short of 1, and the seventh would
  // reach 1.05 and ends the move. The solved check waits for that end.
  for (int tick = 1; tick <= 6; ++tick) {
    Frame();
    EXPECT_EQ(Probe(level).GetAnimKind(), JigsawAnimation::kRotate) << tick;
    EXPECT_NEAR(Probe(level).GetProgress(), 0.15f * tick, 1e-5f);
  }
  EXPECT_EQ(Probe(level).IsSolved(), 0);
  // Moves wait for the animation.
  EXPECT_EQ(ClickCell(1, 1), RESULT_FAIL);
  Frame();
  EXPECT_EQ(Probe(level).GetAnimKind(), JigsawAnimation::kNone);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(world->CountCalls("ShowSolvedDialog"), 1);
  // The reward of 3 is cut off at the largest count the hint object allows.
  EXPECT_EQ(hint->GetCount(), WORD(before + 3 > hint->GetMaxCount() ? hint->GetMaxCount() : before + 3));

  MakeWorld();
  Start("size=2,2 mechanics=flip|rotate");
  // With both mechanics the scramble chooses rotate. This world asks for no dialog to click, so
  // the mode is changed in the button bytes, which the click handling reads.
  level->GetButtons()[kJigsawRotateChosen] = 0;
  level->GetButtons()[kJigsawFlipChosen] = 1;
  SetPieces({0, 1, 2, 3});
  level->Board().Cell(1)->flipped = 1;
  world->calls.clear();
  ASSERT_EQ(ClickCell(1, 0), RESULT_OK);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(world->CountCalls("ShowSolvedDialog"), 1);
}

TEST_F(JigsawPlay, ASolvedBoardTakesNoMoreMoves) {
  MakeWorld();
  Start("size=2,2 mechanics=flip");
  SetPieces({0, 1, 2, 3});
  level->Board().Cell(1)->flipped = 1;
  ASSERT_EQ(ClickCell(1, 0), RESULT_OK);
  ASSERT_EQ(Probe(level).IsSolved(), 1);
  world->calls.clear();
  // Unsolving and solving again would show the dialog and give the hints twice.
  EXPECT_EQ(ClickCell(0, 0), RESULT_FAIL);
  // Without the refusal the first click would turn the piece over and this one would turn it back,
  // completing the board a second time.
  EXPECT_EQ(ClickCell(0, 0), RESULT_FAIL);
  EXPECT_EQ(level->Board().Cell(0)->flipped, 0);
  EXPECT_EQ(world->CountCalls("ShowSolvedDialog"), 0);
}

TEST_F(JigsawPlay, SolveShowsTheDialogAndSkipHomesThePiecesWithoutHints) {
  JigsawWorldOptions o;
  o.dialog = true;
  o.particles = true;
  o.hint = true;
  MakeWorld(o);
  // Both charges are set before Start, since entering copies the charge into the countdown. Thirty
  // frames are enough to use up 20 and 30 alike.
  state->solveCharge = 20.0f;
  state->skipCharge = 30.0f;
  Start("size=3,3 mechanics=swap|rotate hints=4");
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_EQ(level->GetButtons()[kMiniGameSolveCharged], 1);
  ASSERT_EQ(level->GetButtons()[kMiniGameSkipCharged], 1);
  world->calls.clear();
  // SOLVE only shows the dialog: the board stays unsolved, the countdown stays at zero and the
  // button stays charged, so it can be used again.
  ClickButton(kMiniGameSolveCharged);
  EXPECT_EQ(world->CountCalls("ShowSolvedDialog"), 1);
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharged], 1);
  EXPECT_FLOAT_EQ(state->solveCountdown, 0.0f);
  EXPECT_EQ(Probe(level).IsSolved(), 0);

  const WORD hints = hint->GetCount();
  // SKIP puts the pieces home and marks the board solved, which shows the dialog a second time.
  // The param's reward of 4 must not be paid for it.
  ClickButton(kMiniGameSkipCharged);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_TRUE(level->IsBoardSolved());
  EXPECT_EQ(world->CountCalls("ShowSolvedDialog"), 2);
  EXPECT_EQ(hint->GetCount(), hints);
}

TEST_F(JigsawPlay, RestartScramblesAgainAndKeepsTheCharges) {
  JigsawWorldOptions o;
  o.dialog = true;
  MakeWorld(o);
  state->solveCharge = 5.0f;
  Start("size=3,3 mechanics=swap");
  for (int i = 0; i < 6; ++i) Frame();
  ASSERT_EQ(level->GetButtons()[kMiniGameSolveCharged], 1);
  const std::vector<int> before = Pieces();
  ClickButton(kMiniGameRestart);
  // The test does not seed again, so the new scramble draws on from where the generator stands and
  // gives a different board.
  EXPECT_NE(Pieces(), before);
  EXPECT_FALSE(level->IsBoardSolved());
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharged], 1);
}

TEST_F(JigsawPlay, AShiftDragSnapsToWholeCellsAndWraps) {
  // 1 x 3 columns of 3 rows, cells of 512/3 tall, pieces home before each drag.
  struct Case {
    float cells;  // the drag in cells, down positive
    std::vector<int> column;  // the pieces of column 0 after it
  };
  // The distance is rounded to the nearest cell, and exactly 1.5 goes down to 1. A whole column
  // then turns round its three rows: one down takes 0, 3, 6 to 6, 0, 3, and one up equals two
  // down, 3, 6, 0.
  const Case cases[] = {
      {1.5f, {6, 0, 3}},   // 1.5 goes to 1
      {1.6f, {3, 6, 0}},   // 1.6 goes to 2
      {-0.4f, {0, 3, 6}},  // not half a cell
      {-0.6f, {3, 6, 0}},  // up by one
      {4.0f, {6, 0, 3}},   // four on three rows is one
  };
  for (const Case& c : cases) {
    MakeWorld();
    SetScaledMatrix(state->sceneMatrix, 0.5f, 30.0f, 60.0f);
    Start("size=3,3 mechanics=slide|shift|horizontal|vertical shuffle=4");
    SetPieces({0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Drags are given in screen units, so the cell's height is scaled by the camera. At 0.5 a cell
    // of about 170.7 becomes about 85.3, and a drag of 1.5 cells is 128.
    const float h = level->Grid().cellHeight * Scale();
    Drag(CellScreen(0, 1), 0.0f, c.cells * h, 8);
    const std::vector<int> p = Pieces();
    EXPECT_EQ((std::vector<int>{p[0], p[3], p[6]}), c.column) << c.cells;
    EXPECT_EQ((std::vector<int>{p[1], p[4], p[7]}), (std::vector<int>{1, 4, 7})) << c.cells;
    EXPECT_EQ(Probe(level).GetDragColumn(), -1);
  }
  // A row: the first move along x keeps the row; a move back past the start keeps it too.
  MakeWorld();
  Start("size=3,3 mechanics=slide|shift|horizontal|vertical");
  SetPieces({0, 1, 2, 3, 4, 5, 6, 7, 8});
  const float w = level->Grid().cellWidth;
  const Vector3 from = CellScreen(1, 2);
  level->OnMouseDown(from.x, from.y);
  // A move of no distance must not settle the direction. The step of 10 along x settles it on row
  // 2, and the 5 down that comes later can't turn the drag into a column.
  level->OnMouseMove(from.x, from.y, nullptr);  // goes nowhere
  level->OnMouseMove(from.x + 10.0f, from.y, nullptr);
  level->OnMouseMove(from.x, from.y, nullptr);  // back at exactly 0
  level->OnMouseMove(from.x - 0.7f * w, from.y + 5.0f, nullptr);
  EXPECT_EQ(Probe(level).GetDragColumn(), -1);
  EXPECT_EQ(Probe(level).GetDragRow(), 2);
  level->OnMouseUp(from.x - 0.7f * w, from.y);
  // The release at 0.7 of a cell to the left rounds to one whole cell, so 6, 7, 8 becomes 7, 8, 6
  // with the 6 wrapped to the end.
  EXPECT_EQ(Pieces(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 6}));
}

TEST_F(JigsawPlay, ASlideDragMovesWithoutAnimationAndOnlyTowardTheBlank) {
  MakeWorld();
  Start("size=4,4 blank=15 mechanics=slide|horizontal|vertical");
  std::vector<int> home(16);
  for (int i = 0; i < 16; ++i) home[size_t(i)] = i;
  home[13] = 15, home[15] = 13;  // the blank at (1, 3)
  SetPieces(home);
  const float h = level->Grid().cellHeight;
  // Column 1 from row 1: two pieces follow down to the blank; a drag up moves nothing.
  Drag(CellScreen(1, 1), 0.0f, -0.8f * h);
  EXPECT_EQ(Pieces(), home);
  // The drag of 0.8 of a cell carries pieces 5 and 9 down one cell each, and the blank comes up to
  // the cell where the drag began, row 1.
  Drag(CellScreen(1, 1), 0.0f, 0.8f * h);
  EXPECT_EQ(Probe(level).GetAnimKind(), JigsawAnimation::kNone);
  const std::vector<int> p = Pieces();
  EXPECT_EQ((std::vector<int>{p[1], p[5], p[9], p[13]}), (std::vector<int>{1, 15, 5, 9}));
  // A drag is held to one cell.
  const Vector3 from = CellScreen(2, 1);
  level->OnMouseDown(from.x, from.y);
  // The blank now lies at column 1, row 1, just left of piece 6. Three cells of travel are cut to
  // one, so the piece can't be drawn past the blank; on release it lands in cell 5.
  level->OnMouseMove(from.x - 3.0f * h, from.y, nullptr);
  EXPECT_FLOAT_EQ(Probe(level).GetDragOffset().x, -level->Grid().cellWidth);
  EXPECT_EQ(level->Board().Cell(6)->dragFlags, kJigsawTowardLowerColumn);
  level->OnMouseUp(from.x - 3.0f * h, from.y);
  EXPECT_EQ(level->Board().Cell(5)->piece, 6);
}

TEST_F(JigsawPlay, ASolvedBoardLeavesForTheNextLevelParamOrTheBonusPage) {
  struct Case {
    const char* fields;
    bool bonus;
    const char* call;
  };
  // The rows give the order of choice: a next level wins over a next param, and a bonus replay
  // goes to the bonus page even when a next level is set.
  const Case cases[] = {{"nextlevel=2 nextparam=0", false, "SelectLevel 2"},
                        {"nextparam=0", false, "SelectParam 0"},
                        {"nextlevel=2", true, "ShowMoreBonus"}};
  for (const Case& c : cases) {
    MakeWorld();
    Start(std::string("size=2,2 mechanics=swap ") + c.fields);
    if (c.bonus) state->gameMode = kGameModeBonusReplay;
    level->SkipBoard();
    ASSERT_EQ(Probe(level).IsSolved(), 1);
    world->calls.clear();
    // Held while the world shows the solved dialog.
    world->m_screenState = ScreenState::kSolvedDialog;
    Frame();
    EXPECT_EQ(world->calls.size(), 0u) << c.fields;
    world->m_screenState = ScreenState::kLevelPlay;
    Frame();
    ASSERT_FALSE(world->calls.empty());
    EXPECT_EQ(world->calls.back(), c.call);
  }
  MakeWorld();
  Start("size=2,2 mechanics=swap");
  level->SkipBoard();
  Frame();
  // With neither a next level nor a next param the screen stays and changes to the free mode, but
  // the solved mark still refuses clicks.
  EXPECT_EQ(level->GetMode(), kLevelModeFree);
  EXPECT_EQ(ClickCell(0, 0), RESULT_FAIL);
  // A level that timed out keeps its solved board where it is.
  MakeWorld();
  Start("size=2,2 mechanics=swap nextlevel=2");
  level->OnTimeOut();
  level->SkipBoard();
  world->calls.clear();
  Frame();
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
}

TEST_F(JigsawPlay, AScrambleThatCannotMoveStartsPlayOnTheBoardAsItIs) {
  MakeWorld();
  Start("size=3,3 mechanics=swap shuffle=0");
  EXPECT_TRUE(level->IsBoardSolved());
  // IsBoardSolved looks at the pieces, while the solved mark is set by a finished move or a skip.
  // Were the mark set on entering, every click would be refused and the player could not play.
  EXPECT_EQ(Probe(level).IsSolved(), 0);
  EXPECT_EQ(level->GetButtons()[kJigsawSwapChosen], 1);
  // The player can still move and put the picture back.
  EXPECT_EQ(ClickCell(0, 0), RESULT_FAIL);
  EXPECT_EQ(ClickCell(1, 0), RESULT_OK);
  Settle();
  EXPECT_EQ(Probe(level).IsSolved(), 0);
}

TEST_F(JigsawPlay, TutorialPagesLockByTheMechanicsAndTakeEntryPagePlusThree) {
  struct Case {
    const char* mechanics;
    std::vector<int> locked;  // pages 17 to 21
  };
  // Pages 17 to 21 stand for swap, slide, shift, rotate and flip, in that order. Shift takes the
  // place of plain sliding: with both mechanics given, page 19 opens and page 18 stays locked.
  const Case cases[] = {{"swap", {0, 1, 1, 1, 1}},
                        {"slide|horizontal", {1, 0, 1, 1, 1}},
                        {"slide|shift|vertical", {1, 1, 0, 1, 1}},
                        {"rotate|flip", {1, 1, 1, 0, 0}}};
  for (const Case& c : cases) {
    MakeWorld();
    Start(std::string("size=3,3 blank=8 mechanics=") + c.mechanics, false);
    std::vector<int> locked;
    for (INT page = 17; page <= 21; ++page) locked.push_back(level->IsTutorialPageLocked(page) ? 1 : 0);
    EXPECT_EQ(locked, c.locked) << c.mechanics;
    for (INT page : {15, 22, 23, 24}) EXPECT_FALSE(level->IsTutorialPageLocked(page));
  }
  EXPECT_EQ(level->GetFirstTutorialPage(), 15);
  EXPECT_EQ(level->GetLastTutorialPage(), 24);
  EXPECT_EQ(level->GetTutorialContext(), 5);

  // Entry p + 3: page 23's text shows the SOLVE charge in minutes.
  JigsawWorldOptions o;
  o.popup = true;
  o.strings.assign(40, u"");
  o.strings[30] = u"%d minutes";
  MakeWorld(o);
  Start("size=3,3 mechanics=swap", false);
  // Page 23 reads entry 26, which points to string 30.
  state->tutorialTable[26] = 30;
  // A minute is 1800 units of charge and the remainder is dropped: 5405 / 1800 gives 3.
  state->solveCharge = 3.0f * 1800.0f + 5.0f;
  state->currentTutorialPage = 23;
  level->ShowTutorialPageText();
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"3 minutes");
  // Page 24's SKIP charge from a damaged setting: a huge one prints as the largest count, a
  // negative one as none, never as a number out of range.
  state->tutorialTable[27] = 30;
  state->currentTutorialPage = 24;
  const struct {
    float charge;
    const char16_t* text;
  } charges[] = {{1e30f, u"2147483520 minutes"}, {-3.0f * 1800.0f, u"0 minutes"}, {1799.0f, u"0 minutes"}};
  // The count is held between 0 and 2147483520, the largest float below 2 to the power 31, because
  // converting a float outside the int range is undefined. 1799 is just short of a minute and
  // prints as 0.
  for (const auto& c : charges) {
    state->skipCharge = c.charge;
    level->ShowTutorialPageText();
    EXPECT_EQ(std::u16string(popup->GetSourceText()), c.text) << c.charge;
  }
}

TEST_F(JigsawPlay, TutorialPagesShowTheirButtonAloneAndSkipLockedPages) {
  JigsawWorldOptions o;
  o.dialog = true;
  o.popup = true;
  o.hint = true;
  o.strings = {u"Murloft", u"Murloft", u"Win %d hints of %d$Go"};
  MakeWorld(o);
  Start("size=3,3 mechanics=swap|rotate|flip hints=2", false);
  state->tutorialTable[18] = 2;  // page 15's text
  // The rotate, flip and last three pages each have one button to present; all the other screen
  // buttons must be hidden while the page is drawn.
  const struct {
    INT page, button;
  } pages[] = {{17, 18}, {20, 19}, {21, 20}, {22, 14}, {23, 15}, {24, 16}};
  C3DContainer* buttons = Probe(dialog.get()).GetScreenButtonContainer();
  for (const auto& p : pages) {
    state->currentTutorialPage = DWORD(p.page);
    level->RenderTutorialPage();
    for (INT id = 0; id < 21; ++id) {
      C3DContainer* b = buttons->FindById(DWORD(id));
      // The lookup can return the container itself, which is no button and has to stay visible for
      // its children to show.
      if (!b || b == buttons) continue;
      EXPECT_EQ(b->IsVisible(), id == p.button) << p.page << " " << id;
    }
  }
  // Opening starts at page 15 and fills its text with the param's reward and the largest hint
  // count.
  ASSERT_EQ(level->OpenTutorialPages(nullptr, 0), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 15u);
  const std::string most = std::to_string(hint->GetMaxCount());
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"Win 2 hints of " + std::u16string(most.begin(), most.end()) + u"$Go");
  // From the swap page the next page skips the slide and shift pages.
  state->currentTutorialPage = 17;
  // The param has neither slide nor shift, so pages 18 and 19 are locked and the step from 17 ends
  // at 20.
  ASSERT_EQ(level->NextTutorialPage(), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 20u);
  EXPECT_FALSE(level->CanZoom());  // the swap mode is chosen
}

}  // namespace
