/*
 * Makes the game's screens, layers and popups on the heap and hands each one to the caller as a
 * raw pointer. Levels and tooltips are picked at run time: a lookup by type code yields a table
 * entry that pairs a create function with its matching release function. The other kinds have a
 * direct create method each, with no release counterpart here. Allocation uses the non-throwing
 * new throughout, so a caller must check for null before using a result.
 */
#include "ScreenFactory.h"

#include <new>

#include "CBackground.h"
#include "CBorders.h"
#include "CFlashlight.h"
#include "CMenuDialog.h"
#include "CToolbar.h"
#include "CTouchScreen.h"
#include "CWebScoring.h"
#include "ScoringKey.h"
#include "ScreenLayeredLevelJigsaw.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredLevelMatch3.h"
#include "ScreenLayeredLevelShoot.h"
#include "ScreenLayeredLevelSliding.h"
// ---- The components, layers and popups the world makes ----
#include "CBubbleText.h"
#include "CHint.h"
#include "CInertiaPosition.h"
#include "CParticules.h"
#include "CPopupText.h"
#include "CScreenLayeredTimer.h"
#include "CStars.h"
#include "ScreenLayeredLabels.h"
#include "ScreenLayeredTooltipInventory.h"
#include "ScreenLayeredTooltipSimple.h"
// The menu scenes and the more pages.
#include "CMoreBonus.h"
#include "CMoreGames.h"
#include "CScreenLayeredMenu.h"

namespace {

// One template serves every tooltip kind, because each instantiation has the same signature and so
// fits the same table column. Kind must convert to ScreenLayeredTooltipBase and take the world
// data and a 16-bit index.
template <class Kind>
ScreenLayeredTooltipBase* CreateTooltip(WorldData* worldData, DWORD index) {
  // The cast keeps the low 16 bits, so an index of 65537 would arrive as 1. Indexes have to stay
  // within 0 to 65535.
  return new (std::nothrow) Kind(worldData, WORD(index));
}

// Needs a non-null screen, since Unload is called without a check. Unload runs first, while the
// object is still whole; after the delete the caller's pointer is dangling.
void ReleaseTooltip(ScreenLayeredTooltipBase* screen) {
  screen->Unload();
  delete screen;
}

template <class Kind>
ScreenLayeredLevelBase* CreateLevel(WorldData* worldData, DWORD index) {
  return new (std::nothrow) Kind(worldData, WORD(index));
}

// Level counterpart of ReleaseTooltip, with the same order and the same need for a non-null
// screen. Deleting through the base pointer relies on ScreenLayeredLevelBase having a virtual
// destructor.
void ReleaseLevel(ScreenLayeredLevelBase* screen) {
  screen->Unload();
  delete screen;
}

// Filled as the screen kinds are built; a code absent from them makes the construction fail.
const LevelFactoryEntry kLevelEntries[] = {
    // The find-the-objects scene.
    {kScreenTypeScene, CreateLevel<ScreenLayeredLevelKvo>, ReleaseLevel},
    // ---- The mini-games ----
    {kScreenTypeMatchThree, CreateLevel<ScreenLayeredLevelMatch3>, ReleaseLevel},
    {kScreenTypePictureGrid, CreateLevel<ScreenLayeredLevelJigsaw>, ReleaseLevel},
    {kScreenTypeSlidingBlocks, CreateLevel<ScreenLayeredLevelSliding>, ReleaseLevel},
    {kScreenTypeGallery, CreateLevel<ScreenLayeredLevelShoot>, ReleaseLevel},
};
// Derived from the array's size, so a new row is picked up by the search with no other edit; the
// five rows above give 5.
constexpr int kLevelEntryCount = int(sizeof kLevelEntries / sizeof kLevelEntries[0]);
const TooltipFactoryEntry kTooltipEntries[] = {
    {kScreenTypeTooltipSimple, CreateTooltip<ScreenLayeredTooltipSimple>, ReleaseTooltip},
    {kScreenTypeTooltipInventory, CreateTooltip<ScreenLayeredTooltipInventory>, ReleaseTooltip},
};
constexpr int kTooltipEntryCount = int(sizeof kTooltipEntries / sizeof kTooltipEntries[0]);

}  // namespace

