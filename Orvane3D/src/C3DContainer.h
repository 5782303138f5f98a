// A node of the engine's small scene graph for screen interfaces: its transform combines down the
// tree, its colour, alpha and visibility spread to its children. The renderer creates, lists and
// deletes every container; a node's children list does not own them.
#pragma once

#include "C3DMath.h"
#include "C3DTransform.h"
#include "FIFOList.h"
#include "win32/Win32Types.h"

// Type tags in the top byte of the kind; the low 24 bits are the owner's id.
constexpr DWORD kContainerTagMask = 0xFF000000;
constexpr DWORD kContainerIdMask = 0x00FFFFFF;
constexpr DWORD kContainerPlain = 0x00000000;
constexpr DWORD kContainerObject = 0x01000000;
constexpr DWORD kContainerText = 0x02000000;

class C3DContainer : public C3DTransform {
 public:
  C3DContainer(WorldData* worldData, DWORD kind, bool ownerFlag);
  // Frees the children list only: the renderer deletes the nodes.
  ~C3DContainer() override;

  virtual void UpdateWorld();
  virtual void Render();
  // Draws with an outside placement in place of the world matrix; the kinds keep the pointer for
  // their draw, so it is not const.
  virtual void RenderWithMatrix(Matrix4* matrix);
  // Inside the margins around the position of the last update, borders excluded.
  virtual BOOL HitTest(const float* point);
  virtual DWORD GetKindTag();
  virtual DWORD GetId();
  virtual void GetPosition(float* out);
  virtual Matrix4* GetWorldMatrix();
  // Replaces the alpha, then recolours the visible children whose colour is white.
  virtual void SetAlpha(BYTE alpha);
  // With onlyIf, replaces the colour only when it equals match; passes the call to the visible
  // children either way.
  virtual void SetColor(DWORD color, bool onlyIf, DWORD match);
  virtual BYTE GetAlpha();
  virtual DWORD GetColor();
  virtual void GetMargins(float* out);
  virtual void SetMargins(float left, float top, float right, float bottom);
  virtual HRESULT ClearMargins();
  // Passes the flag to every child, visible or not.
  virtual void SetVisible(bool visible);
  virtual bool IsVisible();
  // Refuses this node and any node that already holds this one below it: a tree has no cycle.
  virtual HRESULT AddChild(C3DContainer* child, bool visible);
  virtual HRESULT RemoveChild(C3DContainer* child);
  // Depth first, children before their parent, hidden nodes included.
  virtual C3DContainer* FindById(DWORD id);
  // Visible nodes only, the one drawn last first.
  virtual C3DContainer* FindAt(const float* point);
  virtual void GetChildBounds(float* out, DWORD tag);
  virtual void UpdateWorldFrom(const Matrix4* parent);
  virtual void SetRoot(C3DContainer* root);
  virtual void SetOwner(C3DContainer* owner);
  virtual INT AddParentRef();
  virtual INT ReleaseParentRef();
  virtual INT GetParentRefs();
  virtual bool IsOwner();
  virtual INT AddOwnedGroup();
  virtual INT RemoveOwnedGroup();
  virtual INT GetOwnedGroups();
  virtual void NotifyOwner();

  DWORD GetKind() const { return m_kind; }
  C3DContainer* GetRoot() const { return m_pRoot; }
  C3DContainer* GetOwner() const { return m_pOwner; }
  // The children in insertion order, for walks by the renderer.
  FIFOList* GetChildren() { return &m_children; }
  // True when the node lies anywhere below this one.
  bool Holds(C3DContainer* node);

 protected:
  // Render, or RenderWithMatrix when an outside matrix is given, of every visible child.
  void RenderChildren(Matrix4* outside);
  // The position from the new world matrix, then the visible children from it.
  void FinishUpdate();

  DWORD m_kind;
  bool m_ownerFlag;
  INT m_ownedGroups = 0;
  INT m_parentRefs = 0;
  C3DContainer* m_pRoot;
  C3DContainer* m_pOwner;
  float m_position[3] = {0.0f, 0.0f, 0.0f};
  Matrix4 m_worldMatrix;
  DWORD m_color = 0xFFFFFFFF;
  float m_margins[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
  bool m_visible = true;
  FIFOList m_children;
};
