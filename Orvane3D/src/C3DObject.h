// The renderer-independent interface of a mesh: groups of indices over one vertex kind, two texture
// stages and a material per group, render options and a placement. Every mesh is created through
// the renderer; the shared mesh algorithms and the renderers' vertex kinds derive from it.
#pragma once

#include "C3DMath.h"
#include "C3DObjectIndex.h"
#include "C3DTransform.h"
#include "WorldData.h"
#include "win32/Win32Types.h"

class C3DTexture;
class C3DObjectRaw;

// Kind flags.
constexpr DWORD kObjectShareable = 0x1;
constexpr DWORD kObjectVertexLit = 0x2;
constexpr DWORD kObjectVertexTwoTexture = 0x4;
constexpr DWORD kObjectVertexPointSprite = 0x8;
constexpr DWORD kObjectVertexScreen = 0x10;
constexpr DWORD kObjectFlatNormals = 0x2000;
constexpr DWORD kObjectSmoothNormals = 0x4000;
constexpr DWORD kObjectIndex16 = 0x8000;
constexpr DWORD kObjectIndex32 = 0x10000;
constexpr DWORD kObjectColorInUse = 0x20000;

// The vertex kind that kind flags name: bits 2, 4, 8 and 0x10 tested in that order; 0 for none.
inline DWORD VertexKindOfFlags(DWORD kindFlags) {
  if (kindFlags & kObjectVertexLit) return kObjectVertexLit;
  if (kindFlags & kObjectVertexTwoTexture) return kObjectVertexTwoTexture;
  if (kindFlags & kObjectVertexPointSprite) return kObjectVertexPointSprite;
  if (kindFlags & kObjectVertexScreen) return kObjectVertexScreen;
  return 0;
}

// Floats per group material: diffuse, ambient, specular and emissive RGBA, then the power.
constexpr int kMaterialFloats = 17;
constexpr int kStagesPerGroup = 2;

class C3DObject : public C3DTransform {
 public:
  explicit C3DObject(WorldData* worldData);
  // Frees the tables and the name; textures are given back by Release, not here.
  ~C3DObject() override;

  // Life cycle and drawing.
  virtual HRESULT Init();
  virtual HRESULT Release();
  virtual void Spare1();
  virtual void Render();
  virtual void RenderGroup(UINT group);
  virtual void SetTextureAll(C3DTexture* texture, UINT stage);
  virtual void SetTexture(C3DTexture* texture, UINT group, UINT stage);
  virtual DWORD SetAlpha(BYTE alpha);
  virtual void SetColor(DWORD argb);
  virtual HRESULT BeginTransform();
  virtual void RenderRaw();
  virtual void RenderGroupRaw(UINT group);
  virtual void BeginGroup(UINT group);
  virtual void DrawGroup(UINT group);
  virtual void DrawPrimitives(INT group, INT firstVertex, INT primitiveCount, INT type, INT cull);
  virtual void EndGroup(UINT group);
  virtual void Spare2(DWORD_PTR a);
  virtual void Spare3(DWORD_PTR a, DWORD_PTR b);
  virtual void Spare4();
  virtual void Spare5(DWORD_PTR a);
  virtual void Spare6(DWORD_PTR a, DWORD_PTR b);
  virtual void Spare7(DWORD_PTR a, DWORD_PTR b);

