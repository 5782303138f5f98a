/*
 * Holds the meshes and per-layer memory of a layered screen, decides when its layers fade and
 * finds which layer lies under a point. Load makes the meshes, LoadLayeredModels fills them, and
 * Unload or the destructor gives the layer memory back through FreeLayerData. SnapshotLayerFlags
 * records a baseline of the flags, UpdateTriggers compares later flags with it to start fades, and
 * StepFade moves one layer's fade forward. A hit test runs from HitTestLayer through PickRayWith,
 * which builds the ray, to HitTestGroup, which tests the triangles. One index names a layer, its
 * scene group and its collision group alike, so the three must stay in the same order.
 */
#include "ScreenLayeredBase.h"

#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "GameState.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr float kDefaultRefWidth = 1024.0f;
constexpr float kDefaultRefHeight = 768.0f;
const Vector3 kRayDirection = {0.0f, 0.0f, -1.0f};

}  // namespace

ScreenLayeredBase::ScreenLayeredBase(WorldData* worldData, WORD screenIndex)
    : CScreenBase(worldData, screenIndex), m_refWidth(kDefaultRefWidth), m_refHeight(kDefaultRefHeight) {
  m_typeCode = kScreenTypeLayered;
  // The world and its game state may both be absent; the defaults from the initializer list then
  // stay.
  const GameState* state = worldData ? worldData->gameState : nullptr;
  if (state) {
    m_refWidth = state->backgroundTextureSize[0];
    m_refHeight = state->backgroundTextureSize[1];
  }
}

// The kind's records cannot be asked for here: the kind is gone already.
ScreenLayeredBase::~ScreenLayeredBase() { FreeLayerData(false); }

HRESULT ScreenLayeredBase::Load() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  // A mesh that already exists is kept, so a second call after a partial failure makes just the
  // missing one.
  if (!m_pSceneObject) m_pSceneObject = engine->CreateObject(kLayerMeshKind, kSceneMeshOptions);
  if (!m_pSceneObject) return RESULT_FAIL;
  if (!m_pCollisionObject) m_pCollisionObject = engine->CreateObject(kLayerMeshKind, kCollisionMeshOptions);
  return m_pCollisionObject ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredBase::Unload() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (engine) {
    engine->DeleteObject(m_pSceneObject);
    engine->DeleteObject(m_pCollisionObject);
  }
  m_pSceneObject = nullptr;
  m_pCollisionObject = nullptr;
  // The derived object is still whole here, so GetParamRecord can be called and the records can
  // drop their table pointers. The destructor passes false because that pure virtual has no
  // override left by then.
  FreeLayerData(true);
  return RESULT_OK;
}

// Frees from the inside out: value arrays, then tables, then the arrays that point to them. Both
// counts bound the loops, so they are zeroed last. It also copes with a load that stopped halfway,
// because the arrays were allocated zeroed and parts not reached are null.
void ScreenLayeredBase::FreeLayerData(bool clearRecords) {
  FreeAnimations();
  if (m_pLayerTables) {
    for (DWORD i = 0; i < m_paramCount; ++i) {
      LayerTableEntry* table = m_pLayerTables[i];
      if (!table) continue;
      for (DWORD l = 0; l < m_layerCount; ++l) ENGINE_FREE(table[l].values);
      ENGINE_FREE(table);
      // The record lives inside m_pParams, so its pointer has to be cleared before that block is
      // freed below.
      ParamRecord* record = clearRecords && m_pParams ? GetParamRecord(i) : nullptr;
      if (record) record->layerTable = nullptr;
    }
  }
  ENGINE_FREE(m_pLayerTables);
  m_pLayerTables = nullptr;
  ENGINE_FREE(m_pParams);
  m_pParams = nullptr;
  ENGINE_FREE(m_pLayers);
  m_pLayers = nullptr;
  ENGINE_FREE(m_pLayerWords);
  m_pLayerWords = nullptr;
  ENGINE_FREE(m_pFlagSnapshot);
  m_pFlagSnapshot = nullptr;
  m_snapshotLength = 0;
  m_layerCount = 0;
  m_paramCount = 0;
}

