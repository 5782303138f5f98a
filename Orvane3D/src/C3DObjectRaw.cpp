/*
 * Builds, grows, checks and frees the in-memory mesh record, and picks a reader or the writer for
 * it by file extension. A record is built in a fixed order: AddGroups appends empty groups,
 * AddVertex fills them one after the other, and FinishGroups then works out ranges, primitive
 * counts and indices. The arrays may hold more room than the counts say, and the three capacity
 * members track that room. New records are allocated apart from the current one and taken over
 * only once complete, so a failed allocation leaves the current record in place.
 */
#include "C3DObjectRaw.h"

#include <cfloat>
#include <cstring>

#include "C3DObjectModifier.h"
#include "C3DObjectRawBuffer.h"
#include "CStreamFile.h"
#include "CStreamMemory.h"
#include "CStreamPacker.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldData.h"

// In the order of the header's layout: diffuse 1, 1, 1, 0, ambient 1, 1, 1, 1, specular 0, 0, 0,
// 1, emissive 0, 0, 0, 1 and power 20.
const float kDefaultRawMaterial[kRawMaterialFloats] = {1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 20};

namespace {

// The record's fields are 32-bit signed in the group table, so no count may pass this.
constexpr UINT kRecordCountLimit = 0x7FFFFFFF;

// Ignores case, so "A.3DX" matches ".3dx". A null name matches nothing, which lets the callers
// pass their argument on unchecked.
bool HasExtension(const WCHAR* name, const WCHAR* extension) {
  return name && StrCompareNoCase(GetFileExtension(name), extension) == 0;
}

// Grows *array to count entries of size bytes; false, with the old block kept, when memory runs out.
template <typename T>
bool GrowTo(T** array, size_t count, size_t size) {
  // The result goes to a local first: a failed realloc returns null but keeps the old block, and
  // *array must still point to it so that FreeRecord can release it.
  void* grown = ENGINE_REALLOC(*array, count * size);
  if (!grown) return false;
  *array = static_cast<T*>(grown);
  return true;
}

// The room to grow an array to so that it holds count entries: doubling from at least floor.
UINT GrownCapacity(UINT capacity, UINT floor, UINT count) {
  if (capacity < floor) capacity = floor;
  while (capacity < count) capacity = capacity > kRecordCountLimit / 2 ? kRecordCountLimit : capacity * 2;
  return capacity;
}

// Clears the whole slot before copying, so no bytes of a longer earlier name stay behind and the
// result always ends in a zero. A name of 300 characters keeps its first 259. The name must not
// point into the slot itself, because it would be erased before it is read.
void CopyName(RawName* slot, const char* name) {
  std::memset(*slot, 0, kRawNameSize);
  if (!name) return;
  size_t length = std::strlen(name);
  if (length >= kRawNameSize) length = kRawNameSize - 1;
  std::memcpy(*slot, name, length);
}

// These values reach the caller only when no vertex is added, as the first vertex replaces both
// corners.
void StartBounds(Vector3* min, Vector3* max) {
  min->x = min->y = min->z = FLT_MAX;
  max->x = max->y = max->z = FLT_MIN;
}

// The first point sets both corners outright. FLT_MIN is the smallest positive normal float, not
// the most negative one, so without this step a mesh lying wholly at negative coordinates would
// keep it as its maximum.
void AddBounds(const float* p, bool* first, Vector3* min, Vector3* max) {
  if (*first) {
    min->x = max->x = p[0];
    min->y = max->y = p[1];
    min->z = max->z = p[2];
    *first = false;
    return;
  }
  if (p[0] < min->x) min->x = p[0];
  if (p[1] < min->y) min->y = p[1];
  if (p[2] < min->z) min->z = p[2];
  if (p[0] > max->x) max->x = p[0];
  if (p[1] > max->y) max->y = p[1];
  if (p[2] > max->z) max->z = p[2];
}

}  // namespace

