/*
 * Reads one entry of a pack file whose FILE is shared with others. Open must run while the file
 * still stands at the entry, because it copies the start and size from there. Read then works from
 * its own position and seeks the shared file before each transfer. The position moves even when an
 * entry is too short, which lets loops on IsEOF finish.
 */
#include "CStreamPacker.h"

#include <cstdio>

#include "OrvaneResult.h"

namespace {

// Positions beyond this are refused so that they can never overflow.
constexpr long long kPositionLimit = 1LL << 48;

}  // namespace

CStreamPacker::CStreamPacker(DWORD flags, PackHandle* pack) : CStream(flags), m_pack(pack) {}

HRESULT CStreamPacker::Open() {
  if ((m_flags & STREAM_WRITE) || !m_pack || !m_pack->file) return RESULT_FAIL;
  long start = std::ftell(m_pack->file);
  if (start < 0) return RESULT_FAIL;
  m_entryStart = start;
  m_entrySize = m_pack->entrySize;
  m_position = 0;
  return RESULT_OK;
}

HRESULT CStreamPacker::Close() {
  m_pack = nullptr;
  m_position = 0;
  return RESULT_OK;
}

bool CStreamPacker::Read(void* buffer, size_t elementSize, size_t count) {
  if (!m_pack || !m_pack->file) return false;
  size_t bytes;
  long long start = m_position;
  // Past the limit the position is already beyond the entry, so IsEOF holds.
  if (start > kPositionLimit) return false;
  if (!ByteCount(elementSize, count, &bytes) || bytes > static_cast<size_t>(kPositionLimit)) {
    // An oversized request cannot be added to the position, so it is put one byte past the entry,
    // enough for IsEOF.
    if (m_position <= m_entrySize) m_position = m_entrySize + 1;
    return false;
  }
  // Moved before any reading: in an entry of 10 bytes, asking for 4 at position 8 copies 2 bytes,
  // leaves the position at 12 and fails, and IsEOF is then true.
  m_position = start + static_cast<long long>(bytes);
  // A Seek may have gone past the entry, which leaves 0 bytes rather than a negative number.
  long long left = start < m_entrySize ? m_entrySize - start : 0;
  size_t available = bytes < static_cast<unsigned long long>(left) ? bytes : static_cast<size_t>(left);
  if (available > 0) {
    if (std::fseek(m_pack->file, static_cast<long>(m_entryStart + start), SEEK_SET) != 0) return false;
    if (std::fread(buffer, 1, available, m_pack->file) != available) return false;
  }
  // The bytes of a short read stay in the buffer unswapped.
  if (available != bytes) return false;
  return CStream::Read(buffer, elementSize, count);
}

bool CStreamPacker::Seek(LONG offset, INT origin) {
  if (!m_pack) return false;
  long long target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = m_position + offset; break;
    case 2: target = m_entrySize + offset; break;
    default: return false;
  }
  if (target < 0 || target > kPositionLimit) return false;
  m_position = target;
  return true;
}

LONG CStreamPacker::Tell() { return ClampPosition(m_position); }

bool CStreamPacker::Rewind() {
  if (!m_pack) return false;
  m_position = 0;
  return true;
}

bool CStreamPacker::IsEOF() { return m_position > m_entrySize; }
