// Reads the sample data of a RIFF/WAVE file through the buffered multimedia file input: keeps
// the "fmt " chunk's format, finds the "data" chunk and hands its bytes out in pieces. One reader
// serves one load; callers Close it before deleting it.
#pragma once

#include "CBaseObject.h"
#include "mmio/MMIO.h"
#include "win32/Win32Types.h"

struct WorldData;

class CWaveReader : public CBaseObject {
 public:
  explicit CWaveReader(WorldData* worldData);
  // Releases nothing: callers Close first.
  ~CWaveReader() override;

  virtual HRESULT Load();
  virtual HRESULT Close();
  // A block of bare sample bytes, no header: reads walk through it. Always 0.
  virtual HRESULT OpenMemory(const void* address, DWORD size);
  virtual HRESULT OpenReserved(DWORD value);
  // Opens a WAV file, keeps its format and seeks to its sample data; 0x80000001 for a file that
  // cannot be opened, is not RIFF/WAVE, or lacks a usable "fmt " chunk or a non-empty "data" chunk.
  // A RIFF or data size left as a placeholder by a writer that streamed the file (all ones, or
  // past the end of the file) gives the sample data that the file really holds.
  virtual HRESULT OpenFile(const WCHAR* path);
  // Hands out up to size bytes of the sample data; *count is what was copied. At the end of the
  // data, or of a file shorter than its data chunk claims, the count is short and the answer 0.
  virtual HRESULT Read(void* buffer, DWORD size, DWORD* count);
  // A whole WAV file held in memory, read as OpenFile reads a file; the block must outlive the
  // reader's Close.
  virtual HRESULT OpenWaveMemory(const void* address, DWORD size);

  // Back to the start of the sample data.
  HRESULT SeekData();

  // The file's format, 18 bytes plus cbSize extra bytes for formats other than PCM; null until a
  // file was opened.
  const WAVEFORMATEX* GetFormat() const { return m_pFormat; }
  // The data chunk's size as found at open.
  DWORD GetDataSize() const { return m_dataSize; }
  // Where the sample data starts in the file, after a file was opened.
  DWORD GetDataOffset() const { return m_ckData.dwDataOffset; }

 protected:
  WorldData* m_pWorldData;

 private:
  // The open steps shared by files and WAV blocks, once the handle is open.
  HRESULT OpenHandle(HMMIO handle);
  HRESULT ReadFormat();
  // After the descent into the data chunk: a placeholder size becomes the bytes the file holds.
  HRESULT CutPlaceholderSize();
  void FreeFormat();

  WAVEFORMATEX* m_pFormat = nullptr;
  HMMIO m_hmmio = nullptr;
  MMCKINFO m_ckData = {};
  MMCKINFO m_ckRiff = {};
  DWORD m_dataSize = 0;
  DWORD m_memoryMode = 0;
  const BYTE* m_pMemoryStart = nullptr;
  const BYTE* m_pMemoryCurrent = nullptr;
  DWORD m_memorySize = 0;
};