// Works out whole primitives and drops leftover indices: 5 indices give 3 triangles as a strip or
// fan, 7 give 2 as a triangle list, and 5 give 4 lines as a line strip. The result is clamped to
// what a signed count holds. For an unknown type *count is left untouched, which FinishGroups
// relies on.
bool PrimitiveCountFor(INT type, UINT indexCount, INT* count) {
  UINT m = indexCount;
  UINT n;
  switch (type) {
    case PRIMITIVE_TRIANGLE_STRIP:
    case PRIMITIVE_TRIANGLE_FAN: n = m < 3 ? 0 : m - 2; break;
    case PRIMITIVE_TRIANGLE_LIST: n = m < 3 ? 0 : m / 3; break;
    case PRIMITIVE_LINE_LIST: n = m / 2; break;
    case PRIMITIVE_LINE_STRIP: n = m < 2 ? 0 : m - 1; break;
    case PRIMITIVE_POINT_LIST: n = m; break;
    default: return false;
  }
  *count = INT(n > kRecordCountLimit ? kRecordCountLimit : n);
  return true;
}

C3DObjectRaw::C3DObjectRaw(WorldData* worldData) : m_pWorldData(worldData) {}

C3DObjectRaw::~C3DObjectRaw() { Release(); }

HRESULT C3DObjectRaw::OutOfMemory() {
  if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
  return RESULT_OUT_OF_MEMORY;
}

HRESULT C3DObjectRaw::AllocateRecord(UINT groupCount, UINT vertexCount, UINT indexCount, C3DObjectRawData** out,
                                     DWORD overwritten) {
  *out = nullptr;
  // Counts too large for the signed record fields are reported the same way as a failed
  // allocation.
  if (groupCount > kRecordCountLimit || vertexCount > kRecordCountLimit || indexCount > kRecordCountLimit) {
    return OutOfMemory();
  }
  // The zeroed record starts with null pointers, so FreeRecord can clean up after a failure at any
  // later step.
  auto* data = static_cast<C3DObjectRawData*>(ENGINE_CALLOC(1, sizeof(C3DObjectRawData)));
  if (!data) return OutOfMemory();
  data->indexCount = indexCount;
  data->vertexCount = vertexCount;
  data->groupCount = groupCount;
  bool ok = true;
  // Arrays that the caller fills whole need no zeroing first.
  auto array = [overwritten](DWORD section, size_t count, size_t size) {
    return (overwritten & section) ? ENGINE_ALLOC(count * size) : ENGINE_CALLOC(count, size);
  };
  if (indexCount > 0) ok = (data->indices = static_cast<DWORD*>(array(kRecordIndices, indexCount, 4))) != nullptr;
  if (ok && vertexCount > 0) {
    data->positions = static_cast<float*>(array(k3dxPosition, vertexCount, 12));
    data->colors = static_cast<DWORD*>(array(k3dxColor, vertexCount, 4));
    data->speculars = static_cast<DWORD*>(array(k3dxSpecular, vertexCount, 4));
    data->texCoords = static_cast<float*>(array(k3dxTexCoord, vertexCount, 8));
    data->normals = static_cast<float*>(array(k3dxNormal, vertexCount, 12));
    ok = data->positions && data->colors && data->speculars && data->texCoords && data->normals;
  }
  // The group arrays are zeroed whatever overwritten says; that mask covers only the indices and
  // the vertex arrays.
  if (ok && groupCount > 0) {
    data->groups = static_cast<GroupRecord*>(ENGINE_CALLOC(groupCount, sizeof(GroupRecord)));
    data->materials = static_cast<float*>(ENGINE_CALLOC(groupCount, kRawMaterialFloats * sizeof(float)));
    data->groupVectors = static_cast<float*>(ENGINE_CALLOC(groupCount, 12));
    data->groupNames = static_cast<RawName*>(ENGINE_CALLOC(groupCount, sizeof(RawName)));
    data->textureNames = static_cast<RawName*>(ENGINE_CALLOC(groupCount, sizeof(RawName)));
    data->textureFlags = static_cast<DWORD*>(ENGINE_CALLOC(groupCount, 4));
    data->textureFormats = static_cast<DWORD*>(ENGINE_CALLOC(groupCount, 4));
    ok = data->groups && data->materials && data->groupVectors && data->groupNames && data->textureNames &&
         data->textureFlags && data->textureFormats;
    for (UINT g = 0; ok && g < groupCount; ++g) {
      std::memcpy(data->materials + size_t(g) * kRawMaterialFloats, kDefaultRawMaterial, sizeof kDefaultRawMaterial);
    }
  }
  if (!ok) {
    FreeRecord(data);
    return OutOfMemory();
  }
  *out = data;
  return RESULT_OK;
}

