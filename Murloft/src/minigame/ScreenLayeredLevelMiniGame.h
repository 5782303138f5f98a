// The level base of the four mini-games: the load and unload of their models around the board's
// own meshes and textures and the dialog's games-button texture, the entry of a mode, the frame's
// borders and charges, the screen buttons (their bytes, clicks, drawing and the end their saved
// blocks share with the two charges), the end of a param, and their tutorial pages as a table.
#pragma once

#include "C3DObjectRawBuffer.h"
#include "ScreenLayeredLevelBase.h"

class C3DTexture;
class CStream;

// One of a mini-game's mode pages: it shows the dialog's page button (kMiniGamePageSlide...) alone,
// then the popup.
struct MiniGameModePage {
  INT page;
  INT button;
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

  // The level base's models, the board (BuildBoard), then the dialog's games-button texture.
  HRESULT LoadReleaseModel() override;
  // The level base's models, the board's contents (ReleaseBoard), then the games-button texture.
  HRESULT UnloadReleaseModel() override;

  // The board's meshes and textures for the current param; 0x80000001 when a part of it cannot be
  // made.
  virtual HRESULT BuildBoard() = 0;

  // ---- Frame and params ----
  // The borders, the SOLVE and SKIP charges, then the board's own frame (UpdateBoard).
  void Update() override;
  // The level base's, then the param not finished, the board started (StartBoard), both countdowns
  // reloaded and the games-button texture. 0 or 0x80000001.
  HRESULT EnterMode(INT mode) override;
  // Unless the param is finished, its done text and leave objective.
  void OnLeaveParam() override;
  // One byte per screen button id below the game's count: set, the button shows outside mode 6.
  BYTE* GetButtons() { return m_screenButtons; }

  // ---- Tutorial pages, from the game's table ----
  INT GetTutorialContext() override { return m_tutorial.context; }
  INT GetFirstTutorialPage() override { return m_tutorial.firstPage; }
  INT GetLastTutorialPage() override { return m_tutorial.lastPage; }
  // The current page's text into the tutorial popup, then its first page shown.
  void ShowTutorialPageText() override;
  // The current page drawn from the table, when it is there.
  void RenderTutorialPage() override;

 protected:
  // The hints the current param's board gives when it is solved; 0 without a param.
  virtual WORD HintReward() = 0;
  // The contents of the board's meshes and textures let go, kept for the next BuildBoard.
  virtual void ReleaseBoard() = 0;
  // The board of the current param made ready when a mode is entered (built when it was built for
  // another param, set up afresh, the charges reset). 0 or 0x80000001.
  virtual HRESULT StartBoard() = 0;
  // The board's own part of a frame, after the charges.
  virtual void UpdateBoard() {}

  // ---- Screen buttons and charges ----
  // Restart shown in place of its other face; resetCharges shows both charging faces too.
  void ResetScreenButtons(bool resetCharges);
  // The screen button clicked in this frame when it is one of the game's and shown, else -1.
  INT ClickedScreenButton();
  // One byte a screen button, then the SOLVE and SKIP countdowns (0 without a game state).
  bool WriteButtonsAndCharges(CStream* stream) const;
  // Their reading into buttons (kMiniGameMaxButtons bytes); SetButtonsAndCharges takes them once
  // the block is taken, the two countdowns into the game state.
  bool ReadButtonsAndCharges(CStream* stream, BYTE* buttons, float* solve, float* skip) const;
  void SetButtonsAndCharges(const BYTE* buttons, float solve, float skip);
  // A mini-game's block begins with the level base's: it is read after a copy of the current one
  // is kept, and the copy goes back when the rest of the block is refused.
  struct LevelBlockCopy {
    C3DObjectRawBuffer bytes;
    bool kept = false;
  };
  HRESULT LoadLevelBlock(CStream* stream, DWORD version, LevelBlockCopy* copy);
  void RestoreLevelBlock(LevelBlockCopy* copy, DWORD version);
  // The current tutorial page drawn from the game's table, the scene prepared first. False when
  // there is a game state and the page is not in the table, for the game to draw it itself.
  bool RenderTablePage();

  // ---- Board meshes ----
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

 private:
  const UINT m_buttonCount;
  const MiniGameTutorial& m_tutorial;
};
