// The sliding-block screen's play: a layout on the board, the drag of a block and its release,
// SOLVE, SKIP and restart, the charges, the exit of the solved key blocks and the way out of the
// param, and which tutorial pages show.
#include <cmath>
#include <cstdlib>

#include "GameState.h"
#include "MiniGameCommon.h"
#include "OrvaneResult.h"
#include "ScreenLayeredLevelSliding.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// How fast the solved key blocks slide out and fade, per tick.
constexpr float kExitSpeed = 0.05f;

}  // namespace

// ---- Layouts ----

const std::vector<SlidingCell>* ScreenLayeredLevelSliding::LayoutInUse() const {
  // After SOLVE the second layout takes over every role of the first: it fills the board, supplies
  // the goals IsBoardSolved tests, and is what a restart puts back. Only StartBoard returns to
  // layoutA, by clearing the flag.
  const SlidingLayout* layout = GetLayout(m_currentParam);
  if (!layout) return nullptr;
  return m_usedSolve ? &layout->layoutB : &layout->layoutA;
}

// Read through the same flag as LayoutInUse, so the direction in which the key blocks leave always
// belongs to the layout on the board.
DWORD ScreenLayeredLevelSliding::ExitInUse() {
  const SlidingParam* p = GetCurrentGameParam();
  if (!p) return 0;
  return m_usedSolve ? p->exitB : p->exitA;
}

