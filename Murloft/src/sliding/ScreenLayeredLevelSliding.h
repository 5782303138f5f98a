// The sliding-block mini-game (type code 0xC004): blocks of any shape on a grid slide along their
// row or column as far as the free cells let them, one drag at a time, until the key blocks cover
// every goal cell; then they slide out and fade. Each param carries two layouts of its board: the
// normal one and the easier one that SOLVE puts on the board. The rules live in SlidingBoard; this
// screen adds the drag, the screen buttons, the drawing, the tutorial pages and the kind's part of
// the level file and of the profile.
#pragma once

#include <vector>

#include "C3DMath.h"
#include "EngineFwd.h"
#include "MiniGameCommon.h"
#include "ScreenLayeredLevelMiniGame.h"
#include "SlidingBoard.h"
#include "win32/Win32Types.h"

// The screen buttons this screen keeps: restart, an unused one, SOLVE and SKIP (ids 0 to 5).
constexpr UINT kSlidingButtonCount = 6;
// Tutorial pages, their context, and the table entry of page p (p + 3).
constexpr INT kSlidingFirstPage = 32;
constexpr INT kSlidingLastPage = 36;
constexpr INT kSlidingTutorialContext = 7;
constexpr INT kSlidingTutorialEntryOffset = 3;
// Exit directions of the key blocks once solved.
constexpr DWORD kSlidingExitUp = 1;
constexpr DWORD kSlidingExitDown = 2;
constexpr DWORD kSlidingExitLeft = 3;
constexpr DWORD kSlidingExitRight = 4;

// The mini-games' param record, then the kind's scalar fields of the level file. Its tile map,
// block types and layouts are the screen's (SlidingLayout, one per param).
struct SlidingParam : MiniGameParam {
  WORD tileColumns;
  WORD tileRows;
  WORD columns;
  WORD rows;
  DWORD exitA;
  DWORD exitB;
  char tilesTextureName[kLevelNameBytes];  // 8-bit, always ended; empty: none
  DWORD reserved;
  WORD clickSound;
  WORD solvedSound;
};

// What the level file gives a param beyond its scalar fields.
struct SlidingLayout {
  std::vector<WORD> tileMap;  // tileColumns x tileRows; non-zero: that tile exists
  std::vector<SlidingBlockType> types;
  std::vector<SlidingCell> layoutA;  // the normal layout
  std::vector<SlidingCell> layoutB;  // the layout SOLVE puts on the board
};

struct SlidingProbe;

