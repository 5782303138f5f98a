/*
 * Holds the state a mesh keeps whatever its vertex kind, which is a texture table, a material
 * table and an index object, and supplies neutral answers for the operations a derived vertex kind
 * has to provide. Init reads the option word, so SetWords comes before it; Create then builds the
 * tables and obtains the index object from the engine. Index and group calls are forwarded to
 * m_pIndexInUse and fall back to a harmless result while it is null. Release gives back textures
 * and index and has to run before destruction, since the destructor frees only memory blocks.
 */
#include "C3DObject.h"

#include "C3DEngine.h"
#include "C3DTexture.h"
#include "C3DView.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"

namespace {

// Create copies this block into each group, so its length has to stay at four RGBA colours plus
// the power: 4 x 4 + 1 = 17 floats.
const float kDefaultMaterial[kMaterialFloats] = {
    1.0f, 1.0f, 1.0f, 0.0f,  // diffuse
    1.0f, 1.0f, 1.0f, 1.0f,  // ambient
    0.0f, 0.0f, 0.0f, 1.0f,  // specular
    0.0f, 0.0f, 0.0f, 1.0f,  // emissive
    20.0f,                   // power
};

}  // namespace

// Until Init the object has no matrix in use and its own matrix is zero.
C3DObject::C3DObject(WorldData* worldData) : C3DTransform(worldData) {
  m_pMatrix = nullptr;
  for (float& e : m_ownMatrix.m) e = 0.0f;
}

C3DObject::~C3DObject() {
  ENGINE_FREE(m_pTextures);
  ENGINE_FREE(m_pMaterials);
  ENGINE_FREE(m_name);
  m_pTextures = nullptr;
  m_pMaterials = nullptr;
  m_name = nullptr;
}

HRESULT C3DObject::Init() {
  SetPointSize(1.0f);
  UseOwnMatrix();
  WorldMath(m_pWorldData)->Identity(&m_ownMatrix);
  // Only the colour bit is replaced, and it follows the render options: kind flags 0x2 with the
  // bit set in the options become 0x20002, and 0x20002 without it becomes 0x2.
  m_kindFlags = (m_kindFlags & ~kObjectColorInUse) | (m_renderOptions & kObjectColorInUse);
  return RESULT_OK;
}

// A failed index deletion returns early with m_pIndex still set and the tables untouched, so
// Release can be called again. The name is kept until the destructor.
HRESULT C3DObject::Release() {
  m_pIndexInUse = nullptr;
  if (m_pIndex) {
    C3DEngine* engine = WorldEngine(m_pWorldData);
    if (!engine || engine->DeleteObjectIndex(m_pIndex) < 0) return RESULT_FAIL;
    m_pIndex = nullptr;
  }
  // This walks the texture table up to m_groupCount, so it has to come before the table is freed
  // and the count is set to 0.
  GiveBackTextures();
  ENGINE_FREE(m_pTextures);
  ENGINE_FREE(m_pMaterials);
  m_pTextures = nullptr;
  m_pMaterials = nullptr;
  m_groupCount = 0;
  UseOwnMatrix();
  WorldMath(m_pWorldData)->Identity(&m_ownMatrix);
  return RESULT_OK;
}

// Empty bodies let callers use the whole interface on a kind that lacks an operation: the call
// simply does nothing.
void C3DObject::Spare1() {}
void C3DObject::Render() {}
void C3DObject::RenderGroup(UINT) {}
void C3DObject::SetTextureAll(C3DTexture*, UINT) {}
void C3DObject::SetTexture(C3DTexture*, UINT, UINT) {}

DWORD C3DObject::SetAlpha(BYTE alpha) {
  // The cast comes before the shift because a BYTE promotes to a signed int, which 0x80 << 24
  // would overflow. Alpha 0x80 on colour 0xFF112233 gives 0x80112233.
  m_color = (DWORD(alpha) << 24) | (m_color & 0xFFFFFF);
  return m_color;
}

void C3DObject::SetColor(DWORD argb) { m_color = argb; }

// Only the view is applied here, not the object's own matrix. A missing engine or view still
// counts as success.
HRESULT C3DObject::BeginTransform() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (engine && engine->GetView()) engine->GetView()->ApplyView();
  return RESULT_OK;
}

