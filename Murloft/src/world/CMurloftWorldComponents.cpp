// The game's parts that the world makes after its services: the background, the dialog box and the
// scoring client, the components of play, the menu scenes, the popups and the labels and countdown
// layers; their release; and their blocks in the profile files.
#include "C3DEngine.h"
#include "CBackground.h"
#include "CBorders.h"
#include "CBubbleText.h"
#include "CFlashlight.h"
#include "CHint.h"
#include "CInertiaPosition.h"
#include "CMenuDialog.h"
#include "CMoreBonus.h"
#include "CMoreGames.h"
#include "CMurloftWorld.h"
#include "CParticules.h"
#include "CPopupText.h"
#include "CScreenLayeredMenu.h"
#include "CScreenLayeredTimer.h"
#include "CStars.h"
#include "CStream.h"
#include "CToolbar.h"
#include "CTouchScreen.h"
#include "CWebScoring.h"
#include "DrawContainerTextCallback.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "RawFileHeader.h"
#include "ScreenFactory.h"
#include "ScreenLayeredLabels.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldData.h"

namespace {

constexpr const WCHAR* kMissingRaw = u"# CMurloftWorld::Load failed! \"%s\" is missing !!!\n";
// The kinds of particles the game makes: stars, pulses and thrown stars.
constexpr DWORD kWorldParticleKinds = 14;

// Unloads and deletes a part the world made, clearing its member; the Unload's failure is kept.
template <class Part>
void Release(Part*& part, HRESULT* result) {
  // A null part is skipped and a released one becomes null, so this works on a half-loaded world
  // and can be repeated. The part is deleted even when its Unload fails, and a failure already in
  // the result is never overwritten by a success.
  if (!part) return;
  if (part->Unload() < 0 && *result >= 0) *result = RESULT_FAIL;
  delete part;
  part = nullptr;
}

}  // namespace

// Opens the file, hands the stream to the reader, and closes and deletes it whatever the reader
// returns. The reader must not keep the stream. Callers get only RESULT_OK or RESULT_FAIL, not the
// reader's own code.
HRESULT CMurloftWorld::ReadGameRaw(const WCHAR* suffix, const WCHAR* failureFormat,
                                   const std::function<HRESULT(CStream*)>& read) {
  CStream* stream = OpenGameRaw(suffix, failureFormat);
  if (!stream) return RESULT_FAIL;
  WCHAR before[kWorldPathLength];
  // The error text is copied before the read so that a change made by the reader can be noticed
  // afterwards.
  StrCopy(before, kWorldPathLength, m_pWorldData->errorText);
  HRESULT result = read(stream);
  stream->Close();
  delete stream;
  if (result >= 0) return RESULT_OK;
  // A reader's own text for the player stays; otherwise the box names the file.
  if (StrCompare(before, m_pWorldData->errorText) == RESULT_OK) NameDamagedRaw(suffix);
  return RESULT_FAIL;
}

// Shows the logo while the rest of the load is still to come. Every failure here just returns,
// because the load can go on without the picture.
void CMurloftWorld::PresentFirstPicture() {
  C3DEngine* engine = Get3DEngine();
  // The window is asked for last, so it is not shown early when there is no engine or background
  // to draw with.
  if (!engine || !m_pBackground || ShowWindowBeforeLoadEnds() < 0) return;
  // EndScene is reached only after a BeginScene that succeeded, which keeps the two paired.
  if (engine->BeginScene() < 0) return;
  if (m_pWorldData->sceneLeftUncleared) engine->Clear(TRUE, FALSE, FALSE);
  m_pBackground->RenderLogo();
  engine->EndScene();
}

