// A stream over a block of memory that it never owns. Positions are kept as signed 64-bit
// offsets: a Seek may go anywhere, but Read and Write only touch bytes inside the block.
#pragma once

#include "CStream.h"

class CStreamMemory : public CStream {
 public:
  CStreamMemory(DWORD flags, void* base, size_t size);
  // A read-only block: Write always fails.
  CStreamMemory(DWORD flags, const void* base, size_t size);

  // 0 when the block is not null.
  HRESULT Open() override;
  // Forgets the block; the stream cannot be reopened.
  HRESULT Close() override;
  // Fails, copying nothing, when the position lies outside [0, size] or too few bytes are left.
  bool Read(void* buffer, size_t elementSize, size_t count) override;
  bool Write(const void* buffer, size_t elementSize, size_t count) override;
  const void* ReadInPlace(size_t bytes) override;
  bool Seek(LONG offset, INT origin) override;
  LONG Tell() override;
  bool Rewind() override;
  // True only once the position lies beyond the end.
  bool IsEOF() override;

 private:
  // Bytes from the position to the end, or -1 when the position lies outside the block.
  long long BytesLeft() const;

  long long m_size;
  BYTE* m_base;
  long long m_position = 0;
  bool m_readOnly;
};
