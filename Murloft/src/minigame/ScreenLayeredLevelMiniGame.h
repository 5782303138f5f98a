// The level base of the four mini-games: the load and unload of their models around the board's
// own meshes and textures and the dialog's games-button texture, the end their saved blocks share
// (the screen-button bytes and the two charges), and their tutorial pages as a table.
#pragma once

#include "C3DObjectRawBuffer.h"
#include "ScreenLayeredLevelBase.h"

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

class ScreenLayeredLevelMiniGame : public ScreenLayeredLevelBase {
 public:
  ScreenLayeredLevelMiniGame(WorldData* worldData, WORD screenIndex, const MiniGameTutorial& tutorial);

  // The level base's models, the board (BuildBoard), then the dialog's games-button texture.
  HRESULT LoadReleaseModel() override;
  // The level base's models, the board's contents (ReleaseBoard), then the games-button texture.
  HRESULT UnloadReleaseModel() override;

  // The board's meshes and textures for the current param; 0x80000001 when a part of it cannot be
  // made.
  virtual HRESULT BuildBoard() = 0;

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
  // One byte a screen button, then the SOLVE and SKIP countdowns (0 without a game state).
  bool WriteButtonsAndCharges(CStream* stream, const BYTE* buttons, UINT count) const;
  // Their reading, and the two countdowns put into the game state once the block is taken.
  static bool ReadButtonsAndCharges(CStream* stream, BYTE* buttons, UINT count, float* solve, float* skip);
  void SetCharges(float solve, float skip);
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

  // ---- Drawing the boards share ----
  // Layer i of the scene placed by the camera matrix at its draw position.
  void RenderLayer(DWORD layer);
  // The scene on its own matrix in white, then its background layers in layer order.
  void RenderBackgroundLayers();
  // The layers in layer order but for the buttons, arrows, background and foreground.
  void RenderSceneLayers();
  // The borders; in the free mode the arrows, else the screen buttons whose byte is set among the
  // count ids; then, with the developer drawing and the stars on, the current star.
  void RenderBordersAndButtons(const BYTE* buttons, UINT count);

 private:
  const MiniGameTutorial& m_tutorial;
};
