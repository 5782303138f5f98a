#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CSoundsManager.h"
#include "CStreamMemory.h"
#include "CWaveReader.h"
#include "SoundBuilder.h"
#include "SoundScore.h"
#include "SoundSynth.h"
#include "WaveFile.h"

namespace {

Score Parse(const std::string& text) {
  Score score;
  std::string error;
  EXPECT_TRUE(ParseScore(text, "s.txt", &score, &error)) << error;
  return score;
}

// The largest step between two neighbouring frames of one channel, the wrap from the last frame
// to the first left out.
int LargestStep(const std::vector<int16_t>& pcm, int channels, int channel) {
  int largest = 0;
  for (size_t i = size_t(channels + channel); i < pcm.size(); i += size_t(channels))
    largest = std::max(largest, std::abs(int(pcm[i]) - int(pcm[i - size_t(channels)])));
  return largest;
}

int WrapStep(const std::vector<int16_t>& pcm, int channels, int channel) {
  return std::abs(int(pcm[size_t(channel)]) - int(pcm[pcm.size() - size_t(channels) + size_t(channel)]));
}

}  // namespace

// The file the builder writes is read by the game's wave reader as the same format and samples.
TEST(SoundFiles, WaveHeaderAndLengthAsTheGameReadsThem) {
  const Score score = Parse("rate 11025\nchannels 2\nlength 0.4\ninstrument a wave=sine\nnote 0 0.3 A4 a pan=-1\n");
  const std::vector<int16_t> pcm = RenderScore(score);
  ASSERT_EQ(pcm.size(), 4410u * 2);
  const Bytes wave = EncodeWave(pcm, 2, 11025);
  ASSERT_EQ(wave.size(), 44 + pcm.size() * 2);
  EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");

  CWaveReader reader(nullptr);
  ASSERT_EQ(reader.OpenWaveMemory(wave.data(), DWORD(wave.size())), 0);
  const WAVEFORMATEX* format = reader.GetFormat();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format->nChannels, 2);
  EXPECT_EQ(format->nSamplesPerSec, 11025u);
  EXPECT_EQ(format->wBitsPerSample, 16);
  EXPECT_EQ(format->nBlockAlign, 4);
  EXPECT_EQ(format->nAvgBytesPerSec, 11025u * 4);
  std::vector<int16_t> read(pcm.size() + 8);
  DWORD count = 0;
  ASSERT_EQ(reader.Read(read.data(), DWORD(read.size() * 2), &count), 0);
  EXPECT_EQ(count, pcm.size() * 2);
  read.resize(count / 2);
  EXPECT_EQ(read, pcm);
  reader.Close();

  // Panned hard left: the right channel is silent; the loudest sample is the score's peak.
  int left = 0, right = 0;
  for (size_t i = 0; i < pcm.size(); i += 2) {
    left = std::max(left, std::abs(int(pcm[i])));
    right = std::max(right, std::abs(int(pcm[i + 1])));
  }
  EXPECT_EQ(left, int(std::round(0.8 * 32767)));
  EXPECT_LE(right, 1);
}

// A sound that is not a loop starts and ends in silence.
TEST(SoundFiles, SoundsStartAndEndInSilence) {
  for (const char* wave : {"sine", "square", "saw", "noise", "pluck", "fm", "kick", "hat", "organ"}) {
    SCOPED_TRACE(wave);
    const std::vector<int16_t> pcm = RenderScore(
        Parse(std::string("instrument a wave=") + wave + " sustain=1 decay=0.5 release=0.05 harmonics=1,0.5\n"
              "note 0 0.2 C5 a\n"));
    ASSERT_GT(pcm.size(), 4000u);
    EXPECT_LE(std::abs(int(pcm.front())), 3000);
    EXPECT_EQ(pcm.back(), 0);
    int loudest = 0;
    for (int16_t v : pcm) loudest = std::max(loudest, std::abs(int(v)));
    EXPECT_EQ(loudest, int(std::round(0.8 * 32767)));
  }
}

// A loop's last note rings on into its start, so the end runs into the beginning without a step;
// cut off instead, the same note would leave a click at the join.
TEST(SoundFiles, TheLoopPointJoinsWithoutAClick) {
  const std::string notes =
      "instrument pad wave=sine attack=0.05 sustain=1 release=0.3\n"
      "note 0.5 1 A3 pad\n";
  const std::vector<int16_t> loop = RenderScore(Parse("length 1\nloop\n" + notes));
  ASSERT_EQ(loop.size(), 22050u);
  const int largest = LargestStep(loop, 1, 0);
  EXPECT_LE(WrapStep(loop, 1, 0), largest);
  EXPECT_GT(std::abs(int(loop.back())), 1000);  // the note does sound across the join

  const std::vector<int16_t> cut = RenderScore(Parse("length 1\n" + notes));
  ASSERT_EQ(cut.size(), 22050u);
  int lastLoudest = 0;
  for (size_t i = cut.size() - 300; i < cut.size() - 200; ++i) lastLoudest = std::max(lastLoudest, std::abs(int(cut[i])));
  EXPECT_EQ(cut.front(), 0);
  EXPECT_GT(lastLoudest, 4 * largest);
}

TEST(SoundFiles, TheSoundListReadsBackThroughTheSoundsManager) {
  Bytes list;
  std::string error;
  ASSERT_TRUE(EncodeSoundList({"sounds/click.wav", "sounds/found.wav", "music2.wav"}, &list, &error)) << error;
  CSoundsManager manager(nullptr, 0x42422, nullptr);
  CStreamMemory stream(STREAM_READ, list.data(), list.size());
  ASSERT_EQ(stream.Open(), 0);
  ASSERT_EQ(manager.ReadSoundList(&stream), 0);
  stream.Close();
  ASSERT_EQ(manager.GetCount(), 3);
  EXPECT_EQ(std::u16string(manager.GetName(0)), u"sounds/click.wav");
  EXPECT_EQ(std::u16string(manager.GetName(1)), u"sounds/found.wav");
  EXPECT_EQ(std::u16string(manager.GetName(2)), u"music2.wav");
  EXPECT_TRUE(IsDataFolderName(manager.GetName(1)));

  ASSERT_TRUE(EncodeSoundList({}, &list, &error));
  EXPECT_EQ(list, (Bytes{2, 0, 0, 0, 0, 2, 0, 0, 0, 0}));
  // Offsets are 16-bit: names past 65,535 characters of text cannot be listed.
  std::vector<std::string> many(700, std::string(99, 'a') + ".wav");
  EXPECT_FALSE(EncodeSoundList(many, &list, &error));
}
