// The data of the dialog box: the 108 line descriptors, the lines of every dialog kind with the
// rule that decides whether each is there, the navigation buttons of the kinds, the entry fields
// and the back table. Named ids of the lines, kinds and pending world actions that the game uses.
#pragma once

#include "MenusManager.h"
#include "win32/Win32Types.h"

// One line of a dialog, as the dialog base lays it out.
using DialogButtonDesc = MenuButton;

constexpr UINT kDialogLineCount = 108;
constexpr INT kDialogKindCount = 37;

// Line ids (the index of the line's text in the text table).
enum DialogLine : INT {
  kLinePlay = 0,
  kLineExtras = 2,
  kLineOnlineScores = 4,
  kLineOptions = 8,
  kLineMoreGames = 9,
  kLineQuit = 10,
  kLineFreeSlot = 11,
  kLineUsedSlot = 12,
  kLineMoreBonus = 17,
  kLineMainMenu = 18,
  kLineResume = 19,
  kLineHelp = 20,
  kLineAccount = 21,
  kLineWebSite = 22,
  kLineSendScores = 23,
  kLineLoginLabel = 32,
  kLinePasswordLabel = 33,
  kLineEmailLabel = 34,
  kLineEntry = 39,
  kLineMusicVolume = 40,
  kLineSoundVolume = 41,
  kLineGamma = 42,
  kLineLanguages = 43,
  kLineCredits = 44,
  kLineLegals = 45,
  kLineToWindow = 46,
  kLineToFullScreen = 47,
  kLineDefaultName = 48,  // 48, 49, 50: the default names of the three slots
  kLineNameLabel = 52,
  kLineYes = 65,
  kLineNo = 66,
  kLineScoringYes = 67,
  kLineScoringNo = 68,
  kLineFirstLanguage = 69,  // 69 to 80: the twelve languages in table order
  kLineRestartQuestion = 60,
  // A file of the game, or a player's saved game, could not be read: the file's name follows the
  // line's text.
  kLineUnreadFile = 81,
  kLineUnreadSave = 82,
};

// Dialog kinds.
enum DialogKind : INT {
  kKindMainMenu = 0,
  kKindPause = 1,
  kKindExtras = 2,
  kKindLeave = 3,
  kKindOptions = 4,
  kKindPlayOptions = 5,
  kKindProfiles = 6,
  kKindEraseProfile = 7,
  kKindEmpty = 8,
  kKindRestartStory = 9,
  kKindProfileName = 10,
  kKindLogin = 11,
  kKindPassword = 12,
  kKindEmail = 13,
  kKindCreateAccount = 14,
  kKindSendScores = 15,
  kKindForgetAccount = 16,
  kKindOnlineScores = 17,
  kKindSendingScores = 18,
  kKindSendingAccount = 19,
  kKindScoresSent = 20,
  kKindScoresRefused = 21,
  kKindAccountAccepted = 22,
  kKindAccountAcceptedAgain = 23,
  kKindLoginRefused = 24,
  kKindEmailRefused = 25,
  kKindConnectionFailure = 26,
  // A file the game needed could not be read (close: the main menu); a player's saved game could
  // not be read (yes: the story starts anew in that slot; no: the profiles, where it can be erased).
  kKindUnreadFile = 27,
  kKindUnreadSave = 28,
  kKindLanguages = 36,
};

// What the world carries out right after the dialog's Render.
enum PendingWorldAction : INT {
  kActionNone = -1,
  kActionMoreGames = 9,
  kActionNewGame = 13,
  kActionContinueGame = 14,
  kActionMoreBonus = 17,
  kActionCredits = 44,
  kActionLegals = 45,
};

// Sub-button bits of a line's flags (each shifted by 4 gives a hit box, by 8 a tint).
constexpr DWORD kSubLeft = kSideLeftOutside;
constexpr DWORD kSubRight = kSideRightOutside;
constexpr DWORD kSubUpperLeft = kSideLeftInside;
constexpr DWORD kSubUpperRight = kSideRightInside;
constexpr DWORD kSubBits = kSubLeft | kSubRight | kSubUpperLeft | kSubUpperRight;
constexpr DWORD HitBox(DWORD bits) { return bits << 4; }
constexpr DWORD Tinted(DWORD bits) { return bits << 8; }

extern const DialogButtonDesc kDialogDescriptors[kDialogLineCount];

// When a line of a kind is there, and how its row is adjusted.
enum class LineRule : BYTE {
  kAlways,
  kOnlineScores,   // scoring switch and network module; the forget corner when registered
  kExtras,         // mini-game levels; greyed out unless a slot is dated, developer or more games
  kMoreGamesElse,  // more games on, in place of the extras line when there are no mini-games
  kQuit,           // platform index 0 or 1
  kBonusReplay,    // game mode 1
  kMoreGames,      // more games on
  kMoreBonus,      // greyed out unless a slot is dated or developer
  kFullScreen,     // shown in full screen
  kWindowed,       // shown in a window
  kManyLanguages,  // more than one language available
  kLegals,         // legal notices enabled
  kAccount,        // the forget corner when registered
  kLinks,          // links switch on
  kSendScores,     // greyed out unless the scores can be sent
  kProfileSlots,   // one line per slot
  kLanguageLines,  // one line per available language
};

struct KindLine {
  INT kind;
  INT line;
  LineRule rule;
};

extern const KindLine kKindLines[];
extern const UINT kKindLineCount;

// The navigation buttons a kind adds, by bit.
constexpr BYTE kNavPrevious = 0x01;  // 995
constexpr BYTE kNavNextEx = 0x02;    // 996
constexpr BYTE kNavNext = 0x04;      // 997
constexpr BYTE kNavCloseEx = 0x08;   // 998
constexpr BYTE kNavClose = 0x10;     // 999
extern const BYTE kKindNavigation[kDialogKindCount];
// The navigation bit of a navigation id, 0 for another id.
BYTE NavigationBit(INT id);

// The text entries of kinds 10 to 13.
struct EntryRule {
  INT kind;
  BYTE maximumLength;
  const WCHAR* allowed;
};
// The rule of an entry kind, or null.
const EntryRule* FindEntryRule(INT kind);

// Where OnBack leads from a kind.
struct BackRule {
  INT kind;
  INT next;
  BYTE resetScoring;    // the scoring request state is reset first
  BYTE stopWebStep;     // the web step goes back to 0
  BYTE toUnsentScores;  // kind 15 instead of next when a finished story has unsent scores
};
// The rule of a kind; kinds without one go back to the main menu.
BackRule FindBackRule(INT kind);
