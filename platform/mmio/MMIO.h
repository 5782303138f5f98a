// Buffered, read-only RIFF file input in the shape of the platform's multimedia file calls:
// a file by wide path or a memory block, chunk descent and ascent, reads, seeks and direct
// access to the read buffer.
#pragma once

// mmioSeek takes the origins SEEK_SET, SEEK_CUR and SEEK_END.
#include <cstdio>

#include "win32/Win32Types.h"
#include "WaveFormat.h"

typedef UINT MMRESULT;
typedef DWORD FOURCC;
typedef char* HPSTR;
typedef char* LPSTR;

struct HMMIO__;
typedef HMMIO__* HMMIO;

// A custom I/O procedure; only the built-in file and memory procedures exist here, so a record
// that names one is refused.
typedef LRESULT (*LPMMIOPROC)(LPSTR info, UINT message, LPARAM param1, LPARAM param2);

#define mmioFOURCC(ch0, ch1, ch2, ch3)                                              \
  ((FOURCC)(BYTE)(ch0) | ((FOURCC)(BYTE)(ch1) << 8) | ((FOURCC)(BYTE)(ch2) << 16) | \
   ((FOURCC)(BYTE)(ch3) << 24))

#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
#define FOURCC_DOS mmioFOURCC('D', 'O', 'S', ' ')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11

#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_OUTOFMEMORY (MMIOERR_BASE + 2)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_UNBUFFERED (MMIOERR_BASE + 10)
#define MMIOERR_PATHNOTFOUND (MMIOERR_BASE + 11)
#define MMIOERR_ACCESSDENIED (MMIOERR_BASE + 12)
#define MMIOERR_SHARINGVIOLATION (MMIOERR_BASE + 13)
#define MMIOERR_NETWORKERROR (MMIOERR_BASE + 14)
#define MMIOERR_TOOMANYOPENFILES (MMIOERR_BASE + 15)
#define MMIOERR_INVALIDFILE (MMIOERR_BASE + 16)

// Open flags. Only reading is offered: the write, create, delete and parse forms are refused.
#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_COMPAT 0x00000000
#define MMIO_EXCLUSIVE 0x00000010
#define MMIO_DENYWRITE 0x00000020
#define MMIO_DENYREAD 0x00000030
#define MMIO_DENYNONE 0x00000040
#define MMIO_CREATE 0x00001000
#define MMIO_PARSE 0x00000100
#define MMIO_DELETE 0x00000200
#define MMIO_EXIST 0x00004000
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_GETTEMP 0x00020000
#define MMIO_DIRTY 0x10000000

// Descent flags.
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040

#define MMIO_DEFAULTBUFFER 8192

struct MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  LPMMIOPROC pIOProc;
  UINT wErrorRet;
  void* htask;
  LONG cchBuffer;
  HPSTR pchBuffer;
  HPSTR pchNext;
  HPSTR pchEndRead;
  HPSTR pchEndWrite;
  LONG lBufOffset;
  LONG lDiskOffset;
  DWORD adwInfo[3];
  DWORD dwReserved1;
  DWORD dwReserved2;
  HMMIO hmmio;
};
typedef MMIOINFO* LPMMIOINFO;
typedef const MMIOINFO* LPCMMIOINFO;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;
  FOURCC fccType;
  DWORD dwDataOffset;
  DWORD dwFlags;
};
typedef MMCKINFO* LPMMCKINFO;
typedef const MMCKINFO* LPCMMCKINFO;

// Opens a file by wide path (through _wfopen, so "\\" and case are resolved as the platform
// would), or, when info names FOURCC_MEM, the memory block info->pchBuffer of info->cchBuffer
// bytes (the block is read in place and must outlive the handle). MMIO_ALLOCBUF buffers a file
// with info->cchBuffer bytes (MMIO_DEFAULTBUFFER when 0); a file opened without it is unbuffered.
// On failure answers null and, with info, leaves the reason in info->wErrorRet.
HMMIO mmioOpenW(const WCHAR* fileName, LPMMIOINFO info, DWORD openFlags);
MMRESULT mmioClose(HMMIO file, UINT flags);

// Reads up to count bytes; answers the count read (0 at the end of the file) or -1.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
// Answers the new position, or -1 for a position before the start or past the end.
LONG mmioSeek(HMMIO file, LONG offset, int origin);

// Descends into the next chunk at the current position (within parent when given), or with
// MMIO_FINDCHUNK / MMIO_FINDRIFF / MMIO_FINDLIST searches for the chunk named by info->ckid or,
// for RIFF and LIST chunks, by info->fccType. A chunk that reaches past its parent is refused with
// MMIOERR_INVALIDFILE; a chunk that runs past the end of the file is accepted (its reads stop at
// the end). MMIOERR_CHUNKNOTFOUND when nothing matches before the parent or the file ends.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO info, LPCMMCKINFO parent, UINT flags);
// Moves past the end of a chunk that mmioDescend entered, skipping its pad byte when its size is
// odd; a chunk that ran past the end of the file leaves the position at the end.
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO info, UINT flags);

// Direct access to the read buffer: GetInfo copies the buffer state out, Advance (MMIO_READ)
// refills the buffer from info->pchNext on, SetInfo hands the caller's read pointer back.
// pchNext == pchEndRead after Advance means the end of the file.
MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT flags);
MMRESULT mmioSetInfo(HMMIO file, LPCMMIOINFO info, UINT flags);
MMRESULT mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags);
