/*
 * Draws the single-colour frame as one strip mesh. Load reads the colour and the picture's size
 * and fills the strip; Update gives the mesh the scene camera matrix, which OuterLeftFor later
 * reads back to turn a covered screen x into a model x. RenderRightOf refills the strip through
 * SetStrip only when that edge differs from m_outerLeft, the edge the mesh holds.
 */
#include "CBorders.h"

#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DMath.h"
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

  m_width = w;
  m_height = h;
  m_color = 0xFF000000 | r << 16 | g << 8 | b;
  m_pMesh = engine->CreateObject(kBorderKind, kBorderOptions);
  if (!m_pMesh) return RESULT_FAIL;
  if (m_pMesh->Create(1, kFrameStripVertices, kFrameStripVertices) < 0) return RESULT_FAIL;
  return SetStrip(WholeLeft());
}

HRESULT CBorders::SetStrip(float outerLeft) {
  if (m_pMesh->Lock() < 0) return RESULT_FAIL;
  const float w = m_width, h = m_height;
  SetFrameStrip(m_pMesh, 0, 0, FrameRect{0.0f, 0.0f, w, h}, FrameRect{outerLeft, -h / 2.0f, 1.5f * w, 1.5f * h},
                m_color);
  // Recorded only once the lock has succeeded, so a failed lock is tried again at the next draw.
  m_outerLeft = outerLeft;
  return m_pMesh->Unlock(1) < 0 ? RESULT_FAIL : RESULT_OK;
}

float CBorders::OuterLeftFor(float coveredRight) const {
  const WorldData* wd = m_pWorldData;
  const Matrix4* m = m_pMesh->GetMatrix();
  // The negated test also turns away a NaN scale; the scale divides below, so it must be above
  // zero.
  if (m_drawsWhole || coveredRight <= 0.0f || !m || !(wd->scaleX > 0.0f)) return WholeLeft();
  // Screen x = model x * m[0] + m[12] for a camera that scales and moves in the screen's plane.
  const Matrix4& c = *m;
  // Model y and z must not move screen x, and w must stay 1, or no single model x matches the
  // panel's edge.
  const bool flat = c[4] == 0.0f && c[2] == 0.0f && c[6] == 0.0f && c[14] == 0.0f && c[3] == 0.0f &&
                    c[7] == 0.0f && c[15] == 1.0f;
  if (!flat || !(c[0] > 0.0f)) return WholeLeft();
  // With coveredRight 200, scaleX 1, c[12] 300 and c[0] 0.5 the edge is (200 - 0.5 - 300) / 0.5 =
  // -201.
  const float edge = (coveredRight - 0.5f / wd->scaleX - c[12]) / c[0];
  // Past 0 the strip would reach over the picture, hence the upper bound.
  return edge < WholeLeft() ? WholeLeft() : edge > 0.0f ? 0.0f : edge;
}

HRESULT CBorders::Unload() {
  DeleteWorldObject(m_pWorldData, m_pMesh);
  return RESULT_OK;
}

void CBorders::Update() {
  const GameState* state = m_pWorldData->gameState;
  if (m_pMesh && state) m_pMesh->SetMatrix(AsMatrix(state->sceneMatrix));
}

void CBorders::Render() { RenderRightOf(0.0f); }

void CBorders::RenderRightOf(float coveredRight) {
  if (!m_pMesh) return;
  const float outerLeft = OuterLeftFor(coveredRight);
  if (outerLeft != m_outerLeft && SetStrip(outerLeft) < 0) return;
  m_pMesh->Render();
}
