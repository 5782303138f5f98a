// The picture-grid screen's play: the scramble, the mode buttons, the charges, the move animation,
// the player's presses, drags and clicks, and the way out of a solved board.
#include <cmath>

#include "CGameWorld.h"
#include "CRandom.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MiniGameCommon.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "ScreenLayeredLevelJigsaw.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// How fast t runs through a move's animation, per tick.
constexpr float kAnimationSpeed = 0.15f;

// The mechanics in the order the scramble chooses their mode, with their chosen button.
struct ModeButton {
  // A param's mechanics word is tested against this bit; a mode whose bit is missing gets no
  // button at all.
  WORD mechanic;
  // Id of the button shown while the mode is on. The id after it, chosen + 1, is the same mode's
  // button while it is off, so the two ids must stay neighbours.
  INT chosen;
};
// The order matters: ResetModeButtons turns on the first entry the param has, so swap wins over
// slide, slide over rotate and rotate over flip.
constexpr ModeButton kModes[] = {{JIGSAW_SWAP, kJigsawSwapChosen},
                                 {JIGSAW_SLIDE, kJigsawSlideChosen},
                                 {JIGSAW_ROTATE, kJigsawRotateChosen},
                                 {JIGSAW_FLIP, kJigsawFlipChosen}};

}  // namespace

// ---- Entering and scrambling ----

HRESULT ScreenLayeredLevelJigsaw::StartBoard() {
  // A param of another grid or picture needs its own meshes and pictures.
  if (m_modelLoaded && !BuiltForCurrentParam()) {
    // A failed rebuild returns before the shuffle, so the old board is not scrambled for a param
    // it was not built for.
    if (BuildBoard() < 0) return RESULT_FAIL;
  } else {
    // Reached with no model loaded, or with one that already fits the param; only the grid is set
    // up again.
    ConfigureGrid();
  }
  return ShuffleBoard(true);
}

// Leaves one button showing for each mechanic of the param, the first of them as chosen. Without a
// param the mechanics are 0, so the mode buttons are cleared and none comes back.
void ScreenLayeredLevelJigsaw::ResetModeButtons() {
  const JigsawParam* p = GetCurrentGameParam();
  const WORD mechanics = p ? p->mechanics : 0;
  // The pairs of an earlier param's mechanics would be buttons that do nothing.
  for (INT id = kJigsawSlideChosen; id < INT(kJigsawButtonCount); ++id) m_screenButtons[id] = 0;
  bool first = true;
  for (const ModeButton& m : kModes) {
    if (!(mechanics & m.mechanic)) continue;
    // For a param with slide and flip, slide comes first and sets kJigsawSlideChosen, then flip
    // sets kJigsawFlipChosen + 1.
    m_screenButtons[first ? m.chosen : m.chosen + 1] = 1;
    first = false;
  }
}

// Takes the chosen id of a pair, not the id that was pressed. Modes the param lacks are passed
// over, so their buttons stay hidden.
void ScreenLayeredLevelJigsaw::ChooseMode(INT even) {
  for (const ModeButton& m : kModes) {
    if (!(Mechanics() & m.mechanic)) continue;
    m_screenButtons[m.chosen] = m.chosen == even ? 1 : 0;
    m_screenButtons[m.chosen + 1] = m.chosen == even ? 0 : 1;
  }
}

// Puts the current param's board back to its start and scrambles it. It fails only without a
// param: a scramble that finds no move is logged and still counts as success.
HRESULT ScreenLayeredLevelJigsaw::ShuffleBoard(bool resetCharges) {
  const JigsawParam* p = GetCurrentGameParam();
  if (!p) return RESULT_FAIL;
  m_solved = 0;
  m_selectedCell = -1;
  m_mode = kLevelModeIntro;
  ResetModeButtons();
  ResetScreenButtons(resetCharges);
  m_board.Reset(p->columns, p->rows, p->blankPiece, p->mechanics);
  WorldData* wd = m_pWorldData;
  if (!m_board.Scramble(p->shuffleMoves, [wd]() { return CRandom::Next(wd); })) {
    LogMessage(wd ? wd->logPath : nullptr, 1,
               u"# ScreenLayeredLevelJigsaw::ShuffleBoard - level %d, param %d: no move scrambles the board, play "
               u"starts on it as it is\n",
               INT(m_screenIndex), INT(m_currentParam));
  }
  // A move still running belongs to the old arrangement; left alone, UpdateBoard would finish it
  // and run CheckSolved on the new board.
  StopAnimation();
  ClearDrag();
  return RESULT_OK;
}

