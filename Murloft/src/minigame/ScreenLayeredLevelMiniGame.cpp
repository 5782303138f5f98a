#include "ScreenLayeredLevelMiniGame.h"

#include "CStreamMemory.h"
#include "GameState.h"
#include "MiniGameCommon.h"
#include "OrvaneResult.h"
#include "SaveFields.h"
#include "WorldData.h"

ScreenLayeredLevelMiniGame::ScreenLayeredLevelMiniGame(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredLevelBase(worldData, screenIndex) {}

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

bool ScreenLayeredLevelMiniGame::RenderTablePage(const MiniGameTutorialPage* pages, size_t count, bool reward) {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return true;
  MiniGamePrepareTutorialScene(m_pWorldData, m_pSceneObject);
  const INT current = INT(state->currentTutorialPage);
  for (size_t i = 0; i < count; ++i) {
    const MiniGameTutorialPage& page = pages[i];
    if (page.page != current) continue;
    switch (page.drawing) {
      case MiniGamePageDrawing::kFirstPage:
        MiniGameRenderFirstPage(m_pWorldData, reward);
        break;
      case MiniGamePageDrawing::kStars:
        RenderStarTutorialPage();
        break;
      case MiniGamePageDrawing::kButton:
        MiniGameRenderButtonPage(m_pWorldData, page.button);
        break;
    }
    return true;
  }
  return false;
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
