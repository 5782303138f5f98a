// The mesh algorithms that the meshes of every renderer share: the commit step of Unlock and the
// flat and smooth vertex normals. They reach vertices only through the virtual accessors and indices
// only through the index object, so one algorithm serves every vertex kind.
#pragma once

#include <cstdint>

#include "C3DObject.h"

class C3DObjectPrivate : public C3DObject {
 public:
  explicit C3DObjectPrivate(WorldData* worldData);
  ~C3DObjectPrivate() override;

  // Puts a texture on a stage (stage below 2, group below the group count): the new texture gains
  // one use and the replaced one gives its use back; the same texture again changes nothing.
  void SetTextureAll(C3DTexture* texture, UINT stage) override;
  void SetTexture(C3DTexture* texture, UINT group, UINT stage) override;
  // Rebuilds the normals that kind bits 0x4000 (smooth, wins) or 0x2000 (flat) ask for and clears
  // both, except on point-sprite and screen meshes, which have no normals and keep the bits; when
  // committing, answers RecordStates.
  HRESULT Unlock(BYTE commit) override;
  // Every normal from the face normals of the triangles around it, renormalised after each face.
  void ComputeFlatNormals() override;
  // Every normal from the weighted faces around it, then coincident vertices of a group merged.
  void ComputeNormals() override;
  // The group texture stages, filled by the renderer's find-or-create with the managed bit (group
  // -1 = every group): 0x80000001 when the renderer gives no texture, stages unchanged. No address,
  // no size or an empty path empties the stages instead; a call that would fill no stage asks the
  // renderer for nothing and answers 0. Defined in C3DObjectTextures.cpp.
  HRESULT MakeTextureFromAddress(DWORD flags, DWORD format, const void* address, DWORD size, UINT stage,
                                 const WCHAR* name) override;
  HRESULT MakeOneTextureFromAddress(DWORD flags, DWORD format, const void* address, DWORD size, INT group,
                                    UINT stage, const WCHAR* name) override;
  HRESULT LoadTextureFromPacker(DWORD flags, DWORD format, PackHandle* entry, UINT stage) override;
  HRESULT LoadOneTextureFromPacker(DWORD flags, DWORD format, PackHandle* entry, INT group,
                                   UINT stage) override;
  HRESULT LoadTextureFromFile(DWORD flags, DWORD format, const WCHAR* path, UINT stage) override;
  HRESULT LoadOneTextureFromFile(DWORD flags, DWORD format, const WCHAR* path, INT group,
                                 UINT stage) override;
  // Not available: always 0x80000001.
  HRESULT SaveTextureToFile(const WCHAR* path) override;
  C3DTexture* GetTexture(UINT group, UINT stage) override;
  HRESULT ReleaseTextures(UINT stage) override;
  // Empties the stage, then lets the renderer delete the texture under its rules for textures in use.
  HRESULT ReleaseTexture(UINT group, UINT stage) override;
  // Vertices of one group at exactly the same position take the normalised mean of their normals.
  void SmoothCoincidentNormals(const GroupRecord* group);

  // The triangles of one group in drawing order as object vertex numbers: a strip's odd triangles
  // have their first two corners exchanged, lines and points give none. A strip's primitive count is
  // cut to what its indices hold, a list's incomplete last triangle is dropped, and a triangle that
  // names an index or a vertex outside the mesh is skipped.
  class TriangleWalk {
   public:
    TriangleWalk(C3DObject* object, const GroupRecord* group);
    // The corners of the next triangle as object vertices and as the group's index values; false
    // after the last.
    bool Next(UINT vertices[3], UINT values[3]);

   private:
    bool Corner(int64_t position, UINT* vertex, UINT* value);

    C3DObject* m_object;
    GroupRecord m_group;
    int64_t m_next = 0;
    int64_t m_count = 0;
  };

 private:
  // One vertex of a group in the coincident merge: the lowest vertex of its class leads it.
  struct CoincidentEntry {
    int32_t leader;
    int32_t size;
    Vector3 position;
  };

  // The face normal of the triangle, zero for a degenerate one.
  Vector3 FaceNormal(const UINT vertices[3]);
  void ClearNormals();
  // The group's vertices that lie inside the mesh; 0 when its first vertex does not.
  UINT CoincidentRange(const GroupRecord* group) const;
  void SmoothCoincident(const GroupRecord* group, CoincidentEntry* table);
};
