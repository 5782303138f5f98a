// The match-three screen's play: dealing, the board's animation states, the charges, the hint
// marker, scoring and the way out of a finished board, the player's moves and the screen buttons.
#include <cmath>

#include "CGameWorld.h"
#include "CParticules.h"
#include "CRandom.h"
#include "GameRandom.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MiniGameCommon.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "ScreenLayeredLevelMatch3.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// How fast t runs through each board state, per tick.
float StateSpeed(INT state) {
  // A state ends once the summed progress passes 1.0, so a speed of 0.15 takes 7 ticks (1.05).
  // With 0.125 eight ticks give exactly 1.0, which is not past it, and the ninth ends the state.
  switch (state) {
    case kMatch3SnapBack:
    case kMatch3Swap:
      return 0.15f;
    case kMatch3SwapBack:
      return 0.075f;
    case kMatch3Fall:
      return 0.05f;
    case kMatch3Vanish:
      return 0.125f;
    default:
      return 0.0f;
  }
}

// The hint marker's texture and look: the star texture, no fade curve, three seconds.
constexpr UINT kMarkerTexture = 1;
constexpr UINT kMarkerQuadBase = 16;
constexpr float kMarkerLife = 3.0f;

}  // namespace

// ---- Entering and dealing ----

HRESULT ScreenLayeredLevelMatch3::StartBoard() {
  // The level base's entry cleared every particle, the marker with them.
  m_hintParticle = kNoParticle;
  // The meshes are built again only for a different param; a replay of the same one keeps them.
  if (m_modelLoaded && m_meshParam != INT(m_currentParam)) {
    if (BuildBoard() < 0) return RESULT_FAIL;
  } else {
    // Also taken while the model is not loaded: the deal needs only the rules, and BuildBoard
    // later keeps the dealt cells. The result is not needed, since the rules are set even for a
    // bad box and FillBoard itself fails without a param.
    ConfigureBoard();
  }
  return FillBoard(true);
}

void ScreenLayeredLevelMatch3::ResetModeButtons() {
  // The flags come from the board's rules, so the board must be configured before the buttons are
  // reset.
  const WORD flags = PlayFlags();
  for (INT id = kMatch3SlideActive; id <= kMatch3SwapOffer; ++id) m_screenButtons[id] = 0;
  // With both flags, buttons 8 and 7 end up on; with swap alone only 8, with slide alone only 6.
  if (flags & MATCH3_SWAP_CELLS) m_screenButtons[kMatch3SwapActive] = 1;
  if (flags & MATCH3_SLIDE) {
    // Swap mode starts active when both exist; button 7 then offers the slide mode.
    m_screenButtons[(flags & MATCH3_SWAP_CELLS) ? kMatch3SlideOffer : kMatch3SlideActive] = 1;
  }
}

HRESULT ScreenLayeredLevelMatch3::FillBoard(bool resetCharges, bool keepOutcome) {
  // Tested before anything changes, so a failed deal leaves the old board as it is.
  if (!GetCurrentGameParam()) return RESULT_FAIL;
  ClearDrag();
  m_selectedCell = 0xFFFF;
  if (!keepOutcome) {
    m_finished = 0;
    m_mode = kLevelModeIntro;
    m_deadDeals = 0;
  }
  ResetModeButtons();
  ResetScreenButtons(resetCharges);
  if (m_pWorldData) CRandom::Seed(m_pWorldData, MakeTickSeed());
  m_board.Deal();
  // A restart passes false here, so the score and the popups still on their way carry over to the
  // new board.
  if (resetCharges) {
    m_score = 0;
    // Points of the board before would land on the new score.
    m_scorePopups.clear();
  }
  m_cellA = m_cellB = 0xFFFFFFFF;
  // A deal enters the cycle as a fall. When it ends, EndFall settles the pieces, scores runs that
  // were dealt by chance and checks that a move exists.
  m_boardState = kMatch3Fall;
  m_progress = 0.0f;
  m_snapOffset = 0.0f;
  m_idleTicks = 0.0f;
  RemoveHintMarker();
  return RESULT_OK;
}

