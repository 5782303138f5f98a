// The index arrays of the OpenGL meshes: the indices in a host array of 16-bit or 32-bit elements,
// drawn with glDrawElements, and the display-list names of the groups that the mesh compiled.
#pragma once

#include <cstdint>

#include "C3DObjectIndexMemory.h"

class C3DObjectIndexGL : public C3DObjectIndexMemory {
 public:
  explicit C3DObjectIndexGL(WorldData* worldData);
  ~C3DObjectIndexGL() override;

  // A zeroed list name per group (0x80000002, kept as the world's last result, when it cannot be
  // allocated), then the group table and the host array. Lists of an earlier size are deleted.
  HRESULT Create(UINT groupCount, UINT indexCount) override;
  // Deletes the display lists, then the group table and the host array.
  HRESULT Release() override;
  // glDrawElements of the group's primitives from the host array; nothing when they lie outside it.
  void DrawGroup(const GroupRecord* group) override;

  // The same draw after CheckGroup; 0x80000001 and nothing drawn for a group that fails it.
  HRESULT DrawElements(const GroupRecord* group, UINT vertexCount);
  // 0 when the group's type is one of the six primitive types, its vertex range lies inside a mesh of
  // vertexCount vertices, the `count` indices from its first index lie inside the host array and each
  // of them names a vertex of the mesh (first vertex + value); 0x80000001 otherwise.
  HRESULT CheckGroup(const GroupRecord* group, int64_t count, UINT vertexCount) const;
  // Indices that glDrawElements takes for the group's primitive count: strips and fans n + 2,
  // triangles 3n, lines 2n, line strips n + 1, points n; -1 for a negative count or an unknown type.
  static int64_t ElementCount(const GroupRecord* group);

  // The display list of a group; 0 when it has none.
  UINT GetList(UINT group) const;
  // Names reserved by glGenLists for the groups; group g's list is base + g once compiled.
  void KeepLists(UINT base, UINT count);
  void SetList(UINT group, UINT name);
  // glDeleteLists from the base glGenLists gave; every group is left without a list.
  void DeleteLists();

 private:
  UINT* m_pLists = nullptr;
  UINT m_listGroups = 0;
  UINT m_listBase = 0;
  UINT m_listCount = 0;
};

class C3DObjectIndex16GL : public C3DObjectIndexGL {
 public:
  explicit C3DObjectIndex16GL(WorldData* worldData) : C3DObjectIndexGL(worldData) {}
};

class C3DObjectIndex32GL : public C3DObjectIndexGL {
 public:
  explicit C3DObjectIndex32GL(WorldData* worldData) : C3DObjectIndexGL(worldData) {}
};

// The GL primitive of a group's primitive type (0 to 5); GL_POINTS for others.
unsigned GLPrimitiveMode(INT primitiveType);
