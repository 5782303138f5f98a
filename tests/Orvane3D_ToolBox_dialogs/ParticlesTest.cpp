/*
 * Checks a particle manager through its public calls: building the shared quad mesh with its
 * textures, adding particles, stepping time, drawing and removing. The fixture registers three
 * texture blocks and a cell table but leaves Create to the tests, which may change the mask or the
 * cells before it. Adding a particle already runs one update on it, so after n calls of Update a
 * particle is n + 1 frames old, and the expected numbers are worked out that way. Drawn texts
 * reach a global list through a callback, while sprites are read back from the mesh and from the
 * renderer's call record.
 */
#include <cmath>
#include <string>
#include <vector>

#include "C3DObject.h"
#include "CParticulesBase.h"
#include "DialogsFixture.h"

namespace {

constexpr float kPi = 3.14159265f;

// Particle textures come from blocks in the program.
class TestParticles : public CParticulesBase {
 public:
  using CParticulesBase::CParticulesBase;

 protected:
  // Kind 1 makes Create look its textures up among the registered blocks, so SetUp has to add
  // those before any test calls Create.
  DWORD GetTextureSourceKind() override { return 1; }
};

// One call of the text callback. The string is copied, so it can be compared after the particle
// and its buffer are gone; data is the pointer as it was handed over.
struct DrawnText {
  float x, y;
  DWORD color;
  float width, height;
  WORD alignment;
  std::u16string text;
  void* data;
};
// Global because the callback is a plain function with no access to the fixture. SetUp empties it
// so that one test's texts do not count in the next.
std::vector<DrawnText> g_texts;

void RecordText(const float* position, DWORD color, const float* scale, WORD flags, const WCHAR* text, void* data) {
  g_texts.push_back(DrawnText{position[0], position[1], color, scale[0], scale[1], flags, text, data});
}

class Particles : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // The three sizes differ so that a texture's width tells which block it was made from.
    TextureBlocks::Add(u"firework.png", 8);
    TextureBlocks::Add(u"star.png", 16);
    TextureBlocks::Add(u"pulse.png", 32);
    // Each quad gets its own size and the cells repeat 0 to 4: quad 7 has size 17 and cell 2.
    for (UINT i = 0; i < kParticleQuads; ++i) cells[i] = ParticleCell{10.0f + float(i), INT(i % 5)};
    g_texts.clear();
    p.SetTextCallback(&RecordText);
    // The manager's own address serves as a recognisable value that must come back unchanged in
    // DrawnText::data.
    p.SetTextCallbackData(&p);
  }
  void TearDown() override {
    // The manager lets go of its mesh and textures before the base fixture ends. A test may have
    // unloaded already, so a second Unload has to be harmless.
    p.Unload();
    DialogsTest::TearDown();
  }

  // Each turn advances time by Dt(). Nine turns after an add make ten frames, thus 1 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) p.Update();
  }

  // The frame time the manager counts with, 3 ticks of 1/30 s.
  float Dt() const { return float(wd->frameFactor) * 0.033333335f; }

  TestParticles p{t.data};
  ParticleCell cells[kParticleQuads];
  const float origin[3] = {100.0f, 200.0f, 0.0f};
};

// ---- the shared mesh and its textures ----

TEST_F(Particles, CreateBuildsTwentyQuadsOfTheirCells) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  C3DObject* mesh = p.GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetKindFlags() & 0x10, 0x10u);
  EXPECT_EQ(mesh->GetGroupCount(), kParticleQuads);
  // Each row is u and v of vertex 0, then u and v of vertex 3. Cell 0 is the whole texture; cells
  // 1 to 4 are its quarters, with u running first and v second.
  const float expected[5][4] = {{0, 0, 1, 1}, {0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1},
                                {0.5f, 0.5f, 1, 1}};
  for (UINT q = 0; q < kParticleQuads; ++q) {
    INT first, count, firstIndex, indexCount, primitives, type, cull, id;
    mesh->GetGroup(q, &first, &count, &firstIndex, &indexCount, &primitives, &type, &cull, &id);
    // Quads lie one after another with four vertices each, so quad 7 starts at vertex 28.
    EXPECT_EQ(first, INT(4 * q));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(primitives, 2);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(cull, 1);
    // Quads are centred on the origin: size 17 puts vertex 0 at -8.5 and vertex 3 at 8.5 on both
    // axes.
    const float half = cells[q].size / 2.0f;
    const float* c = expected[q % 5];
    Vector3 pos;
    Vector2 uv;
    mesh->GetPosition(&pos, 4 * q);
    mesh->GetTexCoord(&uv, 4 * q);
    EXPECT_FLOAT_EQ(pos.x, -half);
    EXPECT_FLOAT_EQ(pos.y, -half);
    EXPECT_FLOAT_EQ(uv.x, c[0]);
    EXPECT_FLOAT_EQ(uv.y, c[1]);
    mesh->GetPosition(&pos, 4 * q + 3);
    mesh->GetTexCoord(&uv, 4 * q + 3);
    EXPECT_FLOAT_EQ(pos.x, half);
    EXPECT_FLOAT_EQ(pos.y, half);
    EXPECT_FLOAT_EQ(uv.x, c[2]);
    EXPECT_FLOAT_EQ(uv.y, c[3]);
  }
}

