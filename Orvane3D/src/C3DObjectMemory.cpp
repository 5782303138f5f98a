/*
 * Keeps a mesh's vertices as one byte array in host memory and reaches each member through byte
 * offsets looked up by vertex kind. Create makes the array, and the setters and getters turn a
 * vertex number and an offset into an address through Member. Member answers null for whatever is
 * not stored, and the Put and Take helpers turn that null into a dropped write or a zero read, so
 * the accessors need no tests of their own. The array pointer and m_storedVertices change
 * together, because the count is what guards the pointer.
 */
#include "C3DObjectMemory.h"

#include <cstring>

#include "C3DEngine.h"
#include "C3DView.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// Each offset is the sum of the sizes before it. In the first row three position floats end at 12,
// three normal floats at 24, two colour words at 32 and one coordinate pair at 40, which is the
// stride.
const VertexLayout kLayouts[] = {
    // kind, stride, position, normal, colour, specular, first set, second set
    {kObjectVertexLit, 40, 0, 12, 24, 28, 32, -1},
    {kObjectVertexTwoTexture, 48, 0, 12, 24, 28, 32, 40},
    {kObjectVertexPointSprite, 16, 0, -1, 12, -1, -1, -1},
    {kObjectVertexScreen, 24, 0, -1, 12, -1, 16, -1},
};

// An unknown kind has no members: it cannot be created and every access misses.
const VertexLayout kNoLayout = {0, 0, -1, -1, -1, -1, -1, -1};

// Copies bytes instead of casting the address, so a member needs no particular alignment in the
// array.
void PutFloats(BYTE* at, const float* values, size_t count) {
  if (at) std::memcpy(at, values, count * sizeof(float));
}

void PutWord(BYTE* at, DWORD value) {
  if (at) std::memcpy(at, &value, sizeof value);
}

// Missing members read as zeros.
void TakeFloats(const BYTE* at, float* values, size_t count) {
  if (at)
    std::memcpy(values, at, count * sizeof(float));
  else
    for (size_t k = 0; k < count; ++k) values[k] = 0.0f;
}

