/*
 * Constant data that describes the menu dialogs, with three small lookups over it. A dialog kind
 * is the common key: kKindLines gives the lines of a kind and the rule attached to each,
 * kKindNavigation gives its navigation buttons as a bit mask, and the entry and back tables give
 * its typing rule and the kind it goes back to. kDialogDescriptors is keyed by line id instead.
 * The tables are const and need no set-up call, but several depend on row order or position, so a
 * new kind or line usually means touching more than one of them. The header has to come first,
 * because it supplies the row types and sizes used below.
 */
#include "MenuDialogTables.h"

// One row per dialog line, in line order: the first field of each row repeats its position, 0 to
// 107, so a row found by index and a row found by id are the same one. Keep that when adding a
// line; append it, because an insertion in the middle shifts every later row away from the ids
// used in kKindLines. A row beyond kDialogLineCount does not compile, while a missing one at the
// end is silently filled with zeros. Few rows leave the common pattern: 13 to 16 carry 0x110000,
// 48 to 50 are dimmed, 69 to 80 have 2 in the sixth field, and 40 to 42 are the sliders.
const DialogButtonDesc kDialogDescriptors[kDialogLineCount] = {
    {0, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {1, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {2, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {3, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {4, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {5, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {6, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {7, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {8, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {9, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {10, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {11, -1, kMenuWideText, kMenuNormal, 0, 0, 0, 0.0f},
    {12, -1, kMenuWideText, kMenuNormal, 0, 0, 0, 0.0f},
    {13, -1, kMenuWideText, kMenuNormal, 0, 0, 0x110000, 0.0f},
    {14, -1, kMenuWideText, kMenuNormal, 0, 0, 0x110000, 0.0f},
    {15, -1, kMenuWideText, kMenuNormal, 0, 0, 0x110000, 0.0f},
    {16, -1, kMenuWideText, kMenuNormal, 0, 0, 0x110000, 0.0f},
    {17, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {18, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {19, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {20, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {21, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {22, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {23, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {24, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {25, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {26, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {27, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {28, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {29, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {30, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {31, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {32, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {33, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {34, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {35, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {36, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {37, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {38, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {39, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {40, -1, kMenuSlider, kMenuNormal, 0, 0, 0, 0.0f},
    {41, -1, kMenuSlider, kMenuNormal, 0, 0, 0, 0.0f},
    {42, -1, kMenuSlider, kMenuNormal, 0, 0, 0, 0.0f},
    {43, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {44, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {45, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {46, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {47, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {48, -1, kMenuButton, kMenuDimmed, 0, 0, 0, 0.0f},
    {49, -1, kMenuButton, kMenuDimmed, 0, 0, 0, 0.0f},
    {50, -1, kMenuButton, kMenuDimmed, 0, 0, 0, 0.0f},
    {51, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {52, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {53, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {54, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {55, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {56, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {57, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {58, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {59, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {60, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {61, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {62, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {63, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {64, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {65, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {66, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {67, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {68, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {69, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {70, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {71, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {72, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {73, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {74, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {75, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {76, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {77, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {78, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {79, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {80, -1, kMenuButton, kMenuNormal, 0, 2, 0, 0.0f},
    {81, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {82, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {83, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {84, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {85, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {86, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {87, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {88, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {89, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {90, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {91, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {92, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {93, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {94, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {95, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {96, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {97, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {98, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {99, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {100, -1, kMenuText, kMenuNormal, 0, 0, 0, 0.0f},
    {101, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {102, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {103, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {104, -1, kMenuButton, kMenuNormal, 0, 0, 0, 0.0f},
    {105, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {106, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
    {107, -1, kMenuParagraph, kMenuNormal, 0, 0, 0, 0.0f},
};

const KindLine kKindLines[] = {
    {kKindMainMenu, kLinePlay, LineRule::kAlways},
    {kKindMainMenu, kLineOnlineScores, LineRule::kOnlineScores},
    {kKindMainMenu, kLineExtras, LineRule::kExtras},
    {kKindMainMenu, kLineMoreGames, LineRule::kMoreGamesElse},
    {kKindMainMenu, kLineOptions, LineRule::kAlways},
    {kKindMainMenu, kLineQuit, LineRule::kQuit},
    {kKindPause, kLineResume, LineRule::kAlways},
    {kKindPause, kLineHelp, LineRule::kAlways},
    {kKindPause, kLineOptions, LineRule::kAlways},
    {kKindPause, kLineMoreBonus, LineRule::kBonusReplay},
    {kKindPause, kLineMainMenu, LineRule::kAlways},
    {kKindExtras, kLineMoreGames, LineRule::kMoreGames},
    {kKindExtras, kLineMoreBonus, LineRule::kMoreBonus},
    {kKindLeave, 53, LineRule::kAlways},
    {kKindLeave, kLineYes, LineRule::kAlways},
    {kKindLeave, kLineNo, LineRule::kAlways},
    {kKindOptions, kLineMusicVolume, LineRule::kAlways},
    {kKindOptions, kLineSoundVolume, LineRule::kAlways},
    {kKindOptions, kLineGamma, LineRule::kAlways},
    {kKindOptions, kLineToWindow, LineRule::kFullScreen},
    {kKindOptions, kLineToFullScreen, LineRule::kWindowed},
    {kKindOptions, kLineLanguages, LineRule::kManyLanguages},
    {kKindOptions, kLineCredits, LineRule::kAlways},
    {kKindOptions, kLineLegals, LineRule::kLegals},
    {kKindPlayOptions, kLineMusicVolume, LineRule::kAlways},
    {kKindPlayOptions, kLineSoundVolume, LineRule::kAlways},
    {kKindPlayOptions, kLineGamma, LineRule::kAlways},
    {kKindPlayOptions, kLineToWindow, LineRule::kFullScreen},
    {kKindPlayOptions, kLineToFullScreen, LineRule::kWindowed},
    {kKindProfiles, kLineFreeSlot, LineRule::kProfileSlots},
    {kKindEraseProfile, 59, LineRule::kAlways},
    {kKindEraseProfile, kLineYes, LineRule::kAlways},
    {kKindEraseProfile, kLineNo, LineRule::kAlways},
    {kKindRestartStory, kLineRestartQuestion, LineRule::kAlways},
    {kKindRestartStory, kLineYes, LineRule::kAlways},
    {kKindRestartStory, kLineNo, LineRule::kAlways},
    {kKindProfileName, kLineNameLabel, LineRule::kAlways},
    {kKindProfileName, kLineEntry, LineRule::kAlways},
    {kKindLogin, kLineLoginLabel, LineRule::kAlways},
    {kKindLogin, kLineEntry, LineRule::kAlways},
    {kKindPassword, kLinePasswordLabel, LineRule::kAlways},
    {kKindPassword, kLineEntry, LineRule::kAlways},
    {kKindEmail, kLineEmailLabel, LineRule::kAlways},
    {kKindEmail, kLineEntry, LineRule::kAlways},
    {kKindCreateAccount, 61, LineRule::kAlways},
    {kKindCreateAccount, kLineScoringYes, LineRule::kAlways},
    {kKindCreateAccount, kLineScoringNo, LineRule::kAlways},
    {kKindSendScores, 62, LineRule::kAlways},
    {kKindSendScores, kLineScoringYes, LineRule::kAlways},
    {kKindSendScores, kLineScoringNo, LineRule::kAlways},
    {kKindForgetAccount, 63, LineRule::kAlways},
    {kKindForgetAccount, kLineYes, LineRule::kAlways},
    {kKindForgetAccount, kLineNo, LineRule::kAlways},
    {kKindOnlineScores, kLineAccount, LineRule::kAccount},
    {kKindOnlineScores, kLineWebSite, LineRule::kLinks},
    {kKindOnlineScores, kLineSendScores, LineRule::kSendScores},
    {kKindSendingScores, 24, LineRule::kAlways},
    {kKindSendingAccount, 24, LineRule::kAlways},
    {kKindScoresSent, 25, LineRule::kAlways},
    {kKindScoresRefused, 30, LineRule::kAlways},
    {kKindAccountAccepted, 26, LineRule::kAlways},
    {kKindAccountAcceptedAgain, 27, LineRule::kAlways},
    {kKindLoginRefused, 28, LineRule::kAlways},
    {kKindEmailRefused, 29, LineRule::kAlways},
    {kKindConnectionFailure, 31, LineRule::kAlways},
    {kKindUnreadFile, kLineUnreadFile, LineRule::kAlways},
    {kKindUnreadSave, kLineUnreadSave, LineRule::kAlways},
    {kKindUnreadSave, kLineRestartQuestion, LineRule::kAlways},
    {kKindUnreadSave, kLineYes, LineRule::kAlways},
    {kKindUnreadSave, kLineNo, LineRule::kAlways},
    {kKindLanguages, kLineFirstLanguage, LineRule::kLanguageLines},
};

// Taken from the array itself, so adding or removing a row above needs no second edit. It has to
// be computed here, after the full definition: code that sees the array only through a declaration
// without a size cannot apply sizeof to it.
const UINT kKindLineCount = UINT(sizeof kKindLines / sizeof kKindLines[0]);

// Indexed directly by the dialog kind, so the position of a row is its key and the number in each
// row's comment must stay equal to the value of the kind. A row inserted in the middle would hand
// every later kind the buttons of its neighbour, and a row left out at the end reads as 0, no
// navigation button. Buttons are combined with |: kind 10 has the kNavCloseEx and kNavNext bits,
// and kind 12 adds kNavPrevious to the same two. The four kinds with a text entry, 10 to 13, are
// the ones that use kNavCloseEx.
const BYTE kKindNavigation[kDialogKindCount] = {
    0,                                      // 0 main menu
    0,                                      // 1 pause
    kNavClose,                              // 2 extras
    0,                                      // 3 leave question
    kNavClose,                              // 4 options
    kNavClose,                              // 5 options during play
    kNavClose,                              // 6 profiles
    0,                                      // 7 erase question
    0,                                      // 8 empty
    0,                                      // 9 restart question
    kNavCloseEx | kNavNext,                 // 10 profile name
    kNavCloseEx | kNavNext,                 // 11 login
    kNavPrevious | kNavCloseEx | kNavNext,  // 12 password
    kNavPrevious | kNavCloseEx | kNavNext,  // 13 e-mail
    0,                                      // 14 create-account question
    kNavClose,                              // 15 send-scores question
    0,                                      // 16 forget-account question
    kNavClose,                              // 17 online scores
    kNavClose,                              // 18 sending the scores
    kNavClose,                              // 19 sending the account
    kNavClose,                              // 20 scores sent
    kNavNext,                               // 21 scores refused
    kNavClose,                              // 22 account accepted
    kNavClose,                              // 23 account accepted
    kNavClose,                              // 24 login refused
    kNavClose,                              // 25 e-mail refused
    kNavClose,                              // 26 connection failure
    kNavClose,                              // 27 a file not read
    0,                                      // 28 a saved game not read
    kNavClose,                              // 29 empty
    kNavClose,                              // 30 empty
    0,                                      // 31 empty
    0,                                      // 32 empty
    0,                                      // 33 empty
    0,                                      // 34 empty
    0,                                      // 35 empty
    kNavClose,                              // 36 languages
};

// Turns a navigation button's id into its bit in the kKindNavigation masks, so that a button can
// be tested against a kind with a single &. For kNavigationPrevious the result meets a set bit in
// the mask of kind 12 (password) but none in that of kind 10 (profile name).
BYTE NavigationBit(INT id) {
  switch (id) {
    case kNavigationPrevious:
      return kNavPrevious;
    case kNavigationNextEx:
      return kNavNextEx;
    case kNavigationNext:
      return kNavNext;
    case kNavigationCloseEx:
      return kNavCloseEx;
    case kNavigationClose:
      return kNavClose;
    default:
      // An id that is no navigation button gets no bit: 0 combined by & with whatever mask stays
      // 0, so such an id never matches a kind.
      return 0;
  }
}

namespace {

// The blank, + - * / = < > [ ] ( ) { } # . , ; : ! $ & " ' | _ @, the inverted exclamation and
// question signs, the digits, the letters and the accented letters of the Latin-1 range (not the
// division sign).
constexpr const WCHAR* kNameCharacters =
    u" +-*/=<>[](){}#.,;:!$&\"'|_@\u00A1\u00BF0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF"
    u"\u00D0\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D7\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00DE\u00DF"
    u"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF"
    u"\u00F0\u00F1\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FE\u00FF";

// One row for each kind that shows kLineEntry in kKindLines; a new entry dialog needs a row in
// both tables. The login set holds only characters that CWebScoring sends unchanged, while the
// password's blank and the e-mail's @ and + take three characters on the wire (%20, %40, %2B),
// which counts against the room of the request. Keep the login, password and e-mail sets within
// one byte per character: the request writer encodes the low byte alone, so U+0141 would go out as
// %41 and be read as the letter A.
const EntryRule kEntryRules[] = {
    {kKindProfileName, 12, kNameCharacters},
    {kKindLogin, 12, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    {kKindPassword, 12, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "},
    {kKindEmail, 32, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@+-._"},
};

// Each row holds a kind, the kind to go back to and three 0 or 1 flags. Each kind appears once;
// FindBackRule takes the first match, so a second row for it would have no effect. The first flag
// is set for the two sending dialogs and the dialogs that show a request's result, the second only
// for kKindSendingAccount, and the third only for the two accepted-account kinds. A refused login
// or e-mail leads back to its own entry dialog instead of the main menu.
const BackRule kBackRules[] = {
    {kKindPlayOptions, kKindPause, 0, 0, 0},        {kKindEraseProfile, kKindProfiles, 0, 0, 0},
    {kKindRestartStory, kKindProfiles, 0, 0, 0},    {kKindProfileName, kKindProfiles, 0, 0, 0},
    {kKindLogin, kKindMainMenu, 0, 0, 0},           {kKindPassword, kKindMainMenu, 0, 0, 0},
    {kKindEmail, kKindMainMenu, 0, 0, 0},           {kKindSendingScores, kKindOnlineScores, 1, 0, 0},
    {kKindSendingAccount, kKindMainMenu, 1, 1, 0},  {kKindScoresSent, kKindMainMenu, 1, 0, 0},
    {kKindScoresRefused, kKindMainMenu, 1, 0, 0},   {kKindConnectionFailure, kKindMainMenu, 1, 0, 0},
    {kKindAccountAccepted, kKindMainMenu, 1, 0, 1}, {kKindAccountAcceptedAgain, kKindMainMenu, 1, 0, 1},
    {kKindLoginRefused, kKindLogin, 1, 0, 0},       {kKindEmailRefused, kKindEmail, 1, 0, 0},
    {kKindLanguages, kKindOptions, 0, 0, 0},         {kKindUnreadSave, kKindProfiles, 0, 0, 0},
};

}  // namespace

// Scans the few rows in order and answers a pointer into the constant table, which stays valid for
// the whole run and must not be deleted.
const EntryRule* FindEntryRule(INT kind) {
  // The loop variable has to be a reference: with a copy, the address returned below would point
  // to a local that is gone after the return.
  for (const EntryRule& rule : kEntryRules) {
    if (rule.kind == kind) return &rule;
  }
  // Null tells the caller that the kind has no text entry, so the result must be checked before
  // use; kKindOptions, for example, ends here.
  return nullptr;
}

// Unlike FindEntryRule this answers by value and always has a rule to give, so callers need no
// null check. Going back can take several steps: kKindLanguages gives kKindOptions, which has no
// row of its own and so gives kKindMainMenu.
BackRule FindBackRule(INT kind) {
  for (const BackRule& rule : kBackRules) {
    if (rule.kind == kind) return rule;
  }
  // The fallback is built on the spot with the kind that was asked for, which is why the function
  // cannot simply return a pointer into the table. A kind without a row goes back to the main menu
  // with all flags 0, and the main menu itself leads to the main menu. A new kind that should
  // return elsewhere, or needs a flag, must therefore get a row in kBackRules.
  return BackRule{kind, kKindMainMenu, 0, 0, 0};
}
