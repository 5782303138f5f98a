#include "ScreenLayeredLevelMiniGame.h"

#include "C3DObject.h"
#include "CBorders.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "CStreamMemory.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MiniGameCommon.h"
#include "OrvaneResult.h"
#include "SaveFields.h"
#include "WorldData.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kLayerKindButton = 4;
constexpr DWORD kLayerKindBackground = 11;
constexpr DWORD kLayerKindForeground = 12;

}  // namespace

ScreenLayeredLevelMiniGame::ScreenLayeredLevelMiniGame(WorldData* worldData, WORD screenIndex,
                                                       const MiniGameTutorial& tutorial)
    : ScreenLayeredLevelBase(worldData, screenIndex), m_tutorial(tutorial) {}

HRESULT ScreenLayeredLevelMiniGame::LoadReleaseModel() {
  if (ScreenLayeredLevelBase::LoadReleaseModel() < 0) return RESULT_FAIL;
  if (BuildBoard() < 0) return RESULT_FAIL;
  return MiniGameLoadButtonTexture(m_pWorldData) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT ScreenLayeredLevelMiniGame::UnloadReleaseModel() {
  if (ScreenLayeredLevelBase::UnloadReleaseModel() < 0) return RESULT_FAIL;
  ReleaseBoard();
  MiniGameUnloadButtonTexture(m_pWorldData);
  return RESULT_OK;
}

void ScreenLayeredLevelMiniGame::ShowTutorialPageText() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return;
  const MiniGameTutorial& t = m_tutorial;
  const INT page = INT(state->currentTutorialPage);
  const INT entry = page >= t.firstPage && page <= t.lastPage ? page + t.entryOffset : -1;
  INT args[2] = {0, 0};
  UINT count = 0;
  if (page == t.firstPage) {
    CGameWorld* world = GameWorldOf(m_pWorldData);
    const CHint* hint = world ? world->GetHint() : nullptr;
    args[0] = HintReward();
    args[1] = hint ? hint->GetMaxCount() : 0;
    count = 2;
  } else if (page == t.solvePage || page == t.skipPage) {
    args[0] = MiniGameChargeMinutes(m_pWorldData, page == t.solvePage ? MiniGameCharge::kSolve : MiniGameCharge::kSkip);
    count = 1;
  }
  MiniGameShowTutorialText(m_pWorldData, entry, args, count);
}

void ScreenLayeredLevelMiniGame::RenderTutorialPage() { RenderTablePage(); }

bool ScreenLayeredLevelMiniGame::RenderTablePage() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return true;
  MiniGamePrepareTutorialScene(m_pWorldData, m_pSceneObject);
  const MiniGameTutorial& t = m_tutorial;
  const INT page = INT(state->currentTutorialPage);
  INT button = -1;
  if (page == t.firstPage) {
    MiniGameRenderFirstPage(m_pWorldData, HintReward() != 0);
    return true;
  }
  if (page == t.starsPage) {
    RenderStarTutorialPage();
    return true;
  }
  if (page == t.restartPage) {
    button = kMiniGamePageRestart;
  } else if (page == t.solvePage) {
    button = kMiniGamePageSolve;
  } else if (page == t.skipPage) {
    button = kMiniGamePageSkip;
  }
  for (size_t i = 0; button == -1 && i < t.modePageCount; ++i) {
    if (t.modePages[i].page == page) button = t.modePages[i].button;
  }
  if (button == -1) return false;
  MiniGameRenderButtonPage(m_pWorldData, button);
  return true;
}

void ScreenLayeredLevelMiniGame::RenderLayer(DWORD layer) {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  const LayerState* state = GetLayer(layer);
  if (!m_pSceneObject || !camera || !state || layer >= m_pSceneObject->GetGroupCount()) return;
  m_pSceneObject->SetMatrix(camera);
  m_pSceneObject->TranslateV(&state->drawPos);
  m_pSceneObject->RenderGroup(layer);
}

void ScreenLayeredLevelMiniGame::RenderBackgroundLayers() {
  if (m_pSceneObject) {
    m_pSceneObject->UseOwnMatrix();
    m_pSceneObject->SetColor(kWhite);
  }
  const DWORD layers = VisitedLayerCount();
  for (DWORD i = 0; i < layers; ++i) {
    if (m_pLayers[i].kind == kLayerKindBackground) RenderLayer(i);
  }
}

void ScreenLayeredLevelMiniGame::RenderSceneLayers() {
  const DWORD layers = VisitedLayerCount();
  for (DWORD i = 0; i < layers; ++i) {
    const DWORD kind = m_pLayers[i].kind;
    if (kind != kLayerKindButton && kind != kLayerKindArrow && kind != kLayerKindBackground &&
        kind != kLayerKindForeground)
      RenderLayer(i);
  }
}

void ScreenLayeredLevelMiniGame::RenderBordersAndButtons(const BYTE* buttons, UINT count) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CBorders* borders = world ? world->GetBorders() : nullptr) borders->Render();
  if (m_mode == kLevelModeFree) {
    RenderArrows(false, 0.0f);
  } else {
    MiniGameRenderButtons(m_pWorldData, buttons, count);
  }
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (state && state->developer && state->developerDrawing && !AreStarsDisabled()) RenderStarOnLayer(-1, false, 0.0f);
}

bool ScreenLayeredLevelMiniGame::ReadButtonsAndCharges(CStream* stream, BYTE* buttons, UINT count, float* solve,
                                                       float* skip) {
  for (UINT i = 0; i < count; ++i) {
    if (!ReadByte(stream, &buttons[i])) return false;
  }
  return ReadFloat(stream, solve) && ReadFloat(stream, skip);
}

void ScreenLayeredLevelMiniGame::SetCharges(float solve, float skip) {
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return;
  state->solveCountdown = solve;
  state->skipCountdown = skip;
}

HRESULT ScreenLayeredLevelMiniGame::LoadLevelBlock(CStream* stream, DWORD version, LevelBlockCopy* copy) {
  copy->kept = ScreenLayeredLevelBase::SaveState(&copy->bytes) >= 0;
  return ScreenLayeredLevelBase::LoadState(stream, version) < 0 ? RESULT_FAIL : RESULT_OK;
}

void ScreenLayeredLevelMiniGame::RestoreLevelBlock(LevelBlockCopy* copy, DWORD version) {
  if (!copy->kept) return;
  CStreamMemory back(STREAM_READ, static_cast<const void*>(copy->bytes.Bytes()), copy->bytes.Size());
  if (back.Open() >= 0) ScreenLayeredLevelBase::LoadState(&back, version);
}

bool ScreenLayeredLevelMiniGame::WriteButtonsAndCharges(CStream* stream, const BYTE* buttons, UINT count) const {
  for (UINT i = 0; i < count; ++i) {
    if (!WriteByte(stream, buttons[i])) return false;
  }
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  return WriteFloat(stream, state ? state->solveCountdown : 0.0f) && WriteFloat(stream, state ? state->skipCountdown : 0.0f);
}
