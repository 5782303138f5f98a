// The game's screen states, each named once, and the groups the frame's state table is split in.
// The numbers are the states' own: the developer keys, the recorded calls of the tests and the
// order comparisons below (logos, menus, loading, level play) rely on them.
#pragma once

#include "win32/Win32Types.h"

enum class ScreenState : INT {
  // The developer's reload of the game data; as a pending state, the same value means none.
  kDeveloperReload = 0,
  kFirstLogo = 1,
  kSecondLogo = 2,
  kThirdLogo = 3,
  kLastLogo = 4,
  // The loading screen into the main menu, then the menu scene chosen and shifted in.
  kMainMenu = 5,
  kChooseMenu = 6,
  kMenuShift = 9,
  kMenu = 10,
  kLanguage = 11,
  kOpenMoreGames = 12,
  kMoreGames = 13,
  kOpenMoreBonus = 14,
  kMoreBonus = 15,
  kOpenCredits = 16,
  kCredits = 17,
  kOpenLegals = 18,
  kLegals = 19,
  kStoryEnd = 20,
  kOutroSetUp = 21,
  kEndText = 22,
  kOutroZoom = 23,
  kOutroShift = 24,
  kOutro = 25,
  kLevelLoading = 26,
  kWaitingFadeIn = 27,
  kWaitingEnter = 28,
  kWaiting = 29,
  // The last state without a level on screen.
  kEnterWithoutText = 30,
  kInGameText = 31,
  kObjective = 32,
  kLevelPlay = 33,
  kSolvedDialog = 34,
  kPenalty = 35,
  kPause = 36,
  kTutorial = 37,
};

// The pending state that asks for no change.
constexpr ScreenState kNoPendingState = ScreenState::kDeveloperReload;

// The logo state of a logo index (0 to 3) and back.
constexpr ScreenState LogoState(INT logo) { return ScreenState(INT(ScreenState::kFirstLogo) + logo); }
constexpr INT LogoIndex(ScreenState state) { return INT(state) - INT(ScreenState::kFirstLogo); }
constexpr bool IsLogoState(ScreenState state) {
  return state >= ScreenState::kFirstLogo && state <= ScreenState::kLastLogo;
}

// The groups of states the frame's update and drawing each give one function.
enum class StateGroup { kNone, kLogos, kMenus, kPages, kLevel, kOutro };

constexpr StateGroup GroupOf(ScreenState state) {
  switch (state) {
    case ScreenState::kFirstLogo:
    case ScreenState::kSecondLogo:
    case ScreenState::kThirdLogo:
    case ScreenState::kLastLogo:
      return StateGroup::kLogos;
    case ScreenState::kMainMenu:
    case ScreenState::kChooseMenu:
    case ScreenState::kMenuShift:
    case ScreenState::kMenu:
    case ScreenState::kLanguage:
    case ScreenState::kOpenMoreGames:
    case ScreenState::kMoreGames:
    case ScreenState::kOpenMoreBonus:
    case ScreenState::kMoreBonus:
      return StateGroup::kMenus;
    case ScreenState::kOpenCredits:
    case ScreenState::kCredits:
    case ScreenState::kOpenLegals:
    case ScreenState::kLegals:
      return StateGroup::kPages;
    case ScreenState::kStoryEnd:
    case ScreenState::kOutroSetUp:
    case ScreenState::kEndText:
    case ScreenState::kOutroZoom:
    case ScreenState::kOutroShift:
    case ScreenState::kOutro:
      return StateGroup::kOutro;
    case ScreenState::kLevelLoading:
    case ScreenState::kWaitingFadeIn:
    case ScreenState::kWaitingEnter:
    case ScreenState::kWaiting:
    case ScreenState::kEnterWithoutText:
    case ScreenState::kInGameText:
    case ScreenState::kObjective:
    case ScreenState::kLevelPlay:
    case ScreenState::kSolvedDialog:
    case ScreenState::kPenalty:
    case ScreenState::kPause:
    case ScreenState::kTutorial:
      return StateGroup::kLevel;
    case ScreenState::kDeveloperReload:
      break;
  }
  return StateGroup::kNone;
}
