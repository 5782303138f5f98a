// Merging meshes into one and the normal-line mesh of C3DObjectPrivate.
#include <cstdint>

#include "C3DObjectPrivate.h"
#include "C3DTexture.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"

namespace {

// Render options that force a cull mode: none, 2 (D3DCULL_CW) or 1 (D3DCULL_CCW), tested in
// that order.
constexpr DWORD kRenderCullNone = 0x40;
constexpr DWORD kRenderCullMode1 = 0x80;
constexpr DWORD kRenderCullMode2 = 0x100;

// Totals of a source list; false when the list cannot be read (a null list or entry, the target
// itself among the sources) or a total does not fit the group, vertex and index fields.
struct SourceTotals {
  uint64_t groups = 0;
  uint64_t vertices = 0;
  uint64_t indices = 0;
};

bool SumSources(const C3DObject* target, C3DObject** objects, UINT count, SourceTotals* totals) {
  if (count && !objects) return false;
  for (UINT i = 0; i < count; ++i) {
    C3DObject* source = objects[i];
    // The target is emptied before the sources are read: it cannot be one of them.
    if (!source || source == target) return false;
    totals->groups += source->GetGroupCount();
    totals->vertices += source->GetVertexCount();
    totals->indices += source->GetObjectIndex() ? source->GetObjectIndex()->GetIndexCount() : 0;
  }
  // Group records keep first vertices and first indices as signed 32-bit words.
  return totals->groups <= INT32_MAX && totals->vertices <= INT32_MAX && totals->indices <= INT32_MAX;
}

// The matrix that places the source; identity for one that has none in use.
const Matrix4* SourceMatrix(const WorldData* worldData, C3DObject* source, Matrix4* identity) {
  if (const Matrix4* m = source->GetMatrix()) return m;
  return WorldMath(worldData)->Identity(identity);
}

// Visits every vertex of the sources in order with its position placed by its source's matrix.
// Each source is locked for its walk and unlocked without commit, so that a normal rebuild it
// asked for runs first.
template <class Visit>
void ForEachPlacedVertex(const WorldData* worldData, C3DObject** objects, UINT count, Visit visit) {
  for (UINT s = 0; s < count; ++s) {
    C3DObject* source = objects[s];
    source->Lock();
    Matrix4 identity;
    const Matrix4* matrix = SourceMatrix(worldData, source, &identity);
    for (UINT v = 0; v < source->GetVertexCount(); ++v) {
      Vector3 p, placed;
      source->GetPosition(&p, v);
      WorldMath(worldData)->TransformCoordXYZ(&placed, p.x, p.y, p.z, matrix);
      visit(source, v, placed);
    }
    source->Unlock(0);
  }
}

}  // namespace

INT C3DObjectPrivate::ForcedCullMode(DWORD renderOptions, INT otherwise) {
  if (renderOptions & kRenderCullNone) return 0;
  if (renderOptions & kRenderCullMode2) return 2;
  if (renderOptions & kRenderCullMode1) return 1;
  return otherwise;
}

HRESULT C3DObjectPrivate::MergeObjects(C3DObject** objects, UINT count, const WCHAR* prefix) {
  SourceTotals totals;
  if (!SumSources(this, objects, count, &totals)) return RESULT_FAIL;
  if (Release() < 0) return RESULT_FAIL;
  m_kindFlags &= ~(kObjectFlatNormals | kObjectSmoothNormals);
  if (Create(UINT(totals.groups), UINT(totals.vertices), UINT(totals.indices)) < 0) return RESULT_FAIL;
  Lock();

  UINT next = 0;
  for (UINT s = 0; s < count; ++s) {
    C3DObject* source = objects[s];
    source->Lock();
    UINT indices = source->GetObjectIndex() ? source->GetObjectIndex()->GetIndexCount() : 0;
    for (UINT k = 0; k < indices; ++k) SetIndex(next++, DWORD(source->GetIndex(k)));
    source->Unlock(0);
  }

  next = 0;
  ForEachPlacedVertex(m_pWorldData, objects, count, [&](C3DObject* source, UINT v, const Vector3& p) {
    // What the source's kind does not store stays zero.
    Vector3 position = {0, 0, 0}, normal = {0, 0, 0};
    Vector2 texCoord = {0, 0};
    DWORD color = 0, specular = 0;
    source->GetVertex(v, &position, &color, &texCoord, &normal, &specular);
    SetVertex(next++, p.x, p.y, p.z, color, texCoord.x, texCoord.y, normal.x, normal.y, normal.z, specular);
  });

  HRESULT result = RESULT_OK;
  UINT group = 0;
  int64_t vertexOffset = 0, indexOffset = 0;
  for (UINT s = 0; s < count; ++s) {
    C3DObject* source = objects[s];
    for (UINT g = 0; g < source->GetGroupCount(); ++g, ++group) {
      GroupRecord r = {};
      source->GetGroupRecord(g, &r);
      SetGroup(group, INT(r.firstVertex + vertexOffset), r.vertexCount, INT(r.firstIndex + indexOffset),
               r.indexCount, r.primitiveCount, r.primitiveType, ForcedCullMode(source->GetRenderOptions(), r.cullMode),
               -1);
      for (UINT stage = 0; stage < kStagesPerGroup; ++stage) {
        C3DTexture* texture = source->GetStageTexture(g, stage);
        if (!texture) continue;
        if (!prefix) {
          SetTexture(texture, group, stage);
          continue;
        }
        // A path that does not fit is a texture that cannot be loaded, not a shorter path.
        WCHAR path[kWorldPathLength];
        const WCHAR* name = texture->GetName() ? texture->GetName() : u"";
        if (StrLenW(prefix) + StrLenW(name) >= kWorldPathLength) {
          result = RESULT_FAIL;
          continue;
        }
        FormatString(path, kWorldPathLength, u"%s%s", prefix, name);
        if (LoadOneTextureFromFile(texture->GetFlags(), texture->GetFormat(), path, INT(group), stage) < 0)
          result = RESULT_FAIL;
      }
    }
    vertexOffset += source->GetVertexCount();
    indexOffset += source->GetObjectIndex() ? source->GetObjectIndex()->GetIndexCount() : 0;
  }
  Unlock(1);
  return result;
}

HRESULT C3DObjectPrivate::CreateNormalsLines(C3DObject** objects, UINT count, float length, DWORD color) {
  SourceTotals totals;
  if (!SumSources(this, objects, count, &totals) || 2 * totals.vertices > INT32_MAX) return RESULT_FAIL;
  UINT lineVertices = UINT(2 * totals.vertices);
  if (Release() < 0) return RESULT_FAIL;
  m_kindFlags &= ~(kObjectFlatNormals | kObjectSmoothNormals);
  if (Create(1, lineVertices, lineVertices) < 0) return RESULT_FAIL;
  Lock();
  FillIndices();
  UINT next = 0;
  ForEachPlacedVertex(m_pWorldData, objects, count, [&](C3DObject* source, UINT v, const Vector3& p) {
    Vector3 normal;
    source->GetNormal(&normal, v);
    // The normal is drawn as stored, not turned by the matrix.
    SetVertex(next++, p.x, p.y, p.z, color, 0, 0, 0, 0, 0, 0);
    SetVertex(next++, p.x + length * normal.x, p.y + length * normal.y, p.z + length * normal.z, color, 0, 0, 0, 0,
              0, 0);
  });
  SetGroup(0, 0, INT(lineVertices), 0, INT(lineVertices), INT(lineVertices / 2), PRIMITIVE_LINE_LIST, 0, -1);
  Unlock(1);
  return RESULT_OK;
}
