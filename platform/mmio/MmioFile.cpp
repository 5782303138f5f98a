/*
 * Reads chunked files from one of three sources: a disk file through a buffer, a disk file without
 * one, or a caller's memory block. The buffered and memory forms keep their place as
 * m_bufferOffset + m_next, the unbuffered one as m_position, and Position and SetPosition hide the
 * difference from the chunk walk in Descend and Ascend. For direct access, GetInfo hands out the
 * buffer pointers, and SetInfo or Advance turns the caller's pchNext into the read position again.
 */
#include "MmioFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "win32/Win32File.h"

namespace {

// Positions travel through 32-bit signed fields, so larger files are refused at open.
constexpr int64_t kLargestFile = 0x7FFFFFFF;

FOURCC FourccAt(const unsigned char* p) {
  return FOURCC(p[0]) | (FOURCC(p[1]) << 8) | (FOURCC(p[2]) << 16) | (FOURCC(p[3]) << 24);
}

UINT OpenError(int error) {
  switch (error) {
    case ENOENT: return MMIOERR_FILENOTFOUND;
    case ENOTDIR: return MMIOERR_PATHNOTFOUND;
    case EACCES:
    case EPERM: return MMIOERR_ACCESSDENIED;
    case EMFILE:
    case ENFILE: return MMIOERR_TOOMANYOPENFILES;
    default: return MMIOERR_CANNOTOPEN;
  }
}

}  // namespace