TEST_F(Particles, AnUnknownCellLeavesItsQuadUnset) {
  // Known cells run from 0 to 4. With 7, Create still succeeds but quad 3, vertices 12 to 15,
  // keeps zero positions instead of -20 and 20.
  cells[3] = ParticleCell{40.0f, 7};
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  Vector3 pos;
  p.GetMesh()->GetPosition(&pos, 12);
  EXPECT_FLOAT_EQ(pos.x, 0.0f);
  p.GetMesh()->GetPosition(&pos, 15);
  EXPECT_FLOAT_EQ(pos.x, 0.0f);
}

TEST_F(Particles, TheGamesKindMaskLoadsOnlyStarAndPulse) {
  // 14 is 8 + 4 + 2, so bit 1 is off. The firework block is not even asked for, and adding a flash
  // or a text returns nullptr without raising the count.
  p.SetKindMask(14);
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  EXPECT_EQ(TextureBlocks::Asked(), (std::vector<std::u16string>{u"star.png", u"pulse.png"}));
  EXPECT_EQ(p.GetTexture(kParticleTextureFirework), nullptr);
  ASSERT_NE(p.GetTexture(kParticleTextureStar), nullptr);
  EXPECT_EQ(p.GetTexture(kParticleTextureStar)->GetWidth(), 16);
  EXPECT_EQ(p.GetTexture(kParticleTexturePulse)->GetWidth(), 32);
  EXPECT_EQ(p.AddParticleKind1(origin, 0, 0, 0, 1.0f, 0xFFFFFFFF, nullptr), nullptr);
  EXPECT_EQ(p.AddParticleText(origin, u"+10", 1, 20, 30, 3, 1.0f, 0xFFFFFFFF), nullptr);
  EXPECT_NE(p.AddParticleKind2(origin, 1, 0, 0, 1.0f, 0xFFFFFFFF, nullptr), nullptr);
  EXPECT_EQ(p.GetCount(), 1u);
}

TEST_F(Particles, BlendFlagsPickTheBlendedFormatPerTexture) {
  // The flags are one bit per texture: 1 is the firework and 4 the pulse. Bit 2 is clear, so the
  // star keeps the other format.
  ASSERT_EQ(p.Create(cells, 1 | 4), RESULT_OK);
  EXPECT_EQ(p.GetTexture(kParticleTextureFirework)->GetFormat(), 210u);
  EXPECT_EQ(p.GetTexture(kParticleTextureStar)->GetFormat(), 82u);
  EXPECT_EQ(p.GetTexture(kParticleTexturePulse)->GetFormat(), 210u);
  EXPECT_EQ(p.GetTexture(kParticleTextureStar)->GetFlags() & 1, 1u);
}

TEST_F(Particles, AMissingTextureFailsCreateAndNamesTheFile) {
  // The first two textures are still found, so Create has to fail on the last one and name exactly
  // that file.
  TextureBlocks::Blocks().erase(u"pulse.png");
  EXPECT_EQ(p.Create(cells, 0), RESULT_FAIL);
  EXPECT_EQ(Text(wd->errorText), u"Missing file: pulse.png");
}

TEST_F(Particles, UnloadGivesBackTheMeshAndTextures) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  p.AddParticleKind4(origin, 2, 1, 0, 1.0f, false, 0xFFFFFFFF, nullptr);
  // Drawing first puts a texture on one of the mesh's groups, so Unload must also drop what the
  // mesh holds for the live counts to reach 0.
  p.Render();
  EXPECT_EQ(r->Live(TEST_TEXTURE), 3);
  EXPECT_EQ(p.Unload(), RESULT_OK);
  EXPECT_EQ(p.GetCount(), 0u);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
  EXPECT_EQ(r->Live(TEST_OBJECT), 0);
  EXPECT_EQ(p.GetMesh(), nullptr);
}

