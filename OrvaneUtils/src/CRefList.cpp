/*
 * Adds counting to the base list by casting its nodes to CRefListNode. Lookups go through
 * FindEntry, while insertion and removal work on the base class's cursor. The reference count
 * decides when Remove and RemoveCurrent unlink a node; the managed count is only kept and never
 * holds an entry.
 */
#include "CRefList.h"

#include "OrvaneResult.h"

// The nodes are freed by the base destructor.
CRefList::~CRefList() = default;

size_t CRefList::GetNodeSize() const { return sizeof(CRefListNode); }

CRefListNode* CRefList::FindEntry(void* value) { return static_cast<CRefListNode*>(Find(value)); }

void* CRefList::RemoveCurrent() { return RemoveCurrent(false); }

void* CRefList::RemoveCurrent(bool force) {
  CRefListNode* node = static_cast<CRefListNode*>(m_pCurrent);
  if (!node) return nullptr;
  // The count is unsigned, so the guard stops a node already released to 0 from wrapping; such a
  // node is unlinked just below.
  if (node->refCount > 0) --node->refCount;
  if (force || node->refCount == 0) return FIFOList::RemoveCurrent();
  return GetNext();
}

HRESULT CRefList::Remove(void* value) {
  CRefListNode* node = FindEntry(value);
  if (!node) return RESULT_FAIL;
  if (node->refCount > 0) --node->refCount;
  // With refCount 2, the first call leaves 1 and fails; the second reaches 0 and unlinks.
  if (node->refCount > 0) return RESULT_FAIL;
  // Relies on FindEntry having left the cursor on this node. The qualified call bypasses the
  // counting override, which would decrement again.
  FIFOList::RemoveCurrent();
  return RESULT_OK;
}

// The insertion leaves the new node as the cursor.
void CRefList::SetEntry(BYTE tag) {
  CRefListNode* node = static_cast<CRefListNode*>(m_pCurrent);
  node->tag = tag;
  node->refCount = 1;
  node->managedCount = 0;
}

HRESULT CRefList::InsertHeadTagged(void* value, BYTE tag) {
  HRESULT r = AddHead(value);
  if (r < 0) return r;
  SetEntry(tag);
  return RESULT_OK;
}

HRESULT CRefList::InsertTailTagged(void* value, BYTE tag) {
  HRESULT r = AddTail(value);
  if (r < 0) return r;
  SetEntry(tag);
  return RESULT_OK;
}

DWORD CRefList::AddRef(void* value) {
  CRefListNode* node = FindEntry(value);
  if (!node) return 0;
  return ++node->refCount;
}

DWORD CRefList::Release(void* value) {
  CRefListNode* node = FindEntry(value);
  // Reaching 0 here does not unlink the node; that takes a later Remove or RemoveCurrent. An
  // answer of 0 can therefore mean absent, already 0 or just dropped to 0.
  if (!node || node->refCount == 0) return 0;
  return --node->refCount;
}

DWORD CRefList::GetRef(void* value) {
  CRefListNode* node = FindEntry(value);
  return node ? node->refCount : 0;
}

DWORD CRefList::AddManaged(void* value) {
  CRefListNode* node = FindEntry(value);
  if (!node) return 0;
  return ++node->managedCount;
}

DWORD CRefList::ReleaseManaged(void* value) {
  CRefListNode* node = FindEntry(value);
  if (!node) return 0;
  if (node->managedCount > 0) --node->managedCount;
  return node->managedCount;
}

DWORD CRefList::GetManaged(void* value) {
  CRefListNode* node = FindEntry(value);
  return node ? node->managedCount : 0;
}

BYTE CRefList::GetTag() {
  const CRefListNode* node = static_cast<const CRefListNode*>(m_pCurrent);
  return node ? BYTE(node->tag) : 0;
}
