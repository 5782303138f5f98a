/*
 * Keeps the latest moves of a drag in a small ring, each with its offset and the time since the
 * event before, and averages them at the release into a velocity. A press must come first, as it
 * sets the point and starts the stopwatch that the first move is measured from. After the release,
 * Step is meant to run once per frame, handing out an offset and shrinking the velocity.
 */
#include "CInertiaPosition.h"

#include <new>

#include "CPerfTimer.h"
#include "GameWorldAccess.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr const WCHAR* kSection = u"DRAGGING_INERTIA";
constexpr float kTicksPerSecond = 30.0f;

}  // namespace

CInertiaPosition::~CInertiaPosition() { delete m_pStopwatch; }

HRESULT CInertiaPosition::Load() {
  CParameters* settings = m_pWorldData ? m_pWorldData->gameSettings : nullptr;
  m_decayRatio = SettingFloat(settings, kSection, u"DRAGGING_SPEED_DEC_RATIO", 0.95f);
  m_testReference = SettingFloat(settings, kSection, u"DRAGGING_TEST_REF", 30.0f);
  m_scale = kTicksPerSecond;
  if (!m_pStopwatch) m_pStopwatch = new (std::nothrow) CPerfTimer();
  return m_pStopwatch ? RESULT_OK : RESULT_OUT_OF_MEMORY;
}

HRESULT CInertiaPosition::Unload() {
  delete m_pStopwatch;
  m_pStopwatch = nullptr;
  return RESULT_OK;
}

void CInertiaPosition::Stop() {
  m_velocity[0] = 0.0f;
  m_velocity[1] = 0.0f;
}

void CInertiaPosition::OnPress(float x, float y) {
  Stop();
  m_last[0] = x;
  m_last[1] = y;
  m_sampleCount = 0;
  if (m_pStopwatch) m_pStopwatch->Start();
}

void CInertiaPosition::RecordSample(float x, float y) {
  InertiaSample& sample = m_samples[m_sampleCount % kInertiaSamples];
  const LONGLONG elapsed = m_pStopwatch ? m_pStopwatch->Elapsed() : 0;
  // A negative reading counts as 0, since the unsigned interval would turn it into a huge one.
  sample.interval = elapsed > 0 ? ULONGLONG(elapsed) : 0;
  sample.dx = x - m_last[0];
  sample.dy = y - m_last[1];
}

void CInertiaPosition::OnMove(float x, float y) {
  Stop();
  // The sample needs the old point and the running stopwatch, so it is taken before both are
  // renewed.
  RecordSample(x, y);
  ++m_sampleCount;
  m_last[0] = x;
  m_last[1] = y;
  if (m_pStopwatch) m_pStopwatch->Start();
}

void CInertiaPosition::OnRelease(float x, float y) {
  if (m_sampleCount == 0) {
    RecordSample(x, y);
    m_sampleCount = 1;
  }
  // A throw takes at least two moves; after a click or a single move the velocity stays at zero.
  if (m_sampleCount < 2) return;
  const int n = m_sampleCount < kInertiaSamples ? m_sampleCount : kInertiaSamples;
  // Entry 0 never counts: with more than four moves it holds one of the last four, with fewer the
  // first move, which measures from the press.
  ULONGLONG intervals = 0;
  float dx = 0.0f, dy = 0.0f;
  for (int i = 1; i < n; ++i) {
    intervals += m_samples[i].interval;
    dx += m_samples[i].dx;
    dy += m_samples[i].dy;
  }
  const float inverse = 1.0f / float(n - 1);
  const Vector2 average = {dx * inverse, dy * inverse};
  if (!(WorldMath(m_pWorldData)->Length2(&average) > m_testReference)) return;
  const ULONGLONG interval = intervals / ULONGLONG(n - 1);
  const float ticks = float(interval) * 0.000001f * m_scale;
  m_velocity[0] = average.x * ticks;
  m_velocity[1] = average.y * ticks;
}

void CInertiaPosition::Step(Vector3* out) {
  if (!out) return;
  if (m_velocity[0] == 0.0f && m_velocity[1] == 0.0f) {
    *out = Vector3{0.0f, 0.0f, 0.0f};
    return;
  }
  // The frame factor scales the offset only, while the decay is per call: velocity 10 with ratio
  // 0.95 gives 10, 9.5 and 9.025 at factor 1.
  const float f = float(m_pWorldData->frameFactor);
  *out = Vector3{m_velocity[0] * f, m_velocity[1] * f, 0.0f};
  m_velocity[0] *= m_decayRatio;
  m_velocity[1] *= m_decayRatio;
}
