/*
 * Keeps a tree of nodes in step: placement flows from parent to child, and colour, visibility,
 * root and owner are pushed down the same way by recursion. UpdateWorld and UpdateWorldFrom
 * compute a node's matrix, then FinishUpdate takes from it the position that HitTest, FindAt and
 * GetChildBounds read, so those answer for the last update. Rendering uses the stored matrices and
 * recomputes none. AddChild and RemoveChild change the links, the parent count and the owned-group
 * count together, and no node is deleted here.
 */
#include "C3DContainer.h"

#include "OrvaneResult.h"
#include "WorldAccess.h"

namespace {

// Children are walked node by node, not through the list's cursor: whatever a walk calls may move
// the cursor, and a child listed twice would send a cursor walk back to its first entry for ever.
FIFOListNode* FirstNode(FIFOList* list) {
  // The cursor is used only to fetch the first node; after that the callers follow next
  // themselves.
  list->GetFirst();
  return list->Find(nullptr);
}

FIFOListNode* LastNode(FIFOList* list) {
  list->GetLast();
  return list->Find(nullptr);
}

C3DContainer* NodeContainer(const FIFOListNode* node) { return static_cast<C3DContainer*>(node->value); }

}  // namespace

// A new node is its own root and owner, the same state RemoveChild gives back to a node that is
// not flagged as owner. The identity keeps the world matrix defined before the first update.
C3DContainer::C3DContainer(WorldData* worldData, DWORD kind, bool ownerFlag)
    : C3DTransform(worldData), m_kind(kind), m_ownerFlag(ownerFlag), m_pRoot(this), m_pOwner(this) {
  WorldMath(worldData)->Identity(&m_worldMatrix);
}

C3DContainer::~C3DContainer() = default;

void C3DContainer::UpdateWorld() {
  // A matrix set from outside through m_pMatrix wins over the node's own one. Without a parent the
  // local matrix is already the world matrix.
  m_worldMatrix = m_pMatrix ? *m_pMatrix : m_ownMatrix;
  FinishUpdate();
}

void C3DContainer::UpdateWorldFrom(const Matrix4* parent) {
  if (!parent) {
    UpdateWorld();
    return;
  }
  // The local matrix is the left factor and the parent's the right one; matrix products do not
  // commute, so the order matters.
  WorldMath(m_pWorldData)->Multiply(&m_worldMatrix, m_pMatrix ? m_pMatrix : &m_ownMatrix, parent);
  FinishUpdate();
}

void C3DContainer::FinishUpdate() {
  Vector3 t;
  WorldMath(m_pWorldData)->GetTranslation(&t, &m_worldMatrix);
  m_position[0] = t.x;
  m_position[1] = t.y;
  m_position[2] = t.z;
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) {
    C3DContainer* child = NodeContainer(n);
    // A hidden child is skipped with all that lies below it, so its matrix and position stay as
    // they were. Once shown again it needs an update before they are current.
    if (child->IsVisible()) child->UpdateWorldFrom(&m_worldMatrix);
  }
}

void C3DContainer::RenderChildren(Matrix4* outside) {
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) {
    C3DContainer* child = NodeContainer(n);
    if (!child->IsVisible()) continue;
    // The same outside matrix goes to each visible child unchanged, in place of the child's own
    // world matrix.
    if (outside)
      child->RenderWithMatrix(outside);
    else
      child->Render();
  }
}

void C3DContainer::Render() { RenderChildren(nullptr); }
void C3DContainer::RenderWithMatrix(Matrix4* matrix) { RenderChildren(matrix); }

BOOL C3DContainer::HitTest(const float* point) {
  if (!point) return FALSE;
  float x = point[0];
  float y = point[1];
  // Both ends are strict. At position 100 with a left margin of 10 and a right margin of 20, x
  // must lie between 90 and 120, and 90 and 120 themselves miss. With all margins 0 nothing can
  // hit.
  return m_position[0] - m_margins[0] < x && x < m_position[0] + m_margins[2] && m_position[1] - m_margins[1] < y &&
                 y < m_position[1] + m_margins[3]
             ? TRUE
             : FALSE;
}

DWORD C3DContainer::GetKindTag() { return m_kind & kContainerTagMask; }
DWORD C3DContainer::GetId() { return m_kind & kContainerIdMask; }

void C3DContainer::GetPosition(float* out) {
  for (int i = 0; i < 3; ++i) out[i] = m_position[i];
}

Matrix4* C3DContainer::GetWorldMatrix() { return &m_worldMatrix; }

