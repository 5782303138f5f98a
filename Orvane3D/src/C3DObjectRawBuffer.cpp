/*
 * Collects written bytes in one heap block that the object owns and frees. Open and Close change
 * nothing, so the bytes outlast Close, but a Write may move the block and leave earlier Bytes()
 * pointers stale.
 */
#include "C3DObjectRawBuffer.h"

#include <cstring>

#include "OrvaneMemory.h"
#include "OrvaneResult.h"

C3DObjectRawBuffer::C3DObjectRawBuffer() : CStream(STREAM_WRITE) {}

C3DObjectRawBuffer::~C3DObjectRawBuffer() {
  if (m_bytes) ENGINE_FREE(m_bytes);
}

HRESULT C3DObjectRawBuffer::Open() { return RESULT_OK; }

HRESULT C3DObjectRawBuffer::Close() { return RESULT_OK; }

bool C3DObjectRawBuffer::Write(const void* buffer, size_t elementSize, size_t count) {
  size_t bytes, end;
  if (!ByteCount(elementSize, count, &bytes) || __builtin_add_overflow(m_size, bytes, &end)) return false;
  if (bytes == 0) return true;
  if (end > m_capacity) {
    size_t capacity = m_capacity < 4096 ? 4096 : m_capacity;
    while (capacity < end) {
      // Doubling past 2^63 would wrap to 0 and never end the loop. An end of 5000 gives 8192.
      if (capacity > (size_t(1) << 62)) return false;
      capacity *= 2;
    }
    // If this fails, m_bytes still owns the old block.
    BYTE* grown = static_cast<BYTE*>(ENGINE_REALLOC(m_bytes, capacity));
    if (!grown) return false;
    m_bytes = grown;
    m_capacity = capacity;
  }
  std::memcpy(m_bytes + m_size, buffer, bytes);
  m_size = end;
  return true;
}

LONG C3DObjectRawBuffer::Tell() { return ClampPosition(static_cast<long long>(m_size)); }
