// A mesh whose vertices live in host memory, in the layout of its vertex kind: the mesh of renderers
// without a device (tests, tools), so that every mesh algorithm runs without a display. Vertex
// numbers outside the mesh are ignored on write and read as zeros.
#pragma once

#include "C3DObjectPrivate.h"

// Byte offsets of the members of one vertex kind; -1 where the kind has no such member. The four
// layouts are those of the device vertex formats.
struct VertexLayout {
  DWORD kind;
  BYTE stride;
  INT position;
  INT normal;
  INT color;
  INT specular;
  INT texCoord;
  INT texCoord2;
};

// The layout of a vertex kind (kind flag 2, 4, 8 or 0x10); null for any other value.
const VertexLayout* GetVertexLayout(DWORD vertexKind);

class C3DObjectMemory : public C3DObjectPrivate {
 public:
  C3DObjectMemory(WorldData* worldData, DWORD vertexKind);
  ~C3DObjectMemory() override;

  // Frees the vertices first, then the base release.
  HRESULT Release() override;
  // The screen kind applies the screen camera, the others the scene camera.
  HRESULT BeginTransform() override;
  void* GetVertexBuffer(BYTE* stride) override;
  // The base tables and index object, then a zeroed array of vertexCount vertices in place of the old
  // one; 0x80000002 (kept as the world's last result) when it cannot be allocated.
  HRESULT Create(UINT groupCount, UINT vertexCount, UINT indexCount) override;
  // The two-texture kind writes the coordinates into both sets.
  void SetVertex(UINT i, float x, float y, float z, DWORD color, float u, float v, float nx, float ny, float nz,
                 DWORD specular) override;
  void SetPosition(UINT i, float x, float y, float z) override;
  void SetTexCoord(UINT i, float u, float v) override;
  void SetTexCoord2(UINT i, float u, float v) override;
  void SetNormal(UINT i, float nx, float ny, float nz) override;
  void SetVertexColor(UINT i, DWORD argb) override;
  void SetVertexSpecular(UINT i, DWORD argb) override;
  // Fills the outputs that are not null and that the kind has.
  void GetVertex(UINT i, Vector3* position, DWORD* color, Vector2* texCoord, Vector3* normal,
                 DWORD* specular) override;
  Vector3* GetPosition(Vector3* out, UINT i) override;
  Vector2* GetTexCoord(Vector2* out, UINT i) override;
  Vector2* GetTexCoord2(Vector2* out, UINT i) override;
  Vector3* GetNormal(Vector3* out, UINT i) override;
  DWORD GetVertexColor(UINT i) override;
  DWORD GetVertexSpecular(UINT i) override;
  // The shared commit step, then the index object's Unlock; answers the commit step's result.
  HRESULT Unlock(BYTE commit) override;
  // Host memory has no device states to record.
  HRESULT RecordStates() override;

  DWORD GetVertexKind() const { return m_pLayout->kind; }
  // Null for a mesh made with an unknown kind.
  const VertexLayout* GetLayout() const { return m_pLayout->kind ? m_pLayout : nullptr; }

 protected:
  // Where a member of vertex i is stored; null when i is outside the mesh or the kind lacks it.
  BYTE* Member(UINT i, INT offset) const;
  void FreeVertices();
  Vector3* TakeTriple(Vector3* out, UINT i, INT offset) const;
  Vector2* TakePair(Vector2* out, UINT i, INT offset) const;

  // Never null: an unknown kind has a layout without members.
  const VertexLayout* m_pLayout;
  BYTE* m_pVertices = nullptr;
  UINT m_storedVertices = 0;
};
