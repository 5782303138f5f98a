/*
 * Brings the game up and takes it down, and answers what the interface and the screens ask about
 * levels and tooltips. Load runs the base class's load, then the screenshot and sounds, then
 * LoadWorld, which goes from services to settings, components, the prepared game and the profiles;
 * a failure in a required step ends the chain. The steps share the GameState held by WorldData,
 * created in the constructor and deleted in the destructor. m_worldLoaded is set only at the end
 * of LoadWorld, and UnloadWorld relies on it before saving progress.
 */
#include "CMurloftWorld.h"

#include <cmath>

#include "CBrightnessManager.h"
#include "CMenuDialog.h"
#include "MissingStrings.h"
#include "ScreenLayeredBase.h"
#include "CMusicManager.h"
#include "CParameters.h"
#include "CSoundsManager.h"
#include "CStringsManager.h"
#include "CTimerFactor.h"
#include "CToolbar.h"
#include "ConstructionFile.h"
#include "ModuleRegistry.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredLevelKvo.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

constexpr DWORD kGameSourceKinds = 0x42422;
constexpr const WCHAR* kGameClassName = u"Murloft";
constexpr const WCHAR* kDefaultDataPath = u"Data_full_Win32\\";
constexpr const WCHAR* kPlatformName = u"Win32";
constexpr const WCHAR* kPlatformKey = u"WIN32";
constexpr float kDefaultTextSize = 30.0f;
constexpr DWORD kTextColorDefault = 0xFFFFFFFF;
constexpr float kTicksPerSecond = 30.0f;

// Whole units within 16 bits: a negative or not-a-number value gives 0.
WORD ToWord(float value) {
  // Written as a negated test because any comparison with a not-a-number value is false; value <=
  // 0 would let it through to the cast.
  if (!(value > 0.0f)) return 0;
  // Clamped before the cast, as converting a float outside the range of a WORD is undefined: 70000
  // gives 65535, and 12.9 gives 12.
  return value >= 65535.0f ? WORD(65535) : WORD(value);
}

// Without a settings object the caller's default stands, so callers need no null check of their
// own.
float SettingFloat(CParameters* p, const WCHAR* section, const WCHAR* key, float value) {
  return p ? p->GetFloat(section, key, value) : value;
}

INT SettingInt(CParameters* p, const WCHAR* section, const WCHAR* key, INT value) {
  return p ? p->GetInt(section, key, value) : value;
}

}  // namespace

CMurloftWorld::CMurloftWorld() {
  m_pWorldData->gameState = CreateGameState();
  // No game runs until a complete load has prepared one.
  if (m_pWorldData->gameState) m_pWorldData->gameState->gameMode = kGameModeNone;
}

CMurloftWorld::~CMurloftWorld() {
  // Screens, layers and level times go while the game state still exists; it is deleted last.
  ReleaseScreens();
  ReleaseLayers(false);
  FreeLevelTimes();
  DeleteGameState(m_pWorldData->gameState);
  // From here on GetGameState answers null and not a deleted object.
  m_pWorldData->gameState = nullptr;
}

