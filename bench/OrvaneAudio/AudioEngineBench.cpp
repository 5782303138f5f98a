// The engine's side of the sound hot paths, each beside a plain baseline in the same run: one
// second of output from 32 sounds made and played through the engine against a loop that sums
// 32 ready-made streams, and the loading of a one-second WAV sound from memory against a copy
// of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../Paired.h"
#include "RiffBuilder.h"
#include "CAudioEngineDX81.h"
#include "CAudioObject.h"
#include "WorldData.h"
#include "dsound/DSoundTestSeam.h"

namespace {

constexpr int kSounds = 32;
constexpr size_t kChunk = 1024;  // frames per pull, as the SDL output asks for them

std::vector<uint8_t> OneSecondWave(int index) {
  const WORD channels = WORD(1 + index % 2);
  const DWORD rates[] = {22050, 44100, 32000, 48000};
  const DWORD rate = rates[index % 4];
  std::vector<int16_t> samples(size_t(rate) * channels);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 37 + index * 1000);
  return RiffBuilder::Wave(channels, rate, 16, RiffBuilder::Samples16(samples));
}

class EngineSounds {
 public:
  EngineSounds() : data_(new WorldData()) {
    DSoundUseManualPump(true);
    engine_.reset(new CAudioEngineDX81(data_.get()));
    engine_->Load(reinterpret_cast<HWND__*>(uintptr_t(1)));
    DSoundUseManualPump(false);
    for (int s = 0; s < kSounds; ++s) {
      std::vector<uint8_t> wave = OneSecondWave(s);
      CAudioObject* o = engine_->CreateAudioObject(0, 1);
      o->MakeAudioFromAddress(wave.data(), DWORD(wave.size()), nullptr);
      o->SetVolume(1.0f - 0.02f * float(s));
      o->SetPan(float(s % 5 - 2) * 0.1f);
      o->Play();
    }
  }
  ~EngineSounds() { engine_->Unload(); }

  void MixOneSecond(int16_t* out) {
    IDirectSound8* device = engine_->GetDeviceRecord()->device;
    for (size_t done = 0; done < DSOUND_MIX_RATE; done += kChunk) {
      size_t n = DSOUND_MIX_RATE - done < kChunk ? DSOUND_MIX_RATE - done : kChunk;
      DSoundTestMix(device, out + 2 * done, n);
    }
  }

  CAudioEngineDX81* Engine() { return engine_.get(); }

 private:
  std::unique_ptr<WorldData> data_;
  std::unique_ptr<CAudioEngineDX81> engine_;
};

void SumOneSecond(const std::vector<std::vector<int16_t>>& streams, int16_t* out) {
  int32_t acc[2 * kChunk];
  for (size_t done = 0; done < DSOUND_MIX_RATE; done += kChunk) {
    size_t n = 2 * (DSOUND_MIX_RATE - done < kChunk ? DSOUND_MIX_RATE - done : kChunk);
    memset(acc, 0, sizeof acc);
    for (const std::vector<int16_t>& s : streams) {
      for (size_t i = 0; i < n; ++i) acc[i] += s[2 * done + i];
    }
    for (size_t i = 0; i < n; ++i) {
      int32_t x = acc[i];
      out[2 * done + i] = int16_t(x > 32767 ? 32767 : (x < -32768 ? -32768 : x));
    }
  }
}

std::vector<std::vector<int16_t>> PlainStreams() {
  std::vector<std::vector<int16_t>> streams(kSounds, std::vector<int16_t>(2 * DSOUND_MIX_RATE));
  for (int v = 0; v < kSounds; ++v) {
    for (size_t i = 0; i < streams[v].size(); ++i) streams[v][i] = int16_t(i * 37 + v * 1000);
  }
  return streams;
}

// Both in turn, on the thread's processor clock (Paired.h): "ratio" is the median over the rounds
// of the engine's mix time over the plain sum's.
void BM_Engine32SoundsOverPlainSum(benchmark::State& state) {
  EngineSounds sounds;
  const std::vector<std::vector<int16_t>> streams = PlainStreams();
  std::vector<int16_t> out(2 * DSOUND_MIX_RATE);
  paired::Run(
      state, "mix",
      [&] {
        sounds.MixOneSecond(out.data());
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        SumOneSecond(streams, out.data());
        benchmark::DoNotOptimize(out.data());
      });
  state.counters["realtime_share"] = state.counters["mix_ms"] / 1000.0;
}
BENCHMARK(BM_Engine32SoundsOverPlainSum)->Iterations(400)->Unit(benchmark::kMillisecond);

// Loading one second of 44,100 Hz stereo from a WAV block, beside a copy of its bytes.
void BM_LoadWaveOverCopy(benchmark::State& state) {
  EngineSounds sounds;
  const std::vector<uint8_t> wave = OneSecondWave(1);
  std::vector<uint8_t> copy(wave.size());
  CAudioObject* o = sounds.Engine()->CreateAudioObject(0, 0);
  paired::Run(
      state, "load", [&] { o->MakeAudioFromAddress(wave.data(), DWORD(wave.size()), nullptr); },
      [&] {
        memcpy(copy.data(), wave.data(), wave.size());
        benchmark::DoNotOptimize(copy.data());
      });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(wave.size()));
}
BENCHMARK(BM_LoadWaveOverCopy)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
