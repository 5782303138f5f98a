// The sprite kinds of the particle system: their set-up, their motion over their life and
// their draw from the owner's shared mesh.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "C3DObject.h"
#include "CParticulesBase.h"
#include "CRandom.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldData.h"

namespace {

constexpr float kPi = 3.14159265f;
// 2 pi / 2^32: a random word to an angle.
constexpr float kWordToAngle = 1.4629181e-9f;
// A word near 2^32 rounds up to 2^32 as a float, so a scaled word can be exactly 1 as well as 0.
constexpr float kWordToUnit = 1.0f / 4294967296.0f;

float Cube(float x) { return x * x * x; }

// The alpha byte of a colour for an opacity; out-of-range opacities (a flickering thrown star goes
// negative) stay within transparent and opaque.
DWORD AlphaByte(float alpha) {
  // The negated test also sends a NaN to 0. Above it the product is cut, not rounded: 0.5 gives
  // 127.
  if (!(alpha > 0.0f)) return 0;
  if (alpha >= 1.0f) return 255;
  return DWORD(alpha * 255.0f);
}

// The colour's own alpha byte is dropped, so the fade alone decides how opaque a sprite is.
DWORD WithAlpha(DWORD color, float alpha) { return (AlphaByte(alpha) << 24) | (color & 0x00FFFFFF); }

// One of two values, chosen without a branch: where a sprite is in its fade curve differs from
// sprite to sprite (pulses start anywhere in their cycle), so that branches on it would be
// guessed wrong as often as not.
float Pick(bool first, float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  // True gives a mask of 32 set bits and keeps a; false gives 0 and keeps b. Both values are
  // computed before the call, so neither may depend on the test for its validity.
  const uint32_t mask = 0u - uint32_t(first);
  const uint32_t picked = (x & mask) | (y & ~mask);
  float result;
  std::memcpy(&result, &picked, sizeof result);
  return result;
}

// The rise, hold and fall curves: scale x t^3 below rise, 1 - scale x (t - fall)^3 above fall,
// 1 between, never below 0.
float Ramp(float t, float rise, float riseScale, float fall, float fallScale) {
  // With mode 0 and t = 0.83 this is 1 - 27 x 0.17^3, about 0.87.
  const float down = Pick(t > fall, 1.0f - fallScale * Cube(t - fall), 1.0f);
  const float a = Pick(t < rise, riseScale * Cube(t), down);
  // The fall can overshoot: in mode 0 at t = 1 it reaches 1 - 27 x 0.34^3, about -0.06, which
  // becomes 0 here.
  return Pick(a < 0.0f, 0.0f, a);
}

}  // namespace

// Each scale is about 1 over the cube of its phase's length, so the curve meets 1 at the end of
// the rise and 0 at the end of the life: 0.2^3 x 125 = 1, and 0.3^3 x 37.037 = 1. Change a bound
// and its scale together, or the opacity jumps.
float ParticleFade(DWORD mode, float t, float current) {
  switch (mode) {
    case 0: return Ramp(t, 0.33f, 27.0f, 0.66f, 27.0f);
    case 1: return Ramp(t, 0.2f, 125.0f, 0.7f, 37.037033f);
    case 2: return Ramp(t, 0.1f, 1000.0f, 0.66f, 27.0f);
    // There is no hold here: the rise reaches 8 x 0.5^3 = 1 at half life and the fall starts at
    // once.
    case 3: return Pick(t < 0.5f, 8.0f * Cube(t), 1.0f - 8.0f * Cube(t - 0.5f));
    default: return current;
  }
}

// ---- CParticuleBase ----

CParticuleBase::CParticuleBase(WorldData* worldData, CParticulesBase* owner)
    : m_pWorldData(worldData), m_pOwner(owner) {}

void CParticuleBase::Draw() {}
// A kind that does not override this ends at its first update, so the manager would never list it.
bool CParticuleBase::Update(float) { return true; }
DWORD CParticuleBase::GetKind() { return m_kind; }

void CParticuleBase::SetPosition(float x, float y, float z) {
  m_position[0] = x;
  m_position[1] = y;
  m_position[2] = z;
}

void CParticuleBase::InitCommon(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode, float life,
                                DWORD color, Matrix4* parent) {
  // A null position keeps the one the particle already has.
  if (position) SetPosition(position[0], position[1], position[2]);
  m_textureIndex = textureIndex;
  m_quad = quad;
  m_fadeMode = fadeMode;
  // Both lives start equal, so Progress starts at 0; CParticule4 changes the remaining life
  // afterwards.
  m_lifeLeft = life;
  m_totalLife = life;
  m_color = color;
  m_pParent = parent;
}

