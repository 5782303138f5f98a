// The picture-grid mini-game (type code 0xC002): a picture cut into a grid of pieces, scrambled by
// random moves, which the player restores by sliding pieces into the blank, shifting whole rows
// and columns, swapping two pieces, turning pieces a quarter turn or turning them over. The board's
// rules live in JigsawBoard; this screen adds the meshes, the drawing, the pointer, the animation,
// the screen buttons, the tutorial pages, and the kind's part of the level file and of the profile.
#pragma once

#include <string>
#include <vector>

#include "EngineFwd.h"
#include "JigsawBoard.h"
#include "MiniGameCommon.h"
#include "ScreenLayeredLevelMiniGame.h"
#include "win32/Win32Types.h"

// Move animations.
enum class JigsawAnimation { kNone, kSlide, kSwap, kRotate };

// The screen buttons this screen keeps (ids 0 to 13): restart, SOLVE, SKIP and the four mode pairs,
// the even id shown while the mode is chosen, the odd one while it may be chosen.
constexpr UINT kJigsawButtonCount = 14;
constexpr INT kJigsawSlideChosen = 6;
constexpr INT kJigsawSwapChosen = 8;
constexpr INT kJigsawRotateChosen = 10;
constexpr INT kJigsawFlipChosen = 12;

constexpr INT kJigsawFirstPage = 15;
constexpr INT kJigsawLastPage = 24;
constexpr INT kJigsawTutorialContext = 5;

// The mini-games' param record, then the kind's fields of the level file.
struct JigsawParam : MiniGameParam {
  BYTE columns;
  BYTE rows;
  // The solution overlay's masks (non-zero: left out), owned by the record: columns, rows, cells
  // indexed column x rows + row, cells indexed column + row x columns.
  BYTE* overlaySkipColumns;
  BYTE* overlaySkipRows;
  BYTE* overlaySkipCellsA;
  BYTE* overlaySkipCellsB;
  SHORT blankPiece;  // -1 none
  WORD mechanics;
  BYTE shuffleMoves;
  DWORD selectionColor;
  char pictureTextureName[kLevelNameBytes];  // 8-bit, always ended; empty: none
  char backTextureName[kLevelNameBytes];
  BYTE showPictureLayer;
  DWORD reserved;
  WORD clickSound;  // 0xFFFF none
  WORD solvedSound;
};

// One cell of the solution overlay: the piece drawn at its home cell.
struct JigsawOverlayCell {
  INT column, row;
};

// The cells the solution overlay shows: every cell but the blank's home and those a mask leaves out.
std::vector<JigsawOverlayCell> JigsawOverlayCells(const JigsawParam& p);

struct JigsawProbe;

