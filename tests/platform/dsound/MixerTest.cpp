/*
 * Drives a DirectSound implementation through its public interfaces and checks the sound it mixes,
 * the cursors it reports and the calls it refuses. The usual path is to make a buffer from known
 * samples, set its controls, play it, pull a number of frames with Mix and compare them with
 * values worked out in the test. Mix returns interleaved stereo at 44100 frames a second, so
 * output frame i sits at 2 * i and 2 * i + 1, and a mono source lands on both. Play positions move
 * by the frames pulled, so cursor values can be stated exactly. Voices left playing add to later
 * mixes, so a test stops a buffer or runs it to its end before it listens to another. The Device
 * tests at the end work without the fixture and set up and release the device themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "DSoundTestFaults.h"
#include "PumpedDevice.h"

namespace {

// The sum is worked out in int and then cut to 16 bits, so a long ramp wraps around instead of
// stopping at the range's end. With the defaults, 100 samples run from 100 to 100 + 99 * 97 =
// 9703, each one different, so a frame played from the wrong place shows.
std::vector<int16_t> Ramp(size_t n, int start = 100, int step = 97) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = int16_t(start + int(i) * step);
  return v;
}

class Mixer : public PumpedDevice {};

TEST_F(Mixer, OneShotPlaysToItsEndStopsAndRestartsFromTheStart) {
  const std::vector<int16_t> s = Ramp(100);
  IDirectSoundBuffer* b = Make(PcmFormat(1, 44100, 16), Bytes16(s));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Status(b), 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b), DWORD(DSBSTATUS_PLAYING));

  std::vector<int16_t> out = Mix(60);
  // Cursors count bytes of the source, not frames: 60 mono 16-bit frames are 120 bytes.
  EXPECT_EQ(PlayCursor(b), 120u);
  std::vector<int16_t> rest = Mix(60);
  out.insert(out.end(), rest.begin(), rest.end());
  // The two mixes together ask for 120 frames of a 100-frame buffer, so the end falls inside the
  // second one and its last 20 frames must be silent.
  for (size_t i = 0; i < 120; ++i) {
    int16_t want = i < 100 ? s[i] : 0;
    ASSERT_EQ(out[2 * i], want) << i;
    ASSERT_EQ(out[2 * i + 1], want) << i;
  }
  EXPECT_EQ(Status(b), 0u);
  // The cursor stays at the end of the buffer.
  EXPECT_EQ(PlayCursor(b), 200u);

  // No SetCurrentPosition comes first: playing a buffer that ran to its end begins at frame 0
  // again, although the cursor still reported 200 bytes.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> again = Mix(3);
  EXPECT_EQ(again[0], s[0]);
  EXPECT_EQ(again[4], s[2]);
}

TEST_F(Mixer, LoopingBufferWrapsAndStopKeepsThePosition) {
  std::vector<int16_t> s = Ramp(100);  // 50 stereo frames
  IDirectSoundBuffer* b = Make(PcmFormat(2, 44100, 16), Bytes16(s));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(b), DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  std::vector<int16_t> out = Mix(120);
  for (size_t i = 0; i < 120; ++i) {
    ASSERT_EQ(out[2 * i], s[2 * (i % 50)]) << i;
    ASSERT_EQ(out[2 * i + 1], s[2 * (i % 50) + 1]) << i;
  }
  // 120 frames over a 50-frame loop leave the position at frame 20, which is 20 * 4 = 80 bytes.
  EXPECT_EQ(PlayCursor(b), (120u % 50u) * 4u);

  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  // A stopped voice gives silence, 10 frames of two zeros, and its position must not move
  // meanwhile.
  EXPECT_EQ(Mix(10), std::vector<int16_t>(20, 0));
  EXPECT_EQ(PlayCursor(b), 80u);
  // Playing again goes on from there; a new position moves it to a whole frame.
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Byte 80 is stereo frame 20, whose left sample is s[40].
  EXPECT_EQ(Mix(1)[0], s[40]);
  // Position 7 lies inside frame 1, bytes 4 to 7, and is rounded down to 4. Without that the
  // channels and the bytes of a sample would be read out of step.
  ASSERT_EQ(b->SetCurrentPosition(7), DS_OK);
  EXPECT_EQ(PlayCursor(b), 4u);
  // The buffer is 200 bytes long, so 200 is the first position outside it. The refused call leaves
  // the position at frame 1, and the next frame mixed begins with s[2].
  EXPECT_EQ(b->SetCurrentPosition(200), DSERR_INVALIDPARAM);
  EXPECT_EQ(Mix(1)[0], s[2]);
}

struct Layout {
  WORD channels;
  WORD bits;
};

// Every PCM layout reaches the mix at 16-bit scale: 8-bit samples are unsigned around 0x80.
TEST_F(Mixer, EightAndSixteenBitMonoAndStereoReachTheMix) {
  for (Layout l : {Layout{1, 8}, Layout{2, 8}, Layout{1, 16}, Layout{2, 16}}) {
    SCOPED_TRACE(testing::Message() << l.channels << "ch " << l.bits << "bit");
    std::vector<uint8_t> bytes;
    std::vector<int> left, right;
    for (int i = 0; i < 8; ++i) {
      if (l.bits == 8) {
        bytes.push_back(uint8_t(i * 30));
        // An 8-bit sample becomes (byte - 128) * 256: byte 0 gives -32768 and byte 210, the last
        // one here, gives 82 * 256 = 20992.
        left.push_back((i * 30 - 128) * 256);
        if (l.channels == 2) {
          bytes.push_back(uint8_t(255 - i * 10));
          // The byte is 255 - i * 10; less the middle value 128 that is 127 - i * 10.
          right.push_back((127 - i * 10) * 256);
        }
      } else {
        std::vector<uint8_t> one = Bytes16({int16_t(-30000 + i * 7000)});
        bytes.insert(bytes.end(), one.begin(), one.end());
        left.push_back(-30000 + i * 7000);
        if (l.channels == 2) {
          one = Bytes16({int16_t(i * -1111)});
          bytes.insert(bytes.end(), one.begin(), one.end());
          right.push_back(i * -1111);
        }
      }
    }
    // A mono source is expected unchanged on both sides.
    if (l.channels == 1) right = left;
    IDirectSoundBuffer* b = Make(PcmFormat(l.channels, 44100, l.bits), bytes);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Eight frames are the whole buffer, so this one-shot has nothing left to add when the next
    // layout is mixed.
    std::vector<int16_t> out = Mix(8);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(out[2 * i], left[i]) << i;
      EXPECT_EQ(out[2 * i + 1], right[i]) << i;
    }
  }
}

// Volume in hundredths of a decibel: gain 10^(v / 2000).
TEST_F(Mixer, VolumeFollowsTheDecibelLaw) {
  const std::vector<int16_t> s = {20000, -20000, 12345, -32768, 32767, 1};
  // The list takes in both ends of the accepted range. For example -600 gives 10^-0.3, about
  // 0.501, -2000 gives 0.1, and -10000 gives 0.00001, at which even full scale rounds to 0.
  for (LONG volume : {0L, -1L, -600L, -2000L, -5000L, -10000L}) {
    SCOPED_TRACE(volume);
    IDirectSoundBuffer* b = Make(PcmFormat(1, 44100, 16), Bytes16(s));
    ASSERT_EQ(b->SetVolume(volume), DS_OK);
    // Starts at a value that is not in the list, so a GetVolume that writes nothing fails the
    // comparison.
    LONG back = 1;
    ASSERT_EQ(b->GetVolume(&back), DS_OK);
    EXPECT_EQ(back, volume);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Mix(s.size());
    const double gain = std::pow(10.0, volume / 2000.0);
    for (size_t i = 0; i < s.size(); ++i) {
      // One step of tolerance allows for how the product is rounded. The two sides must still
      // agree exactly, since no pan is set.
      EXPECT_NEAR(out[2 * i], Scaled(s[i], gain), 1) << i;
      EXPECT_EQ(out[2 * i], out[2 * i + 1]);
    }
    b->Stop();
  }
  IDirectSoundBuffer* b = buffers_.front();
  // 1 and -10001 are the first values outside the range from -10000 to 0.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
}

// Pan attenuates the other side by |pan| hundredths of a decibel and leaves its own side whole.
TEST_F(Mixer, PanAttenuatesTheOtherSide) {
  const std::vector<int16_t> s = {30000, -16000, 8000};
  struct Case {
    LONG pan;
    double left;
    double right;
  };
  // A positive pan lowers the left side and a negative one the right. Pan 5000 gives the left
  // 10^-2.5, so 30000 becomes about 95; pan -2000 gives the right 0.1, so 30000 becomes 3000.
  for (Case c : {Case{0, 1, 1}, Case{5000, std::pow(10.0, -2.5), 1}, Case{-2000, 1, 0.1}, Case{10000, 1e-5, 1},
                 Case{-600, 1, std::pow(10.0, -0.3)}}) {
    SCOPED_TRACE(c.pan);
    IDirectSoundBuffer* b = Make(PcmFormat(1, 44100, 16), Bytes16(s));
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    LONG back = 1;
    ASSERT_EQ(b->GetPan(&back), DS_OK);
    EXPECT_EQ(back, c.pan);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Mixes the one-shot to its end, so it is silent by the time the next case plays without
    // having been stopped.
    std::vector<int16_t> out = Mix(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_NEAR(out[2 * i], Scaled(s[i], c.left), 1) << i;
      EXPECT_NEAR(out[2 * i + 1], Scaled(s[i], c.right), 1) << i;
    }
  }
  EXPECT_EQ(buffers_.front()->SetPan(10001), DSERR_INVALIDPARAM);
}

// Frequency changes resample: half the mix rate repeats frames with the midpoints between them,
// twice the mix rate skips every other frame.
TEST_F(Mixer, FrequencyResamplesLinearly) {
  // Neighbours are 100 apart, so midpoints are whole numbers: between -3000 and -2900 lies -2950.
  // The ramp stays far inside the 16-bit range and does not wrap.
  const std::vector<int16_t> s = Ramp(64, -3000, 100);
  IDirectSoundBuffer* b = Make(PcmFormat(1, 22050, 16), Bytes16(s));
  DWORD f = 0;
  ASSERT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 22050u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> out = Mix(20);
  for (size_t i = 0; i < 20; ++i) {
    // Even output frames fall on a source frame, odd ones halfway to the next. Output frame 3 is
    // the mean of s[1] and s[2], that is -2850.
    double want = i % 2 == 0 ? s[i / 2] : (s[i / 2] + s[i / 2 + 1]) / 2.0;
    EXPECT_NEAR(out[2 * i], want, 1) << i;
  }
  // Twenty output frames at half speed use 10 source frames of 2 bytes.
  EXPECT_EQ(PlayCursor(b), 20u);

  // The rate changes while the voice plays and the position carries over, so the next mix starts
  // at source frame 10 and moves on by two frames at each step.
  ASSERT_EQ(b->SetFrequency(88200), DS_OK);
  ASSERT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 88200u);
  out = Mix(10);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], s[10 + 2 * i]) << i;
  // Played to the end at that speed, the one-shot stops.
  Mix(20);
  // After those 10 frames the position was 30, with 34 source frames left. At two a step they last
  // 17 output frames, so a mix of 20 passes the end.
  EXPECT_EQ(Status(b), 0u);

  // DSBFREQUENCY_ORIGINAL is a request to go back to the rate in the creation format, so
  // GetFrequency reports 22050 and not the constant.
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  ASSERT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 22050u);
  // The limits themselves are accepted and the next value beyond each is refused.
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MAX), DS_OK);
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MIN), DS_OK);
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MIN - 1), DSERR_INVALIDPARAM);
}

TEST_F(Mixer, VoicesSumAndSaturate) {
  // Frame by frame the sums are 60000, -60000, -2000 and 123. The first two do not fit in 16 bits
  // and must be held at the ends of the range, where plain truncation would flip their sign.
  IDirectSoundBuffer* a = Make(PcmFormat(1, 44100, 16), Bytes16({30000, -30000, 1000, 100}));
  IDirectSoundBuffer* b = Make(PcmFormat(1, 44100, 16), Bytes16({30000, -30000, -3000, 23}));
  ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> out = Mix(4);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[2], -32768);
  EXPECT_EQ(out[4], -2000);
  EXPECT_EQ(out[6], 123);
}

// The primary buffer's volume and pan act on the whole mix.
TEST_F(Mixer, PrimaryVolumeAndPanAreTheMasterControls) {
  DSBUFFERDESC d = {};
  d.dwSize = sizeof(DSBUFFERDESC);
  d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  // Volume -2000 is a gain of 0.1 on both sides, and pan 2000 takes another 0.1 off the left. So
  // 10000 comes out as 100 on the left and 1000 on the right, which shows that the two gains
  // multiply.
  ASSERT_EQ(primary->SetVolume(-2000), DS_OK);
  ASSERT_EQ(primary->SetPan(2000), DS_OK);
  IDirectSoundBuffer* b = Make(PcmFormat(1, 44100, 16), Bytes16({10000, 10000}));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> out = Mix(1);
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[1], 1000);
  primary->Release();
}

// What one voice gives alone: the bits of every chunk's sum, then its play cursor and status.
struct VoiceRecord {
  // Floats are kept as their bits so that comparing records is exact: 0.0 and -0.0 count as
  // different, and a NaN equals itself.
  std::vector<uint32_t> sums;
  // Two entries are added after each chunk, first the cursor and then the status.
  std::vector<DWORD> cursors;
};

struct VoiceCase {
  WORD channels, bits;
  DWORD rate, frames;
  bool looping;
  // Counted in frames here and turned into bytes for SetCurrentPosition: frame 7 of 16-bit stereo
  // is byte 28.
  DWORD startFrame;
  LONG volume, pan;
  DWORD laterFrequency;  // set after the third chunk; 0 keeps the rate
};

// The mixer's faster runs against its plain frame-by-frame loop, for every sample format, rates
// that step exactly (the mix rate, its half) and that do not, steps of more than one frame, ends
// and wraps inside chunks, start positions, volume, pan and a frequency change while playing.
TEST_F(Mixer, FastRunsMatchThePlainLoopSampleForSample) {
  // Values follow the field order of VoiceCase. At rate 100 one source frame lasts 441 output
  // frames, at 100000 a step is about 2.27 frames, and buffers of one or two frames wrap over and
  // over within a chunk.
  const VoiceCase cases[] = {
      {1, 16, 44100, 300, true, 0, 0, 0, 0},          {2, 16, 44100, 301, false, 7, -600, 2500, 0},
      {1, 16, 22050, 257, true, 3, -100, -700, 0},    {2, 16, 32000, 500, true, 0, 0, 0, 48000},
      {1, 8, 48000, 999, false, 0, -2000, 10000, 0},  {2, 8, 11025, 64, true, 63, 0, -10000, 0},
      {1, 16, 100, 2, true, 1, 0, 0, 0},              {2, 16, 96000, 700, true, 5, -50, 300, 22050},
      {1, 8, 100000, 1500, false, 0, 0, 0, 0},        {2, 8, 44100, 2, true, 0, 0, 0, 44101},
      {2, 16, 43999, 1, true, 0, 0, 0, 0},            {2, 16, 37000, 123, false, 100, -300, 0, 100000},
  };
  // Uneven sizes put chunk borders at different fractions of a source frame, so state carried from
  // one call to the next is tested too. The second case starts at frame 7 of 301 and ends after
  // 294 frames, inside the fourth chunk, which covers frames 108 to 1131.
  const size_t chunks[] = {1, 7, 100, 1024, 333, 2000};
  uint32_t seed = 12345;
  for (const VoiceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits << " at " << c.rate);
    std::vector<uint8_t> bytes(size_t(c.frames) * c.channels * c.bits / 8);
    // A fixed seed makes the noise the same on each run. The top byte is taken because the low
    // bits of such a generator repeat after short periods.
    for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    // The extremes of the sample range, and silence.
    for (size_t i = 0; i < 8 && i < bytes.size(); ++i) bytes[i] = i % 4 < 2 ? 0x80 : (i % 4 == 2 ? 0x7F : 0x00);
    // Index 0 holds the faster runs and index 1 the plain loop. Both play the same bytes with the
    // same settings and chunks.
    VoiceRecord records[2];
    for (int exact = 0; exact < 2; ++exact) {
      DSoundUseExactMixer(exact == 1);
      IDirectSoundBuffer* b = Make(PcmFormat(c.channels, c.rate, c.bits), bytes);
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(b->SetCurrentPosition(c.startFrame * c.channels * c.bits / 8), DS_OK);
      ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
      ASSERT_EQ(b->SetPan(c.pan), DS_OK);
      ASSERT_EQ(b->Play(0, 0, c.looping ? DSBPLAY_LOOPING : 0), DS_OK);
      for (size_t k = 0; k < sizeof chunks / sizeof chunks[0]; ++k) {
        // k is 3 just before the fourth chunk, so the new rate takes over after 1 + 7 + 100 = 108
        // output frames, in the middle of playback.
        if (k == 3 && c.laterFrequency) ASSERT_EQ(b->SetFrequency(c.laterFrequency), DS_OK);
        std::vector<float> sum(2 * chunks[k]);
        // Compares the float sums, two for each frame, because rounding to 16 bits could hide
        // small differences between the two ways of mixing.
        ASSERT_EQ(DSoundTestMixVoices(ds_, sum.data(), chunks[k]), DS_OK);
        for (float f : sum) {
          uint32_t bits;
          std::memcpy(&bits, &f, sizeof bits);
          records[exact].sums.push_back(bits);
        }
        records[exact].cursors.push_back(PlayCursor(b));
        records[exact].cursors.push_back(Status(b));
      }
      // A looping voice would otherwise still sound in the second pass and be added to its record.
      ASSERT_EQ(b->Stop(), DS_OK);
    }
    // The switch takes no device or buffer, so it is set back here instead of staying on for
    // whatever mixes next.
    DSoundUseExactMixer(false);
    EXPECT_EQ(records[0].sums, records[1].sums);
    EXPECT_EQ(records[0].cursors, records[1].cursors);
  }
}

// Half the mix rate puts midpoints between frames: those that fall on .5 round to even, as
// lrint rounds, at both ends of the range as well.
TEST_F(Mixer, MidpointsRoundToEven) {
  // The neighbours give midpoints of both kinds: 1.5 and 2.5 both round to 2, -1.5 and -2.5 both
  // to -2, 32766.5 to 32766 and -32767.5 to -32768. Rounding halves away from zero would fail at
  // 2.5.
  const std::vector<int16_t> s = {1, 2, 3, -1, -2, -3, -4, 32767, 32766, -32768, -32767, 0, 5, 6, 7};
  IDirectSoundBuffer* b = Make(PcmFormat(1, 22050, 16), Bytes16(s));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // The mix ends on the midpoint before the last sample. The last sample has no following frame in
  // a one-shot, so it is left out.
  std::vector<int16_t> out = Mix(2 * (s.size() - 1));
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    EXPECT_EQ(out[4 * i], s[i]) << i;
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour. Index 4 * i + 2 is the left side of output frame 2 * i + 1.
    EXPECT_EQ(out[4 * i + 2], int16_t(std::nearbyint((s[i] + s[i + 1]) / 2.0))) << i;
  }
}

// Fixture for buffers that read their samples from a file. Write puts the samples in a temporary
// file, MakeFromFile opens a buffer on it and Played collects the sound of one buffer. path_
// remembers one file for TearDown to remove, so a test should call Write once.
class FileBuffers : public PumpedDevice {
 protected:
  void TearDown() override {
    // The path is empty when a test ended before writing a file. On POSIX systems an open file can
    // be unlinked, so this may come before the base class tears down.
    if (!path_.empty()) unlink(path_.c_str());
    PumpedDevice::TearDown();
  }
  // A file of `lead` other bytes followed by the samples; its path, as the window layer takes it.
  std::u16string Write(const std::vector<uint8_t>& samples, size_t lead) {
    // mkstemp replaces the six X characters in place, so the name must be a writable array and is
    // copied to path_ after the call.
    char name[] = "/tmp/dsoundfileXXXXXX";
    const int fd = mkstemp(name);
    path_ = name;
    // The leading bytes are not zero, so a buffer that starts at the wrong offset plays something
    // that differs from the samples.
    const std::vector<uint8_t> head(lead, 0x5A);
    EXPECT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
    EXPECT_EQ(write(fd, samples.data(), samples.size()), ssize_t(samples.size()));
    close(fd);
    // Widening one char at a time is correct here because the path is plain ASCII.
    return std::u16string(path_.begin(), path_.end());
  }
  HRESULT MakeFromFile(const WAVEFORMATEX& format, DWORD bytes, const std::u16string& path, DWORD offset,
                       IDirectSoundBuffer** b) {
    DSBUFFERDESC d = {};
    d.dwSize = DSBUFFERDESC_SIZE32;
    d.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
    d.dwBufferBytes = bytes;
    d.lpwfxFormat = const_cast<WAVEFORMATEX*>(&format);
    HRESULT r = DSoundCreateFileBuffer(ds_, &d, path.c_str(), offset, b);
    // A buffer that was made joins the list of the fixture's buffers; a refusal that leaves null
    // adds nothing.
    if (*b) buffers_.push_back(*b);
    return r;
  }
  // What a buffer alone gives, looped at the frequency, in mixes of uneven sizes.
  std::vector<int16_t> Played(IDirectSoundBuffer* b, DWORD frequency, size_t frames) {
    // Playing goes on from the buffer's present position, so a caller that compares two buffers
    // must first put both at the same place.
    EXPECT_EQ(b->SetFrequency(frequency), DS_OK);
    EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<int16_t> out;
    // Chunk sizes run 997, 2992, 8977, 6921 and so on. The + 1 keeps a chunk from being 0, which
    // would loop forever, and the min cuts the last one so that exactly the asked number of frames
    // comes back.
    for (size_t chunk = 997; out.size() < 2 * frames; chunk = chunk * 3 % 20011 + 1) {
      std::vector<int16_t> part = Mix(std::min(chunk, frames - out.size() / 2));
      out.insert(out.end(), part.begin(), part.end());
    }
    // Stops the voice so that the next buffer is heard alone.
    EXPECT_EQ(b->Stop(), DS_OK);
    return out;
  }
  std::string path_;
};

// A buffer over a file's samples mixes what a buffer filled with them mixes, wrapping and
// resampling alike, over far more than the few pages it keeps in memory at a time.
TEST_F(FileBuffers, PlayTheFileAsAFilledBufferPlaysItAndCannotBeLocked) {
  const WAVEFORMATEX format = PcmFormat(2, 44100, 16);
  // 90001 stereo frames are 360004 bytes. The ramp passes the 16-bit range many times and wraps,
  // which still gives both buffers the same bytes.
  const std::vector<uint8_t> samples = Bytes16(Ramp(2 * 90001, -30000, 7));
  const std::u16string path = Write(samples, 46);
  IDirectSoundBuffer* fromFile = nullptr;
  ASSERT_EQ(MakeFromFile(format, DWORD(samples.size()), path, 46, &fromFile), DS_OK);
  IDirectSoundBuffer* filled = Make(format, samples);
  // One exact rate, one with uneven steps and one that skips frames. In 250000 output frames even
  // the slowest reads about 170000 source frames, so each rate passes the end of the buffer at
  // least once.
  for (DWORD frequency : {44100u, 30011u, 88200u}) {
    SCOPED_TRACE(frequency);
    // Played leaves each buffer where it stopped, so both go back to the start before the next
    // rate.
    ASSERT_EQ(fromFile->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(filled->SetCurrentPosition(0), DS_OK);
    const std::vector<int16_t> a = Played(fromFile, frequency, 250000);
    const std::vector<int16_t> b = Played(filled, frequency, 250000);
    ASSERT_EQ(a, b);
    EXPECT_EQ(PlayCursor(fromFile), PlayCursor(filled));
  }
  void* p1 = nullptr;
  DWORD n1 = 0;
  EXPECT_EQ(fromFile->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
}

TEST_F(FileBuffers, AFileThatDoesNotHoldTheSamplesIsRefused) {
  const WAVEFORMATEX format = PcmFormat(1, 22050, 16);
  // The file has 10 leading bytes and 200 of samples, 210 in all. From offset 11 a buffer of 200
  // bytes would need 211, while offset 10 fits exactly.
  const std::u16string path = Write(Bytes16(Ramp(100)), 10);
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(MakeFromFile(format, 200, path, 11, &b), DSERR_UNSUPPORTED) << "one byte short";
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(MakeFromFile(format, 200, u"/nonexistent/music.wav", 0, &b), DSERR_UNSUPPORTED);
  EXPECT_EQ(MakeFromFile(format, 200, path, 10, &b), DS_OK);
  // One byte at offset 10 does lie inside the file, but it is less than one 2-byte frame, so the
  // refusal comes from the size in the description.
  EXPECT_EQ(MakeFromFile(format, 1, path, 10, &b), DSERR_INVALIDPARAM) << "the description is checked as ever";
}

class Locks : public PumpedDevice {};

// A region that passes the end comes in two parts; what is written in either lands in the buffer.
TEST_F(Locks, RegionsWrapAroundTheEnd) {
  // With 1000 bytes, a lock of 400 at 800 gets 200 up to the end and 200 from the start. The first
  // part covers frames 400 to 499 and the second frames 0 to 99.
  IDirectSoundBuffer* b = Make(PcmFormat(1, 44100, 16), std::vector<uint8_t>(1000, 0));
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(b->Lock(800, 400, &p1, &n1, &p2, &n2, 0), DS_OK);
  ASSERT_EQ(n1, 200u);
  ASSERT_EQ(n2, 200u);
  ASSERT_NE(p2, nullptr);
  std::vector<uint8_t> a = Bytes16(std::vector<int16_t>(100, 1111));
  std::vector<uint8_t> c = Bytes16(std::vector<int16_t>(100, -2222));
  memcpy(p1, a.data(), n1);
  memcpy(p2, c.data(), n2);
  // A second lock while one is outstanding is refused; so is an unlock of other pointers.
  void* q1;
  DWORD m1;
  EXPECT_EQ(b->Lock(0, 10, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
  // Swapped pointers and a length above the locked one are both refused, and the lock stays open,
  // so the correct unlock after them succeeds. Once it has, a repeat finds nothing locked.
  EXPECT_EQ(b->Unlock(p2, n1, p1, n2), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, n1 + 2, p2, n2), DSERR_INVALIDPARAM);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL);

  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 500 frames are one full pass, so the loop is back at frame 0 afterwards.
  std::vector<int16_t> out = Mix(500);
  for (size_t i = 0; i < 500; ++i) {
    int16_t want = i < 100 ? -2222 : (i >= 400 ? 1111 : 0);
    ASSERT_EQ(out[2 * i], want) << i;
  }

  // Only as many bytes as the unlock names are written back.
  ASSERT_EQ(b->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DS_OK);
  // Four bytes from the start do not reach the end, so the second part comes back as null with
  // length 0.
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(p2, nullptr);
  memset(p1, 0x7F, 4);
  // Four bytes were filled but two are named, so frame 0 becomes 0x7F7F while frame 1 keeps its
  // -2222.
  ASSERT_EQ(b->Unlock(p1, 2, nullptr, 0), DS_OK);
  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  out = Mix(2);
  EXPECT_EQ(out[0], 0x7F7F);
  EXPECT_EQ(out[2], -2222);
}

TEST_F(Locks, WholeBufferWriteCursorAndBadRegions) {
  IDirectSoundBuffer* b = Make(PcmFormat(2, 44100, 16), std::vector<uint8_t>(44100 * 4, 0));
  void* p1;
  void* p2;
  DWORD n1, n2;
  // Without a place for a second part only the first is locked.
  ASSERT_EQ(b->Lock(44100 * 4 - 8, 16, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  // Of the 16 bytes asked for, 8 lie before the end; the rest is dropped because there is nowhere
  // to report it.
  EXPECT_EQ(n1, 8u);
  ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);

  DWORD play = 0, write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 0u);
  // While the buffer is stopped the write cursor equals the play cursor.
  EXPECT_EQ(write, 0u);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  Mix(1000);
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 4000u);
  // While playing, the write cursor leads by 441 frames, 10 ms at this rate. That is 1764 bytes,
  // so it stands at 5764.
  EXPECT_EQ(write, 4000u + 441u * 4u);
  ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), DS_OK);
  // The region starts at the write cursor: its first frame is what plays 441 frames from now.
  std::vector<uint8_t> mark = Bytes16({5000, -5000});
  memcpy(p1, mark.data(), 4);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // The marked frame is the 442nd from here, so the mix must be one frame longer than the lead for
  // index 441 to exist.
  std::vector<int16_t> out = Mix(442);
  EXPECT_EQ(out[2 * 441], 5000);
  EXPECT_EQ(out[2 * 441 + 1], -5000);

  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  // With DSBLOCK_ENTIREBUFFER the byte count is not used: 0 was passed and the whole buffer is
  // locked.
  EXPECT_EQ(n1, 44100u * 4u);
  EXPECT_EQ(n2, 0u);
  // Naming 0 bytes ends the lock without writing anything back.
  ASSERT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);
  // The whole buffer from an offset wraps like any other region.
  ASSERT_EQ(b->Lock(124, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 44100u * 4u - 124u);
  EXPECT_EQ(n2, 124u);
  ASSERT_EQ(b->Unlock(p1, 0, p2, 0), DS_OK);

  // The refusals are, in order, one byte more than the buffer holds, an offset at its end, a
  // length of 0 without the whole-buffer flag, and no place for the first pointer.
  EXPECT_EQ(b->Lock(0, 44100 * 4 + 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(44100 * 4, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 4, nullptr, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

class Buffers : public PumpedDevice {};

TEST_F(Buffers, LostBuffersRefuseWorkUntilRestored) {
  // 0xF0 is loud, (240 - 128) * 256 = 28672, so silence after the restore shows that the contents
  // were really replaced.
  IDirectSoundBuffer* b = Make(PcmFormat(1, 44100, 8), std::vector<uint8_t>(64, 0xF0));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The 2 is how many Restore calls still fail before one succeeds.
  ASSERT_EQ(DSoundTestLoseBuffers(ds_, 2), DS_OK);
  EXPECT_EQ(Status(b), DWORD(DSBSTATUS_BUFFERLOST));
  void* p1;
  DWORD n1;
  EXPECT_EQ(b->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DS_OK);
  // Restoring does not resume playback, though the buffer was looping when it was lost. Restoring
  // it again when it is not lost is accepted.
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(b->Restore(), DS_OK);
  // The contents are gone: an 8-bit buffer comes back silent.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Silence in 8 bits is the byte 0x80. A buffer cleared to zero bytes would mix as -32768.
  EXPECT_EQ(Mix(4), std::vector<int16_t>(8, 0));
}

TEST_F(Buffers, ControlsNeedTheirCapabilities) {
  // Passing flags replaces the helper's default ones, under which other tests here can set volume,
  // pan and frequency.
  IDirectSoundBuffer* b = Make(PcmFormat(1, 44100, 16), std::vector<uint8_t>(64, 0), DSBCAPS_GLOBALFOCUS);
  LONG v;
  DWORD f;
  EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->GetVolume(&v), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->GetPan(&v), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->GetFrequency(&f), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetFormat(nullptr), DSERR_INVALIDCALL);
  // The first argument of Play is reserved and must be 0.
  EXPECT_EQ(b->Play(1, 0, 0), DSERR_INVALIDPARAM);
  void* i = nullptr;
  EXPECT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer8, &i), DSERR_NOINTERFACE);
  EXPECT_EQ(i, nullptr);
  ASSERT_EQ(b->QueryInterface(IID_IDirectSoundBuffer8, &i), DS_OK);
  EXPECT_EQ(i, static_cast<void*>(b));
  // Drops the reference that the successful QueryInterface added to this same object.
  b->Release();
}

TEST_F(Buffers, FormatIsReportedInEighteenBytes) {
  IDirectSoundBuffer* b = Make(PcmFormat(2, 22050, 16), std::vector<uint8_t>(64, 0));
  WAVEFORMATEX f;
  // Filled with a pattern so that fields that should be zero, such as cbSize, pass only if
  // GetFormat wrote them.
  memset(&f, 0xAB, sizeof f);
  DWORD written = 0;
  // A null format with a place for the count is a question about the size needed. A size of 16 is
  // then refused, not filled in part.
  ASSERT_EQ(b->GetFormat(nullptr, 0, &written), DS_OK);
  EXPECT_EQ(written, 18u);
  EXPECT_EQ(b->GetFormat(&f, 16, &written), DSERR_INVALIDPARAM);
  ASSERT_EQ(b->GetFormat(&f, 18, &written), DS_OK);
  EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(f.cbSize, 0);
}

// The primary buffer: its format needs the priority level and stays with the device when the
// primary buffer is released and made again.
TEST_F(Buffers, PrimaryFormatOutlivesThePrimaryBuffer) {
  DSBUFFERDESC d = {};
  d.dwSize = DSBUFFERDESC_SIZE32;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  WAVEFORMATEX f;
  ASSERT_EQ(primary->GetFormat(&f, sizeof f, nullptr), DS_OK);
  // The device's format before SetFormat has been called.
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  EXPECT_EQ(f.wBitsPerSample, 8);

  WAVEFORMATEX want = PcmFormat(2, 44100, 16);
  ASSERT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(primary->SetFormat(&want), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  WAVEFORMATEX bad = want;
  // The right value would be 44100 * 4 = 176400. A PCM format that contradicts itself is an
  // invalid parameter, while a tag other than PCM is a bad format.
  bad.nAvgBytesPerSec = 1;
  EXPECT_EQ(primary->SetFormat(&bad), DSERR_INVALIDPARAM);
  bad = want;
  bad.wFormatTag = 2;
  EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
  ASSERT_EQ(primary->SetFormat(&want), DS_OK);
  // A count of 0 shows that the object is gone, so the format read from the next primary buffer
  // must have been kept by the device.
  EXPECT_EQ(primary->Release(), 0u);

  ASSERT_EQ(ds_->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  ASSERT_EQ(primary->GetFormat(&f, sizeof f, nullptr), DS_OK);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 44100u);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
  void* p1;
  DWORD n1;
  // Writing to the primary buffer directly is refused even at the priority level.
  EXPECT_EQ(primary->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The description asked for no frequency control and no 3D, so the frequency call and the
  // listener interface are both refused.
  EXPECT_EQ(primary->SetFrequency(44100), DSERR_CONTROLUNAVAIL);
  void* listener = nullptr;
  EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DListener8, &listener), DSERR_NOINTERFACE);
  primary->Release();
}

// One row of the table: the fields to put in a DSBUFFERDESC and the error they must bring.
// withFormat false passes a null format pointer, and what names the row in a failure message.
struct BadDescription {
  const char* what;
  DWORD size;
  DWORD flags;
  DWORD bytes;
  WAVEFORMATEX format;
  bool withFormat;
  GUID algorithm;
  HRESULT expected;
};

TEST_F(Buffers, DescriptionsAreChecked) {
  const WAVEFORMATEX mono = PcmFormat(1, 44100, 16);
  WAVEFORMATEX adpcm = mono;
  adpcm.wFormatTag = 2;
  WAVEFORMATEX six = PcmFormat(6, 44100, 16);
  WAVEFORMATEX deep = PcmFormat(1, 44100, 24);
  WAVEFORMATEX misaligned = mono;
  // One 16-bit channel takes 2 bytes a frame, so a block of 4 contradicts the other fields.
  misaligned.nBlockAlign = 4;
  WAVEFORMATEX slow = PcmFormat(1, 50, 16);
  // Sizes are chosen so that they do not cause the refusal by accident: the 24-bit row has 63
  // bytes, a multiple of its 3-byte frame. IID_IDirectSound serves as a GUID that names no 3D
  // algorithm.
  const BadDescription cases[] = {
      {"wrong size", 20, 0, 64, mono, true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"unknown flag", 36, 0x00000004, 64, mono, true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"no format", 36, 0, 64, mono, false, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"not PCM", 36, 0, 64, adpcm, true, DS3DALG_DEFAULT, DSERR_BADFORMAT},
      {"six channels", 36, 0, 64, six, true, DS3DALG_DEFAULT, DSERR_BADFORMAT},
      {"24 bits", 36, 0, 63, deep, true, DS3DALG_DEFAULT, DSERR_BADFORMAT},
      {"block alignment", 36, 0, 64, misaligned, true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"rate below range", 36, 0, 64, slow, true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"too small", 36, 0, 3, mono, true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"above the largest size", 36, 0, DSBSIZE_MAX + 1, mono, true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"3D stereo", 36, DSBCAPS_CTRL3D, 64, PcmFormat(2, 44100, 16), true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"3D with pan", 36, DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 64, mono, true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"3D unknown algorithm", 36, DSBCAPS_CTRL3D, 64, mono, true, IID_IDirectSound, DSERR_INVALIDPARAM},
      {"algorithm without 3D", 36, 0, 64, mono, true, DS3DALG_HRTF_FULL, DSERR_INVALIDPARAM},
      {"primary with bytes", 36, DSBCAPS_PRIMARYBUFFER, 64, mono, false, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"primary with format", 36, DSBCAPS_PRIMARYBUFFER, 0, mono, true, DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
      {"primary frequency", 36, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLFREQUENCY, 0, mono, false, DS3DALG_DEFAULT,
       DSERR_INVALIDPARAM},
  };
  for (const BadDescription& c : cases) {
    SCOPED_TRACE(c.what);
    DSBUFFERDESC d = {};
    d.dwSize = c.size;
    d.dwFlags = c.flags;
    d.dwBufferBytes = c.bytes;
    WAVEFORMATEX f = c.format;
    d.lpwfxFormat = c.withFormat ? &f : nullptr;
    d.guid3DAlgorithm = c.algorithm;
    // Starts as a non-null value that is never dereferenced, so the null check below proves that a
    // refused call clears the caller's pointer.
    IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(uintptr_t(1));
    EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), c.expected);
    EXPECT_EQ(b, nullptr);
  }
  DSBUFFERDESC d = {};
  d.dwSize = 36;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* b = nullptr;
  // A non-null outer object asks for aggregation, which is refused. The device pointer is passed
  // just to have one.
  EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, reinterpret_cast<IUnknown*>(ds_)), DSERR_NOAGGREGATION);
  EXPECT_EQ(ds_->CreateSoundBuffer(nullptr, &b, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds_->CreateSoundBuffer(&d, nullptr, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds_->SetCooperativeLevel(FakeWindow(), 9), DSERR_INVALIDPARAM);
}

TEST(Device, NeedsACooperativeLevelAndReleasesWhatIsLeft) {
  // Manual pumping is turned on before the device is made and turned off again once the test is
  // done with it.
  DSoundUseManualPump(true);
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  DSBUFFERDESC d = {};
  d.dwSize = 36;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer* b = nullptr;
  // Until a cooperative level is set, even a valid description is refused.
  EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
  IDirectSound3DListener* listener = nullptr;
  // The listener is available here because the primary buffer was made with DSBCAPS_CTRL3D.
  ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
  // Buffers and interfaces still held when the device goes are freed with it.
  WAVEFORMATEX f = PcmFormat(1, 8000, 8);
  DSBUFFERDESC s = {};
  s.dwSize = sizeof(DSBUFFERDESC);
  s.dwBufferBytes = 800;
  s.lpwfxFormat = &f;
  IDirectSoundBuffer* sound = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&s, &sound, nullptr), DS_OK);
  ASSERT_EQ(sound->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // The count reaches 0 although the primary buffer, the listener and a playing sound are still
  // held, so they do not keep the device alive. Their pointers must not be used or released after
  // this.
  EXPECT_EQ(ds->Release(), 0u);

  EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  // The first argument selects a device, and this GUID names none. ds still holds the old pointer,
  // so the null check shows that the failed call overwrote it.
  EXPECT_EQ(DirectSoundCreate8(&IID_IDirectSound8, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  DSoundUseManualPump(false);
}

// The refusals the audio engine's start-up must cope with, one call at a time.
TEST(Device, InjectedFaultsFailOneCallEach) {
  DSoundUseManualPump(true);
  IDirectSound8* ds = nullptr;
  // A fault is armed with a count before the call it should hit. With 1 the next create fails and
  // the one after it works; the steps below repeat this pattern for the other calls.
  DSoundTestFailNext(DSOUND_FAULT_CREATE, 1);
  EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DSERR_NODRIVER);
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  DSoundTestFailNext(DSOUND_FAULT_COOPERATIVE_LEVEL, 1);
  EXPECT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DSERR_GENERIC);
  ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  DSBUFFERDESC d = {};
  d.dwSize = 36;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer* b = nullptr;
  DSoundTestFailNext(DSOUND_FAULT_CREATE_BUFFER, 1);
  EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_GENERIC);
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
  WAVEFORMATEX f = PcmFormat(2, 44100, 16);
  DSoundTestFailNext(DSOUND_FAULT_SET_FORMAT, 1);
  EXPECT_EQ(b->SetFormat(&f), DSERR_GENERIC);
  EXPECT_EQ(b->SetFormat(&f), DS_OK);
  void* listener = nullptr;
  // Armed for two failures but used for one; clearing the faults drops the other, so the next
  // query succeeds.
  DSoundTestFailNext(DSOUND_FAULT_QUERY_3D, 2);
  EXPECT_EQ(b->QueryInterface(IID_IDirectSound3DListener, &listener), DSERR_NOINTERFACE);
  DSoundTestClearFaults();
  ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DListener, &listener), DS_OK);
  // The listener is released first, then its buffer, then the device.
  static_cast<IDirectSound3DListener*>(listener)->Release();
  b->Release();
  ds->Release();
  DSoundUseManualPump(false);
}

}  // namespace