// ---- Moves ----

bool ScreenLayeredLevelJigsaw::SlidePieceToBlank(INT column, INT row, INT cell) {
  // Holds nothing until SlideToBlank succeeds, so it is read only after that test.
  INT target;
  if (!m_board.SlideToBlank(column, row, &target)) return false;
  m_animKind = JigsawAnimation::kSlide;
  m_animCellA = cell;
  m_animCellB = target;
  return true;
}

// The board changes at once and the animation only catches up: RenderBoard draws each piece coming
// from the other cell, so the swap has to be done before the first animated frame.
bool ScreenLayeredLevelJigsaw::SwapPieces(INT a, INT b) {
  if (!m_board.Cell(a) || !m_board.Cell(b)) return false;
  m_board.Swap(a, b);
  m_animKind = JigsawAnimation::kSwap;
  m_animCellA = a;
  m_animCellB = b;
  return true;
}

bool ScreenLayeredLevelJigsaw::RotatePiece(INT cell) {
  if (!m_board.Cell(cell)) return false;
  m_board.Rotate(cell);
  m_animKind = JigsawAnimation::kRotate;
  m_animCellA = cell;
  // One cell turns in place; -1 matches no board index, so the drawing loop holds back only
  // m_animCellA.
  m_animCellB = -1;
  return true;
}

// Starts no animation, which is why ClickBoard tests for a solved board itself after a flip.
bool ScreenLayeredLevelJigsaw::FlipPiece(INT cell) {
  if (!m_board.Cell(cell)) return false;
  m_board.Flip(cell);
  return true;
}

// The reward is for a board the player finished; the charged skip passes false and still gets the
// dialog and the sound.
void ScreenLayeredLevelJigsaw::OnBoardSolved(bool reward) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (world) world->ShowSolvedDialog();
  if (reward) GiveHintReward();
  PlaySolvedSound();
}

void ScreenLayeredLevelJigsaw::CheckSolved() {
  m_solved = m_board.IsSolved() ? 1 : 0;
  if (m_solved) OnBoardSolved(true);
}

// Sends the pieces home without dialog, reward or sound, and takes m_solved from the board's own
// test.
void ScreenLayeredLevelJigsaw::SkipBoard() {
  m_board.Home();
  m_solved = m_board.IsSolved() ? 1 : 0;
}

void ScreenLayeredLevelJigsaw::PlayClickSound() {
  const JigsawParam* p = GetCurrentGameParam();
  if (p) MiniGamePlaySound(m_pWorldData, p->clickSound);
}

void ScreenLayeredLevelJigsaw::PlaySolvedSound() {
  const JigsawParam* p = GetCurrentGameParam();
  if (p) MiniGamePlaySound(m_pWorldData, p->solvedSound);
}

// -1 in both fields means nothing is held. During a shift a single -1 has another meaning: the
// axis is settled and the field still set names the moving line.
void ScreenLayeredLevelJigsaw::ClearDrag() {
  m_board.ClearDragFlags();
  m_dragColumn = m_dragRow = -1;
  m_dragOffset = Vector3{0.0f, 0.0f, 0.0f};
}

// ---- The frame ----

void ScreenLayeredLevelJigsaw::UpdateBoard() {
  if (m_animKind == JigsawAnimation::kNone) return;
  // At a frame factor of 1 a move lasts seven ticks: six give 0.9, the seventh 1.05, which passes
  // 1. Without world data the progress stands still.
  m_progress += (m_pWorldData ? float(m_pWorldData->frameFactor) : 0.0f) * kAnimationSpeed;
  if (!(m_progress > 1.0f)) return;
  StopAnimation();
  // The test waits for the end of the move, so the dialog and the sound come after the piece has
  // arrived.
  CheckSolved();
}

void ScreenLayeredLevelJigsaw::StopAnimation() {
  m_animKind = JigsawAnimation::kNone;
  m_animCellA = m_animCellB = -1;
  m_progress = 0.0f;
}

INT ScreenLayeredLevelJigsaw::UpdateGame() {
  if (GetCurrentMiniGameParam() && m_solved && MiniGameMayLeave(this)) LeaveToNext();
  return 0;
}