void C3DObjectRaw::FreeRecord(C3DObjectRawData* data) {
  if (!data) return;
  // The modifier table goes first, while both it and the group count that gives its size can still
  // be read.
  if (data->modifiers) {
    FreeAnimationChannels(data->groupCount, data->modifiers);
    ENGINE_FREE(data->modifiers);
  }
  void* arrays[] = {data->indices,      data->positions,   data->colors,       data->speculars,
                    data->texCoords,    data->normals,     data->groups,       data->materials,
                    data->groupVectors, data->groupNames,  data->textureNames, data->textureFlags,
                    data->textureFormats};
  for (void* array : arrays) {
    if (array) ENGINE_FREE(array);
  }
  ENGINE_FREE(data);
}

// Takes ownership of data, which must not be the current record, since that one is freed first.
// The capacities start equal to the counts because a fresh record has no spare room.
void C3DObjectRaw::Adopt(C3DObjectRawData* data) {
  Release();
  m_pData = data;
  m_groupCapacity = data ? data->groupCount : 0;
  m_vertexCapacity = data ? data->vertexCount : 0;
  m_indexCapacity = data ? data->indexCount : 0;
}

HRESULT C3DObjectRaw::Create(UINT groupCount, UINT vertexCount, UINT indexCount) {
  C3DObjectRawData* data;
  // The new record is made before the old one is released, so on failure the old one stays usable.
  // For a moment both are in memory.
  HRESULT hr = AllocateRecord(groupCount, vertexCount, indexCount, &data);
  if (hr < 0) return hr;
  Adopt(data);
  return RESULT_OK;
}

HRESULT C3DObjectRaw::Release() {
  FreeRecord(m_pData);
  m_pData = nullptr;
  // The Reserve methods trust the capacities without looking at the arrays, so these must fall
  // back to 0 together with the record.
  m_groupCapacity = 0;
  m_vertexCapacity = 0;
  m_indexCapacity = 0;
  return RESULT_OK;
}

// Closes the stream on both paths, even when Open failed, and passes on the reader's result.
HRESULT C3DObjectRaw::ReadOpened(CStream* stream) {
  if (stream->Open() < 0) {
    stream->Close();
    return RESULT_FAIL;
  }
  HRESULT hr = Read3dx(stream);
  stream->Close();
  return hr;
}

// The name is used only for its extension; the data comes from address and size.
HRESULT C3DObjectRaw::LoadFromAddress(const void* address, DWORD size, const WCHAR* name) {
  if (!HasExtension(name, u".3dx")) return RESULT_FAIL;
  CStreamMemory stream(STREAM_READ, address, size);
  return ReadOpened(&stream);
}

HRESULT C3DObjectRaw::LoadFromPacker(PackHandle* pack) {
  if (!pack || !HasExtension(pack->entryName, u".3dx")) return RESULT_FAIL;
  CStreamPacker stream(STREAM_READ, pack);
  return ReadOpened(&stream);
}

HRESULT C3DObjectRaw::LoadFromFile(const WCHAR* path) {
  if (HasExtension(path, u".3ds")) return Import3ds(path);
  if (HasExtension(path, u".obj")) return ImportObj(path);
  if (!HasExtension(path, u".3dx")) return RESULT_FAIL;
  CStreamFile stream(STREAM_READ, path);
  return ReadOpened(&stream);
}

