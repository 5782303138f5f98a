/*
 * Carries a level screen through loading, entering a parameter, resetting it and unloading, and
 * answers zoom, camera and bar questions from the current parameter's record. The records sit in
 * one zeroed block whose stride is chosen by the level kind, and the queries reach them through
 * GetParamRecord, falling back to a neutral answer when it gives null. EnterMode and ResetParam
 * work as a pair: the first applies the start lists and places stars when none is current, the
 * second applies the reset lists and leaves no star current. Bonus replay keeps the music and
 * ambient timers of EnterMode but skips its texts, lists, stars and hints.
 */
#include "ScreenLayeredLevelBase.h"

#include "CAudioObject.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "CManagedWorld.h"
#include "CMusicManager.h"
#include "CParameters.h"
#include "CParticules.h"
#include "CSoundsManager.h"
#include "GameRandom.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneStrings.h"
#include "ParamActionLists.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

}  // namespace

ScreenLayeredLevelBase::ScreenLayeredLevelBase(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredBase(worldData, screenIndex) {
  m_typeCode = kScreenTypeLevelBase;
}

// The derived part is already gone here, so the virtual GetParamRecord resolves to this class's
// version, which needs only the stored stride. Lists that a kind adds to its records must
// therefore be deleted earlier, in its own Unload.
ScreenLayeredLevelBase::~ScreenLayeredLevelBase() { FreeParamResources(); }

HRESULT ScreenLayeredLevelBase::Load() {
  if (ScreenLayeredBase::Load() < 0) return RESULT_FAIL;
  CParameters* settings = m_pWorldData ? m_pWorldData->gameSettings : nullptr;
  const INT count = SettingInt(settings, u"STARS", u"STARS_COUNT_PER_LEVEL", 0);
  // The count is held to 16 bits because stars are indexed by a WORD; zero or a negative setting
  // gives an empty vector. When the base load fails, the stars are left as they were.
  m_stars.assign(count > 0 ? size_t(WORD(count)) : 0, StarRecord{});
  m_currentStar = kNoStar;
  return RESULT_OK;
}

// Frees what hangs off the records but not the block itself. The walk relies on m_paramCount and
// m_paramRecordSize still describing that block, so Unload calls it before handing over to the
// base class.
void ScreenLayeredLevelBase::FreeParamResources() {
  if (!m_pParams) return;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    LevelParam* p = GetLevelParam(i);
    DeleteActionList(p->startShowObjects);
    DeleteActionList(p->startHideObjects);
    DeleteActionList(p->startLockObjects);
    DeleteActionList(p->startUnlockObjects);
    DeleteActionList(p->startLockTooltips);
    DeleteActionList(p->startUnlockTooltips);
    DeleteActionList(p->resetLockTooltips);
    DeleteActionList(p->resetUnlockTooltips);
    DeleteActionList(p->resetUnlockParams);
    DeleteActionList(p->resetShowObjects);
    DeleteActionList(p->resetHideObjects);
    DeleteActionList(p->resetLockObjects);
    DeleteActionList(p->resetUnlockObjects);
    ENGINE_FREE(p->linkSounds);
    // Cleared because both Unload and the destructor come through here, and a second pass must not
    // meet a stale pointer.
    p->linkSounds = nullptr;
  }
}

HRESULT ScreenLayeredLevelBase::Unload() {
  FreeParamResources();
  m_links.clear();
  m_pendingTexts.clear();
  m_stars.clear();
  m_currentStar = kNoStar;
  return ScreenLayeredBase::Unload();
}

