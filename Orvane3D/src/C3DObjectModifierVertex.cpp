/*
 * Animates the vertices of one mesh group from keys that hold corner data for each triangle. Apply
 * advances playback, checks the group against the target's index and vertex counts, then walks the
 * group's triangles and passes each corner to WriteCorner, which the position and texture kinds
 * implement differently. Each key owns a separately allocated block of triangle records, so
 * loading, adopting and freeing a table all rely on FreeKeyTable releasing both levels. The stream
 * format stores one triangle count for the whole table, although every key in memory has its own.
 */
#include "C3DObjectModifierVertex.h"

#include <cfloat>
#include <cmath>

#include "C3DObject.h"
#include "CStream.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

// cornerFloats counts the floats of all three corners together, 9 for positions and 6 for texture
// coordinates; triangleSize also includes the unused word.
C3DObjectModifierVertex::C3DObjectModifierVertex(WorldData* worldData, INT kind, UINT cornerFloats,
                                                 size_t triangleSize)
    : C3DObjectModifier(worldData, kind, sizeof(ModifierKeyTriangles)),
      m_cornerFloats(cornerFloats),
      m_triangleSize(triangleSize) {}

// Free has to run here, because a virtual call from the base destructor would no longer reach this
// class's override.
C3DObjectModifierVertex::~C3DObjectModifierVertex() { Free(); }

HRESULT C3DObjectModifierVertex::Free() {
  if (m_pKeys) FreeKeyTable(m_pKeys, m_keyCount);
  // Clearing the pointer and the count makes a second Free harmless, so the destructor may follow
  // an explicit call.
  m_pKeys = nullptr;
  m_keyCount = 0;
  return RESULT_OK;
}

void C3DObjectModifierVertex::FreeKeyTable(BYTE* keys, UINT keyCount) {
  auto* table = reinterpret_cast<ModifierKeyTriangles*>(keys);
  for (UINT i = 0; i < keyCount; ++i) {
    // A key without triangles, or one that a failed ReadKeys had not reached, has a null pointer.
    if (table[i].triangles) ENGINE_FREE(table[i].triangles);
  }
  ENGINE_FREE(keys);
}

// Only the pointer is stored, so the table now belongs to the modifier and the caller must not
// free it.
HRESULT C3DObjectModifierVertex::TakeKeys(void* keys, UINT) {
  m_pKeys = static_cast<BYTE*>(keys);
  return RESULT_OK;
}

// A position record is 40 bytes, so the corners of triangle 2 start at byte 84.
const float* C3DObjectModifierVertex::Corners(const ModifierKeyTriangles& key, UINT t) const {
  // Every triangle record starts with one unused word, then its corner floats.
  return reinterpret_cast<const float*>(static_cast<const BYTE*>(key.triangles) + t * m_triangleSize +
                                        sizeof(DWORD));
}

HRESULT C3DObjectModifierVertex::ReadKeys(CStream* stream, UINT keyCount, long long bytesLeft, BYTE** keys) {
  DWORD triangles;
  if (!stream->Read(&triangles, 4, 1)) return RESULT_FAIL;
  bytesLeft -= 4;
  // Computed in 64 bits so that a huge triangle count cannot wrap: 10 position triangles need 4 +
  // 10 * 9 * 4 = 364 bytes a key.
  unsigned long long keyBytes = 4 + static_cast<unsigned long long>(triangles) * m_cornerFloats * 4;
  if (!BytesFit(keyCount, keyBytes, bytesLeft)) return RESULT_FAIL;
  // The table must start zeroed, since the failure paths below free all keyCount keys, including
  // those not yet filled.
  auto* table = static_cast<ModifierKeyTriangles*>(ENGINE_CALLOC(keyCount, sizeof(ModifierKeyTriangles)));
  if (!table) return OutOfMemory();
  for (UINT i = 0; i < keyCount; ++i) {
    ModifierKeyTriangles& key = table[i];
    key.triangleCount = triangles;
    bool ok = ReadDuration(stream, &key.duration);
    if (ok && triangles > 0) {
      key.triangles = ENGINE_ALLOC(triangles * m_triangleSize);
      if (!key.triangles) {
        FreeKeyTable(reinterpret_cast<BYTE*>(table), keyCount);
        return OutOfMemory();
      }
      // Records are read one at a time because the stream lacks the unused word that leads each of
      // them in memory.
      for (UINT t = 0; t < triangles && ok; ++t) {
        ok = stream->Read(const_cast<float*>(Corners(key, t)), 4, m_cornerFloats);
      }
    }
    if (!ok) {
      FreeKeyTable(reinterpret_cast<BYTE*>(table), keyCount);
      return RESULT_FAIL;
    }
  }
  *keys = reinterpret_cast<BYTE*>(table);
  return RESULT_OK;
}

