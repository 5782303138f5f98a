#include "C3DContainerObject.h"

#include "C3DObject.h"

C3DContainerObject::C3DContainerObject(WorldData* worldData, DWORD kind, bool ownerFlag)
    : C3DContainer(worldData, kind, ownerFlag) {}

void C3DContainerObject::SetObject(C3DObject* object) { m_pObject = object; }
void C3DContainerObject::SetTexture(C3DTexture* texture) { m_pTexture = texture; }
void C3DContainerObject::SetGroup(INT group) { m_group = group; }
C3DObject* C3DContainerObject::GetObject() { return m_pObject; }
C3DTexture* C3DContainerObject::GetTexture() { return m_pTexture; }
INT C3DContainerObject::GetGroup() { return m_group; }

void C3DContainerObject::Draw(Matrix4* placement) {
  if (!m_pObject) return;
  if (m_group != -1 && (m_group < 0 || UINT(m_group) >= m_pObject->GetGroupCount())) return;
  m_pObject->SetColor(m_color);
  // The object goes back to its own placement afterwards: it must not keep a pointer into a
  // container, or a caller's matrix, that may be gone by its next draw.
  Matrix4* before = m_pObject->GetMatrix();
  m_pObject->SetMatrixPointer(placement);
  if (m_group == -1) {
    if (m_pTexture) m_pObject->SetTextureAll(m_pTexture, 0);
    m_pObject->Render();
  } else {
    if (m_pTexture) m_pObject->SetTexture(m_pTexture, UINT(m_group), 0);
    m_pObject->RenderGroup(UINT(m_group));
  }
  m_pObject->SetMatrixPointer(before);
}

void C3DContainerObject::Render() {
  Draw(&m_worldMatrix);
  RenderChildren(nullptr);
}

void C3DContainerObject::RenderWithMatrix(Matrix4* matrix) {
  if (!matrix) {
    Render();
    return;
  }
  Draw(matrix);
  RenderChildren(matrix);
}
