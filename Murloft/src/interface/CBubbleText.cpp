/*
 * Sizes and draws a text bubble made of two parts: a CDialogFrame and a separate arrow quad that
 * can take one of several textures. Load reads the scaled sizes, then builds the frame and the
 * arrow. Layout fits the frame to a text and sets the arrow's corners from the rect the frame
 * gives back; SetPosition puts both on one matrix. Render gives both the same alpha, so they fade
 * together. Layout, SetPosition and Render check for missing parts, so they do nothing before
 * Load.
 */
#include "CBubbleText.h"

#include <algorithm>
#include <new>

#include "AutoLoad.h"
#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "FramePieceTextures.h"
#include "GameColors.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

constexpr const WCHAR* kSection = u"BUBBLE_TEXT";
constexpr DWORD kArrowKindFlags = 0x28010;
constexpr DWORD kArrowRenderOptions = 0x20C09;
constexpr DWORD kFrameTextureFlags = 0x10000001;
constexpr DWORD kArrowTextureFlags = 1;
constexpr DWORD kTextureFormat = 82;
constexpr INT kStrip = 0;
constexpr INT kNoCulling = 1;  // the renderers' cull value for none
constexpr const WCHAR* kDefaultArrowName = u"bubble_arrow.png";

}  // namespace

CBubbleText::CBubbleText(WorldData* worldData) : m_pWorldData(worldData) {}

CBubbleText::~CBubbleText() { Unload(); }

C3DTexture* CBubbleText::GetArrowTexture(UINT index) const {
  return m_pArrowTextures && index < m_arrowTextureCount ? m_pArrowTextures[index] : nullptr;
}

HRESULT CBubbleText::Load() {
  CParameters* settings = m_pWorldData->gameSettings;
  const float u = UniformScale(m_pWorldData);
  m_border = SettingFloat(settings, kSection, u"BUUBLE_BORDER", 32.0f) * u;
  m_arrowWidth = SettingFloat(settings, kSection, u"BUBBLE_ARROW_WIDTH", 50.0f) * u;
  m_arrowHeight = SettingFloat(settings, kSection, u"BUBBLE_ARROW_HEIGHT", 50.0f) * u;
  m_minWidth = SettingFloat(settings, kSection, u"BUBBLE_MIN_WIDTH", 50.0f) * u;
  m_minHeight = SettingFloat(settings, kSection, u"BUBBLE_MIN_HEIGHT", 50.0f) * u;
  HRESULT r = LoadFrame();
  if (r < 0) return r;
  return LoadArrow();
}