// ---- fade curves ----

TEST(ParticleFadeCurves, FollowTheirTable) {
  struct Case {
    DWORD mode;
    float t;
    float alpha;
  };
  // Curve 0 rises as 27t³, holds 1, then falls as 1 - 27(t - 0.66)³: t = 0.2 gives 27 x 0.008 =
  // 0.216, and t = 0.8 gives 1 - 27 x 0.14³ = 0.926. The others have the same shape with other
  // bends and factors, except that curve 3 turns at 0.5 without a flat middle.
  const Case cases[] = {
      {0, 0.0f, 0.0f},   {0, 0.2f, 27.0f * 0.008f}, {0, 0.5f, 1.0f}, {0, 0.8f, 1.0f - 27.0f * 0.002744f},
      {0, 1.0f, 0.0f},   {1, 0.1f, 0.125f},         {1, 0.5f, 1.0f}, {1, 0.85f, 0.875f},
      {1, 1.0f, 0.0f},   {2, 0.05f, 0.125f},        {2, 0.3f, 1.0f}, {2, 1.0f, 0.0f},
      {3, 0.25f, 0.125f}, {3, 0.5f, 1.0f},          {3, 0.75f, 0.875f}, {3, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // The alpha passed in, 0.5, equals none of the expected values, so a curve that merely kept it
    // would show up.
    EXPECT_NEAR(ParticleFade(c.mode, c.t, 0.5f), c.alpha, 1e-5f) << "mode " << c.mode << " t " << c.t;
  }
  // Mode 0 passes below zero just before the end (t = 0.9933) and stops there.
  EXPECT_GT(ParticleFade(0, 0.99f, 0.5f), 0.0f);
  // 0.335³ x 27 is about 1.015, so the bare formula would give -0.015; at 0.99 it still gives
  // about 0.03.
  EXPECT_EQ(ParticleFade(0, 0.995f, 0.5f), 0.0f);
  // Unknown modes keep the alpha they had.
  EXPECT_EQ(ParticleFade(4, 0.5f, 0.25f), 0.25f);
  EXPECT_EQ(ParticleFade(9, 0.1f, 0.0f), 0.0f);
}

// Each side of every bend of the curves gives its own formula to the bit, a NaN time holds at 1.
TEST(ParticleFadeCurves, BendsAreExactOnBothSides) {
  // Multiplied in float from left to right, because the comparisons below are exact and another
  // order could round differently.
  auto cube = [](float x) { return x * x * x; };
  struct Bend {
    DWORD mode;
    float at;
    bool rising;  // the bend ends the rise (else it starts the fall)
    float scale;
  };
  // At 0.33 the rise has only reached 27 x 0.33³ = 0.970 and then jumps to 1, so it matters which
  // side the bend itself belongs to. In each row the bend's own time belongs to the flat part.
  const Bend bends[] = {{0, 0.33f, true, 27.0f},  {0, 0.66f, false, 27.0f},      {1, 0.2f, true, 125.0f},
                        {1, 0.7f, false, 37.037033f}, {2, 0.1f, true, 1000.0f}, {2, 0.66f, false, 27.0f}};
  for (const Bend& b : bends) {
    SCOPED_TRACE(testing::Message() << "mode " << b.mode << " at " << b.at);
    // These are the neighbouring floats, so no time between them and the bend is left untested.
    const float below = std::nextafter(b.at, 0.0f), above = std::nextafter(b.at, 1.0f);
    if (b.rising) {
      EXPECT_EQ(ParticleFade(b.mode, below, 0.5f), b.scale * cube(below));
      EXPECT_EQ(ParticleFade(b.mode, b.at, 0.5f), 1.0f);
    } else {
      EXPECT_EQ(ParticleFade(b.mode, b.at, 0.5f), 1.0f);
      EXPECT_EQ(ParticleFade(b.mode, above, 0.5f), 1.0f - b.scale * cube(above - b.at));
    }
  }
  EXPECT_EQ(ParticleFade(3, std::nextafter(0.5f, 0.0f), 0.5f), 8.0f * cube(std::nextafter(0.5f, 0.0f)));
  EXPECT_EQ(ParticleFade(3, 0.5f, 0.5f), 1.0f);
  // 1 - 8 x (1.5 - 0.5)³ = -7. Whoever draws with this curve must cope with a negative alpha.
  EXPECT_EQ(ParticleFade(3, 1.5f, 0.5f), -7.0f) << "the last curve is not held at 0";
  // Comparisons with NaN are false, so neither the rise nor the fall is taken. The loop covers the
  // three curves that have a flat part.
  for (DWORD mode = 0; mode < 3; ++mode) EXPECT_EQ(ParticleFade(mode, std::nanf(""), 0.5f), 1.0f) << mode;
}

// ---- lifetimes and motion with a fixed frame factor ----

TEST_F(Particles, ASpinningStarTurnsHalfATurnASecondAndEndsWithItsLife) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  auto* star = static_cast<CParticule2*>(p.AddParticleKind2(origin, 1, 2, 1, 2.0f, 0xFFFFFFFF, nullptr));
  ASSERT_NE(star, nullptr);
  // The start angle is only known to lie in one full turn, so the later checks compare differences
  // from it.
  const float start = star->GetStartAngle();
  EXPECT_GE(start, 0.0f);
  EXPECT_LT(start, 2.0f * kPi);
  // Added with the first frame already counted: 0.1 s of its 2 s.
  EXPECT_NEAR(star->GetLifeLeft(), 2.0f - Dt(), 1e-5f);
  Frames(9);
  // One second gone: half a turn.
  EXPECT_NEAR(star->GetAngle() - start, kPi, 1e-3f);
  EXPECT_NEAR(star->GetAlpha(), 1.0f, 1e-5f);
  Frames(9);
  // Asserted rather than expected, because the next line reads through the pointer.
  ASSERT_TRUE(p.Holds(star));
  // Nineteen frames of 0.1 s: 0.95 of its life, most of the full turn.
  EXPECT_NEAR(star->GetAngle() - start, 0.95f * 2.0f * kPi, 1e-3f);
  // That makes 22 frames, 2.2 s against a life of 2 s, so rounding in the summed frame times
  // cannot keep the star alive.
  Frames(3);
  EXPECT_FALSE(p.Holds(star));
  EXPECT_EQ(p.GetCount(), 0u);
}

