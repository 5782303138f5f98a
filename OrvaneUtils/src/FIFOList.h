// The engine's one container: a doubly linked list of non-zero pointer-sized values walked through a
// built-in cursor. The list owns its nodes, never what the values point to.
#pragma once

#include <cstddef>

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct FIFOListNode {
  void* value;
  FIFOListNode* next;
  FIFOListNode* prev;
};

class FIFOList : public CBaseObject {
 public:
  FIFOList() = default;
  FIFOList(const FIFOList&) = delete;
  FIFOList& operator=(const FIFOList&) = delete;
  // Frees the nodes still linked; the values stay with their owners.
  ~FIFOList() override;

  // Insertions refuse the value 0 (it marks the end of a walk) and answer 0x80000001 then, or when
  // no node could be allocated; the new node becomes the cursor.
  virtual HRESULT AddHead(void* value);
  // The get and remove operations answer the new cursor's value, or 0 when the cursor became null.
  // Defined here so that walks over a list of this very class inline them.
  virtual void* GetFirst() {
    m_pCurrent = m_pHead;
    return CurrentValue();
  }
  virtual void* GetNext() {
    if (!m_pCurrent) return nullptr;
    m_pCurrent = m_pCurrent->next;
    return CurrentValue();
  }
  virtual void* RemoveCurrent();
  virtual HRESULT AddTail(void* value);
  virtual void* GetLast();
  virtual void* GetPrev();
  virtual void* RemoveCurrentBackward();
  virtual HRESULT InsertBeforeCurrent(void* value);
  virtual HRESULT InsertAfterCurrent(void* value);
  // Value 0 removes the cursor node; otherwise the first node holding the value. 0x80000001 when
  // there is nothing to remove.
  virtual HRESULT Remove(void* value);
  // Value 0 answers the cursor node; otherwise the first node holding the value, which becomes the
  // cursor. Null when absent.
  virtual FIFOListNode* Find(void* value);
  // Walks from the head, so the cursor is null afterwards.
  virtual UINT GetCount();
  // Derived lists append fields to their nodes and answer the larger size here.
  virtual size_t GetNodeSize() const;

 protected:
  FIFOListNode* m_pHead = nullptr;
  FIFOListNode* m_pTail = nullptr;
  FIFOListNode* m_pCurrent = nullptr;

 private:
  void* CurrentValue() const { return m_pCurrent ? m_pCurrent->value : nullptr; }
  FIFOListNode* NewNode(void* value);
  void Unlink(FIFOListNode* node);
  void LinkBefore(FIFOListNode* node, FIFOListNode* before);
  void LinkAfter(FIFOListNode* node, FIFOListNode* after);
};