// Scans from the top and returns the first match, so a duplicate code lower down would never be
// reached. The entry lives in a static table: it stays valid for the whole run and must not be
// freed. An unknown code gives null.
const LevelFactoryEntry* ScreenFactory::FindLevel(DWORD code) const {
  for (int i = 0; i < kLevelEntryCount; ++i) {
    if (kLevelEntries[i].code == code) return &kLevelEntries[i];
  }
  return nullptr;
}

// Same search over the tooltip table. A level code passed here gives null unless a tooltip row
// shares its value.
const TooltipFactoryEntry* ScreenFactory::FindTooltip(DWORD code) const {
  for (int i = 0; i < kTooltipEntryCount; ++i) {
    if (kTooltipEntries[i].code == code) return &kTooltipEntries[i];
  }
  return nullptr;
}

CHint* ScreenFactory::CreateHint(WorldData* worldData) { return new (std::nothrow) CHint(worldData); }
CStars* ScreenFactory::CreateStars(WorldData* worldData) { return new (std::nothrow) CStars(worldData); }
CToolbar* ScreenFactory::CreateToolbar(WorldData* worldData) {
  return new (std::nothrow) CToolbar(worldData);
}
CBorders* ScreenFactory::CreateBorders(WorldData* worldData) {
  return new (std::nothrow) CBorders(worldData);
}
CBackground* ScreenFactory::CreateBackground(WorldData* worldData) {
  return new (std::nothrow) CBackground(worldData);
}
CParticules* ScreenFactory::CreateParticules(WorldData* worldData) {
  return new (std::nothrow) CParticules(worldData);
}
CFlashlight* ScreenFactory::CreateFlashlight(WorldData* worldData) {
  return new (std::nothrow) CFlashlight(worldData);
}
CTouchScreen* ScreenFactory::CreateTouchScreen(WorldData* worldData) {
  return new (std::nothrow) CTouchScreen(worldData);
}
CBubbleText* ScreenFactory::CreateBubbleText(WorldData* worldData) {
  return new (std::nothrow) CBubbleText(worldData);
}
CWebScoring* ScreenFactory::CreateWebScoring(WorldData* worldData) {
  // The key is fetched here, so callers need only supply the world data.
  return new (std::nothrow) CWebScoring(worldData, BuiltScoringKey());
}
CMenuDialog* ScreenFactory::CreateMenuDialog(WorldData* worldData) {
  return new (std::nothrow) CMenuDialog(worldData);
}
CPopupText* ScreenFactory::CreatePopup(WorldData* worldData) { return new (std::nothrow) CPopupText(worldData); }
ScreenLayeredLabels* ScreenFactory::CreateLabels(WorldData* worldData, DWORD index) {
  return new (std::nothrow) ScreenLayeredLabels(worldData, WORD(index));
}
CScreenLayeredTimer* ScreenFactory::CreateCountdown(WorldData* worldData, DWORD index) {
  // The index is narrowed to 16 bits, as for levels and labels.
  return new (std::nothrow) CScreenLayeredTimer(worldData, WORD(index));
}

// ---- The screen flow's parts ----
CInertiaPosition* ScreenFactory::CreateInertia(WorldData* worldData) {
  return new (std::nothrow) CInertiaPosition(worldData);
}

// ---- The menu scenes and the more pages ----
CScreenLayeredMenu* ScreenFactory::CreateMenu(WorldData* worldData, DWORD index) {
  return new (std::nothrow) CScreenLayeredMenu(worldData, WORD(index));
}
CMoreGames* ScreenFactory::CreateMoreGames(WorldData* worldData) {
  return new (std::nothrow) CMoreGames(worldData);
}
CMoreBonus* ScreenFactory::CreateMoreBonus(WorldData* worldData) {
  return new (std::nothrow) CMoreBonus(worldData);
}

// The single factory is built on the first call and shared by all later ones. Callers must not
// delete the returned pointer, as the object has static storage.
ScreenFactory* GameScreenFactory() {
  static ScreenFactory factory;
  return &factory;
}
