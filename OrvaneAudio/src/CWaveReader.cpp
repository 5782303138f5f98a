#include "CWaveReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "dsound/DSound.h"

namespace {

const FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
const FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

// The PCM part of a "fmt " chunk, and the word that counts the extra bytes behind it.
constexpr DWORD kPcmFormatBytes = 16;
constexpr DWORD kFormatBytes = sizeof(WAVEFORMATEX);

WORD Word(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

}  // namespace

CWaveReader::CWaveReader(WorldData* worldData) : m_pWorldData(worldData) {}

CWaveReader::~CWaveReader() = default;

HRESULT CWaveReader::Load() { return RESULT_OK; }

HRESULT CWaveReader::Close() {
  if (m_hmmio) mmioClose(m_hmmio, 0);
  m_hmmio = nullptr;
  if (!m_memoryMode) FreeFormat();
  return RESULT_OK;
}

HRESULT CWaveReader::OpenMemory(const void* address, DWORD size) {
  m_memoryMode = 1;
  m_pMemoryStart = static_cast<const BYTE*>(address);
  m_pMemoryCurrent = m_pMemoryStart;
  m_memorySize = size;
  FreeFormat();
  return RESULT_OK;
}

HRESULT CWaveReader::OpenReserved(DWORD) { return RESULT_FAIL; }

HRESULT CWaveReader::OpenFile(const WCHAR* path) {
  m_memoryMode = 0;
  FreeFormat();
  // A reader opened twice gives its previous file back first.
  if (m_hmmio) mmioClose(m_hmmio, 0);
  m_hmmio = nullptr;
  if (!path) return RESULT_FAIL;
  return OpenHandle(mmioOpenW(path, nullptr, MMIO_ALLOCBUF | MMIO_READ));
}

HRESULT CWaveReader::OpenWaveMemory(const void* address, DWORD size) {
  m_memoryMode = 0;
  FreeFormat();
  if (m_hmmio) mmioClose(m_hmmio, 0);
  m_hmmio = nullptr;
  // Memory files count their size in a signed 32-bit field.
  if (!address || size > 0x7FFFFFFF) return RESULT_FAIL;
  MMIOINFO info = {};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = static_cast<HPSTR>(const_cast<void*>(address));
  info.cchBuffer = LONG(size);
  return OpenHandle(mmioOpenW(nullptr, &info, MMIO_READ));
}

HRESULT CWaveReader::OpenHandle(HMMIO handle) {
  m_hmmio = handle;
  if (!m_hmmio) return RESULT_FAIL;
  if (ReadFormat() < 0) {
    mmioClose(m_hmmio, 0);
    m_hmmio = nullptr;
    return RESULT_FAIL;
  }
  if (SeekData() < 0) return RESULT_FAIL;
  m_dataSize = m_ckData.cksize;
  return m_dataSize != 0 ? RESULT_OK : RESULT_FAIL;
}

void CWaveReader::FreeFormat() {
  if (m_pFormat) ENGINE_FREE(m_pFormat);
  m_pFormat = nullptr;
}

HRESULT CWaveReader::ReadFormat() {
  FreeFormat();
  m_ckRiff = {};
  if (mmioDescend(m_hmmio, &m_ckRiff, nullptr, 0) != MMSYSERR_NOERROR) return RESULT_FAIL;
  if (m_ckRiff.ckid != FOURCC_RIFF || m_ckRiff.fccType != kWave) return RESULT_FAIL;

  MMCKINFO ckFormat = {};
  ckFormat.ckid = kFmt;
  if (mmioDescend(m_hmmio, &ckFormat, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return RESULT_FAIL;
  if (ckFormat.cksize < kPcmFormatBytes) return RESULT_FAIL;
  BYTE pcm[kPcmFormatBytes];
  if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(pcm), LONG(kPcmFormatBytes)) != LONG(kPcmFormatBytes)) {
    return RESULT_FAIL;
  }

  const WORD tag = Word(pcm);
  WORD extra = 0;
  if (tag != WAVE_FORMAT_PCM) {
    // The extra-size word and the extra bytes must lie inside the "fmt " chunk: reading on would
    // take the header of the next chunk for format bytes.
    if (ckFormat.cksize < kFormatBytes) return RESULT_FAIL;
    BYTE size[2];
    if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(size), 2) != 2) return RESULT_FAIL;
    extra = Word(size);
    if (extra > ckFormat.cksize - kFormatBytes) return RESULT_FAIL;
  }

  WAVEFORMATEX* format = static_cast<WAVEFORMATEX*>(ENGINE_ALLOC(kFormatBytes + extra));
  if (!format) return RESULT_FAIL;
  format->wFormatTag = tag;
  format->nChannels = Word(pcm + 2);
  format->nSamplesPerSec = Dword(pcm + 4);
  format->nAvgBytesPerSec = Dword(pcm + 8);
  format->nBlockAlign = Word(pcm + 12);
  format->wBitsPerSample = Word(pcm + 14);
  format->cbSize = extra;
  m_pFormat = format;
  if (extra > 0) {
    HPSTR behind = reinterpret_cast<HPSTR>(format) + kFormatBytes;
    if (mmioRead(m_hmmio, behind, LONG(extra)) != LONG(extra)) {
      FreeFormat();
      return RESULT_FAIL;
    }
  }
  if (mmioAscend(m_hmmio, &ckFormat, 0) != MMSYSERR_NOERROR) {
    FreeFormat();
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CWaveReader::SeekData() {
  if (m_memoryMode) {
    m_pMemoryCurrent = m_pMemoryStart;
    return RESULT_OK;
  }
  if (!m_hmmio) return RESULT_FAIL;
  if (mmioSeek(m_hmmio, LONG(m_ckRiff.dwDataOffset + 4), SEEK_SET) == -1) return RESULT_FAIL;
  m_ckData = {};
  m_ckData.ckid = kData;
  MMRESULT found = mmioDescend(m_hmmio, &m_ckData, &m_ckRiff, MMIO_FINDCHUNK);
  if (found == MMIOERR_INVALIDFILE) {
    // A chunk runs past the end of the RIFF chunk: a writer that streamed the file never went
    // back to fill in the sizes. The data chunk is then looked for in the whole file.
    if (mmioSeek(m_hmmio, LONG(m_ckRiff.dwDataOffset + 4), SEEK_SET) == -1) return RESULT_FAIL;
    m_ckData = {};
    m_ckData.ckid = kData;
    found = mmioDescend(m_hmmio, &m_ckData, nullptr, MMIO_FINDCHUNK);
  }
  if (found != MMSYSERR_NOERROR) return RESULT_FAIL;
  return CutPlaceholderSize();
}

HRESULT CWaveReader::CutPlaceholderSize() {
  const int64_t dataStart = m_ckData.dwDataOffset;
  const int64_t claimedEnd = dataStart + int64_t(m_ckData.cksize);
  const int64_t riffEnd = int64_t(m_ckRiff.dwDataOffset) + int64_t(m_ckRiff.cksize);
  const LONG fileEnd = mmioSeek(m_hmmio, 0, SEEK_END);
  if (mmioSeek(m_hmmio, LONG(dataStart), SEEK_SET) == -1) return RESULT_FAIL;
  if (fileEnd < 0 || claimedEnd <= fileEnd) return RESULT_OK;
  // A size the writer never filled in: the all-ones word, one past its RIFF chunk, or one larger
  // than any sound buffer. A believable size whose file was cut short keeps it (the sound object
  // plays the missing tail as silence).
  if (m_ckData.cksize != 0xFFFFFFFF && claimedEnd <= riffEnd && m_ckData.cksize <= DSBSIZE_MAX) return RESULT_OK;
  const int64_t end = riffEnd > dataStart && riffEnd <= fileEnd ? riffEnd : int64_t(fileEnd);
  DWORD size = DWORD(std::max<int64_t>(0, end - dataStart));
  // What is there, in whole sample frames.
  const WORD block = m_pFormat ? m_pFormat->nBlockAlign : 0;
  if (block > 1) size -= size % block;
  m_ckData.cksize = size;
  return RESULT_OK;
}

HRESULT CWaveReader::Read(void* buffer, DWORD size, DWORD* count) {
  if (m_memoryMode) {
    if (!m_pMemoryCurrent || !count || (size > 0 && !buffer)) return RESULT_FAIL;
    *count = 0;
    const DWORD left = m_memorySize - DWORD(m_pMemoryCurrent - m_pMemoryStart);
    const DWORD n = size < left ? size : left;
    if (n > 0) memcpy(buffer, m_pMemoryCurrent, n);
    m_pMemoryCurrent += n;
    *count = n;
    return RESULT_OK;
  }

  if (!m_hmmio || !buffer || !count) return RESULT_FAIL;
  *count = 0;
  MMIOINFO info;
  if (mmioGetInfo(m_hmmio, &info, 0) != MMSYSERR_NOERROR) return RESULT_FAIL;
  const DWORD n = size < m_ckData.cksize ? size : m_ckData.cksize;
  m_ckData.cksize -= n;
  BYTE* out = static_cast<BYTE*>(buffer);
  DWORD copied = 0;
  while (copied < n) {
    if (info.pchNext == info.pchEndRead) {
      if (mmioAdvance(m_hmmio, &info, MMIO_READ) != MMSYSERR_NOERROR) return RESULT_FAIL;
      if (info.pchNext == info.pchEndRead) {
        // The file ends before its data chunk does: what came is all there will be.
        m_ckData.cksize = 0;
        break;
      }
    }
    DWORD run = DWORD(info.pchEndRead - info.pchNext);
    if (run > n - copied) run = n - copied;
    memcpy(out + copied, info.pchNext, run);
    info.pchNext += run;
    copied += run;
  }
  if (mmioSetInfo(m_hmmio, &info, 0) != MMSYSERR_NOERROR) return RESULT_FAIL;
  *count = copied;
  return RESULT_OK;
}
