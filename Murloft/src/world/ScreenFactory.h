// Makes the game's screens and components by what the data asks for: the level and tooltip
// screens by their layer type codes, and one create function per component. Each kind's own code
// adds its entry when its class exists; until then a code has no entry (it fails as unknown) and a
// component's create function answers null (the world then does without it).
#pragma once

#include "win32/Win32Types.h"

class CHint;
class CStars;
class CToolbar;
class CBorders;
class CBackground;
class CParticules;
class CFlashlight;
class CTouchScreen;
class CBubbleText;
class CWebScoring;
class CMenuDialog;
class CPopupText;
class ScreenLayeredLabels;
class CScreenLayeredTimer;
class CInertiaPosition;
class ScreenLayeredLevelBase;
class ScreenLayeredTooltipBase;
class CScreenLayeredMenu;
class CMoreGames;
class CMoreBonus;
struct WorldData;

// Makes a screen of one kind with (world data, its index in its list); null when out of memory.
typedef ScreenLayeredLevelBase* (*LevelCreateFunction)(WorldData* worldData, DWORD index);
typedef ScreenLayeredTooltipBase* (*TooltipCreateFunction)(WorldData* worldData, DWORD index);
// Unloads and deletes a screen that its kind's create function made.
typedef void (*LevelReleaseFunction)(ScreenLayeredLevelBase* screen);
typedef void (*TooltipReleaseFunction)(ScreenLayeredTooltipBase* screen);

struct LevelFactoryEntry {
  DWORD code;  // 0x4001, 0xC002 to 0xC005
  LevelCreateFunction create;
  LevelReleaseFunction release;
};

struct TooltipFactoryEntry {
  DWORD code;  // 0x2001, 0x2002
  TooltipCreateFunction create;
  TooltipReleaseFunction release;
};

class ScreenFactory {
 public:
  virtual ~ScreenFactory() = default;

  // The entry of a level or tooltip code, or null for a code the game does not know.
  virtual const LevelFactoryEntry* FindLevel(DWORD code) const;
  virtual const TooltipFactoryEntry* FindTooltip(DWORD code) const;

  // One per component; null while the component's class does not exist (or out of memory).
  virtual CHint* CreateHint(WorldData* worldData);
  virtual CStars* CreateStars(WorldData* worldData);
  virtual CToolbar* CreateToolbar(WorldData* worldData);
  virtual CBorders* CreateBorders(WorldData* worldData);
  virtual CBackground* CreateBackground(WorldData* worldData);
  virtual CParticules* CreateParticules(WorldData* worldData);
  virtual CFlashlight* CreateFlashlight(WorldData* worldData);
  virtual CTouchScreen* CreateTouchScreen(WorldData* worldData);
  virtual CBubbleText* CreateBubbleText(WorldData* worldData);
  virtual CWebScoring* CreateWebScoring(WorldData* worldData);
  virtual CMenuDialog* CreateMenuDialog(WorldData* worldData);
  virtual CPopupText* CreatePopup(WorldData* worldData);
  virtual ScreenLayeredLabels* CreateLabels(WorldData* worldData, DWORD index);
  virtual CScreenLayeredTimer* CreateCountdown(WorldData* worldData, DWORD index);

  // ---- The screen flow's parts: the drag inertias ----
  virtual CInertiaPosition* CreateInertia(WorldData* worldData);
  // ---- The menu scenes and the more pages ----
  // The intro (index 0) or outro (1) menu scene; the world loads it and reads "%s_menu_%d.raw".
  virtual CScreenLayeredMenu* CreateMenu(WorldData* worldData, DWORD index);
  // The pages the world opens and closes; it calls their Load(language, reserved height).
  virtual CMoreGames* CreateMoreGames(WorldData* worldData);
  virtual CMoreBonus* CreateMoreBonus(WorldData* worldData);
};

// The factory of the game: the entries of the screen kinds that are built.
ScreenFactory* GameScreenFactory();
