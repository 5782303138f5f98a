#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioFixture.h"
#include "DSoundTestFaults.h"

namespace {

using R = RiffBuilder;

const HRESULT kFail = HRESULT(0x80000001);
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class AudioObjectTest : public AudioFixture {
 protected:
  // A mono 16-bit sound at 44,100 Hz holding one value throughout.
  CAudioObjectDX81* Tone(size_t frames, int16_t value, DWORD flags = 0, DWORD loop = 0) {
    return Loaded(R::Wave(1, 44100, 16, Constant16(frames, 1, value)), flags, loop);
  }
  LONG RawVolume(CAudioObjectDX81* o) {
    LONG v = 1;
    EXPECT_EQ(o->GetBuffer()->GetVolume(&v), DS_OK);
    return v;
  }
  LONG RawPan(CAudioObjectDX81* o) {
    LONG p = 1;
    EXPECT_EQ(o->GetBuffer()->GetPan(&p), DS_OK);
    return p;
  }
  DWORD Cursor(CAudioObjectDX81* o) {
    DWORD play = 0;
    EXPECT_EQ(o->GetBuffer()->GetCurrentPosition(&play, nullptr), DS_OK);
    return play;
  }
};

TEST_F(AudioObjectTest, OneShotPlaysToItsEndAndStops) {
  const std::vector<int16_t> s = Ramp16(100);
  CAudioObjectDX81* o = Loaded(R::Wave(1, 44100, 16, R::Samples16(s)));
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(o->IsPlaying());
  o->Play();
  EXPECT_TRUE(o->IsPlaying());
  std::vector<int16_t> out = Mix(150);
  for (size_t i = 0; i < 150; ++i) {
    const int16_t want = i < 100 ? s[i] : 0;
    ASSERT_EQ(out[2 * i], want) << i;
    ASSERT_EQ(out[2 * i + 1], want) << i;
  }
  EXPECT_FALSE(o->IsPlaying());
  // Play starts again from the beginning.
  o->Play();
  EXPECT_EQ(Mix(1)[0], s[0]);
}

TEST_F(AudioObjectTest, LoopBitLoopsAndSetLoopChangesAPlayingSound) {
  const std::vector<int16_t> s = Ramp16(50);
  CAudioObjectDX81* o = Loaded(R::Wave(1, 44100, 16, R::Samples16(s)), 0, 1);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->IsLooping());
  o->Play();
  std::vector<int16_t> out = Mix(120);
  for (size_t i = 0; i < 120; ++i) ASSERT_EQ(out[2 * i], s[i % 50]) << i;
  EXPECT_TRUE(o->IsPlaying());

  // Cleared while playing: the sound goes on from where it is and ends at its end.
  o->SetLoop(false);
  EXPECT_FALSE(o->IsLooping());
  EXPECT_TRUE(o->IsPlaying());
  out = Mix(40);
  EXPECT_EQ(out[0], s[20]);
  EXPECT_EQ(out[2 * 29], s[49]);
  EXPECT_EQ(out[2 * 30], 0);
  EXPECT_FALSE(o->IsPlaying());

  // Set again while playing: it loops past its end.
  o->Play();
  Mix(10);
  o->SetLoop(true);
  out = Mix(60);
  EXPECT_EQ(out[2 * 40], s[0]);
  EXPECT_TRUE(o->IsPlaying());
  EXPECT_EQ(o->GetLoopWord(), 1u);
}

TEST_F(AudioObjectTest, PauseKeepsThePositionAndStopRewinds) {
  const std::vector<int16_t> s = Ramp16(200);
  CAudioObjectDX81* o = Loaded(R::Wave(1, 44100, 16, R::Samples16(s)));
  ASSERT_NE(o, nullptr);
  o->Play();
  Mix(30);
  o->Pause();
  EXPECT_FALSE(o->IsPlaying());
  EXPECT_EQ(Cursor(o), 60u);
  EXPECT_EQ(Mix(5), std::vector<int16_t>(10, 0));
  // Pause, then a new position; the buffer's own Play would resume from there.
  o->SetCurrentPosition(100);
  EXPECT_EQ(Cursor(o), 100u);
  o->GetBuffer()->Play(0, 0, 0);
  EXPECT_EQ(Mix(1)[0], s[50]);
  o->Stop();
  EXPECT_FALSE(o->IsPlaying());
  EXPECT_EQ(Cursor(o), 0u);
}

