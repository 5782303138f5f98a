// The colour modifier (kind 4): keys of ARGB colours, blended byte by byte.
#pragma once

#include "C3DObjectModifierScalar.h"

class C3DObjectModifierDirectColor : public C3DObjectModifierScalar {
 public:
  explicit C3DObjectModifierDirectColor(WorldData* worldData);
  // The colour at the new playback position.
  DWORD Apply();

 protected:
  ModifierKeyColor* ColorKeys() const { return reinterpret_cast<ModifierKeyColor*>(m_pKeys); }
};
