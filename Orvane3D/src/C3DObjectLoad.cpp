// Loading a mesh from memory, a pack entry or a file through the raw mesh record, saving it back,
// and the geometric queries: position and texture-coordinate bounds and the ray pick.
#include <cfloat>
#include <new>

#include "C3DObjectPrivate.h"
#include "C3DObjectRaw.h"
#include "C3DTexture.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// Render options that decide the cull mode of every loaded group, and those that allow textures.
constexpr DWORD kOptionCullNone = 0x40;
constexpr DWORD kOptionCullClockwise = 0x80;
constexpr DWORD kOptionCullCounterClockwise = 0x100;
constexpr DWORD kOptionTextures = 0x800 | 0x1000;

// A raw record object for one load or save: released and deleted however the operation ends.
class RawRecord {
 public:
  explicit RawRecord(WorldData* worldData) : m_raw(new (std::nothrow) C3DObjectRaw(worldData)) {
    if (!m_raw && worldData) worldData->lastResult = RESULT_OUT_OF_MEMORY;
  }
  // The pointer is null when the constructor ran out of memory, which is also why callers test Get
  // before they use it.
  ~RawRecord() {
    if (!m_raw) return;
    m_raw->Release();
    delete m_raw;
  }
  RawRecord(const RawRecord&) = delete;
  RawRecord& operator=(const RawRecord&) = delete;

  C3DObjectRaw* Get() const { return m_raw; }

 private:
  C3DObjectRaw* m_raw;
};

// Bounds start inverted so that the first vertex visited sets both corners; max starts at the
// smallest positive float, which is what an object without vertices reports.
constexpr float kBoundsStartMin = FLT_MAX;
constexpr float kBoundsStartMax = FLT_MIN;

// The step through BYTE keeps characters above 0x7F from being sign-extended: 0xE9 becomes 0x00E9,
// not 0xFFE9. The loop stops one short of the capacity, so the closing zero fits as long as
// capacity is at least 1.
void Widen(const char* name, WCHAR* out, size_t capacity) {
  size_t i = 0;
  for (; i + 1 < capacity && i < kRawNameSize && name[i]; ++i) out[i] = WCHAR(BYTE(name[i]));
  out[i] = 0;
}

}  // namespace

// ---- loading ----

HRESULT C3DObjectPrivate::FinishLoad(C3DObjectRaw* raw, StaticLookupFunction staticLookup,
                                     PackLookupFunction packLookup, const WCHAR* prefix, const WCHAR* keptName) {
  HRESULT hr = LoadFromRaw(raw, staticLookup, packLookup, prefix);
  // A load with missing textures keeps the old name: the mesh is not what the name promises.
  if (hr < 0 || !keptName) return hr;
  // Copied before the old name is freed, so that a failed allocation leaves m_name valid, though
  // the mesh already holds the new data.
  WCHAR* copy = StrDup(keptName);
  if (!copy) return RESULT_OUT_OF_MEMORY;
  ENGINE_FREE(m_name);
  m_name = copy;
  return RESULT_OK;
}

HRESULT C3DObjectPrivate::LoadAddress(const void* address, DWORD size, const WCHAR* name,
                                      StaticLookupFunction staticLookup, PackLookupFunction packLookup) {
  RawRecord raw(m_pWorldData);
  if (!raw.Get()) return RESULT_OUT_OF_MEMORY;
  HRESULT hr = raw.Get()->LoadFromAddress(address, size, name);
  // A source that cannot be read ends here, with the mesh still as it was.
  if (hr < 0) return hr;
  return FinishLoad(raw.Get(), staticLookup, packLookup, nullptr, name);
}

HRESULT C3DObjectPrivate::LoadPacker(PackHandle* entry, StaticLookupFunction staticLookup,
                                     PackLookupFunction packLookup) {
  if (!entry) return RESULT_FAIL;
  // The entry is most often the world's own pack, which the texture lookups move on to other
  // entries: its name is taken before they run.
  WCHAR name[MAX_PATH];
  StrCopy(name, MAX_PATH, entry->entryName);
  RawRecord raw(m_pWorldData);
  if (!raw.Get()) return RESULT_OUT_OF_MEMORY;
  HRESULT hr = raw.Get()->LoadFromPacker(entry);
  if (hr < 0) return hr;
  return FinishLoad(raw.Get(), staticLookup, packLookup, nullptr, name);
}

