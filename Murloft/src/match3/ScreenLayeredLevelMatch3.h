// The match-three mini-game (type code 0xC005): a board of columns x rows pieces over a rectangle
// of the level's scene, on which the player swaps neighbouring pieces or slides whole rows and
// columns cyclically; runs of three or more vanish and score, pieces above fall and new ones fall
// in, until the score reaches the param's goal. The rules live in Match3Board; this screen adds the
// board's animation states, the player's moves, the screen buttons, the score popups, the drawing,
// the tutorial pages and the kind's part of the level file and of the profile.
#pragma once

#include <vector>

#include "CParticules.h"
#include "EngineFwd.h"
#include "Match3Board.h"
#include "ScreenLayeredLevelMiniGame.h"
#include "win32/Win32Types.h"

// Board states.
constexpr INT kMatch3Idle = 0;
constexpr INT kMatch3SnapBack = 1;
constexpr INT kMatch3Swap = 2;
constexpr INT kMatch3SwapBack = 3;
constexpr INT kMatch3Fall = 4;
constexpr INT kMatch3Vanish = 5;

// The screen buttons this screen keeps (ids 0 to 9): restart, SOLVE, SKIP, slide mode, swap mode.
constexpr UINT kMatch3ButtonCount = 10;
constexpr INT kMatch3SlideActive = 6;
constexpr INT kMatch3SlideOffer = 7;
constexpr INT kMatch3SwapActive = 8;
constexpr INT kMatch3SwapOffer = 9;

// Bytes of a param's match-three fields in the level file, and of a cell in the state block.
constexpr size_t kMatch3ParamBytes = 317;
constexpr size_t kMatch3CellBytes = 16;
// Dead deals in a row after which a board that never offers a move is given up as skipped.
constexpr INT kMatch3MaxDeadDeals = 8;
// The first tutorial page, the last, and the tutorial context.
constexpr INT kMatch3FirstPage = 39;
constexpr INT kMatch3LastPage = 47;
constexpr INT kMatch3TutorialContext = 8;
// Page p's text is tutorial entry p + 1; page 40's is formatted with the param's page40Number.
constexpr INT kMatch3PageEntryOffset = 1;
constexpr INT kMatch3NumberPage = 40;
// The tutorial table entry of the text a board without a move shows.
constexpr INT kMatch3NoMoveEntry = 49;

// The mini-games' param record, then the kind's other fields of the level file in their order.
struct Match3Param : MiniGameParam {
  BYTE atlasColumns;
  BYTE atlasRows;
  BYTE columns;
  BYTE rows;
  BYTE kindCount;
  BYTE firstKind;
  BYTE playFlags;  // MATCH3_SLIDE, MATCH3_SLIDE_ONE_CELL, MATCH3_SWAP_CELLS
  DWORD selectionColor;
  char piecesTextureName[kLevelNameBytes];  // 8-bit, always ended; empty: no picture
  BYTE drawBoardLayer;
  BYTE hintParticleKind;  // the hint marker is particle quad hintParticleKind + 16
  float hintDelay;        // idle ticks before the marker shows, and between its moves
  DWORD reserved1;
  DWORD reserved2;
  INT pointsPerCell;
  INT goalScore;
  INT page40Number;
  float popupSeconds;
  WORD moveSound;
  WORD winSound;
  WORD matchSound;
};

// A score on its way to the score: it rises and fades for its life, then adds its value.
struct Match3ScorePopup {
  float life;    // 1.0 at creation, falls to 0.0
  Vector3 at;    // the screen point where the text starts
  INT value;     // points still to add; 0 once added
};

struct Match3Probe;