// ---- Pointer ----

bool ScreenLayeredLevelJigsaw::CanZoom() {
  // Slide is asked first and allows zooming, the other modes forbid it, and the base class decides
  // only when no mode is on.
  if (ModeChosen(kJigsawSlideChosen)) return true;
  if (ModeChosen(kJigsawSwapChosen) || ModeChosen(kJigsawRotateChosen) || ModeChosen(kJigsawFlipChosen)) return false;
  return ScreenLayeredLevelBase::CanZoom();
}

// Starts a drag at a board-space point. A press beside the grid or on the blank leaves nothing
// held, so the drag and drop that follow do nothing.
void ScreenLayeredLevelJigsaw::PressBoard(const Vector3& p) {
  ClearDrag();
  INT column, row;
  if (MiniGameHitCell(m_grid, p.x, p.y, &column, &row) && !m_board.HoldsBlank(m_board.Index(column, row))) {
    m_dragColumn = column;
    m_dragRow = row;
    const WORD mechanics = Mechanics();
    // The flags tell RenderBoard which pieces may follow the pointer and which way. A shift moves
    // a whole line instead, so it needs none.
    if (ModeChosen(kJigsawSlideChosen) && (mechanics & JIGSAW_SLIDE) && !(mechanics & JIGSAW_SHIFT))
      m_board.FlagDrag(column, row);
  }
}

void ScreenLayeredLevelJigsaw::DragBoard(float dx, float dy) {
  const WORD mechanics = Mechanics();
  if (!ModeChosen(kJigsawSlideChosen) || !(mechanics & JIGSAW_SLIDE)) return;
  const bool horizontal = (mechanics & JIGSAW_HORIZONTAL) != 0;
  const bool vertical = (mechanics & JIGSAW_VERTICAL) != 0;
  const bool shift = (mechanics & JIGSAW_SHIFT) != 0;
  // Both fields are set from the press on. A shift gives one up at its first real move, while a
  // plain slide keeps both and weighs the axes anew on each move.
  if (m_dragColumn != -1 && m_dragRow != -1) {
    // A move that goes nowhere cannot tell a shift's axis.
    if (!shift || dx != 0.0f || dy != 0.0f) {
      // A first move of (3, 1) clears the column, so the row follows from then on. Equal distances
      // such as (2, 2) fail this test and count as vertical, if the param allows that.
      if (horizontal && std::fabs(dy) < std::fabs(dx)) {
        if (shift) m_dragColumn = -1;
        m_dragOffset.x += dx;
      } else if (vertical) {
        if (shift) m_dragRow = -1;
        m_dragOffset.y += dy;
      }
    }
  } else if (m_dragRow != -1) {
    // The shift's own axis, even when the drag came back to where it started.
    if (horizontal) m_dragOffset.x += dx;
  } else if (m_dragColumn != -1) {
    if (vertical) m_dragOffset.y += dy;
  }
  // A plain slide reaches one cell at most: with cells 64 wide, an offset of 50 plus a move of 20
  // stops at 64. A shift may run over several cells and is not held back.
  if (!shift) {
    m_dragOffset.x = std::fmax(-m_grid.cellWidth, std::fmin(m_grid.cellWidth, m_dragOffset.x));
    m_dragOffset.y = std::fmax(-m_grid.cellHeight, std::fmin(m_grid.cellHeight, m_dragOffset.y));
  }
}

void ScreenLayeredLevelJigsaw::DropBoard() {
  const WORD mechanics = Mechanics();
  bool done = false;
  // After a shift has its axis one field is -1, so at most one of the two counts can differ from
  // 0. Before that the offset is still zero.
  if (mechanics & JIGSAW_SHIFT) {
    const INT down = m_dragColumn != -1 ? MiniGameSnapCells(m_dragOffset.y, m_grid.cellHeight) : 0;
    const INT right = m_dragRow != -1 ? MiniGameSnapCells(m_dragOffset.x, m_grid.cellWidth) : 0;
    if (down != 0) {
      m_board.ShiftColumn(m_dragColumn, down);
      done = true;
    } else if (right != 0) {
      m_board.ShiftRow(m_dragRow, right);
      done = true;
    }
  } else if (ModeChosen(kJigsawSlideChosen) && (mechanics & JIGSAW_SLIDE)) {
    done = m_board.ReleaseSlide(m_dragColumn, m_dragRow, m_dragOffset.x, m_dragOffset.y, m_grid.cellWidth,
                                m_grid.cellHeight);
  }
  // A held piece clicks on release even when it moved nowhere.
  if (m_dragColumn != -1 || m_dragRow != -1) PlayClickSound();
  if (done) {
    // Drops are not animated, so the solved test can run right away.
    CheckSolved();
    m_selectedCell = -1;
  }
}

