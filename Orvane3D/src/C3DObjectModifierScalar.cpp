/*
 * Reads, writes and blends keys that carry one 4-byte value. ReadKeys hands its new table over
 * only once it is complete, and Interpolate calls Advance before it picks the two keys to blend.
 * The scale returns that blend as it is, while the alpha multiplies it by 255 and truncates.
 */
#include "C3DObjectModifierScalar.h"

#include <cmath>
#include <cstddef>

#include "CStream.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

// ReadKeys and WriteKeys move colours through the float field as 4 raw bytes, which holds only
// while both layouts agree.
static_assert(sizeof(ModifierKeyValue) == 12 && sizeof(ModifierKeyColor) == 12, "one layout for both key kinds");
static_assert(offsetof(ModifierKeyValue, value) == offsetof(ModifierKeyColor, color), "one value place");

C3DObjectModifierScalar::C3DObjectModifierScalar(WorldData* worldData, INT kind)
    : C3DObjectModifier(worldData, kind, sizeof(ModifierKeyValue)) {}

HRESULT C3DObjectModifierScalar::ReadKeys(CStream* stream, UINT keyCount, long long bytesLeft, BYTE** keys) {
  // A key takes 8 bytes in the stream and 12 in memory, because the reserved word is not stored.
  if (!BytesFit(keyCount, 8, bytesLeft)) return RESULT_FAIL;
  auto* table = static_cast<ModifierKeyValue*>(ENGINE_CALLOC(keyCount, sizeof(ModifierKeyValue)));
  if (!table) return OutOfMemory();
  for (UINT i = 0; i < keyCount; ++i) {
    if (!ReadDuration(stream, &table[i].duration) || !stream->Read(&table[i].value, 4, 1)) {
      ENGINE_FREE(table);
      return RESULT_FAIL;
    }
  }
  *keys = reinterpret_cast<BYTE*>(table);
  return RESULT_OK;
}

bool C3DObjectModifierScalar::WriteKeys(CStream* stream) {
  const ModifierKeyValue* keys = Keys();
  for (UINT i = 0; i < m_keyCount; ++i) {
    if (!stream->Write(&keys[i].duration, 4, 1) || !stream->Write(&keys[i].value, 4, 1)) return false;
  }
  return true;
}

float C3DObjectModifierScalar::Interpolate() {
  float p = Advance();
  if (!m_pKeys || m_keyCount == 0) return 0.0f;
  UINT a, b;
  InterpolationKeys(&a, &b);
  const ModifierKeyValue* keys = Keys();
  return keys[a].value + p * (keys[b].value - keys[a].value);
}

C3DObjectModifierScale::C3DObjectModifierScale(WorldData* worldData)
    : C3DObjectModifierScalar(worldData, MODIFIER_SCALE) {}

float C3DObjectModifierScale::Apply() { return Interpolate(); }

HRESULT C3DObjectModifierScale::TakeKeys(void* keys, UINT keyCount) {
  auto* table = static_cast<ModifierKeyValue*>(keys);
  // Keys of 2, 4 and 1 become 1, 2 and 0.5.
  float reciprocal = 1.0f / table[0].value;
  for (UINT i = 1; i < keyCount; ++i) table[i].value *= reciprocal;
  table[0].value = 1.0f;
  return C3DObjectModifierScalar::TakeKeys(keys, keyCount);
}

C3DObjectModifierDirectAlpha::C3DObjectModifierDirectAlpha(WorldData* worldData)
    : C3DObjectModifierScalar(worldData, MODIFIER_DIRECT_ALPHA) {}

// A blend of 0.5 gives 127, since 127.5 is truncated.
INT C3DObjectModifierDirectAlpha::Apply() { return TruncateToInt(Interpolate() * 255.0f); }