// ---- Scoring ----

INT ScreenLayeredLevelMatch3::AddScorePopup(INT value) {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  Vector3 at = m_scoreOrigin;
  // Without a camera the popup keeps the untransformed origin.
  if (const Matrix4* camera = MiniGameCamera(m_pWorldData))
    WorldMath(m_pWorldData)->TransformCoordXYZ(&at, m_scoreOrigin.x, m_scoreOrigin.y, 0.0f, camera);
  if (state) at.y -= state->timerTextSize[1];
  // The points are not in m_score yet; UpdateGame adds them when the popup's life runs out.
  m_scorePopups.push_back(Match3ScorePopup{1.0f, at, value});
  return value;
}

HRESULT ScreenLayeredLevelMatch3::CheckWin() {
  const Match3Param* p = GetCurrentGameParam();
  // m_score lacks the points of popups still rising. With 990 of 1000 and a new popup of 30, the
  // call from MarkMatches still fails; the one in UpdateGame succeeds once the popup has landed.
  if (!p || m_finished || m_score < p->goalScore) return RESULT_FAIL;
  // Once set, it makes later calls fail, so the win sound and the reward come once per board.
  m_finished = 1;
  PlaySound(p->winSound);
  GiveHintReward();
  return RESULT_OK;
}

DWORD ScreenLayeredLevelMatch3::MarkMatches() {
  const DWORD count = m_board.MarkMatches();
  const Match3Param* p = GetCurrentGameParam();
  // Without a param nothing scores, but the count still goes back, so that EndFall lets the marked
  // cells vanish.
  if (count == 0 || !p) return count;
  // The product is formed in 64 bits and then clamped, so a large pointsPerCell cannot overflow: 5
  // cells at 10 points make 50.
  AddScorePopup(MiniGameClampToInt((long long)count * p->pointsPerCell));
  CheckWin();
  PlaySound(p->matchSound);
  return count;
}

WORD ScreenLayeredLevelMatch3::RemoveMostFrequentKind() {
  const WORD kind = m_board.MostFrequentKind();
  const Match3Param* p = GetCurrentGameParam();
  if (kind == kMatch3NoKind || !p) return kMatch3NoKind;
  const DWORD count = m_board.MarkKind(kind);
  // From here SOLVE runs like a match: EndBoardState ends the vanish with a drop and refill, and
  // the fall may cascade.
  m_boardState = kMatch3Vanish;
  if (count > 0) {
    AddScorePopup(MiniGameClampToInt((long long)count * p->pointsPerCell));
    CheckWin();
  }
  return kind;
}

// ---- Moves ----

bool ScreenLayeredLevelMatch3::StartSwap(DWORD a, DWORD b, bool valid) {
  // A valid swap changes the board at once and the animation only catches up. An invalid one
  // leaves the cells alone, so SwapBack has nothing to undo.
  if (valid) m_board.SwapCells(a, b);
  m_cellA = a;
  m_cellB = b;
  m_boardState = valid ? kMatch3Swap : kMatch3SwapBack;
  return true;
}

void ScreenLayeredLevelMatch3::StartSnapBack(DWORD column, DWORD row, float offset) {
  m_boardState = kMatch3SnapBack;
  m_cellA = column;
  m_cellB = row;
  // Kept apart from m_dragOffset, which ClearDrag may zero while the line is still moving back.
  m_snapOffset = offset;
}

void ScreenLayeredLevelMatch3::PlaySound(WORD sound) { MiniGamePlaySound(m_pWorldData, sound); }

void ScreenLayeredLevelMatch3::RemoveHintMarker() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CParticules* particles = world ? world->GetParticules() : nullptr;
  if (particles && m_hintParticle != kNoParticle) particles->Remove(m_hintParticle);
  // Forgotten even when there is no particle system, so an old id is not passed to Remove later.
  m_hintParticle = kNoParticle;
}

