// Meshes of flat textured quads for the interface: one group per quad, each a two-triangle strip
// of its own four vertices.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

// A quad's rectangle about the mesh's origin (y down) and the part of the texture it shows.
struct QuadRect {
  float left, top, right, bottom;
  float u0, v0, u1, v1;
};

// The rectangle of half-sizes hw x hh centred on the origin, showing the texture part given.
QuadRect CentredQuad(float halfWidth, float halfHeight, float u0, float v0, float u1, float v1);

// A new mesh of the renderer (screen vertices, colour in use) holding the quads in order, white;
// null when the renderer cannot make it (nothing is left behind).
C3DObject* CreateQuadMesh(WorldData* worldData, const QuadRect* quads, UINT count);