HRESULT C3DObjectPrivate::LoadFromAddress(const void* address, DWORD size, const WCHAR* name) {
  // LoadGroupTexture takes the first source that is not null, so passing one lookup and null for
  // the other settles where the textures come from.
  return LoadAddress(address, size, name, m_pWorldData ? m_pWorldData->staticLookup : nullptr, nullptr);
}

HRESULT C3DObjectPrivate::LoadFromAddressEx(const void* address, DWORD size, const WCHAR* name,
                                            PackLookupFunction packLookup) {
  return LoadAddress(address, size, name, nullptr, packLookup);
}

HRESULT C3DObjectPrivate::LoadFromPacker(PackHandle* entry) {
  return LoadPacker(entry, nullptr, m_pWorldData ? m_pWorldData->packLookup : nullptr);
}

HRESULT C3DObjectPrivate::LoadFromPackerEx(PackHandle* entry, StaticLookupFunction staticLookup) {
  return LoadPacker(entry, staticLookup, nullptr);
}

HRESULT C3DObjectPrivate::LoadFromFile(const WCHAR* path, const WCHAR* prefix) {
  // With no lookups the prefix is the one texture source; if it is null too, a group that needs a
  // texture makes the load answer a failure with the geometry in place.
  return LoadFromFileEx(path, prefix, nullptr, nullptr);
}

HRESULT C3DObjectPrivate::LoadFromFileEx(const WCHAR* path, const WCHAR* prefix, StaticLookupFunction staticLookup,
                                         PackLookupFunction packLookup) {
  if (!path) return RESULT_FAIL;
  RawRecord raw(m_pWorldData);
  if (!raw.Get()) return RESULT_OUT_OF_MEMORY;
  HRESULT hr = raw.Get()->LoadFromFile(path);
  if (hr < 0) return hr;
  return FinishLoad(raw.Get(), staticLookup, packLookup, prefix, WorldResourceName(m_pWorldData, path));
}

// Fetches a group's stage-0 texture from one source: files under the prefix, else the static
// lookup, else the pack lookup. A failure there is not tried again with the next source; it is
// logged, put in the world's error text and answered as RESULT_MISSING_FILE. The world has to
// exist, which LoadFromRaw checks before the call.
HRESULT C3DObjectPrivate::LoadGroupTexture(UINT group, const char* name, DWORD flags, DWORD format,
                                           StaticLookupFunction staticLookup, PackLookupFunction packLookup,
                                           const WCHAR* prefix) {
  WCHAR wide[kRawNameSize];
  Widen(name, wide, kRawNameSize);
  // What a failure reports: the full path of a file source, else the name the lookup was asked for.
  WCHAR missing[2 * kWorldPathLength];
  constexpr size_t kMissingCapacity = sizeof missing / sizeof missing[0];
  const WCHAR* logText;
  HRESULT hr;
  if (prefix) {
    logText = u"# C3DObject::LoadFromRaw LoadOneTextureFromFile failed! \"%s\"\n";
    bool fits = StrLenW(prefix) + StrLenW(wide) < kMissingCapacity;
    FormatString(missing, kMissingCapacity, u"%s%s", prefix, wide);
    // A path too long for the buffer is reported cut but never loaded cut.
    hr = fits ? LoadOneTextureFromFile(flags, format, missing, INT(group), 0) : RESULT_FAIL;
  } else if (staticLookup) {
    logText = u"# C3DObject::LoadFromRaw MakeOneTextureFromAddress failed! \"%s\"\n";
    StrCopy(missing, kMissingCapacity, wide);
    // The result record belongs to the world and is reused from group to group, so its address and
    // size are used at once, before another lookup can replace them.
    StaticLookupResult* found = &m_pWorldData->staticLookupResult;
    hr = staticLookup(wide, found);
    if (hr >= 0) hr = MakeOneTextureFromAddress(flags, format, found->address, found->size, INT(group), 0, wide);
  } else if (packLookup) {
    logText = u"# C3DObject::LoadFromRaw LoadOneTextureFromPacker failed! \"%s\"\n";
    StrCopy(missing, kMissingCapacity, wide);
    PackHandle* pack = &m_pWorldData->mainPack;
    hr = packLookup(wide, pack);
    if (hr >= 0) hr = LoadOneTextureFromPacker(flags, format, pack, INT(group), 0);
  } else {
    return RESULT_FAIL;
  }
  if (hr >= 0) return RESULT_OK;
  LogMessage(m_pWorldData->logPath, 0, logText, missing);
  FormatString(m_pWorldData->errorText, kWorldPathLength, u"Missing file: %s", missing);
  m_pWorldData->lastResult = RESULT_MISSING_FILE;
  return RESULT_MISSING_FILE;
}