  // Buffers and vertices.
  virtual void* GetIndexBuffer(BYTE* elementSize);
  virtual void* GetVertexBuffer(BYTE* stride);
  virtual HRESULT Create(UINT groupCount, UINT vertexCount, UINT indexCount);
  virtual HRESULT Lock();
  virtual void SetIndex(UINT position, DWORD value);
  virtual INT GetIndex(UINT position);
  virtual void SetVertex(UINT i, float x, float y, float z, DWORD color, float u, float v, float nx, float ny,
                         float nz, DWORD specular);
  virtual void SetPosition(UINT i, float x, float y, float z);
  virtual void SetTexCoord(UINT i, float u, float v);
  virtual void SetTexCoord2(UINT i, float u, float v);
  virtual void SetNormal(UINT i, float nx, float ny, float nz);
  virtual void SetVertexColor(UINT i, DWORD argb);
  virtual void SetVertexSpecular(UINT i, DWORD argb);
  virtual void GetVertex(UINT i, Vector3* position, DWORD* color, Vector2* texCoord, Vector3* normal,
                         DWORD* specular);
  virtual Vector3* GetPosition(Vector3* out, UINT i);
  virtual Vector2* GetTexCoord(Vector2* out, UINT i);
  virtual Vector2* GetTexCoord2(Vector2* out, UINT i);
  virtual Vector3* GetNormal(Vector3* out, UINT i);
  virtual DWORD GetVertexColor(UINT i);
  virtual DWORD GetVertexSpecular(UINT i);
  // The order word of the caller's record is left as it was.
  virtual void GetGroupRecord(UINT group, GroupRecord* out);
  virtual void GetGroup(UINT group, INT* firstVertex, INT* vertexCount, INT* firstIndex, INT* indexCount,
                        INT* primitiveCount, INT* type, INT* cull, INT* id);
  virtual HRESULT Unlock(BYTE commit);

  // Groups, normals and points.
  virtual UINT SetPrimitiveTypeAll(INT type);
  virtual void SetPrimitiveType(UINT group, INT type);
  virtual INT GetPrimitiveType(UINT group);
  virtual UINT SetCullModeAll(INT mode);
  virtual void SetCullMode(UINT group, INT mode);
  virtual INT GetCullMode(UINT group);
  virtual void ComputeFlatNormals();
  virtual void ComputeNormals();
  virtual void SetPointSize(float scale);

  // Textures; a group of -1 means every group.
  virtual HRESULT MakeTextureFromAddress(DWORD flags, DWORD format, const void* address, DWORD size, UINT stage,
                                         const WCHAR* name);
  virtual HRESULT MakeOneTextureFromAddress(DWORD flags, DWORD format, const void* address, DWORD size, INT group,
                                            UINT stage, const WCHAR* name);
  virtual HRESULT LoadTextureFromPacker(DWORD flags, DWORD format, PackHandle* entry, UINT stage);
  virtual HRESULT LoadOneTextureFromPacker(DWORD flags, DWORD format, PackHandle* entry, INT group, UINT stage);
  virtual HRESULT LoadTextureFromFile(DWORD flags, DWORD format, const WCHAR* path, UINT stage);
  virtual HRESULT LoadOneTextureFromFile(DWORD flags, DWORD format, const WCHAR* path, INT group, UINT stage);
  virtual HRESULT SaveTextureToFile(const WCHAR* path);
  virtual C3DTexture* GetTexture(UINT group, UINT stage);
  virtual HRESULT ReleaseTextures(UINT stage);
  virtual HRESULT ReleaseTexture(UINT group, UINT stage);

  // Loading and saving.
  virtual HRESULT LoadFromAddress(const void* address, DWORD size, const WCHAR* name);
  virtual HRESULT LoadFromAddressEx(const void* address, DWORD size, const WCHAR* name, PackLookupFunction packLookup);
  virtual HRESULT LoadFromPacker(PackHandle* entry);
  virtual HRESULT LoadFromPackerEx(PackHandle* entry, StaticLookupFunction staticLookup);
  virtual HRESULT LoadFromFile(const WCHAR* path, const WCHAR* prefix);
  virtual HRESULT LoadFromFileEx(const WCHAR* path, const WCHAR* prefix, StaticLookupFunction staticLookup,
                                 PackLookupFunction packLookup);
  virtual HRESULT SaveToFile(const WCHAR* path, DWORD flags);
  virtual HRESULT LoadFromRaw(C3DObjectRaw* raw, StaticLookupFunction staticLookup, PackLookupFunction packLookup,
                              const WCHAR* prefix);
  virtual HRESULT SaveToRaw(C3DObjectRaw* raw, DWORD flags);

