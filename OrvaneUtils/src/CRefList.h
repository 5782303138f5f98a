// A FIFOList whose entries carry a reference count, a managed count and a shareable tag; the
// renderer and the audio engine keep their resources in such lists and share them through them.
#pragma once

#include "FIFOList.h"

struct CRefListNode : FIFOListNode {
  DWORD tag;  // a byte kept in a 32-bit field
  DWORD refCount;
  DWORD managedCount;
};

class CRefList : public FIFOList {
 public:
  CRefList() = default;
  ~CRefList() override;

  // Drops one reference of the cursor node without forcing; see RemoveCurrent(force).
  void* RemoveCurrent() override;
  // Value 0 means the cursor node. Drops one reference; the node goes only when none remains
  // (answer 0). 0x80000001 when the value is absent or still referenced.
  HRESULT Remove(void* value) override;
  size_t GetNodeSize() const override;

  // Drops one reference of the cursor node; with force, or when no reference remains, unlinks it
  // (the cursor moves to the next node), otherwise only steps the cursor to the next node. Answers
  // the new cursor's value.
  virtual void* RemoveCurrent(bool force);
  // A new entry with reference count 1 and managed count 0.
  virtual HRESULT InsertHeadTagged(void* value, BYTE tag);
  virtual HRESULT InsertTailTagged(void* value, BYTE tag);
  // The count operations look the value up (0 means the cursor node) and answer 0 when it is absent.
  virtual DWORD AddRef(void* value);
  virtual DWORD Release(void* value);
  virtual DWORD GetRef(void* value);
  virtual DWORD AddManaged(void* value);
  virtual DWORD ReleaseManaged(void* value);
  virtual DWORD GetManaged(void* value);
  // The shareable tag of the cursor node, 0 without a cursor.
  virtual BYTE GetTag();

 private:
  CRefListNode* FindEntry(void* value);
  void SetEntry(BYTE tag);
};