void ScreenLayeredLevelMatch3::ClearDrag() {
  // Both at -1 means no drag, both set a press whose axis is still open, and one set the line
  // being dragged.
  m_dragColumn = m_dragRow = -1;
  m_dragOffset = Vector3{0.0f, 0.0f, 0.0f};
}

// ---- The frame ----

void ScreenLayeredLevelMatch3::Update() {
  // A requested deal first: the marker it removes goes before a charge's burst comes.
  if (m_rebuildRequested) {
    // keepOutcome also preserves m_deadDeals; if this deal cleared it, EndFall could not count up
    // to kMatch3MaxDeadDeals.
    FillBoard(false, true);
    m_rebuildRequested = 0;
  }
  ScreenLayeredLevelMiniGame::Update();
}

void ScreenLayeredLevelMatch3::UpdateBoard() {
  const float dt = m_pWorldData ? float(m_pWorldData->frameFactor) : 0.0f;
  UpdateHintMarker(dt);
  if (m_boardState != kMatch3Idle) m_progress += dt * StateSpeed(m_boardState);
  // One state at most ends per frame, and progress beyond 1.0 is dropped, not carried into the
  // next state.
  if (m_progress > 1.0f) EndBoardState();
}

void ScreenLayeredLevelMatch3::UpdateHintMarker(float dt) {
  const Match3Param* p = GetCurrentGameParam();
  if (!p || m_finished || (m_boardState != kMatch3Idle && m_boardState != kMatch3SwapBack)) return;
  m_idleTicks += dt;
  if (!(m_idleTicks > p->hintDelay)) return;
  // The count restarts even when the drag or the lack of hinted cells stops the marker below, so
  // the next try waits the full delay again.
  m_idleTicks = 0.0f;
  if (m_dragColumn != -1 || m_dragRow != -1) return;
  UINT hints = 0;
  for (const Match3Cell& cell : m_board.Cells()) hints += cell.hint ? 1 : 0;
  // Leaves before the random choice, which needs at least one candidate.
  if (hints == 0) return;
  // k counts the hinted cells from 1. With hints on cells 4, 9 and 17 and k = 2, the loop below
  // stops at cell 9.
  const UINT k = 1 + RandomChoice(m_pWorldData, hints);
  DWORD chosen = 0;
  for (UINT seen = 0; chosen < m_board.CellCount(); ++chosen) {
    if (m_board.Cell(chosen)->hint && ++seen == k) break;
  }
  const Vector3 centre = m_board.CentreOf(chosen);
  Vector3 point = centre;
  if (const Matrix4* camera = MiniGameCamera(m_pWorldData))
    WorldMath(m_pWorldData)->TransformCoordXYZ(&point, centre.x, centre.y, 0.0f, camera);
  // The old marker goes before its id is overwritten; afterwards nothing here could remove it.
  RemoveHintMarker();
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CParticules* particles = world ? world->GetParticules() : nullptr;
  const UINT quad = kMarkerQuadBase + p->hintParticleKind;
  // A quad past the particle mesh's table has nothing to draw.
  if (!particles || quad >= kParticleQuads) return;
  const float at[3] = {point.x, point.y, point.z};
  m_hintParticle = particles->EmitKind2(at, kMarkerTexture, quad, 0, kMarkerLife, 0xFFFFFFFF, nullptr);
}

// Moves the board on when its animation is over: Swap leads to Vanish, Vanish to Fall, and Fall
// either back to Vanish for a cascade or to Idle. The two returning states go straight to Idle.
void ScreenLayeredLevelMatch3::EndBoardState() {
  switch (m_boardState) {
    case kMatch3Swap:
      m_boardState = kMatch3Vanish;
      MarkMatches();
      m_idleTicks = 0.0f;
      break;
    case kMatch3Vanish:
      m_boardState = kMatch3Fall;
      // The marked cells stay on the board through the whole vanish and are replaced only at its
      // end.
      m_board.DropAndRefill();
      m_idleTicks = 0.0f;
      break;
    case kMatch3SnapBack:
    case kMatch3SwapBack:
      // m_idleTicks is not reset here, so a refused move does not put off the next hint.
      m_boardState = kMatch3Idle;
      break;
    case kMatch3Fall:
      EndFall();
      m_idleTicks = 0.0f;
      break;
    default:
      break;
  }
  // The next state starts from zero, whichever case ran; Idle needs this too, as UpdateBoard tests
  // the progress in that state as well.
  m_progress = 0.0f;
  m_snapOffset = 0.0f;
}

