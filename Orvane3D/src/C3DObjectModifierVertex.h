// Modifiers that write the corners of a group's triangles into the target mesh: their positions
// (kind 5, blended between keys) and their texture coordinates (kind 6, taken from the current key).
#pragma once

#include "C3DMath.h"
#include "C3DObjectModifier.h"

class C3DObjectModifierVertex : public C3DObjectModifier {
 public:
  ~C3DObjectModifierVertex() override;

  HRESULT Free() override;
  // Advance, then write the group's triangle corners; nothing on a frame whose fraction is exactly
  // 0, without a target, or where the group does not exist. Only whole triangles of the group's
  // index range whose vertices lie inside the group are touched. Returns 0.
  HRESULT Apply();

 protected:
  C3DObjectModifierVertex(WorldData* worldData, INT kind, UINT cornerFloats, size_t triangleSize);

  HRESULT ReadKeys(CStream* stream, UINT keyCount, long long bytesLeft, BYTE** keys) override;
  bool WriteKeys(CStream* stream) override;
  bool CanSave() const override;
  void FreeKeyTable(BYTE* keys, UINT keyCount) override;
  HRESULT TakeKeys(void* keys, UINT keyCount) override;
  // Writes one corner: from and to are the corner's floats in keys a and b.
  virtual void WriteCorner(C3DObject* target, UINT vertex, const float* from, const float* to, float p) = 0;

  ModifierKeyTriangles* Keys() const { return reinterpret_cast<ModifierKeyTriangles*>(m_pKeys); }
  // The corner floats of triangle t in a key.
  const float* Corners(const ModifierKeyTriangles& key, UINT t) const;

  UINT m_cornerFloats;
  size_t m_triangleSize;
};

class C3DObjectModifierVertexPosition : public C3DObjectModifierVertex {
 public:
  explicit C3DObjectModifierVertexPosition(WorldData* worldData);

 protected:
  void WriteCorner(C3DObject* target, UINT vertex, const float* from, const float* to, float p) override;
};

class C3DObjectModifierVertexTexture : public C3DObjectModifierVertex {
 public:
  explicit C3DObjectModifierVertexTexture(WorldData* worldData);

  // Boxes of the corner texture coordinates over all keys, or over one key (0x80000001 for a key
  // that does not exist). The minimum starts at the largest float, the maximum at the smallest
  // positive one; the first corner sets both.
  HRESULT GetTexCoordBounds(Vector2* min, Vector2* max);
  HRESULT GetKeyTexCoordBounds(UINT key, Vector2* min, Vector2* max);

 protected:
  void WriteCorner(C3DObject* target, UINT vertex, const float* from, const float* to, float p) override;

 private:
  void AddKeyBounds(const ModifierKeyTriangles& key, Vector2* min, Vector2* max, bool* first) const;
};
