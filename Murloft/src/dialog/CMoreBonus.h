// The more-bonus page: a paged grid of the game's mini-game levels; a click replays that level in
// bonus-replay mode (the world comes back to this page afterwards).
//
// What the world calls: CMoreBonus(worldData) and Load(language, reserved height) when it opens
// the page (0 or 0x80000001; on failure it unloads and deletes the page); Update and Render every
// frame of the page's state; Unload, then delete, when it closes the page on the dialog's 998 or
// 999 (which it reads itself after Render). HasMiniGameLevels while it loads.
#pragma once

#include <vector>

#include "CMoreBase.h"
#include "win32/Win32Types.h"

// Characters of MORE_BONUS_INDEX_LIST read, terminator included.
constexpr size_t kMoreBonusListLength = 4097;

// The more-bonus page's record.
struct MoreBonusItem {
  MoreItem head;
  DWORD levelIndex;  // into the world's level list
};

// The level kinds the page replays.
bool IsMiniGameLevelCode(DWORD code);
// True when the world's level list holds a mini-game level.
bool HasMiniGameLevels(const WorldData* worldData);

class CMoreBonus : public CMoreBase {
 public:
  explicit CMoreBonus(WorldData* worldData);
  ~CMoreBonus() override = default;

  // HandleInput with the dialog's pressed button.
  void Update() override;
  // Black over the scene, the pages and the navigation buttons.
  void Render() override;
  // The strings file ".morebonus" of the language, MORE_BONUS of the game settings, one item per
  // mini-game level of the world's list (in list order unless MORE_BONUS_INDEX_LIST names them),
  // the mesh, the picture sheet and the pages. 0, or 0x80000001 at the first step that fails.
  HRESULT Load(INT language, float reservedHeight) override;
  // Item i, or null outside the items.
  const MoreBonusItem* GetBonusItem(DWORD index);

  // The frame's input: the navigation, a click on an item (the level replayed: StartGameAtLevel's
  // result), a page turn (0), else the event as it came. The screen button is not used.
  HRESULT HandleInput(INT event, INT screenButton);

  // The list text's 1-based level numbers, cut at each blank, into the first places of levels
  // (the others keep theirs); an empty text changes nothing. A number that is not a level of the
  // list, a level that is not a mini-game, or more numbers than places fail with 0x80000001
  // (logged).
  HRESULT ReadParam_ItemIndex(const WCHAR* text, std::vector<DWORD>* levels);
};