HRESULT ScreenLayeredBase::UnloadReleaseModel() {
  CScreenBase::UnloadReleaseModel();
  return FreeAnimations();
}

HRESULT ScreenLayeredBase::FreeAnimations() {
  if (!m_pAnimations) return RESULT_OK;
  // The table is walked with the layer count it was made for, not with m_layerCount.
  FreeAnimationChannels(m_animationLayers, m_pAnimations);
  ENGINE_FREE(m_pAnimations);
  m_pAnimations = nullptr;
  m_animationLayers = 0;
  return RESULT_OK;
}

C3DObjectModifier* ScreenLayeredBase::GetAnimation(DWORD layer, INT kind) const {
  if (!m_pAnimations || layer >= m_animationLayers || kind < 0 || kind >= kModifierKindCount) return nullptr;
  // Channels lie layer by layer: with seven kinds, layer 2 and kind 3 give slot 2 * 7 + 3 = 17.
  // The product is taken in size_t so that it is not cut to 32 bits on a 64-bit build.
  return m_pAnimations[size_t(layer) * kModifierKindCount + size_t(kind)];
}

void ScreenLayeredBase::PreloadSounds() {}
HRESULT ScreenLayeredBase::EnterMode(INT) { return RESULT_OK; }
void ScreenLayeredBase::ResetParam() {}
bool ScreenLayeredBase::StartsAtPositiveEnd() { return false; }
bool ScreenLayeredBase::PinsPanX() { return false; }
bool ScreenLayeredBase::PinsPanY() { return false; }

DWORD ScreenLayeredBase::VisitedLayerCount() const {
  DWORD groups = m_pSceneObject ? m_pSceneObject->GetGroupCount() : 0;
  return groups < m_layerCount ? groups : m_layerCount;
}

void ScreenLayeredBase::SnapshotLayerFlags() {
  ENGINE_FREE(m_pFlagSnapshot);
  m_pFlagSnapshot = nullptr;
  m_snapshotLength = 0;
  const DWORD groups = m_pSceneObject ? m_pSceneObject->GetGroupCount() : 0;
  if (!groups) return;
  // Zeroed, because groups beyond the layer count get no flags below: 5 groups and 3 layers leave
  // entries 3 and 4 at 0. If the allocation fails there is no snapshot, and UpdateTriggers reports
  // nothing.
  m_pFlagSnapshot = static_cast<DWORD*>(ENGINE_CALLOC(groups, sizeof(DWORD)));
  if (!m_pFlagSnapshot) return;
  m_snapshotLength = groups;
  const DWORD n = VisitedLayerCount();
  for (DWORD i = 0; i < n; ++i) m_pFlagSnapshot[i] = m_pLayers[i].flags;
}

void ScreenLayeredBase::CompleteFade(LayerState* layer) {
  // A fade already at its end value leaves the visible bit as it is. A fade out stopped at alpha
  // 0.4 hides the layer but keeps 0.4, so a caller that starts a new fade must set alpha itself.
  // With both fade bits set, the fade in is looked at first.
  if ((layer->flags & LAYER_FADE_IN) && layer->alpha < 1.0f) {
    layer->flags |= LAYER_VISIBLE;
  } else if ((layer->flags & LAYER_FADE_OUT) && layer->alpha > 0.0f) {
    layer->flags &= ~LAYER_VISIBLE;
  }
  layer->flags &= ~(LAYER_FADE_IN | LAYER_FADE_OUT);
}

