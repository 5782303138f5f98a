// Places one layer's group of a screen's scene mesh by the layer's animation channels, the way the
// level base draws its arrows: the vertex channels write their vertices, the position channel moves
// the position, then the mesh's matrix is translated there, scaled by the scale channel and turned
// about z by the rotation channel, and takes the colour channel's colour (opaque white without).
#pragma once

#include "C3DMath.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

class ScreenLayeredBase;

// The mesh's matrix is changed in place (the caller sets its start). Returns the alpha channel's
// byte, 255 without an alpha channel; the mesh's alpha is left to the caller.
BYTE PlaceLayerByChannels(const ScreenLayeredBase* screen, C3DObject* mesh, DWORD layer, Vector3 position);
