#include "CScreenshot.h"

#include <memory>
#include <new>

#include "C3DEngine.h"
#include "CParameters.h"
#include "CTimerFactor.h"
#include "ModuleRegistry.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr DWORD kTextureFlags = 1;
constexpr DWORD kTextureFormat = 82;
constexpr DWORD kMeshKindFlags = 0x28010;  // screen vertices, 16-bit indices, object colour
constexpr DWORD kMeshRenderOptions = 0x20C29;
constexpr UINT kGroupCount = 4;
constexpr float kDefaultFadeSpeed = 0.075f;
// The held frame is drawn texel for pixel: sampled at the nearest texel, over a quad a quarter of
// a pixel up and left of the window, so that each pixel samples inside its own texel whether the
// renderer puts pixel centres on whole or on half numbers (a capture drawn filtered over the
// window itself is a little blurred: drawn again, a copy of it would blur once more).
constexpr DWORD kNearestTexel = 0x1 | 0x8;
constexpr float kHeldShift = 0.25f;

// The renderer rows whose textures have power-of-two sides (the OpenGL family).
constexpr DWORD kRendererFamilyBit = 0x1000000;
constexpr DWORD kPowerOfTwoRows = 0x10 | 0x20 | 0x80 | 0x100 | 0x200 | 0x400;

bool RendererWantsPowerOfTwo(const WorldData* wd) {
  const ModuleDescriptor* d = wd->selectedModules[MODULE_3D].descriptor;
  return d && (d->flags & kRendererFamilyBit) && (d->flags & kPowerOfTwoRows);
}

DWORD PowerOfTwoAtLeast(DWORD side) {
  DWORD p = 1;
  while (p < side) p <<= 1;
  return p;
}

// One corner of a quad group: which of the two texture-coordinate values it takes on each axis
// (u: 0 or U; v: V or 1). The corners are always top left, top right, bottom left, bottom right.
struct CornerUv {
  BYTE u;
  BYTE v;
};

struct QuadGroup {
  bool turned;  // the quad spans hh x hw instead of hw x hh
  CornerUv corners[4];
};