TEST_F(Particles, AFlashGrowsAlongItsQuarterCosine) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  auto* flash = static_cast<CParticule1*>(p.AddParticleKind1(origin, 0, 4, 0, 1.0f, 0xFF102030, nullptr));
  ASSERT_NE(flash, nullptr);
  Frames(4);
  // Four updates and the one made by the add: t = 0.5 of a 1 s life, so the scale is 1 - cos(45°)
  // = 0.293.
  const float t = 5.0f * Dt();
  EXPECT_NEAR(flash->GetScale(), 1.0f - std::cos(t * kPi / 2.0f), 1e-5f);
  EXPECT_NEAR(flash->GetAlpha(), 1.0f, 1e-5f);
}

TEST_F(Particles, APulseRepeatsUntilRemoved) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  // Without a random start the first update wraps the life to the whole cycle.
  CParticuleBase* pulse = p.AddParticleKind4(origin, 2, 3, 3, 0.5f, false, 0xFFFFFFFF, nullptr);
  ASSERT_NE(pulse, nullptr);
  EXPECT_FLOAT_EQ(pulse->GetLifeLeft(), 0.5f);
  // With the whole life left t is 0, where curve 3 gives 8 x 0³ = 0.
  EXPECT_EQ(static_cast<CParticule4*>(pulse)->GetAlpha(), 0.0f);
  // 100 frames are 10 s, twenty times the cycle of 0.5 s. Life left must wrap inside 0 to 0.5 and
  // the particle must stay listed.
  Frames(100);
  EXPECT_TRUE(p.Holds(pulse));
  EXPECT_GE(pulse->GetLifeLeft(), 0.0f);
  EXPECT_LE(pulse->GetLifeLeft(), 0.5f);
  EXPECT_EQ(p.Remove(pulse), RESULT_OK);
  EXPECT_EQ(p.GetCount(), 0u);
}

