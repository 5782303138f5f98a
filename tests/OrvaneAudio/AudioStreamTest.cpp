#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AudioFixture.h"

namespace {

const HRESULT kFail = HRESULT(0x80000001);

class AudioStreamTest : public AudioFixture {
 protected:
  // Interleaved 16-bit frames whose every sample tells its block and place.
  static std::vector<int16_t> Block(size_t frames, WORD channels, int tag) {
    std::vector<int16_t> v(frames * channels);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(tag * 1000 + int(i % 997));
    return v;
  }
  static HRESULT Write(CAudioObjectDX81* o, WORD channels, DWORD rate, const std::vector<int16_t>& samples) {
    return o->UpdateAudioFromRaw(channels, rate, DWORD(samples.size() / channels), samples.data());
  }
  // The ring's bytes from offset on, as 16-bit samples.
  static std::vector<int16_t> RingSamples(CAudioObjectDX81* o, size_t offset, size_t count) {
    const std::vector<uint8_t> bytes = Contents(o);
    std::vector<int16_t> out;
    for (size_t i = 0; i < count; ++i) {
      size_t at = offset + 2 * i;
      out.push_back(int16_t(uint16_t(bytes[at] | (bytes[at + 1] << 8))));
    }
    return out;
  }
};

TEST_F(AudioStreamTest, RingHoldsFourSecondsAndPlaysLooped) {
  CAudioObjectDX81* o = Make(1, 0);
  ASSERT_EQ(o->MakeAudioFromRaw(2, 22050, 22050, nullptr, u"video\\intro.ogg"), 0);
  ASSERT_NE(o->GetBuffer(), nullptr);
  EXPECT_EQ(Contents(o).size(), 352800u);
  const WAVEFORMATEX f = Format(o);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(std::u16string(o->GetName()), u"intro.ogg");
  EXPECT_EQ(o->GetBufferSeconds(), 4u);
  EXPECT_EQ(o->GetWriteCursor(), 0u);
  EXPECT_EQ(o->GetPan(), 0.0f);
  EXPECT_EQ(o->GetVolume(), 1.0f);
  // Created with loop word 0, as the video makes it, it still goes round.
  EXPECT_TRUE(o->IsLooping());
  o->Play();
  Mix(44100 * 9);
  EXPECT_TRUE(o->IsPlaying());
}

TEST_F(AudioStreamTest, BlocksFollowEachOtherAndSplitAtTheRingsEnd) {
  CAudioObjectDX81* o = Make();
  ASSERT_EQ(o->MakeAudioFromRaw(2, 22050, 22050, nullptr, nullptr), 0);
  EXPECT_EQ(o->GetName(), nullptr);
  const DWORD ring = 352800;
  const DWORD second = 88200;
  for (int b = 0; b < 3; ++b) ASSERT_EQ(Write(o, 2, 22050, Block(22050, 2, b + 1)), 0);
  EXPECT_EQ(o->GetWriteCursor(), 3 * second);
  // Two seconds from 3 s: one goes to the end of the ring, one to its start.
  const std::vector<int16_t> split = Block(44100, 2, 9);
  ASSERT_EQ(Write(o, 2, 22050, split), 0);
  EXPECT_EQ(o->GetWriteCursor(), 3 * second + 2 * second - ring);
  EXPECT_EQ(RingSamples(o, 3 * second, 44100), std::vector<int16_t>(split.begin(), split.begin() + 44100));
  EXPECT_EQ(RingSamples(o, 0, 44100), std::vector<int16_t>(split.begin() + 44100, split.end()));
  EXPECT_EQ(RingSamples(o, second, 4), std::vector<int16_t>(Block(2, 2, 2)));

  // A block that ends exactly at the ring's end brings the cursor back to 0.
  ASSERT_EQ(Write(o, 2, 22050, Block(3 * 22050, 2, 5)), 0);
  EXPECT_EQ(o->GetWriteCursor(), 0u);
}

TEST_F(AudioStreamTest, BlockLargerThanTheRingFailsAndChangesNothing) {
  CAudioObjectDX81* o = Make();
  ASSERT_EQ(o->MakeAudioFromRaw(1, 11025, 0, nullptr, nullptr), 0);
  ASSERT_EQ(Write(o, 1, 11025, Block(100, 1, 1)), 0);
  const std::vector<uint8_t> before = Contents(o);
  EXPECT_EQ(Write(o, 1, 11025, Block(4 * 11025 + 1, 1, 2)), kFail);
  EXPECT_EQ(o->GetWriteCursor(), 200u);
  EXPECT_EQ(Contents(o), before);
  EXPECT_EQ(o->UpdateAudioFromRaw(1, 11025, 10, nullptr), kFail);
  // Counts whose product passes 32 bits are larger than any ring.
  int16_t one = 0;
  EXPECT_EQ(o->UpdateAudioFromRaw(0x10000, 11025, 0x10000, &one), kFail);
  EXPECT_EQ(o->GetWriteCursor(), 200u);
}

// The ring is the buffer that was made, whatever the arguments of a later block say.
TEST_F(AudioStreamTest, RingIsSizedByTheBufferMade) {
  CAudioObjectDX81* o = Make();
  ASSERT_EQ(o->MakeAudioFromRaw(2, 22050, 22050, nullptr, nullptr), 0);
  // 200,000 bytes: more than a ring of 2 x 11,025 x 8 bytes would hold.
  ASSERT_EQ(Write(o, 2, 11025, Block(50000, 2, 1)), 0);
  EXPECT_EQ(o->GetWriteCursor(), 200000u);
  ASSERT_EQ(Write(o, 2, 11025, Block(50000, 2, 2)), 0);
  EXPECT_EQ(o->GetWriteCursor(), 400000u - 352800u);
}

TEST_F(AudioStreamTest, StreamedBlocksReachTheMixAndTheElapsedTimeWraps) {
  CAudioObjectDX81* o = Make(1, 0);
  ASSERT_EQ(o->MakeAudioFromRaw(1, 44100, 44100, nullptr, nullptr), 0);
  const std::vector<int16_t> first = Block(44100, 1, 3);
  ASSERT_EQ(Write(o, 1, 44100, first), 0);
  o->Play();
  std::vector<int16_t> out = Mix(100);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(out[2 * i], first[i]) << i;

  Mix(size_t(44100 * 3.5) - 100);
  EXPECT_EQ(o->GetElapsedTime(), 3500u);
  Mix(44100);
  // The cursor went round: 4,000 - 3,500 + 500.
  EXPECT_EQ(o->GetPlayPosition(), 500u);
  EXPECT_EQ(o->GetElapsedTime(), 1000u);
  EXPECT_TRUE(o->IsPlaying());
}

TEST_F(AudioStreamTest, LostRingIsRestoredAfterABoundedNumberOfTries) {
  CAudioObjectDX81* o = Make();
  ASSERT_EQ(o->MakeAudioFromRaw(1, 8000, 0, nullptr, nullptr), 0);
  ASSERT_EQ(DSoundTestLoseBuffers(Device(), 3), DS_OK);
  ASSERT_EQ(Write(o, 1, 8000, Block(10, 1, 4)), 0);
  EXPECT_EQ(RingSamples(o, 0, 10), Block(10, 1, 4));

  // A device that never gives the buffer back fails the block instead of hanging.
  ASSERT_EQ(DSoundTestLoseBuffers(Device(), 1000000), DS_OK);
  EXPECT_EQ(Write(o, 1, 8000, Block(10, 1, 5)), kFail);
  EXPECT_EQ(o->GetWriteCursor(), 20u);
}

TEST_F(AudioStreamTest, RingsTheDeviceCannotMakeFail) {
  struct Case {
    DWORD channels;
    DWORD rate;
  };
  // No channels, more than stereo, a rate the device refuses, a ring over 0x0FFFFFFF bytes.
  for (Case c : {Case{0, 22050}, Case{3, 22050}, Case{2, 50}, Case{2, 0x01000000}, Case{0x20000, 44100}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " " << c.rate);
    CAudioObjectDX81* o = Make();
    EXPECT_EQ(o->MakeAudioFromRaw(c.channels, c.rate, 0, nullptr, nullptr), kFail);
    EXPECT_EQ(o->GetBuffer(), nullptr);
  }
}

// The real output path, once: a device pulled by SDL's dummy driver plays a sound to its end.
TEST(AudioOutput, SoundPlaysThroughTheRealOutput) {
  DSoundUseManualPump(false);
  std::unique_ptr<WorldData> data(new WorldData());
  CAudioEngineDX81 engine(data.get());
  ASSERT_EQ(engine.Load(FakeWindow()), 0);
  EXPECT_NE(DSoundGetOutputKind(engine.GetDeviceRecord()->device), DSOUND_OUTPUT_MANUAL);
  CAudioObject* o = engine.CreateAudioObject(0, 0);
  ASSERT_NE(o, nullptr);
  const std::vector<uint8_t> wave = RiffBuilder::Wave(1, 22050, 16, Constant16(2205, 1, 3000));
  ASSERT_EQ(o->MakeAudioFromAddress(wave.data(), DWORD(wave.size()), nullptr), 0);
  o->Play();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (o->IsPlaying() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(o->IsPlaying());
  EXPECT_EQ(engine.Unload(), 0);
}

}  // namespace