void ScreenLayeredLevelMatch3::EndFall() {
  // The landed pieces are settled before the search for runs and moves.
  m_board.ChangeCellStates(kMatch3Moving, kMatch3Settled);
  if (MarkMatches() > 0) {
    m_boardState = kMatch3Vanish;
    return;
  }
  m_boardState = kMatch3Idle;
  if (m_board.FindPossibleMove() > 0) {
    m_deadDeals = 0;
    return;
  }
  // Seven falls in a row without a move each ask for a new deal; the eighth ends the board. Any
  // fall that finds a move sets the count back.
  if (++m_deadDeals >= kMatch3MaxDeadDeals) {
    // A board that never offers a move is given up as SKIP gives it up.
    LogMessage(m_pWorldData ? m_pWorldData->logPath : nullptr, 1,
               u"# ScreenLayeredLevelMatch3::Update - level %d: no move after %d deals, the board is skipped\n",
               INT(m_screenIndex), m_deadDeals);
    // Set directly and not through CheckWin, so there is no win sound and no hint reward;
    // UpdateGame then leaves the board.
    m_finished = 1;
    return;
  }
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (state) PushPopupText(INT(state->tutorialTable[kMatch3NoMoveEntry]));
  // Only a request: Update deals at the start of a later frame. The flag is part of the state
  // block, so it survives a save.
  m_rebuildRequested = 1;
}

INT ScreenLayeredLevelMatch3::UpdateGame() {
  const Match3Param* p = GetCurrentGameParam();
  if (!p) return 0;
  if (m_finished && MiniGameMayLeave(this)) {
    // Asked before LeaveToNext, so that the answer is about the board being left.
    const bool bonus = IsBonusReplay();
    LeaveToNext();
    if (bonus) return 0;
  }
  const float dt = m_pWorldData ? float(m_pWorldData->frameFactor) : 0.0f;
  // The index moves on only past a living popup; after an erase the next one has slid into the
  // same place.
  for (size_t i = 0; i < m_scorePopups.size();) {
    Match3ScorePopup& popup = m_scorePopups[i];
    // A popup without a duration ends at once.
    popup.life = p->popupSeconds > 0.0f ? popup.life - dt / 30.0f / p->popupSeconds : -1.0f;
    // Life falls by dt / 30 / popupSeconds: with 2 seconds and one tick per frame it loses 1/60 a
    // frame and runs out after about 60 frames.
    if (!(popup.life < 0.0f)) {
      ++i;
      continue;
    }
    long long score = (long long)m_score + popup.value;
    // The score stops at the goal: 990 + 30 against a goal of 1000 becomes 1000.
    if (score > p->goalScore) score = p->goalScore;
    m_score = MiniGameClampToInt(score);
    popup.value = 0;
    // A win leaves the loop before the erase. The popup stays with value 0, so a later pass adds
    // nothing and, with m_finished set, removes it.
    if (m_mode != kLevelModeFree && CheckWin() >= 0) break;
    m_scorePopups.erase(m_scorePopups.begin() + long(i));
  }
  return 0;
}

// ---- Pointer ----

bool ScreenLayeredLevelMatch3::CanZoom() {
  if (SlideModeActive()) return true;
  if (SwapModeActive()) return false;
  return ScreenLayeredLevelBase::CanZoom();
}

