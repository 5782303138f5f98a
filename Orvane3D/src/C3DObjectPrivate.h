// The mesh algorithms that the meshes of every renderer share: the commit step of Unlock and the
// flat and smooth vertex normals. They reach vertices only through the virtual accessors and indices
// only through the index object, so one algorithm serves every vertex kind.
#pragma once

#include <cstdint>

#include "C3DObject.h"
#include "C3DObjectPrimitives.h"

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

  // Loading through the raw mesh record, saving back, bounds and picking; defined in
  // C3DObjectLoad.cpp. A load runs the record's reader for the source, then LoadFromRaw with the
  // texture sources of the operation (a path prefix, else a static lookup, else a pack lookup), and
  // keeps the new name only when everything loaded.
  HRESULT LoadFromAddress(const void* address, DWORD size, const WCHAR* name) override;
  HRESULT LoadFromAddressEx(const void* address, DWORD size, const WCHAR* name,
                            PackLookupFunction packLookup) override;
  HRESULT LoadFromPacker(PackHandle* entry) override;
  HRESULT LoadFromPackerEx(PackHandle* entry, StaticLookupFunction staticLookup) override;
  HRESULT LoadFromFile(const WCHAR* path, const WCHAR* prefix) override;
  HRESULT LoadFromFileEx(const WCHAR* path, const WCHAR* prefix, StaticLookupFunction staticLookup,
                         PackLookupFunction packLookup) override;
  HRESULT SaveToFile(const WCHAR* path, DWORD flags) override;
  // A record that fails C3DObjectRaw::CheckRecord is refused with the mesh unchanged. Every group is
  // tried for its texture: a missing one gives 0x80000009 and "Missing file: ..." in the world.
  HRESULT LoadFromRaw(C3DObjectRaw* raw, StaticLookupFunction staticLookup, PackLookupFunction packLookup,
                      const WCHAR* prefix) override;
  HRESULT SaveToRaw(C3DObjectRaw* raw, DWORD flags) override;
  // A group's bounds visit the vertices its indices name through the record its id gives; indices
  // leading outside the mesh are skipped. A group outside the table answers 0x80000001.
  HRESULT GetBoundingBox(Vector3* min, Vector3* max, BYTE transformed) override;
  HRESULT GetGroupBoundingBox(UINT group, Vector3* min, Vector3* max, BYTE transformed) override;
  HRESULT GetTexCoordBounds(Vector2* min, Vector2* max) override;
  HRESULT GetGroupTexCoordBounds(UINT group, Vector2* min, Vector2* max) override;
  HRESULT GetTexCoord2Bounds(Vector2* min, Vector2* max) override;
  HRESULT GetGroupTexCoord2Bounds(UINT group, Vector2* min, Vector2* max) override;
  // The whole triangles of the list groups that the line through start and end crosses before end:
  // a negative distance back from end for a hit, else the last value computed or 0. A cache whose
  // vertices lie outside the mesh counts as empty.
  float IntersectRay(const Vector3* start, const Vector3* end, INT* cache) override;

  // Mesh builders. Each replaces the whole content of this mesh and reaches vertices only through
  // the per-vertex accessors, so sources and results may be of any vertex kind.
  // One of ten generated shapes by type number (1 sphere ... 10 ring disc) from the type's record.
  HRESULT CreatePrimitive(UINT type, void* parameters) override;
  // The sources baked into one mesh through their matrices, their groups and textures carried
  // over; with a prefix, each texture is loaded again from prefix + its name.
  HRESULT MergeObjects(C3DObject** objects, UINT count, const WCHAR* prefix) override;
  // One line per source vertex, from its placed position along its normal.
  HRESULT CreateNormalsLines(C3DObject** objects, UINT count, float length, DWORD color) override;
  // Packs the used parts of the groups' stage-0 textures into PNG pages and moves the groups onto
  // them, when the pages hold fewer pixels than the sources.
  HRESULT BuildTextureAtlas(const WCHAR* folder, const WCHAR* pageNameFormat, const void* excludedGroups,
                            UINT pageWidth, UINT pageHeight) override;

  // The cull mode that render options 0x40 (none), 0x100 (2) or 0x80 (1) force, in that order;
  // otherwise the given one.
  static INT ForcedCullMode(DWORD renderOptions, INT otherwise);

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
  enum class BoundsMember { Position, TexCoord, TexCoord2 };

  HRESULT LoadAddress(const void* address, DWORD size, const WCHAR* name, StaticLookupFunction staticLookup,
                      PackLookupFunction packLookup);
  HRESULT LoadPacker(PackHandle* entry, StaticLookupFunction staticLookup, PackLookupFunction packLookup);
  // LoadFromRaw, then the new name when it succeeded.
  HRESULT FinishLoad(C3DObjectRaw* raw, StaticLookupFunction staticLookup, PackLookupFunction packLookup,
                     const WCHAR* prefix, const WCHAR* keptName);
  HRESULT LoadGroupTexture(UINT group, const char* name, DWORD flags, DWORD format,
                           StaticLookupFunction staticLookup, PackLookupFunction packLookup, const WCHAR* prefix);
  // The record whose number is the id of the group's record; null when either is outside the table.
  const GroupRecord* RecordOfGroup(UINT group) const;
  // Null group: every vertex.
  void BoundsOf(const GroupRecord* group, BoundsMember member, float* min, float* max);
  HRESULT PositionBounds(const GroupRecord* group, Vector3* min, Vector3* max, BYTE transformed);
  HRESULT TexCoordBounds(const GroupRecord* group, BoundsMember member, Vector2* min, Vector2* max);
  HRESULT GroupTexCoordBounds(UINT group, BoundsMember member, Vector2* min, Vector2* max);
  // The vertex's position through the matrix in use.
  Vector3 PlacedPosition(UINT vertex);

  // The generators of CreatePrimitive; each answers 0 or 0x80000001.
  HRESULT CreateSphere(SphereParameters* p, bool half);
  HRESULT CreateDisc(DiscParameters* p);
  HRESULT CreateGrid(GridParameters* p);
  HRESULT CreateBox(BoxParameters* p);
  HRESULT CreateAxes(AxesParameters* p);
  HRESULT CreateViewPyramid(ViewPyramidParameters* p);
  HRESULT CreateTerrain(TerrainParameters* p);
  HRESULT CreateTube(TubeParameters* p);
  HRESULT CreateRingDisc(RingDiscParameters* p);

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
