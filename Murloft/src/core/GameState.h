// The game-wide data block that every object of the game reaches through the world data: the
// developer switches, scale factors, text sizes, camera matrices, the settings read from the
// game's parameter files, the three player slots and the scoring account. A plain record; the
// functions below give it its starting values and fill it from the settings.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

constexpr int kProfileSlotCount = 3;
constexpr int kTutorialFlagCount = 9;
constexpr int kTutorialTableSize = 50;
constexpr int kQuizTextCount = 5;
constexpr int kQuizTextLength = 4096;
constexpr int kGameTextLength = 260;
constexpr int kProfileNameLength = 32;
constexpr int kIntroLogoCount = 4;
constexpr int kIntroLogoNameLength = 32;
constexpr int kLoginLength = 13;
constexpr int kPasswordLength = 13;
constexpr int kEmailLength = 33;
constexpr int kTimeTextLength = 16;

// The popup text flags: centred on the screen horizontally and vertically.
constexpr WORD kPopupTextFlags = 0x4 | 0x8;

// Game modes.
constexpr DWORD kGameModeStory = 0;
constexpr DWORD kGameModeBonusReplay = 1;
constexpr DWORD kGameModeNone = 2;

// A time played: ticks of 1/30 s below one minute, whole minutes below one hour, hours.
struct PlayTime {
  float ticks;
  BYTE minutes;
  BYTE hours;
};

// "None" for a time: it compares above every real one.
PlayTime NoPlayTime();

// One player slot's progress.
struct ProfileSlot {
  BYTE inUse;          // the slot holds a started game
  BYTE storyFinished;  // the story was played to the end
  BYTE scoreSent;      // the finished story's times reached the scoring service
  BYTE finishHour, finishMinute, finishSecond;
  WORD finishYear;
  BYTE finishMonth, finishDay;  // 1 to 12, 1 to 31
  BYTE dateValid;
  PlayTime playTime;
  PlayTime bestTime;        // the smallest play time at a story's end
  PlayTime* levelTimes;     // one per level, owned by the game world while it is loaded
  BYTE tutorialFlags[kTutorialFlagCount];  // the tutorial pages of a context were shown
  WCHAR timeText[kTimeTextLength];          // the play time as the profiles dialog shows it
};

struct GameState {
  // Switches.
  BYTE developer;
  BYTE noScoring;
  BYTE allLevels;
  BYTE developerDrawing;
  BYTE overlay;
  BYTE webScoring;
  BYTE links;
  BYTE moreGames;
  BYTE miniGames;

  // Data location.
  WCHAR rawFolderPrefix[kGameTextLength];  // "_raw.full.Win32/": the start of every raw data file name
  CParameters* moreGamesParameters;        // owned; null without the more-games file

  // Counters and sizes.
  DWORD layerCount;  // all screens' layers, compared with the profile files
  DWORD paramCount;  // all levels' params, likewise
  DWORD buildNumber;
  float scaleX, scaleY;
  float meanScale;
  float fontScale;
  BYTE zoomStepCount;  // texture mip level of the window size; zoom-button steps minus one
  BYTE fontMipLevel;
  float gameTextSize[2];  // the scenes' own texts, scaled by scale x and scale y
  DWORD gameTextColor;
  float timerTextSize[2];
  float toolbarTextSize[2];
  float moreGamesTextSize[2];
  DWORD quizTextColor;
  float legalTextSize[2];
  DWORD plainTextColor;
  DWORD linkTextColor;
  WORD popupTextFlags;

  // Camera, written every frame.
  float sceneMatrix[16];
  float interfaceMatrix[16];
  float backgroundMatrix[16];
  float viewOffset[3];  // x and y in [-1, 1]: the menus' parallax
  float maximumZoom;
  float referenceSize[2];
  float backgroundObjectSize[2];
  float backgroundTextureSize[2];

  // Tutorial.
  DWORD currentTutorialPage;
  BYTE constructionBytes[2];
  DWORD tutorialTable[kTutorialTableSize];

  // Game settings.
  float overClickPause;   // seconds
  float overClickWindow;  // seconds
  BYTE overClickLimit;
  float solveCharge;  // ticks
  float solveCountdown;
  float skipCharge;  // ticks
  float skipCountdown;
  BYTE buttonParticleIndex;  // 0 to 3
  float partFadeOutSpeed;
  float starFadeInSpeed;
  DWORD secondsPerStar;
  WORD quizQuestionBorder;
  WORD quizAnswersBorder;
  WCHAR quizTexts[kQuizTextCount][kQuizTextLength];

