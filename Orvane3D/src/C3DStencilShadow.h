// The stencil shadow volumes of a few meshes, the casters, cast from the world's first light. The
// renderers draw the volumes into the stencil buffer and darken where it is not 0.
#pragma once

#include "C3DMath.h"
#include "C3DObjectIndex.h"
#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;
class C3DObject;

struct ShadowCaster {
  C3DObject* object;   // not owned; null for an empty slot
  Matrix4* transform;  // places the object in the world; not owned
  Vector3 upperBound;  // every volume point is clamped into this box
  Vector3 lowerBound;
  Vector3* sideVertices;  // triangles, 3 points each
  UINT vertexCapacity;    // points in each of the two arrays
  UINT sideVertexCount;
  Vector3* capVertices;
  UINT capVertexCount;
};

class C3DStencilShadow : public CBaseObject {
 public:
  explicit C3DStencilShadow(WorldData* worldData);
  // Frees the caster array (Free gives back the volumes first).
  ~C3DStencilShadow() override;

  virtual HRESULT Init(UINT casterCount, DWORD shadowColor);
  // Frees the volumes of every caster.
  virtual HRESULT Free();
  virtual HRESULT SetCaster(UINT index, C3DObject* object, Matrix4* transform, const Vector3* upperBound,
                            const Vector3* lowerBound);
  // Rebuilds the caster's volume in world space from the silhouette of its light-facing list and fan
  // triangles; a slot without an object is left alone.
  virtual void Build(UINT index);
  virtual void Render(UINT index);

  UINT GetCasterCount() const { return m_casterCount; }
  const ShadowCaster* GetCaster(UINT index) const { return index < m_casterCount ? &m_pCasters[index] : nullptr; }
  DWORD GetShadowColor() const { return m_shadowColor; }
  bool ShowsConstruction() const { return m_showConstruct; }
  const Matrix4* GetModelMatrix() const { return &m_modelMatrix; }

 protected:
  // A silhouette edge between two object vertices.
  struct ShadowEdge {
    UINT a, b;
  };
  // Removes the edge when the list holds it either way round (the last edge takes its place),
  // appends it otherwise; the list never holds more than capacity edges.
  static void ToggleEdge(ShadowEdge* edges, UINT* count, UINT capacity, UINT a, UINT b);
  // Collects the silhouette of one group and sweeps it into sides and caps.
  void BuildGroup(ShadowCaster* caster, const GroupRecord* group, const Matrix4* transform, const Vector3* light);

  WorldData* m_pWorldData;
  DWORD m_shadowColor = 0;
  Matrix4 m_modelMatrix = {};
  bool m_showConstruct = false;
  ShadowCaster* m_pCasters = nullptr;
  UINT m_casterCount = 0;
};