void C3DObject::RenderRaw() {}
void C3DObject::RenderGroupRaw(UINT) {}
void C3DObject::BeginGroup(UINT) {}
void C3DObject::DrawGroup(UINT) {}
void C3DObject::DrawPrimitives(INT, INT, INT, INT, INT) {}
void C3DObject::EndGroup(UINT) {}
void C3DObject::Spare2(DWORD_PTR) {}
void C3DObject::Spare3(DWORD_PTR, DWORD_PTR) {}
void C3DObject::Spare4() {}
void C3DObject::Spare5(DWORD_PTR) {}
void C3DObject::Spare6(DWORD_PTR, DWORD_PTR) {}
void C3DObject::Spare7(DWORD_PTR, DWORD_PTR) {}

void* C3DObject::GetIndexBuffer(BYTE* elementSize) {
  if (!m_pIndexInUse) {
    // The size is zeroed along with the null answer, so a caller never pairs a null buffer with a
    // stale element size.
    if (elementSize) *elementSize = 0;
    return nullptr;
  }
  return m_pIndexInUse->GetBuffer(elementSize);
}

void* C3DObject::GetVertexBuffer(BYTE* stride) {
  if (stride) *stride = 0;
  return nullptr;
}

HRESULT C3DObject::Create(UINT groupCount, UINT vertexCount, UINT indexCount) {
  // 65535 vertices leave the flags alone, 65536 switch them to 32-bit indices. The changed flags
  // remain in force for later calls.
  if (vertexCount > 65535) m_kindFlags = (m_kindFlags & ~kObjectIndex16) | kObjectIndex32;

  // The new tables are made before anything is dropped: running out of memory leaves the object as
  // it was, its counts matching its tables.
  size_t groups = groupCount ? groupCount : 1;
  // Zero groups still allocate room for one, so a null result means memory ran out and not an
  // empty request. The zeroed texture table marks its stages as empty, which GiveBackTextures
  // relies on. Three groups take 6 texture pointers and 51 floats.
  auto* textures = static_cast<C3DTexture**>(ENGINE_CALLOC(groups * kStagesPerGroup, sizeof(C3DTexture*)));
  auto* materials = static_cast<float*>(ENGINE_ALLOC(groups * kMaterialFloats * sizeof(float)));
  if (!textures || !materials) {
    ENGINE_FREE(textures);
    ENGINE_FREE(materials);
    return RESULT_FAIL;
  }
  for (size_t g = 0; g < groups; ++g)
    for (int k = 0; k < kMaterialFloats; ++k) materials[g * kMaterialFloats + k] = kDefaultMaterial[k];

  // An object created again gives back the uses its stages hold before their table goes.
  GiveBackTextures();
  // The old table could only be walked with the old group count, so table and count are replaced
  // after the textures went back.
  ENGINE_FREE(m_pTextures);
  ENGINE_FREE(m_pMaterials);
  m_pTextures = textures;
  m_pMaterials = materials;
  m_vertexCount = vertexCount;
  m_groupCount = groupCount;

  // A failure from here on no longer restores the earlier state: the new tables and counts are
  // already in place.
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  if (m_pIndex) {
    // Cleared before the deletion so that no forwarded call can reach an index object that is
    // gone.
    m_pIndexInUse = nullptr;
    if (engine->DeleteObjectIndex(m_pIndex) < 0) return RESULT_FAIL;
    m_pIndex = nullptr;
  }
  // An explicit 16-bit flag wins, then the 32-bit one; the vertex test above has already removed
  // the 16-bit flag from large meshes. With neither flag the index count decides: 70000 indices
  // over 4000 vertices get kIndex32.
  INT type;
  if (m_kindFlags & kObjectIndex16)
    type = kIndex16;
  else if (m_kindFlags & kObjectIndex32)
    type = kIndex32;
  else
    type = indexCount > 65535 ? kIndex32 : kIndex16;
  m_pIndex = engine->CreateObjectIndex(indexCount, type);
  if (!m_pIndex) return RESULT_FAIL;
  // Both pointers are set before the index object's own Create runs, so after a failure there
  // Release or another Create still finds the object and deletes it.
  m_pIndexInUse = m_pIndex;
  return m_pIndex->Create(groupCount, indexCount) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DObject::Lock() {
  if (m_pIndexInUse) m_pIndexInUse->Lock();
  return RESULT_OK;
}

void C3DObject::SetIndex(UINT position, DWORD value) {
  if (m_pIndexInUse) m_pIndexInUse->SetIndex(position, value);
}

INT C3DObject::GetIndex(UINT position) { return m_pIndexInUse ? m_pIndexInUse->GetIndex(position) : -1; }

void C3DObject::SetVertex(UINT, float, float, float, DWORD, float, float, float, float, float, DWORD) {}
void C3DObject::SetPosition(UINT, float, float, float) {}
void C3DObject::SetTexCoord(UINT, float, float) {}
void C3DObject::SetTexCoord2(UINT, float, float) {}
void C3DObject::SetNormal(UINT, float, float, float) {}
void C3DObject::SetVertexColor(UINT, DWORD) {}
void C3DObject::SetVertexSpecular(UINT, DWORD) {}
// Unlike the single getters below, which answer zeros, this writes nothing: the caller's variables
// keep what they held.
void C3DObject::GetVertex(UINT, Vector3*, DWORD*, Vector2*, Vector3*, DWORD*) {}

Vector3* C3DObject::GetPosition(Vector3* out, UINT) { return MakeVector3(out, 0.0f, 0.0f, 0.0f); }

Vector2* C3DObject::GetTexCoord(Vector2* out, UINT) {
  out->x = out->y = 0.0f;
  return out;
}

Vector2* C3DObject::GetTexCoord2(Vector2* out, UINT) {
  out->x = out->y = 0.0f;
  return out;
}

Vector3* C3DObject::GetNormal(Vector3* out, UINT) { return MakeVector3(out, 0.0f, 0.0f, 0.0f); }
DWORD C3DObject::GetVertexColor(UINT) { return 0; }
DWORD C3DObject::GetVertexSpecular(UINT) { return 0; }

// Goes through the virtual GetGroup, so an override of that also serves this call. Without an
// index object the record stays as the caller passed it.
void C3DObject::GetGroupRecord(UINT group, GroupRecord* out) {
  if (!out) return;
  GetGroup(group, &out->firstVertex, &out->vertexCount, &out->firstIndex, &out->indexCount, &out->primitiveCount,
           &out->primitiveType, &out->cullMode, &out->id);
}

void C3DObject::GetGroup(UINT group, INT* firstVertex, INT* vertexCount, INT* firstIndex, INT* indexCount,
                         INT* primitiveCount, INT* type, INT* cull, INT* id) {
  if (m_pIndexInUse)
    m_pIndexInUse->GetGroup(group, firstVertex, vertexCount, firstIndex, indexCount, primitiveCount, type, cull, id,
                            nullptr);
}

HRESULT C3DObject::Unlock(BYTE) { return RESULT_OK; }

// The answer is the group count, whether or not the groups had records to change. Each group
// passes through the virtual setter, so an override sees them all.
UINT C3DObject::SetPrimitiveTypeAll(INT type) {
  for (UINT g = 0; g < m_groupCount; ++g) SetPrimitiveType(g, type);
  return m_groupCount;
}

// The pointer leads into the index object itself, so writing through it changes the stored record.
// The setters below ignore a null, and the getters answer 0 for it, which looks the same as a
// stored 0.
GroupRecord* C3DObject::GroupAt(UINT group) const {
  return m_pIndexInUse ? m_pIndexInUse->GetGroupRecord(group) : nullptr;
}

void C3DObject::SetPrimitiveType(UINT group, INT type) {
  if (GroupRecord* r = GroupAt(group)) r->primitiveType = type;
}

INT C3DObject::GetPrimitiveType(UINT group) {
  GroupRecord* r = GroupAt(group);
  return r ? r->primitiveType : 0;
}

UINT C3DObject::SetCullModeAll(INT mode) {
  for (UINT g = 0; g < m_groupCount; ++g) SetCullMode(g, mode);
  return m_groupCount;
}

void C3DObject::SetCullMode(UINT group, INT mode) {
  if (GroupRecord* r = GroupAt(group)) r->cullMode = mode;
}

INT C3DObject::GetCullMode(UINT group) {
  GroupRecord* r = GroupAt(group);
  return r ? r->cullMode : 0;
}

void C3DObject::ComputeFlatNormals() {}
void C3DObject::ComputeNormals() {}

void C3DObject::SetPointSize(float scale) {
  // The scale multiplies the width of the device range: with sizes from 1 to 64, a scale of 0.5
  // gives 31.5. Without world data the size is 0.
  m_pointSize = m_pWorldData ? (m_pWorldData->pointSpriteMaxSize - m_pWorldData->pointSpriteMinSize) * scale : 0.0f;
}

// Operations that must produce something fail by default, so a caller learns that this kind does
// not support them.
HRESULT C3DObject::MakeTextureFromAddress(DWORD, DWORD, const void*, DWORD, UINT, const WCHAR*) { return RESULT_FAIL; }
HRESULT C3DObject::MakeOneTextureFromAddress(DWORD, DWORD, const void*, DWORD, INT, UINT, const WCHAR*) {
  return RESULT_FAIL;
}
HRESULT C3DObject::LoadTextureFromPacker(DWORD, DWORD, PackHandle*, UINT) { return RESULT_FAIL; }
HRESULT C3DObject::LoadOneTextureFromPacker(DWORD, DWORD, PackHandle*, INT, UINT) { return RESULT_FAIL; }
HRESULT C3DObject::LoadTextureFromFile(DWORD, DWORD, const WCHAR*, UINT) { return RESULT_FAIL; }
HRESULT C3DObject::LoadOneTextureFromFile(DWORD, DWORD, const WCHAR*, INT, UINT) { return RESULT_FAIL; }
HRESULT C3DObject::SaveTextureToFile(const WCHAR*) { return RESULT_FAIL; }
// Answers null even when the table has an entry; GetStageTexture is the call that reads the table.
C3DTexture* C3DObject::GetTexture(UINT, UINT) { return nullptr; }
HRESULT C3DObject::ReleaseTextures(UINT) { return RESULT_OK; }
// Success here does not mean the stage was emptied; GiveBackTextures checks the slot again for
// that reason.
HRESULT C3DObject::ReleaseTexture(UINT, UINT) { return RESULT_OK; }

HRESULT C3DObject::LoadFromAddress(const void*, DWORD, const WCHAR*) { return RESULT_FAIL; }
HRESULT C3DObject::LoadFromAddressEx(const void*, DWORD, const WCHAR*, PackLookupFunction) { return RESULT_FAIL; }
HRESULT C3DObject::LoadFromPacker(PackHandle*) { return RESULT_FAIL; }
HRESULT C3DObject::LoadFromPackerEx(PackHandle*, StaticLookupFunction) { return RESULT_FAIL; }
HRESULT C3DObject::LoadFromFile(const WCHAR*, const WCHAR*) { return RESULT_FAIL; }
HRESULT C3DObject::LoadFromFileEx(const WCHAR*, const WCHAR*, StaticLookupFunction, PackLookupFunction) {
  return RESULT_FAIL;
}
HRESULT C3DObject::SaveToFile(const WCHAR*, DWORD) { return RESULT_FAIL; }
HRESULT C3DObject::LoadFromRaw(C3DObjectRaw*, StaticLookupFunction, PackLookupFunction, const WCHAR*) {
  return RESULT_FAIL;
}
HRESULT C3DObject::SaveToRaw(C3DObjectRaw*, DWORD) { return RESULT_FAIL; }

HRESULT C3DObject::CreatePrimitive(UINT, void*) { return RESULT_FAIL; }
HRESULT C3DObject::MergeObjects(C3DObject**, UINT, const WCHAR*) { return RESULT_FAIL; }
HRESULT C3DObject::CreateNormalsLines(C3DObject**, UINT, float, DWORD) { return RESULT_FAIL; }
HRESULT C3DObject::BuildTextureAtlas(const WCHAR*, const WCHAR*, const void*, UINT, UINT) { return RESULT_FAIL; }

HRESULT C3DObject::RecordStates() { return RESULT_FAIL; }
void C3DObject::ApplyStates() {}

// The bounds calls fail without writing their outputs, so the result has to be tested before the
// corners are used.
HRESULT C3DObject::GetBoundingBox(Vector3*, Vector3*, BYTE) { return RESULT_FAIL; }
HRESULT C3DObject::GetGroupBoundingBox(UINT, Vector3*, Vector3*, BYTE) { return RESULT_FAIL; }
HRESULT C3DObject::GetTexCoordBounds(Vector2*, Vector2*) { return RESULT_FAIL; }
HRESULT C3DObject::GetGroupTexCoordBounds(UINT, Vector2*, Vector2*) { return RESULT_FAIL; }
HRESULT C3DObject::GetTexCoord2Bounds(Vector2*, Vector2*) { return RESULT_FAIL; }
HRESULT C3DObject::GetGroupTexCoord2Bounds(UINT, Vector2*, Vector2*) { return RESULT_FAIL; }
// 0 is also what C3DMath::RayTriangle answers for a miss.
float C3DObject::IntersectRay(const Vector3*, const Vector3*, INT*) { return 0.0f; }

HRESULT C3DObject::OnResetDevice(DWORD) { return RESULT_OK; }
HRESULT C3DObject::OnLostDevice(DWORD) { return RESULT_OK; }

void C3DObject::TransformChanged() {}
void C3DObject::Spare8(DWORD_PTR) {}
void C3DObject::Spare9() {}
void C3DObject::Spare10(DWORD_PTR) {}
void C3DObject::Spare11(DWORD_PTR) {}
void C3DObject::Spare12(DWORD_PTR, DWORD_PTR) {}
void C3DObject::Spare13() {}

UINT C3DObject::FillIndices() { return m_pIndexInUse ? m_pIndexInUse->FillIndices() : 0; }

UINT C3DObject::FillIndexRange(UINT first, UINT count) {
  // Without an index object the answer is still the position after the range, 9 for first 6 and
  // count 3, so a caller chaining ranges keeps advancing.
  return m_pIndexInUse ? m_pIndexInUse->FillIndexRange(first, count) : first + count;
}

void C3DObject::SetGroup(UINT group, INT firstVertex, INT vertexCount, INT firstIndex, INT indexCount,
                         INT primitiveCount, INT type, INT cull, INT id) {
  if (m_pIndexInUse)
    m_pIndexInUse->SetGroup(group, firstVertex, vertexCount, firstIndex, indexCount, primitiveCount, type, cull, id);
}

// Points into the table, so it holds only until the next Create or Release. Group 2 starts at
// float 34.
const float* C3DObject::GetMaterial(UINT group) const {
  if (!m_pMaterials || group >= m_groupCount) return nullptr;
  return &m_pMaterials[size_t(group) * kMaterialFloats];
}

// The source must hold 17 floats; a null source or a group outside the table is ignored.
void C3DObject::SetMaterial(UINT group, const float* material) {
  if (!m_pMaterials || !material || group >= m_groupCount) return;
  for (int k = 0; k < kMaterialFloats; ++k) m_pMaterials[size_t(group) * kMaterialFloats + k] = material[k];
}

C3DTexture* C3DObject::GetStageTexture(UINT group, UINT stage) const {
  if (!m_pTextures || group >= m_groupCount || stage >= kStagesPerGroup) return nullptr;
  // Stages of a group lie side by side: group 3, stage 1 is slot 7. No use is added for the
  // caller.
  return m_pTextures[size_t(group) * kStagesPerGroup + stage];
}

void C3DObject::ForgetTexture(const C3DTexture* texture) {
  if (!m_pTextures || !texture) return;
  // The slots are emptied without ReleaseRef because the texture itself is going away. The search
  // runs to the end, as one texture may fill several stages.
  for (size_t i = 0; i < size_t(m_groupCount) * kStagesPerGroup; ++i)
    if (m_pTextures[i] == texture) m_pTextures[i] = nullptr;
}

void C3DObject::GiveBackTextures() {
  if (!m_pTextures) return;
  for (UINT g = 0; g < m_groupCount; ++g)
    for (UINT s = 0; s < kStagesPerGroup; ++s) {
      size_t slot = size_t(g) * kStagesPerGroup + s;
      if (!m_pTextures[slot]) continue;
      // An override that gives the use back must also null the slot; otherwise the check below
      // would release the same use a second time.
      ReleaseTexture(g, s);
      // A kind without slot operations of its own leaves the stage filled: its use goes back here.
      if (C3DTexture* texture = m_pTextures[slot]) {
        texture->ReleaseRef();
        m_pTextures[slot] = nullptr;
      }
    }
}
