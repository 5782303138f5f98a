// The .3dx readers of versions 2, 4, 8, 16 and 32. Each reads into a new record that replaces the
// current one only once the whole file has been read and checked.

#include <array>
#include <cstring>
#include <utility>

#include "C3DObjectModifier.h"
#include "C3DObjectRaw.h"
#include "CStream.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

// Vertices that a file may declare without storing any field of them (all zero in the record).
constexpr unsigned long long kUnstoredVertexLimit = 1ULL << 16;

// The first words of version 2 groups, in the order they come.
constexpr size_t kVersion2NameField = 512;
constexpr size_t kVersion2VertexBytes = 72;
constexpr size_t kVersion2GroupBytes = kVersion2NameField + 4 * 24 + 16;
constexpr size_t kVersion4NameField = 128;

// Presence word of the modifier section, of a group and of a kind.
constexpr DWORD kModifiersPresent = 7;

// Texture flags and format that version 2 files and the importers give every group.
constexpr DWORD kDefaultTextureFlags = 1;
constexpr DWORD kDefaultTextureFormat = 82;

bool ReadU32(CStream* s, DWORD* value) { return s->Read(value, 4, 1); }

bool ReadFloats(CStream* s, float* values, size_t count) { return count == 0 || s->Read(values, 4, count); }

bool Skip(CStream* s, size_t bytes) {
  BYTE scratch[16];
  while (bytes > 0) {
    size_t n = bytes < sizeof scratch ? bytes : sizeof scratch;
    if (!s->Read(scratch, 1, n)) return false;
    bytes -= n;
  }
  return true;
}

size_t VertexStride(DWORD flags) {
  size_t stride = 0;
  if (flags & k3dxPosition) stride += 12;
  if (flags & k3dxNormal) stride += 12;
  if (flags & k3dxColor) stride += 4;
  if (flags & k3dxSpecular) stride += 4;
  if (flags & k3dxTexCoord) stride += 8;
  return stride;
}

// The least number of bytes that a file of these counts can hold after its header.
bool CountsFit(DWORD version, DWORD flags, DWORD groups, DWORD vertices, DWORD indices, long long left) {
  unsigned long long groupBytes, vertexBytes, indexBytes = 4;
  if (version == 2) {
    groupBytes = kVersion2GroupBytes;
    vertexBytes = kVersion2VertexBytes;
  } else {
    groupBytes = version == 32 ? 36 : 32;
    if (version == 32 && (flags & k3dxGroupVector)) groupBytes += 12;
    if (version == 32 && (flags & k3dxGroupName)) groupBytes += 4;
    if (flags & k3dxTextureName) groupBytes += version >= 16 ? 4 : kVersion4NameField;
    if (flags & k3dxTextureFlags) groupBytes += 4;
    if (flags & k3dxTextureFormat) groupBytes += 4;
    if (flags & k3dxMaterial) groupBytes += kRawMaterialFloats * 4;
    vertexBytes = VertexStride(flags);
    if (version >= 16) indexBytes = 2;
  }
  if (vertexBytes == 0 && vertices > kUnstoredVertexLimit) return false;
  unsigned long long total = groupBytes * groups + vertexBytes * vertices + indexBytes * indices;
  return left >= 0 && total <= static_cast<unsigned long long>(left);
}

// A fixed field holding a name up to its first NUL; a name that does not fit a slot is refused.
bool ReadFixedName(CStream* s, size_t field, RawName* slot) {
  char buffer[kVersion2NameField];
  if (!s->Read(buffer, 1, field)) return false;
  size_t length = strnlen(buffer, field);
  if (length >= kRawNameSize) return false;
  std::memset(*slot, 0, kRawNameSize);
  std::memcpy(*slot, buffer, length);
  return true;
}

// A u32 length then that many bytes.
bool ReadCountedName(CStream* s, RawName* slot) {
  DWORD length;
  if (!ReadU32(s, &length) || length >= kRawNameSize) return false;
  std::memset(*slot, 0, kRawNameSize);
  return length == 0 || s->Read(*slot, 1, length);
}