HRESULT ScreenLayeredLevelSliding::StartBoard() {
  // Cleared before ResetLayout, which picks its layout through this flag; the other way round a
  // new param could open on layoutB.
  m_usedSolve = 0;
  if (ResetLayout(true) < 0) return RESULT_FAIL;
  // The tile map belongs to the param: the meshes follow it (once the models are there).
  return m_modelLoaded && BuildBoard() < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT ScreenLayeredLevelSliding::ResetLayout(bool resetCharges) {
  const std::vector<SlidingCell>* layout = LayoutInUse();
  // Both checks come before any field is written, so a failed reset leaves the board and its state
  // as they were.
  if (!GetCurrentGameParam() || !layout) return RESULT_FAIL;
  m_finished = 0;
  m_solved = 0;
  m_progress = 0.0f;
  m_mode = kLevelModeIntro;
  // SetCells refuses a layout whose cell count differs from the board's, so the board is
  // configured first.
  ConfigureBoard();
  m_board.SetCells(*layout);
  ClearDrag();
  ResetScreenButtons(resetCharges);
  return RESULT_OK;
}

// The goals are taken from the layout and not from the board, because MoveBlock copies a cell's
// flags along with the block and the board's own goal marks can wander.
bool ScreenLayeredLevelSliding::IsBoardSolved() const {
  const std::vector<SlidingCell>* layout = LayoutInUse();
  return layout && m_board.IsSolved(*layout);
}

void ScreenLayeredLevelSliding::OnBoardSolved(bool reward) {
  if (!GetCurrentGameParam()) return;
  if (reward) GiveHintReward();
  PlaySolvedSound();
}

void ScreenLayeredLevelSliding::PlayClickSound() {
  if (const SlidingParam* p = GetCurrentGameParam()) MiniGamePlaySound(m_pWorldData, p->clickSound);
}

void ScreenLayeredLevelSliding::PlaySolvedSound() {
  if (const SlidingParam* p = GetCurrentGameParam()) MiniGamePlaySound(m_pWorldData, p->solvedSound);
}

// ---- The frame ----

INT ScreenLayeredLevelSliding::UpdateGame() {
  const SlidingParam* p = GetCurrentGameParam();
  if (!p) return 0;
  // A finished board still waits here until MiniGameMayLeave agrees. On a solved board m_progress
  // keeps running meanwhile, which does not show, as RenderBoard skips key cells once m_finished
  // is set.
  if (!m_finished || !MiniGameMayLeave(this)) {
    if (m_solved) {
      // With a frameFactor of 1 each call adds 0.05, so the exit lasts about twenty calls before
      // m_finished is set; leaving happens in a later call. Without world data the step is 0 and
      // the exit stands still.
      m_progress += float(m_pWorldData ? m_pWorldData->frameFactor : 0.0) * kExitSpeed;
      if (m_progress > 1.0f) {
        m_finished = 1;
        m_progress = 0.0f;
      }
    }
    return 0;
  }
  LeaveToNext();
  return 0;
}

// ---- Pointer ----

void ScreenLayeredLevelSliding::ClearDrag() {
  // -1 means that the axis is not held. After a press both fields may name the same cell, until
  // DragBoard settles on one axis.
  m_dragCellH = m_dragCellV = -1;
  m_dragOffset = Vector3{0.0f, 0.0f, 0.0f};
  m_lastPointer = Vector3{0.0f, 0.0f, 0.0f};
  m_rangeMin[0] = m_rangeMin[1] = m_rangeMax[0] = m_rangeMax[1] = 0.0f;
}

// Turns whole cells into board units for the clamping in DragBoard: a range of -2 to 1 columns
// with cells 40 wide becomes -80 to 40.
void ScreenLayeredLevelSliding::GetMoveRange(INT column, INT row) {
  const SlidingRange range = m_board.GetMoveRange(column, row);
  m_rangeMin[0] = float(range.minX) * m_cellWidth;
  m_rangeMax[0] = float(range.maxX) * m_cellWidth;
  m_rangeMin[1] = float(range.minY) * m_cellHeight;
  m_rangeMax[1] = float(range.maxY) * m_cellHeight;
}

void ScreenLayeredLevelSliding::PressBoard(const Vector3& p) {
  ClearDrag();
  INT column, row;
  // At's result is used without a null check, so the grid tested here must have the same columns
  // and rows as m_board.
  if (MiniGameHitCell(Grid(), p.x, p.y, &column, &row) && m_board.At(column, row)->tile != -1) {
    GetMoveRange(column, row);
    const INT cell = column + row * m_board.Columns();
    // An axis is taken up only when the block has room on it, so a blocked piece leaves both
    // fields at -1 and the drag and the release do nothing. The index is row by row: column 2, row
    // 1 on a board 5 wide is 7, which DropBoard splits again with % and /.
    if (m_rangeMin[0] != 0.0f || m_rangeMax[0] != 0.0f) m_dragCellH = cell;
    if (m_rangeMin[1] != 0.0f || m_rangeMax[1] != 0.0f) m_dragCellV = cell;
  }
}

void ScreenLayeredLevelSliding::DragBoard(float dx, float dy) {
  if (m_dragCellH == -1 && m_dragCellV == -1) return;
  const INT dragCell = m_dragCellH != -1 ? m_dragCellH : m_dragCellV;
  const SlidingCell& cell = m_board.Cells()[size_t(dragCell)];
  const SlidingBlockType* type = m_board.TypeOf(cell);
  const BYTE moves = type ? type->moves : 0;
  const bool hasX = m_rangeMin[0] != 0.0f || m_rangeMax[0] != 0.0f;
  const bool hasY = m_rangeMin[1] != 0.0f || m_rangeMax[1] != 0.0f;
  // The first movement chooses the axis, and dropping the other cell locks it until the next
  // press, so a block never slides diagonally. Horizontal needs dx strictly larger than dy in
  // size; a tie goes to vertical if that axis is held. Once locked to horizontal, a mostly
  // vertical movement is ignored.
  if (hasX && (moves & SLIDING_HORIZONTAL) && std::fabs(dy) < std::fabs(dx) && m_dragCellH != -1) {
    m_dragCellV = -1;
    // The offset adds up over the calls and is clamped each time: at 30 with a range of -80 to 40,
    // a dx of 25 gives 55 and is held at 40.
    m_dragOffset.x = std::fmax(m_rangeMin[0], std::fmin(m_rangeMax[0], m_dragOffset.x + dx));
  } else if (hasY && (moves & SLIDING_VERTICAL) && m_dragCellV != -1) {
    m_dragCellH = -1;
    m_dragOffset.y = std::fmax(m_rangeMin[1], std::fmin(m_rangeMax[1], m_dragOffset.y + dy));
  }
}

void ScreenLayeredLevelSliding::DropBoard() {
  const INT dragCell = m_dragCellH != -1 ? m_dragCellH : m_dragCellV;
  if (dragCell != -1) {
    INT dr = MiniGameSnapCells(m_dragOffset.y, m_cellHeight);
    INT dc = 0;
    // A vertical step rules out a horizontal one, so MoveBlock is given a move along one axis at
    // most.
    if (dr == 0) dc = MiniGameSnapCells(m_dragOffset.x, m_cellWidth);
    const INT columns = m_board.Columns();
    const bool moved = m_board.MoveBlock(dragCell % columns, dragCell / columns, dc, dr);
    PlayClickSound();
    // MoveBlock answers false for (0, 0), so a block let go near its start clicks but does not run
    // the solved test or reward again.
    if (moved) {
      m_solved = IsBoardSolved() ? 1 : 0;
      // A board finished after SOLVE still plays the solved sound but earns no hint reward.
      if (m_solved) OnBoardSolved(!m_usedSolve);
    }
  }
}

void ScreenLayeredLevelSliding::OnScreenButton(INT button) {
  switch (button) {
    case kMiniGameRestart:
      ResetLayout(false);
      PlayClickSound();
      break;
    case kMiniGameSolveCharged:
      // Set before ResetLayout so that layoutB is the one laid out. The reset leaves m_solved at
      // 0: the board counts as solved only when a later release in DropBoard finds it so.
      m_usedSolve = 1;
      m_screenButtons[kMiniGameSolveCharged] = 0;
      m_screenButtons[kMiniGameSolveCharging] = 0;
      MiniGameChargeBurst(m_pWorldData, MiniGameCharge::kSolve);
      ResetLayout(false);
      PlayClickSound();
      break;
    case kMiniGameSkipCharged:
      // Left at the next UpdateGame: no exit, no hints, no solved sound.
      m_finished = 1;
      PlayClickSound();
      break;
    default:
      break;
  }
}

// ---- Tutorial pages ----