// Keys with differing triangle counts are refused because the single count in the stream could not
// describe them.
bool C3DObjectModifierVertex::CanSave() const {
  const ModifierKeyTriangles* keys = Keys();
  if (!keys || m_keyCount == 0 || keys[0].triangleCount == 0) return false;
  for (UINT i = 0; i < m_keyCount; ++i) {
    if (keys[i].triangleCount != keys[0].triangleCount || !keys[i].triangles) return false;
  }
  return true;
}

bool C3DObjectModifierVertex::WriteKeys(CStream* stream) {
  const ModifierKeyTriangles* keys = Keys();
  // Reads the first key unchecked, so CanSave must have accepted the table beforehand.
  DWORD triangles = keys[0].triangleCount;
  if (!stream->Write(&triangles, 4, 1)) return false;
  for (UINT i = 0; i < m_keyCount; ++i) {
    if (!stream->Write(&keys[i].duration, 4, 1)) return false;
    for (UINT t = 0; t < triangles; ++t) {
      if (!stream->Write(Corners(keys[i], t), 4, m_cornerFloats)) return false;
    }
  }
  return true;
}

HRESULT C3DObjectModifierVertex::Apply() {
  float p = Advance();
  // At a fraction of exactly 0 nothing is written and the vertices keep their present values.
  if (p == 0.0f || !m_pTarget || !m_pKeys || m_keyCount == 0) return RESULT_OK;
  C3DObject* target = m_pTarget;
  C3DObjectIndex* index = target->GetObjectIndex();
  if (!index || m_group >= target->GetGroupCount() || m_group >= index->GetGroupCount()) return RESULT_OK;
  GroupRecord group = {};
  target->GetGroupRecord(m_group, &group);
  if (group.firstVertex < 0 || group.vertexCount < 0 || group.firstIndex < 0 || group.indexCount < 0) {
    return RESULT_OK;
  }
  // The sums are 64-bit, so a large start plus a large count cannot wrap around and pass the range
  // check.
  unsigned long long indexEnd = static_cast<unsigned long long>(group.firstIndex) + UINT(group.indexCount);
  unsigned long long vertexEnd = static_cast<unsigned long long>(group.firstVertex) + UINT(group.vertexCount);
  if (indexEnd > index->GetIndexCount() || vertexEnd > target->GetVertexCount()) return RESULT_OK;

  UINT a, b;
  InterpolationKeys(&a, &b);
  const ModifierKeyTriangles& from = Keys()[a];
  const ModifierKeyTriangles& to = Keys()[b];
  // The two keys may differ in length, so the loop stops at the shorter one and at the whole
  // triangles in the group; 10 indices allow 3.
  UINT triangles = from.triangleCount < to.triangleCount ? from.triangleCount : to.triangleCount;
  if (!from.triangles || !to.triangles) return RESULT_OK;
  UINT groupTriangles = UINT(group.indexCount) / 3;
  if (triangles > groupTriangles) triangles = groupTriangles;

  // Every early return lies above this point, so each Lock is matched by the Unlock below.
  target->Lock();
  for (UINT t = 0; t < triangles; ++t) {
    const float* cornersFrom = Corners(from, t);
    const float* cornersTo = Corners(to, t);
    UINT floatsPerCorner = m_cornerFloats / 3;
    for (UINT k = 0; k < 3; ++k) {
      // Indices count from the group's first vertex: with firstVertex 100 and vertexCount 8, index
      // 5 writes vertex 105 and index 8 is skipped. A vertex shared by several corners keeps the
      // last one written.
      INT value = target->GetIndex(UINT(group.firstIndex) + 3 * t + k);
      if (value < 0 || value >= group.vertexCount) continue;
      WriteCorner(target, UINT(group.firstVertex + value), cornersFrom + k * floatsPerCorner,
                  cornersTo + k * floatsPerCorner, p);
    }
  }
  target->Unlock(1);
  return RESULT_OK;
}

