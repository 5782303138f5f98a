/*
 * Builds shadow volumes on the CPU for a table of casters. Init makes the table, SetCaster gives
 * an entry its object and point buffers, and Build refills those buffers from the object's current
 * geometry and the world's first light. For each group, BuildGroup collects the outline of the
 * triangles that face the light, then turns each outline edge into side and cap triangles.
 * SetCaster has to follow Init, since Init replaces the whole table and drops the earlier casters.
 */
#include "C3DStencilShadow.h"

#include "C3DObject.h"
#include "C3DObjectPrivate.h"
#include "CParameters.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr float kLargestFloat = 3.4028235e38f;
constexpr UINT kPointsPerVertex = 200;

// Zeroing the capacity together with the pointers matters: AppendTriangle then finds no room and
// writes nothing.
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

// The new table is allocated before the old one is released, so running out of memory leaves the
// previous casters usable. The zero-filled entries have no object, and Build skips them.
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
    // Bounds this wide leave finite points unchanged by the clamp until SetCaster supplies tighter
    // ones.
    m_pCasters[i].upperBound = {kLargestFloat, kLargestFloat, kLargestFloat};
    m_pCasters[i].lowerBound = {-kLargestFloat, -kLargestFloat, -kLargestFloat};
  }
  return RESULT_OK;
}

// Only the point buffers go; the casters keep their objects. A later Build produces no points
// until SetCaster allocates buffers again.
HRESULT C3DStencilShadow::Free() {
  for (UINT i = 0; i < m_casterCount; ++i) FreeVolumes(&m_pCasters[i]);
  return RESULT_OK;
}

// A null bound keeps the one already stored. A null object empties the entry. If memory runs out,
// the object stays set but the capacity is 0, so Build adds nothing for it.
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
  // The budget is 200 points per object vertex, separately for sides and caps: an 8-vertex object
  // gets 1600 points in each buffer.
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

// An edge seen twice, in either direction, cancels out, so what remains is the outline. Triangles
// 0,1,2 and 2,1,3 first store 0-1, 1-2 and 2-0; then 2-1 removes 1-2, and 1-3 and 3-2 join,
// leaving four edges. Removal moves the last edge into the gap, so the order is not kept.
void C3DStencilShadow::ToggleEdge(ShadowEdge* edges, UINT* count, UINT capacity, UINT a, UINT b) {
  for (UINT i = 0; i < *count; ++i) {
    if ((edges[i].a == a && edges[i].b == b) || (edges[i].a == b && edges[i].b == a)) {
      edges[i] = edges[--*count];
      return;
    }
  }
  if (*count < capacity) edges[(*count)++] = {a, b};
}

namespace {

Vector3 WorldPoint(const C3DMath* math, C3DObject* object, UINT vertex, const Matrix4* transform) {
  Vector3 p, out;
  object->GetPosition(&p, vertex);
  math->TransformCoordXYZ(&out, p.x, p.y, p.z, transform);
  return out;
}

// Appends one triangle when the array has room for it.
void AppendTriangle(Vector3* points, UINT* count, UINT capacity, const Vector3& a, const Vector3& b,
                    const Vector3& c) {
  // A triangle goes in whole or not at all, so the count stays a multiple of three. Testing the
  // count against the capacity first keeps the unsigned subtraction from wrapping.
  if (!points || *count > capacity || capacity - *count < 3) return;
  points[(*count)++] = a;
  points[(*count)++] = b;
  points[(*count)++] = c;
}

}  // namespace

