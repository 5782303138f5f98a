/*
 * Checks how 3D settings change the sound, by mixing a constant signal and comparing the left and
 * right samples with computed gains. The fixture adds a listener and 3D sources to the manually
 * pumped device; a test changes settings, then restarts the buffer and mixes a single frame to see
 * their effect. Pitch is measured differently, by how far the play cursor advances over many mixed
 * frames. Other tests cover deferred settings, rejected values and whole parameter records.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PumpedDevice.h"

namespace {

constexpr int16_t kLevel = 16000;

// Holds the listener and the source interfaces. They are released before the base tear-down, which
// releases the buffers and the device they came from.
class Spatial : public PumpedDevice {
 protected:
  void SetUp() override {
    PumpedDevice::SetUp();
    // The audio engine's start-up: a 3D primary buffer gives the listener and is released again.
    DSBUFFERDESC d = {};
    d.dwSize = DSBUFFERDESC_SIZE32;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void**>(&listener_)), DS_OK);
    // The listener interface holds the one reference left, so the primary buffer stays alive until
    // the listener is released.
    EXPECT_EQ(primary->Release(), 1u);
  }
  void TearDown() override {
    for (IUnknown* i : interfaces_) i->Release();
    // Null when set-up stopped before the listener was obtained.
    if (listener_) listener_->Release();
    PumpedDevice::TearDown();
  }

  // A mono 3D buffer of a constant level, long enough for every check.
  IDirectSound3DBuffer* MakeSource(IDirectSoundBuffer** buffer, const std::vector<int16_t>& samples = {}) {
    // An empty list selects the default, 4410 samples or a tenth of a second at 44100 Hz.
    std::vector<int16_t> s = samples.empty() ? std::vector<int16_t>(4410, kLevel) : samples;
    *buffer = Make(PcmFormat(1, 44100, 16), Bytes16(s),
                   DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY, DS3DALG_HRTF_FULL);
    IDirectSound3DBuffer* source = nullptr;
    EXPECT_EQ((*buffer)->QueryInterface(IID_IDirectSound3DBuffer8, reinterpret_cast<void**>(&source)), DS_OK);
    // Only the 3D interface is recorded here; the buffer itself is already on the base fixture's
    // list.
    if (source) interfaces_.push_back(source);
    return source;
  }

  // Restarts the buffer and answers the first mixed frame.
  std::pair<int, int> FirstFrame(IDirectSoundBuffer* b) {
    // Rewinding makes each call independent of the one before, and the expected level must be
    // there from the very first frame.
    EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Mix(1);
    b->Stop();
    return {out[0], out[1]};
  }

  IDirectSound3DListener* listener_ = nullptr;
  std::vector<IUnknown*> interfaces_;
};

// One setting of the distance law and the linear gain expected on both channels.
struct DistanceCase {
  float distance;
  float minDistance;
  float maxDistance;
  float rolloff;
  double gain;
};

// Full level within the minimum distance, then (min / distance)^rolloff up to the maximum.
TEST_F(Spatial, DistanceAttenuationFollowsTheMinimumDistanceLaw) {
  IDirectSoundBuffer* b;
  IDirectSound3DBuffer* source = MakeSource(&b);
  // Distance 10 with maximum 4 is held at 4 and gives 1/4. Distance 10 with minimum 5 gives 5/10.
  // Rolloff 2 at distance 2 squares the half to 0.25, rolloff 0.5 at distance 3 takes the root of
  // 1/3, and rolloff 0 leaves full level even at 100.
  const DistanceCase cases[] = {
      {0.5f, 1, 1e9f, 1, 1.0},  {1, 1, 1e9f, 1, 1.0},   {2, 1, 1e9f, 1, 0.5},    {4, 1, 1e9f, 1, 0.25},
      {10, 1, 1e9f, 1, 0.1},    {10, 5, 1e9f, 1, 0.5},  {10, 1, 4, 1, 0.25},     {2, 1, 1e9f, 2, 0.25},
      {100, 1, 1e9f, 0, 1.0},   {3, 1, 1e9f, 0.5, 1 / std::sqrt(3.0)},
  };
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << " min " << c.minDistance << " max "
                                    << c.maxDistance << " rolloff " << c.rolloff);
    // Source and listener carry over from case to case, so each case sets all four values.
    ASSERT_EQ(listener_->SetRolloffFactor(c.rolloff, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(source->SetMinDistance(c.minDistance, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(source->SetMaxDistance(c.maxDistance, DS3D_IMMEDIATE), DS_OK);
    // Straight ahead of the listener, so that the balance stays even and only the distance counts.
    ASSERT_EQ(source->SetPosition(0, 0, c.distance, DS3D_IMMEDIATE), DS_OK);
    std::pair<int, int> f = FirstFrame(b);
    EXPECT_NEAR(f.first, kLevel * c.gain, 1);
    EXPECT_NEAR(f.second, kLevel * c.gain, 1);
  }
}

struct PanCase {
  float x, y, z;
  double left;
  double right;
};

// The side a source lies on keeps its level; the far side loses up to 20 dB.
TEST_F(Spatial, PositionRelativeToTheHeadGivesTheBalance) {
  IDirectSoundBuffer* b;
  IDirectSound3DBuffer* source = MakeSource(&b);
  ASSERT_EQ(source->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE), DS_OK);
  // All positions below lie well within 100, so distance does not lower the level and only the
  // balance changes.
  ASSERT_EQ(source->SetMinDistance(100, DS3D_IMMEDIATE), DS_OK);
  // At 45 degrees the sideways part of the direction is 0.707, so the far side loses 0.707 of the
  // 20 dB, about 14 dB. That is a gain of about 0.196, or 3140 of 16000.
  const double diagonal = std::pow(10.0, -std::sqrt(0.5));
  // Only the direction matters: (-3,0,3) mirrors (1,0,1) despite its greater length. Behind and
  // above are balanced like the front, and a source exactly at the head, which has no direction,
  // must be balanced too.
  const PanCase cases[] = {
      {0, 0, 1, 1, 1},          {0, 0, -1, 1, 1},         {1, 0, 0, 0.1, 1},  {-1, 0, 0, 1, 0.1},
      {1, 0, 1, diagonal, 1},   {-3, 0, 3, 1, diagonal},  {0, 5, 0, 1, 1},    {0, 0, 0, 1, 1},
  };
  for (const PanCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
    ASSERT_EQ(source->SetPosition(c.x, c.y, c.z, DS3D_IMMEDIATE), DS_OK);
    std::pair<int, int> f = FirstFrame(b);
    EXPECT_NEAR(f.first, kLevel * c.left, 1);
    EXPECT_NEAR(f.second, kLevel * c.right, 1);
  }
  // With 3D processing disabled the position no longer matters.
  ASSERT_EQ(source->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
  // The same position lowered the left side to 0.1 in the cases above.
  ASSERT_EQ(source->SetPosition(1, 0, 0, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(FirstFrame(b), std::make_pair(int(kLevel), int(kLevel)));
}

// In normal mode the listener's position and orientation place the source: facing +x, a source
// towards -z is on the right.
TEST_F(Spatial, ListenerPositionAndOrientationPlaceTheSource) {
  IDirectSoundBuffer* b;
  IDirectSound3DBuffer* source = MakeSource(&b);
  ASSERT_EQ(source->SetMinDistance(100, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(listener_->SetPosition(10, 0, 0, DS3D_IMMEDIATE), DS_OK);
  // Front is +x and top is +y, which makes the right-hand direction -z. The source is 4 units that
  // way from the listener at x = 10, so it lies fully to the right.
  ASSERT_EQ(listener_->SetOrientation(1, 0, 0, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(source->SetPosition(10, 0, -4, DS3D_IMMEDIATE), DS_OK);
  std::pair<int, int> f = FirstFrame(b);
  EXPECT_NEAR(f.first, kLevel * 0.1, 1);
  EXPECT_EQ(f.second, kLevel);
  // Now 10 units along the front direction, so both sides are equal.
  ASSERT_EQ(source->SetPosition(20, 0, 0, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(FirstFrame(b), std::make_pair(int(kLevel), int(kLevel)));
  // An orientation given with a top not square to the front is straightened, not refused.
  ASSERT_EQ(listener_->SetOrientation(1, 0, 0, 1, 1, 0, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(source->SetPosition(10, 0, 4, DS3D_IMMEDIATE), DS_OK);
  f = FirstFrame(b);
  EXPECT_EQ(f.first, kLevel);
  EXPECT_NEAR(f.second, kLevel * 0.1, 1);
}

// Getters report a deferred value at once, while the mix keeps the old one until the listener
// commits.
TEST_F(Spatial, DeferredSettingsWaitForTheCommit) {
  IDirectSoundBuffer* b;
  IDirectSound3DBuffer* source = MakeSource(&b);
  ASSERT_EQ(source->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(source->SetPosition(-1, 0, 0, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(listener_->SetRolloffFactor(2, DS3D_DEFERRED), DS_OK);
  D3DVECTOR p = {};
  ASSERT_EQ(source->GetPosition(&p), DS_OK);
  EXPECT_EQ(p.x, -1);
  // The mix still has the source at the listener's own position, hence the even balance.
  EXPECT_EQ(FirstFrame(b), std::make_pair(int(kLevel), int(kLevel)));
  // One commit on the listener also applies what was deferred on the source.
  ASSERT_EQ(listener_->CommitDeferredSettings(), DS_OK);
  std::pair<int, int> f = FirstFrame(b);
  // The source is at distance 1, equal to the default minimum, so the new rolloff of 2 does not
  // lower the level yet.
  EXPECT_EQ(f.first, kLevel);
  EXPECT_NEAR(f.second, kLevel * 0.1, 1);
  // An immediate change of one value leaves other deferred ones waiting.
  ASSERT_EQ(source->SetMinDistance(0.5f, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(source->SetPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
  // Distance 1 is still within the active minimum of 1. Had the deferred 0.5 been applied as well,
  // the level would have dropped.
  EXPECT_EQ(FirstFrame(b), std::make_pair(int(kLevel), int(kLevel)));
  ASSERT_EQ(listener_->CommitDeferredSettings(), DS_OK);
  f = FirstFrame(b);
  // (0.5 / 1)^2 = 0.25, which also shows that the rolloff of 2 from the first commit is in force.
  EXPECT_NEAR(f.first, kLevel * 0.25, 1);
}

// Doppler: a source moving away plays lower, a listener closing in hears it higher; the engine's
// Doppler factor of 0 turns it off.
TEST_F(Spatial, DopplerShiftsThePitch) {
  IDirectSoundBuffer* b;
  // The fastest case uses about 11111 source samples for 10000 mixed frames, so a second of sound
  // cannot run out.
  IDirectSound3DBuffer* source = MakeSource(&b, std::vector<int16_t>(44100, 1000));
  ASSERT_EQ(source->SetPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
  // Speeds are along +z. The source sits at z = 1, so a positive source speed moves it away and a
  // positive listener speed brings the listener closer.
  struct Case {
    float sourceSpeed;
    float listenerSpeed;
    float doppler;
    double pitch;
  };
  // Speed of sound in metres per second. A source leaving at a tenth of it plays at 1/1.1 = 0.909,
  // one approaching at 1/0.9 = 1.111. A Doppler factor of 2 doubles the speed in the sum, giving
  // 1/1.2 = 0.833.
  const double c = 343.3;
  for (Case k : {Case{34.33f, 0, 1, c / (c + 34.33)}, Case{-34.33f, 0, 1, c / (c - 34.33)},
                 Case{0, 34.33f, 1, (c + 34.33) / c}, Case{34.33f, 0, 2, c / (c + 68.66)},
                 Case{34.33f, 34.33f, 0, 1.0}}) {
    SCOPED_TRACE(testing::Message() << k.sourceSpeed << " " << k.listenerSpeed << " " << k.doppler);
    ASSERT_EQ(source->SetVelocity(0, 0, k.sourceSpeed, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(listener_->SetVelocity(0, 0, k.listenerSpeed, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(listener_->SetDopplerFactor(k.doppler, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    Mix(10000);
    // The cursor counts bytes, two per mono sample, so half of it is the number of source samples
    // used. At 0.909 that is about 9091.
    EXPECT_NEAR(PlayCursor(b) / 2.0, 10000 * k.pitch, 2);
    b->Stop();
  }
}

TEST_F(Spatial, ParametersAreChecked) {
  IDirectSoundBuffer* b;
  IDirectSound3DBuffer* source = MakeSource(&b);
  DS3DBUFFER p = {};
  // Refused because dwSize is still 0; the caller must fill it in even for reading.
  EXPECT_EQ(source->GetAllParameters(&p), DSERR_INVALIDPARAM);
  p.dwSize = sizeof(DS3DBUFFER);
  ASSERT_EQ(source->GetAllParameters(&p), DS_OK);
  EXPECT_EQ(p.flMinDistance, DS3D_DEFAULTMINDISTANCE);
  EXPECT_EQ(p.flMaxDistance, DS3D_DEFAULTMAXDISTANCE);
  EXPECT_EQ(p.dwInsideConeAngle, DWORD(DS3D_DEFAULTCONEANGLE));
  EXPECT_EQ(p.dwMode, DWORD(DS3DMODE_NORMAL));
  // Each bad record starts as a copy of the valid one, so only the changed field can be the cause
  // of the refusal.
  DS3DBUFFER bad = p;
  bad.dwSize = 60;
  EXPECT_EQ(source->SetAllParameters(&bad, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  bad = p;
  bad.dwOutsideConeAngle = 361;
  EXPECT_EQ(source->SetAllParameters(&bad, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(source->SetMinDistance(0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(source->SetMaxDistance(-1, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(source->SetMode(3, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(source->SetPosition(NAN, 0, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  // The last argument is neither the immediate nor the deferred flag.
  EXPECT_EQ(source->SetPosition(0, 0, 0, 2), DSERR_INVALIDPARAM);
  // A start value that is no mode shows that GetMode wrote the answer, and the answer shows that
  // the refused SetMode changed nothing.
  DWORD mode = 9;
  ASSERT_EQ(source->GetMode(&mode), DS_OK);
  EXPECT_EQ(mode, DWORD(DS3DMODE_NORMAL));

  EXPECT_EQ(listener_->SetRolloffFactor(10.5f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener_->SetDopplerFactor(-1, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener_->SetDistanceFactor(0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  // A top parallel to the front leaves no sideways direction, and a front of length zero gives no
  // direction at all. Unlike a merely slanted top, neither can be straightened.
  EXPECT_EQ(listener_->SetOrientation(0, 0, 1, 0, 0, 2, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener_->SetOrientation(0, 0, 0, 0, 1, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener_->SetVelocity(INFINITY, 0, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  D3DVECTOR front, top;
  ASSERT_EQ(listener_->GetOrientation(&front, &top), DS_OK);
  // The refused orientations left the default in place: front +z, top +y.
  EXPECT_EQ(front.z, 1);
  EXPECT_EQ(top.y, 1);
  EXPECT_EQ(listener_->GetOrientation(&front, nullptr), DSERR_INVALIDPARAM);
}

// The engine's listener set-up: read the record, turn rolloff and Doppler off, write it back.
// Without rolloff a far source plays at full level.
TEST_F(Spatial, ListenerRecordRoundTrips) {
  DS3DLISTENER l = {};
  l.dwSize = 64;
  ASSERT_EQ(listener_->GetAllParameters(&l), DS_OK);
  EXPECT_EQ(l.flDistanceFactor, DS3D_DEFAULTDISTANCEFACTOR);
  EXPECT_EQ(l.flRolloffFactor, DS3D_DEFAULTROLLOFFFACTOR);
  EXPECT_EQ(l.flDopplerFactor, DS3D_DEFAULTDOPPLERFACTOR);
  l.flRolloffFactor = 0;
  l.flDopplerFactor = 0;
  ASSERT_EQ(listener_->SetAllParameters(&l, DS3D_IMMEDIATE), DS_OK);
  // Starts away from 0, so that the 0 below must come from the getter.
  D3DVALUE v = 1;
  ASSERT_EQ(listener_->GetRolloffFactor(&v), DS_OK);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(listener_->GetDopplerFactor(&v), DS_OK);
  EXPECT_EQ(v, 0);

  IDirectSoundBuffer* b;
  IDirectSound3DBuffer* source = MakeSource(&b);
  DS3DBUFFER p = {};
  p.dwSize = 64;
  ASSERT_EQ(source->GetAllParameters(&p), DS_OK);
  p.dwMode = DS3DMODE_HEADRELATIVE;
  // With the default rolloff, distance 1000 would leave a thousandth of the level.
  p.vPosition = D3DVECTOR{0, 0, 1000};
  ASSERT_EQ(source->SetAllParameters(&p, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(FirstFrame(b), std::make_pair(int(kLevel), int(kLevel)));
  // A record size too small for the structure is refused for reading and writing alike.
  l.dwSize = 12;
  EXPECT_EQ(listener_->GetAllParameters(&l), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener_->SetAllParameters(&l, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

}  // namespace
