// Direct3D's texture stage operations as OpenGL texture combiner settings.
#pragma once

#include "D3D8Types.h"

// Sets the combiner of the active texture unit from the stage's states (indexed by
// D3DTSS_*) and the texture factor. withMultiplyAdd: the context offers a multiply-add
// combiner (GL_ATI_texture_env_combine3); without it such operations fall back to the nearest.
void D3D8GLSetCombiner(int unit, const DWORD* stage, D3DCOLOR factor, bool withMultiplyAdd);
