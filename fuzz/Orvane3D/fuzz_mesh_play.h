// Plays a modifier of any kind a few times in each loop mode, for the mesh fuzz targets.
#pragma once

#include "C3DObjectModifier.h"
#include "C3DObjectModifierDirectColor.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectModifierVector.h"
#include "C3DObjectModifierVertex.h"

// Applies the modifier `rounds` times in each of the loop modes 0 to 2 (12 times for 4 rounds),
// then advances it once over a new range; the casts trust GetKind, so the kind must match the
// object's real class.
inline void PlayModifier(C3DObjectModifier* m, int rounds) {
  Vector3 v;
  for (INT mode = 0; mode < 3; ++mode) {
    m->SetLoopMode(mode);
    for (int i = 0; i < rounds; ++i) {
      switch (m->GetKind()) {
        case MODIFIER_SCALE: static_cast<C3DObjectModifierScale*>(m)->Apply(); break;
        case MODIFIER_POSITION:
        case MODIFIER_ROTATION: static_cast<C3DObjectModifierVector*>(m)->Apply(&v); break;
        case MODIFIER_DIRECT_ALPHA: static_cast<C3DObjectModifierDirectAlpha*>(m)->Apply(); break;
        case MODIFIER_DIRECT_COLOR: static_cast<C3DObjectModifierDirectColor*>(m)->Apply(); break;
        // Every kind not named above is cast to the vertex class, so a new kind of another class
        // needs its own case.
        default: static_cast<C3DObjectModifierVertex*>(m)->Apply(); break;
      }
    }
  }
  if (m->GetKind() == MODIFIER_VERTEX_TEXTURE) {
    Vector2 min, max;
    static_cast<C3DObjectModifierVertexTexture*>(m)->GetTexCoordBounds(&min, &max);
  }
  // A count of 1 halves to 0, below the 1 passed first, so short modifiers try a reversed pair.
  m->SetRange(1, m->GetFrameCount() / 2, 1.0f);
  m->Advance();
}
