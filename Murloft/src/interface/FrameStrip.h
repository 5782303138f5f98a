// The strip of 8 triangles that fills the space between an inner and an outer rectangle: the
// corners alternate inner and outer, clockwise from the top left, and close on the first two.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

constexpr UINT kFrameStripVertices = 10;
constexpr INT kFrameStripTriangles = 8;

struct FrameRect {
  float left, top, right, bottom;
};

// Writes the strip's vertices from first on, all in the colour, and makes group its strip.
void SetFrameStrip(C3DObject* mesh, UINT group, UINT first, const FrameRect& inner, const FrameRect& outer,
                   DWORD color);