// Volume 1 is full level and 0 is -20 dB: a gain of 10^(v / 2000) on the mixed samples.
TEST_F(AudioObjectTest, VolumeLawOnTheMixedSamples) {
  struct Case {
    float volume;
    LONG hundredths;
  };
  const Case cases[] = {{1.0f, 0}, {0.5f, -1000}, {0.0f, -2000}, {2.0f, 0}, {-3.0f, -2000}, {kNaN, -2000}, {0.25f, -1500}};
  CAudioObjectDX81* o = Tone(1000, 10000, 0, 1);
  ASSERT_NE(o, nullptr);
  o->Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    o->SetVolume(c.volume);
    EXPECT_EQ(RawVolume(o), c.hundredths);
    EXPECT_FLOAT_EQ(o->GetVolume(), 1.0f + float(c.hundredths) / 2000.0f);
    const std::vector<int16_t> out = Mix(4);
    const int16_t want = Scaled(10000, std::pow(10.0, c.hundredths / 2000.0));
    EXPECT_NEAR(out[0], want, 1);
    EXPECT_NEAR(out[1], want, 1);
  }
  // Volume 0 is quiet, not silent.
  o->SetVolume(0.0f);
  EXPECT_NEAR(Mix(1)[0], 1000, 1);
}

// Replaying re-applies the level exactly as it stands.
TEST_F(AudioObjectTest, PlayKeepsTheVolumeAcrossManyPlays) {
  CAudioObjectDX81* o = Tone(100, 1000);
  ASSERT_NE(o, nullptr);
  o->SetVolume(0.8335f);
  const LONG set = RawVolume(o);
  for (int i = 0; i < 50; ++i) o->Play();
  EXPECT_EQ(RawVolume(o), set);
}

// Pan attenuates the other side by |pan| hundredths of a decibel.
TEST_F(AudioObjectTest, PanLawOnTheMixedSamples) {
  struct Case {
    float pan;
    LONG hundredths;
  };
  const Case cases[] = {{0.0f, 0}, {0.5f, 5000}, {-0.25f, -2500}, {1.0f, 10000}, {5.0f, 10000}, {-7.0f, -10000}, {kNaN, -10000}};
  CAudioObjectDX81* o = Tone(1000, 10000, 0, 1);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(RawPan(o), 0);
  o->Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    o->SetPan(c.pan);
    EXPECT_EQ(RawPan(o), c.hundredths);
    EXPECT_FLOAT_EQ(o->GetPan(), float(c.hundredths) * 0.0001f);
    const std::vector<int16_t> out = Mix(2);
    const double left = c.hundredths > 0 ? std::pow(10.0, -c.hundredths / 2000.0) : 1.0;
    const double right = c.hundredths < 0 ? std::pow(10.0, c.hundredths / 2000.0) : 1.0;
    EXPECT_NEAR(out[0], Scaled(10000, left), 1);
    EXPECT_NEAR(out[1], Scaled(10000, right), 1);
  }
}

// Speed is a factor of 44,100 Hz whatever the file's own rate.
TEST_F(AudioObjectTest, SpeedIsAFactorOf44100Hz) {
  CAudioObjectDX81* o = Loaded(R::Wave(1, 22050, 16, R::Samples16(Ramp16(10000))), 0, 1);
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(o->GetSpeed(), 0.5f);

  o->SetSpeed(1.0f);
  DWORD frequency = 0;
  ASSERT_EQ(o->GetBuffer()->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 44100u);
  EXPECT_FLOAT_EQ(o->GetSpeed(), 1.0f);
  o->Play();
  Mix(1000);
  // One frame of the sound per frame of output.
  EXPECT_EQ(Cursor(o), 2000u);

  o->SetSpeed(0.5f);
  Mix(1000);
  EXPECT_EQ(Cursor(o), 3000u);
  o->SetSpeed(2.0f);
  Mix(1000);
  EXPECT_EQ(Cursor(o), 7000u);

  // Truncated toward zero; values the device cannot play leave the speed alone.
  o->SetSpeed(0.333333f);
  ASSERT_EQ(o->GetBuffer()->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 14699u);
  for (float bad : {0.0f, -1.0f, kNaN, 1e12f}) {
    o->SetSpeed(bad);
    ASSERT_EQ(o->GetBuffer()->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 14699u) << bad;
  }
}

TEST_F(AudioObjectTest, PlayPositionAndElapsedTimeInMilliseconds) {
  CAudioObjectDX81* o = Tone(44100, 100);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetPlayPosition(), 0u);
  o->Play();
  Mix(4410);
  EXPECT_EQ(o->GetPlayPosition(), 100u);
  // The first call answers the position itself.
  EXPECT_EQ(o->GetElapsedTime(), 100u);
  Mix(2205);
  EXPECT_EQ(o->GetElapsedTime(), 50u);
  EXPECT_EQ(o->GetElapsedTime(), 0u);
  EXPECT_EQ(o->GetBufferSeconds(), 4u);
}

// The divisor counts two bytes per sample, so an 8-bit sound reads at half its time.
TEST_F(AudioObjectTest, PlayPositionCountsTwoBytesPerSample) {
  CAudioObjectDX81* o = Loaded(R::Wave(2, 44100, 8, std::vector<uint8_t>(2 * 44100, 0x80)));
  ASSERT_NE(o, nullptr);
  o->Play();
  Mix(8820);
  EXPECT_EQ(o->GetPlayPosition(), 100u);
}

