#include "C3DContainerObject.h"

C3DContainerObject::C3DContainerObject(WorldData* worldData, DWORD kind, bool ownerFlag)
    : C3DContainer(worldData, kind, ownerFlag) {}

void C3DContainerObject::SetObject(C3DObject* object) { m_pObject = object; }
void C3DContainerObject::SetTexture(C3DTexture* texture) { m_pTexture = texture; }
void C3DContainerObject::SetGroup(INT group) { m_group = group; }
C3DObject* C3DContainerObject::GetObject() { return m_pObject; }
C3DTexture* C3DContainerObject::GetTexture() { return m_pTexture; }
INT C3DContainerObject::GetGroup() { return m_group; }
