/*
 * Gives stream kinds the results they inherit for operations they do not override: writing,
 * seeking, rewinding and reading in place fail, and Tell answers 0. A derived Read fetches its
 * bytes first and then calls the base Read, which swaps them when STREAM_SWAP_READ is set. Reading
 * and writing share the same swap loop, which does not look at the flags.
 */
#include "CStream.h"

#include <cstring>
#include <limits>

#include "OrvaneBytes.h"

bool CStream::Read(void* buffer, size_t elementSize, size_t count) {
  // The result is ignored: elements of size 1 or 8 stay as read and the read still succeeds.
  if (m_flags & STREAM_SWAP_READ) SwapBytes(buffer, elementSize, count);
  return true;
}

bool CStream::Write(const void*, size_t, size_t) { return false; }

bool CStream::Seek(LONG, INT) { return false; }

LONG CStream::Tell() { return 0; }

bool CStream::Rewind() { return false; }

bool CStream::IsEOF() { return false; }

const void* CStream::ReadInPlace(size_t) { return nullptr; }

bool CStream::SwapBytes(void* buffer, size_t elementSize, size_t count) {
  if (!(m_flags & STREAM_SWAP_READ)) return false;
  return SwapElements(buffer, elementSize, count);
}

bool CStream::ByteCount(size_t elementSize, size_t count, size_t* bytes) {
  return !__builtin_mul_overflow(elementSize, count, bytes);
}

bool CStream::SwapElements(void* buffer, size_t elementSize, size_t count) {
  BYTE* p = static_cast<BYTE*>(buffer);
  if (elementSize == 2) {
    for (size_t i = 0; i < count; ++i, p += 2) {
      WORD v;
      // Copying through a local lets p have any alignment.
      std::memcpy(&v, p, 2);
      v = ByteSwap16(v);
      std::memcpy(p, &v, 2);
    }
    return true;
  }
  if (elementSize == 4) {
    for (size_t i = 0; i < count; ++i, p += 4) {
      DWORD v;
      std::memcpy(&v, p, 4);
      v = ByteSwap32(v);
      std::memcpy(p, &v, 4);
    }
    return true;
  }
  return false;
}

LONG CStream::ClampPosition(long long position) {
  if (position > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  if (position < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  return LONG(position);
}
