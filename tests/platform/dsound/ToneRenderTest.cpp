#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RiffBuilder.h"
#include "PumpedDevice.h"
#include "mmio/MMIO.h"
#include "win32/Win32File.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One second of a sine of the given frequency and peak at the given rate, 16-bit mono.
std::vector<int16_t> Sine(double frequency, DWORD rate, double peak) {
  std::vector<int16_t> s(rate);
  for (DWORD i = 0; i < rate; ++i) s[i] = int16_t(std::lrint(peak * std::sin(2 * kPi * frequency * i / rate)));
  return s;
}

struct Level {
  double rms = 0;
  int crossings = 0;  // upward zero crossings: the frequency over one second
};

Level Measure(const std::vector<int16_t>& interleaved, int channel) {
  Level l;
  double sum = 0;
  size_t frames = interleaved.size() / 2;
  for (size_t i = 0; i < frames; ++i) {
    double v = interleaved[2 * i + channel];
    sum += v * v;
    if (i > 0 && interleaved[2 * (i - 1) + channel] < 0 && v >= 0) ++l.crossings;
  }
  l.rms = std::sqrt(sum / double(frames));
  return l;
}

// Where rendered sound goes: beside the build, so that it can be listened to after a run.
std::string RenderFolder() {
  const char* build = getenv("ORVANE_BUILD_DIR");
  std::string folder = build ? std::string(build) + "/test-output" : testing::TempDir() + "orvane-test-output";
  mkdir(folder.c_str(), 0755);
  folder += "/dsound";
  mkdir(folder.c_str(), 0755);
  return folder;
}

// Writes the mix as a 16-bit stereo WAV file, through a temporary file renamed into place.
std::string WriteWave(const std::string& name, const std::vector<int16_t>& interleaved) {
  std::vector<uint8_t> file = RiffBuilder::Wave(2, DSOUND_MIX_RATE, 16, RiffBuilder::Samples16(interleaved));
  std::string path = RenderFolder() + "/" + name;
  std::string temp = path + ".tmp";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return "";
  bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) return "";
  return path;
}

// Reads the samples back through the RIFF reader, as the game reads its WAV files.
std::vector<int16_t> ReadWave(const std::string& path, WORD* channels) {
  std::vector<int16_t> samples;
  HMMIO h = mmioOpenW(Utf8ToWide(path.c_str()).c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
  if (!h) return samples;
  MMCKINFO riff = {}, fmt = {}, data = {};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  uint8_t pcm[16];
  if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR &&
      mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR &&
      mmioRead(h, reinterpret_cast<HPSTR>(pcm), 16) == 16 && mmioAscend(h, &fmt, 0) == MMSYSERR_NOERROR &&
      mmioDescend(h, &data, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
    *channels = WORD(pcm[2] | (pcm[3] << 8));
    std::vector<uint8_t> bytes(data.cksize);
    if (mmioRead(h, reinterpret_cast<HPSTR>(bytes.data()), LONG(bytes.size())) == LONG(bytes.size())) {
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8))));
    }
  }
  mmioClose(h, 0);
  return samples;
}

class ToneRender : public PumpedDevice {};

struct ToneCase {
  const char* file;
  double toneHz;
  DWORD bufferRate;
  DWORD playRate;
  LONG volume;
  LONG pan;
  double expectHz;
};

// One second of a tone through the mixer, written to a WAV file and measured from that file:
// its level follows the volume and pan laws, its pitch the frequency.
TEST_F(ToneRender, RenderedTonesHaveTheirLevelAndPitch) {
  const double peak = 16384;
  const ToneCase cases[] = {
      {"tone440.wav", 440, 44100, 44100, -600, 0, 440},
      {"tone440_from_22050.wav", 440, 22050, 22050, 0, 0, 440},
      {"tone440_at_half_speed.wav", 440, 44100, 22050, 0, 0, 220},
      {"tone220_at_double_speed.wav", 220, 22050, 44100, 0, 0, 440},
      {"tone440_right.wav", 440, 44100, 44100, 0, 10000, 440},
  };
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.file);
    IDirectSoundBuffer* b = Make(PcmFormat(1, c.bufferRate, 16), Bytes16(Sine(c.toneHz, c.bufferRate, peak)));
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    ASSERT_EQ(b->SetFrequency(c.playRate), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<int16_t> mixed = Mix(DSOUND_MIX_RATE);
    b->Stop();

    std::string path = WriteWave(c.file, mixed);
    ASSERT_FALSE(path.empty());
    printf("rendered %s\n", path.c_str());
    WORD channels = 0;
    std::vector<int16_t> heard = ReadWave(path, &channels);
    EXPECT_EQ(channels, 2);
    ASSERT_EQ(heard, mixed);

    const double gain = std::pow(10.0, c.volume / 2000.0);
    const double full = peak / std::sqrt(2.0) * gain;
    Level left = Measure(heard, 0);
    Level right = Measure(heard, 1);
    EXPECT_NEAR(right.rms, full, full * 0.01);
    EXPECT_NEAR(right.crossings, c.expectHz, 1);
    if (c.pan == 0) {
      EXPECT_NEAR(left.rms, full, full * 0.01);
      EXPECT_NEAR(left.crossings, c.expectHz, 1);
    } else {
      EXPECT_LT(left.rms, 1.0);
    }
  }
}

}  // namespace