// The background comes first so that its logo is on screen during the slower steps. The dialog box
// only gets its data here, and its Load is the last step of LoadComponents, so this method has to
// run before that one.
HRESULT CMurloftWorld::LoadBackgroundAndDialog() {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  ScreenFactory* factory = GetScreenFactory();
  const WCHAR* logPath = wd->logPath;

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - CBackground\n");
  // A background left from before is replaced, and a failure to unload it does not stop the new
  // load.
  HRESULT ignored = RESULT_OK;
  Release(m_pBackground, &ignored);
  m_pBackground = factory->CreateBackground(wd);
  if (m_pBackground) {
    if (m_pBackground->Load() < 0) return RESULT_FAIL;
    const INT logo = m_pBackground->GetCurrentLogo();
    // An index outside the intro logos leaves the screen state alone and draws nothing.
    if (logo >= 0 && logo < kIntroLogoCount) {
      m_screenState = LogoState(logo);
      PresentFirstPicture();
    }
  }

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - CMenus\n");
  m_pMenuDialog = factory->CreateMenuDialog(wd);
  // Unlike the background, the dialog box is required: without it the load ends.
  if (!m_pMenuDialog) return RESULT_OUT_OF_MEMORY;
  if (ReadGameRaw(u"_menu_dialog.raw", kMissingRaw,
                  [this](CStream* s) { return m_pMenuDialog->ReadReleaseData(s); }) < 0)
    return RESULT_FAIL;

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - CWebScoring\n");
  // The scoring client needs both a network engine and the game's own setting. Without them the
  // member is not set here and the load still succeeds.
  if (m_pNetworkEngine && gs->webScoring) {
    m_pWebScoring = factory->CreateWebScoring(wd);
    if (m_pWebScoring && m_pWebScoring->Load() < 0) {
      LogMessage(logPath, 0, u"# CMurloftWorld::Load failed! CWebScoring error\n");
      return RESULT_FAIL;
    }
  }
  return RESULT_OK;
}

