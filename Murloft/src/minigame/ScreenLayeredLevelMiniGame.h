// The level base of the four mini-games: the load and unload of their models around the board's
// own meshes and textures and the dialog's games-button texture, the end their saved blocks share
// (the screen-button bytes and the two charges), and their tutorial pages' drawings as a table.
#pragma once

#include "C3DObjectRawBuffer.h"
#include "ScreenLayeredLevelBase.h"

class CStream;

// What a mini-game's tutorial page draws over the prepared scene: page one's text (its '$' rule),
// the stars page, or one screen button then the popup.
enum class MiniGamePageDrawing { kFirstPage, kStars, kButton };
struct MiniGameTutorialPage {
  INT page;
  MiniGamePageDrawing drawing;
  INT button;  // kButton: the dialog's page button (kMiniGamePageRestart...)
};

class ScreenLayeredLevelMiniGame : public ScreenLayeredLevelBase {
 public:
  ScreenLayeredLevelMiniGame(WorldData* worldData, WORD screenIndex);

  // The level base's models, the board (BuildBoard), then the dialog's games-button texture.
  HRESULT LoadReleaseModel() override;
  // The level base's models, the board's contents (ReleaseBoard), then the games-button texture.
  HRESULT UnloadReleaseModel() override;

  // The board's meshes and textures for the current param; 0x80000001 when a part of it cannot be
  // made.
  virtual HRESULT BuildBoard() = 0;

 protected:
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
  // The current tutorial page drawn from the game's table, the scene prepared first (reward: the
  // board gives hints, for page one). False when there is a game state and the page is not in the
  // table, for the game to draw it itself.
  bool RenderTablePage(const MiniGameTutorialPage* pages, size_t count, bool reward);
};
