/*
 * Runs the sparkle effects on top of the particle base, which owns and advances the particles
 * themselves. Each update first advances the base and then the trails; a trail drops sparks along
 * its path and ends in a burst made by the same code that callers use for bursts. Burst ranges
 * come from the settings read in Init, so a burst before that has a count of zero. Particles that
 * callers hold on to go through a slot table that turns ids into pointers, and the base's deletion
 * callback keeps that table in step.
 */
#include "CParticules.h"

#include <algorithm>
#include <cmath>

#include "CParameters.h"
#include "GameColors.h"
#include "GameRandom.h"
#include "GameWorldAccess.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr const WCHAR* kSection = u"PARTICULES";
constexpr float kPi = 3.14159265f;
// A trail flies about 40 ticks.
constexpr float kTrailSpeed = 0.025f;
constexpr WORD kMaxSlots = 0xFFFF;

// 0, 1 or 2: which of a quad's three sizes a spark takes.
UINT SizeStep(WorldData* wd) { return UINT(3.0 * RandomUnit(wd)); }

// min + truncate(u x (max - min)) particles.
int BurstCount(WorldData* wd, BYTE minimum, BYTE maximum) {
  // With 30 and 60, a draw of 0.5 gives 30 + 15 = 45; the maximum itself comes up only for a draw
  // of exactly 1.
  return int(minimum) + int(RandomUnit(wd) * double(int(maximum) - int(minimum)));
}

float Unit(WorldData* wd) { return float(RandomUnit(wd)); }

// A value drawn evenly between low and high.
float Between(WorldData* wd, float low, float high) { return low + Unit(wd) * (high - low); }

}  // namespace

// The order matters to the emitters, which add 0, 4 or 8 to a base quad to vary the size. Base 5
// gives quads 5, 9 and 13: the same quarter with sides 15, 20 and 25. Only bases 4 to 7 stay on
// one picture this way.
const ParticleCell kGameParticleCells[kParticleQuads] = {
    {15.0f, 0}, {20.0f, 0}, {25.0f, 0},  {100.0f, 0}, {15.0f, 1},  {15.0f, 2},  {15.0f, 3},
    {15.0f, 4}, {20.0f, 1}, {20.0f, 2},  {20.0f, 3},  {20.0f, 4},  {25.0f, 1},  {25.0f, 2},
    {25.0f, 3}, {25.0f, 4}, {100.0f, 1}, {100.0f, 2}, {100.0f, 3}, {100.0f, 4},
};

DWORD ReadParticleBlendFlags(CParameters* gameSettings) {
  if (!gameSettings) return kParticleStar | kParticleThrownStarBit | kParticlePulse;
  DWORD flags = 0;
  if (gameSettings->GetBool(kSection, u"BLEND_ONE_ON_STARS", 1)) flags |= kParticleStar;
  if (gameSettings->GetBool(kSection, u"BLEND_ONE_ON_SPANGLE", 1)) flags |= kParticleThrownStarBit;
  if (gameSettings->GetBool(kSection, u"BLEND_ONE_ON_PULSE", 1)) flags |= kParticlePulse;
  return flags;
}

CParticules::CParticules(WorldData* worldData) : CParticulesBase(worldData) {}

// Clearing happens here because virtual calls made later, from the base's destructor, no longer
// reach this class's OnParticleDeleted.
CParticules::~CParticules() { ClearAll(); }

