// A write-only stream that grows a block of memory. The mesh writer fills one first, so that a
// file on disk is only replaced by a complete image.
#pragma once

#include "CStream.h"

class C3DObjectRawBuffer : public CStream {
 public:
  C3DObjectRawBuffer();
  ~C3DObjectRawBuffer() override;
  C3DObjectRawBuffer(const C3DObjectRawBuffer&) = delete;
  C3DObjectRawBuffer& operator=(const C3DObjectRawBuffer&) = delete;

  HRESULT Open() override;
  HRESULT Close() override;
  // Appends at the end; false when memory runs out.
  bool Write(const void* buffer, size_t elementSize, size_t count) override;
  LONG Tell() override;

  const BYTE* Bytes() const { return m_bytes; }
  size_t Size() const { return m_size; }

 private:
  BYTE* m_bytes = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
};