HRESULT CMurloftWorld::Load(HWND__* window, WORD width, WORD height, BYTE colorDepth, BYTE fullscreen,
                            BYTE resizable, BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath,
                            WORD realWidth, WORD realHeight) {
  WorldData* wd = m_pWorldData;
  const WCHAR* logPath = wd->logPath;
  // Checked once at the start, since the steps that follow use the game state without asking
  // again.
  if (!GetGameState()) return RESULT_FAIL;
  ReadScaleSettings(GetGameState(), wd->gameSettings, width, height);

  LogMessage(logPath, 0, u"# CMurloftWorld::Load - CManagedWorld::Load\n");
  if (CManagedWorld::Load(window, width, height, colorDepth, fullscreen, resizable, verticalSync, screenOrientation,
                          dataPath, realWidth, realHeight) < 0) {
    LogMessage(logPath, 0, u"# CWorld::Load failed! internal error\n");
    return RESULT_FAIL;
  }
  // Many of the game's frames begin with a draw over the whole screen: Render clears only where
  // a frame needs it.
  wd->worldClearsFrames = 1;
  LogMessage(logPath, 0, u"# CMurloftWorld::Load - LoadScreenshot\n");
  if (LoadScreenshot() < 0) return RESULT_FAIL;
  // Without an audio engine the sounds are skipped and the load goes on silently;
  // LoadWorldServices does the same for the raw sounds and the music.
  if (m_pAudioEngine) {
    LogMessage(logPath, 0, u"# CMurloftWorld::Load - LoadSoundsManager\n");
    if (LoadSoundsManager() < 0) return RESULT_FAIL;
    if (m_pSounds) m_pSounds->SetVolume(m_soundVolume);
  }
  LogMessage(logPath, 0, u"# CMurloftWorld::Load - LoadWorld\n");
  if (LoadWorld(0) < 0) return RESULT_FAIL;
  ShowCursor(TRUE);
  // Started only after every load step has succeeded, so a failed load leaves the timer alone.
  if (m_pTimerFactor) m_pTimerFactor->Start();
  return RESULT_OK;
}

