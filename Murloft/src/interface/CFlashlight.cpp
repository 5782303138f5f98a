/*
 * Darkens the scene except for one spot. A black ring surrounds a textured quad, and a black cover
 * over that quad turns transparent as the light rises, so brightness is only the cover's alpha.
 * Pointer calls change m_state, m_spot and m_timer; Update reads them, places both meshes, steps
 * the light through its states, runs the timer down and sets the cover's colour last. The timer
 * decides when the light begins to go, m_light how far it has come.
 */
#include "CFlashlight.h"

#include <cmath>

#include "AutoLoad.h"
#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DObjectIndex.h"
#include "CGameWorld.h"
#include "FrameStrip.h"
#include "GameColors.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneResult.h"
#include "QuadMesh.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

// Textured and coloured by its vertices: the ring black and bare, the spot white and textured.
constexpr DWORD kDarknessKind = 0x8010;
constexpr DWORD kDarknessOptions = 0xC29;
constexpr float kTicksPerSecond = 30.0f;
constexpr float kRingReach = 2.5f;
// A tenth larger than the spot, so the cover overlaps the black ring and leaves no lit rim.
constexpr float kCoverMargin = 1.1f;

}  // namespace

CFlashlight::~CFlashlight() { Unload(); }

HRESULT CFlashlight::Load() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  if (!engine) return RESULT_FAIL;
  Unload();
  CParameters* settings = wd->gameSettings;
  const float w = float(WORD(SettingInt(settings, u"FLASHLIGHT", u"FLASHLIGHT_SIZE_WIDTH", 128)));
  const float h = float(WORD(SettingInt(settings, u"FLASHLIGHT", u"FLASHLIGHT_SIZE_HEIGHT", 128)));
  m_jumpDistance = (w > h ? w : h) * 0.25f;
  // A time shown that is not above 0 shows none: the light goes at the release.
  const float seconds = SettingFloat(settings, u"FLASHLIGHT", u"FLASHLIGHT_SECONDS_SHOWED", 3.0f);
  // The share of the timer spent per tick: 3 seconds give 1 / 90, so a timer of 1 lasts 90 ticks.
  m_timerRate = seconds > 0.0f && std::isfinite(seconds) ? 1.0f / (seconds * kTicksPerSecond) : 0.0f;

  const GameState* state = wd->gameState;
  const float bw = state ? state->backgroundTextureSize[0] : 1024.0f;
  const float bh = state ? state->backgroundTextureSize[1] : 768.0f;
  m_pDarkness = engine->CreateObject(kDarknessKind, kDarknessOptions);
  if (!m_pDarkness) return RESULT_FAIL;
  if (m_pDarkness->Create(2, kFrameStripVertices + 4, kFrameStripVertices + 4) < 0 || m_pDarkness->Lock() < 0)
    return RESULT_FAIL;
  const FrameRect spot = {-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f};
  // Half of the ring's outer width: a background 1024 wide gives 1280, so with the spot at one
  // side of the picture the ring still covers the other.
  const float rx = kRingReach * bw / 2.0f;
  const float ry = kRingReach * bh / 2.0f;
  SetFrameStrip(m_pDarkness, kFlashlightRingGroup, 0, spot, FrameRect{-rx, -ry, rx, ry}, kOpaqueBlack);
  const UINT first = kFrameStripVertices;
  m_pDarkness->SetVertex(first + 0, spot.left, spot.top, 0.0f, kOpaqueWhite, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pDarkness->SetVertex(first + 1, spot.right, spot.top, 0.0f, kOpaqueWhite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         0);
  m_pDarkness->SetVertex(first + 2, spot.left, spot.bottom, 0.0f, kOpaqueWhite, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                         0);
  m_pDarkness->SetVertex(first + 3, spot.right, spot.bottom, 0.0f, kOpaqueWhite, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                         0);
  // The spot's vertices and indices follow the ring's in the same buffers, so its ranges start at
  // first.
  m_pDarkness->SetGroup(kFlashlightSpotGroup, INT(first), 4, INT(first), 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1,
                        -1);
  m_pDarkness->FillIndexRange(first, 4);
  if (m_pDarkness->Unlock(1) < 0) return RESULT_FAIL;
  if (AutoLoad3DObjectOneTextureFromParam(TextureSourceKind(wd), m_pDarkness, 1, 0x52,
                                          INT(kFlashlightSpotGroup), 0, settings, u"FLASHLIGHT",
                                          u"FLASHLIGHT_TEXTURE_FILE_NAME", u"flashlight.png", wd) < 0)
    return RESULT_FAIL;

  const QuadRect cover =
      CentredQuad(kCoverMargin * w / 2.0f, kCoverMargin * h / 2.0f, 0.0f, 0.0f, 1.0f, 1.0f);
  m_pCover = CreateQuadMesh(wd, &cover, 1);
  if (!m_pCover) return RESULT_FAIL;
  m_pCover->SetColor(kOpaqueBlack);
  m_spot = {bw / 2.0f, bh / 2.0f, 0.0f};
  return RESULT_OK;
}

HRESULT CFlashlight::Unload() {
  DeleteWorldObject(m_pWorldData, m_pDarkness);
  DeleteWorldObject(m_pWorldData, m_pCover);
  return RESULT_OK;
}

void CFlashlight::Place(const Vector3* point) {
  const GameState* state = m_pWorldData->gameState;
  if (!m_pDarkness || !m_pCover || !state) return;
  // A copy, because the translation must not move the shared scene matrix.
  Matrix4 m = *AsMatrix(state->sceneMatrix);
  WorldMath(m_pWorldData)->SetTranslation(&m, point);
  m_pDarkness->UseOwnMatrix();
  m_pDarkness->SetMatrix(&m);
  m_pCover->UseOwnMatrix();
  m_pCover->SetMatrix(&m);
}

