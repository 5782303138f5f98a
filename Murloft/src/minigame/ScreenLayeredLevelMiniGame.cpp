#include "ScreenLayeredLevelMiniGame.h"

#include <cstring>

#include "AutoLoad.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "CBorders.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "CStreamMemory.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MiniGameCommon.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "SaveFields.h"
#include "WorldData.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kLayerKindButton = 4;
constexpr DWORD kLayerKindBackground = 11;
constexpr DWORD kLayerKindForeground = 12;

}  // namespace

ScreenLayeredLevelMiniGame::ScreenLayeredLevelMiniGame(WorldData* worldData, WORD screenIndex, UINT buttonCount,
                                                       const MiniGameTutorial& tutorial)
    : ScreenLayeredLevelBase(worldData, screenIndex),
      m_buttonCount(buttonCount < kMiniGameMaxButtons ? buttonCount : kMiniGameMaxButtons),
      m_tutorial(tutorial) {}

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

void ScreenLayeredLevelMiniGame::Update() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CBorders* borders = world ? world->GetBorders() : nullptr) borders->Update();
  MiniGameUpdateCharge(m_pWorldData, MiniGameCharge::kSolve, m_screenButtons);
  MiniGameUpdateCharge(m_pWorldData, MiniGameCharge::kSkip, m_screenButtons);
  UpdateBoard();
}

HRESULT ScreenLayeredLevelMiniGame::EnterMode(INT mode) {
  if (ScreenLayeredLevelBase::EnterMode(mode) < 0) return RESULT_FAIL;
  m_paramFinished = 0;
  if (StartBoard() < 0) return RESULT_FAIL;
  MiniGameReloadCountdowns(m_pWorldData);
  return MiniGameLoadButtonTexture(m_pWorldData) < 0 ? RESULT_FAIL : RESULT_OK;
}

void ScreenLayeredLevelMiniGame::OnLeaveParam() { MiniGameLeaveParam(this); }

void ScreenLayeredLevelMiniGame::ResetScreenButtons(bool resetCharges) {
  m_screenButtons[kMiniGameRestart] = 1;
  m_screenButtons[kMiniGameRestart + 1] = 0;
  if (!resetCharges) return;
  m_screenButtons[kMiniGameSolveCharged] = 0;
  m_screenButtons[kMiniGameSolveCharging] = 1;
  m_screenButtons[kMiniGameSkipCharged] = 0;
  m_screenButtons[kMiniGameSkipCharging] = 1;
}

INT ScreenLayeredLevelMiniGame::ClickedScreenButton() {
  const INT button = MiniGameClickedButton(m_pWorldData);
  return button >= 0 && button < INT(m_buttonCount) && m_screenButtons[button] ? button : -1;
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

HRESULT ScreenLayeredLevelMiniGame::BuildFrameAndBoard(C3DObject* frame, C3DObject* board, float left, float top,
                                                       float right, float bottom, DWORD frameGroup) {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  const float W = state ? state->backgroundObjectSize[0] : 1024.0f;
  const float H = state ? state->backgroundObjectSize[1] : 1024.0f;
  const float ring[10][2] = {{0.0f, 0.0f}, {left, top},    {W, 0.0f},     {right, top},     {W, H},
                             {right, bottom}, {0.0f, H}, {left, bottom}, {0.0f, 0.0f}, {left, top}};
  const float quad[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  if (MiniGameBuildStrip(frame, ring, 10, W, H) < 0 || MiniGameBuildStrip(board, quad, 4, W, H) < 0)
    return RESULT_FAIL;
  C3DTexture* texture = m_pSceneObject->GetTexture(frameGroup, 0);
  frame->SetTextureAll(texture, 0);
  board->SetTextureAll(texture, 0);
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelMiniGame::LoadBoardPicture(C3DTexture* texture, const char* name) {
  texture->Release();
  if (!name[0]) return RESULT_OK;
  WCHAR wide[kLevelNameBytes];
  NarrowToWide(name, wide, kLevelNameBytes);
  return AutoLoadTexture(TextureSourceKind(m_pWorldData), texture, wide, m_pWorldData) < 0 ? RESULT_FAIL : RESULT_OK;
}

void ScreenLayeredLevelMiniGame::RenderOnCamera(C3DObject* mesh) {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  if (!mesh || !camera || mesh->GetGroupCount() == 0) return;
  mesh->UseOwnMatrix();
  mesh->SetMatrixPointer(camera);
  mesh->Render();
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

void ScreenLayeredLevelMiniGame::RenderBordersAndButtons() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CBorders* borders = world ? world->GetBorders() : nullptr) borders->Render();
  if (m_mode == kLevelModeFree) {
    RenderArrows(false, 0.0f);
  } else {
    MiniGameRenderButtons(m_pWorldData, m_screenButtons, m_buttonCount);
  }
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (state && state->developer && state->developerDrawing && !AreStarsDisabled()) RenderStarOnLayer(-1, false, 0.0f);
}

bool ScreenLayeredLevelMiniGame::ReadButtonsAndCharges(CStream* stream, BYTE* buttons, float* solve,
                                                       float* skip) const {
  for (UINT i = 0; i < m_buttonCount; ++i) {
    if (!ReadByte(stream, &buttons[i])) return false;
  }
  return ReadFloat(stream, solve) && ReadFloat(stream, skip);
}

void ScreenLayeredLevelMiniGame::SetButtonsAndCharges(const BYTE* buttons, float solve, float skip) {
  std::memcpy(m_screenButtons, buttons, m_buttonCount);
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

bool ScreenLayeredLevelMiniGame::WriteButtonsAndCharges(CStream* stream) const {
  for (UINT i = 0; i < m_buttonCount; ++i) {
    if (!WriteByte(stream, m_screenButtons[i])) return false;
  }
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  return WriteFloat(stream, state ? state->solveCountdown : 0.0f) && WriteFloat(stream, state ? state->skipCountdown : 0.0f);
}