void ScreenLayeredLevelJigsaw::OnScreenButton(INT button) {
  switch (button) {
    case kMiniGameRestart:
      // Passing false tells ResetScreenButtons that this is a restart and not a new board.
      ShuffleBoard(false);
      PlayClickSound();
      break;
    case kMiniGameSolveCharged:
      // The countdown is not reloaded: once charged, SOLVE stays for the rest of the param.
      if (CGameWorld* world = GameWorldOf(m_pWorldData)) world->ShowSolvedDialog();
      PlayClickSound();
      break;
    case kMiniGameSkipCharged:
      m_board.Home();
      // Set outright and not read back from the board, so the skip counts as solved in any case.
      m_solved = 1;
      OnBoardSolved(false);
      break;
    case kJigsawSlideChosen + 1:
    case kJigsawSwapChosen + 1:
    case kJigsawRotateChosen + 1:
    case kJigsawFlipChosen + 1:
      // Only the buttons of modes that are off act, and one less is the chosen id ChooseMode
      // expects.
      ChooseMode(button - 1);
      // ClickBoard turns down clicks on other cells outside swap mode while one is selected, so a
      // selection must not outlive its mode.
      m_selectedCell = -1;
      PlayClickSound();
      break;
    default:
      break;
  }
}

// RESULT_OK means a piece moved. Selecting or deselecting a cell changes the screen and still
// returns RESULT_FAIL.
HRESULT ScreenLayeredLevelJigsaw::ClickBoard(float x, float y) {
  // The animation fields hold a single move, so a second one has to wait for the first to end.
  if (m_solved || m_animKind != JigsawAnimation::kNone) return RESULT_FAIL;

  const Vector3 p = MiniGameBoardPoint(m_pWorldData, x, y);
  INT column, row;
  if (!MiniGameHitCell(m_grid, p.x, p.y, &column, &row)) return RESULT_FAIL;
  const INT cell = m_board.Index(column, row);
  if (m_board.HoldsBlank(cell)) return RESULT_FAIL;
  const WORD mechanics = Mechanics();
  const JigsawParam* param = GetCurrentGameParam();
  bool moved = false;
  // A second click on the selected cell lets it go.
  if (cell == m_selectedCell) {
    m_selectedCell = -1;
    return RESULT_FAIL;
  }
  if (m_selectedCell != -1) {
    if (!ModeChosen(kJigsawSwapChosen)) return RESULT_FAIL;
    if (!(mechanics & JIGSAW_SWAP)) {
      m_selectedCell = SHORT(cell);
      return RESULT_FAIL;
    }
    // The second half of a swap: the first click stored its cell in m_selectedCell, this one names
    // the partner.
    moved = SwapPieces(m_selectedCell, cell);
  } else if (ModeChosen(kJigsawSlideChosen) && param && param->blankPiece != -1 && (mechanics & JIGSAW_SLIDE)) {
    moved = SlidePieceToBlank(column, row, cell);
  } else if (ModeChosen(kJigsawSwapChosen) && (mechanics & JIGSAW_SWAP)) {
    m_selectedCell = SHORT(cell);
    return RESULT_FAIL;
  } else if (ModeChosen(kJigsawRotateChosen) && (mechanics & JIGSAW_ROTATE)) {
    moved = RotatePiece(cell);
  } else if (ModeChosen(kJigsawFlipChosen) && (mechanics & JIGSAW_FLIP)) {
    moved = FlipPiece(cell);
  }
  if (!moved) return RESULT_FAIL;
  PlayClickSound();
  // Slides, swaps and turns are checked by UpdateBoard when their animation ends; a flip has none
  // and is checked here.
  if (m_animKind == JigsawAnimation::kNone) CheckSolved();
  m_selectedCell = -1;
  return RESULT_OK;
}