HRESULT C3DObjectRaw::SaveToFile(const WCHAR* path, DWORD sectionFlags) {
  // A .3ds path is refused like any other: this writer only knows .3dx, and the file is left alone.
  if (!HasExtension(path, u".3dx")) return RESULT_FAIL;
  // The whole image is made first, so that a failing modifier cannot leave half a file in place.
  C3DObjectRawBuffer image;
  HRESULT hr = Write3dx(&image, sectionFlags);
  if (hr < 0) return hr;
  CStreamFile stream(STREAM_WRITE, path);
  if (stream.Open() < 0) {
    stream.Close();
    return RESULT_FAIL;
  }
  bool written = stream.Write(image.Bytes(), 1, image.Size());
  // Close stands first in the condition so that it runs even after a failed write. Its own result
  // counts too, as a save is complete only when the closing succeeds.
  if (stream.Close() < 0 || !written) return RESULT_FAIL;
  return RESULT_OK;
}

// The capacity is raised only after the last array has grown. If one fails halfway, the earlier
// arrays are merely larger than recorded, and a later call can grow them again. New entries hold
// undefined bytes, which is why AddGroups sets each field itself.
HRESULT C3DObjectRaw::ReserveGroups(UINT count) {
  if (count <= m_groupCapacity) return RESULT_OK;
  C3DObjectRawData* d = m_pData;
  UINT capacity = GrownCapacity(m_groupCapacity, 4, count);
  if (!GrowTo(&d->groups, capacity, sizeof(GroupRecord))) return OutOfMemory();
  if (!GrowTo(&d->materials, capacity, kRawMaterialFloats * sizeof(float))) return OutOfMemory();
  if (!GrowTo(&d->groupVectors, capacity, 12)) return OutOfMemory();
  if (!GrowTo(&d->groupNames, capacity, sizeof(RawName))) return OutOfMemory();
  if (!GrowTo(&d->textureNames, capacity, sizeof(RawName))) return OutOfMemory();
  if (!GrowTo(&d->textureFlags, capacity, 4)) return OutOfMemory();
  if (!GrowTo(&d->textureFormats, capacity, 4)) return OutOfMemory();
  if (d->modifiers) {
    // The table holds kModifierKindCount pointers per group, so it has to grow in step with the
    // other group arrays.
    if (!GrowTo(&d->modifiers, size_t(capacity) * kModifierKindCount, sizeof(C3DObjectModifier*))) return OutOfMemory();
  }
  m_groupCapacity = capacity;
  return RESULT_OK;
}

HRESULT C3DObjectRaw::ReserveVertices(UINT count) {
  if (count <= m_vertexCapacity) return RESULT_OK;
  C3DObjectRawData* d = m_pData;
  UINT capacity = GrownCapacity(m_vertexCapacity, 64, count);
  if (!GrowTo(&d->positions, capacity, 12)) return OutOfMemory();
  if (!GrowTo(&d->texCoords, capacity, 8)) return OutOfMemory();
  if (!GrowTo(&d->normals, capacity, 12)) return OutOfMemory();
  if (!GrowTo(&d->speculars, capacity, 4)) return OutOfMemory();
  if (!GrowTo(&d->colors, capacity, 4)) return OutOfMemory();
  m_vertexCapacity = capacity;
  return RESULT_OK;
}

HRESULT C3DObjectRaw::ReserveIndices(UINT count) {
  if (count <= m_indexCapacity) return RESULT_OK;
  UINT capacity = GrownCapacity(m_indexCapacity, 64, count);
  if (!GrowTo(&m_pData->indices, capacity, 4)) return OutOfMemory();
  m_indexCapacity = capacity;
  return RESULT_OK;
}

