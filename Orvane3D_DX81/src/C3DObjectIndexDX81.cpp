/*
 * Ties one Direct3D index buffer to the base class's group table and gives element access through
 * the pointer that Lock obtains. Init sets the usage that Create passes on, Create replaces the
 * buffer, and SetIndex and GetIndex work between Lock and Unlock. For drawing, DrawGroup binds the
 * buffer.
 */
#include "C3DObjectIndexDX81.h"

#include <cstdint>
#include <cstring>

#include "DX81RendererState.h"
#include "OrvaneResult.h"

C3DObjectIndexDX81::C3DObjectIndexDX81(WorldData* worldData, BYTE elementSize)
    : C3DObjectIndex(worldData), m_elementSize(elementSize) {}

C3DObjectIndexDX81::~C3DObjectIndexDX81() { FreeBuffer(); }

void C3DObjectIndexDX81::FreeBuffer() {
  if (!m_pIndexBuffer) return;
  if (m_pLockedIndices) m_pIndexBuffer->Unlock();
  m_pIndexBuffer->Release();
  m_pIndexBuffer = nullptr;
  m_pLockedIndices = nullptr;
  m_bufferIndices = 0;
}

HRESULT C3DObjectIndexDX81::Init() {
  HRESULT r = C3DObjectIndex::Init();
  m_usage = D3DUSAGE_DYNAMIC;
  return r;
}

HRESULT C3DObjectIndexDX81::Release() {
  HRESULT r = C3DObjectIndex::Release();
  FreeBuffer();
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

void* C3DObjectIndexDX81::GetBuffer(BYTE* elementSize) {
  if (elementSize) *elementSize = m_elementSize;
  return m_pLockedIndices;
}

void C3DObjectIndexDX81::DrawGroup(const GroupRecord* group) {
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  if (!device || !group || group->firstVertex < 0) return;
  device->SetIndices(m_pIndexBuffer, UINT(group->firstVertex));
}

HRESULT C3DObjectIndexDX81::Create(UINT groupCount, UINT indexCount) {
  // Freeing first also zeroes m_bufferIndices, so a Create that fails leaves no buffer and no
  // index in range.
  FreeBuffer();
  if (C3DObjectIndex::Create(groupCount, indexCount) < 0) return RESULT_FAIL;
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  // The 64-bit product keeps a huge count from wrapping: 0x80000000 indices of 2 bytes make
  // 0x100000000, which is refused below. A count of 0 still allocates one element, while
  // m_bufferIndices stays 0.
  uint64_t length = uint64_t(indexCount ? indexCount : 1) * m_elementSize;
  if (!device || length > UINT32_MAX) return RESULT_FAIL;
  const D3DFORMAT format = m_elementSize == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  if (device->CreateIndexBuffer(UINT(length), m_usage, format, D3DPOOL_SYSTEMMEM, &m_pIndexBuffer) < 0) {
    m_pIndexBuffer = nullptr;
    return RESULT_FAIL;
  }
  m_bufferIndices = indexCount;
  return RESULT_OK;
}

void C3DObjectIndexDX81::Lock() {
  // Locks do not nest: a second call keeps the first pointer, and one Unlock ends it.
  if (!m_pIndexBuffer || m_pLockedIndices) return;
  BYTE* data = nullptr;
  if (m_pIndexBuffer->Lock(0, 0, &data, 0) >= 0) m_pLockedIndices = data;
}

void C3DObjectIndexDX81::Unlock(BYTE) {
  if (!m_pIndexBuffer || !m_pLockedIndices) return;
  m_pIndexBuffer->Unlock();
  m_pLockedIndices = nullptr;
}

void C3DObjectIndexDX81::SetIndex(UINT position, DWORD value) {
  if (!m_pLockedIndices || position >= m_bufferIndices) return;
  BYTE* at = m_pLockedIndices + size_t(position) * m_elementSize;
  if (m_elementSize == 4) {
    std::memcpy(at, &value, 4);
  } else {
    WORD low = WORD(value);
    std::memcpy(at, &low, 2);
  }
}

INT C3DObjectIndexDX81::GetIndex(UINT position) {
  // A stored 32-bit 0xFFFFFFFF also reads as -1, whereas a 16-bit 0xFFFF reads as 65535.
  if (!m_pLockedIndices || position >= m_bufferIndices) return -1;
  const BYTE* at = m_pLockedIndices + size_t(position) * m_elementSize;
  if (m_elementSize == 4) {
    DWORD value;
    std::memcpy(&value, at, 4);
    return INT(value);
  }
  WORD value;
  std::memcpy(&value, at, 2);
  return INT(value);
}
