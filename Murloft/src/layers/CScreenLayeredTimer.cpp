/*
 * Runs a mm:ss countdown over a layered screen. One state and one fade progress drive it:
 * UpdateCountdown turns them into m_alpha and takes the frame factor off the remaining ticks, and
 * RenderCountdown and RenderText then draw the layers and the digits at that alpha. Start,
 * AddSeconds and Hide touch only the ticks or the state, so what they change shows after the next
 * update. The saved block holds progress, state and ticks but not the alpha, which the next update
 * works out again.
 */
#include "CScreenLayeredTimer.h"

#include <cmath>
#include <vector>

#include "C3DObject.h"
#include "CGameWorld.h"
#include "COrvaneFont.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "ScreenSceneModel.h"
#include "StreamFields.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// Per tick of the frame factor: at a factor of 1 a full fade in takes about 100 updates, a full
// fade out about 10.
constexpr float kFadeInSpeed = 0.01f;
constexpr float kFadeOutSpeed = 0.1f;
constexpr float kTicksPerSecond = 30.0f;
constexpr float kHalfPi = 1.57079632679489661923f;
// The text stands this share of its size below its point.
constexpr float kTextDrop = 0.125f;
constexpr DWORD kCentred = 0x1 | 0x2;

// A quarter sine over 0 to 1: 0.5 gives about 0.71, so a fade in rises quickly and settles gently.
float Eased(float t) { return std::sin(t * kHalfPi); }

}  // namespace