DWORD TakeWord(const BYTE* at) {
  DWORD value = 0;
  if (at) std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

const VertexLayout* GetVertexLayout(DWORD vertexKind) {
  for (const VertexLayout& layout : kLayouts)
    if (layout.kind == vertexKind) return &layout;
  return nullptr;
}

C3DObjectMemory::C3DObjectMemory(WorldData* worldData, DWORD vertexKind)
    : C3DObjectPrivate(worldData), m_pLayout(GetVertexLayout(vertexKind)) {
  if (!m_pLayout) m_pLayout = &kNoLayout;
}

C3DObjectMemory::~C3DObjectMemory() { FreeVertices(); }

void C3DObjectMemory::FreeVertices() {
  ENGINE_FREE(m_pVertices);
  m_pVertices = nullptr;
  // With a count of zero Member rejects every vertex number, so the null pointer is never used for
  // an address.
  m_storedVertices = 0;
}

BYTE* C3DObjectMemory::Member(UINT i, INT offset) const {
  if (offset < 0 || i >= m_storedVertices) return nullptr;
  // For the normal of vertex 3 in the lit layout this is 3 * 40 + 12 = byte 132. The product is
  // formed in size_t so that a large vertex number is not cut to 32 bits on a 64-bit build.
  return m_pVertices + size_t(i) * m_pLayout->stride + size_t(offset);
}

HRESULT C3DObjectMemory::Release() {
  FreeVertices();
  return C3DObjectPrivate::Release();
}

HRESULT C3DObjectMemory::BeginTransform() {
  if (GetVertexKind() != kObjectVertexScreen) return C3DObjectPrivate::BeginTransform();
  C3DEngine* engine = WorldEngine(m_pWorldData);
  // Without an engine or a view no camera is applied, and the call still succeeds.
  if (engine && engine->GetView()) engine->GetView()->ApplyProjection();
  return RESULT_OK;
}

void* C3DObjectMemory::GetVertexBuffer(BYTE* stride) {
  if (stride) *stride = m_pLayout->stride;
  // This is the live array, not a copy: the pointer is valid until the next Create or Release, and
  // null before the first successful Create.
  return m_pVertices;
}

HRESULT C3DObjectMemory::Create(UINT groupCount, UINT vertexCount, UINT indexCount) {
  // The old vertices go before anything can fail, so a failed Create leaves a mesh without
  // vertices.
  FreeVertices();
  // Kind 0 marks the layout that stands in for an unknown kind; its stride of 0 could not size an
  // array.
  if (!m_pLayout->kind) return RESULT_FAIL;
  if (C3DObjectPrivate::Create(groupCount, vertexCount, indexCount) < 0) return RESULT_FAIL;
  // At least one vertex is allocated, so that an empty mesh still gets an array and null can only
  // mean a failed allocation.
  m_pVertices = static_cast<BYTE*>(ENGINE_CALLOC(vertexCount ? vertexCount : 1, m_pLayout->stride));
  if (!m_pVertices) {
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  m_storedVertices = vertexCount;
  return RESULT_OK;
}

void C3DObjectMemory::SetVertex(UINT i, float x, float y, float z, DWORD color, float u, float v, float nx, float ny,
                                float nz, DWORD specular) {
  if (i >= m_storedVertices) return;
  SetPosition(i, x, y, z);
  SetNormal(i, nx, ny, nz);
  SetVertexColor(i, color);
  SetVertexSpecular(i, specular);
  SetTexCoord(i, u, v);
  // In layouts without a second set the offset is -1 and this write is dropped.
  SetTexCoord2(i, u, v);
}

void C3DObjectMemory::SetPosition(UINT i, float x, float y, float z) {
  const float values[3] = {x, y, z};
  PutFloats(Member(i, m_pLayout->position), values, 3);
}

void C3DObjectMemory::SetTexCoord(UINT i, float u, float v) {
  const float values[2] = {u, v};
  PutFloats(Member(i, m_pLayout->texCoord), values, 2);
}

void C3DObjectMemory::SetTexCoord2(UINT i, float u, float v) {
  const float values[2] = {u, v};
  PutFloats(Member(i, m_pLayout->texCoord2), values, 2);
}

void C3DObjectMemory::SetNormal(UINT i, float nx, float ny, float nz) {
  const float values[3] = {nx, ny, nz};
  PutFloats(Member(i, m_pLayout->normal), values, 3);
}

void C3DObjectMemory::SetVertexColor(UINT i, DWORD argb) {
  PutWord(Member(i, m_pLayout->color), argb);
}

void C3DObjectMemory::SetVertexSpecular(UINT i, DWORD argb) {
  PutWord(Member(i, m_pLayout->specular), argb);
}

void C3DObjectMemory::GetVertex(UINT i, Vector3* position, DWORD* color, Vector2* texCoord, Vector3* normal,
                                DWORD* specular) {
  // An output whose member the kind lacks keeps the caller's value, whereas GetPosition and the
  // other single getters would write zeros. Callers that want a default must set it beforehand, as
  // MergeObjects does.
  if (position && m_pLayout->position >= 0) GetPosition(position, i);
  if (color && m_pLayout->color >= 0) *color = GetVertexColor(i);
  if (texCoord && m_pLayout->texCoord >= 0) GetTexCoord(texCoord, i);
  if (normal && m_pLayout->normal >= 0) GetNormal(normal, i);
  if (specular && m_pLayout->specular >= 0) *specular = GetVertexSpecular(i);
}

Vector3* C3DObjectMemory::TakeTriple(Vector3* out, UINT i, INT offset) const {
  float values[3];
  TakeFloats(Member(i, offset), values, 3);
  return MakeVector3(out, values[0], values[1], values[2]);
}

Vector2* C3DObjectMemory::TakePair(Vector2* out, UINT i, INT offset) const {
  float values[2];
  TakeFloats(Member(i, offset), values, 2);
  // The output is written without a null test, so callers must pass a real vector.
  out->x = values[0];
  out->y = values[1];
  return out;
}

Vector3* C3DObjectMemory::GetPosition(Vector3* out, UINT i) { return TakeTriple(out, i, m_pLayout->position); }
Vector2* C3DObjectMemory::GetTexCoord(Vector2* out, UINT i) { return TakePair(out, i, m_pLayout->texCoord); }
Vector2* C3DObjectMemory::GetTexCoord2(Vector2* out, UINT i) { return TakePair(out, i, m_pLayout->texCoord2); }
Vector3* C3DObjectMemory::GetNormal(Vector3* out, UINT i) { return TakeTriple(out, i, m_pLayout->normal); }
DWORD C3DObjectMemory::GetVertexColor(UINT i) { return TakeWord(Member(i, m_pLayout->color)); }
DWORD C3DObjectMemory::GetVertexSpecular(UINT i) { return TakeWord(Member(i, m_pLayout->specular)); }

HRESULT C3DObjectMemory::Unlock(BYTE commit) {
  // The result is kept before the index object is unlocked, whose own result is dropped.
  HRESULT r = C3DObjectPrivate::Unlock(commit);
  if (m_pIndexInUse) m_pIndexInUse->Unlock(commit);
  return r;
}

HRESULT C3DObjectMemory::RecordStates() { return RESULT_OK; }