// Stops at the first failure. Each part is stored in its member before it is loaded, so
// ReleaseComponents can free both the finished parts and the one that failed.
HRESULT CMurloftWorld::LoadComponents() {
  WorldData* wd = m_pWorldData;
  ScreenFactory* factory = GetScreenFactory();
  const WCHAR* logPath = wd->logPath;
  // A part whose class the factory cannot make yet is done without.
  auto load = [logPath](CComponent* part, const WCHAR* step, const WCHAR* failure) {
    // The step is logged even for a null part, so a line in the log does not prove that the part
    // exists.
    LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - %s\n", step);
    if (!part || part->Load() >= 0) return RESULT_OK;
    LogMessage(logPath, 0, failure);
    return RESULT_FAIL;
  };

  m_pToolbar = factory->CreateToolbar(wd);
  if (load(m_pToolbar, u"CToolbar", u"# CMurloftWorld::Load failed! CToolbar error\n") < 0) return RESULT_FAIL;
  m_pBorders = factory->CreateBorders(wd);
  if (load(m_pBorders, u"CBorders", u"# CMurloftWorld::Load failed! CBorders error\n") < 0) return RESULT_FAIL;

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - CHint\n");
  m_pHint = factory->CreateHint(wd);
  if (m_pHint) {
    // The hint reads its file before its Load, and so do the stars below. The menus further down
    // do it the other way round, so this order should not be made uniform without checking the
    // classes.
    if (ReadGameRaw(u"_menu_hint.raw", kMissingRaw, [this](CStream* s) { return m_pHint->ReadState(s); }) < 0)
      return RESULT_FAIL;
    if (load(m_pHint, u"CHint Load", u"# CMurloftWorld::Load failed! CHint error\n") < 0) return RESULT_FAIL;
  }
  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - CStars\n");
  m_pStars = factory->CreateStars(wd);
  if (m_pStars) {
    if (ReadGameRaw(u"_menu_stars.raw", kMissingRaw, [this](CStream* s) { return m_pStars->ReadState(s); }) < 0)
      return RESULT_FAIL;
    if (load(m_pStars, u"CStars Load", u"# CMurloftWorld::Load failed! CStars error\n") < 0) return RESULT_FAIL;
  }

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - CParticules\n");
  m_pParticules = factory->CreateParticules(wd);
  if (m_pParticules) {
    // The callback, its data and the kinds are set before Init creates the cells.
    m_pParticules->SetTextCallback(DrawContainerTextCallback);
    // Converted to CWorld* explicitly, so the callback's data is that base pointer. With several
    // base classes, the address of a base can differ from that of the whole object.
    m_pParticules->SetTextCallbackData(static_cast<CWorld*>(this));
    m_pParticules->SetKindMask(kWorldParticleKinds);
    if (m_pParticules->Init(kGameParticleCells, ReadParticleBlendFlags(wd->gameSettings)) < 0) return RESULT_FAIL;
  }

  m_pFlashlight = factory->CreateFlashlight(wd);
  if (load(m_pFlashlight, u"CFlashlight", u"# CMurloftWorld::Load failed! CFlashlight error\n") < 0)
    return RESULT_FAIL;
  m_pBubbleText = factory->CreateBubbleText(wd);
  if (load(m_pBubbleText, u"CBubbleText", u"# CMurloftWorld::Load failed! CBubbleText error\n") < 0)
    return RESULT_FAIL;

  LogMessage(logPath, 0, u"# CMurloftWorld::LoadWorld - CTouchScreen\n");
  m_pTouchScreen = factory->CreateTouchScreen(wd);
  // Anything but RESULT_OK is a failure here, even a positive code that the "< 0" tests elsewhere
  // would let pass.
  if (m_pTouchScreen && m_pTouchScreen->CreateFromSettings() != RESULT_OK) return RESULT_FAIL;

  // Two separate instances of one class, so a throw in the credits does not move the level's pan.
  // UpdateCamera steps this first one.
  m_pDragInertia = factory->CreateInertia(wd);
  if (load(m_pDragInertia, u"CInertiaPosition pos", u"# CMurloftWorld::Load failed! CInertiaPosition error\n") < 0)
    return RESULT_FAIL;
  m_pCreditsDrag = factory->CreateInertia(wd);
  if (load(m_pCreditsDrag, u"CInertiaPosition credits",
           u"# CMurloftWorld::Load failed! CInertiaPosition credits error\n") < 0)
    return RESULT_FAIL;

  // The table holds the addresses of the members, so the loop fills the members themselves and a
  // failed menu can still be released.
  CScreenLayeredMenu** menus[2] = {&m_pIntroMenu, &m_pOutroMenu};
  const WCHAR* failures[2] = {u"# CMurloftWorld::Load failed! CScreenLayeredMenu intro error\n",
                              u"# CMurloftWorld::Load failed! CScreenLayeredMenu outro error\n"};
  for (DWORD i = 0; i < 2; ++i) {
    CScreenLayeredMenu*& menu = *menus[i];
    LogMessage(logPath, 0, i ? u"# CMurloftWorld::LoadWorld - CScreenLayeredMenu outro\n"
                             : u"# CMurloftWorld::LoadWorld - CScreenLayeredMenu intro\n");
    menu = factory->CreateMenu(wd, i);
    // A menu the factory does not make is skipped together with its file, which then need not
    // exist.
    if (!menu) continue;
    if (menu->Load() < 0) {
      LogMessage(logPath, 0, failures[i]);
      return RESULT_FAIL;
    }
    WCHAR suffix[32];
    // The loop index picks the file: the intro reads "_menu_0.raw" and the outro "_menu_1.raw".
    FormatString(suffix, 32, u"_menu_%d.raw", int(i));
    if (ReadGameRaw(suffix, kMissingRaw, [menu](CStream* s) { return menu->ReadReleaseData(s); }) < 0)
      return RESULT_FAIL;
  }

  // The dialog box was created and given its data by LoadBackgroundAndDialog.
  return load(m_pMenuDialog, u"m_pMenuDialog->Load", u"# CMurloftWorld::Load failed! CMenuDialog error\n");
}

// The four popups differ only in their member and log texts, so three parallel tables drive one
// loop. An entry added to one table needs its match at the same index in the others.
HRESULT CMurloftWorld::LoadPopups() {
  WorldData* wd = m_pWorldData;
  ScreenFactory* factory = GetScreenFactory();
  CPopupText** popups[4] = {&m_pObjectivePopup, &m_pWaitingPopup, &m_pInGamePopup, &m_pTutorialPopup};
  const WCHAR* steps[4] = {u"CPopupText objectif", u"CPopupText waiting", u"CPopupText ingame", u"CPopupText tuto"};
  const WCHAR* failures[4] = {nullptr, u"# CMurloftWorld::Load failed! CPopupText waiting error\n",
                              u"# CMurloftWorld::Load failed! CPopupText ingame error\n",
                              u"# CMurloftWorld::Load failed! CPopupText tuto error\n"};
  for (int i = 0; i < 4; ++i) {
    LogMessage(wd->logPath, 0, u"# CMurloftWorld::LoadWorld - %s\n", steps[i]);
    *popups[i] = factory->CreatePopup(wd);
    // A popup is not optional: a null one fails the load just as a failed Init does. The size is
    // asked of CManagedWorld by name, so an override in a derived class would not be used.
    if (!*popups[i] || (*popups[i])->Init(CManagedWorld::GetGameTextSize()) < 0) {
      // The objective popup has no failure text, and its failure is returned without a log line.
      if (failures[i]) LogMessage(wd->logPath, 0, failures[i]);
      return RESULT_FAIL;
    }
  }
  return RESULT_OK;
}

