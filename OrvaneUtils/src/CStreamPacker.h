// A read-only stream over the pack entry at which the pack lookup left the pack file. It keeps
// the entry's absolute start and size and seeks there before every read, so other lookups on the
// same pack between two reads do not disturb it. It never closes the pack file.
#pragma once

#include "CStream.h"
#include "PackHandle.h"

class CStreamPacker : public CStream {
 public:
  CStreamPacker(DWORD flags, PackHandle* pack);

  // Takes the pack file's position as the entry start and the handle's entry size; 0x80000001
  // with STREAM_WRITE, a null handle or a pack that is not open.
  HRESULT Open() override;
  // Forgets the pack.
  HRESULT Close() override;
  // Never reads past the entry's end: a short entry fails, yet the position still grows by the
  // whole request so that end-of-file loops end.
  bool Read(void* buffer, size_t elementSize, size_t count) override;
  // Moves within the entry; positions before its start are refused.
  bool Seek(LONG offset, INT origin) override;
  LONG Tell() override;
  bool Rewind() override;
  // True only once the position lies beyond the entry size.
  bool IsEOF() override;

 private:
  PackHandle* m_pack;
  long long m_position = 0;
  long long m_entryStart = 0;
  long long m_entrySize = 0;
};
