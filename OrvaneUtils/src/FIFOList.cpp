/*
 * Keeps pointer values in a doubly linked list with one cursor, m_pCurrent, that walks, searches,
 * insertions and removals all share. Searching and counting therefore move the cursor and disturb
 * a walk in progress. Insertions go through NewNode and then a link helper, which also sets the
 * cursor; removals move the cursor first and then let Unlink free the node. Values are never 0, so
 * a 0 from a get operation means the walk has ended.
 */
#include "FIFOList.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"

FIFOList::~FIFOList() {
  FIFOListNode* node = m_pHead;
  while (node) {
    // Read before the node is freed.
    FIFOListNode* next = node->next;
    ENGINE_FREE(node);
    node = next;
  }
  m_pHead = m_pTail = m_pCurrent = nullptr;
}

// Zeroed at the derived node size, so fields appended by a derived list start at 0.
FIFOListNode* FIFOList::NewNode(void* value) {
  FIFOListNode* node = static_cast<FIFOListNode*>(ENGINE_CALLOC(1, GetNodeSize()));
  if (!node) return nullptr;
  node->value = value;
  return node;
}

// Does not touch the cursor: the caller must have moved it off this node, or it would point at
// freed memory.
void FIFOList::Unlink(FIFOListNode* node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    m_pHead = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    m_pTail = node->prev;
  ENGINE_FREE(node);
}

// Needs a non-null neighbour, so an empty list is handled by the caller, which sets head, tail and
// cursor itself.
void FIFOList::LinkBefore(FIFOListNode* node, FIFOListNode* before) {
  node->next = before;
  node->prev = before->prev;
  if (before->prev)
    before->prev->next = node;
  else
    m_pHead = node;
  before->prev = node;
  m_pCurrent = node;
}

void FIFOList::LinkAfter(FIFOListNode* node, FIFOListNode* after) {
  node->prev = after;
  node->next = after->next;
  if (after->next)
    after->next->prev = node;
  else
    m_pTail = node;
  after->next = node;
  m_pCurrent = node;
}

HRESULT FIFOList::AddHead(void* value) {
  if (!value) return RESULT_FAIL;
  FIFOListNode* node = NewNode(value);
  if (!node) return RESULT_FAIL;
  if (m_pHead) {
    LinkBefore(node, m_pHead);
  } else {
    m_pHead = m_pTail = m_pCurrent = node;
  }
  return RESULT_OK;
}

HRESULT FIFOList::AddTail(void* value) {
  if (!value) return RESULT_FAIL;
  FIFOListNode* node = NewNode(value);
  if (!node) return RESULT_FAIL;
  if (m_pTail) {
    LinkAfter(node, m_pTail);
  } else {
    m_pHead = m_pTail = m_pCurrent = node;
  }
  return RESULT_OK;
}

void* FIFOList::GetLast() {
  m_pCurrent = m_pTail;
  return CurrentValue();
}

void* FIFOList::GetPrev() {
  // A null cursor stays null here; GetFirst, GetLast or an insertion sets it again.
  if (!m_pCurrent) return nullptr;
  m_pCurrent = m_pCurrent->prev;
  return CurrentValue();
}

void* FIFOList::RemoveCurrent() {
  FIFOListNode* node = m_pCurrent;
  if (!node) return nullptr;
  // In a list A, B, C with the cursor on B, this removes B and answers C; the backward form
  // answers A. The removed value itself is not returned.
  m_pCurrent = node->next;
  Unlink(node);
  return CurrentValue();
}

void* FIFOList::RemoveCurrentBackward() {
  FIFOListNode* node = m_pCurrent;
  if (!node) return nullptr;
  m_pCurrent = node->prev;
  Unlink(node);
  return CurrentValue();
}

HRESULT FIFOList::InsertBeforeCurrent(void* value) {
  if (!value) return RESULT_FAIL;
  if (!m_pHead || m_pCurrent == m_pHead) return AddHead(value);
  // A null cursor counts as past the end, so inserting before it appends.
  if (!m_pCurrent) return AddTail(value);
  FIFOListNode* node = NewNode(value);
  if (!node) return RESULT_FAIL;
  LinkBefore(node, m_pCurrent);
  return RESULT_OK;
}

HRESULT FIFOList::InsertAfterCurrent(void* value) {
  if (!value) return RESULT_FAIL;
  if (!m_pHead || !m_pCurrent || m_pCurrent == m_pTail) return AddTail(value);
  FIFOListNode* node = NewNode(value);
  if (!node) return RESULT_FAIL;
  LinkAfter(node, m_pCurrent);
  return RESULT_OK;
}

HRESULT FIFOList::Remove(void* value) {
  if (!value) {
    if (!m_pCurrent) return RESULT_FAIL;
    RemoveCurrent();
    return RESULT_OK;
  }
  for (void* v = GetFirst(); v; v = GetNext()) {
    if (v == value) {
      // The walk left the cursor on the match, so this removes that node and the cursor ends on
      // the one after it.
      RemoveCurrent();
      return RESULT_OK;
    }
  }
  return RESULT_FAIL;
}

FIFOListNode* FIFOList::Find(void* value) {
  if (!value) return m_pCurrent;
  for (void* v = GetFirst(); v; v = GetNext()) {
    if (v == value) return m_pCurrent;
  }
  // A failed search leaves the cursor null.
  return nullptr;
}

UINT FIFOList::GetCount() {
  UINT count = 0;
  for (void* v = GetFirst(); v; v = GetNext()) ++count;
  return count;
}

size_t FIFOList::GetNodeSize() const { return sizeof(FIFOListNode); }