TEST_F(Particles, ARandomStartBeginsInsideTheCycle) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  int inside = 0;
  for (int i = 0; i < 8; ++i) {
    CParticuleBase* pulse = p.AddParticleKind4(origin, 2, 3, 0, 4.0f, true, 0xFFFFFFFF, nullptr);
    ASSERT_NE(pulse, nullptr);
    EXPECT_FLOAT_EQ(pulse->GetTotalLife(), 4.0f);
    EXPECT_LE(pulse->GetLifeLeft(), 4.0f);
    // Counts starts clearly beyond the first frame, below 3.9 s left. A single random start may
    // fall close to the beginning of the cycle, hence eight tries of which one is enough.
    if (pulse->GetLifeLeft() < 4.0f - Dt() - 1e-4f) ++inside;
  }
  EXPECT_GT(inside, 0);
}

TEST_F(Particles, AThrownStarFliesByTicksAndFalls) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  const float velocity[3] = {2.0f, -4.0f, 0.0f};
  auto* star = static_cast<CParticuleTarget*>(
      p.AddParticleTarget(origin, 1, 5, 0, velocity, 0.5f, 3.0f, 0xFFFFFFFF, nullptr));
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->GetKind(), kParticleStar);
  // Each frame of 3 ticks moves by 3 x velocity, then gravity adds 3 x 0.5 x 0.75 downwards.
  EXPECT_FLOAT_EQ(star->GetPosition()[0], 106.0f);
  // 200 + 3 x -4 = 188: the move uses the velocity from before gravity. With gravity first it
  // would be 200 + 3 x -2.875 = 191.375.
  EXPECT_FLOAT_EQ(star->GetPosition()[1], 188.0f);
  EXPECT_FLOAT_EQ(star->GetVelocity()[1], -4.0f + 1.125f);
  p.Update();
  EXPECT_FLOAT_EQ(star->GetPosition()[0], 112.0f);
  EXPECT_FLOAT_EQ(star->GetPosition()[1], 188.0f + 3.0f * (-4.0f + 1.125f));
  EXPECT_FLOAT_EQ(star->GetVelocity()[1], -4.0f + 2.25f);
}

TEST_F(Particles, AParticleShorterThanTheFrameIsNeverListed) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  const float velocity[3] = {1.0f, 1.0f, 0.0f};
  // The add takes 0.1 s from a life of 0.05 s, so the particle ends at once and the caller gets
  // nullptr. Callers must expect that from a successful manager too.
  EXPECT_EQ(p.AddParticleTarget(origin, 1, 5, 0, velocity, 0.1f, 0.05f, 0xFFFFFFFF, nullptr), nullptr);
  EXPECT_EQ(p.AddParticleKind1(origin, 0, 5, 0, 0.0f, 0xFFFFFFFF, nullptr), nullptr);
  EXPECT_EQ(p.GetCount(), 0u);
}

TEST_F(Particles, ALifeOfNothingShowsNothingWhileTimeStandsAndEndsWithTheNextFrame) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  // With no time passing, the update inside the add takes nothing away, so even a zero life is
  // listed; at 3 ticks a frame the same life is turned away.
  wd->frameFactor = 0.0;
  CParticuleBase* star = p.AddParticleKind2(origin, 1, 0, 0, 0.0f, 0xFFFFFFFF, nullptr);
  ASSERT_NE(star, nullptr);
  p.Render();
  // Counted as ended, not divided by its zero life.
  EXPECT_EQ(p.GetMesh()->GetColor() >> 24, 0u);
  wd->frameFactor = 1.0;
  p.Update();
  EXPECT_EQ(p.GetCount(), 0u);
}

// ---- removal ----

TEST_F(Particles, RemoveKindsTakesThoseWhoseBitsAllLieInTheMask) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  const float velocity[3] = {0.0f, 0.0f, 0.0f};
  p.AddParticleKind2(origin, 1, 0, 0, 5.0f, 0xFFFFFFFF, nullptr);
  p.AddParticleTarget(origin, 1, 0, 0, velocity, 0.0f, 5.0f, 0xFFFFFFFF, nullptr);
  CParticuleBase* pulse = p.AddParticleKind4(origin, 2, 0, 0, 5.0f, false, 0xFFFFFFFF, nullptr);
  CParticuleBase* text = p.AddParticleText(origin, u"x", 0, 10, 10, 0, 5.0f, 0xFFFFFFFF);
  ASSERT_EQ(p.GetCount(), 4u);
  // Takes the star and the thrown star alike, since both report the star kind.
  p.RemoveKinds(2);
  EXPECT_EQ(p.GetCount(), 2u);
  EXPECT_TRUE(p.Holds(pulse));
  EXPECT_TRUE(p.Holds(text));
  p.AddParticleKind2(origin, 1, 0, 0, 5.0f, 0xFFFFFFFF, nullptr);
  // 6 is 4 + 2, the pulse and the star just added. The text has a bit outside the mask and stays.
  p.RemoveKinds(6);
  EXPECT_EQ(p.GetCount(), 1u);
  EXPECT_TRUE(p.Holds(text));
  p.RemoveAll();
  EXPECT_EQ(p.GetCount(), 0u);
}

