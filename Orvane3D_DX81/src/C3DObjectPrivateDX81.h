// The meshes of the Direct3D 8 renderer: the shared mesh algorithms over a Direct3D vertex buffer in
// system memory, drawn group by group with the render states that the render options ask for. Four
// vertex kinds fix the layout. Vertices are read and written only while the mesh is locked; vertex
// numbers outside the buffer are ignored on write and read as zeros.
#pragma once

#include "C3DObjectMemory.h"
#include "C3DObjectPrivate.h"

struct IDirect3DDevice8;
struct IDirect3DVertexBuffer8;

class C3DObjectPrivateDX81 : public C3DObjectPrivate {
 public:
  C3DObjectPrivateDX81(WorldData* worldData, DWORD vertexKind, DWORD fvf);
  // Gives back a buffer and a state block that Release did not.
  ~C3DObjectPrivateDX81() override;

  HRESULT Init() override;
  HRESULT Release() override;
  void Render() override;
  void RenderGroup(UINT pass) override;
  void RenderRaw() override;
  void RenderGroupRaw(UINT pass) override;
  void BeginGroup(UINT pass) override;
  void DrawGroup(UINT pass) override;
  // A non-indexed draw from the stream that BeginGroup selected; the group argument is not used.
  // A type outside -1..5, a cull value outside -1..3 or a range beyond the buffer draws nothing.
  void DrawPrimitives(INT group, INT firstVertex, INT primitiveCount, INT type, INT cull) override;

  // The vertex buffer itself, and the stride of the kind.
  void* GetVertexBuffer(BYTE* stride) override;
  // The base tables and index object, then a new vertex buffer of vertexCount vertices.
  HRESULT Create(UINT groupCount, UINT vertexCount, UINT indexCount) override;
  HRESULT Lock() override;
  // The shared commit step (normals, the state block), then the vertex buffer and the index object.
  HRESULT Unlock(BYTE commit) override;
  // The two-texture kind writes the coordinates into both sets.
  void SetVertex(UINT i, float x, float y, float z, DWORD color, float u, float v, float nx, float ny, float nz,
                 DWORD specular) override;
  void SetPosition(UINT i, float x, float y, float z) override;
  void SetTexCoord(UINT i, float u, float v) override;
  void SetTexCoord2(UINT i, float u, float v) override;
  void SetNormal(UINT i, float nx, float ny, float nz) override;
  void SetVertexColor(UINT i, DWORD argb) override;
  void SetVertexSpecular(UINT i, DWORD argb) override;
  void GetVertex(UINT i, Vector3* position, DWORD* color, Vector2* texCoord, Vector3* normal,
                 DWORD* specular) override;
  Vector3* GetPosition(Vector3* out, UINT i) override;
  Vector2* GetTexCoord(Vector2* out, UINT i) override;
  Vector2* GetTexCoord2(Vector2* out, UINT i) override;
  Vector3* GetNormal(Vector3* out, UINT i) override;
  DWORD GetVertexColor(UINT i) override;
  DWORD GetVertexSpecular(UINT i) override;

  // Records the mesh's state block, or sets the states again and captures them into it.
  HRESULT RecordStates() override;
  void ApplyStates() override;
  HRESULT OnResetDevice(DWORD flag) override;
  HRESULT OnLostDevice(DWORD flag) override;

  // What the last draw operation answered: the device's result, or 0x80000001 when a group was
  // skipped because its id, primitive type or ranges fall outside the mesh's tables and buffers.
  HRESULT GetLastDrawResult() const { return m_lastDraw; }
  DWORD GetStride() const { return m_stride; }
  DWORD GetFvf() const { return m_fvf; }
  DWORD GetUsage() const { return m_usage; }
  DWORD GetStateBlock() const { return m_stateBlock; }
  bool IsLocked() const { return m_pLockedVertices != nullptr; }
  bool IsPointSprite() const { return m_pLayout->kind == kObjectVertexPointSprite; }

 protected:
  IDirect3DDevice8* Device() const;
  void FreeVertexBuffer();
  void DeleteStateBlock();
  BYTE* Member(UINT i, INT offset) const;
  void PutFloats(UINT i, INT offset, const float* values, size_t count);
  void TakeFloats(UINT i, INT offset, float* values, size_t count) const;

  // The render states of the options, the camera, the world matrix and the stream.
  void SetDrawStates(IDirect3DDevice8* device, bool pointSize);
  void SetStream(IDirect3DDevice8* device);
  // The record of the group that draw pass `pass` names, and that group's number, when the pass
  // and its id lie inside the group table.
  const GroupRecord* PassGroup(UINT pass, UINT* group) const;
  // Stage textures, material and the object-colour fall-back of one group.
  void SetGroupStages(IDirect3DDevice8* device, UINT group, bool colourFallback);
  // The cull state (when asked), the index buffer and the draw of one group.
  HRESULT DrawRecord(IDirect3DDevice8* device, const GroupRecord* record, bool cull);
  void Note(HRESULT result);

  const VertexLayout* m_pLayout;
  IDirect3DVertexBuffer8* m_pVertexBuffer = nullptr;
  DWORD m_stride;
  DWORD m_fvf;
  DWORD m_usage = 0;
  BYTE* m_pLockedVertices = nullptr;
  DWORD m_stateBlock = 0;
  UINT m_bufferVertices = 0;
  HRESULT m_lastDraw = 0;
};

class C3DObjectNormalDX81 : public C3DObjectPrivateDX81 {
 public:
  explicit C3DObjectNormalDX81(WorldData* worldData);
};

class C3DObjectMultiTexturesDX81 : public C3DObjectPrivateDX81 {
 public:
  explicit C3DObjectMultiTexturesDX81(WorldData* worldData);
};

class C3DObjectPointSpriteDX81 : public C3DObjectPrivateDX81 {
 public:
  explicit C3DObjectPointSpriteDX81(WorldData* worldData);
};

// Drawn with the view's screen camera.
class C3DObjectScreenDX81 : public C3DObjectPrivateDX81 {
 public:
  explicit C3DObjectScreenDX81(WorldData* worldData);
  HRESULT BeginTransform() override;
};
