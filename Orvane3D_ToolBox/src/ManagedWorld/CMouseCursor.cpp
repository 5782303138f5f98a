/*
 * Builds one screen mesh of two quads and draws them separately, so that one can follow the
 * pointer while the other stays in place. Create does the building: it sizes the quads from the
 * settings, lays out both groups and loads a texture for each quad the flags ask for. Render picks
 * the groups by the stored flags and reads the pointer position from the world data. Load and
 * Resize do nothing, so Create must run before anything shows, and again to move the corner after
 * the virtual size changes.
 */
#include "CMouseCursor.h"

#include "AutoLoad.h"
#include "C3DEngine.h"
#include "CParameters.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr DWORD kCursorKindFlags = 0x8010;  // screen vertices, 16-bit indices
constexpr DWORD kCursorRenderOptions = 0xC29;
constexpr DWORD kCursorTextureFlags = 1;
constexpr DWORD kCursorTextureFormat = 82;
constexpr const WCHAR* kSection = u"EXTRA_PLATFORM";

float SettingFloat(const WorldData* wd, const WCHAR* key, float defaultValue) {
  return wd->gameSettings ? wd->gameSettings->GetFloat(kSection, key, defaultValue) : defaultValue;
}

// One group's stage-0 texture from the main pack entry that the settings key names.
HRESULT LoadGroupTextureFromPack(WorldData* wd, C3DObject* mesh, INT group, const WCHAR* key,
                                 const WCHAR* defaultName) {
  // The source kind is fixed to the pack here, whatever kinds the world is set to use.
  return AutoLoad3DObjectOneTextureFromParam(kSourcePack, mesh, kCursorTextureFlags, kCursorTextureFormat, group,
                                             0, wd->gameSettings, kSection, key, defaultName, wd);
}

// Vertices first to first + 3 of a quad at (x, y) of size w x h, in strip order: top left, top
// right, bottom left, bottom right.
void SetQuad(C3DObject* mesh, UINT first, float x, float y, float w, float h) {
  mesh->SetVertex(first + 0, x, y, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(first + 1, x + w, y, 0.0f, 0xFFFFFFFF, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(first + 2, x, y + h, 0.0f, 0xFFFFFFFF, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(first + 3, x + w, y + h, 0.0f, 0xFFFFFFFF, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
}

}  // namespace

CMouseCursor::CMouseCursor(WorldData* worldData) : m_pWorldData(worldData) {}

CMouseCursor::~CMouseCursor() = default;

HRESULT CMouseCursor::Load() { return RESULT_OK; }

HRESULT CMouseCursor::Unload() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  // The mesh is deleted through the engine that made it. Clearing the pointer afterwards makes a
  // second call harmless.
  if (m_pMesh && engine) engine->DeleteObject(m_pMesh);
  m_pMesh = nullptr;
  return RESULT_OK;
}

HRESULT CMouseCursor::OnMessage(WorldMessage*) { return RESULT_OK; }

HRESULT CMouseCursor::Resize(WORD, WORD, bool) { return RESULT_OK; }

void CMouseCursor::Update() {}

HRESULT CMouseCursor::Create(DWORD flags) {
  WorldData* wd = m_pWorldData;
  // Lets Create be called again: the old mesh goes before its pointer is overwritten.
  Unload();
  m_flags = flags;
  C3DEngine* engine = WorldEngine(wd);
  m_pMesh = engine ? engine->CreateObject(kCursorKindFlags, kCursorRenderOptions) : nullptr;
  if (!m_pMesh) return RESULT_FAIL;
  if (m_pMesh->Create(2, 8, 8) < 0) return RESULT_FAIL;
  m_pMesh->Lock();
  if (flags & kMouseCursorPointer) {
    SetQuad(m_pMesh, 0, 0.0f, 0.0f, SettingFloat(wd, u"MOUSE_CURSOR_SIZE_WIDTH", 16.0f),
            SettingFloat(wd, u"MOUSE_CURSOR_SIZE_HEIGHT", 32.0f));
  }
  if (flags & kMouseCursorWindowCorner) {
    const float cw = SettingFloat(wd, u"WINDOW_CORNER_SIZE_WIDTH", 16.0f);
    const float ch = SettingFloat(wd, u"WINDOW_CORNER_SIZE_HEIGHT", 16.0f);
    // On a 1280 x 720 virtual screen a 16 x 16 corner starts at (1264, 704) and ends exactly at
    // the bottom-right edge.
    SetQuad(m_pMesh, 4, float(wd->virtualWidth) - cw, float(wd->virtualHeight) - ch, cw, ch);
  }
  // Two-triangle strips, as every quad of the program.
  for (UINT g = 0; g < 2; ++g) {
    // Group 1 starts at 4 to match the quad written from vertex 4. Both groups are laid out
    // whatever the flags, and Render leaves out the one not asked for.
    m_pMesh->SetGroup(g, INT(4 * g), 4, INT(4 * g), 4, 2, 0, 1, -1);
    m_pMesh->FillIndexRange(4 * g, 4);
  }
  m_pMesh->Unlock(1);

  if ((flags & kMouseCursorPointer) &&
      LoadGroupTextureFromPack(wd, m_pMesh, 0, u"MOUSE_CURSOR_TEXTURE_FILE_NAME", u"mouse.png") < 0)
    return RESULT_FAIL;
  if ((flags & kMouseCursorWindowCorner) &&
      LoadGroupTextureFromPack(wd, m_pMesh, 1, u"WINDOW_CORNER_TEXTURE_FILE_NAME", u"corner.png") < 0)
    return RESULT_FAIL;
  return RESULT_OK;
}

void CMouseCursor::Render() {
  WorldData* wd = m_pWorldData;
  if (!m_pMesh) return;
  m_pMesh->UseOwnMatrix();
  if ((m_flags & kMouseCursorWindowCorner) && !wd->fullscreen) {
    // The corner stands where Create put it, whatever the pointer did last frame.
    m_pMesh->Identity();
    m_pMesh->RenderGroup(1);
  }
  if (m_flags & kMouseCursorPointer) {
    m_pMesh->Identity();
    Vector3 at{wd->pointerPosition[0], wd->pointerPosition[1], 0.0f};
    // The pointer quad was built at the origin, so this translation puts its top-left corner on
    // the pointer.
    m_pMesh->SetTranslation(&at);
    m_pMesh->RenderGroup(0);
  }
}
