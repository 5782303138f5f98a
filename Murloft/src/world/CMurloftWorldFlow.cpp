// The level and screen flow: starting, continuing and finishing a story, the bonus replays, asking
// for a level or a parameter and entering it, the queued texts of the popups, the tooltips' locks,
// the menu scenes, the more pages and the language reload.
#include <new>

#include "CHint.h"
#include "CFlashlight.h"
#include "CMenuDialog.h"
#include "CMoreBonus.h"
#include "CMoreGames.h"
#include "CMurloftWorld.h"
#include "CMusicManager.h"
#include "CPopupText.h"
#include "CScreenLayeredMenu.h"
#include "CScreenLayeredTimer.h"
#include "CSoundsManager.h"
#include "CStringsManager.h"
#include "CToolbar.h"
#include "GameSounds.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "PlayTimes.h"
#include "ScreenFactory.h"
#include "ScreenLayeredLabels.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldData.h"

namespace {

// The mode a level starts in when EnterLevel finds no scene to restart. The enumerator is cast
// once here because EnterMode is given a plain INT.
constexpr INT kIntroMode = INT(kLevelModeIntro);

}  // namespace

// ---- Games ----

void CMurloftWorld::SetGameMode(DWORD mode) {
  GameState* gs = GetGameState();
  // Only leaving a replay brings the record back: replay to replay keeps it waiting, and the flag
  // makes a second call harmless.
  if (gs->gameMode == kGameModeBonusReplay && mode != kGameModeBonusReplay && m_storyRecordKept) {
    // The replay played on the virgin profile's times: the story's own record comes back.
    ProfileSlot& slot = gs->profileSlots[m_keptStorySlot];
    // The kept copy was stored with a null levelTimes, so the slot's own array pointer is saved
    // around the assignment; without this the slot would lose its times.
    PlayTime* times = slot.levelTimes;
    slot = m_keptStoryRecord;
    slot.levelTimes = times;
    // The times go back by value into the slot's array, bounded by both counts. With 20 levels now
    // and 18 kept times, entries 0 to 17 are restored and the last two stay as they are.
    for (DWORD i = 0; times && i < m_levelTimeCount && i < m_keptStoryTimes.size(); ++i) times[i] = m_keptStoryTimes[i];
    m_storyRecordKept = false;
  }
  gs->gameMode = mode;
}

// Returns RESULT_OK once the first level has been asked for; EnterLevel does the actual entering
// later. On failure the player is told which file could not be used, and no level is pending from
// this call.
HRESULT CMurloftWorld::StartNewGame() {
  GameState* gs = GetGameState();
  // This must come before the virgin profile is loaded. After a replay it puts the kept story
  // record back into the slot, which would overwrite the fresh profile if done later.
  SetGameMode(kGameModeStory);
  WCHAR name[kWorldPathLength];
  if (OnLoadVirginProfile(gs->currentSlot) < 0) {
    MakeRawName(kVirginProfileSuffix, name, kWorldPathLength);
    TellUnreadFile(kKindUnreadFile, name);
    return RESULT_FAIL;
  }
  if (m_pHint) m_pHint->ResetTimer();
  if (SelectLevel(m_firstLevel) >= 0) return RESULT_OK;
  // No level to start with: the construction lists none, or its first one is not enabled.
  if (m_levelCount == 0) {
    // With no levels listed the construction file is named; otherwise the first level's own file
    // is, so a first level of 3 gives a suffix of "_level_3.raw".
    MakeRawName(kConstructionSuffix, name, kWorldPathLength);
  } else {
    WCHAR suffix[64];
    FormatString(suffix, 64, u"_level_%d.raw", m_firstLevel);
    MakeRawName(suffix, name, kWorldPathLength);
  }
  TellUnreadFile(kKindUnreadFile, name);
  return RESULT_FAIL;
}

