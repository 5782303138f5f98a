// Modifiers whose keys hold one 32-bit value after the duration: the scale of a layer (kind 0),
// its alpha (kind 3), both floats, and its colour (kind 4, an ARGB word).
#pragma once

#include "C3DObjectModifier.h"

class C3DObjectModifierScalar : public C3DObjectModifier {
 protected:
  C3DObjectModifierScalar(WorldData* worldData, INT kind);

  // Both key layouts are 12 bytes with the value at the same place, read and written as 4 bytes.
  HRESULT ReadKeys(CStream* stream, UINT keyCount, long long bytesLeft, BYTE** keys) override;
  bool WriteKeys(CStream* stream) override;
  // Advance, then the value between the current key and the next one.
  float Interpolate();
  ModifierKeyValue* Keys() const { return reinterpret_cast<ModifierKeyValue*>(m_pKeys); }
};

class C3DObjectModifierScale : public C3DObjectModifierScalar {
 public:
  explicit C3DObjectModifierScale(WorldData* worldData);
  // The scale at the new playback position.
  float Apply();

 protected:
  // Every key after the first is divided by the first one, which becomes 1.0.
  HRESULT TakeKeys(void* keys, UINT keyCount) override;
};

class C3DObjectModifierDirectAlpha : public C3DObjectModifierScalar {
 public:
  explicit C3DObjectModifierDirectAlpha(WorldData* worldData);
  // The alpha at the new playback position, as 0 to 255 for keys of 0 to 1.
  INT Apply();
};
