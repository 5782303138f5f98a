/*
 * Builds a mesh of separate textured quads in one pass. CreateQuadMesh creates and locks the mesh,
 * writes four vertices and one group per quad, and unlocks it before handing it to the caller, who
 * must delete it. CentredQuad prepares the rectangle for a quad that turns or moves about its
 * middle.
 */
#include "QuadMesh.h"

#include "C3DEngine.h"
#include "C3DObject.h"
#include "WorldAccess.h"

namespace {

constexpr DWORD kQuadKindFlags = 0x28010;
constexpr DWORD kQuadRenderOptions = 0x20C29;

}  // namespace

QuadRect CentredQuad(float halfWidth, float halfHeight, float u0, float v0, float u1, float v1) {
  return QuadRect{-halfWidth, -halfHeight, halfWidth, halfHeight, u0, v0, u1, v1};
}

C3DObject* CreateQuadMesh(WorldData* worldData, const QuadRect* quads, UINT count) {
  C3DEngine* engine = WorldEngine(worldData);
  if (!engine || !quads || count == 0) return nullptr;
  C3DObject* mesh = engine->CreateObject(kQuadKindFlags, kQuadRenderOptions);
  if (!mesh) return nullptr;
  // Lock runs only after Create has succeeded; if either fails, the object is deleted here.
  if (mesh->Create(count, 4 * count, 4 * count) < 0 || mesh->Lock() < 0) {
    engine->DeleteObject(mesh);
    return nullptr;
  }
  for (UINT i = 0; i < count; ++i) {
    const QuadRect& q = quads[i];
    // Quad 2 owns vertices 8 to 11.
    const UINT first = 4 * i;
    // The corners run in a Z, top pair then bottom pair, so that the strip's two triangles cover
    // the whole rectangle.
    mesh->SetVertex(first + 0, q.left, q.top, 0.0f, 0xFFFFFFFF, q.u0, q.v0, 0.0f, 0.0f, 0.0f, 0);
    mesh->SetVertex(first + 1, q.right, q.top, 0.0f, 0xFFFFFFFF, q.u1, q.v0, 0.0f, 0.0f, 0.0f, 0);
    mesh->SetVertex(first + 2, q.left, q.bottom, 0.0f, 0xFFFFFFFF, q.u0, q.v1, 0.0f, 0.0f, 0.0f, 0);
    mesh->SetVertex(first + 3, q.right, q.bottom, 0.0f, 0xFFFFFFFF, q.u1, q.v1, 0.0f, 0.0f, 0.0f, 0);
    mesh->SetGroup(i, INT(first), 4, INT(first), 4, 2, 0, 1, -1);
    mesh->FillIndexRange(first, 4);
  }
  if (mesh->Unlock(1) < 0) {
    engine->DeleteObject(mesh);
    return nullptr;
  }
  return mesh;
}
