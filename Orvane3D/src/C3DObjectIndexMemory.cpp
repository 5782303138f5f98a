/*
 * Keeps the indices in one host array beside the base class's group table. Create picks the
 * element size from the index kind, so SetType has to come before it; reads and writes then go by
 * the stored count and size, not by the current kind.
 */
#include "C3DObjectIndexMemory.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldData.h"

C3DObjectIndexMemory::C3DObjectIndexMemory(WorldData* worldData) : C3DObjectIndex(worldData) {}

C3DObjectIndexMemory::~C3DObjectIndexMemory() { FreeIndices(); }

void C3DObjectIndexMemory::FreeIndices() {
  ENGINE_FREE(m_pIndices);
  m_pIndices = nullptr;
  m_storedIndices = 0;
  m_elementSize = 0;
}

HRESULT C3DObjectIndexMemory::Release() {
  HRESULT r = C3DObjectIndex::Release();
  FreeIndices();
  return r;
}

void* C3DObjectIndexMemory::GetBuffer(BYTE* elementSize) {
  if (elementSize) *elementSize = m_pIndices ? m_elementSize : (m_type == kIndex32 ? 4 : 2);
  return m_pIndices;
}

HRESULT C3DObjectIndexMemory::Create(UINT groupCount, UINT indexCount) {
  FreeIndices();
  HRESULT r = C3DObjectIndex::Create(groupCount, indexCount);
  if (r < 0) return r;
  BYTE size = m_type == kIndex32 ? 4 : 2;
  m_pIndices = ENGINE_CALLOC(indexCount ? indexCount : 1, size);
  if (!m_pIndices) {
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  // Set only once the array exists: after a failed Create the count is 0 and SetIndex and GetIndex
  // touch no memory.
  m_storedIndices = indexCount;
  m_elementSize = size;
  return RESULT_OK;
}

void C3DObjectIndexMemory::SetIndex(UINT position, DWORD value) {
  if (position >= m_storedIndices) return;
  if (m_elementSize == 4) {
    static_cast<DWORD*>(m_pIndices)[position] = value;
  } else {
    static_cast<WORD*>(m_pIndices)[position] = WORD(value);
  }
}

INT C3DObjectIndexMemory::GetIndex(UINT position) {
  if (position >= m_storedIndices) return -1;
  if (m_elementSize == 4) return INT(static_cast<const DWORD*>(m_pIndices)[position]);
  // A 16-bit 0xFFFF comes back as 65535, so -1 still means a position outside the storage.
  return INT(static_cast<const WORD*>(m_pIndices)[position]);
}