CScreenLayeredTimer::CScreenLayeredTimer(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredBase(worldData, screenIndex) {
  m_typeCode = kScreenTypeCountdown;
}

HRESULT CScreenLayeredTimer::AllocateParamRecords() { return RESULT_OK; }

ParamRecord* CScreenLayeredTimer::GetParamRecord(DWORD) { return nullptr; }

HRESULT CScreenLayeredTimer::ReadReleaseData(CStream* stream) {
  HRESULT r = ScreenLayeredBase::ReadReleaseData(stream);
  if (r < 0) return r;
  BYTE b[16];
  if (!stream->Read(b, 1, sizeof b)) return RESULT_FAIL;
  m_textPos = Vector3{LoadF32(b), LoadF32(b + 4), 0.0f};
  m_spareWord = LoadF32(b + 8);
  m_textSize = LoadF32(b + 12);
  return RESULT_OK;
}

HRESULT CScreenLayeredTimer::LoadReleaseModel() {
  if (LoadSceneModel(this, u"timer") < 0) return RESULT_FAIL;
  return CScreenBase::LoadReleaseModel();
}

HRESULT CScreenLayeredTimer::UnloadReleaseModel() {
  ScreenLayeredBase::UnloadReleaseModel();
  ReleaseMeshBuffers();
  return RESULT_OK;
}

HRESULT CScreenLayeredTimer::SaveProgress(CStream* stream) {
  HRESULT r = ScreenLayeredBase::SaveProgress(stream);
  if (r < 0) return r;
  if (!WriteF32(stream, m_progress) || !WriteU32(stream, DWORD(m_state)) ||
      !WriteF32(stream, m_remainingTicks))
    return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT CScreenLayeredTimer::LoadProgress(CStream* stream, DWORD version) {
  // The block is taken whole: the layers go back as they were when the countdown's part fails.
  std::vector<LayerState> before(m_pLayers, m_pLayers + (m_pLayers ? m_layerCount : 0));
  HRESULT r = ScreenLayeredBase::LoadProgress(stream, version);
  if (r < 0) return r;
  BYTE b[12];
  if (!stream->Read(b, 1, sizeof b)) {
    for (DWORD i = 0; i < before.size(); ++i) m_pLayers[i] = before[i];
    return RESULT_FAIL;
  }
  float t = LoadF32(b);
  const INT state = INT(LoadU32(b + 4));
  float ticks = LoadF32(b + 8);
  // Written as a negated test so that a NaN, which fails every comparison, also becomes 0.
  if (!(t >= 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  if (!(ticks >= 0.0f) || !std::isfinite(ticks)) ticks = 0.0f;
  m_progress = t;
  // The range test relies on the four states being 0 to 3 without a gap, kTimerShown the lowest
  // and kTimerFadingOut the highest.
  m_state = state >= kTimerShown && state <= kTimerFadingOut ? state : kTimerOff;
  m_remainingTicks = ticks;
  return RESULT_OK;
}

INT CScreenLayeredTimer::UpdateCountdown() {
  const float dt = float(m_pWorldData->frameFactor);
  switch (m_state) {
    case kTimerShown:
      m_alpha = 1.0f;
      break;
    case kTimerFadingIn:
      m_progress += dt * kFadeInSpeed;
      if (m_progress > 1.0f) {
        m_progress = 1.0f;
        m_state = kTimerShown;
      }
      m_alpha = Eased(m_progress);
      break;
    case kTimerFadingOut:
      // Goes down from wherever the fade in had got to: hidden at 0.4, the countdown is gone after
      // about four updates instead of ten.
      m_progress -= dt * kFadeOutSpeed;
      if (m_progress < 0.0f) {
        m_progress = 0.0f;
        m_state = kTimerOff;
      }
      m_alpha = Eased(m_progress);
      break;
    default:
      m_alpha = 0.0f;
      break;
  }
  // Tested after the switch, on the state it may just have changed. The time stands still while
  // off or fading out.
  if (m_state != kTimerShown && m_state != kTimerFadingIn) return 0;
  m_remainingTicks -= dt;
  // Counted in steps of the frame factor, the time may pass 0 between two frames.
  if (m_remainingTicks <= 0.0f) {
    // The state stays as it is, so later updates answer kTimerRanOut again until the countdown is
    // hidden or gains time.
    m_remainingTicks = 0.0f;
    return kTimerRanOut;
  }
  return 0;
}

void CScreenLayeredTimer::RenderCountdown() { RenderLayers(BYTE(m_alpha * 255.0f)); }

void CScreenLayeredTimer::RenderLayers(BYTE alpha) {
  C3DObject* scene = m_pSceneObject;
  const GameState* state = m_pWorldData->gameState;
  if (!scene || !state) return;
  scene->UseOwnMatrix();
  const DWORD count = VisitedLayerCount();
  for (DWORD i = 0; i < count; ++i) {
    // Set afresh for each layer, since the translation below changes the matrix in place and would
    // otherwise add up from layer to layer.
    scene->SetMatrix(AsMatrix(state->backgroundMatrix));
    scene->TranslateV(&m_pLayers[i].drawPos);
    scene->SetAlpha(alpha);
    scene->RenderGroup(i);
  }
}

void CScreenLayeredTimer::RenderText() {
  const float seconds = m_remainingTicks / kTicksPerSecond;
  // A count from a damaged profile may lie beyond what a whole number of seconds can hold.
  constexpr float kMostSeconds = 4294967040.0f;
  // The limit is the largest float below 2^32, as converting a larger one to DWORD is undefined.
  // The fraction is cut off: 45 ticks are 1.5 seconds and show as 1.
  const DWORD whole = seconds > 0.0f ? (seconds < kMostSeconds ? DWORD(seconds) : DWORD(kMostSeconds)) : 0;
  RenderTime(whole, BYTE(m_alpha * 255.0f));
}

void CScreenLayeredTimer::RenderTime(DWORD seconds, BYTE alpha) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  const GameState* state = m_pWorldData->gameState;
  if (!font || !state) return;
  Vector3 position;
  WorldMath(m_pWorldData)
      ->TransformCoordXYZ(&position, m_textPos.x, m_textPos.y + m_textSize * kTextDrop, m_textPos.z,
                          AsMatrix(state->backgroundMatrix));
  // Sixteen bits keep the text short: the longest is 1092:15, which fits the buffer. 125 seconds
  // give 02:05.
  const WORD s = WORD(seconds);
  WCHAR text[16];
  FormatString(text, 16, u"%02d:%02d", INT(s / 60), INT(s % 60));
  CStringsManager* strings = world->GetStringsManager();
  if (world->GetFontType() == kIndexedFontType && strings) strings->DecodeSymbols(text);
  const DWORD color = (world->GetTextColor() & 0x00FFFFFF) | DWORD(alpha ? alpha : 1) << 24;
  font->Print(text, &position, kCentred, color, state->timerTextSize[0], state->timerTextSize[1], nullptr,
              nullptr, 0);
}

void CScreenLayeredTimer::RenderValue(DWORD seconds, BYTE alpha) {
  RenderLayers(alpha);
  RenderTime(seconds, alpha);
}

// Replaces the time left, 90 seconds becoming 2700 ticks. The progress is kept, so a start during
// a fade out rises again from the present alpha without a jump.
void CScreenLayeredTimer::Start(INT seconds) {
  m_remainingTicks = float(seconds) * kTicksPerSecond;
  if (m_state == kTimerOff || m_state == kTimerFadingOut) m_state = kTimerFadingIn;
}

void CScreenLayeredTimer::AddSeconds(INT seconds) { m_remainingTicks += float(seconds) * kTicksPerSecond; }

void CScreenLayeredTimer::Hide() {
  if (m_state == kTimerShown || m_state == kTimerFadingIn) m_state = kTimerFadingOut;
}