// Sizes the mesh first, then writes indices and vertices, then each group's record, material and
// texture. The geometry does not depend on the textures, so a missing one changes the answer but
// not the rest of the mesh.
HRESULT C3DObjectPrivate::LoadFromRaw(C3DObjectRaw* raw, StaticLookupFunction staticLookup,
                                      PackLookupFunction packLookup, const WCHAR* prefix) {
  const C3DObjectRawData* d = raw ? raw->GetData() : nullptr;
  // A record that names vertices or indices it does not hold is refused before the mesh changes.
  if (!d || C3DObjectRaw::CheckRecord(d) < 0) return RESULT_FAIL;
  if (Create(d->groupCount, d->vertexCount, d->indexCount) < 0) return RESULT_FAIL;
  Lock();
  for (UINT i = 0; i < d->indexCount; ++i) SetIndex(i, d->indices[i]);
  for (UINT i = 0; i < d->vertexCount; ++i) {
    const float* p = &d->positions[size_t(i) * 3];
    const float* t = &d->texCoords[size_t(i) * 2];
    const float* n = &d->normals[size_t(i) * 3];
    SetVertex(i, p[0], p[1], p[2], d->colors[i], t[0], t[1], n[0], n[1], n[2], d->speculars[i]);
  }
  HRESULT result = RESULT_OK;
  for (UINT g = 0; g < d->groupCount; ++g) {
    const GroupRecord& r = d->groups[g];
    INT cull = r.cullMode;
    // The first option that matches wins and replaces the stored mode: 0x180 holds both the
    // clockwise and the counter-clockwise bit and gives 1. With none of the three the record's own
    // mode stays.
    if (m_renderOptions & kOptionCullNone)
      cull = 0;
    else if (m_renderOptions & kOptionCullClockwise)
      cull = 1;
    else if (m_renderOptions & kOptionCullCounterClockwise)
      cull = 2;
    SetGroup(g, r.firstVertex, r.vertexCount, r.firstIndex, r.indexCount, r.primitiveCount, r.primitiveType, cull,
             r.id);
    SetMaterial(g, &d->materials[size_t(g) * kRawMaterialFloats]);
    const char* name = d->textureNames[g];
    if (!name[0] || !(m_renderOptions & kOptionTextures) || !m_pWorldData) continue;
    HRESULT hr = LoadGroupTexture(g, name, d->textureFlags[g], d->textureFormats[g], staticLookup, packLookup, prefix);
    // The loop goes on, so the other groups still get their textures; of several failures the last
    // is answered.
    if (hr < 0) result = hr;
  }
  Unlock(1);
  return result;
}

// ---- saving ----

HRESULT C3DObjectPrivate::SaveToFile(const WCHAR* path, DWORD flags) {
  if (!m_pIndexInUse) return RESULT_FAIL;
  RawRecord raw(m_pWorldData);
  if (!raw.Get()) return RESULT_OUT_OF_MEMORY;
  // SaveToRaw has unlocked the mesh again by the time it returns, so its lock is not held while
  // the file is written.
  HRESULT hr = SaveToRaw(raw.Get(), flags);
  if (hr < 0) return hr;
  return raw.Get()->SaveToFile(path, flags);
}