HRESULT CBubbleText::LoadFrame() {
  if (LoadFramePieceTextures(m_pWorldData, TextureSourceKind(m_pWorldData), kFrameTextureFlags, kTextureFormat,
                             kSection, u"bubble", m_frameTextures) < 0)
    return RESULT_FAIL;
  m_pFrame = new (std::nothrow) CDialogFrame(m_pWorldData);
  if (!m_pFrame) return RESULT_FAIL;
  return m_pFrame->Create(m_frameTextures) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CBubbleText::LoadArrow() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  m_pArrow = engine->CreateObject(kArrowKindFlags, kArrowRenderOptions);
  if (!m_pArrow) return RESULT_FAIL;
  if (m_pArrow->Create(1, 4, 4) < 0 || m_pArrow->Lock() < 0) return RESULT_FAIL;
  // Four vertices in strip order make the two triangles, so the indices simply run from 0 to 3.
  m_pArrow->SetGroup(0, 0, 4, 0, 4, 2, kStrip, kNoCulling, -1);
  for (UINT i = 0; i < 4; ++i) m_pArrow->SetIndex(i, i);
  m_pArrow->Unlock(1);

  CParameters* settings = m_pWorldData->gameSettings;
  const INT count = SettingInt(settings, kSection, u"BUBBLE_ARROW_TEXTURE_COUNT", 1);
  // A bubble always has its arrow: a count below one gives the one default look.
  m_arrowTextureCount = count < 1 ? 1u : UINT(count);
  // Zeroed, so that after a failure halfway through the loop below Unload meets null slots and not
  // stray pointers.
  m_pArrowTextures = static_cast<C3DTexture**>(ENGINE_CALLOC(m_arrowTextureCount, sizeof(C3DTexture*)));
  if (!m_pArrowTextures) {
    m_arrowTextureCount = 0;
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  const DWORD kind = TextureSourceKind(m_pWorldData);
  for (UINT i = 0; i < m_arrowTextureCount; ++i) {
    m_pArrowTextures[i] = engine->CreateTexture(kArrowTextureFlags, kTextureFormat);
    if (!m_pArrowTextures[i]) return RESULT_FAIL;
    WCHAR key[64];
    // A count of 3 reads the DEFAULT key for look 0, then the keys numbered 1 and 2; all of them
    // share kDefaultArrowName as the default.
    if (i == 0) {
      FormatString(key, 64, u"BUBBLE_ARROW_DEFAULT_TEXTURE_FILE_NAME");
    } else {
      FormatString(key, 64, u"BUBBLE_ARROW_%d_TEXTURE_FILE_NAME", INT(i));
    }
    if (AutoLoadTextureFromParam(kind, m_pArrowTextures[i], settings, kSection, key, kDefaultArrowName,
                                 m_pWorldData) < 0)
      return RESULT_FAIL;
  }
  // Gives the quad a texture before the first Layout picks one.
  m_pArrow->SetTextureAll(m_pArrowTextures[0], 0);
  return RESULT_OK;
}

HRESULT CBubbleText::Unload() {
  // The quad goes before the textures it draws with and the frame whose matrix it was given.
  DeleteWorldObject(m_pWorldData, m_pArrow);
  if (m_pArrowTextures) {
    for (UINT i = 0; i < m_arrowTextureCount; ++i) DeleteWorldTexture(m_pWorldData, m_pArrowTextures[i]);
    ENGINE_FREE(m_pArrowTextures);
  }
  // Null and zero make a second Unload, such as the destructor's, skip the loop.
  m_pArrowTextures = nullptr;
  m_arrowTextureCount = 0;
  ReleaseFrameAndTextures(m_pWorldData, &m_pFrame, m_frameTextures);
  return RESULT_OK;
}

void CBubbleText::Layout(float textWidth, float textHeight, bool arrowOnLeft, UINT arrowIndex) {
  if (!m_pFrame || !m_pArrow) return;
  // A text 200 wide with a border of 32 gives 200 + 48 = 248; an empty text gives 48, which a
  // minimum of 50 raises to 50.
  const float width = std::max(m_minWidth, textWidth + 1.5f * m_border);
  const float height = std::max(m_minHeight, textHeight + 1.5f * m_border);
  FrameRect rect = {};
  m_pFrame->Layout(&rect, width, height, m_border, kOpaqueWhite, 0);

  const float cx = (rect.left + rect.right) / 2.0f;
  const float y0 = rect.bottom;
  const float y1 = rect.bottom + m_arrowHeight;
  if (m_pArrow->Lock() < 0) return;
  if (arrowOnLeft) {
    // With a centre of 0 and an arrow width of 50 this quad spans x from -50 to 0. The corners run
    // top left, top right, bottom left, bottom right, as the strip needs.
    m_pArrow->SetVertex(0, cx - m_arrowWidth, y0, 0.0f, kOpaqueWhite, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pArrow->SetVertex(1, cx, y0, 0.0f, kOpaqueWhite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pArrow->SetVertex(2, cx - m_arrowWidth, y1, 0.0f, kOpaqueWhite, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pArrow->SetVertex(3, cx, y1, 0.0f, kOpaqueWhite, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  } else {
    // The same arrow mirrored left to right.
    m_pArrow->SetVertex(0, cx, y0, 0.0f, kOpaqueWhite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    // u is 0 at the outer side in both cases, so the texture's u = 1 edge is the one that meets
    // the centre line.
    m_pArrow->SetVertex(1, cx + m_arrowWidth, y0, 0.0f, kOpaqueWhite, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pArrow->SetVertex(2, cx, y1, 0.0f, kOpaqueWhite, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pArrow->SetVertex(3, cx + m_arrowWidth, y1, 0.0f, kOpaqueWhite, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  }
  m_pArrow->Unlock(1);
  C3DTexture* look = GetArrowTexture(arrowIndex);
  m_pArrow->SetTextureAll(look ? look : GetArrowTexture(0), 0);
}

void CBubbleText::SetPosition(const Vector3* p) {
  if (!m_pFrame || !p) return;
  // The shift halves in whole units: a virtual width of 1365 gives 682.
  const float halfWidth = float(m_pWorldData->virtualWidth >> 1);
  const float halfHeight = float(m_pWorldData->virtualHeight >> 1);
  m_pFrame->Identity();
  const Vector3 at = {halfWidth + p->x, halfHeight + p->y, 0.0f};
  m_pFrame->SetTranslation(&at);
  // The arrow's corners were laid out in the frame's coordinates, so the same matrix keeps it
  // hanging from the frame.
  if (m_pArrow) m_pArrow->SetMatrixPointer(m_pFrame->GetMatrix());
}

void CBubbleText::Render(BYTE alpha) {
  if (m_pArrow) {
    m_pArrow->SetAlpha(alpha);
    m_pArrow->Render();
  }
  if (m_pFrame) {
    m_pFrame->SetAlpha(alpha);
    m_pFrame->Render();
  }
}
