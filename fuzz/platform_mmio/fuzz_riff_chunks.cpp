// Walks the chunk tree of arbitrary bytes opened as a memory file: descends into every chunk,
// searches for the WAV chunks, reads through the direct buffer and ascends again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mmio/MMIO.h"

namespace {

void Walk(HMMIO h, const MMCKINFO* parent, int depth) {
  char scratch[64];
  for (int i = 0; i < 64; ++i) {
    MMCKINFO ck = {};
    if (mmioDescend(h, &ck, parent, 0) != MMSYSERR_NOERROR) return;
    if ((ck.ckid == FOURCC_RIFF || ck.ckid == FOURCC_LIST) && depth < 8) {
      Walk(h, &ck, depth + 1);
    } else {
      mmioRead(h, scratch, ck.cksize < sizeof scratch ? LONG(ck.cksize) : LONG(sizeof scratch));
    }
    if (mmioAscend(h, &ck, 0) != MMSYSERR_NOERROR) return;
  }
}

// The reader's path: RIFF/WAVE, "fmt ", then "data" read through the file's buffer.
void ReadWave(HMMIO h) {
  MMCKINFO riff = {};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return;
  MMCKINFO fmt = {};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
    char pcm[18];
    mmioRead(h, pcm, sizeof pcm);
    mmioAscend(h, &fmt, 0);
  }
  if (mmioSeek(h, LONG(riff.dwDataOffset + 4), SEEK_SET) < 0) return;
  MMCKINFO data = {};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(h, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return;
  MMIOINFO info;
  if (mmioGetInfo(h, &info, 0) != MMSYSERR_NOERROR) return;
  uint32_t sum = 0;
  for (DWORD n = 0; n < data.cksize && n < 4096; ++n) {
    if (info.pchNext == info.pchEndRead) {
      if (mmioAdvance(h, &info, MMIO_READ) != MMSYSERR_NOERROR || info.pchNext == info.pchEndRead) break;
    }
    sum += uint8_t(*info.pchNext++);
  }
  mmioSetInfo(h, &info, 0);
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<char> block(data, data + size);
  block.push_back(0);
  MMIOINFO info = {};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = block.data();
  info.cchBuffer = LONG(size);
  HMMIO h = mmioOpenW(nullptr, &info, MMIO_READ);
  if (!h) return 0;
  Walk(h, nullptr, 0);
  mmioSeek(h, 0, SEEK_SET);
  ReadWave(h);
  mmioClose(h, 0);
  return 0;
}