// Loads the current slot and asks for the level its profile stands at. A profile that cannot be
// read returns RESULT_FAIL, while a story with no level left still returns RESULT_OK because it
// moves on to the story's end.
HRESULT CMurloftWorld::ContinueGame() {
  GameState* gs = GetGameState();
  // As in StartNewGame, the kept record is put back first, so that the profile read next is what
  // remains in the slot.
  SetGameMode(kGameModeStory);
  if (OnLoadProfile(gs->currentSlot, true) < 0) {
    // The slot is not started now; the player may start it anew or erase it.
    WCHAR path[kWorldPathLength];
    // When no path can be made the name is left empty, so the dialog and the log still get a
    // terminated string.
    if (MakeProfilePath(gs->currentSlot, false, path, kWorldPathLength) < 0) path[0] = 0;
    TellUnreadFile(kKindUnreadSave, path);
    return RESULT_FAIL;
  }
  // A story played past its last level has nothing left but its end.
  if (SelectLevel(m_currentLevel) < 0) FinishGame(0);
  return RESULT_OK;
}

// The log line is written even when there is no menu dialog to show the message.
void CMurloftWorld::TellUnreadFile(INT kind, const WCHAR* path) {
  LogMessage(m_pWorldData->logPath, 1, u"# CMurloftWorld::TellUnreadFile - \"%s\" could not be read: the player is told\n",
             path);
  if (m_pMenuDialog) m_pMenuDialog->ShowUnreadFile(kind, path);
}

// Starts a replay of one level. The story's record is set aside first because the virgin profile
// is loaded over the same slot; SetGameMode brings it back when the mode next changes to something
// other than a replay.
HRESULT CMurloftWorld::StartGameAtLevel(INT level) {
  GameState* gs = GetGameState();
  ProfileSlot& slot = *CurrentSlot();
  // A replay started from another replay must not keep the slot again: it holds the virgin profile
  // by then, and the story's record would be lost.
  if (gs->gameMode != kGameModeBonusReplay) {
    m_keptStoryRecord = slot;
    // The kept record must not share the slot's array, whose contents the replay may change. The
    // times are copied into a vector instead, which stays empty when the slot has none.
    m_keptStoryRecord.levelTimes = nullptr;
    m_keptStoryTimes.assign(slot.levelTimes ? slot.levelTimes : nullptr,
                            slot.levelTimes ? slot.levelTimes + m_levelTimeCount : nullptr);
    m_keptStorySlot = gs->currentSlot < kProfileSlotCount ? gs->currentSlot : 0;
    m_storyRecordKept = true;
  }
  gs->gameMode = kGameModeBonusReplay;
  if (OnLoadVirginProfile(gs->currentSlot) < 0) return RESULT_FAIL;
  if (m_pHint) m_pHint->ResetTimer();
  return SelectLevel(level);
}

// Only records the wish in m_nextLevel; the level changes when EnterLevel runs. An index out of
// range, a missing level or one whose header byte is zero is refused and leaves m_nextLevel
// untouched.
HRESULT CMurloftWorld::SelectLevel(INT level) {
  if (level < 0 || DWORD(level) >= m_levelCount) return RESULT_FAIL;
  ScreenLayeredLevelBase* current = GetLevel(m_currentLevel);
  // Asking for the same level without a parameter is a resume, so the level is not told that it is
  // being left. A different level, or a parameter asked for on the same one, does end the current
  // parameter.
  if (current && (level != m_currentLevel || m_askedParam != -1)) current->OnLeaveParam();
  ScreenLayeredLevelBase* target = GetLevel(level);
  if (!target || !target->GetHeaderByte()) return RESULT_FAIL;
  m_nextLevel = level;
  return RESULT_OK;
}

// The parameter is stored before SelectLevel because that method reads it: any value but -1 makes
// it treat the same level as left. EnterLevel applies the parameter and sets it back to -1.
HRESULT CMurloftWorld::SelectParam(INT param) {
  m_askedParam = param;
  return SelectLevel(m_currentLevel);
}