// Groups 0 to 3 for the upright and upside-down orientations (1, 2) ...
const QuadGroup kUprightGroups[kGroupCount] = {
    {false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {false, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
    {false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {true, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
};
// ... and for the quarter turns (3, 4), whose capture is turned.
const QuadGroup kQuarterGroups[kGroupCount] = {
    {false, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
    {false, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
    {true, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
    {true, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
};

// Gives a quad and its texture back to the engine (when there is one) and forgets both.
void DeleteQuad(C3DEngine* engine, C3DObject*& mesh, C3DTexture*& texture) {
  if (engine) {
    if (mesh) engine->DeleteObject(mesh);
    if (texture) engine->DeleteTexture(texture, 1);
  }
  mesh = nullptr;
  texture = nullptr;
}

}  // namespace

CScreenshot::CScreenshot(WorldData* worldData) : m_pWorldData(worldData) {}

CScreenshot::~CScreenshot() = default;

INT CScreenshot::GroupForOrientation(DWORD orientation) {
  switch (orientation) {
    case kOrientationUpright:
      return 0;
    case kOrientationUpsideDown:
      return 1;
    case kOrientationQuarterRight:
      return 3;
    case kOrientationQuarterLeft:
      return 2;
    default:
      return -1;
  }
}

HRESULT CScreenshot::Create(DWORD sourceKinds) {
  WorldData* wd = m_pWorldData;
  Unload();
  m_sourceKinds = sourceKinds;
  m_fadeSpeed = wd->gameSettings
                    ? wd->gameSettings->GetFloat(u"TEXTURES", u"SCREENSHOT_FADE_RATIO_SPEED", kDefaultFadeSpeed)
                    : kDefaultFadeSpeed;
  C3DEngine* engine = WorldEngine(wd);
  if (!engine) return RESULT_FAIL;
  m_pTexture = engine->CreateTexture(kTextureFlags, kTextureFormat);
  m_pMesh = engine->CreateObject(kMeshKindFlags, kMeshRenderOptions);
  if (!m_pTexture || !m_pMesh) return RESULT_FAIL;

  if (m_pMesh->Create(kGroupCount, 4 * kGroupCount, 4 * kGroupCount) < 0) return RESULT_FAIL;
  m_pMesh->Lock();
  for (UINT g = 0; g < kGroupCount; ++g) {
    m_pMesh->SetGroup(g, INT(4 * g), 4, INT(4 * g), 4, 2, 0, 1, -1);
    m_pMesh->FillIndexRange(4 * g, 4);
  }
  m_pMesh->Unlock(0);
  m_pMesh->SetTextureAll(m_pTexture, 0);
  return Load() < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CScreenshot::Load() {
  WorldData* wd = m_pWorldData;
  if (!m_pMesh || !m_pTexture) return RESULT_FAIL;
  DropHeld();
  m_capturedWidth = wd->realWidth;
  m_capturedHeight = wd->realHeight;
  DWORD width = m_capturedWidth, height = m_capturedHeight;
  if (RendererWantsPowerOfTwo(wd)) {
    width = PowerOfTwoAtLeast(width);
    height = PowerOfTwoAtLeast(height);
  }
  if (width > 0xFFFF || height > 0xFFFF) return RESULT_FAIL;
  m_textureWidth = WORD(width);
  m_textureHeight = WORD(height);
  const HRESULT made = MakeBlank(m_pTexture);
  if (made < 0) return made;

  m_pMesh->Lock();
  WriteVertices();
  m_pMesh->Unlock(1);
  m_pMesh->Identity();
  Vector3 centre{float(wd->virtualWidth / 2), float(wd->virtualHeight / 2), 0.0f};
  m_pMesh->SetTranslation(&centre);
  return RESULT_OK;
}

HRESULT CScreenshot::MakeBlank(C3DTexture* texture) const {
  WorldData* wd = m_pWorldData;
  const size_t bytes = size_t(m_textureWidth) * m_textureHeight * 3;
  std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes ? bytes : 1]());
  if (!pixels) {
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  texture->Release();
  if (texture->Create(m_textureWidth, m_textureHeight, 24, pixels.get(), nullptr) < 0) {
    LogMessage(wd->logPath, 0, u"# CScreenshot::Load failed! Can't make from raw texture %dx%d\n", int(m_textureWidth),
               int(m_textureHeight));
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CScreenshot::MakeEmpty(C3DTexture* texture) const {
  if (!texture->TakesRows()) return MakeBlank(texture);
  return texture->CreateForRows(m_textureWidth, m_textureHeight, 24, nullptr) < 0 ? RESULT_FAIL : RESULT_OK;
}

void CScreenshot::CaptureSpan(bool quarter, float* U, float* V) const {
  const WORD textureWidth = m_textureWidth, textureHeight = m_textureHeight;
  // The capture covers the real window in the corner of a larger power-of-two texture.
  *U = 1.0f;
  *V = 0.0f;
  if (RendererWantsPowerOfTwo(m_pWorldData) && textureWidth && textureHeight) {
    const float across = quarter ? float(m_capturedHeight) / float(textureHeight)
                                 : float(m_capturedWidth) / float(textureWidth);
    const float down = quarter ? float(m_capturedWidth) / float(textureWidth)
                               : float(m_capturedHeight) / float(textureHeight);
    *U = across;
    *V = 1.0f - down;
  }
}

void CScreenshot::WriteVertices() {
  WorldData* wd = m_pWorldData;
  const bool quarter =
      wd->screenOrientation == kOrientationQuarterRight || wd->screenOrientation == kOrientationQuarterLeft;
  float U, V;
  CaptureSpan(quarter, &U, &V);
  const float hw = float(wd->virtualWidth / 2);
  const float hh = float(wd->virtualHeight / 2);
  const QuadGroup* groups = quarter ? kQuarterGroups : kUprightGroups;
  for (UINT g = 0; g < kGroupCount; ++g) {
    const float sx = groups[g].turned ? hh : hw;
    const float sy = groups[g].turned ? hw : hh;
    for (UINT c = 0; c < 4; ++c) {
      const float x = (c & 1) ? sx : -sx;
      const float y = (c & 2) ? sy : -sy;
      const CornerUv uv = groups[g].corners[c];
      m_pMesh->SetVertex(4 * g + c, x, y, 0.0f, 0xFFFFFFFF, uv.u ? U : 0.0f, uv.v ? 1.0f : V, 0.0f, 0.0f, 0.0f, 0);
    }
  }
}

HRESULT CScreenshot::Unload() {
  DropHeld();
  DeleteQuad(WorldEngine(m_pWorldData), m_pMesh, m_pTexture);
  return RESULT_OK;
}

void CScreenshot::Update() {
  if (m_alpha == 0.0f) return;
  m_alpha -= float(m_pWorldData->frameFactor) * m_fadeSpeed;
  if (m_alpha < 0.0f) m_alpha = 0.0f;
}

void CScreenshot::Render() {
  if (m_alpha != 0.0f) DrawWithAlpha(BYTE(m_alpha * 255.0f));
}

INT CScreenshot::ViewOrientationGroup() const {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  C3DView* view = engine ? engine->GetView() : nullptr;
  return GroupForOrientation(view ? view->GetOrientation() : 0);
}

void CScreenshot::DrawWithAlpha(BYTE alpha) {
  // A failed Create can leave a mesh without its texture: nothing is drawn then either.
  if (!m_pMesh || !m_pTexture) return;
  const INT group = ViewOrientationGroup();
  m_pMesh->SetAlpha(alpha);
  if (group >= 0) m_pMesh->RenderGroup(UINT(group));
}

void CScreenshot::KeepCopyOutOfFrameTime() {
  WorldData* wd = m_pWorldData;
  if (wd->timerFactor) {
    wd->timerFactor->Tick();
    wd->timerFactor->Tick();
  }
}

void CScreenshot::Capture(DWORD p1, DWORD p2, DWORD p3, DWORD p4) {
  WorldData* wd = m_pWorldData;
  DropHeld();
  if (m_capturedWidth != wd->realWidth || m_capturedHeight != wd->realHeight) {
    Unload();
    if (Create(m_sourceKinds) < 0) Unload();
  }
  if (!m_pTexture || !m_pMesh) return;
  m_pTexture->CopyFromScreen(p1, p2, p3, p4);
  KeepCopyOutOfFrameTime();
  m_alpha = 1.0f;
}

bool CScreenshot::MakeHeld(C3DEngine* engine) {
  WorldData* wd = m_pWorldData;
  m_pHeldTexture = engine->CreateTexture(kTextureFlags, kTextureFormat | kNearestTexel);
  m_pHeldMesh = engine->CreateObject(kMeshKindFlags, kMeshRenderOptions);
  if (!m_pHeldTexture || !m_pHeldMesh || MakeEmpty(m_pHeldTexture) < 0 || m_pHeldMesh->Create(1, 4, 4) < 0)
    return false;
  float U, V;
  CaptureSpan(false, &U, &V);
  const float hw = float(wd->virtualWidth / 2), hh = float(wd->virtualHeight / 2);
  const float dx = kHeldShift * float(wd->virtualWidth) / float(m_capturedWidth);
  const float dy = kHeldShift * float(wd->virtualHeight) / float(m_capturedHeight);
  m_pHeldMesh->Lock();
  m_pHeldMesh->SetGroup(0, 0, 4, 0, 4, 2, 0, 1, -1);
  m_pHeldMesh->FillIndexRange(0, 4);
  for (UINT c = 0; c < 4; ++c) {
    const CornerUv uv = kUprightGroups[0].corners[c];
    m_pHeldMesh->SetVertex(c, ((c & 1) ? hw : -hw) - dx, ((c & 2) ? hh : -hh) - dy, 0.0f, 0xFFFFFFFF, uv.u ? U : 0.0f,
                           uv.v ? 1.0f : V, 0.0f, 0.0f, 0.0f, 0);
  }
  m_pHeldMesh->Unlock(1);
  m_pHeldMesh->SetTextureAll(m_pHeldTexture, 0);
  m_pHeldMesh->Identity();
  Vector3 centre{float(wd->virtualWidth / 2), float(wd->virtualHeight / 2), 0.0f};
  m_pHeldMesh->SetTranslation(&centre);
  return true;
}

bool CScreenshot::Hold(DWORD key) {
  WorldData* wd = m_pWorldData;
  m_held = false;
  C3DEngine* engine = WorldEngine(wd);
  // Only the upright capture of the window's own size is drawn texel for pixel.
  if (!engine || !m_pMesh || !m_pTexture || wd->screenOrientation != kOrientationUpright ||
      ViewOrientationGroup() != GroupForOrientation(kOrientationUpright) || m_capturedWidth != wd->realWidth ||
      m_capturedHeight != wd->realHeight || m_capturedWidth == 0 || m_capturedHeight == 0)
    return false;
  if (!m_pHeldTexture && !MakeHeld(engine)) {
    DropHeld();
    return false;
  }
  // A failed copy keeps the texture: the next try is only the copy again.
  if (m_pHeldTexture->CopyFromScreen(0, 0, 0, 0) < 0) return false;
  KeepCopyOutOfFrameTime();
  m_held = true;
  m_heldKey = key;
  return true;
}

bool CScreenshot::DrawHeld(DWORD key) {
  const WorldData* wd = m_pWorldData;
  if (!m_held || key != m_heldKey || !m_pHeldMesh || wd->screenOrientation != kOrientationUpright ||
      ViewOrientationGroup() != GroupForOrientation(kOrientationUpright) || m_capturedWidth != wd->realWidth ||
      m_capturedHeight != wd->realHeight)
    return false;
  m_pHeldMesh->SetAlpha(255);
  m_pHeldMesh->RenderGroup(0);
  return true;
}

void CScreenshot::DropHeld() {
  m_held = false;
  DeleteQuad(WorldEngine(m_pWorldData), m_pHeldMesh, m_pHeldTexture);
}
