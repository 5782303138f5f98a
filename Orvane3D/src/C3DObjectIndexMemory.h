// Index storage in host memory, 16-bit or 32-bit by the index kind: the index object of renderers
// without a device (tests, tools) and a base for renderers that keep host index arrays. Positions
// outside the storage are ignored on write and read as -1.
#pragma once

#include "C3DObjectIndex.h"

class C3DObjectIndexMemory : public C3DObjectIndex {
 public:
  explicit C3DObjectIndexMemory(WorldData* worldData);
  ~C3DObjectIndexMemory() override;

  // Frees the group table and the indices.
  HRESULT Release() override;
  // The host array and its element size (2 or 4); null before Create.
  void* GetBuffer(BYTE* elementSize) override;
  // The group table, then a zeroed array of indexCount elements of the index kind's size in place of
  // the old one; 0x80000002 (kept as the world's last result) when the array cannot be allocated.
  HRESULT Create(UINT groupCount, UINT indexCount) override;
  // A 16-bit kind keeps the low 16 bits of the value.
  void SetIndex(UINT position, DWORD value) override;
  INT GetIndex(UINT position) override;

 protected:
  void FreeIndices();

  void* m_pIndices = nullptr;
  UINT m_storedIndices = 0;
  // Fixed when the array is made, so that a later change of the kind cannot misread it.
  BYTE m_elementSize = 0;
};