HRESULT CMurloftWorld::Unload() {
  // The display mode and the gamma ramp are given back even when a game part failed to go.
  HRESULT world = UnloadWorld();
  // Runs whatever UnloadWorld answered; the two results are joined only afterwards, and either
  // failure makes the whole a failure.
  HRESULT managed = CManagedWorld::Unload();
  return world < 0 || managed < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CMurloftWorld::SetLaunchOptions(DWORD) { return RESULT_OK; }

HRESULT CMurloftWorld::SetViewSize(WORD width, WORD height) {
  Resize(width, height, true);
  return RESULT_OK;
}

HRESULT CMurloftWorld::MakeWindowTitle(const WCHAR*, const WCHAR* defaultText, WCHAR* output, size_t capacity) {
  if (!output || !capacity) return RESULT_FAIL;
  // Before the strings are loaded the title falls back to the caller's text, then to the
  // application name. Once they are there the caller's text is no longer used: a missing title
  // string shows kMissingGameString.
  if (!m_pStrings) {
    StrCopy(output, capacity, defaultText ? defaultText : m_applicationName);
    return RESULT_OK;
  }
  // The title is game string 1, the second in the list, so at least two strings must exist before
  // it is asked for.
  const WCHAR* title = m_pStrings->GetGameStringCount() >= 2 ? m_pStrings->GetGameString(1) : nullptr;
  StrCopy(output, capacity, title ? title : kMissingGameString);
  // An indexed font's strings hold its codes: the title bar wants the characters.
  if (title && m_fontType == kFontTypeIndexed) m_pStrings->EncodeSymbols(output);
  return RESULT_OK;
}

void CMurloftWorld::Configure(const WCHAR* applicationName, const WCHAR* dataPath, BYTE option1, BYTE option2) {
  // The path is copied first because SetIdentity below is given the member, with the default
  // already filled in for a null path.
  StrCopy(m_dataPath, kWorldPathLength, dataPath ? dataPath : kDefaultDataPath);
  SetIdentity(kGameSourceKinds, kGameClassName, applicationName, m_dataPath, 0);
  if (GetGameState()) WriteRawFolderPrefix(GetGameState());
  SetOptionFlag1(option1);
  SetOptionFlag2(option2);
}

void CMurloftWorld::MakeRawName(const WCHAR* suffix, WCHAR* output, size_t capacity) const {
  const DWORD kind = GetSourceKind(kSourceFieldRawData);
  const WCHAR* prefix = GetGameState()->rawFolderPrefix;
  // Names inside memory or a pack are relative to it, so they leave out the data path. With a
  // prefix "P\" and a suffix "x" they give "P\x", while other kinds give "Data_full_Win32\P\x"
  // under the default path.
  if (kind == kSourceMemory || kind == kSourcePack) {
    FormatString(output, capacity, u"%s%s", prefix, suffix);
  } else {
    FormatString(output, capacity, u"%s%s%s", m_dataPath, prefix, suffix);
  }
}

HRESULT CMurloftWorld::LoadIntroLogo(INT index, INT, CParameters* gameSettings, WCHAR* output, size_t capacity,
                                     BYTE) {
  WCHAR key[64];
  // The keys count from 1: index 0 reads LOGO_TEXTURE_001_WIN32.
  FormatString(key, 64, u"LOGO_TEXTURE_%03d_%s", int(index + 1), kPlatformKey);
  WCHAR name[kIntroLogoNameLength] = {};
  if (gameSettings) gameSettings->GetString(u"LOGOS_INTRO", key, u"", name, kIntroLogoNameLength);
  // One leading asterisk is dropped, so "*logo" becomes "logo". Without settings the name stays
  // empty, and the call still succeeds.
  StrCopy(output, capacity, name[0] == u'*' ? name + 1 : name);
  return RESULT_OK;
}

HRESULT CMurloftWorld::OnLoadPartners() {
  WCHAR name[64];
  FormatString(name, 64, kPartnersParametersFormat, kPlatformName);
  // Only its presence is asked; no key of it is read.
  delete ReadPackParameters(name);
  return RESULT_OK;
}

HRESULT CMurloftWorld::OnLoadMoreGames() {
  WCHAR name[64];
  FormatString(name, 64, kMoreGamesParametersFormat, kPlatformName);
  GameState* gs = GetGameState();
  // A repeated load would otherwise leak the parameters of the one before; the game state owns
  // them until UnloadWorld deletes them.
  delete gs->moreGamesParameters;
  gs->moreGamesParameters = ReadPackParameters(name);
  if (gs->moreGamesParameters) gs->moreGames = gs->moreGamesParameters->GetBool(u"MORE_GAMES", u"ENABLE_MORE_GAMES", 0);
  return RESULT_OK;
}

HRESULT CMurloftWorld::LoadGameFont() {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  CParameters* game = wd->gameSettings;
  // The default border of 100 at a scaleX of 0.5 becomes 50; ToWord keeps an odd setting or scale
  // within a WORD.
  SetPopupTextBorder(ToWord(float(SettingInt(game, u"MAIN_FONT", u"POPUP_TEXT_SIZE_BORDER", 100)) * gs->scaleX));
  // Width and height share one scale, so menu letters keep their proportions on any screen: the
  // default 30 by 30 at a fontScale of 0.5 is 15 by 15.
  SetMenuTextSize(SettingFloat(game, u"MAIN_FONT", u"MENU_FONT_SIZE_WIDTH", kDefaultTextSize) * gs->fontScale,
                  SettingFloat(game, u"MAIN_FONT", u"MENU_FONT_SIZE_HEIGHT", kDefaultTextSize) * gs->fontScale,
                  kTextColorDefault);
  // The game's texts follow the screen's own proportions.
  SetGameTextSize(SettingFloat(game, u"MAIN_FONT", u"GAME_FONT_SIZE_WIDTH", kDefaultTextSize) * gs->scaleX,
                  SettingFloat(game, u"MAIN_FONT", u"GAME_FONT_SIZE_HEIGHT", kDefaultTextSize) * gs->scaleY,
                  kTextColorDefault);
  ReadTextSizeSettings(gs, game);
  gs->fontMipLevel = FontMipLevel(gs, wd->realWidth, wd->realHeight);
  // The shift is meant for the font's textures alone. It goes back to 0 right after LoadFont, even
  // when that fails, or later textures would load under it too; hence the result is kept and
  // returned at the end.
  wd->textureSizeShift = gs->fontMipLevel;
  HRESULT result = LoadFont(m_forceMultiPageFont);
  wd->textureSizeShift = 0;
  return result;
}

HRESULT CMurloftWorld::LoadWorldServices() {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  const WCHAR* logPath = wd->logPath;
  CParameters* game = wd->gameSettings;

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - LoadExternalParam\n");
  WCHAR path[kWorldPathLength];
  // For an application named Game this gives Game_external_Win32.pak in the data path.
  FormatString(path, kWorldPathLength, u"%s%s_external_%s.pak", m_dataPath, m_applicationName, kPlatformName);
  // The packer has to be set before the parameters are read from it. They come this early because
  // the brightness and web settings below, and the time attack settings later, are taken from
  // them.
  if (SetExternalPacker(path, 0, nullptr) < 0 || LoadExternalParam_FromPacker(kExternalParametersName) < 0)
    return RESULT_FAIL;

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - LoadFont\n");
  if (LoadGameFont() < 0) return RESULT_FAIL;

  if (m_pAudioEngine) {
    LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - OnRawSounds\n");
    // Load accepts a missing sounds manager, but here it is a failure as soon as there is an audio
    // engine.
    if (!m_pSounds || m_pSounds->OnRawSounds(kStringsFolder) < 0) return RESULT_FAIL;
    m_pSounds->SetVolume(m_soundVolume);
    LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - LoadMusicManager\n");
    if (LoadMusicManager() < 0 || !m_pMusic) {
      // The error text is left in the world data for whoever reports the failed load.
      StrCopy(wd->errorText, kWorldPathLength, u"Missing music file");
      return RESULT_FAIL;
    }
    m_pMusic->SetVolume(m_musicVolume, 0);
  }

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - LoadBrightnessManager\n");
  if (LoadBrightnessManager() < 0 || !m_pBrightness) return RESULT_FAIL;
  // kNoBrightness means that no value has been set yet; one set before the load is kept and the
  // default is not read.
  if (m_brightness == kNoBrightness)
    m_brightness = WORD(SettingInt(m_pExternalParameters, u"BRIGHTNESS", u"DEFAULT_BRIGHTNESS", kBrightnessDefault));
  // A display without a gamma ramp keeps its brightness: no failure.
  m_pBrightness->SetBrightness(m_brightness);

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - OnLoadPartners\n");
  // The answer is not looked at, so a missing partners file does not stop the load.
  OnLoadPartners();

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - LoadStringsManager\n");
  if (LoadStringsManager() < 0 || !m_pStrings) return RESULT_FAIL;
  // A language set before the load is handed over before OnRawLanguage runs; kNoLanguage leaves
  // the strings manager's own choice.
  if (m_language != kNoLanguage) m_pStrings->SetLanguage(m_language);
  // The calls run strictly from left to right and the first failure stops the rest, so no language
  // is loaded until the symbols, the punctuation and the scan of languages have succeeded.
  if (m_pStrings->OnRawSymbols(m_fontType, kStringsFolder) < 0 || m_pStrings->SetPunctuation(m_fontType) < 0 ||
      m_pStrings->ScanLanguages(m_fontType, kStringsFolder, 0) < 0 || OnRawLanguage(kNoLanguage) < 0) {
    return RESULT_FAIL;
  }

  ReadBackgroundSettings(gs, game);
  for (INT i = 0; i < kIntroLogoCount; ++i)
    LoadIntroLogo(i, m_platformIndex, game, gs->introLogoNames[i], kIntroLogoNameLength, 0);
  ReadWebSettings(gs, m_pExternalParameters);
  return RESULT_OK;
}

HRESULT CMurloftWorld::ReadWorldSettings() {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  FreeLevelTimes();
  // The reset comes before the settings are read into the same game state, or it could undo them.
  ResetForFreshStart(gs);
  m_autoCenterSpeed = SettingFloat(wd->gameSettings, u"CAMERA", u"AUTO_CENTER_SPEED", 0.005f);
  if (ReadGameSettings(gs, wd->gameSettings, wd->logPath) < 0) return RESULT_FAIL;
  // The window is given in seconds and counted in ticks: 0.5 seconds make 15 ticks.
  m_overClickTimer = gs->overClickWindow * kTicksPerSecond;
  ReadTimeAttackSettings(gs, m_pExternalParameters);
  LogMessage(wd->logPath, 0, u"# CMurloftWorld::LoadWorld - GET_PARAMETERS_MORE_GAMES\n");
  OnLoadMoreGames();
  gs->popupTextFlags = kPopupTextFlags;
  return RESULT_OK;
}

HRESULT CMurloftWorld::LoadProfiles() {
  LogMessage(m_pWorldData->logPath, 0, u"# CMurloftWorld::LoadWorld - OnLoadProfile\n");
  // The times were freed in ReadWorldSettings and are allocated again for the present level count
  // before any slot is loaded.
  if (AllocateLevelTimes(m_levelCount) < 0) return RESULT_FAIL;
  // A missing or refused profile leaves its slot not started.
  for (BYTE slot = 0; slot < kProfileSlotCount; ++slot) OnLoadProfile(slot, false);
  return RESULT_OK;
}

void CMurloftWorld::ComputeMaximumZoom() {
  GameState* gs = GetGameState();
  float reference = SettingFloat(m_pWorldData->gameSettings, u"CAMERA", u"MAX_ZOOM_REF_RATIO", 1.0f);
  const float scale = m_pWorldData->scaleZ;
  // The zoom is computed from the background's texture size brought to the current scale.
  float fit = ComputeFitZoom(gs->backgroundTextureSize[0] * scale, gs->backgroundTextureSize[1] * scale, false, false);
  // A fit of zero, below zero or not finite gives 1, which keeps the division from producing an
  // infinite or meaningless zoom.
  float inverse = fit > 0.0f && std::isfinite(fit) ? 1.0f / fit : 1.0f;
  // The larger value wins: a fit of 0.5 inverts to 2 and beats a reference of 1, while a fit of 2
  // inverts to 0.5 and the reference of 1 stays.
  gs->maximumZoom = reference > inverse ? reference : inverse;
}

HRESULT CMurloftWorld::LoadWorld(DWORD) {
  // Cleared first, so that a load failing halfway leaves it false and UnloadWorld does not save
  // progress from a half-built world.
  m_worldLoaded = false;
  if (!GetGameState()) return RESULT_FAIL;
  if (LoadWorldServices() < 0) return RESULT_FAIL;
  if (LoadBackgroundAndDialog() < 0) return RESULT_FAIL;
  if (ReadWorldSettings() < 0) return RESULT_FAIL;
  if (LoadComponents() < 0 || LoadPopups() < 0) return RESULT_FAIL;
  if (OnPrepareGame(0) < 0) {
    LogMessage(m_pWorldData->logPath, 0, u"# CMurloftWorld::Load failed! OnPrepareGame error\n");
    return RESULT_FAIL;
  }
  // Waits for OnPrepareGame to succeed; the flag itself is looked at only after ReadWorldSettings
  // has read the time attack settings.
  if (GetGameState()->timeAttack) ApplyTimeAttack();
  GetGameState()->miniGames = HasMiniGameLevel();
  // Profiles come after the game is prepared, and before the dialog is built and the world counts
  // as loaded.
  if (LoadProfiles() < 0) return RESULT_FAIL;
  if (m_pMenuDialog) m_pMenuDialog->BuildDialog(0);
  ComputeMaximumZoom();
  m_worldLoaded = true;
  return RESULT_OK;
}

HRESULT CMurloftWorld::UnloadWorld() {
  // The options are saved whatever else fails.
  SaveOptions();
  GameState* gs = GetGameState();
  // Progress is saved only from a complete load with a game running. The constructor starts the
  // mode at kGameModeNone, so a world that never loaded writes nothing over a slot.
  if (gs && m_worldLoaded && gs->gameMode != kGameModeNone) SaveGameProgress(gs->currentSlot);
  m_worldLoaded = false;
  // Every part goes, whatever one of them answers.
  HRESULT result = ReleaseComponents();
  if (gs) {
    delete gs->moreGamesParameters;
    // Set to null so that a second unload, or the delete in OnLoadMoreGames at the next load, does
    // not free it twice.
    gs->moreGamesParameters = nullptr;
  }
  return result;
}

// ---- What the interface asks of the toolbar and the current level ----

float CMurloftWorld::GetMenubarWidth() { return m_pToolbar ? m_pToolbar->GetMenubarWidth() : 0.0f; }

float CMurloftWorld::GetBarHeight() { return m_pToolbar ? m_pToolbar->GetBarHeight() : 0.0f; }

bool CMurloftWorld::IsLevelMenubarSuppressed() {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  // With no current level nothing is suppressed and the menu bar stays; the toolbar question below
  // works the same way.
  return level && level->IsMenubarSuppressed();
}

bool CMurloftWorld::IsLevelToolbarSuppressed() {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  return level && level->IsToolbarSuppressed();
}

// No level kind carries a pointer-panning switch: neither the level file nor any screen's state
// has one, so the flashlight never steers the camera and the answer is a constant.
bool CMurloftWorld::IsLevelPointerPanning() { return false; }

void CMurloftWorld::PushLevelPopupText(INT text) {
  // The text is dropped when there is no current level.
  if (ScreenLayeredLevelBase* level = GetLevel(m_currentLevel)) level->PushPopupText(text);
}

// ---- The find-the-objects scene's take, for the inventory tooltips ----
HRESULT CMurloftWorld::TakeScenePart(INT level, WORD part, BYTE silent, WORD source) {
  ScreenLayeredLevelBase* screen = GetLevel(level);
  // The type code is what makes the cast below valid: only a screen that reports kScreenTypeScene
  // is treated as a ScreenLayeredLevelKvo.
  if (!screen || screen->GetTypeCode() != kScreenTypeScene) return RESULT_FAIL;
  static_cast<ScreenLayeredLevelKvo*>(screen)->TakePart(part, silent, source);
  return RESULT_OK;
}

C3DObject* CMurloftWorld::GetSceneSilhouette(INT level) const {
  ScreenLayeredLevelBase* screen = GetLevel(level);
  // Null stands both for a level that does not exist and for one of another kind, so callers need
  // a single check.
  return screen && screen->GetTypeCode() == kScreenTypeScene ? screen->GetSilhouetteObject() : nullptr;
}

// ---- What the screens read ----

GameState* CMurloftWorld::GetGameState() const { return m_pWorldData->gameState; }

const DWORD* CMurloftWorld::GetTutorialTable() const {
  // Points into the game state, so it must not be kept beyond the life of that state.
  return m_pWorldData->gameState ? m_pWorldData->gameState->tutorialTable : nullptr;
}

ScreenLayeredLevelBase* CMurloftWorld::GetLevel(INT index) const {
  // The sign is tested before the cast, since -1 as a DWORD would be 4294967295. An index out of
  // range, or a level array not yet there, gives null, which the callers above rely on.
  return index >= 0 && DWORD(index) < m_levelCount && m_pLevels ? m_pLevels[index] : nullptr;
}

DWORD CMurloftWorld::GetLevelTypeCode(INT index) const {
  // 0 is the answer for no such level, in place of a type code.
  return index >= 0 && DWORD(index) < m_levelCount && m_pLevelTypeCodes ? m_pLevelTypeCodes[index] : 0;
}

ScreenLayeredTooltipBase* CMurloftWorld::GetTooltip(INT index) const {
  // Guarded like GetLevel, with the tooltips' own count and array.
  return index >= 0 && DWORD(index) < m_tooltipCount && m_pTooltips ? m_pTooltips[index] : nullptr;
}

DWORD CMurloftWorld::GetTooltipTypeCode(INT index) const {
  return index >= 0 && DWORD(index) < m_tooltipCount && m_pTooltipTypeCodes ? m_pTooltipTypeCodes[index] : 0;
}

void CMurloftWorld::ReplayDialogClick() {
  // Does nothing while there is no menu dialog.
  if (m_pMenuDialog) m_pMenuDialog->ReplaySound();
}
