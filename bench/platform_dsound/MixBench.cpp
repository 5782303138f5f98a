// One second of output from 32 playing voices through the mixer (resampling, volume, pan,
// saturation), beside a plain loop that sums 32 ready-made streams of the same length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../Paired.h"
#include "dsound/DSound.h"
#include "dsound/DSoundTestSeam.h"

namespace {

constexpr int kVoices = 32;
constexpr size_t kChunk = 1024;  // frames per pull, as the SDL output asks for them

class Voices {
 public:
  Voices() {
    // Manual pumping is on only while the device is created; afterwards the benchmark pulls the
    // frames itself through DSoundTestMix.
    DSoundUseManualPump(true);
    DirectSoundCreate8(nullptr, &ds_, nullptr);
    DSoundUseManualPump(false);
    // No window exists here, so a made-up non-null handle stands in for one.
    ds_->SetCooperativeLevel(reinterpret_cast<HWND>(uintptr_t(1)), DSSCL_PRIORITY);
    // Rate, channels and sample width follow v % 4, eight voices to each kind: 22050 mono 16-bit,
    // 44100 stereo 16-bit, 32000 mono 16-bit and 48000 stereo 8-bit.
    const DWORD rates[] = {22050, 44100, 32000, 48000};
    for (int v = 0; v < kVoices; ++v) {
      WAVEFORMATEX f = {};
      f.wFormatTag = WAVE_FORMAT_PCM;
      f.nChannels = WORD(1 + v % 2);
      f.wBitsPerSample = WORD(v % 4 == 3 ? 8 : 16);
      f.nSamplesPerSec = rates[v % 4];
      f.nBlockAlign = WORD(f.nChannels * f.wBitsPerSample / 8);
      f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
      DSBUFFERDESC d = {};
      d.dwSize = sizeof(DSBUFFERDESC);
      d.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
      // One second of sound in each voice's own format. The voices loop, so they keep playing
      // however many seconds are mixed.
      d.dwBufferBytes = f.nAvgBytesPerSec;
      d.lpwfxFormat = &f;
      IDirectSoundBuffer* b = nullptr;
      ds_->CreateSoundBuffer(&d, &b, nullptr);
      void* p;
      DWORD n;
      // With DSBLOCK_ENTIREBUFFER the zero size is ignored, and a lock from the start comes back
      // in one piece, so no second pointer is asked for.
      b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
      uint8_t* bytes = static_cast<uint8_t*>(p);
      for (DWORD i = 0; i < n; ++i) bytes[i] = uint8_t(i * 37 + v);
      b->Unlock(p, n, nullptr, 0);
      // DirectSound counts volume and pan in hundredths of a decibel: voice 31 plays at -31 dB,
      // and the pans run from -2000 to 2000 in five steps.
      b->SetVolume(-100 * v);
      b->SetPan((v % 5 - 2) * 1000);
      b->Play(0, 0, DSBPLAY_LOOPING);
      buffers_.push_back(b);
    }
  }
  ~Voices() {
    for (IDirectSoundBuffer* b : buffers_) b->Release();
    ds_->Release();
  }
  void MixOneSecond(int16_t* out) {
    for (size_t done = 0; done < DSOUND_MIX_RATE; done += kChunk) {
      // The last pull is shortened to what is left, so exactly DSOUND_MIX_RATE frames are written;
      // at 44100 that would be 43 full pulls and one of 68. out must hold twice as many samples,
      // as frames are stereo.
      size_t n = DSOUND_MIX_RATE - done < kChunk ? DSOUND_MIX_RATE - done : kChunk;
      DSoundTestMix(ds_, out + 2 * done, n);
    }
  }

 private:
  IDirectSound8* ds_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

class Streams {
 public:
  Streams() : samples_(kVoices, std::vector<int16_t>(2 * DSOUND_MIX_RATE)) {
    for (int v = 0; v < kVoices; ++v) {
      for (size_t i = 0; i < samples_[v].size(); ++i) samples_[v][i] = int16_t(i * 37 + v * 1000);
    }
  }
  void SumOneSecond(int16_t* out) {
    // 32 bits are ample for the sum: 32 voices at -32768 reach only -1048576.
    int32_t acc[2 * kChunk];
    for (size_t done = 0; done < DSOUND_MIX_RATE; done += kChunk) {
      // Counts samples, two per frame, unlike the frame count in MixOneSecond.
      size_t n = 2 * (DSOUND_MIX_RATE - done < kChunk ? DSOUND_MIX_RATE - done : kChunk);
      memset(acc, 0, sizeof acc);
      for (int v = 0; v < kVoices; ++v) {
        const int16_t* s = samples_[v].data() + 2 * done;
        for (size_t i = 0; i < n; ++i) acc[i] += s[i];
      }
      for (size_t i = 0; i < n; ++i) {
        int32_t x = acc[i];
        // Clamps only after all streams are summed, so loud voices can still cancel out: 40000
        // becomes 32767, while 40000 - 10000 stays 30000.
        out[2 * done + i] = int16_t(x > 32767 ? 32767 : (x < -32768 ? -32768 : x));
      }
    }
  }

 private:
  std::vector<std::vector<int16_t>> samples_;
};

void BM_Mixer32Voices(benchmark::State& state) {
  Voices voices;
  std::vector<int16_t> out(2 * DSOUND_MIX_RATE);
  for (auto _ : state) {
    voices.MixOneSecond(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // An item is one stereo frame of output, so both benchmarks' items per second compare directly.
  state.SetItemsProcessed(state.iterations() * DSOUND_MIX_RATE);
}
BENCHMARK(BM_Mixer32Voices)->Unit(benchmark::kMillisecond);

void BM_PlainSum32Streams(benchmark::State& state) {
  Streams streams;
  std::vector<int16_t> out(2 * DSOUND_MIX_RATE);
  for (auto _ : state) {
    streams.SumOneSecond(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * DSOUND_MIX_RATE);
}
BENCHMARK(BM_PlainSum32Streams)->Unit(benchmark::kMillisecond);

// Both in turn, on the thread's processor clock (Paired.h): "ratio" is the median over the rounds
// of the mixer's time over the plain sum's, and "realtime_share" the part of one second of real time that the mixer
// needs.
void BM_MixerOverPlainSum(benchmark::State& state) {
  Voices voices;
  Streams streams;
  std::vector<int16_t> out(2 * DSOUND_MIX_RATE);
  paired::Run(
      state, "mix",
      [&] {
        voices.MixOneSecond(out.data());
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        streams.SumOneSecond(out.data());
        benchmark::DoNotOptimize(out.data());
      });
  // Reads the counter that paired::Run stored under "mix" plus "_ms". Each call yields one second
  // of sound, so 5 ms of mixing gives 0.005.
  state.counters["realtime_share"] = state.counters["mix_ms"] / 1000.0;
}
// A fixed 400 rounds gives each side 200 rounds of going first.
BENCHMARK(BM_MixerOverPlainSum)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