HRESULT ScreenLayeredLevelBase::LoadReleaseModel() {
  WCHAR stem[kWorldPathLength];
  FormatModelStem(u"level", stem);
  return LoadLayeredModels(stem) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT ScreenLayeredLevelBase::UnloadReleaseModel() {
  ScreenLayeredBase::UnloadReleaseModel();
  ReleaseMeshBuffers();
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelBase::AllocateParamRecords() { return RESULT_FAIL; }

HRESULT ScreenLayeredLevelBase::AllocateLevelParams(size_t recordSize) {
  // GetParamRecord treats each record as a LevelParam, so a smaller stride would make neighbouring
  // records overlap.
  if (recordSize < sizeof(LevelParam)) recordSize = sizeof(LevelParam);
  ENGINE_FREE(m_pParams);
  // No parameters is a success with a null block, which makes GetParamRecord answer null for any
  // index. Zeroed memory matters too: FreeParamResources may walk records whose lists were not
  // read yet.
  m_pParams = m_paramCount ? ENGINE_CALLOC(m_paramCount, recordSize) : nullptr;
  if (m_paramCount && !m_pParams) {
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  m_paramRecordSize = recordSize;
  return RESULT_OK;
}

ParamRecord* ScreenLayeredLevelBase::GetParamRecord(DWORD index) {
  if (!m_pParams || index >= m_paramCount) return nullptr;
  // The step is in bytes, not in LevelParam units, because a kind's record can be larger. With a
  // stride of 1000, index 3 starts at byte 3000.
  return reinterpret_cast<LevelParam*>(static_cast<BYTE*>(m_pParams) + size_t(index) * m_paramRecordSize);
}

LevelParam* ScreenLayeredLevelBase::GetLevelParam(DWORD index) {
  return static_cast<LevelParam*>(GetParamRecord(index));
}

bool ScreenLayeredLevelBase::SetCurrentParam(DWORD param) {
  // With no parameters even index 0 is refused, and a refusal keeps the previous current
  // parameter.
  if (param >= m_paramCount) return false;
  m_currentParam = param;
  return true;
}

// ---- Questions ----

bool ScreenLayeredLevelBase::CurrentParamFlag(BYTE LevelParam::*flag) {
  const LevelParam* p = GetCurrentLevelParam();
  return p && p->*flag;
}

INT ScreenLayeredLevelBase::GetZoomMode() {
  const LevelParam* p = GetCurrentLevelParam();
  return p ? p->zoomMode : 0;
}

float ScreenLayeredLevelBase::GetMaxZoom() { return 0.0f; }

float ScreenLayeredLevelBase::GetZoomRatio() {
  const LevelParam* p = GetCurrentLevelParam();
  return p ? p->zoomRatio : 1.0f;
}

bool ScreenLayeredLevelBase::IsOverClickIgnored() { return CurrentParamFlag(&LevelParam::overClickIgnored); }

bool ScreenLayeredLevelBase::IsCameraFixed() { return CurrentParamFlag(&LevelParam::cameraFixed); }

bool ScreenLayeredLevelBase::IsPanInverted() { return CurrentParamFlag(&LevelParam::panInverted); }

bool ScreenLayeredLevelBase::IsMenubarSuppressed() {
  return CurrentParamFlag(&LevelParam::menubarSuppressed);
}

bool ScreenLayeredLevelBase::IsToolbarSuppressed() {
  return CurrentParamFlag(&LevelParam::toolbarSuppressed);
}

bool ScreenLayeredLevelBase::IsHintTimerPaused() { return IsMenubarSuppressed(); }

bool ScreenLayeredLevelBase::AreHintsBlocked() { return IsMenubarSuppressed() || m_mode == kLevelModeFree; }

bool ScreenLayeredLevelBase::StartsAtPositiveEnd() {
  return CurrentParamFlag(&LevelParam::startsAtPositiveEnd);
}

bool ScreenLayeredLevelBase::CanZoom() {
  if (IsCameraFixed() || GetZoomMode() != 0) return false;
  float maximum = GetMaxZoom();
  // Exactly 0.0 means the kind sets no maximum of its own, so the game state's value applies. For
  // example, 0.0 here and 2.5 in the state allows zooming, while a missing state gives 1.0 and
  // forbids it.
  if (maximum == 0.0f) {
    const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
    maximum = state ? state->maximumZoom : 1.0f;
  }
  return maximum != 1.0f;
}

INT ScreenLayeredLevelBase::GetTutorialContext() { return 9; }
bool ScreenLayeredLevelBase::ResetTutorialOnEnter() { return false; }
// While this answers true, EnterMode places no stars and instead raises an empty hint dial to one
// hint. A kind with live stars overrides it.
bool ScreenLayeredLevelBase::AreStarsDisabled() { return true; }
bool ScreenLayeredLevelBase::HasStars() { return true; }
bool ScreenLayeredLevelBase::AreHintsEnabled() { return true; }
INT ScreenLayeredLevelBase::UpdateGame() { return 0; }
void ScreenLayeredLevelBase::OnLeaveParam() {}
HRESULT ScreenLayeredLevelBase::OnHintCharged() { return RESULT_OK; }
void ScreenLayeredLevelBase::ShowTutorialPageText() {}
void ScreenLayeredLevelBase::RenderTutorialPage() {}
void ScreenLayeredLevelBase::RenderSolvedOverlay() {}
INT ScreenLayeredLevelBase::PickPartAt(float, float) { return -1; }
HRESULT ScreenLayeredLevelBase::IsPartMaskHit(DWORD, float, float) { return RESULT_FAIL; }

// ---- Entering and resetting ----

bool ScreenLayeredLevelBase::IsBonusReplay() const {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  return state && state->gameMode == kGameModeBonusReplay;
}

void ScreenLayeredLevelBase::CheckTooltipCompletion() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (!world) return;
  for (DWORD i = 0; i < world->GetTooltipCount(); ++i) {
    ScreenLayeredTooltipBase* tooltip = world->GetTooltip(INT(i));
    if (tooltip && !tooltip->IsCompleted()) tooltip->CheckCompletion();
  }
}

void ScreenLayeredLevelBase::StartParamMusic(const LevelParam* param, BYTE emptyMeansDefault) {
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  // Without a world or an audio engine the pointer stays null and the level goes on silently.
  CMusicManager* music = world && WorldAudioEngine(m_pWorldData) ? world->GetMusicManager() : nullptr;
  if (!music || !param) return;
  WCHAR name[kLevelNameBytes];
  NarrowToWide(param->musicFile, name, kLevelNameBytes);
  music->SetFadeDirection(kMusicFadeIn);
  music->SetFadeLevel(1.0f);
  music->PlayMusic(name, emptyMeansDefault);
  music->SetVolume(-1.0f, 1);
}

bool ScreenLayeredLevelBase::HintsLowForStar() const {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  const CHint* hint = world ? world->GetHint() : nullptr;
  // The limit itself counts as low: with a minimum of 2, a count of 2 offers a star and 3 does
  // not.
  return hint && hint->GetCount() <= hint->GetMinStar();
}

HRESULT ScreenLayeredLevelBase::EnterMode(INT mode) {
  LevelParam* p = GetCurrentLevelParam();
  if (!p) return RESULT_FAIL;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  const bool bonus = IsBonusReplay();
  StartParamMusic(p, bonus ? 1 : 0);

  if (mode == INT(kLevelModeIntro) && !bonus) {
    if (IsTextUsable(p->startText)) {
      PushPopupText(p->startText.value);
      MarkTextUsed(&p->startText);
    }
    if (world) world->SetObjectiveText(&p->entryObjective);
    ApplyActionLists({p->startLockTooltips, p->startUnlockTooltips, p->startShowObjects, p->startHideObjects,
                      p->startLockObjects, p->startUnlockObjects});
    // Runs after the lists because they lock and unlock tooltips, and the check has to see the
    // state they leave.
    CheckTooltipCompletion();
  }

  RestartAmbientChannels(p);

  if (!bonus) {
    CHint* hint = world ? world->GetHint() : nullptr;
    if (mode == INT(kLevelModeIntro)) {
      const bool starsAllowed = !AreStarsDisabled();
      // Places are drawn only while no star is current, so entering the intro again without a
      // reset keeps the current star where it lies. This must precede ChooseNextStar, which would
      // otherwise offer a star without a place.
      if (starsAllowed && m_currentStar == kNoStar) PlaceStar();
      if (starsAllowed) {
        if (HintsLowForStar()) ChooseNextStar();
      } else if (hint && hint->GetCount() == 0) {
        hint->AddHints(1);
      }
    }
    if (hint) hint->SetEnabled(AreHintsEnabled());
  }

  CParticules* particles = world ? world->GetParticules() : nullptr;
  if (particles) particles->ClearAll();
  return RESULT_OK;
}

void ScreenLayeredLevelBase::ResetParam() {
  LevelParam* p = GetCurrentLevelParam();
  // A finished parameter keeps the results of its actions; the ambient timers and layers below are
  // still reset.
  if (p && !m_paramFinished) {
    ApplyActionLists({p->resetLockTooltips, p->resetUnlockTooltips, p->resetShowObjects, p->resetHideObjects,
                      p->resetLockObjects, p->resetUnlockObjects, p->resetUnlockParams});
    CheckTooltipCompletion();
  }
  if (p) RestartAmbientChannels(p);
  for (DWORD i = 0; i < m_layerCount; ++i) {
    LayerState& layer = m_pLayers[i];
    CompleteFade(&layer);
    if (layer.kind == kLayerKindMain && (layer.flags & LAYER_ARMED)) {
      // Finishes a pending toggle in one step: the layer becomes active, loses its armed and fade
      // bits, and has its visible bit flipped. An armed hidden layer ends up shown, and an armed
      // visible one ends up hidden but still active.
      layer.flags =
          ((layer.flags | LAYER_ACTIVE) & ~(LAYER_ARMED | LAYER_FADE_IN | LAYER_FADE_OUT)) ^ LAYER_VISIBLE;
    }
    layer.flags &= ~(LAYER_NEGATIVE | LAYER_INTERFACE);
  }
  // Makes the next intro entry draw new star places, if stars are live.
  m_currentStar = kNoStar;
}

void ScreenLayeredLevelBase::PreloadSounds() {
  LevelParam* p = GetCurrentLevelParam();
  if (!p || IsBonusReplay()) return;
  LoadGameSound(m_pWorldData, p->timeOutSound);
  for (const AmbientChannel& channel : p->ambient) LoadGameSound(m_pWorldData, channel.sound, channel.once);
  if (!p->linkSounds) return;
  // The linkSounds array carries no length of its own; it runs parallel to m_links, so the two
  // must keep the same size.
  for (size_t i = 0; i < m_links.size(); ++i) LoadGameSound(m_pWorldData, p->linkSounds[i]);
}

INT ScreenLayeredLevelBase::GetWaitingText(INT param) {
  // Only -1 stands for the current parameter; other negative values select no record. In that
  // case, or when the text is not usable, the index stored earlier is returned unchanged.
  LevelParam* p = param == -1 ? GetCurrentLevelParam() : param >= 0 ? GetLevelParam(DWORD(param)) : nullptr;
  if (p && IsTextUsable(p->waitingText) && !IsBonusReplay()) {
    m_waitingTextIndex = p->waitingText.value;
    MarkTextUsed(&p->waitingText);
  }
  return m_waitingTextIndex;
}

void ScreenLayeredLevelBase::FinishGame() {
  const LevelParam* p = GetCurrentLevelParam();
  if (p && WorldAudioEngine(m_pWorldData)) {
    for (const AmbientChannel& channel : p->ambient) {
      if (channel.sound == kNoSoundIndex) continue;
      MarkGameSound(m_pWorldData, channel.sound);
      if (CAudioObject* sound = GameSoundObject(m_pWorldData, channel.sound)) sound->Stop();
    }
  }
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // Reached even without a record or audio, since those conditions only skip the stopping of
  // sounds.
  if (world) world->FinishGame(0);
}

HRESULT ScreenLayeredLevelBase::HitTestLayerAtRest(DWORD layer, float x, float y, float* u, float* v) {
  Matrix4 identity;
  WorldMath(m_pWorldData)->Identity(&identity);
  const float noOffset[2] = {0.0f, 0.0f};
  // With a neutral camera and offset, the current panning and zoom do not enter through these
  // arguments, so a place tested for a star does not depend on where the player is looking.
  return HitTestLayerWith(layer, x, y, &identity, noOffset, u, v);
}
