/*
 * Applies matrix operations, mostly through the world's math object, to whichever matrix m_pMatrix
 * points at: the object's own, identity from construction, or a caller's. While that pointer is
 * null, they do nothing.
 */
#include "C3DTransform.h"

#include "WorldAccess.h"

C3DTransform::C3DTransform(WorldData* worldData) : m_pWorldData(worldData), m_pMatrix(&m_ownMatrix) {
  WorldMath(worldData)->Identity(&m_ownMatrix);
}

// Borrowed, not copied: later operations write into the caller's matrix, which must outlive its
// use here.
void C3DTransform::SetMatrixPointer(Matrix4* matrix) { m_pMatrix = matrix; }

void C3DTransform::SetMatrix(const Matrix4* matrix) {
  if (m_pMatrix && matrix) *m_pMatrix = *matrix;
}

Matrix4* C3DTransform::UseOwnMatrix() {
  // Only the pointer changes: the own matrix keeps its last values, and nothing is copied from the
  // previous target.
  m_pMatrix = &m_ownMatrix;
  return m_pMatrix;
}

void C3DTransform::Identity() {
  if (m_pMatrix) WorldMath(m_pWorldData)->Identity(m_pMatrix);
}

void C3DTransform::SetTranslation(const Vector3* v) {
  if (m_pMatrix) WorldMath(m_pWorldData)->SetTranslation(m_pMatrix, v);
}

void C3DTransform::TranslateV(const Vector3* v) {
  if (m_pMatrix) WorldMath(m_pWorldData)->TranslateV(m_pMatrix, v);
}

void C3DTransform::RotateZLocal(float angle) {
  if (m_pMatrix) WorldMath(m_pWorldData)->RotateZLocal(m_pMatrix, angle);
}

void C3DTransform::ScaleUniform(float factor) {
  if (m_pMatrix) WorldMath(m_pWorldData)->ScaleUniform(m_pMatrix, factor);
}

void C3DTransform::ScaleV(const Vector3* v) {
  if (m_pMatrix) WorldMath(m_pWorldData)->ScaleV(m_pMatrix, v);
}

void C3DTransform::Scale(float x, float y, float z) {
  if (m_pMatrix) WorldMath(m_pWorldData)->Scale(m_pMatrix, x, y, z);
}