// Goes to the story's end in every case, but stamps, times and saves the slot only for a story
// that was not aborted. A replay therefore leaves no mark of a finished story.
void CMurloftWorld::FinishGame(BYTE aborted) {
  GameState* gs = GetGameState();
  if (!aborted && gs->gameMode == kGameModeStory) {
    ProfileSlot* slot = CurrentSlot();
    StampDate(slot);
    UpdateBestTime(slot);
    // Set before the save so that it reaches the file, and read again by ActivateOutroMenu to
    // decide whether the level's last text is shown.
    slot->storyFinished = 1;
    SaveGameProgress(gs->currentSlot);
  }
  GoToState(ScreenState::kStoryEnd, true);
}

// ---- Entering a level ----

void CMurloftWorld::EnterLevel(INT index) {
  GameState* gs = GetGameState();
  ScreenLayeredLevelBase* level = GetLevel(index);
  if (!level) {
    // Dropping the request keeps a level that does not exist from staying pending.
    m_nextLevel = kNoLevel;
    return;
  }
  if (gs->gameMode != kGameModeBonusReplay) UnloadModels(m_pActiveMenu);
  ProfileSlot* slot = CurrentSlot();
  // Three things must hold for a resume: the slot is in use, the level is the current one and no
  // parameter was asked for. A new game whose first level happens to be the current one is told
  // apart by inUse and takes the full entry below.
  if (slot->inUse && index == m_currentLevel && m_askedParam == -1) {
    // A profile was just read: the level goes on where it was.
    m_nextLevel = kNoLevel;
    LevelParam* param = level->GetCurrentLevelParam();
    // A waiting text the player has not finished gets its sound again, since the resumed level
    // continues with it.
    if (m_pAudioEngine && param && param->waitingSound != kNoSoundIndex && !param->waitingText.done)
      PlayGameSound(m_pWorldData, param->waitingSound);
    if (!level->IsModelLoaded()) level->LoadReleaseModel();
    level->ResetAmbientSounds();
  } else {
    ScreenLayeredLevelBase* current = GetLevel(m_currentLevel);
    // An asked parameter stays on the same level, so its models are kept. Without one the old
    // level is unloaded, even when it is the one being entered; the load below then brings it back
    // fresh.
    if (current && m_askedParam == -1) UnloadModels(current);
    if (index != m_currentLevel) {
      const Vector3 centre = {0.0f, 0.0f, 0.0f};
      SetViewOffset(&centre);
    }
    m_currentLevel = index;
    m_nextLevel = kNoLevel;
    // The parameter is applied before the model is loaded and the mode entered, so both start from
    // the asked one. Clearing it afterwards lets the next entry count as a plain one.
    if (m_askedParam != -1) {
      level->SetCurrentParam(DWORD(m_askedParam));
      m_askedParam = -1;
    }
    if (!level->IsModelLoaded()) level->LoadReleaseModel();
    // A scene first tries to restart its mode, and only a failed restart falls back to the intro.
    // Levels of other types go straight to the intro, as the first half of the test already
    // decides it.
    if (GetLevelTypeCode(index) != kScreenTypeScene || RestartSceneMode(index) < 0) level->EnterMode(kIntroMode);
    level->SnapshotLayerFlags();
    for (DWORD i = 0; i < m_tooltipCount; ++i) {
      if (ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i))) tooltip->SnapshotLayerFlags();
    }
    if (level->ResetTutorialOnEnter()) MarkTutorialSeen(level->GetTutorialContext(), 0);
  }
  // Only a story is kept: a bonus replay runs on the virgin profile and leaves the slot's file alone.
  if (gs->gameMode == kGameModeStory) {
    // Once marked, a later entry of the same level without a parameter is taken as a resume.
    slot->inUse = 1;
    if (!gs->developer) SaveGameProgress(gs->currentSlot);
  }
  if (m_pAudioEngine) {
    level->PreloadSounds();
    for (DWORD i = 0; i < m_tooltipCount; ++i) {
      if (ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i))) tooltip->PreloadSounds();
    }
    if (m_pHint) m_pHint->PlaySound();
    if (m_pMenuDialog) m_pMenuDialog->PlaySound();
    // The purge comes after the level, the tooltips, the hint and the dialog have had their calls;
    // StartMenuScene keeps the same order.
    if (m_pSounds) m_pSounds->Purge();
  }
  if (m_pHint) m_pHint->StopHint();
  ResetCameraView();
  if (m_pToolbar) m_pToolbar->UpdateButtons();
  if (m_pFlashlight) m_pFlashlight->Reset();
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    if (ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i))) tooltip->Reset();
  }
  if (m_pAudioEngine && m_pMusic) m_pMusic->SetVolume(-1.0f, 1);
}

