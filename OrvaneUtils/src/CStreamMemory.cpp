/*
 * Reads and writes a caller's memory block through a signed 64-bit position. Seek may place that
 * position outside the block, so each transfer first asks BytesLeft and fails without moving when
 * the request does not fit. Close drops the block, after which transfers fail.
 */
#include "CStreamMemory.h"

#include <cstring>

#include "OrvaneResult.h"

namespace {

// Seeks beyond this distance are refused so that positions can never overflow.
constexpr long long kSeekLimit = 1LL << 48;

}  // namespace

CStreamMemory::CStreamMemory(DWORD flags, void* base, size_t size)
    : CStream(flags), m_size(static_cast<long long>(size)), m_base(static_cast<BYTE*>(base)), m_readOnly(false) {}

CStreamMemory::CStreamMemory(DWORD flags, const void* base, size_t size)
    : CStream(flags),
      m_size(static_cast<long long>(size)),
      m_base(static_cast<BYTE*>(const_cast<void*>(base))),
      m_readOnly(true) {}

HRESULT CStreamMemory::Open() { return m_base ? RESULT_OK : RESULT_FAIL; }

HRESULT CStreamMemory::Close() {
  m_size = 0;
  m_base = nullptr;
  m_position = 0;
  return RESULT_OK;
}

long long CStreamMemory::BytesLeft() const {
  // With size 10, position 10 gives 0, so an empty read still succeeds there, while position 11
  // gives -1 and even an empty read fails.
  if (!m_base || m_position < 0 || m_position > m_size) return -1;
  return m_size - m_position;
}

bool CStreamMemory::Read(void* buffer, size_t elementSize, size_t count) {
  size_t bytes;
  long long left = BytesLeft();
  // The negative test must come before the cast, which would turn -1 into a huge limit.
  if (left < 0 || !ByteCount(elementSize, count, &bytes) || bytes > static_cast<unsigned long long>(left)) {
    return false;
  }
  if (bytes > 0) std::memcpy(buffer, m_base + m_position, bytes);
  m_position += static_cast<long long>(bytes);
  return CStream::Read(buffer, elementSize, count);
}

const void* CStreamMemory::ReadInPlace(size_t bytes) {
  long long left = BytesLeft();
  // Swapping in place would change the caller's block, so a swapping stream answers null.
  if ((m_flags & STREAM_SWAP_READ) || left < 0 || bytes > static_cast<unsigned long long>(left)) return nullptr;
  const BYTE* here = m_base + m_position;
  m_position += static_cast<long long>(bytes);
  return here;
}

bool CStreamMemory::Write(const void* buffer, size_t elementSize, size_t count) {
  size_t bytes;
  long long left = BytesLeft();
  if (m_readOnly || left < 0 || !ByteCount(elementSize, count, &bytes) ||
      bytes > static_cast<unsigned long long>(left)) {
    return false;
  }
  if (bytes > 0) std::memcpy(m_base + m_position, buffer, bytes);
  m_position += static_cast<long long>(bytes);
  return true;
}

bool CStreamMemory::Seek(LONG offset, INT origin) {
  long long target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = m_position + offset; break;
    case 2: target = m_size + offset; break;
    default: return false;
  }
  // A refused target leaves the position as it was.
  if (target > kSeekLimit || target < -kSeekLimit) return false;
  m_position = target;
  return true;
}

LONG CStreamMemory::Tell() { return ClampPosition(m_position); }

bool CStreamMemory::Rewind() {
  m_position = 0;
  return true;
}

// A read ends at m_size at the furthest, so only a Seek can make this true.
bool CStreamMemory::IsEOF() { return m_position > m_size; }