class ScreenLayeredLevelMatch3 : public ScreenLayeredLevelMiniGameOf<Match3Param> {
 public:
  ScreenLayeredLevelMatch3(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredLevelMatch3() override;

  // ---- The layered screen (the pieces, frame and backdrop meshes and the pieces texture are the
  // mini-games' base's to make and delete) ----
  // The level base's reader, then u32 frame texture group, u32 board layer, f32 score origin x and
  // y, and 317 bytes a param. Counts of 0, fewer than 2 kinds, kinds past the atlas, a board layer
  // not among the layers or a short read fail with 0x80000001 (logged).
  HRESULT ReadReleaseData(CStream* stream) override;

  // ---- Frame ----
  // A requested deal, then the mini-games' frame: the borders, the two charges, the hint marker and
  // the board's animation.
  void Update() override;
  // The mini-games' drawing, then the score and its popups.
  void Render() override;
  // The end of a finished board (next level, next param, the bonus page or the free mode), then
  // the score popups. 0.
  INT UpdateGame() override;

  // ---- The world's questions ----
  INT GetZoomMode() override { return 1; }
  bool IsCameraLocked() override { return false; }
  float GetMaxZoom() override { return 0.0f; }
  bool IsOverClickIgnored() override { return true; }
  bool IsCameraFixed() override { return true; }
  bool UsesFlashlight() override { return false; }
  bool IsMenubarSuppressed() override { return false; }
  bool IsToolbarSuppressed() override { return true; }
  bool IsHintTimerPaused() override { return true; }
  bool AreHintsBlocked() override { return true; }
  bool PinsPanX() override { return false; }
  bool PinsPanY() override { return false; }
  bool ResetTutorialOnEnter() override { return false; }
  bool AreHintsEnabled() override { return false; }
  bool AreStarsDisabled() override { return true; }
  bool HasStars() override { return true; }
  // True in slide mode, false in swap mode, else the level base's answer.
  bool CanZoom() override;

  // ---- Tutorial pages 39 to 47 ----
  // Page 40 always; the others as the mini-games' table says, by the play flags.
  bool IsTutorialPageLocked(INT page) override;
  // Page 40 is formatted with the param's number; the others are the mini-games' own.
  void ShowTutorialPageText() override;
  // The backdrop over the board and every atlas tile at the cell of its number.
  void RenderSolvedOverlay() override;

  // ---- Board operations ----
  // A new deal: the drag and the selection dropped, the mode buttons back to their first state, a
  // new random seed from the clock, a dealt board falling in. A deal of the player (EnterMode,
  // restart) also clears finished and returns to the intro mode 14; keepOutcome (the deal that
  // follows a board without a move) leaves both. resetCharges shows both charging faces and clears
  // the score. 0x80000001 without a current param.
  HRESULT FillBoard(bool resetCharges, bool keepOutcome = false);
  // The board's new runs marked Matched; when there are any, their score popup, the win test and
  // the match sound. How many.
  DWORD MarkMatches();
  // A popup of value points at the score (its y less the timer text height); the value.
  INT AddScorePopup(INT value);
  // The goal reached and not finished yet: finished, the win sound, the hints reward; 0. Else
  // 0x80000001.
  HRESULT CheckWin();
  // The board cell under a board point.
  bool CellAtPoint(float x, float y, INT* column, INT* row) const { return m_board.CellAtPoint(x, y, column, row); }
  bool ShiftMakesRun(INT column, INT row, INT s, INT need) const { return m_board.ShiftMakesRun(column, row, s, need); }
  // The records change places when valid; Swap when valid, else SwapBack.
  bool StartSwap(DWORD a, DWORD b, bool valid);
  void StartSnapBack(DWORD column, DWORD row, float offset);
  // SOLVE: every piece of the most frequent kind vanishes and scores; the kind, or kMatch3NoKind.
  WORD RemoveMostFrequentKind();
  // The board's rectangle and cells from the current param and the board layer's box, then the
  // three meshes and the atlas. 0x80000001 for a board layer or frame group the scene lacks, a box
  // with right <= left or bottom <= top, or an atlas that does not load.
  HRESULT BuildBoard() override;

  // ---- What the world reads ----
  Match3Board& Board() { return m_board; }
  const Match3Board& Board() const { return m_board; }
  INT GetBoardState() const { return m_boardState; }
  DWORD GetCellA() const { return m_cellA; }
  DWORD GetCellB() const { return m_cellB; }
  // The board is won or skipped; the world's skip step sets it.
  void SetFinished(BYTE finished) { m_finished = finished; }
  WORD GetSelectedCell() const { return m_selectedCell; }
  DWORD GetBoardLayer() const { return m_boardLayer; }
  const Vector3& GetScoreOrigin() const { return m_scoreOrigin; }

 private:
  // The tests' look at the screen's state, meshes and pictures.
  friend struct Match3Probe;
  // The board's build forgotten; BuildBoard makes it again.
  void ReleaseBoard() override;
  // The cells and the popups.
  void UnloadBoard() override;
  // The board's part of the state block: the cells of the current param, the board state, cellA,
  // cellB, the snap offset, the score, finished, rebuild and the selection.
  bool WriteBoardState(CStream* stream) override;
  // Kinds, cell states, the board state, cellA and cellB of the state that uses them and the
  // selection out of range, or a short block, are refused.
  std::function<void()> ReadBoardState(CStream* stream) override;
  // The board of the current param (its meshes rebuilt when they were made for another param), a
  // fresh deal with the charges reset. 0 or 0x80000001.
  HRESULT StartBoard() override;
  // The move, win and match sounds.
  std::vector<WORD> BoardSounds() override;
  // The hint marker, then the board's animation.
  void UpdateBoard() override;
  // The board's rules and rectangle for the current param. 0x80000001 without a param, for a board
  // layer the layers lack or a box with right <= left or bottom <= top (the rules are set even then).
  HRESULT ConfigureBoard();
  HRESULT ReadParam(CStream* stream, Match3Param* p);
  // The slide or the swap mode's button is on.
  bool SlideModeActive() const { return m_screenButtons[kMatch3SlideActive] != 0; }
  bool SwapModeActive() const { return m_screenButtons[kMatch3SwapActive] != 0; }
  // The play flags of the param the board was set up for.
  WORD PlayFlags() const { return m_board.Rules().playFlags; }
  // The play flags lock the mode pages.
  WORD TutorialMechanics() override { return PlayFlags(); }
  void PlaySound(WORD sound);
  void RemoveHintMarker();
  // ---- The board's part of the pointer, while it is idle ----
  bool TakesDrag() override { return m_boardState == kMatch3Idle; }
  // The cell pressed starts a drag along its column or its row.
  void PressBoard(const Vector3& p) override;
  // In slide mode the first move away from the press chooses the line, which then follows the
  // pointer (one cell at the most with MATCH3_SLIDE_ONE_CELL); the hint marker goes.
  void DragBoard(float dx, float dy) override;
  // The slid line shifted when that makes a run, else snapped back; the move sound.
  void DropBoard() override;
  void ClearDrag() override;
  bool TakesClick() override { return m_boardState == kMatch3Idle; }
  // In swap mode the first click selects a cell, a click on a neighbour swaps them: 0 when a swap
  // started, else 0x80000001.
  HRESULT ClickBoard(float x, float y) override;
  // One frame of the hint marker.
  void UpdateHintMarker(float dt);
  // The end of the board's animation state.
  void EndBoardState();
  // The end of a fall: a cascade, or the search for a move and, without one, a new deal.
  void EndFall();
  // The release of a slide along a line: the shift when it makes a run, else the snap back.
  bool ReleaseSlide(bool column, float offset);
  void OnScreenButton(INT button) override;
  // The play flags' first mode state of the buttons 6 to 9.
  void ResetModeButtons();
  // The board layer when the param draws it, the settled pieces (the slid line following the
  // pointer), the pieces the board's state moves, then the frame.
  void RenderBoard() override;
  // Drawing helpers.
  void RenderPiece(WORD kind, const Vector3& at, float scale, DWORD color);
  void RenderPieceCopy(WORD kind, const Vector3& at);
  DWORD CellColor(DWORD index);

  Match3Board m_board;
  INT m_boardState = kMatch3Idle;
  DWORD m_cellA = 0xFFFFFFFF;
  DWORD m_cellB = 0xFFFFFFFF;
  float m_snapOffset = 0.0f;
  float m_idleTicks = 0.0f;
  ParticleId m_hintParticle = kNoParticle;
  Vector3 m_scoreOrigin = {0.0f, 0.0f, 0.0f};
  C3DObject* m_pPiecesMesh = nullptr;
  C3DObject* m_pFrameMesh = nullptr;
  C3DObject* m_pBackdropMesh = nullptr;
  DWORD m_frameTextureGroup = 0;
  DWORD m_boardLayer = 0;
  C3DTexture* m_pPiecesTexture = nullptr;
  INT m_score = 0;
  BYTE m_finished = 0;
  BYTE m_rebuildRequested = 0;
  WORD m_selectedCell = 0xFFFF;
  INT m_dragColumn = -1;
  INT m_dragRow = -1;
  std::vector<Match3ScorePopup> m_scorePopups;
  // Deals in a row that offered no move.
  INT m_deadDeals = 0;
  // The param the meshes were built for; -1 none.
  INT m_meshParam = -1;
  // The atlas's tiles (pieces mesh groups) as built.
  UINT m_atlasTiles = 0;
};
