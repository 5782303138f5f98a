// The level base of the four mini-games: the making and deleting of the board's meshes and
// textures, the load and unload of their models around them and the dialog's games-button texture,
// the entry of a mode, the frame's borders and charges, the screen buttons (their bytes, clicks,
// drawing), the state block around the board's own part (the level base's block before it, the
// button bytes and the two charges after it), the head of their param records (where a finished
// board leads, the hints it gives), the preload of their sounds, the end of a param, and their
// tutorial pages and the pages' locks as a table.
#pragma once

#include <functional>
#include <vector>

#include "EngineFwd.h"
#include "ScreenLayeredLevelBase.h"

// What every mini-game's param record holds after the level base's: where the param leads once its
// board is done, and the hints its board gives when solved. Each game's record adds its own fields.
struct MiniGameParam : LevelParam {
  INT nextParam;  // -1 none
  INT nextLevel;  // -1 none; wins over nextParam
  WORD hintReward;
};

// One of a mini-game's mode pages: it shows the dialog's page button (kMiniGamePageSlide...) alone,
// then the popup, and is locked unless the board's mechanics word (TutorialMechanics) holds every
// bit of needs and none of without.
struct MiniGameModePage {
  INT page;
  INT button;
  WORD needs;
  WORD without;
};

// A mini-game's tutorial: the world's context for it, its pages first to last and where their texts
// stand in the tutorial table (page p's at entry p + entryOffset; a page outside first to last has
// entry -1). The first page shows its text by its '$' rule and is formatted with the board's hint
// reward and the hint dial's maximum; the stars page shows the stars; the restart, SOLVE and SKIP
// pages show their page button then the popup, the SOLVE and SKIP pages formatted with their
// charge in whole minutes; the mode pages show their own button. -1: no such page.
struct MiniGameTutorial {
  INT context;
  INT firstPage, lastPage;
  INT entryOffset;
  INT starsPage;
  INT restartPage, solvePage, skipPage;
  const MiniGameModePage* modePages;
  size_t modePageCount;
};

// The most screen buttons a mini-game keeps: the picture grid's 14.
constexpr UINT kMiniGameMaxButtons = 14;

class ScreenLayeredLevelMiniGame : public ScreenLayeredLevelBase {
 public:
  // buttonCount: the screen buttons the game keeps, ids 0 to buttonCount - 1.
  ScreenLayeredLevelMiniGame(WorldData* worldData, WORD screenIndex, UINT buttonCount,
                             const MiniGameTutorial& tutorial);

  // ---- The layered screen ----
  // The level base's, then the board's meshes and textures (KeepBoardMesh, KeepBoardTexture) that
  // are not made yet, in the order they were kept.
  HRESULT Load() override;
  // The board's meshes and textures deleted, the game's own (UnloadBoard), then the level base's.
  HRESULT Unload() override;
  // The level base's block, the board's part (WriteBoardState), one byte a screen button, then the
  // SOLVE and SKIP countdowns (0 without a game state).
  HRESULT SaveState(CStream* stream) override;
  // The mirror: the level base's block, then the board's part (ReadBoardState) and the buttons and
  // countdowns. A part the board refuses or a short block fails with 0x80000001, the level base's
  // block put back from a copy and the rest of the previous state kept; else the buttons and
  // countdowns are taken, then the board's part.
  HRESULT LoadState(CStream* stream, DWORD version) override;
  // The level base's models, the board (BuildBoard), then the dialog's games-button texture.
  HRESULT LoadReleaseModel() override;
  // The level base's models, the contents of the board's meshes and textures and the game's own
  // (ReleaseBoard), then the games-button texture.
  HRESULT UnloadReleaseModel() override;

  // The board's meshes and textures for the current param; 0x80000001 when a part of it cannot be
  // made.
  virtual HRESULT BuildBoard() = 0;