  // Players.
  ProfileSlot profileSlots[kProfileSlotCount];
  WCHAR profileNames[kProfileSlotCount][kProfileNameLength];
  BYTE currentSlot;
  DWORD gameMode;

  // External settings.
  BYTE legalPage;
  BYTE timeAttack;
  INT secondsPerPart[4];  // extra objects, objects to find, collection objects, bonus objects
  WCHAR webSiteAddress[kGameTextLength];
  WCHAR scoringServiceAddress[kGameTextLength];
  BYTE firstSocial;
  WCHAR firstSocialPage[kGameTextLength];
  BYTE secondSocial;
  WCHAR secondSocialPage[kGameTextLength];

  // Scoring account.
  BYTE accountRegistered;
  WCHAR login[kLoginLength];
  WCHAR password[kPasswordLength];
  WCHAR email[kEmailLength];
  INT scoringVersion;

  // Pages and pictures.
  WCHAR keptAddress[kGameTextLength];
  WCHAR introLogoNames[kIntroLogoCount][kIntroLogoNameLength];
  DWORD moreBonusCellWidth, moreBonusCellHeight;
  DWORD moreGamesCellWidth, moreGamesCellHeight;
};

// A zeroed block with the starting values: slot 0, tutorial page 56, construction bytes 1 and 1,
// maximum zoom 1.0. Null when out of memory. Free it with DeleteGameState.
GameState* CreateGameState();
// Deletes the more-games parameters it still holds (not the level times) and the block.
void DeleteGameState(GameState* state);
// The starting values on a block that is zeroed already.
void SetGameStateStartValues(GameState* state);

// "_raw.full.Win32/" into the raw folder prefix.
void WriteRawFolderPrefix(GameState* state);

// The developer file (its stream open, or null when it did not open): the links switch is 1
// before it is read; marker byte 2, then developer flag, web-scoring switch, links switch, an
// ignored byte and the use-charset-font option (into *useCharsetFont). The overlay switch then
// follows the developer flag. 0 when the file opened, else 0x80000001.
HRESULT ReadDeveloperFile(GameState* state, CStream* stream, BYTE* useCharsetFont);

// The texture mip level that suits a window of width x height for a reference of refWidth x
// refHeight: the smaller of the halvings that bring each reference side, raised to a power of
// two, down to the window side raised likewise (0 when the window side is not smaller).
BYTE TextureMipLevel(WORD width, WORD height, WORD refWidth, WORD refHeight);

// CAMERA DEFAULT_WIDTH and DEFAULT_HEIGHT, then the scale factors and the zoom step count for a
// window of width x height (all 1.0 and 0 when the window is larger than the reference).
void ReadScaleSettings(GameState* state, CParameters* gameSettings, WORD width, WORD height);

// MAIN_FONT's game text size (GAME_FONT_SIZE_WIDTH and _HEIGHT times scale x and scale y) and
// colour (white); its timer, toolbar, more-games and legal text sizes times the font scale, and the
// three text colours.
void ReadTextSizeSettings(GameState* state, CParameters* gameSettings);

// The font mip level: as TextureMipLevel, the reference scaled by the font scale.
BYTE FontMipLevel(const GameState* state, WORD realWidth, WORD realHeight);

// CAMERA's background object and texture sizes.
void ReadBackgroundSettings(GameState* state, CParameters* gameSettings);

// Game mode none, the three slot records and the layer and param counters zeroed. The slots'
// level times must have been freed before.
void ResetForFreshStart(GameState* state);

// LEGALS, QUIZZ, TOOLBAR, STARS, ABUSE and MINI_GAMES settings. 0, or 0x80000001 (logged) when
// MINI_GAMES ON_BUTTON_PARTICULE_INDEX is not 1 to 4.
HRESULT ReadGameSettings(GameState* state, CParameters* gameSettings, const WCHAR* logPath);

// WEB_SCORING, FACEBOOK and TWITTER of the external parameters.
void ReadWebSettings(GameState* state, CParameters* externalParameters);

// TIME_ATTACK of the external parameters.
void ReadTimeAttackSettings(GameState* state, CParameters* externalParameters);