class ScreenLayeredLevelJigsaw : public ScreenLayeredLevelMiniGameOf<JigsawParam> {
 public:
  ScreenLayeredLevelJigsaw(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredLevelJigsaw() override;

  // ---- The layered screen (the pieces, frame and board meshes and the two picture textures are
  // the mini-games' base's to make and delete) ----
  // The level base's reader, then u32 frame group, u32 picture layer and one record a param. A
  // grid of 0 columns or rows or of more than 32,767 cells, a picture layer not among the layers
  // or a short read fail with 0x80000001 (logged).
  HRESULT ReadReleaseData(CStream* stream) override;

  // ---- Frame ----
  // The end of a solved board. 0.
  INT UpdateGame() override;

  // ---- The world's questions ----
  bool IsOverClickIgnored() override { return true; }
  // True in slide mode, false in the swap, rotate and flip modes, else the level base's answer.
  bool CanZoom() override;

  // ---- Tutorial pages 15 to 24 ----
  // The board quad over the board, then every piece that JigsawOverlayCells keeps at its home.
  void RenderSolvedOverlay() override;

  // ---- Board operations ----
  // The scramble: the mode buttons, a new board of the current param scrambled from CRandom::Next;
  // resetCharges shows both charging faces. 0x80000001 without a current param.
  HRESULT ShuffleBoard(bool resetCharges);
  // The moves with their animations; true when something moved.
  bool SlidePieceToBlank(INT column, INT row, INT cell);
  bool SwapPieces(INT a, INT b);
  bool RotatePiece(INT cell);
  bool FlipPiece(INT cell);
  bool IsBoardSolved() const { return m_board.IsSolved(); }
  // The solved dialog, the hints reward when reward is set, the solved sound.
  void OnBoardSolved(bool reward);
  // The world's skip step: every piece home, solved as IsBoardSolved answers.
  void SkipBoard();
  // The board's geometry from the picture layer's box, the three meshes and the pictures of the
  // current param. 0x80000001 for a picture layer or frame group the scene lacks, a box without
  // area, or a picture that does not load.
  HRESULT BuildBoard() override;

  // ---- What the world reads ----
  JigsawBoard& Board() { return m_board; }
  const JigsawBoard& Board() const { return m_board; }
  const MiniGameGrid& Grid() const { return m_grid; }
  SHORT GetSelectedCell() const { return m_selectedCell; }
  DWORD GetPictureLayer() const { return m_pictureLayer; }

 private:
  // The tests' look at the screen's state, meshes and pictures.
  friend struct JigsawProbe;
  // The board's build forgotten; BuildBoard makes it again.
  void ReleaseBoard() override;
  // Every param's masks and the cells.
  void UnloadBoard() override;
  // The board's part of the state block: the cells of the current param, solved and the selection.
  bool WriteBoardState(CStream* stream) override;
  // Pieces that are not each of the board's once, a rotation above 3, a selection off the board or
  // a short block are refused.
  std::function<void()> ReadBoardState(CStream* stream) override;
  // The board rebuilt when it was built for another grid or picture, then a fresh scramble with the
  // charges reset.
  HRESULT StartBoard() override;
  // The click and solved sounds.
  std::vector<WORD> BoardSounds() override;
  // The move animation.
  void UpdateBoard() override;
  // No move animating: the kind, its two cells and its progress cleared.
  void StopAnimation();
  // The current param's mechanics, which lock the mode pages.
  WORD TutorialMechanics() override;
  HRESULT ReadParam(CStream* stream, DWORD index, JigsawParam* p);
  // The cells' geometry from the picture layer's box and the current param's grid; 0x80000001
  // (logged) for cells without area.
  HRESULT ConfigureGrid();
  void FreeMasks();
  bool ModeChosen(INT even) const { return m_screenButtons[even] != 0; }
  WORD Mechanics() const { return m_board.Mechanics(); }
  void PlayClickSound();
  void PlaySolvedSound();
  // ---- The board's part of the pointer ----
  // No drag during an animation, nor on a solved board: it waits for its dialog and the leave, and
  // moving pieces would solve it again.
  bool TakesDrag() override { return m_animKind == JigsawAnimation::kNone && !m_solved; }
  // The piece pressed, and in slide mode (without shifts) the pieces that follow it flagged.
  void PressBoard(const Vector3& p) override;
  // In slide mode the pressed piece's line (shifts) or the flagged pieces follow the pointer.
  void DragBoard(float dx, float dy) override;
  // The shift or the slide the drag made, its click sound, and the board's solved test.
  void DropBoard() override;
  void ClearDrag() override;
  bool TakesClick() override { return m_animKind == JigsawAnimation::kNone; }
  // The move of the chosen mode on the piece clicked (a swap takes two clicks): 0 when one was
  // made, else 0x80000001.
  HRESULT ClickBoard(float x, float y) override;
  // The mode buttons after the scramble: the first mechanic present chosen, the others offered,
  // the pairs of absent mechanics cleared.
  void ResetModeButtons();
  void ChooseMode(INT even);
  void OnScreenButton(INT button) override;
  // The board after a move that did not animate, or at the end of an animation.
  void CheckSolved();
  // Whether the board was built for the current param's grid and pictures.
  bool BuiltForCurrentParam();
  // The picture layer when the param shows it, the pieces (the drag's and the animation's where
  // they move to), then the frame.
  void RenderBoard() override;
  // Drawing helpers.
  void RenderPiece(const JigsawCell& cell, const Vector3& at, DWORD color, float extraTurn);

  JigsawBoard m_board;
  MiniGameGrid m_grid = {0.0f, 0.0f, 0.0f, 0.0f, 0, 0};
  JigsawAnimation m_animKind = JigsawAnimation::kNone;
  INT m_animCellA = -1;
  INT m_animCellB = -1;
  C3DObject* m_pPiecesObject = nullptr;
  C3DObject* m_pFrameObject = nullptr;
  C3DObject* m_pBoardObject = nullptr;
  DWORD m_frameGroup = 0;
  DWORD m_pictureLayer = 0;
  C3DTexture* m_pPictureTexture = nullptr;
  C3DTexture* m_pBackTexture = nullptr;
  BYTE m_solved = 0;
  SHORT m_selectedCell = -1;
  INT m_dragColumn = -1;
  INT m_dragRow = -1;
  // What the board was built for: the param (-1 none), its grid and its pictures.
  INT m_builtParam = -1;
  INT m_builtColumns = 0;
  INT m_builtRows = 0;
  std::string m_builtPicture;
  std::string m_builtBack;
};