C3DObjectModifierVertexPosition::C3DObjectModifierVertexPosition(WorldData* worldData)
    : C3DObjectModifierVertex(worldData, MODIFIER_VERTEX_POSITION, 9, sizeof(ModifierTrianglePositions)) {}

void C3DObjectModifierVertexPosition::WriteCorner(C3DObject* target, UINT vertex, const float* from,
                                                  const float* to, float p) {
  target->SetPosition(vertex, from[0] + p * (to[0] - from[0]), from[1] + p * (to[1] - from[1]),
                      from[2] + p * (to[2] - from[2]));
}

C3DObjectModifierVertexTexture::C3DObjectModifierVertexTexture(WorldData* worldData)
    : C3DObjectModifierVertex(worldData, MODIFIER_VERTEX_TEXTURE, 6, sizeof(ModifierTriangleTexCoords)) {}

// Texture coordinates are not blended: the current key's u and v are written whatever the
// fraction, so they change in steps.
void C3DObjectModifierVertexTexture::WriteCorner(C3DObject* target, UINT vertex, const float* from, const float*,
                                                 float) {
  target->SetTexCoord(vertex, from[0], from[1]);
}

void C3DObjectModifierVertexTexture::AddKeyBounds(const ModifierKeyTriangles& key, Vector2* min, Vector2* max,
                                                  bool* first) const {
  if (!key.triangles) return;
  for (UINT t = 0; t < key.triangleCount; ++t) {
    const float* corners = Corners(key, t);
    for (UINT k = 0; k < 3; ++k) {
      float u = corners[2 * k], v = corners[2 * k + 1];
      // The first corner replaces both ends, so the starting values do not affect the result; the
      // caller's flag carries the range on from key to key.
      if (*first) {
        min->x = max->x = u;
        min->y = max->y = v;
        *first = false;
        continue;
      }
      if (u < min->x) min->x = u;
      if (v < min->y) min->y = v;
      if (u > max->x) max->x = u;
      if (v > max->y) max->y = v;
    }
  }
}

HRESULT C3DObjectModifierVertexTexture::GetTexCoordBounds(Vector2* min, Vector2* max) {
  if (!min || !max) return RESULT_FAIL;
  min->x = min->y = FLT_MAX;
  max->x = max->y = FLT_MIN;
  bool first = true;
  // Without any corners the call still succeeds, leaving min at FLT_MAX and max at FLT_MIN.
  for (UINT i = 0; m_pKeys && i < m_keyCount; ++i) AddKeyBounds(Keys()[i], min, max, &first);
  return RESULT_OK;
}

HRESULT C3DObjectModifierVertexTexture::GetKeyTexCoordBounds(UINT key, Vector2* min, Vector2* max) {
  if (!min || !max) return RESULT_FAIL;
  min->x = min->y = FLT_MAX;
  max->x = max->y = FLT_MIN;
  // A missing key fails after min and max have been overwritten, so the caller's earlier values
  // are lost.
  if (!m_pKeys || key >= m_keyCount) return RESULT_FAIL;
  bool first = true;
  AddKeyBounds(Keys()[key], min, max, &first);
  return RESULT_OK;
}
