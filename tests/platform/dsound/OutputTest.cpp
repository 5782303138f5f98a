/*
 * Plays sounds on devices that move by themselves instead of being pumped by the test, and polls
 * until the playback state has changed. Each test first sets SDL_AUDIODRIVER through a scoped
 * guard and only then creates its device, because the choice of output is checked straight after
 * creation. One shared scenario takes the output kind it should find, so the same checks on a
 * looping and a finite buffer cover both a usable driver and a missing one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "PumpedDevice.h"

namespace {

// Waits up to ten seconds (generous: the test only needs the output to move at all).
template <typename Done>
bool WaitFor(Done done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A last look after the deadline, so that a condition met during the final sleep still counts.
  return done();
}

class DriverEnvironment {
 public:
  explicit DriverEnvironment(const char* driver) {
    const char* old = getenv("SDL_AUDIODRIVER");
    // Kept apart from the value, so that the destructor can tell a variable set to nothing from
    // one that was not set.
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (had_) old_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~DriverEnvironment() {
    if (had_) {
      setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Plays a looping buffer and a short one-shot on a device with a real output and watches the
// output thread move them.
void PlaysThroughItsOutput(DSoundOutputKind expected) {
  // The pump switch is global and is set before the device is created, as its output is chosen by
  // then.
  DSoundUseManualPump(false);
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  EXPECT_EQ(DSoundGetOutputKind(ds), expected);
  ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  int16_t out[4];
  // Mixing by hand is refused on a device that has its own output.
  EXPECT_EQ(DSoundTestMix(ds, out, 2), DSERR_INVALIDCALL);

  WAVEFORMATEX f = PcmFormat(1, 22050, 16);
  DSBUFFERDESC d = {};
  d.dwSize = sizeof(DSBUFFERDESC);
  d.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  d.lpwfxFormat = &f;
  // One second of 16-bit mono, 44100 bytes; the one-shot below reuses the description with a tenth
  // of that.
  d.dwBufferBytes = 22050 * 2;
  IDirectSoundBuffer* loop = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &loop, nullptr), DS_OK);
  d.dwBufferBytes = 2205 * 2;
  IDirectSoundBuffer* shot = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &shot, nullptr), DS_OK);
  ASSERT_EQ(loop->SetVolume(-3000), DS_OK);
  ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(shot->Play(0, 0, 0), DS_OK);

  EXPECT_TRUE(WaitFor([&] {
    DWORD play = 0;
    loop->GetCurrentPosition(&play, nullptr);
    return play != 0;
  }));
  EXPECT_TRUE(WaitFor([&] {
    DWORD status = 0;
    shot->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) == 0;
  }));
  DWORD play = 0;
  ASSERT_EQ(shot->GetCurrentPosition(&play, nullptr), DS_OK);
  // A finished one-shot leaves its cursor at the end, byte 4410, and does not wrap to 0.
  EXPECT_EQ(play, 2205u * 2u);
  DWORD status = 0;
  ASSERT_EQ(loop->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  shot->Release();
  loop->Release();
  EXPECT_EQ(ds->Release(), 0u);
}

TEST(Output, SdlDummyDriverPullsTheMix) {
  DriverEnvironment env("dummy");
  PlaysThroughItsOutput(DSOUND_OUTPUT_SDL);
}

// With no usable audio driver the device still opens, and its silent clock keeps sounds moving.
TEST(Output, WithoutAnAudioDeviceTheSilentClockKeepsTime) {
  DriverEnvironment env("no-such-audio-driver");
  PlaysThroughItsOutput(DSOUND_OUTPUT_NULL);
}

TEST(Output, DevicesComeAndGoRepeatedly) {
  DriverEnvironment env("dummy");
  DSoundUseManualPump(false);
  for (int i = 0; i < 3; ++i) {
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    EXPECT_EQ(DSoundGetOutputKind(ds), DSOUND_OUTPUT_SDL);
    EXPECT_EQ(ds->Release(), 0u);
  }
}

}  // namespace