bool ReadGroupWords(CStream* s, bool withOrder, GroupRecord* r) {
  DWORD words[9];
  size_t count = withOrder ? 9 : 8;
  for (size_t i = 0; i < count; ++i) {
    if (!ReadU32(s, &words[i])) return false;
  }
  const DWORD* w = words;
  r->id = INT(*w++);
  r->order = withOrder ? INT(*w++) : 0;
  r->firstVertex = INT(*w++);
  r->vertexCount = INT(*w++);
  r->firstIndex = INT(*w++);
  r->indexCount = INT(*w++);
  r->primitiveCount = INT(*w++);
  r->primitiveType = INT(*w++);
  r->cullMode = INT(*w++);
  return true;
}

// The group's ranges must lie inside the record before anything is placed by them.
bool RangesFit(const GroupRecord& r, const C3DObjectRawData* d) {
  return r.firstVertex >= 0 && r.vertexCount >= 0 && r.firstIndex >= 0 && r.indexCount >= 0 &&
         static_cast<long long>(r.firstVertex) + r.vertexCount <= d->vertexCount &&
         static_cast<long long>(r.firstIndex) + r.indexCount <= d->indexCount;
}

}  // namespace

HRESULT C3DObjectRaw::Read3dx(CStream* stream) {
  if (!stream) return RESULT_FAIL;
  DWORD groups, vertices, indices, version, flags;
  if (!ReadU32(stream, &groups) || !ReadU32(stream, &vertices) || !ReadU32(stream, &indices) ||
      !ReadU32(stream, &version) || !ReadU32(stream, &flags)) {
    return RESULT_FAIL;
  }
  if (version != 2 && version != 4 && version != 8 && version != 16 && version != 32) return RESULT_FAIL;
  if (version == 2 && (flags & k3dxVertexSections) != k3dxVertexSections) return RESULT_FAIL;
  if (!CountsFit(version, flags, groups, vertices, indices, StreamBytesLeft(stream))) return RESULT_FAIL;

  // From version 8 on, every vertex of each stored section and every index is read.
  const DWORD overwritten = version >= 8 ? (flags & k3dxVertexSections) | kRecordIndices : 0;
  C3DObjectRawData* data;
  if (AllocateRecord(groups, vertices, indices, &data, overwritten) < 0) return RESULT_FAIL;
  HRESULT hr;
  DWORD largestIndex = 0xFFFFFFFF;  // unknown unless a reader finds it on the way
  if (version == 2) {
    hr = ReadVersion2(stream, groups, vertices, indices, flags, data);
  } else if (version == 4) {
    hr = ReadVersion4(stream, flags, data);
  } else {
    hr = ReadVersion8To32(stream, version, flags, data, &largestIndex);
  }
  if (hr >= 0) hr = CheckRecordIndicesBelow(data, largestIndex);
  if (hr < 0) {
    FreeRecord(data);
    return hr;
  }
  Adopt(data);
  return RESULT_OK;
}

