// A placement matrix for anything drawn: its own matrix, or an outside one it is pointed at.
#pragma once

#include "C3DMath.h"
#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;

class C3DTransform : public CBaseObject {
 public:
  explicit C3DTransform(WorldData* worldData);
  ~C3DTransform() override = default;

  virtual void SetMatrixPointer(Matrix4* matrix);
  // Copies into the matrix in use, the outside one when set.
  virtual void SetMatrix(const Matrix4* matrix);
  virtual Matrix4* UseOwnMatrix();
  virtual void Identity();
  virtual void SetTranslation(const Vector3* v);
  virtual void TranslateV(const Vector3* v);
  virtual void RotateZLocal(float angle);
  virtual void ScaleUniform(float factor);
  virtual void ScaleV(const Vector3* v);
  virtual void Scale(float x, float y, float z);

  Matrix4* GetMatrix() const { return m_pMatrix; }
  WorldData* GetWorldData() const { return m_pWorldData; }

 protected:
  WorldData* m_pWorldData;
  Matrix4 m_ownMatrix;
  Matrix4* m_pMatrix;
};