bool ScreenLayeredBase::StepFade(LayerState* layer, float step) {
  constexpr DWORD kFades = LAYER_FADE_IN | LAYER_FADE_OUT;
  // The fade out is tried first, the reverse of CompleteFade. From alpha 0.25 with step 0.1 it
  // gives 0.15, then 0.05, and the third call clamps to 0.0 and hides the layer; that last call
  // still returns true. The visible bit stays as it was until the fade ends.
  if ((layer->flags & LAYER_FADE_OUT) && layer->alpha > 0.0f) {
    layer->alpha -= step;
    if (layer->alpha <= 0.0f) {
      layer->alpha = 0.0f;
      layer->flags &= ~(LAYER_VISIBLE | kFades);
    }
    return true;
  }
  if ((layer->flags & LAYER_FADE_IN) && layer->alpha < 1.0f) {
    layer->alpha += step;
    if (layer->alpha >= 1.0f) {
      layer->alpha = 1.0f;
      layer->flags = (layer->flags | LAYER_VISIBLE) & ~kFades;
    }
    return true;
  }
  return false;
}

bool ScreenLayeredBase::UpdateTriggers(INT key, INT skipIndex) {
  if (!m_pSceneObject || m_pSceneObject->GetGroupCount() == 0 || !m_pFlagSnapshot) return false;
  DWORD n = VisitedLayerCount();
  // LoadState accepts a snapshot of any length, so the loop is also held to the entries that
  // exist.
  if (m_snapshotLength < n) n = m_snapshotLength;
  bool triggered = false;
  for (DWORD i = 0; i < n; ++i) {
    if (skipIndex >= 0 && DWORD(skipIndex) == i) continue;
    LayerState& layer = m_pLayers[i];
    if (layer.flags == m_pFlagSnapshot[i]) continue;
    // Finishing the old fade first settles the visible bit, which picks the direction of the new
    // fade below. A layer caught fading in at 0.6 counts as visible and so starts to fade out.
    CompleteFade(&layer);
    if (!(layer.flags & LAYER_ARMED) || (layer.kind != DWORD(key) && layer.kind != kLayerKindGhost)) continue;
    // Disarming keeps the layer from triggering again on the next call, since its flags still
    // differ from the snapshot, which is not renewed here.
    layer.flags = (layer.flags | LAYER_ACTIVE) & ~LAYER_ARMED;
    if (layer.flags & LAYER_VISIBLE) {
      layer.flags |= LAYER_FADE_OUT;
      // Alpha starts at the far end from the fade's goal; StepFade ignores a fade out at 0.0 and a
      // fade in at 1.0.
      layer.alpha = 1.0f;
    } else {
      layer.flags |= LAYER_FADE_IN;
      layer.alpha = 0.0f;
    }
    triggered = true;
  }
  return triggered;
}

HRESULT ScreenLayeredBase::PickRay(DWORD index, float x, float y, Vector3* origin, const Matrix4** matrix) const {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return RESULT_FAIL;
  return PickRayWith(index, x, y, AsMatrix(state->sceneMatrix), state->viewOffset, origin, matrix);
}

// The ray is moved instead of the mesh: taking the layer's offset off the point equals adding it
// to each vertex. With x = 300 and an offset of 120, the origin's x is 180. The outputs are
// written on success alone.
HRESULT ScreenLayeredBase::PickRayWith(DWORD index, float x, float y, const Matrix4* camera, const float* viewOffset,
                                       Vector3* origin, const Matrix4** matrix) const {
  const LayerState* layer = GetLayer(index);
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!layer || !m_pCollisionObject || !state || !camera || !viewOffset || !origin || !matrix) return RESULT_FAIL;
  // The view offset is scaled per axis by the layer's parallax: pickPos.x = 100, an offset of 40
  // and a parallax of 0.5 give 120.
  Vector3 p = {layer->pickPos.x + viewOffset[0] * layer->parallax.x, layer->pickPos.y + viewOffset[1] * layer->parallax.y,
               layer->pickPos.z};
  const Matrix4* m;
  if (m_typeCode & kScreenSpaceBit) {
    m = m_pCollisionObject->GetMatrix();
  } else {
    // What the camera or the interface matrix draws at the pick position: the position turned by
    // the matrix, its translation left to the mesh's own vertices.
    m = layer->flags & LAYER_INTERFACE ? AsMatrix(state->interfaceMatrix) : camera;
    const C3DMath* math = WorldMath(m_pWorldData);
    Vector3 turned, translation;
    math->TransformCoordXYZ(&turned, p.x, p.y, p.z, m);
    math->GetTranslation(&translation, m);
    p = {turned.x - translation.x, turned.y - translation.y, turned.z - translation.z};
  }
  if (!m) return RESULT_FAIL;
  *origin = {x - p.x, y - p.y, 1.0f};
  *matrix = m;
  return RESULT_OK;
}

