// A container that draws one mesh, or one group of it, with an optional texture.
#pragma once

#include "C3DContainer.h"

class C3DObject;
class C3DTexture;

class C3DContainerObject : public C3DContainer {
 public:
  C3DContainerObject(WorldData* worldData, DWORD kind, bool ownerFlag);
  ~C3DContainerObject() override = default;

  // The object (or its group) at the world matrix, in the container's colour, before the children.
  void Render() override;
  void RenderWithMatrix(Matrix4* matrix) override;

  virtual void SetObject(C3DObject* object);
  virtual void SetTexture(C3DTexture* texture);
  // -1 draws the whole mesh.
  virtual void SetGroup(INT group);
  virtual C3DObject* GetObject();
  virtual C3DTexture* GetTexture();
  virtual INT GetGroup();

 protected:
  void Draw(Matrix4* placement);

  C3DObject* m_pObject = nullptr;    // not owned
  C3DTexture* m_pTexture = nullptr;  // not owned
  INT m_group = -1;
};