// The reverse of LoadFromRaw, into a record sized from the present counts. The group records are
// copied whole, so the file gets the cull modes and ids the mesh holds now.
HRESULT C3DObjectPrivate::SaveToRaw(C3DObjectRaw* raw, DWORD) {
  if (!raw || !m_pIndexInUse) return RESULT_FAIL;
  Lock();
  UINT indexCount = m_pIndexInUse->GetIndexCount();
  if (raw->Create(m_groupCount, m_vertexCount, indexCount) < 0 || !raw->GetData()) {
    // The lock is already held, so this early way out has to give it back too.
    Unlock(1);
    return RESULT_FAIL;
  }
  C3DObjectRawData* d = raw->GetData();
  // This is the index kind, 1 for 16-bit and 2 for 32-bit, not a size in bytes.
  d->indexWidth = UINT(m_pIndexInUse->GetType());
  for (UINT i = 0; i < indexCount; ++i) d->indices[i] = DWORD(GetIndex(i));
  for (UINT i = 0; i < m_vertexCount; ++i) {
    Vector3 p = {0.0f, 0.0f, 0.0f};
    Vector3 n = {0.0f, 0.0f, 0.0f};
    Vector2 t = {0.0f, 0.0f};
    DWORD color = 0;
    DWORD specular = 0;
    GetVertex(i, &p, &color, &t, &n, &specular);
    float* position = &d->positions[size_t(i) * 3];
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    d->colors[i] = color;
    d->speculars[i] = specular;
    d->texCoords[size_t(i) * 2] = t.x;
    d->texCoords[size_t(i) * 2 + 1] = t.y;
    float* normal = &d->normals[size_t(i) * 3];
    normal[0] = n.x;
    normal[1] = n.y;
    normal[2] = n.z;
  }
  for (UINT g = 0; g < m_groupCount; ++g) {
    if (const GroupRecord* r = m_pIndexInUse->GetGroupRecord(g)) d->groups[g] = *r;
    if (const float* material = GetMaterial(g)) {
      for (int k = 0; k < kRawMaterialFloats; ++k) d->materials[size_t(g) * kRawMaterialFloats + k] = material[k];
    }
    C3DTexture* texture = GetTexture(g, 0);
    // Only stage 0 is read here; textures on other stages are not saved.
    if (!texture) continue;
    if (texture->GetName()) WideToNarrow(texture->GetName(), d->textureNames[g], kRawNameSize);
    d->textureFlags[g] = texture->GetFlags();
    d->textureFormats[g] = texture->GetFormat();
  }
  Unlock(1);
  return RESULT_OK;
}

// ---- bounds ----

const GroupRecord* C3DObjectPrivate::RecordOfGroup(UINT group) const {
  // A group's id names the record whose ranges it uses: group 5 with id 2 takes its vertices and
  // indices from record 2. The step is made once, so the id inside record 2 plays no part.
  const GroupRecord* r = GroupAt(group);
  if (!r || r->id < 0) return nullptr;
  return GroupAt(UINT(r->id));
}

// Finds the smallest and largest value per axis, over the whole vertex array when group is null,
// else over the vertices its indices name. The caller holds the lock and gives room for three
// floats for positions and two for texture coordinates.
void C3DObjectPrivate::BoundsOf(const GroupRecord* group, BoundsMember member, float* min, float* max) {
  int dims = member == BoundsMember::Position ? 3 : 2;
  for (int a = 0; a < dims; ++a) {
    min[a] = kBoundsStartMin;
    max[a] = kBoundsStartMax;
  }
  bool first = true;
  auto visit = [&](UINT i) {
    float v[3];
    if (member == BoundsMember::Position) {
      Vector3 p;
      GetPosition(&p, i);
      v[0] = p.x;
      v[1] = p.y;
      v[2] = p.z;
    } else {
      Vector2 t;
      if (member == BoundsMember::TexCoord2)
        GetTexCoord2(&t, i);
      else
        GetTexCoord(&t, i);
      v[0] = t.x;
      v[1] = t.y;
    }
    for (int a = 0; a < dims; ++a) {
      // Without the first flag a mesh that lies wholly below zero would keep the start value as
      // its maximum: for x of -5 and -3 that gives FLT_MIN instead of -3.
      if (first || v[a] < min[a]) min[a] = v[a];
      if (first || v[a] > max[a]) max[a] = v[a];
    }
    first = false;
  };
  if (!group) {
    for (UINT i = 0; i < m_vertexCount; ++i) visit(i);
    return;
  }
  // Worked in 64 bits because the sum can pass the INT range, as 2000000000 + 1000000000 does. A
  // negative start is lifted to 0 but the end is not moved, so a first index of -2 with 5 indices
  // reads positions 0 to 2.
  int64_t end = int64_t(group->firstIndex) + group->indexCount;
  for (int64_t k = group->firstIndex < 0 ? 0 : group->firstIndex; k < end && k <= int64_t(UINT32_MAX); ++k) {
    INT value = GetIndex(UINT(k));
    int64_t v = int64_t(value) + group->firstVertex;
    // An index that leads outside the mesh has no position to count.
    if (value < 0 || v < 0 || v >= int64_t(m_vertexCount)) continue;
    visit(UINT(v));
  }
}