HRESULT ScreenLayeredBase::HitTestLayer(DWORD index, float x, float y, float* u, float* v) {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) {
    // The coordinates are cleared here too, so a caller finds 0.0 on this failure as on those of
    // HitTestLayerWith.
    if (u) *u = 0.0f;
    if (v) *v = 0.0f;
    return RESULT_FAIL;
  }
  return HitTestLayerWith(index, x, y, AsMatrix(state->sceneMatrix), state->viewOffset, u, v);
}

HRESULT ScreenLayeredBase::HitTestLayerWith(DWORD index, float x, float y, const Matrix4* camera,
                                            const float* viewOffset, float* u, float* v) {
  if (u) *u = 0.0f;
  if (v) *v = 0.0f;
  Vector3 origin;
  const Matrix4* m = nullptr;
  if (PickRayWith(index, x, y, camera, viewOffset, &origin, &m) < 0) return RESULT_FAIL;
  // The collision mesh alone decides the result. The scene mesh is asked afterwards just for
  // texture coordinates, and its answer is dropped, so a miss there leaves 0.0 and still counts as
  // a hit.
  if (HitTestGroup(m_pCollisionObject, m, index, &origin, nullptr, nullptr) < 0) return RESULT_FAIL;
  if (u && v && m_pSceneObject) HitTestGroup(m_pSceneObject, m, index, &origin, u, v);
  return RESULT_OK;
}

HRESULT ScreenLayeredBase::HitTestGroup(C3DObject* mesh, const Matrix4* m, DWORD group, const Vector3* origin, float* u,
                                        float* v) {
  if (!mesh || !m || !origin || group >= mesh->GetGroupCount()) return RESULT_FAIL;
  const C3DObjectIndex* index = mesh->GetObjectIndex();
  if (!index) return RESULT_FAIL;
  GroupRecord record = {};
  // From here to Unlock there is no early return: bad triangles are skipped and a hit ends the
  // loop through its condition, so the lock is given back on each path.
  mesh->Lock();
  mesh->GetGroupRecord(group, &record);
  const UINT vertexCount = mesh->GetVertexCount();
  const UINT indexCount = index->GetIndexCount();
  // A group that names indices or vertices the mesh does not hold has nothing to hit.
  const bool inside = record.firstIndex >= 0 && record.indexCount >= 0 && record.firstVertex >= 0 &&
                      UINT(record.firstIndex) <= indexCount && UINT(record.indexCount) <= indexCount - UINT(record.firstIndex);
  const C3DMath* math = WorldMath(m_pWorldData);
  HRESULT result = RESULT_FAIL;
  // Leftover indices that make no full triangle are ignored: 7 indices give 2 triangles.
  const INT triangles = inside ? record.indexCount / 3 : 0;
  for (INT t = 0; t < triangles && result < 0; ++t) {
    UINT vertex[3];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      INT local = mesh->GetIndex(UINT(record.firstIndex + 3 * t + k));
      // Indices count from the group's first vertex: firstVertex 40 and index 3 mean vertex 43.
      // The sum is 64 bits wide so that it cannot overflow before the range check.
      long long at = (long long)record.firstVertex + local;
      valid = valid && local >= 0 && at < (long long)vertexCount;
      // Once one corner is bad, valid stays false for the triangle, and the 0 stored here is not
      // read.
      vertex[k] = valid ? UINT(at) : 0;
    }
    if (!valid) continue;
    Vector3 corner[3];
    for (int k = 0; k < 3; ++k) {
      Vector3 position;
      mesh->GetPosition(&position, vertex[k]);
      math->TransformCoordXYZ(&corner[k], position.x, position.y, position.z, m);
    }
    float s = 0.0f, w = 0.0f;
    if (math->RayTriangle(origin, &kRayDirection, &corner[0], &corner[1], &corner[2], &s, &w) == 0.0f) continue;
    result = RESULT_OK;
    if (u && v) {
      // The weight s belongs to the second corner and w to the third. With u values 0.2, 0.6 and
      // 1.0, s = 0.25 and w = 0.5 the result is 0.2 + 0.8 * 0.5 + 0.4 * 0.25 = 0.7.
      Vector2 a, b, c;
      mesh->GetTexCoord(&a, vertex[0]);
      mesh->GetTexCoord(&b, vertex[1]);
      mesh->GetTexCoord(&c, vertex[2]);
      *u = a.x + (c.x - a.x) * w + (b.x - a.x) * s;
      *v = a.y + (c.y - a.y) * w + (b.y - a.y) * s;
    }
  }
  mesh->Unlock(0);
  return result;
}

