#include "C3DStencilShadow.h"

#include "C3DObject.h"
#include "CParameters.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr float kLargestFloat = 3.4028235e38f;
constexpr UINT kPointsPerVertex = 200;

void FreeVolumes(ShadowCaster* caster) {
  ENGINE_FREE(caster->sideVertices);
  ENGINE_FREE(caster->capVertices);
  caster->sideVertices = nullptr;
  caster->capVertices = nullptr;
  caster->vertexCapacity = 0;
  caster->sideVertexCount = 0;
  caster->capVertexCount = 0;
}

}  // namespace

C3DStencilShadow::C3DStencilShadow(WorldData* worldData) : m_pWorldData(worldData) {}

C3DStencilShadow::~C3DStencilShadow() {
  for (UINT i = 0; i < m_casterCount; ++i) FreeVolumes(&m_pCasters[i]);
  ENGINE_FREE(m_pCasters);
  m_pCasters = nullptr;
}

HRESULT C3DStencilShadow::Init(UINT casterCount, DWORD shadowColor) {
  ShadowCaster* casters = static_cast<ShadowCaster*>(ENGINE_CALLOC(casterCount ? casterCount : 1, sizeof(ShadowCaster)));
  if (!casters) return RESULT_OUT_OF_MEMORY;
  for (UINT i = 0; i < m_casterCount; ++i) FreeVolumes(&m_pCasters[i]);
  ENGINE_FREE(m_pCasters);
  m_pCasters = casters;
  m_casterCount = casterCount;
  CParameters* settings = m_pWorldData ? m_pWorldData->engineSettings : nullptr;
  m_showConstruct = settings && settings->GetBool(u"STENCIL_SHADOW", u"SHOW_CONSTRUCT", 0) != 0;
  m_shadowColor = shadowColor;
  WorldMath(m_pWorldData)->Identity(&m_modelMatrix);
  for (UINT i = 0; i < casterCount; ++i) {
    m_pCasters[i].upperBound = {kLargestFloat, kLargestFloat, kLargestFloat};
    m_pCasters[i].lowerBound = {-kLargestFloat, -kLargestFloat, -kLargestFloat};
  }
  return RESULT_OK;
}

HRESULT C3DStencilShadow::Free() {
  for (UINT i = 0; i < m_casterCount; ++i) FreeVolumes(&m_pCasters[i]);
  return RESULT_OK;
}

HRESULT C3DStencilShadow::SetCaster(UINT index, C3DObject* object, Matrix4* transform, const Vector3* upperBound,
                                    const Vector3* lowerBound) {
  if (index >= m_casterCount) return RESULT_FAIL;
  ShadowCaster* caster = &m_pCasters[index];
  FreeVolumes(caster);
  caster->object = object;
  caster->transform = transform;
  if (upperBound) caster->upperBound = *upperBound;
  if (lowerBound) caster->lowerBound = *lowerBound;
  if (!object) return RESULT_OK;
  size_t capacity = size_t(kPointsPerVertex) * object->GetVertexCount();
  caster->sideVertices = static_cast<Vector3*>(ENGINE_CALLOC(capacity ? capacity : 1, sizeof(Vector3)));
  caster->capVertices = static_cast<Vector3*>(ENGINE_CALLOC(capacity ? capacity : 1, sizeof(Vector3)));
  if (!caster->sideVertices || !caster->capVertices) {
    FreeVolumes(caster);
    return RESULT_OUT_OF_MEMORY;
  }
  caster->vertexCapacity = UINT(capacity);
  return RESULT_OK;
}

// The volume builder comes with the shadow drawing; until then a caster casts nothing.
void C3DStencilShadow::Build(UINT) {}

void C3DStencilShadow::Render(UINT) {}