// The level screens: loaded, then their level file read (their models wait for the level's entry).
HRESULT CMurloftWorld::PrepareLevel(INT index) {
  // An index without a level fails at once. Load has to succeed before the level's file is opened.
  ScreenLayeredLevelBase* level = GetLevel(index);
  if (!level || level->Load() < 0) return RESULT_FAIL;
  WCHAR suffix[64];
  // Level 3 reads "_level_3.raw".
  FormatString(suffix, 64, u"_level_%d.raw", index);
  return ReadGameRaw(suffix, u"# CMurloftWorld::OnPrepareGame failed! \"%s\" is missing !!!\n",
                     [level](CStream* s) { return level->ReadReleaseData(s); });
}

HRESULT CMurloftWorld::PrepareLayers() {
  WorldData* wd = m_pWorldData;
  ScreenFactory* factory = GetScreenFactory();
  static const WCHAR* const kMissing = u"# CMurloftWorld::OnPrepareGame failed! \"%s\" is missing !!!\n";
  // Layers from an earlier call are freed first, so preparing again does not leak them.
  ReleaseLayers(true);
  // Set before anything is made. ReleaseLayers does nothing while this flag is false, so setting
  // it at the end would strand the layers of a call that failed halfway.
  m_layersMade = true;
  m_pLabels = factory->CreateLabels(wd, 0);
  if (m_pLabels) {
    // The chain stops at the first failure, so the model is loaded only after the layer's Load and
    // the reading of its file have succeeded.
    if (m_pLabels->Load() < 0 ||
        ReadGameRaw(u"_labels_0.raw", kMissing, [this](CStream* s) { return m_pLabels->ReadReleaseData(s); }) < 0 ||
        m_pLabels->LoadReleaseModel() < 0)
      return RESULT_FAIL;
  }
  // The countdown goes through the same three steps. If one fails, the labels stay loaded until
  // ReleaseLayers is called.
  m_pCountdown = factory->CreateCountdown(wd, 0);
  if (m_pCountdown) {
    if (m_pCountdown->Load() < 0 ||
        ReadGameRaw(u"_timer_0.raw", kMissing, [this](CStream* s) { return m_pCountdown->ReadReleaseData(s); }) < 0 ||
        m_pCountdown->LoadReleaseModel() < 0)
      return RESULT_FAIL;
  }
  return RESULT_OK;
}

// Goes on after a failure so that every part is freed, and reports the failure at the end. Members
// never filled are null and cost nothing, so it can also follow a load that stopped early.
HRESULT CMurloftWorld::ReleaseComponents() {
  HRESULT result = RESULT_OK;
  Release(m_pHint, &result);
  Release(m_pStars, &result);
  Release(m_pToolbar, &result);
  Release(m_pBorders, &result);
  Release(m_pBackground, &result);
  Release(m_pParticules, &result);
  Release(m_pFlashlight, &result);
  Release(m_pBubbleText, &result);
  Release(m_pTouchScreen, &result);
  CloseMoreGames();
  Release(m_pMoreBonus, &result);
  Release(m_pDragInertia, &result);
  Release(m_pWebScoring, &result);
  Release(m_pCreditsDrag, &result);
  // Cleared, not released: the menus are owned by the two members below, and this pointer must not
  // outlive a menu it may point to.
  m_pActiveMenu = nullptr;
  Release(m_pIntroMenu, &result);
  Release(m_pOutroMenu, &result);
  Release(m_pMenuDialog, &result);
  ReleaseScreens();
  // The layers keep their own flag, so this does nothing when they were never prepared or are
  // already gone.
  if (ReleaseLayers(true) < 0) result = RESULT_FAIL;
  FreeLevelTimes();
  Release(m_pObjectivePopup, &result);
  Release(m_pWaitingPopup, &result);
  Release(m_pInGamePopup, &result);
  Release(m_pTutorialPopup, &result);
  return result;
}

