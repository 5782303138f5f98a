/*
 * Checks the arguments of the multimedia file calls and forwards them to the MmioFile object that
 * an HMMIO really points to. mmioOpenW chooses between a memory block and a disk path and creates
 * the object, which then lives until mmioClose deletes it. Null handles are refused here, but a
 * handle used after mmioClose points at freed memory.
 */
#include "MMIO.h"

#include "MmioFile.h"

namespace {

MmioFile* FileOf(HMMIO handle) { return reinterpret_cast<MmioFile*>(handle); }

constexpr DWORD kUnsupportedOpenFlags =
    MMIO_WRITE | MMIO_READWRITE | MMIO_CREATE | MMIO_DELETE | MMIO_PARSE | MMIO_EXIST | MMIO_GETTEMP;

}  // namespace

HMMIO mmioOpenW(const WCHAR* fileName, LPMMIOINFO info, DWORD openFlags) {
  UINT error = MMSYSERR_NOERROR;
  MmioFile* file = nullptr;
  if (openFlags & kUnsupportedOpenFlags) {
    error = MMSYSERR_INVALFLAG;
  } else if (info && info->pIOProc) {
    error = MMSYSERR_INVALPARAM;
  } else if (info && info->fccIOProc == FOURCC_MEM) {
    // Only a given block is offered; the platform's growing memory files are not.
    if (!info->pchBuffer || info->cchBuffer < 0) {
      error = MMSYSERR_INVALPARAM;
    } else {
      file = MmioFile::OpenMemory(info->pchBuffer, info->cchBuffer, openFlags, &error);
    }
  } else if (!fileName || (info && info->fccIOProc != 0 && info->fccIOProc != FOURCC_DOS)) {
    error = MMSYSERR_INVALPARAM;
  } else {
    file = MmioFile::OpenPath(fileName, info ? info->cchBuffer : 0, info ? info->pchBuffer : nullptr, openFlags,
                              &error);
  }
  // GetInfo zeroes the whole record before filling it, so the error is stored only afterwards, and
  // the buffer fields were read above while they were still the caller's.
  if (info) {
    if (file) file->GetInfo(info);
    info->wErrorRet = error;
    if (!file) info->hmmio = nullptr;
  }
  return reinterpret_cast<HMMIO>(file);
}

MMRESULT mmioClose(HMMIO handle, UINT) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  delete FileOf(handle);
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO handle, HPSTR buffer, LONG count) {
  if (!handle) return -1;
  return FileOf(handle)->Read(buffer, count);
}

LONG mmioSeek(HMMIO handle, LONG offset, int origin) {
  if (!handle) return -1;
  MmioFile* file = FileOf(handle);
  int64_t base;
  switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file->Position(); break;
    case SEEK_END: base = file->Size(); break;
    default: return -1;
  }
  // Added in 64 bits, so no offset can overflow; SetPosition then holds the target to 0 through
  // the size, which fits a LONG because larger files are refused at open.
  int64_t target = base + offset;
  if (!file->SetPosition(target)) return -1;
  return LONG(target);
}

MMRESULT mmioDescend(HMMIO handle, LPMMCKINFO info, LPCMMCKINFO parent, UINT flags) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  UINT find = flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST);
  // Clearing the lowest set bit leaves something only when two searches are combined: 0x30 & 0x2F
  // is 0x20, refused. No search bit gives 0 and means the next chunk, whatever it is.
  if ((flags & ~find) || (find & (find - 1))) return MMSYSERR_INVALFLAG;
  return FileOf(handle)->Descend(info, parent, flags);
}

MMRESULT mmioAscend(HMMIO handle, LPMMCKINFO info, UINT) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  return FileOf(handle)->Ascend(info);
}

MMRESULT mmioGetInfo(HMMIO handle, LPMMIOINFO info, UINT) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  return FileOf(handle)->GetInfo(info);
}

MMRESULT mmioSetInfo(HMMIO handle, LPCMMIOINFO info, UINT) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  return FileOf(handle)->SetInfo(info);
}

MMRESULT mmioAdvance(HMMIO handle, LPMMIOINFO info, UINT flags) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  return FileOf(handle)->Advance(info, flags);
}
