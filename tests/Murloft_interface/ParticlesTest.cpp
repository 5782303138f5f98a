// The game's particle system: the draws of its bursts and trails predicted from a second MT19937
// seeded like the world's generator, the burst counts, the trail's end, clearing, the game's kind
// mask and the ids handed to callers.
#include <cmath>
#include <random>
#include <vector>

#include "C3DTexture.h"
#include "CParticules.h"
#include "CRandom.h"
#include "InterfaceFixture.h"
#include "InterfaceProbe.h"

namespace {

// The particle list in order, for the tests.
class ObservedParticles : public CParticules {
 public:
  using CParticules::CParticules;
  // Copies the pointers out by walking the list's own cursor, so a test can index them and compare
  // order. The pointers are borrowed: an update that ends a particle, or a clear, leaves them
  // stale, which is why the tests fetch the list again after Update.
  std::vector<CParticuleBase*> List() {
    std::vector<CParticuleBase*> out;
    for (void* v = m_particles.GetFirst(); v; v = m_particles.GetNext())
      out.push_back(static_cast<CParticuleBase*>(v));
    return out;
  }
  // `from` is a position in the whole list, not among the sparks. New particles go to the end, so
  // a GetCount() taken before an update picks out what that update added.
  std::vector<CParticuleTarget*> Sparks(size_t from = 0) {
    std::vector<CParticuleTarget*> out;
    std::vector<CParticuleBase*> all = List();
    for (size_t i = from; i < all.size(); ++i) {
      if (auto* spark = dynamic_cast<CParticuleTarget*>(all[i])) out.push_back(spark);
    }
    return out;
  }
};

// The draws the Part's formulas make, from the reference generator.
struct Reference {
  explicit Reference(DWORD seed) : mt(seed) {}
  // One 32-bit draw over 2^32, so 0 is possible and 1 is not: 0x80000000 gives 0.5.
  double Unit() { return double(mt()) / 4294967296.0; }
  // Rounding to float can reach 1.0f: a draw of 0xFFFFFFFF does. Counts and quad choices therefore
  // use the double from Unit().
  float UnitF() { return float(Unit()); }
  // The factor is about 2 pi / 2^32, which spreads the draw over a full turn in radians:
  // 0x80000000 gives about 3.1416. The draw becomes a float before the product, and that rounding
  // is part of the prediction.
  float Angle() { return float(mt()) * 1.4629181e-9f; }
  // Each helper above takes exactly one draw from this state, so a test must call them in the same
  // order as the particle system draws.
  std::mt19937 mt;
};

constexpr float kPi = 3.14159265f;

class Particles : public InterfaceTest {
 protected:
  // The firework texture is registered too, so when the mask test finds it null the cause is the
  // kind mask and not an absent image.
  void SetUp() override {
    TextureBlocks::Add(u"firework.png");
    TextureBlocks::Add(u"star.png");
    TextureBlocks::Add(u"pulse.png");
  }
  void TearDown() override {
    // p is null in a test that builds its own system and after Restart. Where it exists it goes
    // before the base class tears down, because it was built on that world.
    if (p) {
      p->Unload();
      p.reset();
    }
    InterfaceTest::TearDown();
  }
  // A new world and system for the next case.
  void Restart() {
    // Afterwards p is empty and the old world is gone: call Make again before touching p, and keep
    // no pointer or reference from the earlier system.
    TearDown();
    SetUp();
  }
  // The system as the world makes it: mask 14, then Init with the game's quads.
  void Make(const std::string& settings = "",
            DWORD blend = kParticleStar | kParticleThrownStarBit | kParticlePulse) {
    InterfaceOptions o;
    o.gameSettings = settings;
    LoadWorld(o);
    p.reset(new ObservedParticles(wd));
    // The mask comes before Init because it decides which textures Init loads.
    p->SetKindMask(kGameParticleKinds);
    ASSERT_EQ(p->Init(kGameParticleCells, blend), RESULT_OK);
  }