// Takes one text at a time, and only when the popup is idle; otherwise the call turns to the next
// page of the text already there. The current level's queue goes before the tooltips'. With 12 and
// 15 waiting in the level and 7 in a tooltip, they appear as 12, 15, 7.
HRESULT CMurloftWorld::ShowNextInGameText(ScreenState state) {
  CPopupText* popup = m_pInGamePopup;
  if (!popup) return RESULT_FAIL;
  if (popup->IsIdle()) {
    ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
    if (level && level->PeekPopupText() != kNoText) {
      m_inGameText = level->PeekPopupText();
      popup->SetText(m_inGameText, StringOrMissing(m_inGameText));
      level->PopPopupText();
    } else {
      for (DWORD i = 0; i < m_tooltipCount; ++i) {
        ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
        if (!tooltip || tooltip->PeekPopupText() == kNoTooltipText) continue;
        m_inGameText = INT(tooltip->PeekPopupText());
        popup->SetText(m_inGameText, StringOrMissing(m_inGameText));
        tooltip->PopPopupText();
        // One text fills the popup, so the remaining tooltips keep theirs for later calls.
        break;
      }
    }
  }
  // Still idle means that no queue had a text, and the screen state is left alone.
  if (popup->IsIdle()) return RESULT_FAIL;
  GoToState(state, popup->ShowNextPage(true));
  return RESULT_OK;
}

// Must run between SelectLevel and EnterLevel, because it reads m_nextLevel and m_askedParam,
// which EnterLevel clears. RESULT_FAIL means there is nothing to show while waiting.
HRESULT CMurloftWorld::PrepareWaitingText() {
  CPopupText* popup = m_pWaitingPopup;
  if (!popup) return RESULT_FAIL;
  ScreenLayeredLevelBase* next = GetLevel(m_nextLevel);
  if (popup->IsIdle() && next) {
    const INT text = next->GetWaitingText(m_askedParam);
    if (text != kNoText) {
      m_waitingText = text;
      popup->SetText(text, StringOrMissing(text));
      // The text is used up here, so a later call does not queue it again.
      next->SetWaitingTextIndex(kNoText);
      // The sound belongs to the parameter about to be entered: the asked one, or the next level's
      // current one when none was asked for.
      LevelParam* param = next->GetLevelParam(m_askedParam != -1 ? DWORD(m_askedParam) : next->GetCurrentParam());
      if (param && m_pSounds && m_pSounds->GetVolume() != 0.0f) PlayGameSound(m_pWorldData, param->waitingSound);
    }
  }
  if (popup->IsIdle()) return RESULT_FAIL;
  popup->ShowNextPage(false);
  return RESULT_OK;
}

void CMurloftWorld::OnTimeOut() {
  CScreenLayeredTimer* countdown = m_pCountdown;
  // A countdown that is not on the screen or coming onto it is ignored, so time running out has no
  // effect then.
  if (!countdown || (countdown->GetState() != kTimerShown && countdown->GetState() != kTimerFadingIn)) return;
  countdown->Hide();
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  if (!level || GetLevelTypeCode(m_currentLevel) != kScreenTypeScene) return;
  // Read once before any trigger runs, so the tooltips and the level are all given the same mode.
  const INT mode = INT(level->GetMode());
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    if (ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i))) tooltip->UpdateTriggers(mode, -1);
  }
  level->UpdateTriggers(mode, -1);
  level->OnTimeOut();
  // Asking for the parameter the level already has makes the level be entered again at that
  // parameter, since an asked parameter rules out the resume path in EnterLevel.
  SelectParam(INT(level->GetCurrentParam()));
}

