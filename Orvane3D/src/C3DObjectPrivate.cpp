/*
 * Finishes an edited object: Unlock rebuilds the vertex normals if a flag asks for it, then
 * records the states on commit. Both normal builders read their triangles through TriangleWalk,
 * which turns strips, lists and fans into checked vertex triples. They add up face normals in the
 * vertices themselves, so the old normals must be cleared first. The smooth builder then gives
 * vertices of a group that share a position one common normal, using a scratch table sized by
 * CoincidentRange.
 */
#include "C3DObjectPrivate.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"

namespace {

// Keeps point and line groups out of the table sizing and the smoothing; TriangleWalk counts no
// triangles for them either.
bool HasTriangles(const GroupRecord* group) {
  return group->primitiveType == PRIMITIVE_TRIANGLE_STRIP || group->primitiveType == PRIMITIVE_TRIANGLE_LIST ||
         group->primitiveType == PRIMITIVE_TRIANGLE_FAN;
}

Vector3 Scaled(const Vector3& v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }

Vector3 Divided(const Vector3& v, float divisor) { return {v.x / divisor, v.y / divisor, v.z / divisor}; }

Vector3 Sum(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

C3DObjectPrivate::C3DObjectPrivate(WorldData* worldData) : C3DObject(worldData) {}

C3DObjectPrivate::~C3DObjectPrivate() = default;

// A normal flag is a request for one rebuild and is cleared once served; smooth wins if both are
// set. Screen and point sprite vertices skip the step, and their flags stay as they are.
HRESULT C3DObjectPrivate::Unlock(BYTE commit) {
  if (!(m_kindFlags & (kObjectVertexScreen | kObjectVertexPointSprite))) {
    if (m_kindFlags & kObjectSmoothNormals)
      ComputeNormals();
    else if (m_kindFlags & kObjectFlatNormals)
      ComputeFlatNormals();
    m_kindFlags &= ~(kObjectSmoothNormals | kObjectFlatNormals);
  }
  return commit ? RecordStates() : RESULT_OK;
}

// ---- TriangleWalk ----

C3DObjectPrivate::TriangleWalk::TriangleWalk(C3DObject* object, const GroupRecord* group)
    : m_object(object), m_group() {
  if (!object || !group) return;
  m_group = *group;
  int64_t indices = group->indexCount;
  switch (group->primitiveType) {
    case PRIMITIVE_TRIANGLE_STRIP: {
      // A strip is limited by its indices and by its primitive count: ten indices hold eight
      // triangles, but a count of 2 walks only two. Lists and fans go by their indices alone.
      int64_t held = indices >= 3 ? indices - 2 : 0;
      int64_t asked = group->primitiveCount;
      m_count = asked < 0 ? 0 : (asked > held ? held : asked);
      break;
    }
    case PRIMITIVE_TRIANGLE_LIST:
      m_count = indices >= 3 ? indices / 3 : 0;
      break;
    case PRIMITIVE_TRIANGLE_FAN:
      m_count = indices >= 3 ? indices - 2 : 0;
      break;
    default:
      m_count = 0;
      break;
  }
}

// Turns a place in the index list into a vertex. value is the index as stored, relative to the
// group, and vertex adds the group's first vertex: index 2 in a group starting at 12 gives vertex
// 14. Because value is also kept below the vertex count, ComputeNormals can use it as a subscript.
bool C3DObjectPrivate::TriangleWalk::Corner(int64_t position, UINT* vertex, UINT* value) {
  if (position < 0 || position > int64_t(UINT32_MAX)) return false;
  INT index = m_object->GetIndex(UINT(position));
  int64_t vertices = m_object->GetVertexCount();
  if (index < 0 || index >= vertices) return false;
  int64_t v = int64_t(index) + m_group.firstVertex;
  if (v < 0 || v >= vertices) return false;
  *vertex = UINT(v);
  *value = UINT(index);
  return true;
}

// Skips any triangle with a corner out of range and goes on to the next one. After false, the two
// arrays may hold leftovers of a skipped triangle.
bool C3DObjectPrivate::TriangleWalk::Next(UINT vertices[3], UINT values[3]) {
  while (m_next < m_count) {
    int64_t k = m_next++;
    int64_t first = m_group.firstIndex;
    int64_t p[3];
    if (m_group.primitiveType == PRIMITIVE_TRIANGLE_STRIP) {
      // Odd triangles of a strip run the other way round: exchanging two corners keeps them facing
      // the same side as the even ones.
      p[0] = (k & 1) ? first + k + 1 : first + k;
      // With first = 0, triangle 1 reads positions 2, 1, 3.
      p[1] = (k & 1) ? first + k : first + k + 1;
      p[2] = first + k + 2;
    } else if (m_group.primitiveType == PRIMITIVE_TRIANGLE_LIST) {
      p[0] = first + 3 * k;
      p[1] = p[0] + 1;
      p[2] = p[0] + 2;
    } else {
      p[0] = first;
      p[1] = first + k + 1;
      p[2] = first + k + 2;
    }
    if (Corner(p[0], &vertices[0], &values[0]) && Corner(p[1], &vertices[1], &values[1]) &&
        Corner(p[2], &vertices[2], &values[2]))
      return true;
  }
  return false;
}

// ---- Normals ----

Vector3 C3DObjectPrivate::FaceNormal(const UINT vertices[3]) {
  const C3DMath* math = WorldMath(m_pWorldData);
  Vector3 a, b, c;
  GetPosition(&a, vertices[0]);
  GetPosition(&b, vertices[1]);
  GetPosition(&c, vertices[2]);
  // Both edges point towards a, so the two reversals cancel in the cross product and the corner
  // order alone picks the side.
  Vector3 ab = {a.x - b.x, a.y - b.y, a.z - b.z};
  Vector3 ac = {a.x - c.x, a.y - c.y, a.z - c.z};
  Vector3 n;
  math->Cross(&n, &ab, &ac);
  math->Normalize(&n, &n);
  return n;
}

void C3DObjectPrivate::ClearNormals() {
  for (UINT i = 0; i < m_vertexCount; ++i) SetNormal(i, 0.0f, 0.0f, 0.0f);
}

// Normalises after every face, so a vertex used by one triangle holds that face's normal, while a
// shared one blends its faces with later ones weighing more.
void C3DObjectPrivate::ComputeFlatNormals() {
  const C3DMath* math = WorldMath(m_pWorldData);
  ClearNormals();
  for (UINT g = 0; g < m_groupCount; ++g) {
    const GroupRecord* group = GroupAt(g);
    if (!group) continue;
    TriangleWalk walk(this, group);
    UINT v[3], values[3];
    while (walk.Next(v, values)) {
      Vector3 n = FaceNormal(v);
      for (UINT corner : v) {
        Vector3 normal;
        GetNormal(&normal, corner);
        normal = Sum(normal, n);
        math->Normalize(&normal, &normal);
        SetNormal(corner, normal.x, normal.y, normal.z);
      }
    }
  }
}

void C3DObjectPrivate::ComputeNormals() {
  const C3DMath* math = WorldMath(m_pWorldData);
  // One table sized for the largest group serves all groups in turn.
  UINT largestGroup = 0;
  for (UINT g = 0; g < m_groupCount; ++g) {
    const GroupRecord* group = GroupAt(g);
    if (!group || !HasTriangles(group)) continue;
    UINT range = CoincidentRange(group);
    if (range > largestGroup) largestGroup = range;
  }
  // Both tables are made before any normal changes, so that without them the old normals stay.
  auto* uses = static_cast<uint32_t*>(ENGINE_CALLOC(m_vertexCount ? m_vertexCount : 1, sizeof(uint32_t)));
  auto* classes = static_cast<CoincidentEntry*>(
      ENGINE_ALLOC(size_t(largestGroup ? largestGroup : 1) * sizeof(CoincidentEntry)));
  if (!uses || !classes) {
    ENGINE_FREE(uses);
    ENGINE_FREE(classes);
    return;
  }
  ClearNormals();
  for (UINT g = 0; g < m_groupCount; ++g) {
    const GroupRecord* group = GroupAt(g);
    if (!group || !HasTriangles(group)) continue;
    UINT v[3], values[3];
    {
      TriangleWalk walk(this, group);
      // Counts by the stored index, so the tally belongs to this group alone and must be zero when
      // the group starts.
      while (walk.Next(v, values))
        for (UINT value : values) ++uses[value];
    }
    {
      // Each face scales the whole running sum again, so a vertex's earlier faces weigh less.
      TriangleWalk walk(this, group);
      while (walk.Next(v, values)) {
        Vector3 n = FaceNormal(v);
        for (int c = 0; c < 3; ++c) {
          Vector3 normal;
          GetNormal(&normal, v[c]);
          // For a vertex used by two faces, the first leaves n1 / 2 and the second n1 / 4 + n2 /
          // 2.
          normal = Scaled(Sum(normal, n), 1.0f / float(uses[values[c]]));
          SetNormal(v[c], normal.x, normal.y, normal.z);
        }
      }
    }
    {
      // The counters are cleared as the walk passes, ready for the next group.
      TriangleWalk walk(this, group);
      while (walk.Next(v, values)) {
        for (int c = 0; c < 3; ++c) {
          uses[values[c]] = 0;
          Vector3 normal;
          GetNormal(&normal, v[c]);
          math->Normalize(&normal, &normal);
          SetNormal(v[c], normal.x, normal.y, normal.z);
        }
      }
    }
    // Runs after the normals have been brought to unit length, so that each vertex counts equally
    // in the mean.
    SmoothCoincident(group, classes);
  }
  ENGINE_FREE(uses);
  ENGINE_FREE(classes);
}

// Clips the group to the vertices that exist: first vertex 20 and count 10 in an object of 24 give
// 4. The upper limit keeps every position within the signed leader field.
UINT C3DObjectPrivate::CoincidentRange(const GroupRecord* group) const {
  if (!group || group->firstVertex < 0 || UINT(group->firstVertex) >= m_vertexCount || group->vertexCount <= 0)
    return 0;
  UINT inside = m_vertexCount - UINT(group->firstVertex);
  UINT range = UINT(group->vertexCount) < inside ? UINT(group->vertexCount) : inside;
  return range > UINT(INT32_MAX) ? UINT(INT32_MAX) : range;
}

void C3DObjectPrivate::SmoothCoincidentNormals(const GroupRecord* group) {
  UINT range = CoincidentRange(group);
  if (!range) return;
  auto* classes = static_cast<CoincidentEntry*>(ENGINE_ALLOC(size_t(range) * sizeof(CoincidentEntry)));
  if (!classes) return;
  SmoothCoincident(group, classes);
  ENGINE_FREE(classes);
}

// The table must hold at least CoincidentRange(group) entries. A leader is the first vertex at a
// position and its size counts the whole class; members keep size -1.
void C3DObjectPrivate::SmoothCoincident(const GroupRecord* group, CoincidentEntry* table) {
  const C3DMath* math = WorldMath(m_pWorldData);
  UINT count = CoincidentRange(group);
  if (!count) return;
  UINT first = UINT(group->firstVertex);
  for (UINT i = 0; i < count; ++i) {
    table[i].leader = -1;
    table[i].size = -1;
    GetPosition(&table[i].position, first + i);
  }
  for (UINT i = 0; i < count; ++i) {
    if (table[i].leader != -1) continue;
    table[i].leader = int32_t(i);
    table[i].size = 1;
    const Vector3& p = table[i].position;
    for (UINT j = i + 1; j < count; ++j) {
      const Vector3& q = table[j].position;
      // Positions must match exactly, without a tolerance. The pairwise search grows with the
      // square of the group's vertex count.
      if (table[j].leader == -1 && q.x == p.x && q.y == p.y && q.z == p.z) {
        table[j].leader = int32_t(i);
        ++table[i].size;
      }
    }
  }
  // Leaders come before their members, so each leader ends holding the mean of its class.
  for (UINT i = 0; i < count; ++i) {
    Vector3 normal;
    GetNormal(&normal, first + i);
    if (table[i].size > 1) {
      normal = Divided(normal, float(table[i].size));
      SetNormal(first + i, normal.x, normal.y, normal.z);
    } else if (table[i].leader != int32_t(i)) {
      UINT leader = UINT(table[i].leader);
      Vector3 sum;
      GetNormal(&sum, first + leader);
      sum = Sum(sum, Divided(normal, float(table[leader].size)));
      SetNormal(first + leader, sum.x, sum.y, sum.z);
    }
  }
  // A leader is normalised before its members copy it, again because it comes first. Vertices
  // alone at their position are left unchanged.
  for (UINT i = 0; i < count; ++i) {
    Vector3 normal;
    if (table[i].size > 1) {
      GetNormal(&normal, first + i);
      math->Normalize(&normal, &normal);
      SetNormal(first + i, normal.x, normal.y, normal.z);
    } else if (table[i].leader != int32_t(i)) {
      GetNormal(&normal, first + UINT(table[i].leader));
      SetNormal(first + i, normal.x, normal.y, normal.z);
    }
  }
}
