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
  m_capturedWidth = wd->realWidth;
  m_capturedHeight = wd->realHeight;
  DWORD width = m_capturedWidth, height = m_capturedHeight;
  if (RendererWantsPowerOfTwo(wd)) {
    width = PowerOfTwoAtLeast(width);
    height = PowerOfTwoAtLeast(height);
  }
  if (width > 0xFFFF || height > 0xFFFF) return RESULT_FAIL;

  const size_t bytes = size_t(width) * height * 3;
  std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes ? bytes : 1]());
  if (!pixels) {
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  m_pTexture->Release();
  if (m_pTexture->Create(WORD(width), WORD(height), 24, pixels.get(), nullptr) < 0) {
    LogMessage(wd->logPath, 0, u"# CScreenshot::Load failed! Can't make from raw texture %dx%d\n", int(width),
               int(height));
    return RESULT_FAIL;
  }
  pixels.reset();

  m_pMesh->Lock();
  WriteVertices(WORD(width), WORD(height));
  m_pMesh->Unlock(1);
  m_pMesh->Identity();
  Vector3 centre{float(wd->virtualWidth / 2), float(wd->virtualHeight / 2), 0.0f};
  m_pMesh->SetTranslation(&centre);
  return RESULT_OK;
}

void CScreenshot::WriteVertices(WORD textureWidth, WORD textureHeight) {
  WorldData* wd = m_pWorldData;
  const bool quarter =
      wd->screenOrientation == kOrientationQuarterRight || wd->screenOrientation == kOrientationQuarterLeft;
  // The capture covers the real window in the corner of a larger power-of-two texture.
  float U = 1.0f, V = 0.0f;
  if (RendererWantsPowerOfTwo(wd) && textureWidth && textureHeight) {
    const float across = quarter ? float(m_capturedHeight) / float(textureHeight)
                                 : float(m_capturedWidth) / float(textureWidth);
    const float down = quarter ? float(m_capturedWidth) / float(textureWidth)
                               : float(m_capturedHeight) / float(textureHeight);
    U = across;
    V = 1.0f - down;
  }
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
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (engine) {
    if (m_pMesh) engine->DeleteObject(m_pMesh);
    if (m_pTexture) engine->DeleteTexture(m_pTexture, 1);
  }
  m_pMesh = nullptr;
  m_pTexture = nullptr;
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

void CScreenshot::DrawWithAlpha(BYTE alpha) {
  // A failed Create can leave a mesh without its texture: nothing is drawn then either.
  if (!m_pMesh || !m_pTexture) return;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  C3DView* view = engine ? engine->GetView() : nullptr;
  const INT group = GroupForOrientation(view ? view->GetOrientation() : 0);
  m_pMesh->SetAlpha(alpha);
  if (group >= 0) m_pMesh->RenderGroup(UINT(group));
}

void CScreenshot::Capture(DWORD p1, DWORD p2, DWORD p3, DWORD p4) {
  WorldData* wd = m_pWorldData;
  if (m_capturedWidth != wd->realWidth || m_capturedHeight != wd->realHeight) {
    Unload();
    if (Create(m_sourceKinds) < 0) Unload();
  }
  if (!m_pTexture || !m_pMesh) return;
  m_pTexture->CopyFromScreen(p1, p2, p3, p4);
  // The copy is slow on some devices: the two ticks keep its time out of the next frame factors.
  if (wd->timerFactor) {
    wd->timerFactor->Tick();
    wd->timerFactor->Tick();
  }
  m_alpha = 1.0f;
}
