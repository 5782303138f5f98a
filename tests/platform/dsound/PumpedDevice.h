// A sound device without output that the test pumps, and buffers filled with given samples.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsound/DSound.h"
#include "dsound/DSoundTest.h"

// A made-up non-null handle with no window behind it.
inline HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t(0x1000)); }

// Derives the two dependent fields: 2 channels of 16 bits at 44100 Hz give a block of 4 bytes and
// 176400 bytes a second.
inline WAVEFORMATEX PcmFormat(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = WORD(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Stores each sample low byte first: -2 is 0xFFFE and becomes FE FF.
inline std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) {
    out.push_back(uint8_t(uint16_t(s)));
    out.push_back(uint8_t(uint16_t(s) >> 8));
  }
  return out;
}

// The pump switch goes on before the device is created and off again at tear-down, so that later
// tests start without it. Buffers made by Make belong to the fixture and are released before the
// device.
class PumpedDevice : public testing::Test {
 protected:
  void SetUp() override {
    DSoundUseManualPump(true);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_EQ(DSoundGetOutputKind(ds_), DSOUND_OUTPUT_MANUAL);
    ASSERT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    DSoundTestClearFaults();
    for (IDirectSoundBuffer* b : buffers_) b->Release();
    if (ds_) ds_->Release();
    DSoundUseManualPump(false);
  }

  // A secondary buffer holding bytes (or bytesSize silent bytes); released at tear-down.
  IDirectSoundBuffer* Make(const WAVEFORMATEX& format, const std::vector<uint8_t>& bytes,
                           DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                           const GUID& algorithm = DS3DALG_DEFAULT) {
    DSBUFFERDESC d = {};
    d.dwSize = DSBUFFERDESC_SIZE32;
    d.dwFlags = flags;
    d.dwBufferBytes = DWORD(bytes.size());
    d.lpwfxFormat = const_cast<WAVEFORMATEX*>(&format);
    d.guid3DAlgorithm = algorithm;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    // The failure is already recorded, but the test runs on, so callers can receive null.
    if (!b) return nullptr;
    Fill(b, bytes);
    buffers_.push_back(b);
    return b;
  }

  static void Fill(IDirectSoundBuffer* b, const std::vector<uint8_t>& bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // With the whole-buffer flag the byte count of 0 is ignored. Locking from offset 0 puts
    // everything in the first region, so the second stays unused.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n1, bytes.size());
    memcpy(p1, bytes.data(), n1);
    ASSERT_EQ(b->Unlock(p1, n1, p2, 0), DS_OK);
  }

  // The next frames of the mix, interleaved left/right.
  std::vector<int16_t> Mix(size_t frames) {
    // The filler makes frames the mixer fails to write stand out from silence.
    std::vector<int16_t> out(2 * frames, 12345);
    EXPECT_EQ(DSoundTestMix(ds_, out.data(), frames), DS_OK);
    return out;
  }

  DWORD PlayCursor(IDirectSoundBuffer* b) {
    DWORD play = 0xFFFFFFFF, write = 0xFFFFFFFF;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    return play;
  }

  DWORD Status(IDirectSoundBuffer* b) {
    DWORD s = 0xFFFFFFFF;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  IDirectSound8* ds_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

// Rounds before clamping to the 16-bit range: 20000 at gain 2 gives 40000 and becomes 32767.
// Converting without the clamp would overflow.
inline int16_t Scaled(double sample, double gain) {
  double v = std::nearbyint(sample * gain);
  return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}