TEST_F(AudioObjectTest, PositionOnAPlainSoundPansIt) {
  CAudioObjectDX81* o = Tone(1000, 10000, 0, 1);
  ASSERT_NE(o, nullptr);
  o->SetPosition3D(0.5f, 3.0f, -2.0f);
  EXPECT_EQ(RawPan(o), 5000);
  o->SetVelocity3D(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(RawPan(o), 5000);
}

TEST_F(AudioObjectTest, PositionalSoundIsPlacedAroundTheListener) {
  const std::vector<uint8_t> mono = R::Wave(1, 44100, 16, Constant16(2000, 1, 10000));
  CAudioObjectDX81* o = Loaded(mono, AUDIO_OBJECT_3D, 1);
  ASSERT_NE(o, nullptr);
  o->Play();

  // Pan means nothing to it: it reads 0 and setting it changes nothing.
  o->SetPan(1.0f);
  EXPECT_EQ(o->GetPan(), 0.0f);
  std::vector<int16_t> out = Mix(2);
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[1], 10000);

  // Head-relative, no roll-off: fully to the right costs the left side 20 dB at any distance.
  o->SetPosition3D(50.0f, 0.0f, 0.0f);
  out = Mix(2);
  EXPECT_NEAR(out[0], 1000, 1);
  EXPECT_EQ(out[1], 10000);
  o->SetPosition3D(0.0f, 0.0f, 200.0f);
  out = Mix(2);
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[1], 10000);

  IDirectSound3DBuffer* b3 = nullptr;
  ASSERT_EQ(o->GetBuffer()->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)), DS_OK);
  DWORD mode = 99;
  EXPECT_EQ(b3->GetMode(&mode), DS_OK);
  EXPECT_EQ(mode, DWORD(DS3DMODE_HEADRELATIVE));
  // Without Doppler the velocity is kept and the pitch stays.
  o->SetVelocity3D(0.0f, 0.0f, 100.0f);
  D3DVECTOR v = {};
  EXPECT_EQ(b3->GetVelocity(&v), DS_OK);
  EXPECT_EQ(v.z, 100.0f);
  const DWORD before = [&] {
    DWORD p = 0;
    o->GetBuffer()->GetCurrentPosition(&p, nullptr);
    return p;
  }();
  Mix(100);
  EXPECT_EQ(Cursor(o), (before + 200) % 4000);
  b3->Release();
}

TEST_F(AudioObjectTest, PositionalSoundNeedsMonoPcm) {
  CAudioObjectDX81* o = Make(AUDIO_OBJECT_3D);
  ASSERT_NE(o, nullptr);
  const std::vector<uint8_t> stereo = R::Wave(2, 22050, 16, Constant16(100, 2, 5));
  EXPECT_EQ(o->MakeAudioFromAddress(stereo.data(), DWORD(stereo.size()), nullptr), kFail);
  EXPECT_EQ(o->GetBuffer(), nullptr);
}

// Without its 3D side a positional sound keeps its plain buffer and fails the load.
TEST_F(AudioObjectTest, PositionalSoundWithoutItsThreeDInterfaceKeepsThePlainBuffer) {
  CAudioObjectDX81* o = Make(AUDIO_OBJECT_3D);
  ASSERT_NE(o, nullptr);
  const std::vector<uint8_t> mono = R::Wave(1, 22050, 16, Constant16(100, 1, 5));
  DSoundTestFailNext(DSOUND_FAULT_QUERY_3D, 1);
  EXPECT_EQ(o->MakeAudioFromAddress(mono.data(), DWORD(mono.size()), nullptr), kFail);
  ASSERT_NE(o->GetBuffer(), nullptr);
  o->SetPosition3D(1.0f, 0.0f, 0.0f);
  o->SetVelocity3D(1.0f, 0.0f, 0.0f);
  o->Play();
  EXPECT_TRUE(o->IsPlaying());
}

// Without a sound every operation does nothing and answers 0 or false; the loop bit is kept.
TEST_F(AudioObjectTest, EmptyObjectIgnoresEverything) {
  CAudioObjectDX81* o = Make();
  ASSERT_NE(o, nullptr);
  o->Play();
  o->Stop();
  o->Pause();
  o->SetSpeed(1.0f);
  o->SetPan(1.0f);
  o->SetVolume(1.0f);
  o->SetCurrentPosition(10);
  o->SetPosition3D(1, 2, 3);
  o->SetVelocity3D(1, 2, 3);
  EXPECT_EQ(o->GetSpeed(), 0.0f);
  EXPECT_EQ(o->GetPan(), 0.0f);
  EXPECT_EQ(o->GetVolume(), 0.0f);
  EXPECT_FALSE(o->IsPlaying());
  EXPECT_EQ(o->GetPlayPosition(), 0u);
  EXPECT_EQ(o->GetElapsedTime(), 0u);
  o->SetLoop(true);
  EXPECT_TRUE(o->IsLooping());
  EXPECT_EQ(o->UpdateAudioFromRaw(1, 44100, 10, "0123456789012345678"), kFail);
  EXPECT_EQ(o->LoadAudioReserved(0), kFail);
  EXPECT_EQ(o->Load(), 0);
  EXPECT_EQ(o->Unload(), 0);
}

}  // namespace
