// A byte stream read and written element by element, with optional byte swapping of 16-bit and
// 32-bit elements; the file, memory and pack kinds share this interface.
#pragma once

#include <cstddef>

#include "CBaseObject.h"
#include "win32/Win32Types.h"

constexpr DWORD STREAM_READ = 0x01;
constexpr DWORD STREAM_WRITE = 0x02;
constexpr DWORD STREAM_SWAP_READ = 0x10;   // swap after reading, and in SwapBytes
constexpr DWORD STREAM_SWAP_WRITE = 0x20;  // swap before writing (file streams)

class CStream : public CBaseObject {
 public:
  explicit CStream(DWORD flags) : m_flags(flags) {}

  virtual HRESULT Open() = 0;
  virtual HRESULT Close() = 0;
  // True when all count elements were read. The base only swaps the buffer (STREAM_SWAP_READ):
  // every kind calls it after its own reading.
  virtual bool Read(void* buffer, size_t elementSize, size_t count);
  // The next bytes in place, the position moved past them, for a stream that holds them in memory
  // and would not swap them; null (the position unchanged) otherwise: the caller then reads a copy.
  virtual const void* ReadInPlace(size_t bytes);
  virtual bool Write(const void* buffer, size_t elementSize, size_t count);
  // origin 0 from the start, 1 from the current position, 2 from the end.
  virtual bool Seek(LONG offset, INT origin);
  virtual LONG Tell();
  virtual bool Rewind();
  virtual bool IsEOF();
  // Swaps every element of size 2 or 4 in place; false for other sizes or without STREAM_SWAP_READ.
  virtual bool SwapBytes(void* buffer, size_t elementSize, size_t count);

  DWORD GetFlags() const { return m_flags; }

 protected:
  // elementSize x count in bytes; false when the product does not fit.
  static bool ByteCount(size_t elementSize, size_t count, size_t* bytes);
  // Swaps elements of size 2 or 4 whatever the flags; false for other sizes.
  static bool SwapElements(void* buffer, size_t elementSize, size_t count);
  // A position kept in 64 bits, as Tell reports it.
  static LONG ClampPosition(long long position);

  DWORD m_flags;
};