void C3DContainer::SetAlpha(BYTE alpha) {
  // Only the top byte changes: alpha 0x80 on 0x00336699 gives 0x80336699.
  m_color = (DWORD(alpha) << 24) | (m_color & 0x00FFFFFF);
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) {
    C3DContainer* child = NodeContainer(n);
    // The child is handed the whole colour, not just the alpha; one that is not opaque white keeps
    // its own.
    if (child->IsVisible()) child->SetColor(m_color, true, 0xFFFFFFFF);
  }
}

void C3DContainer::SetColor(DWORD color, bool onlyIf, DWORD match) {
  if (!onlyIf || m_color == match) m_color = color;
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) {
    C3DContainer* child = NodeContainer(n);
    if (child->IsVisible()) child->SetColor(color, onlyIf, match);
  }
}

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
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) NodeContainer(n)->SetVisible(visible);
}

bool C3DContainer::IsVisible() { return m_visible; }

bool C3DContainer::Holds(C3DContainer* node) {
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) {
    C3DContainer* child = NodeContainer(n);
    // The recursion ends because AddChild refuses links that would close a loop.
    if (child == node || child->Holds(node)) return true;
  }
  return false;
}

HRESULT C3DContainer::AddChild(C3DContainer* child, bool visible) {
  // A node below itself would send every walk of the tree round for ever.
  if (!child || child == this || child->Holds(this)) return RESULT_FAIL;
  // Linking comes first, so that a failure leaves the child's root, owner and counts untouched.
  if (m_children.AddTail(child) < 0) return RESULT_FAIL;
  child->SetRoot(m_pRoot);
  // A child flagged as owner keeps its own owner and is only counted as a group of this node's
  // owner. Any other child takes over that owner, along with its whole subtree.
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
  // A node that is not in this list fails here, before its root, owner or counts change.
  if (m_children.Remove(child) < 0) return RESULT_FAIL;
  child->SetRoot(child);
  if (child->IsOwner())
    m_pOwner->RemoveOwnedGroup();
  else
    child->SetOwner(child);
  child->ReleaseParentRef();
  return RESULT_OK;
}

C3DContainer* C3DContainer::FindById(DWORD id) {
  // The tag byte is dropped, so a full kind works as well as an id: 0x02000007 looks for 7.
  id &= kContainerIdMask;
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) {
    C3DContainer* child = NodeContainer(n);
    if (C3DContainer* found = child->FindById(id)) return found;
    if (child->GetId() == id) return child;
  }
  return GetId() == id ? this : nullptr;
}

C3DContainer* C3DContainer::FindAt(const float* point) {
  // The walk starts at the tail because later children are drawn over earlier ones, and a child's
  // subtree is asked before the child itself.
  for (FIFOListNode* n = LastNode(&m_children); n; n = n->prev) {
    C3DContainer* child = NodeContainer(n);
    if (!child->IsVisible()) continue;
    if (C3DContainer* found = child->FindAt(point)) return found;
    if (child->HitTest(point)) return child;
  }
  return HitTest(point) ? this : nullptr;
}

void C3DContainer::GetChildBounds(float* out, DWORD tag) {
  // The start values are swapped on purpose, the far edges as minimum and the near ones as
  // maximum, for child positions to replace. At position 100 with margins 10 and 20 and no
  // matching child, 120 and 90 come out. Only direct children count, by position and not by
  // margins.
  float min[2] = {m_position[0] + m_margins[2], m_position[1] + m_margins[3]};
  float max[2] = {m_position[0] - m_margins[0], m_position[1] - m_margins[1]};
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) {
    C3DContainer* child = NodeContainer(n);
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

void C3DContainer::SetRoot(C3DContainer* root) {
  m_pRoot = root;
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) NodeContainer(n)->SetRoot(root);
}

void C3DContainer::SetOwner(C3DContainer* owner) {
  m_pOwner = owner;
  for (FIFOListNode* n = FirstNode(&m_children); n; n = n->next) NodeContainer(n)->SetOwner(owner);
}

// The returned value is the count after the change; the engine's DeleteContainer decides by it.
INT C3DContainer::AddParentRef() { return ++m_parentRefs; }
INT C3DContainer::ReleaseParentRef() { return --m_parentRefs; }
INT C3DContainer::GetParentRefs() { return m_parentRefs; }
bool C3DContainer::IsOwner() { return m_ownerFlag; }
INT C3DContainer::AddOwnedGroup() { return ++m_ownedGroups; }
INT C3DContainer::RemoveOwnedGroup() { return --m_ownedGroups; }
INT C3DContainer::GetOwnedGroups() { return m_ownedGroups; }

// Passes the call on until it reaches a node that is flagged as owner or is its own owner. Nothing
// else happens in this version, so a reaction has to come from an override.
void C3DContainer::NotifyOwner() {
  if (m_ownerFlag || m_pOwner == this || !m_pOwner) return;
  m_pOwner->NotifyOwner();
}
