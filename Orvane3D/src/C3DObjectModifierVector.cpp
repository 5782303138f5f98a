/*
 * Reads, writes and blends keys of three floats. Apply moves playback with Advance, takes the two
 * keys around the new position and blends each component on its own. Position keys are first
 * turned into offsets from the first key, while rotation keys go through the shared code
 * unchanged.
 */
#include "C3DObjectModifierVector.h"

#include <cmath>

#include "CStream.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

C3DObjectModifierVector::C3DObjectModifierVector(WorldData* worldData, INT kind)
    : C3DObjectModifier(worldData, kind, sizeof(ModifierKeyVector)) {}

HRESULT C3DObjectModifierVector::ReadKeys(CStream* stream, UINT keyCount, long long bytesLeft, BYTE** keys) {
  // The stream holds 16 bytes a key, the duration and three floats, without the reserved word;
  // checking before the allocation makes an oversized count fail early.
  if (!BytesFit(keyCount, 16, bytesLeft)) return RESULT_FAIL;
  auto* table = static_cast<ModifierKeyVector*>(ENGINE_CALLOC(keyCount, sizeof(ModifierKeyVector)));
  if (!table) return OutOfMemory();
  for (UINT i = 0; i < keyCount; ++i) {
    ModifierKeyVector& key = table[i];
    if (!ReadDuration(stream, &key.duration) || !stream->Read(&key.x, 4, 1) || !stream->Read(&key.y, 4, 1) ||
        !stream->Read(&key.z, 4, 1)) {
      // *keys is still untouched here, so the caller is left with nothing to free.
      ENGINE_FREE(table);
      return RESULT_FAIL;
    }
  }
  *keys = reinterpret_cast<BYTE*>(table);
  return RESULT_OK;
}

bool C3DObjectModifierVector::WriteKeys(CStream* stream) {
  const ModifierKeyVector* keys = Keys();
  for (UINT i = 0; i < m_keyCount; ++i) {
    const ModifierKeyVector& key = keys[i];
    if (!stream->Write(&key.duration, 4, 1) || !stream->Write(&key.x, 4, 1) || !stream->Write(&key.y, 4, 1) ||
        !stream->Write(&key.z, 4, 1)) {
      return false;
    }
  }
  return true;
}

Vector3* C3DObjectModifierVector::Apply(Vector3* out) {
  float p = Advance();
  // Tested after Advance, so playback is advanced even when the caller wants no vector.
  if (!out) return out;
  if (!m_pKeys || m_keyCount == 0) return MakeVector3(out, 0.0f, 0.0f, 0.0f);
  UINT a, b;
  InterpolationKeys(&a, &b);
  const ModifierKeyVector& from = Keys()[a];
  const ModifierKeyVector& to = Keys()[b];
  // An x of 10 going to 20 at p 0.25 gives 12.5.
  return MakeVector3(out, from.x + p * (to.x - from.x), from.y + p * (to.y - from.y), from.z + p * (to.z - from.z));
}

C3DObjectModifierPosition::C3DObjectModifierPosition(WorldData* worldData)
    : C3DObjectModifierVector(worldData, MODIFIER_POSITION) {}

HRESULT C3DObjectModifierPosition::TakeKeys(void* keys, UINT keyCount) {
  auto* table = static_cast<ModifierKeyVector*>(keys);
  // The first key must keep its position until the loop is done, as every other key subtracts it:
  // x values 5, 8 and 4 become 0, 3 and -1.
  for (UINT i = 1; i < keyCount; ++i) {
    table[i].x -= table[0].x;
    table[i].y -= table[0].y;
    table[i].z -= table[0].z;
  }
  table[0].x = table[0].y = table[0].z = 0.0f;
  return C3DObjectModifierVector::TakeKeys(keys, keyCount);
}

C3DObjectModifierRotation::C3DObjectModifierRotation(WorldData* worldData)
    : C3DObjectModifierVector(worldData, MODIFIER_ROTATION) {}
