// The wave format record that WAV files and sound buffers describe their samples with.
#pragma once

#include "win32/Win32Types.h"

#define WAVE_FORMAT_PCM 1

// The platform's 18-byte record: no padding, so that a format and its extra bytes can sit in
// one block as WAV readers keep them.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");

typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;