void ScreenLayeredLevelMatch3::PressBoard(const Vector3& p) {
  ClearDrag();
  INT column, row;
  // A press outside the board leaves both at -1, and DragBoard then moves nothing.
  if (CellAtPoint(p.x, p.y, &column, &row)) {
    m_dragColumn = column;
    m_dragRow = row;
  }
}

void ScreenLayeredLevelMatch3::DragBoard(float dx, float dy) {
  if (!SlideModeActive() || !(PlayFlags() & MATCH3_SLIDE)) return;
  bool changedX = false, changedY = false;
  if (m_dragColumn != -1 && m_dragRow != -1) {
    // A move that goes nowhere cannot tell the drag's axis.
    if (dx != 0.0f || dy != 0.0f) {
      // A tie goes to the column: a first move of (3, -3) slides vertically. Clearing the other
      // index fixes the axis for the rest of the drag.
      if (std::fabs(dy) >= std::fabs(dx)) {
        m_dragRow = -1;
        m_dragOffset.y += dy;
        changedY = true;
      } else {
        m_dragColumn = -1;
        m_dragOffset.x += dx;
        changedX = true;
      }
    }
  } else if (m_dragColumn != -1) {
    m_dragOffset.y += dy;
    changedY = true;
  } else if (m_dragRow != -1) {
    m_dragOffset.x += dx;
    changedX = true;
  }
  if (PlayFlags() & MATCH3_SLIDE_ONE_CELL) {
    const MiniGameGrid& g = m_board.Grid();
    // The limit applies to the summed offset, not the step: with cells 50 wide, 45 + 10 stops at
    // 50.
    if (changedX) m_dragOffset.x = std::fmax(-g.cellWidth, std::fmin(g.cellWidth, m_dragOffset.x));
    if (changedY) m_dragOffset.y = std::fmax(-g.cellHeight, std::fmin(g.cellHeight, m_dragOffset.y));
  }
  RemoveHintMarker();
}

bool ScreenLayeredLevelMatch3::ReleaseSlide(bool column, float offset) {
  const MiniGameGrid& g = m_board.Grid();
  const INT cells = MiniGameSnapCells(offset, column ? g.cellHeight : g.cellWidth);
  const INT line = column ? m_dragColumn : m_dragRow;
  // False means this axis had nothing to release, and DropBoard then tries the other.
  if (cells == 0 || line == -1) return false;
  // The size is wrapped without its sign, which is put back below. On 8 columns a slide of -10
  // cells becomes n = 2 and s = 2; a full turn of 8 gives n = 0 and snaps back.
  const INT n = MiniGameWrap(cells < 0 ? -cells : cells, column ? m_board.Rows() : m_board.Columns());
  // Toward the lower indices (up, left) the line moves by +n.
  const INT s = cells < 0 ? n : -n;
  if (n != 0 && ShiftMakesRun(column ? line : -1, column ? -1 : line, s, 2)) {
    if (column) {
      m_board.ShiftColumn(line, s);
    } else {
      m_board.ShiftRow(line, s);
    }
    // No animation of the shift is needed, as the line already followed the pointer; the matches
    // start vanishing at once.
    m_boardState = kMatch3Vanish;
    MarkMatches();
  } else {
    StartSnapBack(column ? DWORD(line) : 0xFFFF, column ? 0xFFFF : DWORD(line), offset);
  }
  // True for a snap back too: the slide was dealt with either way.
  return true;
}

void ScreenLayeredLevelMatch3::DropBoard() {
  const Match3Param* p = GetCurrentGameParam();
  bool moved = false;
  if (PlayFlags() & MATCH3_SLIDE) {
    // The column is tried first. DragBoard gives an offset to one axis only, so at most one call
    // finds cells to move.
    moved = ReleaseSlide(true, m_dragOffset.y) || ReleaseSlide(false, m_dragOffset.x);
  }
  // ReleaseSlide does not clear the drag, so the sound comes for a shift, for a snap back and for
  // a press on a cell that was not moved.
  if ((m_dragColumn != -1 || m_dragRow != -1) && p) PlaySound(p->moveSound);
  if (moved) m_selectedCell = 0xFFFF;
}

