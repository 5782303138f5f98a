// A stream over a plain file named by a wide path. A stream opened for writing only writes a
// temporary file beside the target and, on Close, puts it on the disk and renames it into place,
// so an interrupted save never leaves a half-written file behind. A write that is abandoned, or
// never closed before the stream is destroyed, leaves the old file as it was.
#pragma once

#include <cstdio>

#include "CStream.h"

class CStreamFile : public CStream {
 public:
  // A path that does not fit MAX_PATH characters is refused by Open.
  CStreamFile(DWORD flags, const WCHAR* path);
  ~CStreamFile() override;

  // Mode "r+b" for read and write, "rb" for read, "wb" for write; 0x80000001 when it did not open.
  HRESULT Open() override;
  // 0, or 0x80000001 when a written file could not be completed (the old file is then kept).
  HRESULT Close() override;
  // Closes without completing a write: the temporary file is dropped and the old file kept.
  void Abandon();
  // The system's reason for the first failure to open, write or complete the file since Open
  // ("No space left on device"), or null when nothing failed.
  const char* GetFailureReason() const;
  // Removes the temporary file that a write of path left behind when it was never completed (the
  // process ended during it): true when there was one.
  static bool RemoveLeftTemporary(const WCHAR* path);
  bool Read(void* buffer, size_t elementSize, size_t count) override;
  bool Write(const void* buffer, size_t elementSize, size_t count) override;
  bool Seek(LONG offset, INT origin) override;
  LONG Tell() override;
  bool Rewind() override;
  bool IsEOF() override;

 private:
  WCHAR m_path[MAX_PATH];
  FILE* m_file = nullptr;
  bool m_replaceOnClose = false;
  bool m_writeFailed = false;
  int m_failure = 0;  // the C library's error number of the first failure, 0 none
  void NoteFailure(int error);
};