// Appends to the caster's buffers, so the groups of one object add up; Build resets the counts
// beforehand. Other primitive types, empty groups and a failed edge allocation add nothing.
void C3DStencilShadow::BuildGroup(ShadowCaster* caster, const GroupRecord* group, const Matrix4* transform,
                                  const Vector3* light) {
  if (group->primitiveType != PRIMITIVE_TRIANGLE_LIST && group->primitiveType != PRIMITIVE_TRIANGLE_FAN) return;
  if (group->indexCount <= 0) return;
  const C3DMath* math = WorldMath(m_pWorldData);
  C3DObject* object = caster->object;
  // A list toggles three edges per three indices and a fan one per index past the second, so the
  // index count bounds the list.
  UINT capacity = UINT(group->indexCount);
  auto* edges = static_cast<ShadowEdge*>(ENGINE_ALLOC(size_t(capacity) * sizeof(ShadowEdge)));
  if (!edges) return;
  UINT count = 0;
  bool fan = group->primitiveType == PRIMITIVE_TRIANGLE_FAN;
  C3DObjectPrivate::TriangleWalk walk(object, group);
  UINT v[3], values[3];
  while (walk.Next(v, values)) {
    Vector3 p0 = WorldPoint(math, object, v[0], transform);
    Vector3 p1 = WorldPoint(math, object, v[1], transform);
    Vector3 p2 = WorldPoint(math, object, v[2], transform);
    Vector3 d21 = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    Vector3 d10 = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    Vector3 n;
    math->Cross(&n, &d21, &d10);
    // The normal comes from the transformed points, so the test follows the object's current
    // matrix. A result of exactly 0 counts as facing the light.
    if (math->Dot(&n, light) < 0.0f) continue;
    if (fan) {
      // Inner edges of a fan are shared by neighbouring triangles: only the rim counts.
      ToggleEdge(edges, &count, capacity, v[1], v[2]);
    } else {
      ToggleEdge(edges, &count, capacity, v[0], v[1]);
      ToggleEdge(edges, &count, capacity, v[1], v[2]);
      ToggleEdge(edges, &count, capacity, v[2], v[0]);
    }
  }

  // The four clamped points of edge e: its ends and their images swept away from the light.
  auto edgePoints = [&](UINT e, Vector3 out[4]) {
    out[0] = WorldPoint(math, object, edges[e].a, transform);
    out[1] = WorldPoint(math, object, edges[e].b, transform);
    // The light vector serves as a direction, and its length scales the sweep. With light 0,1,0
    // the point 2,3,4 moves to 2,-7,4 before clamping.
    out[2] = {out[0].x - 10.0f * light->x, out[0].y - 10.0f * light->y, out[0].z - 10.0f * light->z};
    out[3] = {out[1].x - 10.0f * light->x, out[1].y - 10.0f * light->y, out[1].z - 10.0f * light->z};
    for (int k = 0; k < 4; ++k) math->Clamp(&out[k], &caster->upperBound, &caster->lowerBound);
  };
  Vector3 nearCentre = {0, 0, 0}, farCentre = {0, 0, 0};
  // Each edge adds two points to each centre, so four edges give a share of 1/8. With no edges the
  // share is 0 and both loops below are skipped.
  float share = count ? 1.0f / float(2 * size_t(count)) : 0.0f;
  for (UINT e = 0; e < count; ++e) {
    Vector3 p[4];
    edgePoints(e, p);
    // Two triangles close the quad between the edge and its swept image, using six points per
    // edge.
    AppendTriangle(caster->sideVertices, &caster->sideVertexCount, caster->vertexCapacity, p[0], p[1], p[2]);
    AppendTriangle(caster->sideVertices, &caster->sideVertexCount, caster->vertexCapacity, p[1], p[3], p[2]);
    nearCentre = {nearCentre.x + (p[0].x + p[1].x) * share, nearCentre.y + (p[0].y + p[1].y) * share,
                  nearCentre.z + (p[0].z + p[1].z) * share};
    farCentre = {farCentre.x + (p[2].x + p[3].x) * share, farCentre.y + (p[2].y + p[3].y) * share,
                 farCentre.z + (p[2].z + p[3].z) * share};
  }
  // The caps need a second pass because each triangle fans out from a centre that is complete only
  // after all edges have been summed.
  for (UINT e = 0; e < count; ++e) {
    Vector3 p[4];
    edgePoints(e, p);
    AppendTriangle(caster->capVertices, &caster->capVertexCount, caster->vertexCapacity, nearCentre, p[0], p[1]);
    AppendTriangle(caster->capVertices, &caster->capVertexCount, caster->vertexCapacity, farCentre, p[2], p[3]);
  }
  ENGINE_FREE(edges);
}

void C3DStencilShadow::Build(UINT index) {
  if (index >= m_casterCount) return;
  ShadowCaster* caster = &m_pCasters[index];
  if (!caster->object) return;
  caster->sideVertexCount = 0;
  caster->capVertexCount = 0;
  C3DObject* object = caster->object;
  // The caster's matrix must be set before GetMatrix is read below. Without one, the object's own
  // matrix applies, or the identity if it has none.
  if (caster->transform) object->SetMatrixPointer(caster->transform);
  Matrix4 identity;
  const Matrix4* transform = object->GetMatrix();
  if (!transform) transform = WorldMath(m_pWorldData)->Identity(&identity);
  const float* position = m_pWorldData ? m_pWorldData->lights[0].position : nullptr;
  // Without a world the light is the zero vector: no triangle is rejected as facing away, and the
  // swept points coincide with the near ones.
  Vector3 light = position ? Vector3{position[0], position[1], position[2]} : Vector3{0, 0, 0};

  object->Lock();
  C3DObjectIndex* indices = object->GetObjectIndex();
  UINT groups = object->GetGroupCount();
  // The null test on the index sits in the loop condition so that Unlock still runs after Lock.
  for (UINT g = 0; indices && g < groups; ++g) {
    const GroupRecord* record = indices->GetGroupRecord(g);
    // The record names the group that holds the ranges; an id outside the table names nothing.
    if (!record || record->id < 0 || UINT(record->id) >= groups) continue;
    const GroupRecord* group = indices->GetGroupRecord(UINT(record->id));
    if (group) BuildGroup(caster, group, transform, &light);
  }
  object->Unlock(0);
}

void C3DStencilShadow::Render(UINT) {}
