/*
 * Runs a stream over a C FILE and makes a write-only save all or nothing. Open creates the path
 * plus ".tmp", Write fills it, and Close flushes it, closes it and renames it over the target. A
 * failed Write is remembered in m_writeFailed, which makes Close delete the temporary instead of
 * renaming it. A read-write stream works on the target itself, with no temporary. The first error
 * number stays in m_failure until the next Open.
 */
#include "CStreamFile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "win32/Win32.h"

namespace {

std::u16string TemporaryPath(const WCHAR* path) { return std::u16string(path) + u".tmp"; }

}  // namespace

CStreamFile::CStreamFile(DWORD flags, const WCHAR* path) : CStream(flags) {
  m_path[0] = 0;
  // The strict comparison leaves room for the terminating zero. A null or longer path leaves
  // m_path empty, which Open refuses.
  if (path && StrLenW(path) < MAX_PATH) StrCopy(m_path, MAX_PATH, path);
}

CStreamFile::~CStreamFile() {
  // A write that its owner did not close is one it did not finish.
  if (m_replaceOnClose) {
    Abandon();
  } else if (m_file) {
    Close();
  }
}

HRESULT CStreamFile::Open() {
  if (m_file) Close();
  m_failure = 0;
  if (!m_path[0]) {
    NoteFailure(ENAMETOOLONG);
    return RESULT_FAIL;
  }
  bool read = (m_flags & STREAM_READ) != 0;
  bool write = (m_flags & STREAM_WRITE) != 0;
  m_writeFailed = false;
  m_replaceOnClose = false;
  // Only the calls below may name the cause of a failure.
  errno = 0;
  if (read && write) {
    m_file = _wfopen(m_path, u"r+b");
  } else if (read) {
    m_file = _wfopen(m_path, u"rb");
  } else if (write) {
    m_file = _wfopen(TemporaryPath(m_path).c_str(), u"wb");
    // Set only once the temporary is open, so after a failed open neither Close nor the destructor
    // renames or deletes anything.
    m_replaceOnClose = m_file != nullptr;
  }
  // With neither access flag no open is tried, errno is still 0 and the failure is recorded as
  // EIO.
  if (!m_file) NoteFailure(errno);
  return m_file ? RESULT_OK : RESULT_FAIL;
}

HRESULT CStreamFile::Close() {
  if (!m_file) return RESULT_OK;
  if (!m_replaceOnClose) {
    std::fclose(m_file);
    m_file = nullptr;
    return RESULT_OK;
  }
  // The new contents must be on the disk before the rename makes them the file's.
  errno = 0;
  // After a failed Write the flush is skipped and errno is 0, but the error noted by that Write is
  // kept.
  bool synced = !m_writeFailed && FlushFileToDisk(m_file);
  if (!synced) NoteFailure(errno);
  errno = 0;
  // A failing fclose also prevents the rename, and the handle is given up whatever the result.
  bool closed = std::fclose(m_file) == 0;
  if (!closed) NoteFailure(errno);
  m_file = nullptr;
  m_replaceOnClose = false;
  std::u16string temporary = TemporaryPath(m_path);
  if (synced && closed) {
    errno = 0;
    if (ReplaceFileByRename(temporary.c_str(), m_path)) return RESULT_OK;
    NoteFailure(errno);
  }
  // Reached when the flush, the close or the rename failed.
  DeleteFileW(temporary.c_str());
  return RESULT_FAIL;
}

void CStreamFile::Abandon() {
  if (!m_file) return;
  std::fclose(m_file);
  // Cleared so that a later Close or the destructor finds nothing left to complete.
  m_file = nullptr;
  if (!m_replaceOnClose) return;
  m_replaceOnClose = false;
  DeleteFileW(TemporaryPath(m_path).c_str());
}

const char* CStreamFile::GetFailureReason() const { return m_failure ? std::strerror(m_failure) : nullptr; }

void CStreamFile::NoteFailure(int error) {
  // A failure whose cause the library did not name still failed.
  if (!m_failure) m_failure = error ? error : EIO;
}

bool CStreamFile::RemoveLeftTemporary(const WCHAR* path) {
  if (!path || !path[0]) return false;
  return DeleteFileW(TemporaryPath(path).c_str()) != FALSE;
}

bool CStreamFile::Read(void* buffer, size_t elementSize, size_t count) {
  size_t bytes;
  if (!m_file || !ByteCount(elementSize, count, &bytes)) return false;
  // An empty request must not reach fread: with elementSize 0 and count 5 it returns 0, which
  // would look like a short read.
  if (bytes == 0) return CStream::Read(buffer, elementSize, count);
  if (std::fread(buffer, elementSize, count, m_file) != count) return false;
  return CStream::Read(buffer, elementSize, count);
}

bool CStreamFile::Write(const void* buffer, size_t elementSize, size_t count) {
  size_t bytes;
  if (!m_file || !ByteCount(elementSize, count, &bytes)) {
    m_writeFailed = true;
    NoteFailure(m_file ? EOVERFLOW : EBADF);
    return false;
  }
  if (bytes == 0) return true;
  errno = 0;
  bool written;
  if ((m_flags & STREAM_SWAP_WRITE) && (elementSize == 2 || elementSize == 4)) {
    // The caller's buffer is const, so the swap is done on a copy.
    std::vector<BYTE> copy(static_cast<const BYTE*>(buffer), static_cast<const BYTE*>(buffer) + bytes);
    SwapElements(copy.data(), elementSize, count);
    written = std::fwrite(copy.data(), elementSize, count, m_file) == count;
  } else {
    written = std::fwrite(buffer, elementSize, count, m_file) == count;
  }
  if (!written) {
    m_writeFailed = true;
    NoteFailure(errno);
  }
  return written;
}

bool CStreamFile::Seek(LONG offset, INT origin) {
  if (!m_file) return false;
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return false;
  }
  return std::fseek(m_file, offset, whence) == 0;
}

LONG CStreamFile::Tell() {
  if (!m_file) return 0;
  // The -1 that ftell gives on failure passes through unchanged.
  return ClampPosition(std::ftell(m_file));
}

// Uses fseek because the library's rewind reports no result.
bool CStreamFile::Rewind() { return m_file && std::fseek(m_file, 0, SEEK_SET) == 0; }

// The end flag is set by a read that runs into the end, so standing exactly at the end is not yet
// EOF.
bool CStreamFile::IsEOF() { return m_file && std::feof(m_file) != 0; }