  std::unique_ptr<ObservedParticles> p;
  const float origin[3] = {300.0f, 400.0f, 0.0f};
};

TEST_F(Particles, TheGameMaskLoadsOnlyTheStarAndPulseTexturesInTheBlendFormat) {
  struct Case {
    const char* settings;
    DWORD star, pulse;
  };
  // 210 is the format a texture gets while its blend setting is on, as it is by default, and 82
  // the format once it is off. The second and fourth rows differ in the spangle setting, yet the
  // star is 82 in both.
  const Case cases[] = {
      {"", 210, 210},
      {"[PARTICULES]\nBLEND_ONE_ON_STARS = 0\n", 82, 210},  // the spangle bit alone does not change the star
      {"[PARTICULES]\nBLEND_ONE_ON_PULSE = 0\n", 210, 82},
      {"[PARTICULES]\nBLEND_ONE_ON_STARS = 0\nBLEND_ONE_ON_SPANGLE = 0\nBLEND_ONE_ON_PULSE = 0\n", 82, 82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // This first Init, with no blend flags, only serves to get a world whose settings can be read.
    // The flags under test take effect in the second Init, after Unload has dropped the first
    // textures.
    Make(c.settings, 0);
    const DWORD blend = ReadParticleBlendFlags(wd->gameSettings);
    p->Unload();
    ASSERT_EQ(p->Init(kGameParticleCells, blend), RESULT_OK);
    EXPECT_EQ(p->GetTexture(kParticleTextureFirework), nullptr);
    ASSERT_NE(p->GetTexture(kParticleTextureStar), nullptr);
    ASSERT_NE(p->GetTexture(kParticleTexturePulse), nullptr);
    EXPECT_EQ(p->GetTexture(kParticleTextureStar)->GetFormat(), c.star);
    EXPECT_EQ(p->GetTexture(kParticleTexturePulse)->GetFormat(), c.pulse);
    // Kinds outside the mask give null and leave the count at 0, so a caller has to expect null
    // here.
    EXPECT_EQ(p->AddParticleKind1(origin, 0, 0, 0, 1.0f, 0xFFFFFFFF, nullptr), nullptr);
    EXPECT_EQ(p->AddParticleText(origin, u"text", 1, 10.0f, 10.0f, 0, 1.0f, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(p->GetCount(), 0u);
    Restart();
  }
}

TEST_F(Particles, InitFailsWithoutTheStarTexture) {
  LoadWorld();
  // Erased after LoadWorld and before Init, so that Init is the step that misses it. The game's
  // mask includes the star, which makes its texture required.
  TextureBlocks::Blocks().erase(u"star.png");
  CParticules system(wd);
  system.SetKindMask(kGameParticleKinds);
  EXPECT_EQ(system.Init(kGameParticleCells, 0), RESULT_FAIL);
  system.Unload();
}

TEST_F(Particles, SettingsAreReadWithTheirDefaultsAndCountsKeptInAByte) {
  Make();
  // These values belong to the system made above. After Restart the settings are probed again from
  // the new p.
  const ParticleBurstSettings& d = Probe(p.get()).GetBurstSettings();
  EXPECT_EQ(d.upMinCount, 30);
  EXPECT_EQ(d.upMaxCount, 60);
  EXPECT_FLOAT_EQ(d.upMinGravity, 0.5f);
  EXPECT_FLOAT_EQ(d.upMaxGravity, 0.8f);
  EXPECT_FLOAT_EQ(d.upMinVelocity, 5.0f);
  EXPECT_FLOAT_EQ(d.upMaxVelocity, 10.0f);
  EXPECT_EQ(d.aroundMinCount, 15);
  EXPECT_EQ(d.aroundMaxCount, 30);
  EXPECT_FLOAT_EQ(d.aroundMinVelocity, 3.0f);
  EXPECT_FLOAT_EQ(d.aroundMaxVelocity, 8.0f);
  Restart();
  Make("[PARTICULES]\nEXPLOSION_UP_MAX_COUNT = 300\nEXPLOSION_AROUND_MIN_VELOCITY = 1.5\n");
  // The low byte of 300 is 300 - 256 = 44.
  EXPECT_EQ(Probe(p.get()).GetBurstSettings().upMaxCount, 44) << "300 kept in a byte";
  EXPECT_FLOAT_EQ(Probe(p.get()).GetBurstSettings().aroundMinVelocity, 1.5f);
}

TEST_F(Particles, ExplosionUpDrawsInOrderAndEachSparkDrawsItsAngleLast) {
  Make();
  wd->frameFactor = 0.0;  // sparks stay where they are made
  // Both generators get the same seed right before the burst, so no draw made while loading the
  // world can shift the sequence.
  CRandom::Seed(wd, 4321);
  Reference r(4321);
  ASSERT_EQ(p->ExplosionUp(origin, kParticleTextureStar, 4, 2, 2.0f, 0x12345678, nullptr), RESULT_OK);

  // The count is the burst's first draw. The fraction is cut off, so the range is 30 to 59 and the
  // maximum of 60 is not reached.
  const int n = 30 + int(r.Unit() * 30.0);
  std::vector<CParticuleTarget*> sparks = p->Sparks();
  ASSERT_EQ(int(sparks.size()), n);
  std::vector<float> gravities;
  for (CParticuleTarget* s : sparks) {
    // The draws must stay in this order: gravity, dx, dy, speed, quad, life, angle. Giving each
    // its own statement fixes the order, which operands of a single expression would not. Gravity
    // has no getter in use here, so it is kept for the check after the first tick.
    const float gravity = 0.5f + r.UnitF() * 0.3f;
    const float dx = r.UnitF() - 0.5f;
    // Runs from -0.5 down to -1, so each spark starts with a negative vertical velocity.
    const float dy = -0.5f - r.UnitF() / 2.0f;
    const float speed = 5.0f + r.UnitF() * 5.0f;
    // k is 0, 1 or 2, which gives quads 4, 8 or 12 from the first quad of 4.
    const UINT k = UINT(3.0 * r.Unit());
    // Half to all of the life passed in: 1 to 2 for the 2.0 given here.
    const float life = (0.5f + r.UnitF() / 2.0f) * 2.0f;
    const float angle = r.Angle();
    EXPECT_FLOAT_EQ(s->GetVelocity()[0], speed * dx);
    EXPECT_FLOAT_EQ(s->GetVelocity()[1], speed * dy);
    EXPECT_EQ(s->GetVelocity()[2], 0.0f);
    EXPECT_EQ(s->GetQuad(), 4 + 4 * k);
    EXPECT_FLOAT_EQ(s->GetTotalLife(), life);
    EXPECT_FLOAT_EQ(s->GetStartAngle(), angle);
    EXPECT_EQ(s->GetColor(), 0xFFFFFFFFu) << "sparks are white whatever the colour given";
    EXPECT_EQ(s->GetTextureIndex(), kParticleTextureStar);
    EXPECT_EQ(s->GetPosition()[0], origin[0]);
    EXPECT_EQ(s->GetPosition()[1], origin[1]);
    gravities.push_back(gravity);
  }
  // Gravity shows in the first tick: 0.75 x gravity is added to the vertical velocity.
  std::vector<float> before;
  // Copied as numbers, because the update changes the velocities in place.
  for (CParticuleTarget* s : sparks) before.push_back(s->GetVelocity()[1]);
  wd->frameFactor = 1.0;
  p->Update();
  sparks = p->Sparks();
  ASSERT_EQ(sparks.size(), before.size());
  // A gravity of 0.6 adds 0.45. The addition is positive while the starting velocity is negative,
  // so it slows the rise.
  for (size_t i = 0; i < sparks.size(); ++i)
    EXPECT_FLOAT_EQ(sparks[i]->GetVelocity()[1], before[i] + 0.75f * gravities[i]);
}

TEST_F(Particles, ExplosionAroundDrawsInOrderWithoutGravity) {
  Make();
  wd->frameFactor = 0.0;
  CRandom::Seed(wd, 99);
  Reference r(99);
  ASSERT_EQ(p->ExplosionAround(origin, kParticleTextureStar, 8, 1, 1.5f, 0, nullptr), RESULT_OK);
  // 15 to 29 sparks, by the same rule as the upward burst.
  const int n = 15 + int(r.Unit() * 15.0);
  std::vector<CParticuleTarget*> sparks = p->Sparks();
  ASSERT_EQ(int(sparks.size()), n);
  for (CParticuleTarget* s : sparks) {
    // Both directions span -1 to 1, and no gravity is drawn before them: six draws a spark instead
    // of seven.
    const float dx = 2.0f * r.UnitF() - 1.0f;
    const float dy = 2.0f * r.UnitF() - 1.0f;
    const float speed = 3.0f + r.UnitF() * 5.0f;
    const UINT k = UINT(3.0 * r.Unit());
    const float life = (0.5f + r.UnitF() / 2.0f) * 1.5f;
    // This takes the spark's last draw, so it has to stay after life and inside the loop, or the
    // next spark's dx would be predicted from the wrong number.
    EXPECT_FLOAT_EQ(s->GetStartAngle(), r.Angle());
    EXPECT_FLOAT_EQ(s->GetVelocity()[0], speed * dx);
    EXPECT_FLOAT_EQ(s->GetVelocity()[1], speed * dy);
    EXPECT_EQ(s->GetQuad(), 8 + 4 * k);
    EXPECT_FLOAT_EQ(s->GetTotalLife(), life);
  }
  // Without gravity a tick must leave the velocity exactly as it was, hence the exact comparison
  // below.
  const float vy = sparks[0]->GetVelocity()[1];
  wd->frameFactor = 1.0;
  p->Update();
  EXPECT_EQ(p->Sparks()[0]->GetVelocity()[1], vy);
}

TEST_F(Particles, BurstCountsStayBelowTheirMaximumAndZeroCountsAddNothing) {
  Make();
  wd->frameFactor = 0.0;
  for (DWORD seed = 1; seed <= 200; ++seed) {
    CRandom::Seed(wd, seed);
    p->ExplosionUp(origin, 1, 0, 0, 1.0f, 0, nullptr);
    const UINT up = p->GetCount();
    EXPECT_GE(up, 30u);
    EXPECT_LE(up, 59u);
    // Cleared between the bursts, so the second count does not include the first.
    p->ClearAll();
    p->ExplosionAround(origin, 1, 0, 0, 1.0f, 0, nullptr);
    EXPECT_GE(p->GetCount(), 15u);
    EXPECT_LE(p->GetCount(), 29u);
    p->ClearAll();
  }
  Restart();
  Make(
      "[PARTICULES]\nEXPLOSION_UP_MIN_COUNT = 0\nEXPLOSION_UP_MAX_COUNT = 0\n"
      "EXPLOSION_AROUND_MIN_COUNT = 0\nEXPLOSION_AROUND_MAX_COUNT = 0\n");
  CRandom::Seed(wd, 5);
  Reference r(5);
  EXPECT_EQ(p->ExplosionUp(origin, 1, 0, 0, 1.0f, 0, nullptr), RESULT_OK);
  EXPECT_EQ(p->ExplosionAround(origin, 1, 0, 0, 1.0f, 0, nullptr), RESULT_OK);
  EXPECT_TRUE(p->IsIdle());
  // Each still drew its count.
  r.mt();
  r.mt();
  // The third number matches only if the two empty bursts used one draw each. Skipping the draw
  // for a zero count would shift whatever is drawn later.
  EXPECT_EQ(CRandom::Next(wd), r.mt());
}

TEST_F(Particles, ATrailDrawsItsShapeAndEndsOnItsEndPointWithOneBurst) {
  Make();
  CRandom::Seed(wd, 2024);
  Reference r(2024);
  const float start[3] = {100.0f, 100.0f, 0.0f};
  const float end[3] = {900.0f, 700.0f, 0.0f};
  // Long lives: nothing dies while the trail flies.
  ASSERT_EQ(p->AddTrail(start, end, kParticleTextureStar, 4, 0, 10.0f, 0xFF00FF00, nullptr), RESULT_OK);
  ASSERT_EQ(Probe(p.get()).GetTrails().size(), 1u);
  const ParticleTrail& trail = Probe(p.get()).GetTrails()[0];
  EXPECT_FLOAT_EQ(trail.emissionDistance, 1.0f + 4.0f * r.UnitF());
  EXPECT_FLOAT_EQ(trail.horizontalAmplitude, -150.0f - 50.0f * r.UnitF());
  // The sign is drawn before the size, so it needs its own statement. A draw of exactly 0.5 gives
  // -1.
  const float sign = r.Unit() > 0.5 ? 1.0f : -1.0f;
  EXPECT_FLOAT_EQ(trail.verticalAmplitude, sign * (50.0f + 50.0f * r.UnitF()));
  EXPECT_EQ(trail.progress, 0.0f);
  // Starting from the end point puts the last emission hundreds of units from the first step, far
  // beyond an emission distance of at most 5, so that step emits at once.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(trail.lastEmission[i], end[i]);
  EXPECT_FALSE(p->HasNoTrails());

  // The first step emits a spark on the path at t = 0.025 (far from the end point it starts at).
  p->Update();
  std::vector<CParticuleTarget*> sparks = p->Sparks();
  ASSERT_EQ(sparks.size(), 1u);
  // The straight line gives (120, 115) here. The sines, about 0.156 and 0.309, then move x by -23
  // to -31 and y by 15 to 31 either way.
  const float t = 0.025f;
  const float expectedX =
      100.0f + t * 800.0f + Probe(p.get()).GetTrails()[0].horizontalAmplitude * std::sin(2.0f * kPi * t);
  const float expectedY =
      100.0f + t * 600.0f + Probe(p.get()).GetTrails()[0].verticalAmplitude * std::sin(4.0f * kPi * t);
  // The spark has moved one tick already.
  EXPECT_NEAR(sparks[0]->GetPosition()[0] - sparks[0]->GetVelocity()[0], expectedX, 1e-3);
  EXPECT_NEAR(sparks[0]->GetPosition()[1] - sparks[0]->GetVelocity()[1], expectedY, 1e-3);

  // The flight ends when t reaches 1, counted in f32 steps of 0.025.
  int steps = 1;
  // Repeats the float additions instead of assuming 40 steps, since rounding may leave the sum
  // just short of 1.
  for (float progress = 0.025f; progress < 1.0f; progress = std::fmin(1.0f, progress + 0.025f)) ++steps;
  // One update is done and the last is kept for below, so this loop makes steps - 2 of them.
  for (int i = 1; i < steps - 1; ++i) {
    p->Update();
    ASSERT_FALSE(p->HasNoTrails()) << "update " << i + 1;
  }
  const size_t before = p->GetCount();
  p->Update();
  EXPECT_TRUE(p->HasNoTrails());
  std::vector<CParticuleTarget*> last = p->Sparks(before);
  // One spark of the trail and one burst, all at the end point.
  ASSERT_GE(last.size(), 16u);
  // One spark of the trail plus a burst of 15 to 29 makes 16 to 30.
  EXPECT_LE(last.size(), 30u);
  for (CParticuleTarget* s : last) {
    EXPECT_NEAR(s->GetPosition()[0] - s->GetVelocity()[0], 900.0f, 1e-3);
    EXPECT_NEAR(s->GetPosition()[1] - s->GetVelocity()[1], 700.0f, 1e-3);
  }
  // The trail is gone but its sparks live on, so having no trails is not the same as being idle.
  EXPECT_FALSE(p->IsIdle());
  p->ClearAll();
  EXPECT_TRUE(p->IsIdle());
}

TEST_F(Particles, ClearKindsDropsEveryTrailButKeepsTheSparks) {
  Make();
  wd->frameFactor = 0.0;
  const ParticleId pulse =
      p->EmitKind4(origin, kParticleTexturePulse, 1, 3, 2.0f, false, 0xFF0000FF, nullptr);
  ASSERT_NE(pulse, kNoParticle);
  p->ExplosionAround(origin, kParticleTextureStar, 0, 0, 1.0f, 0, nullptr);
  // Takes off the pulse, leaving the burst's sparks alone.
  const UINT sparks = p->GetCount() - 1;
  // This trail uses the star texture, and the clear below names only the pulse: the trail goes all
  // the same.
  p->AddTrail(origin, origin, kParticleTextureStar, 0, 0, 1.0f, 0, nullptr);
  p->ClearKinds(kParticlePulse);
  EXPECT_FALSE(p->IsLive(pulse));
  EXPECT_EQ(p->GetCount(), sparks);
  EXPECT_TRUE(p->HasNoTrails());
  p->ClearAll();
  EXPECT_TRUE(p->IsIdle());
}

TEST_F(Particles, IdsNameTheirParticleUntilItEnds) {
  Make();
  const float there[3] = {5.0f, 6.0f, 7.0f};
  const ParticleId star = p->EmitKind2(origin, kParticleTextureStar, 2, 0, 1.0f, 0xFF336699, nullptr);
  const ParticleId pulse = p->EmitKind4(origin, kParticleTexturePulse, 3, 0, 1.0f, true, 0xFF336699, nullptr);
  ASSERT_NE(star, kNoParticle);
  ASSERT_NE(pulse, kNoParticle);
  EXPECT_NE(star, pulse);
  std::vector<CParticuleBase*> list = p->List();
  ASSERT_EQ(list.size(), 2u);
  // The top byte is masked off so that only the colour itself is compared.
  EXPECT_EQ(list[0]->GetColor() & 0xFFFFFF, 0x336699u) << "a spinning star keeps its colour";
  EXPECT_EQ(list[1]->GetColor() & 0xFFFFFF, 0xFFFFFFu) << "a pulse is white";
  p->SetParticlePosition(star, there);
  EXPECT_EQ(list[0]->GetPosition()[2], 7.0f);

  // The star's second ends; the pulse loops on.
  wd->frameFactor = 40.0;
  p->Update();
  EXPECT_FALSE(p->IsLive(star));
  EXPECT_TRUE(p->IsLive(pulse));
  // Moving an ended particle must do nothing; callers may hold an id longer than its particle
  // lives.
  p->SetParticlePosition(star, origin);
  EXPECT_EQ(p->Remove(star), RESULT_FAIL);

  // A new particle may take the freed memory and slot: the old id still names nothing.
  wd->frameFactor = 0.0;
  const ParticleId next = p->EmitKind2(origin, kParticleTextureStar, 2, 0, 1.0f, 0xFFFFFFFF, nullptr);
  ASSERT_NE(next, kNoParticle);
  EXPECT_NE(next, star);
  EXPECT_EQ(p->Remove(star), RESULT_FAIL);
  EXPECT_TRUE(p->IsLive(next));
  EXPECT_EQ(p->Remove(pulse), RESULT_OK);
  EXPECT_FALSE(p->IsLive(pulse));
  EXPECT_EQ(p->Remove(pulse), RESULT_FAIL);
  EXPECT_EQ(p->Remove(kNoParticle), RESULT_FAIL);
  EXPECT_EQ(p->GetCount(), 1u);

  p->ClearAll();
  EXPECT_FALSE(p->IsLive(next));
  // A kind the mask leaves out gives no id.
  p->SetKindMask(kParticlePulse | kParticleThrownStarBit);
  EXPECT_EQ(p->EmitKind2(origin, kParticleTextureStar, 2, 0, 1.0f, 0, nullptr), kNoParticle);
  const ParticleId kept = p->EmitKind4(origin, kParticleTexturePulse, 3, 0, 1.0f, false, 0, nullptr);
  // Unload ends the ids as well, and IsLive may still be asked afterwards. TearDown unloads p a
  // second time, so Unload has to bear repeating.
  EXPECT_EQ(p->Unload(), RESULT_OK);
  EXPECT_FALSE(p->IsLive(kept));
}

}  // namespace