HRESULT C3DObjectPrivate::PositionBounds(const GroupRecord* group, Vector3* min, Vector3* max, BYTE transformed) {
  if (!min || !max) return RESULT_FAIL;
  Lock();
  float lo[3];
  float hi[3];
  BoundsOf(group, BoundsMember::Position, lo, hi);
  MakeVector3(min, lo[0], lo[1], lo[2]);
  MakeVector3(max, hi[0], hi[1], hi[2]);
  // The matrix is applied to the two finished corners, not to the vertices; without a matrix the
  // plain bounds stored above stand.
  if (transformed && m_pMatrix) {
    const C3DMath* math = WorldMath(m_pWorldData);
    math->TransformCoordXYZ(min, lo[0], lo[1], lo[2], m_pMatrix);
    math->TransformCoordXYZ(max, hi[0], hi[1], hi[2], m_pMatrix);
  }
  return Unlock(0);
}

HRESULT C3DObjectPrivate::TexCoordBounds(const GroupRecord* group, BoundsMember member, Vector2* min, Vector2* max) {
  if (!min || !max) return RESULT_FAIL;
  Lock();
  float lo[2];
  float hi[2];
  BoundsOf(group, member, lo, hi);
  min->x = lo[0];
  min->y = lo[1];
  max->x = hi[0];
  max->y = hi[1];
  // The answer is Unlock's own, so a group that names no vertex is not reported as a failure here;
  // BuildTextureAtlas recognises one by min.x lying above max.x.
  return Unlock(0);
}

HRESULT C3DObjectPrivate::GetBoundingBox(Vector3* min, Vector3* max, BYTE transformed) {
  return PositionBounds(nullptr, min, max, transformed);
}

// A group outside the table has no vertices: it answers the start values and 0x80000001.
HRESULT C3DObjectPrivate::GetGroupBoundingBox(UINT group, Vector3* min, Vector3* max, BYTE transformed) {
  const GroupRecord* r = RecordOfGroup(group);
  if (r) return PositionBounds(r, min, max, transformed);
  if (min) MakeVector3(min, kBoundsStartMin, kBoundsStartMin, kBoundsStartMin);
  if (max) MakeVector3(max, kBoundsStartMax, kBoundsStartMax, kBoundsStartMax);
  return RESULT_FAIL;
}

HRESULT C3DObjectPrivate::GetTexCoordBounds(Vector2* min, Vector2* max) {
  return TexCoordBounds(nullptr, BoundsMember::TexCoord, min, max);
}

HRESULT C3DObjectPrivate::GetTexCoord2Bounds(Vector2* min, Vector2* max) {
  return TexCoordBounds(nullptr, BoundsMember::TexCoord2, min, max);
}

HRESULT C3DObjectPrivate::GroupTexCoordBounds(UINT group, BoundsMember member, Vector2* min, Vector2* max) {
  const GroupRecord* r = RecordOfGroup(group);
  if (r) return TexCoordBounds(r, member, min, max);
  if (min) min->x = min->y = kBoundsStartMin;
  if (max) max->x = max->y = kBoundsStartMax;
  return RESULT_FAIL;
}