TEST_F(Particles, RemoveRefusesAParticleItDoesNotHold) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  // A second manager on the same world. It can list particles without Create, and what counts for
  // Remove is whose list holds the particle.
  TestParticles other(wd);
  CParticuleBase* foreign = other.AddParticleKind2(origin, 1, 0, 0, 5.0f, 0xFFFFFFFF, nullptr);
  ASSERT_NE(foreign, nullptr);
  EXPECT_LT(p.Remove(foreign), 0);
  EXPECT_LT(p.Remove(nullptr), 0);
  EXPECT_TRUE(other.Holds(foreign));
  other.Unload();
}

TEST_F(Particles, AHandleToAnEndedParticleIsIgnored) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  // The add uses 0.1 s of 0.15 s, so the particle is listed with 0.05 s left and ends within the
  // next two frames.
  CParticuleBase* brief = p.AddParticleKind2(origin, 1, 0, 0, 0.15f, 0xFFFFFFFF, nullptr);
  ASSERT_NE(brief, nullptr);
  const float moved[3] = {1.0f, 2.0f, 3.0f};
  p.SetParticlePosition(brief, moved);
  EXPECT_FLOAT_EQ(brief->GetPosition()[0], 1.0f);
  Frames(2);
  ASSERT_EQ(p.GetCount(), 0u);
  // The emitter still holds the handle; under the address checker any touch of it would fail.
  p.SetParticlePosition(brief, origin);
  EXPECT_LT(p.Remove(brief), 0);
}

// ---- drawing ----

TEST_F(Particles, DrawsInListOrderAndByKind) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  p.AddParticleKind2(origin, 1, 7, 0, 5.0f, 0xFFFFFFFF, nullptr);
  p.AddParticleKind4(origin, 2, 3, 0, 5.0f, false, 0xFFFFFFFF, nullptr);
  p.AddParticleKind1(origin, 0, 9, 0, 5.0f, 0xFFFFFFFF, nullptr);
  // Drops the calls made before this point, so that only those of Render are compared.
  r->ClearCalls();
  p.Render();
  std::vector<std::string> draws;
  for (const std::string& c : r->Calls())
    if (c.rfind("DrawPrimitives", 0) == 0) draws.push_back(c);
  // The draws come in the order of adding, 7, 3, 9, not in quad order. Each names its quad, the
  // first vertex (7 x 4 = 28) and two triangles.
  EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitives 7 28 2 0 1", "DrawPrimitives 3 12 2 0 1",
                                             "DrawPrimitives 9 36 2 0 1"}));
  EXPECT_EQ(p.GetMesh()->GetTexture(7, 0), p.GetTexture(kParticleTextureStar));
  EXPECT_EQ(p.GetMesh()->GetTexture(9, 0), p.GetTexture(kParticleTextureFirework));
  r->ClearCalls();
  p.RenderKinds(kParticlePulse | kParticleFlash);
  EXPECT_EQ(r->CountCalls("DrawPrimitives 7"), 0);
  EXPECT_EQ(r->CountCalls("DrawPrimitives 3"), 1);
  EXPECT_EQ(r->CountCalls("DrawPrimitives 9"), 1);
}

