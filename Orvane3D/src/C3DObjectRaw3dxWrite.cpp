// The .3dx writer: version 32, with the sections the caller asks for.

#include <cstring>

#include "C3DObjectModifier.h"
#include "C3DObjectRaw.h"
#include "CStream.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

namespace {

// The reader takes every other value as absent, so this must equal the value it tests for.
constexpr DWORD kModifiersPresent = 7;
constexpr DWORD kModifiersAbsent = 0;

bool WriteU32(CStream* s, DWORD value) { return s->Write(&value, 4, 1); }

// The length stops at kRawNameSize - 1 because ReadCountedName refuses a longer one. No NUL is
// stored: "sand" becomes the word 4 and four bytes, 8 in all.
bool WriteName(CStream* s, const RawName& name) {
  DWORD length = DWORD(strnlen(name, kRawNameSize - 1));
  return WriteU32(s, length) && (length == 0 || s->Write(name, 1, length));
}

// Nothing in the file tags these fields. ReadVersion8To32 finds them by the header's flags and
// this exact order, so the two must change together.
bool WriteGroup(CStream* s, const C3DObjectRawData* d, UINT g, DWORD flags) {
  const GroupRecord& r = d->groups[g];
  const INT words[9] = {r.id,         r.order,          r.firstVertex,   r.vertexCount, r.firstIndex,
                        r.indexCount, r.primitiveCount, r.primitiveType, r.cullMode};
  for (INT w : words) {
    if (!WriteU32(s, DWORD(w))) return false;
  }
  if ((flags & k3dxGroupVector) && !s->Write(d->groupVectors + 3 * size_t(g), 4, 3)) return false;
  if ((flags & k3dxGroupName) && !WriteName(s, d->groupNames[g])) return false;
  if ((flags & k3dxTextureName) && !WriteName(s, d->textureNames[g])) return false;
  if ((flags & k3dxTextureFlags) && !WriteU32(s, d->textureFlags[g])) return false;
  if ((flags & k3dxTextureFormat) && !WriteU32(s, d->textureFormats[g])) return false;
  if ((flags & k3dxMaterial) && !s->Write(d->materials + size_t(g) * kRawMaterialFloats, 4, kRawMaterialFloats)) {
    return false;
  }
  return true;
}

// Encodes the vertices in blocks so that the stream sees a few large writes.
bool WriteVertices(CStream* s, const C3DObjectRawData* d, DWORD flags) {
  constexpr size_t kBlockVertices = 1024;
  // A vertex with all five sections takes 12 + 12 + 4 + 4 + 8 = 40 bytes, so a full block fits;
  // another section would need a larger factor.
  BYTE block[kBlockVertices * 40];
  for (size_t start = 0; start < d->vertexCount; start += kBlockVertices) {
    size_t end = start + kBlockVertices < d->vertexCount ? start + kBlockVertices : d->vertexCount;
    BYTE* p = block;
    for (size_t i = start; i < end; ++i) {
      if (flags & k3dxPosition) {
        std::memcpy(p, d->positions + 3 * i, 12);
        p += 12;
      }
      if (flags & k3dxNormal) {
        std::memcpy(p, d->normals + 3 * i, 12);
        p += 12;
      }
      if (flags & k3dxColor) {
        std::memcpy(p, d->colors + i, 4);
        p += 4;
      }
      if (flags & k3dxSpecular) {
        std::memcpy(p, d->speculars + i, 4);
        p += 4;
      }
      if (flags & k3dxTexCoord) {
        std::memcpy(p, d->texCoords + 2 * i, 8);
        p += 8;
      }
    }
    size_t bytes = size_t(p - block);
    // Elements of 4 bytes let a byte swapping stream swap each field. Without a vertex section in
    // flags the block stays empty and nothing is written.
    if (bytes > 0 && !s->Write(block, 4, bytes / 4)) return false;
  }
  return true;
}

}  // namespace

// Without a record the counts are 0 and d is not dereferenced, which leaves a header and perhaps
// an absent word for the modifiers. A failure leaves the bytes already written in the stream.
HRESULT C3DObjectRaw::Write3dx(CStream* stream, DWORD flags) {
  if (!stream) return RESULT_FAIL;
  const C3DObjectRawData* d = m_pData;
  UINT groups = d ? d->groupCount : 0, vertices = d ? d->vertexCount : 0, indices = d ? d->indexCount : 0;
  if (!WriteU32(stream, groups) || !WriteU32(stream, vertices) || !WriteU32(stream, indices) ||
      !WriteU32(stream, 32) || !WriteU32(stream, flags)) {
    return RESULT_FAIL;
  }
  for (UINT g = 0; g < groups; ++g) {
    if (!WriteGroup(stream, d, g, flags)) return RESULT_FAIL;
  }
  if (vertices > 0 && !WriteVertices(stream, d, flags)) return RESULT_FAIL;
  if (indices > 0) {
    // The reader expects the width word only when the index count is not 0.
    if (!WriteU32(stream, d->indexWidth)) return RESULT_FAIL;
    if (d->indexWidth == 1) {
      WORD* narrow = static_cast<WORD*>(ENGINE_ALLOC(size_t(indices) * 2));
      if (!narrow) return OutOfMemory();
      // Width 1 relies on indices below 65536, since only the low 16 bits are kept: 65537 would be
      // stored as 1.
      for (UINT i = 0; i < indices; ++i) narrow[i] = WORD(d->indices[i] & 0xFFFF);
      bool ok = stream->Write(narrow, 2, indices);
      ENGINE_FREE(narrow);
      if (!ok) return RESULT_FAIL;
    } else if (!stream->Write(d->indices, 4, indices)) {
      return RESULT_FAIL;
    }
  }
  if (!(flags & k3dxModifiers)) return RESULT_OK;
  if (!d || !d->modifiers) return WriteU32(stream, kModifiersAbsent) ? RESULT_OK : RESULT_FAIL;
  if (!WriteU32(stream, kModifiersPresent)) return RESULT_FAIL;
  for (UINT g = 0; g < groups; ++g) {
    // A group counts as present even when all its kinds are null; each null kind then writes its
    // own absent word.
    if (!WriteU32(stream, kModifiersPresent)) return RESULT_FAIL;
    for (int kind = 0; kind < kModifierKindCount; ++kind) {
      C3DObjectModifier* modifier = d->modifiers[size_t(g) * kModifierKindCount + kind];
      if (!modifier) {
        if (!WriteU32(stream, kModifiersAbsent)) return RESULT_FAIL;
        continue;
      }
      // The reader takes a nonzero key count between this word and Load, so Save has to begin with
      // that count.
      if (!WriteU32(stream, kModifiersPresent) || modifier->Save(stream) < 0) return RESULT_FAIL;
    }
  }
  return RESULT_OK;
}