// ---- Tooltips ----

void CMurloftWorld::LockTooltip(BYTE index) {
  ScreenLayeredTooltipBase* tooltip = GetTooltip(index);
  if (!tooltip) return;
  // Locking a closed tooltip changes nothing visible and does not mark the tooltips busy, while
  // UnlockTooltip marks them in either case.
  if (tooltip->GetState() != kTooltipClosed) m_tooltipsBusy = kTooltipLockBusy;
  tooltip->Lock();
}

void CMurloftWorld::UnlockTooltip(BYTE index) {
  ScreenLayeredTooltipBase* tooltip = GetTooltip(index);
  if (!tooltip) return;
  m_tooltipsBusy = kTooltipLockBusy;
  tooltip->Unlock();
}

// ---- Menu scenes ----

CScreenLayeredMenu* CMurloftWorld::ActivateIntroMenu() {
  UnloadModels(m_pOutroMenu);
  UnloadModels(GetLevel(m_currentLevel));
  return StartMenuScene(m_pIntroMenu, u"");
}

CScreenLayeredMenu* CMurloftWorld::ActivateOutroMenu() {
  GameState* gs = GetGameState();
  UnloadModels(m_pIntroMenu);
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  // The game mode is read before StartMenuScene sets it to none; asked afterwards, this test would
  // fail for a finished story too.
  if (gs->gameMode == kGameModeStory && CurrentSlot()->storyFinished && level) {
    // The level's end text is the story's last word.
    level->OnLeaveParam();
    level->ResetParam();
    ShowNextInGameText(ScreenState::kInGameText);
  }
  // Unloaded only after its end text has been handed to the popup.
  UnloadModels(level);
  // The story's end has a tune of its own when the settings name one; else the menus' music.
  WCHAR music[kWorldPathLength];
  SettingString(m_pWorldData->gameSettings, u"MUSIC", u"OUTRO_MUSIC_FILE_NAME", u"", music, kWorldPathLength);
  return StartMenuScene(m_pOutroMenu, music);
}

// The common part of both menu scenes. A null menu is accepted: the music and the game mode are
// still set, and null is returned.
CScreenLayeredMenu* CMurloftWorld::StartMenuScene(CScreenLayeredMenu* menu, const WCHAR* music) {
  if (menu && !menu->IsModelLoaded()) menu->LoadReleaseModel();
  if (menu) menu->ResetTransition();
  if (m_pAudioEngine) {
    if (m_pMenuDialog) m_pMenuDialog->PlaySound();
    if (m_pSounds) m_pSounds->Purge();
    if (m_pMusic) {
      m_pMusic->SetFadeDirection(kMusicFadeIn);
      m_pMusic->PlayMusic(music, 1);
      m_pMusic->SetVolume(-1.0f, 1);
    }
  }
  m_tiltReferenceSet = false;
  // Leaving the game through SetGameMode also ends a replay, which puts the story's kept record
  // back into its slot.
  SetGameMode(kGameModeNone);
  return menu;
}

// ---- More pages ----

namespace {

// The height the pages may fill: twice what lies above the dialog's close button.
float ReservedPageHeight(const WorldData* wd, const CMenuDialog* dialog) {
  // The distance runs from the button's y to virtualHeight. With a height of 768 and a button at
  // 700 the result is 2 x 68 = 136; without a button it is 0.
  const NavigationButton* close = dialog ? dialog->GetNavigationButton(0) : nullptr;
  const float closeY = close ? close->y : float(wd->virtualHeight);
  return 2.0f * (float(wd->virtualHeight) - closeY);
}

}  // namespace