HRESULT CParticules::Unload() {
  // The result is held back so that the trails go even when the base fails.
  const HRESULT r = CParticulesBase::Unload();
  m_trails.clear();
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CParticules::Init(const ParticleCell* cells, DWORD blendFlags) {
  if (Create(cells, blendFlags) < 0) return RESULT_FAIL;
  ReadSettings();
  return RESULT_OK;
}

void CParticules::ReadSettings() {
  CParameters* p = m_pWorldData->gameSettings;
  // Counts are kept in a byte, so these settings have to lie between 0 and 255.
  auto count = [p](const WCHAR* key, INT fallback) { return BYTE(SettingInt(p, kSection, key, fallback)); };
  auto real = [p](const WCHAR* key, float fallback) { return SettingFloat(p, kSection, key, fallback); };
  m_burst.upMinCount = count(u"EXPLOSION_UP_MIN_COUNT", 30);
  m_burst.upMaxCount = count(u"EXPLOSION_UP_MAX_COUNT", 60);
  m_burst.upMinGravity = real(u"EXPLOSION_UP_MIN_GRAVITY", 0.5f);
  m_burst.upMaxGravity = real(u"EXPLOSION_UP_MAX_GRAVITY", 0.8f);
  m_burst.upMinVelocity = real(u"EXPLOSION_UP_MIN_VELOCITY", 5.0f);
  m_burst.upMaxVelocity = real(u"EXPLOSION_UP_MAX_VELOCITY", 10.0f);
  m_burst.aroundMinCount = count(u"EXPLOSION_AROUND_MIN_COUNT", 15);
  m_burst.aroundMaxCount = count(u"EXPLOSION_AROUND_MAX_COUNT", 30);
  m_burst.aroundMinVelocity = real(u"EXPLOSION_AROUND_MIN_VELOCITY", 3.0f);
  m_burst.aroundMaxVelocity = real(u"EXPLOSION_AROUND_MAX_VELOCITY", 8.0f);
}

void CParticules::Update() {
  CParticulesBase::Update();
  const float f = float(m_pWorldData->frameFactor);
  // Erasing moves the next trail into index i, so i advances only when the trail stays. StepTrail
  // gets a pointer into the vector, so nothing it calls may add or clear trails.
  for (size_t i = 0; i < m_trails.size();) {
    if (StepTrail(&m_trails[i], f)) {
      m_trails.erase(m_trails.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

bool CParticules::StepTrail(ParticleTrail* trail, float frameFactor) {
  WorldData* wd = m_pWorldData;
  // At frame factor 1 a trail takes 40 updates, at factor 2 it takes 20. The cap makes the last
  // step land on exactly 1, which the end test below relies on.
  trail->progress = std::min(1.0f, trail->progress + kTrailSpeed * frameFactor);
  const float t = trail->progress;
  float point[3];
  for (int i = 0; i < 3; ++i) point[i] = trail->start[i] + t * (trail->end[i] - trail->start[i]);
  // Both sways vanish at t = 0 and t = 1, so the path still joins start and end. At t = 0.25 the x
  // sway is at its full amplitude while the y sway, twice as fast, is back at zero.
  point[0] += trail->horizontalAmplitude * std::sin(2.0f * kPi * t);
  point[1] += trail->verticalAmplitude * std::sin(4.0f * kPi * t);

  const Vector3 moved = {point[0] - trail->lastEmission[0], point[1] - trail->lastEmission[1],
                         point[2] - trail->lastEmission[2]};
  // At most one spark leaves per update, however far the trail moved in it.
  if (WorldMath(wd)->Length(&moved) > trail->emissionDistance) {
    // The spark's drift follows the phase of the sway, shifted by up to a tenth either way. It is
    // a hundredth of the amplitude, so an amplitude of -200 gives at most 2 in x.
    const float a = (0.9f + 0.2f * Unit(wd)) * t * 4.0f * kPi;
    const float b = (0.9f + 0.2f * Unit(wd)) * t * 2.0f * kPi;
    const float velocity[3] = {0.01f * trail->horizontalAmplitude * std::sin(b),
                               0.01f * trail->verticalAmplitude * std::sin(a), 0.0f};
    const float life = (0.5f + Unit(wd) / 2.0f) * trail->lifeFactor;
    const UINT k = SizeStep(wd);
    AddParticleTarget(point, trail->textureIndex, trail->quad + 4 * k, trail->fadeMode, velocity, 0.0f, life,
                      kOpaqueWhite, trail->parent);
    trail->emissionDistance = 1.0f + 4.0f * Unit(wd);
    for (int i = 0; i < 3; ++i) trail->lastEmission[i] = point[i];
  }
  if (t < 1.0f) return false;
  ExplosionAround(point, trail->textureIndex, trail->quad, trail->fadeMode, trail->lifeFactor, trail->color,
                  nullptr);
  return true;
}

void CParticules::ClearAll() {
  RemoveAll();
  m_trails.clear();
}

void CParticules::ClearKinds(DWORD mask) {
  RemoveKinds(mask);
  m_trails.clear();
}

// The two points are copied, but the parent matrix is kept as a pointer and must outlive the
// trail. A null point is refused and adds nothing.
HRESULT CParticules::AddTrail(const float* start, const float* end, UINT textureIndex, UINT quad,
                              DWORD fadeMode, float lifeFactor, DWORD color, Matrix4* parent) {
  if (!start || !end) return RESULT_FAIL;
  WorldData* wd = m_pWorldData;
  ParticleTrail trail = {};
  for (int i = 0; i < 3; ++i) {
    trail.start[i] = start[i];
    trail.end[i] = end[i];
    // Measuring from the far end makes the first update drop a spark at once, unless the path
    // begins within a few units of its end.
    trail.lastEmission[i] = end[i];
  }
  trail.emissionDistance = 1.0f + 4.0f * Unit(wd);
  // The x amplitude lies between -150 and -200, so each trail swings towards smaller x first; the
  // y sway starts up or down at random.
  trail.horizontalAmplitude = -150.0f - 50.0f * Unit(wd);
  const float sign = RandomUnit(wd) > 0.5 ? 1.0f : -1.0f;
  trail.verticalAmplitude = sign * (50.0f + 50.0f * Unit(wd));
  trail.textureIndex = textureIndex;
  trail.quad = quad;
  trail.fadeMode = fadeMode;
  trail.lifeFactor = lifeFactor;
  trail.color = color;
  trail.parent = parent;
  m_trails.push_back(trail);
  return RESULT_OK;
}

void CParticules::AddBurstSpark(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                float lifeFactor, Matrix4* parent, const float* velocity, float gravity) {
  WorldData* wd = m_pWorldData;
  const UINT k = SizeStep(wd);
  const float life = (0.5f + Unit(wd) / 2.0f) * lifeFactor;
  AddParticleTarget(position, textureIndex, quad + 4 * k, fadeMode, velocity, gravity, life, kOpaqueWhite,
                    parent);
}

HRESULT CParticules::ExplosionUp(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                 float lifeFactor, DWORD, Matrix4* parent) {
  WorldData* wd = m_pWorldData;
  const ParticleBurstSettings& s = m_burst;
  const int n = BurstCount(wd, s.upMinCount, s.upMaxCount);
  for (int i = 0; i < n; ++i) {
    const float gravity = Between(wd, s.upMinGravity, s.upMaxGravity);
    const float dx = Unit(wd) - 0.5f;
    const float dy = -0.5f - Unit(wd) / 2.0f;
    const float speed = Between(wd, s.upMinVelocity, s.upMaxVelocity);
    const float velocity[3] = {speed * dx, speed * dy, 0.0f};
    AddBurstSpark(position, textureIndex, quad, fadeMode, lifeFactor, parent, velocity, gravity);
  }
  return RESULT_OK;
}

// The direction is drawn from a square and not normalised, so sparks near a diagonal can go about
// 1.4 times the drawn speed and others barely move. The colour is ignored here too.
HRESULT CParticules::ExplosionAround(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                     float lifeFactor, DWORD, Matrix4* parent) {
  WorldData* wd = m_pWorldData;
  const ParticleBurstSettings& s = m_burst;
  const int n = BurstCount(wd, s.aroundMinCount, s.aroundMaxCount);
  for (int i = 0; i < n; ++i) {
    const float dx = 2.0f * Unit(wd) - 1.0f;
    const float dy = 2.0f * Unit(wd) - 1.0f;
    const float speed = Between(wd, s.aroundMinVelocity, s.aroundMaxVelocity);
    const float velocity[3] = {speed * dx, speed * dy, 0.0f};
    AddBurstSpark(position, textureIndex, quad, fadeMode, lifeFactor, parent, velocity, 0.0f);
  }
  return RESULT_OK;
}

ParticleId CParticules::EmitKind4(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                  float period, bool randomStart, DWORD, Matrix4* parent) {
  return Track(
      AddParticleKind4(position, textureIndex, quad, fadeMode, period, randomStart, kOpaqueWhite, parent));
}

ParticleId CParticules::EmitKind2(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                  float life, DWORD color, Matrix4* parent) {
  return Track(AddParticleKind2(position, textureIndex, quad, fadeMode, life, color, parent));
}

bool CParticules::HasNoTrails() { return m_trails.empty(); }

// Both are checked because a trail can be in flight while no particle is alive.
bool CParticules::IsIdle() { return m_trails.empty() && GetCount() == 0; }

void CParticules::SetParticlePosition(ParticleId id, const float* position) {
  if (CParticuleBase* particle = Find(id)) CParticulesBase::SetParticlePosition(particle, position);
}

// The slot is not released here but in OnParticleDeleted, which also serves particles that end by
// themselves.
HRESULT CParticules::Remove(ParticleId id) {
  CParticuleBase* particle = Find(id);
  if (!particle) return RESULT_FAIL;
  return CParticulesBase::Remove(particle);
}

// The id holds the generation in its upper 16 bits and slot + 1 in its lower 16, so it is never 0.
// The first particle in slot 0 gets 0x00010001; once it is deleted, the next one there gets
// 0x00020001 and the old id no longer matches. The slot limit of 0xFFFF keeps slot + 1 within 16
// bits.
ParticleId CParticules::Track(CParticuleBase* particle) {
  if (!particle) return kNoParticle;
  WORD slot;
  if (!m_freeSlots.empty()) {
    slot = m_freeSlots.back();
    m_freeSlots.pop_back();
  } else if (m_slots.size() < kMaxSlots) {
    slot = WORD(m_slots.size());
    m_slots.push_back(IdSlot{nullptr, 1});
  } else {
    // A particle nobody could ever stop must not stay.
    CParticulesBase::Remove(particle);
    return kNoParticle;
  }
  m_slots[slot].particle = particle;
  m_slotOf[particle] = slot;
  return ParticleId(DWORD(m_slots[slot].generation) << 16 | DWORD(slot + 1));
}

CParticuleBase* CParticules::Find(ParticleId id) const {
  const DWORD value = DWORD(id);
  const DWORD slot = value & 0xFFFF;
  // The lower half counts from 1, so 0 means no particle and slot n sits at index n - 1.
  if (slot == 0 || slot > m_slots.size()) return nullptr;
  const IdSlot& entry = m_slots[slot - 1];
  return entry.generation == WORD(value >> 16) ? entry.particle : nullptr;
}

void CParticules::OnParticleDeleted(CParticuleBase* particle) {
  auto it = m_slotOf.find(particle);
  // Sparks of bursts and trails never got an id, so they are not in the map and need no release.
  if (it == m_slotOf.end()) return;
  IdSlot& entry = m_slots[it->second];
  entry.particle = nullptr;
  // Ids of the slot's earlier particles stop matching; generation 0 is never handed out.
  if (++entry.generation == 0) entry.generation = 1;
  // The slot number is read through the iterator, so the map entry is erased last.
  m_freeSlots.push_back(it->second);
  m_slotOf.erase(it);
}
