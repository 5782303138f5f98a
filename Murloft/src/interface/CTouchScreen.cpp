/*
 * Shows up to two fading touch markers with one shared quad. CreateFromSettings reads the look and
 * passes it to Create, which builds the quad. ShowMarker then starts a marker, Update lowers its
 * alpha each tick and copies it to the quad, and Render draws the quad once at each live marker's
 * position. Since only Update sets the quad's alpha, it belongs before Render in a tick.
 */
#include "CTouchScreen.h"

#include "AutoLoad.h"
#include "C3DObject.h"
#include "GameWorldAccess.h"
#include "OrvaneResult.h"
#include "QuadMesh.h"
#include "WorldData.h"
#include "WorldObjects.h"

CTouchScreen::CTouchScreen(WorldData* worldData) : m_pWorldData(worldData) {}

// In a destructor the call resolves to this class's Unload, whatever class derives from it.
CTouchScreen::~CTouchScreen() { Unload(); }

HRESULT CTouchScreen::Unload() {
  DeleteWorldObject(m_pWorldData, m_pQuad);
  return RESULT_OK;
}

HRESULT CTouchScreen::Create(float halfSize, DWORD color, const WCHAR* section, const WCHAR* key) {
  WorldData* wd = m_pWorldData;
  // The old quad goes first, because m_pQuad is about to be overwritten and is the only pointer to
  // it kept here.
  Unload();
  const QuadRect quad = CentredQuad(halfSize, halfSize, 0.0f, 0.0f, 1.0f, 1.0f);
  m_pQuad = CreateQuadMesh(wd, &quad, 1);
  if (!m_pQuad) return RESULT_FAIL;
  // If the texture fails, the quad stays in m_pQuad until the next Unload.
  if (AutoLoad3DObjectTextureFromParam(TextureSourceKind(wd), m_pQuad, 1, 0x52, 0, wd->gameSettings, section,
                                       key, u"touch.png", wd) < 0)
    return RESULT_FAIL;
  m_pQuad->SetColor(color);
  return RESULT_OK;
}

HRESULT CTouchScreen::CreateFromSettings() {
  CParameters* settings = m_pWorldData ? m_pWorldData->gameSettings : nullptr;
  const float width = SettingFloat(settings, u"TOUCH_SCREEN", u"TOUCH_WIDTH", 32.0f);
  // Each channel keeps only its low byte, so 256 becomes 0 and cannot spill into its neighbour.
  // The defaults pack to 0xFFFFFF00.
  const DWORD a = DWORD(SettingInt(settings, u"TOUCH_SCREEN", u"TOUCH_COLOR_A", 255)) & 0xFF;
  const DWORD r = DWORD(SettingInt(settings, u"TOUCH_SCREEN", u"TOUCH_COLOR_R", 255)) & 0xFF;
  const DWORD g = DWORD(SettingInt(settings, u"TOUCH_SCREEN", u"TOUCH_COLOR_G", 255)) & 0xFF;
  const DWORD b = DWORD(SettingInt(settings, u"TOUCH_SCREEN", u"TOUCH_COLOR_B", 0)) & 0xFF;
  return Create(width / 2.0f, a << 24 | r << 16 | g << 8 | b, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME");
}

void CTouchScreen::ShowMarker(float x, float y, DWORD index) {
  TouchMarker& m = m_markers[index < 1 ? index : 1];
  m.active = 1;
  m.alpha = 1.0f;
  m.position = {x, y, 0.0f};
}

void CTouchScreen::Update() {
  const float dt = float(m_pWorldData->frameFactor);
  for (TouchMarker& m : m_markers) {
    if (!m.active || m.alpha == 0.0f) continue;
    // With a frame factor of 1 a marker lasts 14 ticks: 13 steps leave about 0.025, and the next
    // one goes below 0.
    m.alpha -= dt * kTouchFadeSpeed;
    if (m.alpha < 0.0f) {
      m.alpha = 0.0f;
      m.active = 0;
    }
    // The markers share the quad: the later one's alpha is the one drawn.
    if (m_pQuad) m_pQuad->SetAlpha(BYTE(m.alpha * 255.0f));
  }
}

void CTouchScreen::Render() {
  if (!m_pQuad) return;
  for (const TouchMarker& m : m_markers) {
    if (!m.active || m.alpha == 0.0f) continue;
    m_pQuad->UseOwnMatrix();
    m_pQuad->Identity();
    m_pQuad->TranslateV(&m.position);
    m_pQuad->Render();
  }
}