HRESULT ScreenLayeredBase::LoadLayeredModels(const WCHAR* stem) {
  WCHAR name[kWorldPathLength];
  static const WCHAR* const kSuffixes[3] = {u".obj.3dx", u".ani.3dx", u".col.3dx"};
  for (int step = 0; step < 3; ++step) {
    // Equality fails too, because the buffer must also hold the terminating zero. Each suffix has
    // 8 characters, so the stem may have at most kWorldPathLength - 9.
    if (StrLenW(stem) + StrLenW(kSuffixes[step]) >= kWorldPathLength) return RESULT_FAIL;
    FormatString(name, kWorldPathLength, u"%s%s", stem, kSuffixes[step]);
    HRESULT hr;
    if (step == 0) {
      hr = LoadObjectFile(m_pSceneObject, name);
    } else if (step == 1) {
      hr = LoadAnimations(name);
    } else {
      hr = LoadObjectFile(m_pCollisionObject, name);
    }
    // Nothing is rolled back: what earlier steps loaded stays in the screen.
    if (hr < 0) return hr;
  }
  return CScreenBase::LoadReleaseModel();
}

void ScreenLayeredBase::FormatModelStem(const WCHAR* kind, WCHAR* stem) const {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  FormatString(stem, kWorldPathLength, u"%s_%s_%d", state ? state->rawFolderPrefix : u"", kind,
               INT(m_screenIndex));
}

std::vector<ScreenLayeredBase::LayerProgress> ScreenLayeredBase::KeepLayerProgress() const {
  std::vector<LayerProgress> kept(m_layerCount);
  for (DWORD i = 0; i < m_layerCount; ++i) kept[i] = {m_pLayers[i].flags, m_pLayers[i].alpha};
  return kept;
}

void ScreenLayeredBase::RestoreLayerProgress(const std::vector<LayerProgress>& kept) {
  // Bounded by both sizes, so a copy taken under another layer count restores just the layers they
  // share.
  for (DWORD i = 0; i < m_layerCount && i < kept.size(); ++i) {
    m_pLayers[i].flags = kept[i].flags;
    m_pLayers[i].alpha = kept[i].alpha;
  }
}

void ScreenLayeredBase::ReleaseMeshBuffers() {
  if (m_pSceneObject) m_pSceneObject->Release();
  if (m_pCollisionObject) m_pCollisionObject->Release();
}