// Pass true while the parts can still be unloaded. With false they are deleted without Unload, and
// the result is then RESULT_OK.
HRESULT CMurloftWorld::ReleaseLayers(bool unload) {
  HRESULT result = RESULT_OK;
  if (!m_layersMade) return result;
  if (unload) {
    Release(m_pLabels, &result);
    Release(m_pCountdown, &result);
  } else {
    // The renderer has gone with the meshes: only the memory is left.
    delete m_pLabels;
    // Deleting a null pointer does nothing, so a layer the factory did not make needs no test.
    delete m_pCountdown;
    m_pLabels = nullptr;
    m_pCountdown = nullptr;
  }
  // Makes a second call return at once, until PrepareLayers makes the layers again.
  m_layersMade = false;
  return result;
}

// ---- Profile blocks ----

HRESULT CMurloftWorld::SaveProfileBlocks(CStream* stream) {
  // The order of the blocks is the format. No count or tag is written here to tell them apart, so
  // LoadProfileBlocks must visit the same parts in the same order, with the same tests. A part
  // added to one method needs its place in the other.
  if (m_pHint && m_pHint->SaveState(stream) < 0) return RESULT_FAIL;
  if (m_pToolbar && m_pToolbar->SaveState(stream) < 0) return RESULT_FAIL;
  if (m_pCountdown && m_pCountdown->SaveProgress(stream) < 0) return RESULT_FAIL;
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
    // A tooltip with a zero header byte writes nothing, and the same test skips it on loading. If
    // that byte differed between the two, every later block would be read from the wrong place.
    if (tooltip && tooltip->GetHeaderByte() && tooltip->SaveProgress(stream) < 0) return RESULT_FAIL;
  }
  for (DWORD i = 0; i < m_levelCount; ++i) {
    ScreenLayeredLevelBase* level = GetLevel(INT(i));
    if (level && level->GetHeaderByte() && level->SaveProgress(stream) < 0) return RESULT_FAIL;
  }
  ScreenLayeredLevelBase* current = GetLevel(m_currentLevel);
  // Progress is kept for every level with a header byte, but state only for the current one.
  // Without a usable current level the blocks end here, and that is a success.
  if (!current || !current->GetHeaderByte()) return RESULT_OK;
  if (current->SaveState(stream) < 0) return RESULT_FAIL;
  // A second pass over the tooltips: the first wrote their progress, this one writes their state,
  // after the state of the current level.
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
    if (tooltip && tooltip->GetHeaderByte() && tooltip->SaveState(stream) < 0) return RESULT_FAIL;
  }
  return RESULT_OK;
}

// Mirrors SaveProfileBlocks block for block and hands each part the version so that it can read
// its own layout. It stops at the first failure, and nothing here undoes the blocks already read.
HRESULT CMurloftWorld::LoadProfileBlocks(CStream* stream, WORD version) {
  if (m_pHint && m_pHint->LoadState(stream, version) < 0) return RESULT_FAIL;
  if (m_pToolbar && m_pToolbar->LoadState(stream, version) < 0) return RESULT_FAIL;
  if (m_pCountdown && m_pCountdown->LoadProgress(stream, version) < 0) return RESULT_FAIL;
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
    if (tooltip && tooltip->GetHeaderByte() && tooltip->LoadProgress(stream, version) < 0) return RESULT_FAIL;
  }
  for (DWORD i = 0; i < m_levelCount; ++i) {
    ScreenLayeredLevelBase* level = GetLevel(INT(i));
    if (level && level->GetHeaderByte() && level->LoadProgress(stream, version) < 0) return RESULT_FAIL;
  }
  // The current level must already be the one that was current when the file was saved, because it
  // decides whether state blocks follow and which level reads them.
  ScreenLayeredLevelBase* current = GetLevel(m_currentLevel);
  if (!current || !current->GetHeaderByte()) return RESULT_OK;
  if (current->LoadState(stream, version) < 0) return RESULT_FAIL;
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
    if (tooltip && tooltip->GetHeaderByte() && tooltip->LoadState(stream, version) < 0) return RESULT_FAIL;
  }
  // Done last, once the level and all its tooltips have their state back. A load that fails or has
  // no current level does not get here.
  current->ResetAmbientSounds();
  return RESULT_OK;
}
