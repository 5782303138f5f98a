// The meshes of the OpenGL renderer: the vertices in a host array in the layout of the vertex kind,
// one display list per group compiled when the mesh is committed, and drawing from that list or from
// client vertex arrays with glDrawElements (a small group in the mesh colour vertex by vertex).
// Colours are kept as the bytes R, G, B, A and texture coordinates as (u, 1 - v); every accessor
// converts on the way in and back on the way out.
#pragma once

#include "C3DObjectMemory.h"

class C3DObjectIndexGL;

class C3DObjectPrivateGL : public C3DObjectMemory {
 public:
  C3DObjectPrivateGL(WorldData* worldData, DWORD vertexKind);
  ~C3DObjectPrivateGL() override;

  void Render() override;
  void RenderGroup(UINT pass) override;
  // The screen kind loads the screen projection and its own matrix as the model-view; the others
  // load the scene projection and multiply the model-view by their matrix. Both push the matrix.
  HRESULT BeginTransform() override;
  void RenderRaw() override;
  void RenderGroupRaw(UINT pass) override;
  void BeginGroup(UINT pass) override;
  void DrawGroup(UINT pass) override;
  // Draws group `group` from its display list or its arrays; the other arguments are not used.
  void DrawPrimitives(INT group, INT firstVertex, INT primitiveCount, INT type, INT cull) override;
  void EndGroup(UINT pass) override;

  void SetTexCoord(UINT i, float u, float v) override;
  void SetTexCoord2(UINT i, float u, float v) override;
  void SetVertexColor(UINT i, DWORD argb) override;
  Vector2* GetTexCoord(Vector2* out, UINT i) override;
  Vector2* GetTexCoord2(Vector2* out, UINT i) override;
  DWORD GetVertexColor(UINT i) override;
  // The shared commit step; when committing a mesh without the object colour, the groups are
  // compiled into display lists again; then the index object's Unlock.
  HRESULT Unlock(BYTE commit) override;
  // Both set the mesh's states on the context: there is no state block to record.
  HRESULT RecordStates() override;
  void ApplyStates() override;

  // The operations of the OpenGL meshes.
  virtual HRESULT EndTransform();
  virtual void SetDefaultStates();
  // glBegin, one vertex per index of the group, glEnd; 0x80000001 and nothing drawn for a group
  // that lies outside the mesh's tables or arrays.
  virtual HRESULT DrawGroupImmediate(const GroupRecord* group);
  // Each array operation enables its client array at the group's first vertex where the kind has
  // that member, and disables it where the kind has none.
  virtual void SetVertexArray(UINT firstVertex);
  virtual void SetTexCoordArray(UINT firstVertex);
  virtual void SpareArray1();
  virtual void SetNormalArray(UINT firstVertex);
  virtual void SetColorArray(UINT firstVertex);
  virtual void SpareArray2();

  // What the last draw answered: 0, or 0x80000001 when a group was skipped because its id, primitive
  // type or ranges fall outside the mesh's tables and arrays.
  HRESULT GetLastDrawResult() const { return m_lastDraw; }

 protected:
  C3DObjectIndexGL* IndexGL() const;
  // The record of the group that draw pass `pass` names; null when the pass or its id lies outside
  // the group table.
  const GroupRecord* PassGroup(UINT pass, UINT* group) const;
  HRESULT DrawPass(UINT pass, bool withStates);
  // The display list of the group, or its arrays, the object colour and glDrawElements; a small
  // group in the object colour vertex by vertex instead (DrawInMeshColourImmediate).
  HRESULT DrawBody(UINT group, const GroupRecord* record);
  // A group in the object colour, without normals and a second texture stage, of a few indices.
  bool DrawsInMeshColourImmediate(const GroupRecord* group) const;
  // glBegin, the position and texture coordinates of each index of a checked group, glEnd.
  void DrawInMeshColourImmediate(const GroupRecord* group);
  void ApplyCullMode(INT cull);
  void ApplyTextures(UINT group);
  void TexturingOff();
  // The member's place in the first vertex, its client array enabled; null, the array disabled,
  // where the kind has no such member.
  BYTE* EnableArray(UINT firstVertex, INT offset, unsigned array);
  void CompileLists();
  void Note(HRESULT result);

  HRESULT m_lastDraw = 0;
};

class C3DObjectNormalGL : public C3DObjectPrivateGL {
 public:
  explicit C3DObjectNormalGL(WorldData* worldData) : C3DObjectPrivateGL(worldData, kObjectVertexLit) {}
};

class C3DObjectMultiTexturesGL : public C3DObjectPrivateGL {
 public:
  explicit C3DObjectMultiTexturesGL(WorldData* worldData) : C3DObjectPrivateGL(worldData, kObjectVertexTwoTexture) {}
};

class C3DObjectPointSpriteGL : public C3DObjectPrivateGL {
 public:
  explicit C3DObjectPointSpriteGL(WorldData* worldData) : C3DObjectPrivateGL(worldData, kObjectVertexPointSprite) {}
};

class C3DObjectScreenGL : public C3DObjectPrivateGL {
 public:
  explicit C3DObjectScreenGL(WorldData* worldData) : C3DObjectPrivateGL(worldData, kObjectVertexScreen) {}
};

// ARGB to the word whose bytes in memory are R, G, B, A (red and blue exchanged), and back.
constexpr DWORD SwapRedBlue(DWORD color) {
  return (color & 0xFF00FF00u) | ((color >> 16) & 0xFFu) | ((color & 0xFFu) << 16);
}
