// One open multimedia file: a disk file read through an optional buffer, or a memory block
// that is its own buffer. Behind the HMMIO handles of MMIO.h.
#pragma once

#include <cstdio>
#include <memory>

#include "MMIO.h"

class MmioFile {
 public:
  // Opens a disk file (buffered with bufferSize bytes, or unbuffered when 0). Answers null and
  // sets error on failure.
  static MmioFile* OpenPath(const WCHAR* path, LONG bufferSize, HPSTR userBuffer, DWORD flags, UINT* error);
  // Wraps a memory block read in place.
  static MmioFile* OpenMemory(HPSTR block, LONG size, DWORD flags, UINT* error);
  ~MmioFile();

  LONG Read(char* out, LONG count);
  // Moves to an absolute position within [0, size]; false otherwise.
  bool SetPosition(int64_t position);
  int64_t Position() const;
  int64_t Size() const { return m_size; }

  MMRESULT Descend(MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
  MMRESULT Ascend(MMCKINFO* chunk);

  MMRESULT GetInfo(MMIOINFO* info) const;
  MMRESULT SetInfo(const MMIOINFO* info);
  MMRESULT Advance(MMIOINFO* info, UINT flags);

 private:
  MmioFile() = default;
  // Refills the buffer of a disk file from the current position.
  bool Fill();
  bool Buffered() const { return m_capacity > 0; }
  // Reads exactly count bytes at the current position; false on a short read.
  bool ReadExact(void* out, LONG count);

  FILE* m_file = nullptr;
  bool m_memory = false;
  DWORD m_flags = 0;
  int64_t m_size = 0;
  std::unique_ptr<char[]> m_ownBuffer;
  char* m_buffer = nullptr;
  LONG m_capacity = 0;
  // Buffered: the file offset of m_buffer[0], the valid bytes in it and the read index.
  int64_t m_bufferOffset = 0;
  LONG m_bufferValid = 0;
  LONG m_next = 0;
  // Unbuffered: the read position.
  int64_t m_position = 0;
};