HRESULT CMurloftWorld::OpenMoreGames(INT language) {
  CloseMoreGames();
  m_pMoreGames = GetScreenFactory()->CreateMoreGames(m_pWorldData);
  if (!m_pMoreGames) return RESULT_FAIL;
  // A page that fails to load is thrown away at once, so after this call a non-null pointer stands
  // for a loaded page.
  if (m_pMoreGames->Load(language, ReservedPageHeight(m_pWorldData, m_pMenuDialog)) < 0) {
    CloseMoreGames();
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CMurloftWorld::OpenMoreBonus(INT language) {
  // The old page is released by hand rather than through CloseMoreBonus, which would also unload
  // the current level and forget it.
  if (m_pMoreBonus) {
    m_pMoreBonus->Unload();
    delete m_pMoreBonus;
    m_pMoreBonus = nullptr;
  }
  m_pMoreBonus = GetScreenFactory()->CreateMoreBonus(m_pWorldData);
  if (!m_pMoreBonus) return RESULT_FAIL;
  if (m_pMoreBonus->Load(language, ReservedPageHeight(m_pWorldData, m_pMenuDialog)) < 0) {
    m_pMoreBonus->Unload();
    delete m_pMoreBonus;
    m_pMoreBonus = nullptr;
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

void CMurloftWorld::CloseMoreGames() {
  if (!m_pMoreGames) return;
  m_pMoreGames->Unload();
  delete m_pMoreGames;
  m_pMoreGames = nullptr;
}

void CMurloftWorld::CloseMoreBonus() {
  // Closing the bonus page also lets go of the current level, even when no page is open.
  // Afterwards m_currentLevel names no level, so one has to be selected again.
  if (GetLevel(m_currentLevel)) {
    UnloadModels(GetLevel(m_currentLevel));
    m_currentLevel = kNoLevel;
  }
  if (!m_pMoreBonus) return;
  m_pMoreBonus->Unload();
  delete m_pMoreBonus;
  m_pMoreBonus = nullptr;
}

// ---- Language ----

HRESULT CMurloftWorld::OnRawLanguage(INT language) {
  if (!m_pStrings) return RESULT_FAIL;
  if (m_pStrings->OnRawLanguage(m_fontType, kStringsFolder, language, 0) < 0) return RESULT_FAIL;
  // The manager is asked rather than the argument used, since the argument may be kNoLanguage.
  const INT current = m_pStrings->GetLanguage();
  if (m_fontType == kFontTypeIndexed && LoadFontTextures(current) < 0) return RESULT_FAIL;
  // With kNoLanguage the strings and font textures are reloaded, but the screens built from them
  // are not refreshed here.
  if (language == kNoLanguage) return RESULT_OK;
  RaiseWorldEvent(kWorldEventLanguage);
  if (m_pMenuDialog) {
    m_pMenuDialog->LoadExtendedEditionTexture(current);
    // Built again with its present kind, so the same dialog stays up while its texts change
    // language.
    m_pMenuDialog->BuildDialog(m_pMenuDialog->GetDialogKind());
  }
  if (m_pToolbar) m_pToolbar->MeasureItems();
  // Their pictures have a form of their own in each language.
  for (ScreenLayeredBase* screen : {static_cast<ScreenLayeredBase*>(m_pActiveMenu),
                                    static_cast<ScreenLayeredBase*>(m_pLabels)}) {
    if (!screen || !screen->IsModelLoaded()) continue;
    screen->UnloadReleaseModel();
    screen->LoadReleaseModel();
  }
  if (GetGameState()->developer) {
    for (CPopupText* popup : {m_pObjectivePopup, m_pWaitingPopup, m_pInGamePopup, m_pTutorialPopup}) {
      if (popup) popup->HotReload(nullptr);
    }
    if (m_pMoreGames) m_pMoreGames->ReloadText();
  }
  return RESULT_OK;
}

// The bit alone is not enough: the type code must also be at or above kScreenTypePictureGrid.
// Stops at the first level that meets both.
bool CMurloftWorld::HasMiniGameLevel() const {
  for (DWORD i = 0; i < m_levelCount; ++i) {
    const DWORD code = GetLevelTypeCode(INT(i));
    if ((code & kMiniGameBit) && code >= kScreenTypePictureGrid) return true;
  }
  return false;
}