  // ---- Frame and params ----
  // The borders, the SOLVE and SKIP charges, then the board's own frame (UpdateBoard).
  void Update() override;
  // With a camera and a current param: the background layers, the board (RenderBoard), the other
  // scene layers, then the borders and buttons.
  void Render() override;
  // The level base's, then the param not finished, the board started (StartBoard), both countdowns
  // reloaded and the games-button texture. 0 or 0x80000001.
  HRESULT EnterMode(INT mode) override;
  // Unless the param is finished, its done text and leave objective.
  void OnLeaveParam() override;
  // The level base's sounds, then those of the current param's board (BoardSounds).
  void PreloadSounds() override;
  // One byte per screen button id below the game's count: set, the button shows outside mode 6.
  BYTE* GetButtons() { return m_screenButtons; }

  // ---- Pointer (the free mode leaves the board alone) ----
  // While the board takes a drag (TakesDrag): the press with its board point (PressBoard), a move
  // with how far the board point went since the last one (DragBoard), the release (DropBoard)
  // followed by the drag's end (ClearDrag). 0x80000001.
  HRESULT OnMouseDown(float x, float y) override;
  HRESULT OnMouseMove(float x, float y, const float* movement) override;
  HRESULT OnMouseUp(float x, float y) override;
  // 0 when the current star or an arrow took the click. Else, while the board takes a click
  // (TakesClick): the drag's end, the shown screen button clicked in this frame to the game
  // (OnScreenButton, -1: none), then the click to the board (ClickBoard) and its answer;
  // otherwise 0x80000001.
  HRESULT OnClick(float x, float y) override;

  // ---- Tutorial pages, from the game's table ----
  INT GetTutorialContext() override { return m_tutorial.context; }
  INT GetFirstTutorialPage() override { return m_tutorial.firstPage; }
  INT GetLastTutorialPage() override { return m_tutorial.lastPage; }
  // The stars page while the stars are off, and a mode page whose mechanics the board lacks.
  bool IsTutorialPageLocked(INT page) override;
  // The current page's text into the tutorial popup, then its first page shown.
  void ShowTutorialPageText() override;
  // The current page drawn from the table, when it is there.
  void RenderTutorialPage() override;

 protected:
  // The current param's record; null without one.
  MiniGameParam* GetCurrentMiniGameParam() { return static_cast<MiniGameParam*>(GetCurrentLevelParam()); }
  // The hints the current param's board gives when it is solved; 0 without a param.
  WORD HintReward();
  // Those hints added to the world's hint dial (nothing without a param or a dial).
  void GiveHintReward();
  // The leave of a finished board to the current param's next level or next param (MiniGameLeave);
  // nothing without a param.
  void LeaveToNext();
  // What the game keeps of the board it built forgotten, once the contents of the board's meshes and
  // textures are let go (kept for the next BuildBoard).
  virtual void ReleaseBoard() = 0;
  // What the game keeps beyond the board's meshes and textures let go, before the level base's
  // Unload.
  virtual void UnloadBoard() = 0;
  // The mechanics word the mode pages are checked against.
  virtual WORD TutorialMechanics() { return 0; }
  // The sounds the current param's board plays, in the order they load; none without a param.
  virtual std::vector<WORD> BoardSounds() = 0;
  // The board's part of the state block.
  virtual bool WriteBoardState(CStream* stream) = 0;
  // Its reading and checking; a short read or a part the board refuses answers an empty function,
  // else the one that puts what was read on the board.
  virtual std::function<void()> ReadBoardState(CStream* stream) = 0;
  // The board of the current param made ready when a mode is entered (built when it was built for
  // another param, set up afresh, the charges reset). 0 or 0x80000001.
  virtual HRESULT StartBoard() = 0;
  // The board's own part of a frame, after the charges.
  virtual void UpdateBoard() {}
  // The board's drawing, over the background layers and under the others.
  virtual void RenderBoard() {}
  // The board's part of the pointer (see OnMouseDown and OnClick); a board without a drag has
  // none of it, and a click beside the screen buttons does nothing there.
  virtual bool TakesDrag() { return false; }
  virtual void PressBoard(const Vector3&) {}
  virtual void DragBoard(float, float) {}
  virtual void DropBoard() {}
  virtual void ClearDrag() {}
  virtual bool TakesClick() = 0;
  virtual void OnScreenButton(INT button) = 0;
  virtual HRESULT ClickBoard(float x, float y);

