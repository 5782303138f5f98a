// The wave format record that WAV files and sound buffers describe their samples with.
#pragma once

#include "win32/Win32Types.h"

#define WAVE_FORMAT_PCM 1
// A format whose extra bytes give the valid bits, the speaker mask and a sub-format.
#define WAVE_FORMAT_EXTENSIBLE 0xFFFE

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

// The extra bytes of WAVE_FORMAT_EXTENSIBLE: valid bits per sample (2), speaker mask (4),
// sub-format (16, the PCM one given here as it lies in a file).
constexpr WORD kWaveExtensibleBytes = 22;
constexpr BYTE kWaveSubFormatPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// True for plain PCM and for the extensible form of PCM whose valid bits fill at most its
// container; format points at the 18-byte record followed by its cbSize extra bytes.
inline bool WaveFormatIsPcm(const WAVEFORMATEX* format) {
  if (!format) return false;
  if (format->wFormatTag == WAVE_FORMAT_PCM) return true;
  if (format->wFormatTag != WAVE_FORMAT_EXTENSIBLE || format->cbSize < kWaveExtensibleBytes) return false;
  const BYTE* extra = reinterpret_cast<const BYTE*>(format) + sizeof(WAVEFORMATEX);
  const WORD validBits = WORD(extra[0] | (extra[1] << 8));
  if (validBits > format->wBitsPerSample) return false;
  for (int i = 0; i < 16; ++i) {
    if (extra[6 + i] != kWaveSubFormatPcm[i]) return false;
  }
  return true;
}