namespace {

// The vertex sections as five bits, position first, in the order a vertex stores them.
constexpr DWORD kSectionShift = 16;
static_assert(k3dxVertexSections >> kSectionShift == 0x1F, "the vertex sections are five bits in a row");

// A 12-byte field moved as 16 bytes where both sides have 4 more bytes to spare (the next
// vertex overwrites them in the record), in one move instead of two.
template <bool Spare>
void Copy12(BYTE* to, const BYTE* from) {
  std::memcpy(to, from, Spare ? 16 : 12);
}

// Vertices [from, to) of the sections Bits, each field to its own array.
template <DWORD Bits, bool Spare>
void DecodeRun(const BYTE* __restrict bytes, size_t from, size_t to, BYTE* __restrict positions, BYTE* __restrict normals,
               BYTE* __restrict colors, BYTE* __restrict speculars, BYTE* __restrict texCoords) {
  for (size_t i = from; i < to; ++i) {
    if constexpr ((Bits & 1) != 0) {
      Copy12<Spare>(positions + 12 * i, bytes);
      bytes += 12;
    }
    if constexpr ((Bits & 2) != 0) {
      Copy12<Spare>(normals + 12 * i, bytes);
      bytes += 12;
    }
    if constexpr ((Bits & 4) != 0) {
      std::memcpy(colors + 4 * i, bytes, 4);
      bytes += 4;
    }
    if constexpr ((Bits & 8) != 0) {
      std::memcpy(speculars + 4 * i, bytes, 4);
      bytes += 4;
    }
    if constexpr ((Bits & 16) != 0) {
      std::memcpy(texCoords + 8 * i, bytes, 8);
      bytes += 8;
    }
  }
}

// One pass over count interleaved vertices: all but the last may spill into the next one.
template <DWORD Bits>
void DecodeSections(const BYTE* bytes, size_t count, BYTE* positions, BYTE* normals, BYTE* colors, BYTE* speculars,
                    BYTE* texCoords) {
  if (count == 0) return;
  constexpr size_t stride = 12 * (Bits & 1) + 12 * ((Bits >> 1) & 1) + 4 * ((Bits >> 2) & 1) + 4 * ((Bits >> 3) & 1) +
                            8 * ((Bits >> 4) & 1);
  DecodeRun<Bits, true>(bytes, 0, count - 1, positions, normals, colors, speculars, texCoords);
  DecodeRun<Bits, false>(bytes + stride * (count - 1), count - 1, count, positions, normals, colors, speculars,
                         texCoords);
}

using DecodeFunction = void (*)(const BYTE*, size_t, BYTE*, BYTE*, BYTE*, BYTE*, BYTE*);

template <size_t... Bits>
constexpr std::array<DecodeFunction, sizeof...(Bits)> DecodeTable(std::index_sequence<Bits...>) {
  return {&DecodeSections<DWORD(Bits)>...};
}

// Decodes count vertices of the given sections from bytes into the record from vertex first.
void DecodeVertices(const BYTE* bytes, DWORD flags, C3DObjectRawData* d, size_t first, size_t count) {
  static constexpr std::array<DecodeFunction, 32> kDecoders = DecodeTable(std::make_index_sequence<32>());
  kDecoders[(flags & k3dxVertexSections) >> kSectionShift](
      bytes, count, reinterpret_cast<BYTE*>(d->positions + 3 * first), reinterpret_cast<BYTE*>(d->normals + 3 * first),
      reinterpret_cast<BYTE*>(d->colors + first), reinterpret_cast<BYTE*>(d->speculars + first),
      reinterpret_cast<BYTE*>(d->texCoords + 2 * first));
}

// count elements of elementSize bytes: in place where the stream allows it, else read into a copy
// that *copy owns (element by element, so that byte swapping streams still swap). Null on a
// short stream or without memory (*outOfMemory set).
const BYTE* ReadElements(CStream* s, size_t elementSize, size_t count, BYTE** copy, bool* outOfMemory) {
  *copy = nullptr;
  *outOfMemory = false;
  if (const void* view = s->ReadInPlace(elementSize * count)) return static_cast<const BYTE*>(view);
  *copy = static_cast<BYTE*>(ENGINE_ALLOC(elementSize * count));
  if (!*copy) {
    *outOfMemory = true;
    return nullptr;
  }
  if (s->Read(*copy, elementSize, count)) return *copy;
  ENGINE_FREE(*copy);
  *copy = nullptr;
  return nullptr;
}

// Reads count vertices with the file's sections into the record from vertex first, in one block.
HRESULT ReadVertexBlock(CStream* s, DWORD flags, C3DObjectRawData* d, size_t first, size_t count,
                               WorldData* worldData) {
  size_t stride = VertexStride(flags);
  if (count == 0 || stride == 0) return RESULT_OK;
  BYTE* copy;
  bool outOfMemory;
  // Element size 4 keeps byte swapping streams working: every field is made of 32-bit words.
  const BYTE* block = ReadElements(s, 4, stride * count / 4, &copy, &outOfMemory);
  if (outOfMemory) {
    if (worldData) worldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  if (block) DecodeVertices(block, flags, d, first, count);
  if (copy) ENGINE_FREE(copy);
  return block ? RESULT_OK : RESULT_FAIL;
}

// Widens count 16-bit indices (in the file's byte order, as read) to the record's 32 bits;
// returns the largest.
DWORD WidenIndices(const BYTE* __restrict from, size_t count, DWORD* __restrict to) {
  WORD largest = 0;
  for (size_t i = 0; i < count; ++i) {
    WORD value;
    std::memcpy(&value, from + 2 * i, 2);
    to[i] = value;
    largest = value > largest ? value : largest;
  }
  return largest;
}

}  // namespace

HRESULT C3DObjectRaw::ReadVersion2(CStream* s, UINT groupCount, UINT vertexCount, UINT indexCount, DWORD,
                                   C3DObjectRawData* d) {
  unsigned long long vertexBase = 0, indexBase = 0;
  for (UINT g = 0; g < groupCount; ++g) {
    if (!ReadFixedName(s, kVersion2NameField, &d->textureNames[g])) return RESULT_FAIL;
    float* material = d->materials + size_t(g) * kRawMaterialFloats;
    float unused[3];
    // Diffuse, ambient and specular RGB go to the first three floats of their RGBA quadruples.
    for (int part = 0; part < 4; ++part) {
      if (!Skip(s, 12) || !ReadFloats(s, part < 3 ? material + 4 * part : unused, 3)) return RESULT_FAIL;
    }
    DWORD cull, type, n, m;
    if (!ReadU32(s, &cull) || !ReadU32(s, &type) || !ReadU32(s, &n) || !ReadU32(s, &m)) return RESULT_FAIL;
    if (vertexBase + n > vertexCount || indexBase + m > indexCount) return RESULT_FAIL;
    if (n > 0) {
      BYTE* block = static_cast<BYTE*>(ENGINE_ALLOC(size_t(n) * kVersion2VertexBytes));
      if (!block) return OutOfMemory();
      bool ok = s->Read(block, 4, size_t(n) * kVersion2VertexBytes / 4);
      for (size_t k = 0; ok && k < n; ++k) {
        const BYTE* v = block + k * kVersion2VertexBytes;
        size_t i = vertexBase + k;
        std::memcpy(d->positions + 3 * i, v + 12, 12);
        std::memcpy(d->normals + 3 * i, v + 36, 12);
        std::memcpy(d->colors + i, v + 48, 4);
        std::memcpy(d->speculars + i, v + 52, 4);
        std::memcpy(d->texCoords + 2 * i, v + 64, 8);
      }
      ENGINE_FREE(block);
      if (!ok) return RESULT_FAIL;
    }
    if (m > 0 && !s->Read(d->indices + indexBase, 4, m)) return RESULT_FAIL;
    GroupRecord& r = d->groups[g];
    r.id = INT(g);
    r.order = 0;
    r.firstVertex = INT(vertexBase);
    r.vertexCount = INT(n);
    r.firstIndex = INT(indexBase);
    r.indexCount = INT(m);
    r.primitiveType = INT(type);
    r.cullMode = INT(cull);
    // Lists draw m / 3 triangles; the other types draw what their index count gives.
    if (!PrimitiveCountFor(r.primitiveType, m, &r.primitiveCount)) return RESULT_FAIL;
    d->textureFlags[g] = kDefaultTextureFlags;
    d->textureFormats[g] = kDefaultTextureFormat;
    vertexBase += n;
    indexBase += m;
  }
  return RESULT_OK;
}

HRESULT C3DObjectRaw::ReadVersion4(CStream* s, DWORD flags, C3DObjectRawData* d) {
  for (UINT g = 0; g < d->groupCount; ++g) {
    if ((flags & k3dxTextureName) && !ReadFixedName(s, kVersion4NameField, &d->textureNames[g])) return RESULT_FAIL;
    if ((flags & k3dxTextureFlags) && !ReadU32(s, &d->textureFlags[g])) return RESULT_FAIL;
    if ((flags & k3dxTextureFormat) && !ReadU32(s, &d->textureFormats[g])) return RESULT_FAIL;
    GroupRecord& r = d->groups[g];
    if (!ReadGroupWords(s, false, &r)) return RESULT_FAIL;
    if ((flags & k3dxMaterial) && !ReadFloats(s, d->materials + size_t(g) * kRawMaterialFloats, kRawMaterialFloats)) {
      return RESULT_FAIL;
    }
    if (!RangesFit(r, d)) return RESULT_FAIL;
    HRESULT hr = ReadVertexBlock(s, flags, d, size_t(r.firstVertex), size_t(r.vertexCount), m_pWorldData);
    if (hr < 0) return hr;
    if (r.indexCount > 0 && !s->Read(d->indices + r.firstIndex, 4, size_t(r.indexCount))) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DObjectRaw::ReadVersion8To32(CStream* s, DWORD version, DWORD flags, C3DObjectRawData* d,
                                       DWORD* largestIndex) {
  for (UINT g = 0; g < d->groupCount; ++g) {
    GroupRecord& r = d->groups[g];
    if (!ReadGroupWords(s, version == 32, &r)) return RESULT_FAIL;
    if (!RangesFit(r, d)) return RESULT_FAIL;
    if (version == 32) {
      if ((flags & k3dxGroupVector) && !ReadFloats(s, d->groupVectors + 3 * size_t(g), 3)) return RESULT_FAIL;
      if ((flags & k3dxGroupName) && !ReadCountedName(s, &d->groupNames[g])) return RESULT_FAIL;
    }
    if (flags & k3dxTextureName) {
      bool ok = version == 8 ? ReadFixedName(s, kVersion4NameField, &d->textureNames[g])
                             : ReadCountedName(s, &d->textureNames[g]);
      if (!ok) return RESULT_FAIL;
    }
    if ((flags & k3dxTextureFlags) && !ReadU32(s, &d->textureFlags[g])) return RESULT_FAIL;
    if ((flags & k3dxTextureFormat) && !ReadU32(s, &d->textureFormats[g])) return RESULT_FAIL;
    if ((flags & k3dxMaterial) && !ReadFloats(s, d->materials + size_t(g) * kRawMaterialFloats, kRawMaterialFloats)) {
      return RESULT_FAIL;
    }
  }
  HRESULT hr = ReadVertexBlock(s, flags, d, 0, d->vertexCount, m_pWorldData);
  if (hr < 0) return hr;
  if (d->indexCount > 0) {
    if (version == 8) {
      if (!s->Read(d->indices, 4, d->indexCount)) return RESULT_FAIL;
    } else {
      DWORD width;
      if (!ReadU32(s, &width)) return RESULT_FAIL;
      d->indexWidth = width;
      if (width == 1) {
        BYTE* copy;
        bool outOfMemory;
        const BYTE* narrow = ReadElements(s, 2, d->indexCount, &copy, &outOfMemory);
        if (outOfMemory) return OutOfMemory();
        if (narrow) *largestIndex = WidenIndices(narrow, d->indexCount, d->indices);
        if (copy) ENGINE_FREE(copy);
        if (!narrow) return RESULT_FAIL;
      } else if (!s->Read(d->indices, 4, d->indexCount)) {
        return RESULT_FAIL;
      }
    }
  }
  if (version == 32 && (flags & k3dxModifiers)) return ReadModifiers(s, d);
  return RESULT_OK;
}

HRESULT C3DObjectRaw::ReadModifiers(CStream* s, C3DObjectRawData* d) {
  DWORD present;
  if (!ReadU32(s, &present)) return RESULT_FAIL;
  if (present != kModifiersPresent) return RESULT_OK;
  size_t slots = size_t(d->groupCount) * kModifierKindCount;
  if (slots > 0) {
    d->modifiers = static_cast<C3DObjectModifier**>(ENGINE_CALLOC(slots, sizeof(C3DObjectModifier*)));
    if (!d->modifiers) return OutOfMemory();
  }
  for (UINT g = 0; g < d->groupCount; ++g) {
    if (!ReadU32(s, &present)) return RESULT_FAIL;
    if (present != kModifiersPresent) continue;
    for (int kind = 0; kind < kModifierKindCount; ++kind) {
      DWORD keyCount;
      if (!ReadU32(s, &present)) return RESULT_FAIL;
      if (present != kModifiersPresent) continue;
      if (!ReadU32(s, &keyCount) || keyCount == 0) return RESULT_FAIL;
      C3DObjectModifier* modifier = CreateModifier(kind, m_pWorldData);
      if (!modifier) return OutOfMemory();
      d->modifiers[size_t(g) * kModifierKindCount + kind] = modifier;
      HRESULT hr = modifier->Load(s, keyCount);
      if (hr == RESULT_OUT_OF_MEMORY) return hr;
      if (hr < 0 || modifier->GetGroup() >= d->groupCount) return RESULT_FAIL;
    }
  }
  return RESULT_OK;
}