HRESULT C3DObjectRaw::AddGroups(UINT count, INT type, INT cull, float x, float y, float z, const char* name) {
  if (count == 0) return RESULT_OK;
  if (!m_pData) {
    HRESULT hr = Create(0, 0, 0);
    if (hr < 0) return hr;
  }
  C3DObjectRawData* d = m_pData;
  // Written as a subtraction because groupCount + count could wrap round in 32 bits and pass the
  // test.
  if (count > kRecordCountLimit - d->groupCount) return OutOfMemory();
  HRESULT hr = ReserveGroups(d->groupCount + count);
  if (hr < 0) return hr;
  for (UINT g = d->groupCount; g < d->groupCount + count; ++g) {
    std::memset(&d->groups[g], 0, sizeof(GroupRecord));
    d->groups[g].primitiveType = type;
    d->groups[g].cullMode = cull;
    d->groupVectors[3 * g] = x;
    d->groupVectors[3 * g + 1] = y;
    d->groupVectors[3 * g + 2] = z;
    CopyName(&d->groupNames[g], name);
    CopyName(&d->textureNames[g], nullptr);
    d->textureFlags[g] = 0;
    d->textureFormats[g] = 0;
    std::memcpy(d->materials + size_t(g) * kRawMaterialFloats, kDefaultRawMaterial, sizeof kDefaultRawMaterial);
    if (d->modifiers) {
      // FreeRecord hands the whole table on for release, so the slots of a new group must not keep
      // the undefined bytes that realloc leaves.
      for (int k = 0; k < kModifierKindCount; ++k) d->modifiers[size_t(g) * kModifierKindCount + k] = nullptr;
    }
  }
  d->groupCount += count;
  return RESULT_OK;
}

// Appends the vertex at the end of the shared arrays, together with one index, and raises the
// counts of both the group and the record. The group's position is not stored here: FinishGroups
// derives it from the counts, so groups must be filled in ascending order. The vertices of group 1
// added before those of group 0 would end up in group 0's range.
HRESULT C3DObjectRaw::AddVertex(UINT group, float x, float y, float z, DWORD color, float u, float v, float nx,
                                float ny, float nz, DWORD specular) {
  C3DObjectRawData* d = m_pData;
  if (!d || group >= d->groupCount) return RESULT_FAIL;
  if (d->vertexCount >= kRecordCountLimit || d->indexCount >= kRecordCountLimit) return OutOfMemory();
  // Both reservations come before any write, so running out of memory leaves the counts and the
  // existing vertices as they were.
  HRESULT hr = ReserveVertices(d->vertexCount + 1);
  if (hr >= 0) hr = ReserveIndices(d->indexCount + 1);
  if (hr < 0) return hr;
  UINT i = d->vertexCount;
  d->positions[3 * size_t(i)] = x;
  d->positions[3 * size_t(i) + 1] = y;
  d->positions[3 * size_t(i) + 2] = z;
  d->texCoords[2 * size_t(i)] = u;
  d->texCoords[2 * size_t(i) + 1] = v;
  d->normals[3 * size_t(i)] = nx;
  d->normals[3 * size_t(i) + 1] = ny;
  d->normals[3 * size_t(i) + 2] = nz;
  d->speculars[i] = specular;
  d->colors[i] = color;
  // The index array keeps pace with its count; FinishGroups gives the values.
  d->indices[d->indexCount] = 0;
  d->groups[group].vertexCount += 1;
  d->groups[group].indexCount += 1;
  d->vertexCount += 1;
  d->indexCount += 1;
  return RESULT_OK;
}

HRESULT C3DObjectRaw::SetGroupTexture(UINT group, const char* name, DWORD flags, DWORD format) {
  C3DObjectRawData* d = m_pData;
  if (!d || group >= d->groupCount) return RESULT_FAIL;
  CopyName(&d->textureNames[group], name);
  d->textureFlags[group] = flags;
  d->textureFormats[group] = format;
  return RESULT_OK;
}

