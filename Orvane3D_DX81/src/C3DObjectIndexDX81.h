// The index buffers of the Direct3D 8 meshes: a mesh's group table (the base) over a Direct3D index
// buffer in system memory, 16-bit or 32-bit. Indices are read and written only while the buffer is
// locked; positions outside it are ignored on write and read as -1.
#pragma once

#include "C3DObjectIndex.h"

struct IDirect3DIndexBuffer8;

class C3DObjectIndexDX81 : public C3DObjectIndex {
 public:
  C3DObjectIndexDX81(WorldData* worldData, BYTE elementSize);
  // Gives back a buffer that Release did not.
  ~C3DObjectIndexDX81() override;

  HRESULT Init() override;
  HRESULT Release() override;
  // The locked indices (null while unlocked) and the element size, 2 or 4.
  void* GetBuffer(BYTE* elementSize) override;
  // Selects the buffer with the group's first vertex as the base of its index values.
  void DrawGroup(const GroupRecord* group) override;
  HRESULT Create(UINT groupCount, UINT indexCount) override;
  void Lock() override;
  // A 16-bit buffer keeps the low 16 bits of the value.
  void SetIndex(UINT position, DWORD value) override;
  INT GetIndex(UINT position) override;
  void Unlock(BYTE flag) override;

  IDirect3DIndexBuffer8* GetIndexBuffer() const { return m_pIndexBuffer; }
  BYTE GetElementSize() const { return m_elementSize; }
  // The indices the buffer holds: 0 when there is none.
  UINT GetBufferedIndexCount() const { return m_bufferIndices; }
  bool IsLocked() const { return m_pLockedIndices != nullptr; }

 protected:
  void FreeBuffer();

  IDirect3DIndexBuffer8* m_pIndexBuffer = nullptr;
  DWORD m_usage = 0;
  BYTE* m_pLockedIndices = nullptr;
  UINT m_bufferIndices = 0;
  BYTE m_elementSize;
};

class C3DObjectIndex16DX81 : public C3DObjectIndexDX81 {
 public:
  explicit C3DObjectIndex16DX81(WorldData* worldData) : C3DObjectIndexDX81(worldData, 2) {}
};

class C3DObjectIndex32DX81 : public C3DObjectIndexDX81 {
 public:
  explicit C3DObjectIndex32DX81(WorldData* worldData) : C3DObjectIndexDX81(worldData, 4) {}
};