  // ---- Screen buttons and charges ----
  // Restart shown in place of its other face; resetCharges shows both charging faces too.
  void ResetScreenButtons(bool resetCharges);
  // The screen button clicked in this frame when it is one of the game's and shown, else -1.
  INT ClickedScreenButton();
  // The current star, then in the free mode an arrow: whether one of them took the click.
  bool ClickTakenByStarOrArrow(float x, float y);
  // The current tutorial page drawn from the game's table, the scene prepared first. False when
  // there is a game state and the page is not in the table, for the game to draw it itself.
  bool RenderTablePage();

  // ---- Board meshes ----
  // What a board mesh holds: one group a piece, or one flat strip (a frame, a board quad).
  enum class BoardMesh { kPieces, kFlat };
  // A mesh or texture of the game's that Load makes, UnloadReleaseModel empties and Unload deletes
  // (the pointer nulled); the game keeps them in its constructor.
  void KeepBoardMesh(C3DObject** mesh, BoardMesh kind);
  void KeepBoardTexture(C3DTexture** texture);
  // The level file's board layer (field) must be one of the level's layers with a box a board can
  // stand in; checked when the level has params. 0, or the refusal logged (0x80000001).
  HRESULT CheckBoardLayer(const char* reader, DWORD layer, const char* field, const char* boxField);
  // The frame, a strip between the whole background and the board's box that hides what a piece
  // draws outside it, and the board, the quad over the box; both textured by the scene's frame
  // group (which the scene has).
  HRESULT BuildFrameAndBoard(C3DObject* frame, C3DObject* board, float left, float top, float right, float bottom,
                             DWORD frameGroup);
  // A param's picture into texture: what it held goes, then the picture of the 8-bit name loads
  // (an empty name leaves it without an image). 0x80000001 when it does not load.
  HRESULT LoadBoardPicture(C3DTexture* texture, const char* name);

  // ---- Drawing the boards share ----
  // Layer i of the scene placed by the camera matrix at its draw position.
  void RenderLayer(DWORD layer);
  // A whole mesh (a frame, a board quad) on the camera matrix, when it has groups.
  void RenderOnCamera(C3DObject* mesh);
  // The scene on its own matrix in white, then its background layers in layer order.
  void RenderBackgroundLayers();
  // The layers in layer order but for the buttons, arrows, background and foreground.
  void RenderSceneLayers();
  // The borders; in the free mode the arrows, else the screen buttons whose byte is set; then,
  // with the developer drawing and the stars on, the current star.
  void RenderBordersAndButtons();

  BYTE m_screenButtons[kMiniGameMaxButtons] = {};
  // The board's drag so far, and the board point of the last press or move (0 after a release).
  Vector3 m_dragOffset = {0.0f, 0.0f, 0.0f};
  Vector3 m_lastPointer = {0.0f, 0.0f, 0.0f};

 private:
  bool WriteButtonsAndCharges(CStream* stream) const;
  bool ReadButtonsAndCharges(CStream* stream, BYTE* buttons, float* solve, float* skip) const;
  void SetButtonsAndCharges(const BYTE* buttons, float solve, float skip);

  struct KeptMesh {
    C3DObject** mesh;
    BoardMesh kind;
  };
  const UINT m_buttonCount;
  const MiniGameTutorial& m_tutorial;
  std::vector<KeptMesh> m_boardMeshes;
  std::vector<C3DTexture**> m_boardTextures;
};

// A mini-game whose param records are Param (the mini-games' record and the game's own fields): the
// records allocated at that size and reached as that type.
template <typename Param>
class ScreenLayeredLevelMiniGameOf : public ScreenLayeredLevelMiniGame {
 public:
  using ScreenLayeredLevelMiniGame::ScreenLayeredLevelMiniGame;

  HRESULT AllocateParamRecords() override { return AllocateLevelParams(sizeof(Param)); }
  // The record of that index, or of the current param; null outside the list.
  Param* GetGameParam(DWORD index) { return static_cast<Param*>(GetLevelParam(index)); }
  Param* GetCurrentGameParam() { return static_cast<Param*>(GetCurrentLevelParam()); }
};