HRESULT C3DObjectRaw::CopyGroupFrom(UINT group, C3DObjectRaw* source) {
  if (!source || !source->m_pData || group >= source->m_pData->groupCount) return RESULT_FAIL;
  // Copies of the source's values are taken before each step: the source may be this record, whose
  // arrays move as they grow.
  GroupRecord record = source->m_pData->groups[group];
  // The sum is made in 64 bits, since two large signed fields could overflow an INT and slip past
  // the comparison.
  if (record.firstVertex < 0 || record.vertexCount < 0 ||
      static_cast<long long>(record.firstVertex) + record.vertexCount > source->m_pData->vertexCount) {
    return RESULT_FAIL;
  }
  RawName name, texture;
  std::memcpy(name, source->m_pData->groupNames[group], kRawNameSize);
  std::memcpy(texture, source->m_pData->textureNames[group], kRawNameSize);
  // Record arrays can be written directly from outside, so the last byte is forced to zero before
  // CopyName measures these names with strlen.
  name[kRawNameSize - 1] = texture[kRawNameSize - 1] = 0;
  const float* vector = source->m_pData->groupVectors + 3 * size_t(group);
  DWORD flags = source->m_pData->textureFlags[group];
  DWORD format = source->m_pData->textureFormats[group];
  // The index the new group will get, taken before AddGroups raises the count.
  UINT added = m_pData ? m_pData->groupCount : 0;
  if (AddGroups(1, record.primitiveType, record.cullMode, vector[0], vector[1], vector[2], name) < 0) {
    return RESULT_FAIL;
  }
  for (INT k = 0; k < record.vertexCount; ++k) {
    const C3DObjectRawData* s = source->m_pData;
    size_t i = size_t(record.firstVertex) + size_t(k);
    float position[3] = {s->positions[3 * i], s->positions[3 * i + 1], s->positions[3 * i + 2]};
    float uv[2] = {s->texCoords[2 * i], s->texCoords[2 * i + 1]};
    float normal[3] = {s->normals[3 * i], s->normals[3 * i + 1], s->normals[3 * i + 2]};
    DWORD color = s->colors[i], specular = s->speculars[i];
    if (AddVertex(added, position[0], position[1], position[2], color, uv[0], uv[1], normal[0], normal[1],
                  normal[2], specular) < 0) {
      return RESULT_FAIL;
    }
  }
  if (SetGroupTexture(added, texture, flags, format) < 0) return RESULT_FAIL;
  return RESULT_OK;
}

// Running totals turn the group counts into ranges: groups of 3 and 4 vertices get first vertices
// 0 and 3, and indices 0, 1, 2 and 0, 1, 2, 3, each local to its group. It replaces the ids,
// orders, ranges and index values already there, so it belongs after the last AddVertex. Without a
// record it succeeds and does nothing.
HRESULT C3DObjectRaw::FinishGroups() {
  C3DObjectRawData* d = m_pData;
  if (!d) return RESULT_OK;
  long long firstIndex = 0, firstVertex = 0;
  for (UINT g = 0; g < d->groupCount; ++g) {
    GroupRecord& r = d->groups[g];
    INT count;
    // A type outside the six known ones keeps the primitive count it already has.
    if (PrimitiveCountFor(r.primitiveType, r.indexCount < 0 ? 0 : UINT(r.indexCount), &count)) {
      r.primitiveCount = count;
    }
    r.id = INT(g);
    r.order = INT(g);
    r.firstIndex = INT(firstIndex);
    r.firstVertex = INT(firstVertex);
    firstIndex += r.indexCount;
    firstVertex += r.vertexCount;
  }
  if (d->indexCount == 0) return RESULT_OK;
  HRESULT hr = ReserveIndices(d->indexCount);
  if (hr < 0) return hr;
  for (UINT g = 0; g < d->groupCount; ++g) {
    const GroupRecord& r = d->groups[g];
    // The second test keeps the writes inside the index array should the group counts add up to
    // more than the record's index count.
    for (long long k = 0; k < r.indexCount && r.firstIndex + k < d->indexCount; ++k) {
      d->indices[r.firstIndex + k] = DWORD(k);
    }
  }
  return RESULT_OK;
}