// A life of exactly 0 is still running; Progress then answers 1, the last point of the curve.
bool CParticuleBase::Age(float dt) {
  m_lifeLeft -= dt;
  return m_lifeLeft < 0.0f;
}

float CParticuleBase::Progress() const {
  // This keeps a zero, negative or NaN life out of the division. With a life of 2 s and 0.5 s
  // left, the line below gives 0.75.
  if (!(m_totalLife > 0.0f)) return 1.0f;
  return (m_totalLife - m_lifeLeft) / m_totalLife;
}

void CParticuleBase::DrawSprite(bool rotate, float angle, bool scale, float factor, float alpha) {
  C3DObject* mesh = m_pOwner ? m_pOwner->GetMesh() : nullptr;
  // A new particle's quad is kParticleQuads, one past the last quad, so it stays undrawn until
  // Init gives it a real one.
  if (!mesh || m_quad >= mesh->GetGroupCount()) return;
  // The mesh is shared by every particle: each draw sets it up anew.
  mesh->SetTexture(m_pOwner->GetTexture(m_textureIndex), m_quad, 0);
  mesh->UseOwnMatrix();
  const Vector3 position = {m_position[0], m_position[1], m_position[2]};
  // With a parent the position is relative to it. The matrix is read through the pointer at each
  // draw, so it must outlive the particle, and the sprite follows its changes.
  if (m_pParent) {
    mesh->SetMatrix(m_pParent);
    mesh->TranslateV(&position);
  } else {
    mesh->Identity();
    mesh->SetTranslation(&position);
  }
  if (rotate) mesh->RotateZLocal(angle);
  if (scale) mesh->ScaleUniform(factor);
  mesh->SetColor(WithAlpha(m_color, alpha));
  mesh->RenderGroup(m_quad);
}

// ---- CParticuleTurning ----

CParticuleTurning::CParticuleTurning(WorldData* worldData, CParticulesBase* owner, DWORD kind)
    : CParticuleBase(worldData, owner) {
  m_kind = kind;
}

HRESULT CParticuleTurning::Init(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode, float life,
                                DWORD color, Matrix4* parent) {
  InitCommon(position, textureIndex, quad, fadeMode, life, color, parent);
  m_startAngle = float(CRandom::Next(m_pWorldData)) * kWordToAngle;
  return RESULT_OK;
}

void CParticuleTurning::Turn(float t) {
  // t x total life is the elapsed time in seconds: at t = 0.25 of a 2 s life the star has turned
  // by pi / 2 from its start angle.
  m_angle = m_startAngle + t * m_totalLife * kPi;
  m_alpha = ParticleFade(m_fadeMode, t, m_alpha);
}

// ---- CParticule1: firework flash ----

CParticule1::CParticule1(WorldData* worldData, CParticulesBase* owner)
    : CParticuleTurning(worldData, owner, kParticleFlash) {}

bool CParticule1::Update(float dt) {
  // On the last update the scale and alpha are left as they were, since a finished particle is
  // deleted and not drawn again.
  if (Age(dt)) return true;
  const float t = Progress();
  // The growth starts slowly and ends fast: 0 at t = 0, about 0.29 at half life, 1 at the end.
  m_scale = 1.0f - std::cos(t * kPi / 2.0f);
  m_alpha = ParticleFade(m_fadeMode, t, m_alpha);
  return false;
}

// The start angle is used as it is: the flash varies from sprite to sprite but does not spin.
void CParticule1::Draw() { DrawSprite(true, m_startAngle, true, m_scale, m_alpha); }

// ---- CParticule2: spinning star ----

CParticule2::CParticule2(WorldData* worldData, CParticulesBase* owner)
    : CParticuleTurning(worldData, owner, kParticleStar) {}

bool CParticule2::Update(float dt) {
  if (Age(dt)) return true;
  Turn(Progress());
  return false;
}

void CParticule2::Draw() { DrawSprite(true, m_angle, false, 1.0f, m_alpha); }

// ---- CParticule4: pulse ----

CParticule4::CParticule4(WorldData* worldData, CParticulesBase* owner) : CParticuleBase(worldData, owner) {
  m_kind = kParticlePulse;
}

HRESULT CParticule4::Init(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode, float life,
                          bool randomStart, DWORD color, Matrix4* parent) {
  InitCommon(position, textureIndex, quad, fadeMode, life, color, parent);
  // Without a random start no life is left, so the first update with a positive dt wraps to the
  // full life and the pulse begins at t = 0. Otherwise it begins anywhere in its cycle.
  m_lifeLeft = randomStart ? float(CRandom::Next(m_pWorldData)) * kWordToUnit * life : 0.0f;
  return RESULT_OK;
}

