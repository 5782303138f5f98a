/*
 * Builds one textured quad for the star picture from the settings and plays a sound whose index is
 * read from a stream. Load can be repeated, as it first gives back the old quad.
 */
#include "CStars.h"

#include <cmath>

#include "AutoLoad.h"
#include "C3DObject.h"
#include "GameSounds.h"
#include "GameWorldAccess.h"
#include "OrvaneResult.h"
#include "QuadMesh.h"
#include "WorldData.h"
#include "WorldObjects.h"

float StarsHalfWidthSetting(const WorldData* worldData) {
  return SettingFloat(ExternalParametersOf(worldData), u"HINT", u"STARS_WIDTH", 32.0f) / 2.0f;
}

CStars::CStars(WorldData* worldData) : m_pWorldData(worldData) {}

CStars::~CStars() { Unload(); }

HRESULT CStars::Load() {
  WorldData* wd = m_pWorldData;
  Unload();
  m_halfWidth = StarsHalfWidthSetting(wd);
  // With the default width of 32 the half width is 16, and this is the root of 512, about 22.6.
  m_halfDiagonal = std::sqrt(2.0f * m_halfWidth * m_halfWidth);
  const QuadRect star = CentredQuad(m_halfWidth, m_halfWidth, 0.0f, 0.5f, 0.5f, 1.0f);
  m_pQuad = CreateQuadMesh(wd, &star, 1);
  if (!m_pQuad) return RESULT_FAIL;
  // A texture failure leaves the quad in m_pQuad, where Unload or the next Load gives it back.
  if (AutoLoad3DObjectTextureFromParam(TextureSourceKind(wd), m_pQuad, 1, 0x52, 0, wd->gameSettings, u"STARS",
                                       u"STARS_TEXTURE_FILE_NAME", u"stars.png", wd) < 0)
    return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT CStars::Unload() {
  DeleteWorldObject(m_pWorldData, m_pQuad);
  return RESULT_OK;
}

HRESULT CStars::ReadState(CStream* stream) { return ReadSoundRecord(stream, &m_soundIndex); }

void CStars::PlaySound() { PlayGameSound(m_pWorldData, m_soundIndex); }