// Covers each stored vertex, whether or not an index names it. An empty or absent record still
// answers 0, with the starting values of StartBounds in min and max.
HRESULT C3DObjectRaw::GetBoundingBox(Vector3* min, Vector3* max) {
  if (!min || !max) return RESULT_FAIL;
  StartBounds(min, max);
  bool first = true;
  const C3DObjectRawData* d = m_pData;
  for (UINT i = 0; d && i < d->vertexCount; ++i) AddBounds(d->positions + 3 * size_t(i), &first, min, max);
  return RESULT_OK;
}

HRESULT C3DObjectRaw::GetGroupBoundingBox(UINT group, Vector3* min, Vector3* max) {
  if (!min || !max) return RESULT_FAIL;
  StartBounds(min, max);
  const C3DObjectRawData* d = m_pData;
  if (!d || group >= d->groupCount) return RESULT_FAIL;
  // The group's id, not its place in the table, names the record whose ranges are used.
  INT id = d->groups[group].id;
  if (id < 0 || UINT(id) >= d->groupCount) return RESULT_FAIL;
  const GroupRecord& r = d->groups[id];
  bool first = true;
  for (long long k = 0; k < r.indexCount; ++k) {
    long long position = static_cast<long long>(r.firstIndex) + k;
    if (position < 0 || position >= d->indexCount) break;
    // Indices are local to the group: value 2 with first vertex 100 means vertex 102. A value
    // leading outside the record is skipped, while running past the index array ends the loop.
    long long vertex = static_cast<long long>(d->indices[position]) + r.firstVertex;
    if (vertex < 0 || vertex >= d->vertexCount) continue;
    AddBounds(d->positions + 3 * size_t(vertex), &first, min, max);
  }
  return RESULT_OK;
}

// No limit can exceed 0xFFFFFFFF, so the shortcut for small indices never applies here and each
// group's indices are searched.
HRESULT C3DObjectRaw::CheckRecord(const C3DObjectRawData* d) { return CheckRecordIndicesBelow(d, 0xFFFFFFFF); }

HRESULT C3DObjectRaw::CheckRecordIndicesBelow(const C3DObjectRawData* d, DWORD largestIndex) {
  if (!d) return RESULT_OK;
  for (UINT g = 0; g < d->groupCount; ++g) {
    const GroupRecord& r = d->groups[g];
    // Negative fields are refused first, because the casts to unsigned further down would turn
    // them into huge values.
    if (r.firstVertex < 0 || r.vertexCount < 0 || r.firstIndex < 0 || r.indexCount < 0) return RESULT_FAIL;
    if (static_cast<long long>(r.firstVertex) + r.vertexCount > d->vertexCount) return RESULT_FAIL;
    if (static_cast<long long>(r.firstIndex) + r.indexCount > d->indexCount) return RESULT_FAIL;
    if (r.id < 0 || UINT(r.id) >= d->groupCount) return RESULT_FAIL;
    INT most;
    if (!PrimitiveCountFor(r.primitiveType, UINT(r.indexCount), &most)) return RESULT_FAIL;
    // Fewer primitives than the indices allow is accepted; more would make drawing read past the
    // group's indices.
    if (r.primitiveCount < 0 || r.primitiveCount > most) return RESULT_FAIL;
    // Every index must stay below the vertices left after the group's first; the test is kept
    // free of early exits so that the compiler can widen it.
    const DWORD* indices = d->indices + r.firstIndex;
    const INT count = r.indexCount;
    // With 10 vertices and a first vertex of 6 the limit is 4, so indices 0 to 3 pass. The limit
    // runs to the end of the record, not to the end of the group's own vertices.
    const DWORD limit = DWORD(d->vertexCount - UINT(r.firstVertex));
    // When the largest possible index is 65535, a group with 70000 vertices from its first one
    // onwards cannot be left, so the search is skipped.
    if (largestIndex < limit) continue;
    DWORD outside = 0;
    for (INT k = 0; k < count; ++k) outside |= indices[k] >= limit ? 1u : 0u;
    if (outside) return RESULT_FAIL;
  }
  return RESULT_OK;
}