  // Construction of geometry.
  virtual HRESULT CreatePrimitive(UINT type, void* parameters);
  virtual HRESULT MergeObjects(C3DObject** objects, UINT count, const WCHAR* prefix);
  virtual HRESULT CreateNormalsLines(C3DObject** objects, UINT count, float length, DWORD color);
  virtual HRESULT BuildTextureAtlas(const WCHAR* folder, const WCHAR* pageNameFormat, const void* excludedGroups,
                                    UINT pageWidth, UINT pageHeight);

  // Device states.
  virtual HRESULT RecordStates();
  virtual void ApplyStates();

  // Bounds and picking.
  virtual HRESULT GetBoundingBox(Vector3* min, Vector3* max, BYTE transformed);
  virtual HRESULT GetGroupBoundingBox(UINT group, Vector3* min, Vector3* max, BYTE transformed);
  virtual HRESULT GetTexCoordBounds(Vector2* min, Vector2* max);
  virtual HRESULT GetGroupTexCoordBounds(UINT group, Vector2* min, Vector2* max);
  virtual HRESULT GetTexCoord2Bounds(Vector2* min, Vector2* max);
  virtual HRESULT GetGroupTexCoord2Bounds(UINT group, Vector2* min, Vector2* max);
  virtual float IntersectRay(const Vector3* start, const Vector3* end, INT* cache);

  // Display changes: drop and rebuild device-bound state.
  virtual HRESULT OnResetDevice(DWORD flag);
  virtual HRESULT OnLostDevice(DWORD flag);

  // Called by interface code after it moved the object.
  virtual void TransformChanged();
  virtual void Spare8(DWORD_PTR a);
  virtual void Spare9();
  virtual void Spare10(DWORD_PTR a);
  virtual void Spare11(DWORD_PTR a);
  virtual void Spare12(DWORD_PTR a, DWORD_PTR b);
  virtual void Spare13();

  UINT FillIndices();
  UINT FillIndexRange(UINT first, UINT count);
  // An id of -1 stores the group number; the order word is left alone.
  void SetGroup(UINT group, INT firstVertex, INT vertexCount, INT firstIndex, INT indexCount, INT primitiveCount,
                INT type, INT cull, INT id);

  // Kept by the renderer's registration.
  void SetWords(DWORD kindFlags, DWORD renderOptions) {
    m_kindFlags = kindFlags;
    m_renderOptions = renderOptions;
  }
  DWORD GetKindFlags() const { return m_kindFlags; }
  DWORD GetRenderOptions() const { return m_renderOptions; }
  DWORD GetColor() const { return m_color; }
  UINT GetVertexCount() const { return m_vertexCount; }
  UINT GetGroupCount() const { return m_groupCount; }
  float GetPointSize() const { return m_pointSize; }
  const WCHAR* GetName() const { return m_name; }
  C3DObjectIndex* GetObjectIndex() const { return m_pIndexInUse; }
  // The 17 floats of a group's material; null outside the table.
  const float* GetMaterial(UINT group) const;
  void SetMaterial(UINT group, const float* material);
  // The texture on a stage, read straight from the table.
  C3DTexture* GetStageTexture(UINT group, UINT stage) const;
  // Empties every stage that shows the texture; the renderer calls it when the texture goes.
  void ForgetTexture(const C3DTexture* texture);

 protected:
  // ReleaseTexture on every filled stage of every group.
  void GiveBackTextures();
  // The group's record in the index object in use; null outside the table.
  GroupRecord* GroupAt(UINT group) const;

  DWORD m_color = 0xFFFFFFFF;
  UINT m_vertexCount = 0;
  UINT m_groupCount = 0;
  WCHAR* m_name = nullptr;
  DWORD m_kindFlags = 0;
  DWORD m_renderOptions = 0;
  C3DObjectIndex* m_pIndex = nullptr;
  C3DObjectIndex* m_pIndexInUse = nullptr;
  C3DTexture** m_pTextures = nullptr;  // two per group: stage 0, stage 1
  float* m_pMaterials = nullptr;       // kMaterialFloats per group
  float m_pointSize = 0.0f;
};