HRESULT C3DObjectPrivate::GetGroupTexCoordBounds(UINT group, Vector2* min, Vector2* max) {
  return GroupTexCoordBounds(group, BoundsMember::TexCoord, min, max);
}

HRESULT C3DObjectPrivate::GetGroupTexCoord2Bounds(UINT group, Vector2* min, Vector2* max) {
  return GroupTexCoordBounds(group, BoundsMember::TexCoord2, min, max);
}

// ---- picking ----

Vector3 C3DObjectPrivate::PlacedPosition(UINT vertex) {
  Vector3 p;
  GetPosition(&p, vertex);
  // The vertices are brought to the ray, not the ray to the mesh, so IntersectRay needs its two
  // points in the space this matrix leads to.
  if (m_pMatrix) WorldMath(m_pWorldData)->TransformCoordXYZ(&p, p.x, p.y, p.z, m_pMatrix);
  return p;
}

// The ray is anchored at end and points away from start, so a hit on the way from start shows as a
// negative answer of RayTriangle: with start at z 0, end at z 10 and a triangle at z 4, the
// distance along d is -6. The remembered triangle is tried first, then the groups in order. The
// first hit found ends the search; it is not compared with later ones for the nearest.
float C3DObjectPrivate::IntersectRay(const Vector3* start, const Vector3* end, INT* cache) {
  if (!start || !end) return 0.0f;
  const C3DMath* math = WorldMath(m_pWorldData);
  Lock();
  Vector3 d = {end->x - start->x, end->y - start->y, end->z - start->z};
  math->Normalize(&d, &d);
  float last = 0.0f;
  // The cache holds the three vertices of the last hit, with -1 in front when empty, so the caller
  // has to set that before the first call. The numbers are checked again because the mesh may have
  // shrunk since they were stored.
  if (cache && cache[0] != -1) {
    bool inMesh = true;
    for (int k = 0; k < 3; ++k)
      if (cache[k] < 0 || UINT(cache[k]) >= m_vertexCount) inMesh = false;
    if (inMesh) {
      Vector3 a = PlacedPosition(UINT(cache[0]));
      Vector3 b = PlacedPosition(UINT(cache[1]));
      Vector3 c = PlacedPosition(UINT(cache[2]));
      last = math->RayTriangle(end, &d, &a, &b, &c, nullptr, nullptr);
      if (last < 0.0f) {
        Unlock(0);
        return last;
      }
    }
    // Emptied on a miss, so that a scan without a hit does not leave the old triangle behind.
    cache[0] = -1;
  }
  for (UINT g = 0; g < m_groupCount; ++g) {
    const GroupRecord* own = GroupAt(g);
    // The group's own record decides whether it is tested, while the range to scan comes from the
    // record its id names.
    if (!own || own->primitiveType != PRIMITIVE_TRIANGLE_LIST) continue;
    const GroupRecord* r = RecordOfGroup(g);
    if (!r) continue;
    // Scanned as a list in steps of three: only whole triangles inside the mesh are tested.
    GroupRecord scan = *r;
    // That named record may be of another type; setting the type on the copy leaves the shared
    // record untouched.
    scan.primitiveType = PRIMITIVE_TRIANGLE_LIST;
    TriangleWalk walk(this, &scan);
    UINT v[3];
    UINT values[3];
    while (walk.Next(v, values)) {
      Vector3 a = PlacedPosition(v[0]);
      Vector3 b = PlacedPosition(v[1]);
      Vector3 c = PlacedPosition(v[2]);
      last = math->RayTriangle(end, &d, &a, &b, &c, nullptr, nullptr);
      if (last < 0.0f) {
        if (cache) {
          // These are mesh-wide vertex numbers, so the next call can test the triangle without
          // knowing its group.
          for (int k = 0; k < 3; ++k) cache[k] = INT(v[k]);
        }
        Unlock(0);
        return last;
      }
    }
  }
  Unlock(0);
  // No hit: this is the last tested triangle's answer, or 0 when none was tested. Callers have to
  // go by the sign, not the value.
  return last;
}
