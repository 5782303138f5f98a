/*
 * Writes a closed ring of ten vertices into a mesh and describes it as one triangle strip. The
 * same start and length serve as vertex range and index range, so strips sharing a mesh need
 * starts at least ten apart. Locking is left to the caller.
 */
#include "FrameStrip.h"

#include "C3DObject.h"
#include "C3DObjectIndex.h"

void SetFrameStrip(C3DObject* mesh, UINT group, UINT first, const FrameRect& inner, const FrameRect& outer,
                   DWORD color) {
  const float corners[kFrameStripVertices][2] = {
      {inner.left, inner.top},    {outer.left, outer.top},     {inner.right, inner.top},
      {outer.right, outer.top},   {inner.right, inner.bottom}, {outer.right, outer.bottom},
      {inner.left, inner.bottom}, {outer.left, outer.bottom},  {inner.left, inner.top},
      {outer.left, outer.top},
  };
  for (UINT i = 0; i < kFrameStripVertices; ++i)
    mesh->SetVertex(first + i, corners[i][0], corners[i][1], 0.0f, color, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetGroup(group, INT(first), INT(kFrameStripVertices), INT(first), INT(kFrameStripVertices),
                 kFrameStripTriangles, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
  mesh->FillIndexRange(first, kFrameStripVertices);
}