class ScreenLayeredLevelSliding : public ScreenLayeredLevelMiniGameOf<SlidingParam> {
 public:
  ScreenLayeredLevelSliding(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredLevelSliding() override;

  // ---- The layered screen (the pieces and board meshes and the tiles texture are the mini-games'
  // base's to make and delete) ----
  // The level base's reader, then u32 frame group, u32 board layer and per param its tile map,
  // block types, board size, both layouts with their exits, the tiles picture name, next param,
  // next level, a reserved word and three u16 (click sound, solved sound, hint reward). A short
  // read, a side or count past its bound, or a cell that cannot stand on the board fails with
  // 0x80000001 (logged).
  HRESULT ReadReleaseData(CStream* stream) override;

  // ---- Frame ----
  // The solved key blocks' exit, then, once finished, the way out of the param. 0.
  INT UpdateGame() override;

  // ---- The world's questions ----
  bool CanZoom() override { return true; }

  // ---- Params and modes ----
  // The records, then a fresh layout a param.
  HRESULT AllocateParamRecords() override;

  // ---- Tutorial pages 32 to 36 ----
  // The board quad, covered by the frame group's picture.
  void RenderSolvedOverlay() override;

  // ---- Board operations ----
  // The board quad and the tiles mesh of the current param from the board layer's box and
  // texture range, and its tiles picture. 0x80000001 for a missing scene group or layer, a box
  // without area, or a tiles picture that does not load.
  HRESULT BuildBoard() override;
  // A fresh copy of the layout in use (B after SOLVE) on the board: finished and solved cleared,
  // the intro mode, restart shown; resetCharges shows both charging faces. 0, or 0x80000001
  // without a current param.
  HRESULT ResetLayout(bool resetCharges);
  // Fills rangeMin and rangeMax for the block of that cell (board units).
  void GetMoveRange(INT column, INT row);
  // Whether the key blocks cover every goal of the layout in use.
  bool IsBoardSolved() const;
  // The hints (when reward) and the solved sound.
  void OnBoardSolved(bool reward);

  // ---- What the world reads ----
  const SlidingLayout* GetLayout(DWORD index) const { return index < m_layouts.size() ? &m_layouts[index] : nullptr; }
  SlidingBoard& Board() { return m_board; }
  const SlidingBoard& Board() const { return m_board; }
  MiniGameGrid Grid() const;
  // The puzzle is over (solved and its exit done, or skipped); the world's skip step sets it.
  void SetFinished(BYTE finished) { m_finished = finished; }
  DWORD GetBoardLayer() const { return m_boardLayer; }

 private:
  // The tests' look at the screen's state, meshes and pictures.
  friend struct SlidingProbe;
  // The board's build forgotten; BuildBoard makes it again.
  void ReleaseBoard() override;
  // Every param's layouts and the board.
  void UnloadBoard() override;
  // The board's part of the state block: the cells of the current param, used SOLVE and finished
  // (kept only for a solved board).
  bool WriteBoardState(CStream* stream) override;
  // A short block, or a cell that could not stand on the board (logged), is refused.
  std::function<void()> ReadBoardState(CStream* stream) override;
  // Layout A on the board with the charges reset, then the meshes rebuilt. 0 or 0x80000001.
  HRESULT StartBoard() override;
  // The click and solved sounds.
  std::vector<WORD> BoardSounds() override;
  HRESULT ReadParam(CStream* stream, DWORD index, SlidingParam* p, SlidingLayout* layout);
  // The layout on the board (B after SOLVE); null without a current param.
  const std::vector<SlidingCell>* LayoutInUse() const;
  DWORD ExitInUse();
  // The board reconfigured for the current param (its cells empty).
  void ConfigureBoard();
  void PlayClickSound();
  void PlaySolvedSound();
  // ---- The board's part of the pointer, until the board is solved ----
  bool TakesDrag() override { return !m_solved; }
  // The block pressed, with the room it has to move along each axis.
  void PressBoard(const Vector3& p) override;
  // The block follows the pointer along one axis, within its room.
  void DragBoard(float dx, float dy) override;
  // The block moved by the whole cells of the drag, the click sound, and the solved test.
  void DropBoard() override;
  void ClearDrag() override;
  // A click moves no block: only the screen buttons take it.
  bool TakesClick() override { return !m_solved; }
  void OnScreenButton(INT button) override;
  // The blocks, the dragged one following the pointer and the solved key blocks on their way out.
  void RenderBoard() override;
  // Logs a refused level file or profile with its reason; 0x80000001.
  HRESULT Refuse(const char* where, DWORD param, const char* reason);

  std::vector<SlidingLayout> m_layouts;
  SlidingBoard m_board;
  C3DObject* m_pPiecesObject = nullptr;
  C3DObject* m_pBoardObject = nullptr;
  C3DTexture* m_pTilesTexture = nullptr;
  DWORD m_frameGroup = 0;
  DWORD m_boardLayer = 0;
  float m_cellWidth = 0.0f, m_cellHeight = 0.0f;
  float m_boardLeft = 0.0f, m_boardTop = 0.0f;
  BYTE m_usedSolve = 0;
  BYTE m_finished = 0;
  BYTE m_solved = 0;
  INT m_dragCellH = -1;
  INT m_dragCellV = -1;
  float m_rangeMin[2] = {0.0f, 0.0f};
  float m_rangeMax[2] = {0.0f, 0.0f};
  // The groups the tiles mesh was built with.
  UINT m_tileGroups = 0;
};
