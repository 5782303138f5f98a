#include "C3DContainer.h"

#include "OrvaneResult.h"
#include "WorldAccess.h"

C3DContainer::C3DContainer(WorldData* worldData, DWORD kind, bool ownerFlag)
    : C3DTransform(worldData), m_kind(kind), m_ownerFlag(ownerFlag), m_pRoot(this), m_pOwner(this) {
  WorldMath(worldData)->Identity(&m_worldMatrix);
}

C3DContainer::~C3DContainer() = default;

// The tree walks and the drawing of the kinds come with the interface screens that use them.
void C3DContainer::UpdateWorld() {}
void C3DContainer::Render() {}
void C3DContainer::RenderWithMatrix(const Matrix4*) {}
BOOL C3DContainer::HitTest(const float*) { return FALSE; }

DWORD C3DContainer::GetKindTag() { return m_kind & kContainerTagMask; }
DWORD C3DContainer::GetId() { return m_kind & kContainerIdMask; }

void C3DContainer::GetPosition(float* out) {
  for (int i = 0; i < 3; ++i) out[i] = m_position[i];
}

Matrix4* C3DContainer::GetWorldMatrix() { return &m_worldMatrix; }

void C3DContainer::SetAlpha(BYTE) {}
void C3DContainer::SetColor(DWORD, bool, DWORD) {}

BYTE C3DContainer::GetAlpha() { return BYTE(m_color >> 24); }
DWORD C3DContainer::GetColor() { return m_color; }

void C3DContainer::GetMargins(float* out) {
  for (int i = 0; i < 4; ++i) out[i] = m_margins[i];
}

void C3DContainer::SetMargins(float left, float top, float right, float bottom) {
  m_margins[0] = left;
  m_margins[1] = top;
  m_margins[2] = right;
  m_margins[3] = bottom;
}

HRESULT C3DContainer::ClearMargins() {
  for (float& m : m_margins) m = 0.0f;
  return RESULT_OK;
}

void C3DContainer::SetVisible(bool visible) {
  m_visible = visible;
  for (void* c = m_children.GetFirst(); c; c = m_children.GetNext()) {
    // A child's own walk moves this list's cursor: find our place again afterwards.
    static_cast<C3DContainer*>(c)->SetVisible(visible);
    m_children.Find(c);
  }
}

bool C3DContainer::IsVisible() { return m_visible; }

HRESULT C3DContainer::AddChild(C3DContainer* child, bool visible) {
  if (!child || child == this) return RESULT_FAIL;
  if (m_children.AddTail(child) < 0) return RESULT_FAIL;
  child->SetRoot(m_pRoot);
  if (child->IsOwner())
    m_pOwner->AddOwnedGroup();
  else
    child->SetOwner(m_pOwner);
  child->SetVisible(visible);
  child->AddParentRef();
  return RESULT_OK;
}

HRESULT C3DContainer::RemoveChild(C3DContainer* child) {
  if (!child || child == this) return RESULT_FAIL;
  if (m_children.Remove(child) < 0) return RESULT_FAIL;
  child->SetRoot(child);
  if (child->IsOwner())
    m_pOwner->RemoveOwnedGroup();
  else
    child->SetOwner(child);
  child->ReleaseParentRef();
  return RESULT_OK;
}

C3DContainer* C3DContainer::FindById(DWORD) { return nullptr; }
C3DContainer* C3DContainer::FindAt(const float*) { return nullptr; }

void C3DContainer::GetChildBounds(float* out, DWORD tag) {
  float min[2] = {m_position[0] + m_margins[2], m_position[1] + m_margins[3]};
  float max[2] = {m_position[0] - m_margins[0], m_position[1] - m_margins[1]};
  for (void* c = m_children.GetFirst(); c; c = m_children.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(c);
    if (!child->IsVisible() || child->GetKindTag() != tag) continue;
    float p[3];
    child->GetPosition(p);
    for (int axis = 0; axis < 2; ++axis) {
      if (min[axis] > p[axis])
        min[axis] = p[axis];
      else if (max[axis] < p[axis])
        max[axis] = p[axis];
    }
  }
  out[0] = min[0];
  out[1] = min[1];
  out[2] = max[0];
  out[3] = max[1];
}

void C3DContainer::UpdateWorldFrom(const Matrix4*) {}

void C3DContainer::SetRoot(C3DContainer* root) {
  m_pRoot = root;
  for (void* c = m_children.GetFirst(); c; c = m_children.GetNext()) {
    static_cast<C3DContainer*>(c)->SetRoot(root);
    m_children.Find(c);
  }
}

void C3DContainer::SetOwner(C3DContainer* owner) {
  m_pOwner = owner;
  for (void* c = m_children.GetFirst(); c; c = m_children.GetNext()) {
    static_cast<C3DContainer*>(c)->SetOwner(owner);
    m_children.Find(c);
  }
}

INT C3DContainer::AddParentRef() { return ++m_parentRefs; }
INT C3DContainer::ReleaseParentRef() { return --m_parentRefs; }
INT C3DContainer::GetParentRefs() { return m_parentRefs; }
bool C3DContainer::IsOwner() { return m_ownerFlag; }
INT C3DContainer::AddOwnedGroup() { return ++m_ownedGroups; }
INT C3DContainer::RemoveOwnedGroup() { return --m_ownedGroups; }
INT C3DContainer::GetOwnedGroups() { return m_ownedGroups; }

void C3DContainer::NotifyOwner() {
  if (m_ownerFlag || m_pOwner == this || !m_pOwner) return;
  m_pOwner->NotifyOwner();
}