TEST_F(Particles, ASpriteIsPlacedAtItsPositionOrUnderItsParent) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  CParticuleBase* pulse = p.AddParticleKind4(origin, 2, 3, 0, 5.0f, false, 0xFF00FF00, nullptr);
  p.Render();
  const Matrix4* m = p.GetMesh()->GetMatrix();
  // Elements 12 and 13 hold the translation, element 0 the x scale.
  EXPECT_FLOAT_EQ((*m)[12], 100.0f);
  EXPECT_FLOAT_EQ((*m)[13], 200.0f);
  EXPECT_FLOAT_EQ((*m)[0], 1.0f);

  Matrix4 parent;
  wd->math->Identity(&parent);
  wd->math->ScaleUniform(&parent, 2.0f);
  const Vector3 at = {1000.0f, 500.0f, 0.0f};
  // Set after the scaling, so 1000 and 500 stay unscaled: x becomes 100 x 2 + 1000 = 1200 and y
  // 200 x 2 + 500 = 900.
  wd->math->SetTranslation(&parent, &at);
  p.Remove(pulse);
  p.AddParticleKind4(origin, 2, 3, 0, 5.0f, false, 0xFF00FF00, &parent);
  p.Render();
  m = p.GetMesh()->GetMatrix();
  // The position lies in the parent's frame: scaled by it, then placed at its translation.
  EXPECT_FLOAT_EQ((*m)[12], 1200.0f);
  EXPECT_FLOAT_EQ((*m)[13], 900.0f);
  EXPECT_FLOAT_EQ((*m)[0], 2.0f);
}

TEST_F(Particles, AFlickeringStarNeverTurnsOpaqueWhenItsAlphaGoesNegative) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  const float velocity[3] = {0.0f, 0.0f, 0.0f};
  auto* star = static_cast<CParticuleTarget*>(
      p.AddParticleTarget(origin, 1, 5, 2, velocity, 0.0f, 10.0f, 0xFFFFFFFF, nullptr));
  ASSERT_NE(star, nullptr);
  int negative = 0;
  // 61 frames make 6.1 s of a 10 s life, so the star pointer stays valid throughout.
  for (int frame = 0; frame < 60; ++frame) {
    p.Update();
    p.Render();
    const DWORD alpha = p.GetMesh()->GetColor() >> 24;
    if (star->GetAlpha() < 0.0f) {
      ++negative;
      EXPECT_EQ(alpha, 0u) << "frame " << frame;
    } else {
      // Alpha is held at 1 and then cut, not rounded, to a byte: 0.5 gives 127.
      EXPECT_EQ(alpha, DWORD(std::min(star->GetAlpha(), 1.0f) * 255.0f)) << "frame " << frame;
    }
    EXPECT_EQ(p.GetMesh()->GetColor() & 0xFFFFFF, 0xFFFFFFu);
  }
  // Without a single negative alpha the loop would have proved nothing about that case.
  EXPECT_GT(negative, 0);
}

TEST_F(Particles, ARisingTextKeepsItsOwnCopyAndRisesOneLine) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  for (BYTE copy : {BYTE(0), BYTE(1)}) {
    WCHAR buffer[16] = u"+250";
    CParticuleBase* text = p.AddParticleText(origin, buffer, copy, 20.0f, 40.0f, 12, 2.0f, 0xFF336699);
    ASSERT_NE(text, nullptr);
    // The caller's buffer is overwritten right after the add; with either value of copy the old
    // text must still be drawn.
    StrCopy(buffer, 16, u"gone");
    g_texts.clear();
    Frames(9);
    p.Render();
    ASSERT_EQ(g_texts.size(), 1u);
    const DrawnText& d = g_texts[0];
    EXPECT_EQ(d.text, u"+250");
    EXPECT_EQ(d.data, &p);
    EXPECT_FLOAT_EQ(d.x, 100.0f);
    // Half its life gone: half a line up, fully opaque on curve 0.
    EXPECT_NEAR(d.y, 200.0f - 0.5f * 40.0f, 1e-3f);
    EXPECT_EQ(d.color, 0xFF336699u);
    EXPECT_FLOAT_EQ(d.width, 20.0f);
    EXPECT_FLOAT_EQ(d.height, 40.0f);
    EXPECT_EQ(d.alignment, 12);
    // Removed so that the second pass draws one text only, not two.
    p.Remove(text);
  }
}

TEST_F(Particles, ARisingTextFadesOnTheFirstCurveWhateverItsMode) {
  ASSERT_EQ(p.Create(cells, 0), RESULT_OK);
  p.AddParticleText(origin, u"x", 1, 10.0f, 10.0f, 0, 1.0f, 0x00ABCDEF);
  p.Render();
  ASSERT_EQ(g_texts.size(), 1u);
  // t = 0.1 on curve 0: 27 x 0.001.
  EXPECT_EQ(g_texts[0].color, (DWORD(27.0f * 0.001f * 255.0f) << 24 | 0xABCDEFu));
  EXPECT_EQ(p.AddParticleText(origin, nullptr, 1, 10.0f, 10.0f, 0, 1.0f, 0xFFFFFFFF), nullptr);
}

}  // namespace
