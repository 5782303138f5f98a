// Direct3D's texture stage operations as OpenGL texture combiner settings.
#pragma once

#include "D3D8Types.h"

// Sets the combiner of the active texture unit from the stage's states (indexed by
// D3DTSS_*) and the texture factor. withMultiplyAdd: the context offers a multiply-add
// combiner (GL_ATI_texture_env_combine3); without it such operations fall back to the nearest.
void D3D8GLSetCombiner(int unit, const DWORD* stage, D3DCOLOR factor, bool withMultiplyAdd);

// Whether two stages (states indexed by D3DTSS_*) make the same combiner, whatever their factor.
bool D3D8GLSameCombiner(const DWORD* stage, const DWORD* other);
// Whether the stage reads the texture factor.
bool D3D8GLReadsFactor(const DWORD* stage);
// Sets the texture factor as the active unit's constant colour.
void D3D8GLSetFactor(D3DCOLOR factor);