MmioFile* MmioFile::OpenPath(const WCHAR* path, LONG bufferSize, HPSTR userBuffer, DWORD flags, UINT* error) {
  FILE* f = _wfopen(path, u"rb");
  if (!f) {
    *error = OpenError(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    fclose(f);
    *error = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  if (st.st_size > kLargestFile) {
    fclose(f);
    *error = MMIOERR_INVALIDFILE;
    return nullptr;
  }
  MmioFile* file = new (std::nothrow) MmioFile;
  if (!file) {
    fclose(f);
    *error = MMIOERR_OUTOFMEMORY;
    return nullptr;
  }
  file->m_file = f;
  file->m_flags = flags;
  file->m_size = st.st_size;
  // A caller's buffer is used even without MMIO_ALLOCBUF and is never freed here, so it must
  // outlive the object. With neither, m_capacity stays 0, which is what Buffered() tests.
  if (userBuffer && bufferSize > 0) {
    file->m_buffer = userBuffer;
    file->m_capacity = bufferSize;
  } else if (flags & MMIO_ALLOCBUF) {
    LONG size = bufferSize > 0 ? bufferSize : MMIO_DEFAULTBUFFER;
    file->m_ownBuffer.reset(new (std::nothrow) char[size]);
    if (!file->m_ownBuffer) {
      delete file;
      *error = MMIOERR_OUTOFMEMORY;
      return nullptr;
    }
    file->m_buffer = file->m_ownBuffer.get();
    file->m_capacity = size;
  }
  *error = MMSYSERR_NOERROR;
  return file;
}

MmioFile* MmioFile::OpenMemory(HPSTR block, LONG size, DWORD flags, UINT* error) {
  MmioFile* file = new (std::nothrow) MmioFile;
  if (!file) {
    *error = MMIOERR_OUTOFMEMORY;
    return nullptr;
  }
  file->m_memory = true;
  file->m_flags = flags;
  file->m_size = size;
  file->m_buffer = block;
  file->m_capacity = size;
  // The whole block counts as already read in, at buffer offset 0, so no read needs Fill, which
  // would use the null m_file.
  file->m_bufferValid = size;
  *error = MMSYSERR_NOERROR;
  return file;
}

MmioFile::~MmioFile() {
  if (m_file) fclose(m_file);
}

int64_t MmioFile::Position() const {
  // m_memory is asked separately because an empty block has capacity 0 and would otherwise pass
  // for unbuffered.
  if (m_memory || Buffered()) return m_bufferOffset + m_next;
  return m_position;
}

bool MmioFile::SetPosition(int64_t position) {
  if (position < 0 || position > m_size) return false;
  if (m_memory) {
    m_next = LONG(position);
  } else if (Buffered()) {
    // A target inside the buffer, or just behind its last valid byte, only moves the index; for
    // any other the buffer is emptied and the next read fills it from there.
    if (position >= m_bufferOffset && position <= m_bufferOffset + m_bufferValid) {
      m_next = LONG(position - m_bufferOffset);
    } else {
      m_bufferOffset = position;
      m_bufferValid = 0;
      m_next = 0;
    }
  } else {
    m_position = position;
  }
  return true;
}

bool MmioFile::Fill() {
  int64_t at = Position();
  // The FILE position is set each time, since SetPosition only changes the fields. At the file's
  // end this succeeds with 0 valid bytes.
  if (fseeko(m_file, at, SEEK_SET) != 0) return false;
  size_t got = fread(m_buffer, 1, size_t(m_capacity), m_file);
  if (got < size_t(m_capacity) && ferror(m_file)) {
    clearerr(m_file);
    return false;
  }
  m_bufferOffset = at;
  m_bufferValid = LONG(got);
  m_next = 0;
  return true;
}

LONG MmioFile::Read(char* out, LONG count) {
  if (count < 0 || (count > 0 && !out)) return -1;
  int64_t left = m_size - Position();
  LONG n = left < count ? LONG(left > 0 ? left : 0) : count;
  if (m_memory) {
    if (n > 0) memcpy(out, m_buffer + m_next, size_t(n));
    m_next += n;
    return n;
  }
  if (!Buffered()) {
    if (n == 0) return 0;
    if (fseeko(m_file, m_position, SEEK_SET) != 0) return -1;
    size_t got = fread(out, 1, size_t(n), m_file);
    if (got < size_t(n) && ferror(m_file)) {
      clearerr(m_file);
      return -1;
    }
    m_position += int64_t(got);
    return LONG(got);
  }
  LONG total = 0;
  while (total < n) {
    if (m_next >= m_bufferValid) {
      // Bytes already copied are reported even when a later refill fails; -1 is answered only if
      // nothing was read.
      if (!Fill()) return total > 0 ? total : -1;
      if (m_bufferValid == 0) break;
    }
    LONG part = m_bufferValid - m_next;
    if (part > n - total) part = n - total;
    memcpy(out + total, m_buffer + m_next, size_t(part));
    m_next += part;
    total += part;
  }
  return total;
}

bool MmioFile::ReadExact(void* out, LONG count) {
  return Read(static_cast<char*>(out), count) == count;
}

MMRESULT MmioFile::Descend(MMCKINFO* chunk, const MMCKINFO* parent, UINT flags) {
  const int64_t start = Position();
  // dwDataOffset lies just behind the size field, so a RIFF chunk at 0 with size 36 ends at 8 + 36
  // = 44. Without a parent only the file's size limits the search.
  const int64_t parentEnd = parent ? int64_t(parent->dwDataOffset) + int64_t(parent->cksize) : INT64_MAX;
  int64_t at = start;
  for (;;) {
    if (at + 8 > parentEnd || at + 8 > m_size) break;
    unsigned char header[12];
    if (!SetPosition(at) || !ReadExact(header, 8)) break;
    const FOURCC id = FourccAt(header);
    const DWORD size = DWORD(FourccAt(header + 4));
    const int64_t dataOffset = at + 8;
    const int64_t dataEnd = dataOffset + int64_t(size);
    // Tested before matching, so an overlong chunk on the way to the wanted one also ends the
    // search. Each failure puts the position back to where the search began.
    if (dataEnd > parentEnd) {
      SetPosition(start);
      return MMIOERR_INVALIDFILE;
    }
    const bool list = id == FOURCC_RIFF || id == FOURCC_LIST;
    FOURCC type = 0;
    if (list) {
      if (size < 4) {
        SetPosition(start);
        return MMIOERR_INVALIDFILE;
      }
      if (!ReadExact(header + 8, 4)) break;
      type = FourccAt(header + 8);
    }
    bool match;
    if (flags & MMIO_FINDCHUNK) {
      match = id == chunk->ckid;
    } else if (flags & MMIO_FINDRIFF) {
      match = id == FOURCC_RIFF && type == chunk->fccType;
    } else if (flags & MMIO_FINDLIST) {
      match = id == FOURCC_LIST && type == chunk->fccType;
    } else {
      match = true;
    }
    // The position is left behind the header: at the data, or for RIFF and LIST behind the 4-byte
    // type, ready for the first inner chunk, while dwDataOffset still points at the type.
    if (match) {
      chunk->ckid = id;
      chunk->cksize = size;
      chunk->fccType = type;
      chunk->dwDataOffset = DWORD(dataOffset);
      chunk->dwFlags = 0;
      return MMSYSERR_NOERROR;
    }
    // Chunks are word-aligned: an odd size is followed by one pad byte.
    at = dataEnd + (size & 1);
  }
  SetPosition(start);
  return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT MmioFile::Ascend(MMCKINFO* chunk) {
  // Worked out from the record alone, wherever reading stopped: data at 20 with size 5 ends at 25,
  // and its pad byte makes it 26.
  int64_t end = int64_t(chunk->dwDataOffset) + int64_t(chunk->cksize) + (chunk->cksize & 1);
  // A chunk cut short by the end of the file (or its missing last pad byte) ends at the file's end.
  if (end > m_size) end = m_size;
  if (!SetPosition(end)) return MMIOERR_CANNOTSEEK;
  return MMSYSERR_NOERROR;
}

MMRESULT MmioFile::GetInfo(MMIOINFO* info) const {
  memset(info, 0, sizeof(*info));
  info->dwFlags = m_flags;
  info->fccIOProc = m_memory ? FOURCC_MEM : FOURCC_DOS;
  info->hmmio = reinterpret_cast<HMMIO>(const_cast<MmioFile*>(this));
  if (m_memory || Buffered()) {
    info->cchBuffer = m_capacity;
    info->pchBuffer = m_buffer;
    info->pchNext = m_buffer + m_next;
    info->pchEndRead = m_buffer + m_bufferValid;
    info->pchEndWrite = m_buffer + m_capacity;
    info->lBufOffset = LONG(m_bufferOffset);
    info->lDiskOffset = LONG(m_bufferOffset + m_bufferValid);
  } else {
    info->lBufOffset = LONG(m_position);
    info->lDiskOffset = LONG(m_position);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT MmioFile::SetInfo(const MMIOINFO* info) {
  if (!m_memory && !Buffered()) return MMIOERR_UNBUFFERED;
  const uintptr_t base = reinterpret_cast<uintptr_t>(m_buffer);
  const uintptr_t next = reinterpret_cast<uintptr_t>(info->pchNext);
  // Only a pointer into this buffer's valid bytes, or just behind them, is taken; the end itself
  // means that all were consumed.
  if (info->pchBuffer != m_buffer || next < base || next > base + uintptr_t(m_bufferValid)) {
    return MMSYSERR_INVALPARAM;
  }
  m_next = LONG(next - base);
  return MMSYSERR_NOERROR;
}

MMRESULT MmioFile::Advance(MMIOINFO* info, UINT flags) {
  if (flags & (MMIO_WRITE | MMIO_READWRITE)) return MMIOERR_CANNOTWRITE;
  if (!m_memory && !Buffered()) return MMIOERR_UNBUFFERED;
  if (info) {
    // The caller's pointer must be taken over before Fill, because Fill reads from Position and
    // replaces the buffer. Bytes not yet consumed are read again, not lost.
    MMRESULT r = SetInfo(info);
    if (r != MMSYSERR_NOERROR) return r;
  }
  // A memory block is its own buffer: there is never more to bring in.
  if (!m_memory && !Fill()) return MMIOERR_CANNOTREAD;
  if (info) GetInfo(info);
  return MMSYSERR_NOERROR;
}