void ScreenLayeredLevelMatch3::OnScreenButton(INT button) {
  const Match3Param* p = GetCurrentGameParam();
  if (!p) return;
  const WORD flags = PlayFlags();
  switch (button) {
    case kMiniGameRestart: {
      FillBoard(false);
      PlaySound(p->moveSound);
      const float* countdown = MiniGameCountdown(m_pWorldData, MiniGameCharge::kSolve);
      // Only a countdown standing at zero while the charging face shows is loaded again; one still
      // running goes on.
      if (m_screenButtons[kMiniGameSolveCharging] && countdown && *countdown == 0.0f)
        MiniGameReloadCountdown(m_pWorldData, MiniGameCharge::kSolve);
      break;
    }
    case kMiniGameSolveCharged:
      RemoveMostFrequentKind();
      PlaySound(p->moveSound);
      m_screenButtons[kMiniGameSolveCharged] = 0;
      m_screenButtons[kMiniGameSolveCharging] = 1;
      MiniGameReloadCountdown(m_pWorldData, MiniGameCharge::kSolve);
      break;
    case kMiniGameSkipCharged:
      // Skipping sets the flag without CheckWin, so it earns no win sound and no hint reward.
      m_finished = 1;
      PlaySound(p->moveSound);
      break;
    case kMatch3SlideOffer:
    case kMatch3SwapOffer: {
      const bool slide = button == kMatch3SlideOffer;
      // Each pair is touched only when its flag is set, so a param with one mode does not show the
      // other's buttons. With both, pressing 7 leaves 6 and 9 on.
      if (flags & MATCH3_SLIDE) {
        m_screenButtons[kMatch3SlideActive] = slide ? 1 : 0;
        m_screenButtons[kMatch3SlideOffer] = slide ? 0 : 1;
      }
      if (flags & MATCH3_SWAP_CELLS) {
        m_screenButtons[kMatch3SwapActive] = slide ? 0 : 1;
        m_screenButtons[kMatch3SwapOffer] = slide ? 1 : 0;
      }
      // The drag and the selection belong to the mode being left.
      ClearDrag();
      m_selectedCell = 0xFFFF;
      PlaySound(p->moveSound);
      break;
    }
    default:
      break;
  }
}

HRESULT ScreenLayeredLevelMatch3::ClickBoard(float x, float y) {
  // A button that started a deal or SOLVE leaves the board to its animation.
  if (m_boardState != kMatch3Idle) return RESULT_FAIL;
  const Vector3 p = MiniGameBoardPoint(m_pWorldData, x, y);

  INT column, row;
  if (!CellAtPoint(p.x, p.y, &column, &row)) return RESULT_FAIL;
  const DWORD f = m_board.Index(column, row);
  // No cell index can equal the 0xFFFF of an empty selection: with byte-sized sides the highest is
  // 255 * 255 - 1 = 65024. A second click on the selected cell drops the selection.
  if (f == m_selectedCell) {
    m_selectedCell = 0xFFFF;
  } else if (m_selectedCell == 0xFFFF) {
    if (SwapModeActive()) m_selectedCell = WORD(f);
  } else if (SwapModeActive()) {
    const DWORD s = m_selectedCell;
    if (!m_board.AreNeighbours(s, f)) {
      // A click on a distant cell moves the selection there, so the player need not deselect
      // first.
      m_selectedCell = WORD(f);
      return RESULT_FAIL;
    }
    // SwapMakesRun is evaluated before StartSwap exchanges the cells, so it judges the board as it
    // stood before the move.
    StartSwap(s, f, m_board.SwapMakesRun(s, f));
    m_selectedCell = 0xFFFF;
    // A refused swap leaves the marker, since the move it hints at is still there.
    if (m_boardState == kMatch3Swap) RemoveHintMarker();
    const Match3Param* param = GetCurrentGameParam();
    if (param) PlaySound(param->moveSound);
    return RESULT_OK;
  }
  return RESULT_FAIL;
}