void CFlashlight::Update() {
  const float dt = float(m_pWorldData->frameFactor);
  Place(&m_spot);
  switch (m_state) {
    case FlashlightState::kLightingUp:
      // About ten ticks from dark to lit; the fall, at a tenth of this speed, takes about a
      // hundred.
      m_light += dt * kFlashlightRiseSpeed;
      if (m_light > 1.0f) {
        m_state = FlashlightState::kLit;
        m_light = 1.0f;
      }
      break;
    case FlashlightState::kLit:
      m_light = 1.0f;
      break;
    case FlashlightState::kGoingDark:
      m_light -= dt * kFlashlightFallSpeed;
      if (m_light < 0.0f) {
        m_state = FlashlightState::kDark;
        m_light = 0.0f;
      }
      break;
    default:
      m_light = 0.0f;
      break;
  }
  // The timer stands still while the button is held, and 0 means it is already spent.
  if (!m_pWorldData->buttonsDown[0] && m_timer != 0.0f) {
    if (m_timerRate > 0.0f) {
      m_timer -= dt * m_timerRate;
    } else {
      // Without a rate the timer drops below zero at once, so the block below runs in the first
      // update after the release.
      m_timer = -1.0f;
    }
    if (m_timer < 0.0f) {
      m_timer = 0.0f;
      if (m_timerRate <= 0.0f) {
        m_state = FlashlightState::kDark;
        m_light = 0.0f;
      } else if (m_state == FlashlightState::kLightingUp) {
        // m_light is kept, so a light cut off halfway up fades from where it is.
        m_state = FlashlightState::kGoingDark;
      } else if (m_state == FlashlightState::kLit) {
        m_state = FlashlightState::kGoingDark;
        m_light = 1.0f;
      }
    }
  }
  // The alpha sits in the top byte over black: a light of 0.25 gives 0.75 * 255, cut to 191.
  if (m_pCover) m_pCover->SetColor(DWORD(BYTE((1.0f - m_light) * 255.0f)) << 24);
}

void CFlashlight::Render() {
  if (m_pDarkness) m_pDarkness->Render();
  if (m_pCover) m_pCover->Render();
}

// Both outputs are written even for a point outside. Only the left and bottom sides are tested,
// and a point on either bound counts as inside: a height of 768 with a bar of 100 still takes y
// 668.
bool CFlashlight::InsideArea(float x, float y, float* left, float* bottom) const {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  *left = world && !world->IsLevelMenubarSuppressed() ? world->GetMenubarWidth() : 0.0f;
  *bottom = world && !world->IsLevelToolbarSuppressed() ? world->GetBarHeight() : 0.0f;
  return !(x < *left) && !(y > float(m_pWorldData->virtualHeight) - *bottom);
}

void CFlashlight::Follow(float x, float y, float left, float bottom) {
  m_timer = 1.0f;
  m_spot = {x, y, 0.0f};
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (!world || !world->IsLevelPointerPanning()) return;
  const float width = float(m_pWorldData->virtualWidth) - left;
  const float height = float(m_pWorldData->virtualHeight) - bottom;
  if (!(width > 0.0f) || !(height > 0.0f)) return;
  // The pan is a share of the free area: with left 224 and width 800, an x of 624 gives 0.5.
  const Vector3 pan = {(x - left) / width, y / height, 0.0f};
  world->SetCameraPan(&pan);
}

HRESULT CFlashlight::OnPointerDown(float x, float y) {
  float left, bottom;
  if (!InsideArea(x, y, &left, &bottom)) return RESULT_FAIL;
  // Measured from the old spot, so this must come before Follow moves it.
  const float dx = x - m_spot.x;
  const float dy = y - m_spot.y;
  switch (m_state) {
    case FlashlightState::kLit:
      // A far press lights the new place up from dark; a near one moves the lit spot.
      if (std::sqrt(dx * dx + dy * dy) > m_jumpDistance) {
        m_state = FlashlightState::kLightingUp;
        m_light = 0.0f;
      }
      break;
    case FlashlightState::kGoingDark:
      // m_light is kept, so the light climbs again from where the fall had brought it.
      m_state = FlashlightState::kLightingUp;
      break;
    case FlashlightState::kDark:
      m_state = FlashlightState::kLightingUp;
      m_light = 0.0f;
      break;
    default:
      break;
  }
  Follow(x, y, left, bottom);
  return RESULT_FAIL;
}

// The button is not looked at, so a move inside the area restarts the timer whether or not it is
// held. A dark light stays dark, since only a press starts the rise.
HRESULT CFlashlight::OnPointerMove(float x, float y, const float*) {
  float left, bottom;
  if (InsideArea(x, y, &left, &bottom)) Follow(x, y, left, bottom);
  return RESULT_FAIL;
}

HRESULT CFlashlight::OnPointerUp(float, float) { return RESULT_FAIL; }

void CFlashlight::Reset() {
  const GameState* state = m_pWorldData->gameState;
  m_state = FlashlightState::kDark;
  m_spot = {state ? state->backgroundTextureSize[0] / 2.0f : 512.0f,
            state ? state->backgroundTextureSize[1] / 2.0f : 384.0f, 0.0f};
  m_light = 0.0f;
  m_timer = 0.0f;
}

// Leaves m_spot and the state alone, so the next Update puts the meshes and the cover's colour
// back.
void CFlashlight::RenderAt(const Vector3* point) {
  if (!point) return;
  Place(point);
  if (m_pCover) m_pCover->SetColor(0);
  Render();
}