bool CParticule4::Update(float dt) {
  // The time beyond the end is dropped, not carried into the next cycle. Update never answers
  // true, so a pulse ends only by removal.
  if (Age(dt)) m_lifeLeft = m_totalLife;
  m_alpha = ParticleFade(m_fadeMode, Progress(), m_alpha);
  return false;
}

void CParticule4::Draw() { DrawSprite(false, 0.0f, false, 1.0f, m_alpha); }

// ---- CParticuleTarget: thrown star ----

CParticuleTarget::CParticuleTarget(WorldData* worldData, CParticulesBase* owner)
    : CParticuleTurning(worldData, owner, kParticleStar) {}

HRESULT CParticuleTarget::Init(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                               const float* velocity, float gravity, float life, DWORD color, Matrix4* parent) {
  CParticuleTurning::Init(position, textureIndex, quad, fadeMode, life, color, parent);
  // A null velocity keeps the current one, which is 0 in a new particle.
  if (velocity) {
    for (int i = 0; i < 3; ++i) m_velocity[i] = velocity[i];
  }
  m_gravity = gravity;
  return RESULT_OK;
}

bool CParticuleTarget::Update(float dt) {
  if (Age(dt)) return true;
  const float t = Progress();
  Turn(t);
  // The sine runs through 50 radians, nearly 8 periods, over the life; its negative halves are
  // drawn fully transparent. In modes 0 to 3 Turn sets the alpha afresh each time, so the flicker
  // does not build up.
  m_alpha *= std::sin(50.0f * t);
  // The flight is counted in ticks of 1/30 s, not in seconds.
  const float ticks = float(m_pWorldData->frameFactor);
  // The step uses the velocity from before this frame's gravity, which acts on the position from
  // the next update on.
  for (int i = 0; i < 3; ++i) m_position[i] += ticks * m_velocity[i];
  m_velocity[1] += ticks * m_gravity * 0.75f;
  return false;
}

void CParticuleTarget::Draw() { DrawSprite(true, m_angle, false, 1.0f, m_alpha); }

// ---- CParticuleText: rising text ----

CParticuleText::CParticuleText(WorldData* worldData, CParticulesBase* owner) : CParticuleBase(worldData, owner) {
  m_kind = kParticleText;
}

CParticuleText::~CParticuleText() { Unload(); }

HRESULT CParticuleText::Init(const float* position, const WCHAR* text, BYTE, float fontWidth, float fontHeight,
                             WORD alignment, float life, DWORD color) {
  // Tested before Unload, so a call without a text leaves the current one in place.
  if (!text) return RESULT_FAIL;
  Unload();
  m_text = StrDup(text);
  if (!m_text) return RESULT_OUT_OF_MEMORY;
  m_ownsText = 1;
  // The sprite fields are handed back unchanged: a text has no quad or texture of its own and is
  // drawn by the callback.
  InitCommon(position, m_textureIndex, m_quad, m_fadeMode, life, color, nullptr);
  for (int i = 0; i < 3; ++i) m_drawPosition[i] = m_position[i];
  m_fontWidth = fontWidth;
  m_fontHeight = fontHeight;
  m_alignment = alignment;
  return RESULT_OK;
}

// May be called repeatedly: the manager unloads a particle before deleting it, and the destructor
// then comes here again. Clearing the pointer and the flag prevents a second free.
HRESULT CParticuleText::Unload() {
  if (m_ownsText) ENGINE_FREE(m_text);
  m_text = nullptr;
  m_ownsText = 0;
  return RESULT_OK;
}

bool CParticuleText::Update(float dt) {
  if (Age(dt)) return true;
  const float t = Progress();
  // Derived from m_position each time, so the rise does not add up and SetPosition still moves the
  // text. With y = 100, a font height of 20 and t = 0.5, it is drawn at y = 90.
  m_drawPosition[0] = m_position[0];
  m_drawPosition[1] = m_position[1] - t * m_fontHeight;
  m_drawPosition[2] = m_position[2];
  // Texts always follow the first curve.
  m_color = WithAlpha(m_color, ParticleFade(0, t, 0.0f));
  return false;
}

void CParticuleText::Draw() {
  if (!m_pOwner || !m_text) return;
  ContainerTextCallback callback = m_pOwner->GetTextCallback();
  if (!callback) return;
  const float size[2] = {m_fontWidth, m_fontHeight};
  callback(m_drawPosition, m_color, size, m_alignment, m_text, m_pOwner->GetTextCallbackData());
}
