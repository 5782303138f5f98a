// Modifiers whose keys hold a 3-float vector: the position of a layer (kind 1, relative to the
// first key) and its rotation (kind 2).
#pragma once

#include "C3DMath.h"
#include "C3DObjectModifier.h"

class C3DObjectModifierVector : public C3DObjectModifier {
 public:
  // The vector at the new playback position, written to out and returned.
  Vector3* Apply(Vector3* out);

 protected:
  C3DObjectModifierVector(WorldData* worldData, INT kind);

  HRESULT ReadKeys(CStream* stream, UINT keyCount, long long bytesLeft, BYTE** keys) override;
  bool WriteKeys(CStream* stream) override;
  ModifierKeyVector* Keys() const { return reinterpret_cast<ModifierKeyVector*>(m_pKeys); }
};

class C3DObjectModifierPosition : public C3DObjectModifierVector {
 public:
  explicit C3DObjectModifierPosition(WorldData* worldData);

 protected:
  // Every key after the first loses the first key's position, which becomes (0, 0, 0).
  HRESULT TakeKeys(void* keys, UINT keyCount) override;
};

class C3DObjectModifierRotation : public C3DObjectModifierVector {
 public:
  explicit C3DObjectModifierRotation(WorldData* worldData);
};
