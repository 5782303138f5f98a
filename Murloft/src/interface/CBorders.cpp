#include "CBorders.h"

#include "C3DEngine.h"
#include "C3DObject.h"
#include "FrameStrip.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

// Untextured, coloured by its vertices.
constexpr DWORD kBorderKind = 0x8010;
constexpr DWORD kBorderOptions = 0x421;

}  // namespace

CBorders::CBorders(WorldData* worldData) : m_pWorldData(worldData) {}

CBorders::~CBorders() { Unload(); }

HRESULT CBorders::Load() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  if (!engine) return RESULT_FAIL;
  Unload();
  CParameters* settings = wd->gameSettings;
  const DWORD r = DWORD(SettingInt(settings, u"BORDER", u"BORDER_COLOR_R", 255)) & 0xFF;
  const DWORD g = DWORD(SettingInt(settings, u"BORDER", u"BORDER_COLOR_G", 255)) & 0xFF;
  const DWORD b = DWORD(SettingInt(settings, u"BORDER", u"BORDER_COLOR_B", 255)) & 0xFF;
  const GameState* state = wd->gameState;
  const float w = state ? state->backgroundTextureSize[0] : 1024.0f;
  const float h = state ? state->backgroundTextureSize[1] : 768.0f;

  m_pMesh = engine->CreateObject(kBorderKind, kBorderOptions);
  if (!m_pMesh) return RESULT_FAIL;
  if (m_pMesh->Create(1, kFrameStripVertices, kFrameStripVertices) < 0 || m_pMesh->Lock() < 0)
    return RESULT_FAIL;
  SetFrameStrip(m_pMesh, 0, 0, FrameRect{0.0f, 0.0f, w, h},
                FrameRect{-w / 2.0f, -h / 2.0f, 1.5f * w, 1.5f * h}, 0xFF000000 | r << 16 | g << 8 | b);
  return m_pMesh->Unlock(1) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CBorders::Unload() {
  DeleteWorldObject(m_pWorldData, m_pMesh);
  return RESULT_OK;
}

void CBorders::Update() {
  const GameState* state = m_pWorldData->gameState;
  if (m_pMesh && state) m_pMesh->SetMatrix(AsMatrix(state->sceneMatrix));
}

void CBorders::Render() {
  if (m_pMesh) m_pMesh->Render();
}
