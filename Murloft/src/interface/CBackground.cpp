/*
 * Keeps two meshes of screen quads and three textures, and draws them group by group, tinted by a
 * colour set just before the draw. Load builds the meshes, binds the textures to their groups,
 * looks for the logo and splash files and shows the first picture. Later pictures are loaded into
 * the existing logo and extra textures, so the groups need no new binding. File names are tried in
 * the current language first, then in their plain form. The logo timer is shared state, counted in
 * ticks and advanced by whichever of its two timer methods is called. The render methods draw
 * nothing for a mesh that does not exist.
 */
#include "CBackground.h"

#include <cstdio>

#include "AutoLoad.h"
#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DObjectIndex.h"
#include "C3DTexture.h"
#include "CManagedWorld.h"
#include "CParameters.h"
#include "CRandom.h"
#include "CScreenBase.h"
#include "CSoundsManager.h"
#include "CStringsManager.h"
#include "GameColors.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "SourceKinds.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"
#include "win32/Win32File.h"

namespace {

constexpr DWORD kScreenMeshKind = 0x28010;
constexpr DWORD kScreenMeshOptions = 0x20C29;
constexpr DWORD kSpinnerMeshKind = 0x8010;
constexpr DWORD kSpinnerMeshOptions = 0xC29;
constexpr DWORD kTextureFlags = 1;
constexpr DWORD kTextureFormat = 82;
constexpr DWORD kLogoTextureFormat = 100;
constexpr INT kNoCulling = 1;
constexpr float kTicksPerSecond = 30.0f;
// A logo file name from the settings holds at most this many characters, its terminator included.
constexpr size_t kLogoFileLength = 32;
// The middle of the 32-bit range: a draw in the upper half mirrors a spinner.
constexpr DWORD kMirrorDraw = 0x80000000u;

// While it lives, textures load reduced by the game state's screen texture reduction; the shift
// goes back to 0 however the load ends.
class ScreenReduction {
 public:
  explicit ScreenReduction(WorldData* worldData) : m_pWorldData(worldData) {
    // Without a game state the textures load at full size, shift 0.
    m_pWorldData->textureSizeShift = worldData->gameState ? worldData->gameState->zoomStepCount : 0;
  }
  ~ScreenReduction() { m_pWorldData->textureSizeShift = 0; }
  // A copy would put the shift back to 0 when it died, while the first object still needs it.
  ScreenReduction(const ScreenReduction&) = delete;
  ScreenReduction& operator=(const ScreenReduction&) = delete;

 private:
  WorldData* m_pWorldData;
};

// A plain file under the data folder: only a name that stays inside it, and only when it opens.
bool PlainFileExists(const WorldData* wd, const WCHAR* name) {
  WCHAR path[kWorldPathLength];
  if (!MakeDataFilePath(wd, name, path)) return false;
  // Opening the file is the test itself, and it is closed at once; the real load opens it again.
  FILE* file = _wfopen(path, u"rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Whether the source of that kind holds the name.
bool ResourceExists(WorldData* wd, DWORD kind, const WCHAR* name) {
  if (!name || !name[0]) return false;
  // A source whose lookup function is not set, or a main pack without an open file, counts as not
  // holding the name, and so does an unknown kind.
  switch (kind) {
    case kSourceMemory:
      return wd->staticLookup && wd->staticLookup(name, &wd->staticLookupResult) >= 0;
    case kSourcePack:
      return wd->packLookup && wd->mainPack.file && wd->packLookup(name, &wd->mainPack) >= 0;
    case kSourceFile:
      return PlainFileExists(wd, name);
    default:
      return false;
  }
}

// The four corners of a quad, y down: top left, top right, bottom left, bottom right, with the
// texture coordinates of those corners.
void SetQuad(C3DObject* mesh, UINT first, float left, float top, float right, float bottom) {
  // The order left-right, left-right suits a triangle strip, where four vertices make two
  // triangles. Odd corners are the right ones, which RandomizeLoading relies on to mirror a quad.
  mesh->SetVertex(first + 0, left, top, 0.0f, kOpaqueWhite, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(first + 1, right, top, 0.0f, kOpaqueWhite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(first + 2, left, bottom, 0.0f, kOpaqueWhite, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(first + 3, right, bottom, 0.0f, kOpaqueWhite, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
}

// Group g owns vertices and indices 4g to 4g + 3, so group 2 uses 8 to 11 and no group shares a
// corner with another. The mesh must have been created with room for 4 of each per group.
void SetQuadGroup(C3DObject* mesh, UINT group) {
  const UINT first = 4 * group;
  mesh->SetGroup(group, INT(first), 4, INT(first), 4, 2, PRIMITIVE_TRIANGLE_STRIP, kNoCulling, -1);
  mesh->FillIndexRange(first, 4);
}

}  // namespace

CBackground::CBackground(WorldData* worldData) : m_pWorldData(worldData) {}

CBackground::~CBackground() { Unload(); }

HRESULT CBackground::MakeLocalizedFileName(const WCHAR* name, INT language, WCHAR* out, size_t capacity) {
  return CScreenBase::MakeLocalizedFileName(name, language, out, capacity);
}

bool CBackground::IsSplashPresent(INT splash) const {
  // Splash numbers start at 1 and the flags at 0; the range test comes first, so no other number
  // reaches the array.
  return (splash == 1 || splash == 2) && m_splashPresent[splash - 1] != 0;
}

// Without a world or a strings manager the language falls back to 0.
INT CBackground::CurrentLanguage() const {
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  return strings ? strings->GetLanguage() : 0;
}

// The order matters: Unload first, so a second Load does not lose the old objects; the screen mesh
// before the textures, since CreateTextures binds to it; and the textures before ShowLogo, which
// refuses to work without the logo texture.
HRESULT CBackground::Load() {
  WorldData* wd = m_pWorldData;
  if (!wd || !WorldEngine(wd)) return RESULT_FAIL;
  Unload();
  CParameters* settings = wd->gameSettings;
  // Each channel is cut to its low byte so that a setting cannot spill into its neighbour: 256
  // counts as 0. The defaults 255, 255, 0, 0 give 0xFFFF0000, opaque red.
  const DWORD a = DWORD(SettingInt(settings, u"ABUSE", u"ABUSE_COLOR_A", 255)) & 0xFF;
  const DWORD r = DWORD(SettingInt(settings, u"ABUSE", u"ABUSE_COLOR_R", 255)) & 0xFF;
  const DWORD g = DWORD(SettingInt(settings, u"ABUSE", u"ABUSE_COLOR_G", 0)) & 0xFF;
  const DWORD b = DWORD(SettingInt(settings, u"ABUSE", u"ABUSE_COLOR_B", 0)) & 0xFF;
  m_abuseColor = a << 24 | r << 16 | g << 8 | b;

  if (CreateScreenMesh() < 0) return RESULT_FAIL;
  m_smallRandom = settings ? settings->GetBool(u"LOADING", u"LOADING_SMALL_ENABLE_RANDOM", 1) : 1;
  m_bigRandom = settings ? settings->GetBool(u"LOADING", u"LOADING_BIG_ENABLE_RANDOM", 1) : 1;
  if (CreateSpinnerMesh() < 0 || CreateTextures() < 0) return RESULT_FAIL;
  // The setting is in seconds and the timer in ticks: the default 3.0 becomes 90.
  m_logoDuration = SettingFloat(settings, u"LOGOS_INTRO", u"LOGOS_SECONDS_SHOWED", 3.0f) * kTicksPerSecond;

  // Only logos 0 and 1 look for a splash screen as well. A missing splash screen just leaves its
  // flag alone, while a named logo without a file ends the load.
  if (CheckLogo(0, 1, &m_splashPresent[0]) < 0 || CheckLogo(1, 2, &m_splashPresent[1]) < 0 ||
      CheckLogo(2, 0, nullptr) < 0 || CheckLogo(3, 0, nullptr) < 0)
    return RESULT_FAIL;

  // Splash screen 1 goes before splash screen 2, and both before the first logo that has a name.
  // With none of them Load still succeeds, and no picture is put into the logo texture.
  if (m_splashPresent[0]) return ShowLogo(0, 1) < 0 ? RESULT_FAIL : RESULT_OK;
  if (m_splashPresent[1]) return ShowLogo(1, 2) < 0 ? RESULT_FAIL : RESULT_OK;
  const GameState* state = wd->gameState;
  for (INT i = 0; state && i < kIntroLogoCount; ++i) {
    if (state->introLogoNames[i][0]) return ShowLogo(i, 0) < 0 ? RESULT_FAIL : RESULT_OK;
  }
  return RESULT_OK;
}

HRESULT CBackground::CreateScreenMesh() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  m_pScreenMesh = engine->CreateObject(kScreenMeshKind, kScreenMeshOptions);
  if (!m_pScreenMesh) return RESULT_FAIL;
  if (m_pScreenMesh->Create(kBackgroundGroupCount, 4 * kBackgroundGroupCount, 4 * kBackgroundGroupCount) <
          0 ||
      m_pScreenMesh->Lock() < 0)
    return RESULT_FAIL;
  const float w = float(wd->virtualWidth);
  const float h = float(wd->virtualHeight);
  // The corners lie around the origin, and the matrix set below moves them onto the screen: at a
  // width of 1024 they run from -512 to 512.
  for (UINT i = 0; i < kBackgroundGroupCount; ++i) {
    SetQuad(m_pScreenMesh, 4 * i, -w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f);
    SetQuadGroup(m_pScreenMesh, i);
  }
  // The logo and the extra background keep the reference screen's shape: across the whole width
  // of a screen wider than tall, else over its whole height.
  const GameState* state = wd->gameState;
  const float refWidth = state ? state->referenceSize[0] : 1024.0f;
  const float refHeight = state ? state->referenceSize[1] : 768.0f;
  float halfWidth = w / 2.0f;
  float halfHeight = h / 2.0f;
  if (w > h) {
    // At 1920 wide with a 1024 by 768 reference, half the height is 1920 * 768 / 1024 / 2 = 720.
    // The quad is then 1440 tall and reaches past a 1080 screen by 180 above and below.
    halfHeight = w * refHeight / refWidth / 2.0f;
  } else {
    halfWidth = h * refHeight / refWidth / 2.0f;
  }
  for (UINT group : {kBackgroundLogoGroup, kBackgroundExtraGroup})
    SetQuad(m_pScreenMesh, 4 * group, -halfWidth, -halfHeight, halfWidth, halfHeight);
  if (m_pScreenMesh->Unlock(1) < 0) return RESULT_FAIL;
  // The origin moves to the middle of the screen, so the quads' -w / 2 lands on 0 and w / 2 on w.
  const Vector3 centre = {w / 2.0f, h / 2.0f, 0.0f};
  m_pScreenMesh->UseOwnMatrix();
  m_pScreenMesh->Identity();
  m_pScreenMesh->TranslateV(&centre);
  return RESULT_OK;
}

// Unlike the screen mesh, this one gets no matrix: its corners are set directly in screen
// coordinates.
HRESULT CBackground::CreateSpinnerMesh() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  CParameters* settings = wd->gameSettings;
  const GameState* state = wd->gameState;
  const float u = UniformScale(wd);
  const float sx = state ? state->scaleX : 1.0f;
  const float sy = state ? state->scaleY : 1.0f;
  m_pSpinnerMesh = engine->CreateObject(kSpinnerMeshKind, kSpinnerMeshOptions);
  if (!m_pSpinnerMesh) return RESULT_FAIL;
  if (m_pSpinnerMesh->Create(2, 8, 8) < 0 || m_pSpinnerMesh->Lock() < 0) return RESULT_FAIL;
  struct Spinner {
    const WCHAR* sizeKey;
    float size;
    const WCHAR* xKey;
    float x;
    const WCHAR* yKey;
    float y;
  };
  static const Spinner kSpinners[2] = {
      {u"LOADING_SMALL_SIZE", 128.0f, u"LOADING_SMALL_POS_X", 908.0f, u"LOADING_SMALL_POS_Y", 652.0f},
      {u"LOADING_BIG_SIZE_WIDTH", 256.0f, u"LOADING_BIG_POS_X", 512.0f, u"LOADING_BIG_POS_Y", 384.0f},
  };
  for (UINT i = 0; i < 2; ++i) {
    const Spinner& s = kSpinners[i];
    // The size takes the uniform scale, so a spinner stays square, while its centre follows the
    // separate scales of the two axes. At scale 1 the small one, 128 at (908, 652), covers 844 to
    // 972 across and 588 to 716 down.
    const float half = SettingFloat(settings, u"LOADING", s.sizeKey, s.size) * u / 2.0f;
    const float x = SettingFloat(settings, u"LOADING", s.xKey, s.x) * sx;
    const float y = SettingFloat(settings, u"LOADING", s.yKey, s.y) * sy;
    SetQuad(m_pSpinnerMesh, 4 * i, x - half, y - half, x + half, y + half);
    SetQuadGroup(m_pSpinnerMesh, i);
  }
  if (m_pSpinnerMesh->Unlock(1) < 0) return RESULT_FAIL;
  const DWORD kind = TextureSourceKind(wd);
  if (AutoLoad3DObjectOneTextureFromParam(
          kind, m_pSpinnerMesh, kTextureFlags, kTextureFormat, INT(kSmallSpinnerGroup), 0, settings,
          u"LOADING", u"LOADING_SMALL_TEXTURE_FILE_NAME", u"loading_lower_right.png", wd) < 0 ||
      AutoLoad3DObjectOneTextureFromParam(kind, m_pSpinnerMesh, kTextureFlags, kTextureFormat,
                                          INT(kBigSpinnerGroup), 0, settings, u"LOADING",
                                          u"LOADING_BIG_TEXTURE_FILE_NAME", u"loading_centered.png", wd) < 0)
    return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT CBackground::CreateTextures() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  m_pDialogBackground = engine->CreateTexture(kTextureFlags, kTextureFormat);
  if (!m_pDialogBackground ||
      AutoLoadTextureFromParam(TextureSourceKind(wd), m_pDialogBackground, wd->gameSettings, u"LOADING",
                               u"BACKGROUND_TEXTURE_FILE_NAME", u"dlg_background.png", wd) < 0)
    return RESULT_FAIL;
  // The abuse and black groups share one picture; only the colour set before the draw tells them
  // apart. The texture is therefore deleted once in Unload, not once per group.
  m_pScreenMesh->SetTexture(m_pDialogBackground, kBackgroundAbuseGroup, 0);
  m_pScreenMesh->SetTexture(m_pDialogBackground, kBackgroundBlackGroup, 0);
  // This texture and the logo's are bound while still without a picture; Load_ExtraBackground and
  // ShowLogo fill them later.
  m_pExtraBackground = engine->CreateTexture(kTextureFlags, kTextureFormat);
  if (!m_pExtraBackground) return RESULT_FAIL;
  m_pScreenMesh->SetTexture(m_pExtraBackground, kBackgroundExtraGroup, 0);
  m_pLogoTexture = engine->CreateTexture(kTextureFlags, kLogoTextureFormat);
  if (!m_pLogoTexture) return RESULT_FAIL;
  m_pScreenMesh->SetTexture(m_pLogoTexture, kBackgroundLogoGroup, 0);
  return RESULT_OK;
}

HRESULT CBackground::Unload() {
  DeleteWorldObject(m_pWorldData, m_pScreenMesh);
  DeleteWorldObject(m_pWorldData, m_pSpinnerMesh);
  for (C3DTexture** texture : {&m_pDialogBackground, &m_pExtraBackground, &m_pLogoTexture})
    DeleteWorldTexture(m_pWorldData, *texture);
  // The name vouches for the texture's content. If it stayed, Load_ExtraBackground would take the
  // same name after a new Load as already loaded and leave the new texture unfilled.
  m_extraName[0] = 0;
  return RESULT_OK;
}

bool CBackground::FindLogoFile(INT logo, WCHAR* name, size_t capacity) {
  WorldData* wd = m_pWorldData;
  const GameState* state = wd->gameState;
  // This return comes before name is written, so the caller must have set it beforehand if it
  // reads it after a false answer.
  if (!state || logo < 0 || logo >= kIntroLogoCount || !state->introLogoNames[logo][0]) return false;
  WCHAR key[64];
  FormatString(key, 64, u"LOGO_TEXTURE_%s", state->introLogoNames[logo]);
  WCHAR file[kLogoFileLength] = {};
  // Without settings or without the key the file name stays empty, and ResourceExists refuses an
  // empty name.
  if (wd->gameSettings) wd->gameSettings->GetString(u"LOGOS_INTRO", key, u"", file, kLogoFileLength);
  const DWORD kind = TextureSourceKind(wd);
  WCHAR localized[kWorldPathLength];
  // A name that cannot be localized, such as one without a dot, is not an error here: the plain
  // form is tried next.
  if (MakeLocalizedFileName(file, CurrentLanguage(), localized, kWorldPathLength) >= 0 &&
      ResourceExists(wd, kind, localized)) {
    StrCopy(name, capacity, localized);
    return true;
  }
  StrCopy(name, capacity, file);
  return ResourceExists(wd, kind, file);
}

bool CBackground::FindSplashFile(INT splash, WCHAR* name, size_t capacity) {
  const GameState* state = m_pWorldData->gameState;
  // The name carries the reference size, not the size of the window: splash 1 at 1024 by 768 is
  // splashscreen_1_1024x768.jpg.
  const INT width = INT(state ? state->referenceSize[0] : 1024.0f);
  const INT height = INT(state ? state->referenceSize[1] : 768.0f);
  WCHAR file[kWorldPathLength];
  FormatString(file, kWorldPathLength, u"splashscreen_%d_%dx%d.jpg", splash, width, height);
  WCHAR localized[kWorldPathLength];
  if (MakeLocalizedFileName(file, CurrentLanguage(), localized, kWorldPathLength) >= 0 &&
      PlainFileExists(m_pWorldData, localized)) {
    StrCopy(name, capacity, localized);
    return true;
  }
  StrCopy(name, capacity, file);
  return PlainFileExists(m_pWorldData, file);
}

HRESULT CBackground::CheckLogo(INT logo, INT splash, BYTE* present) {
  if (!m_pWorldData) return RESULT_FAIL;
  const GameState* state = m_pWorldData->gameState;
  // A logo slot without a name is not an error; it only skips the file test, and the splash screen
  // is still looked for.
  const bool named = state && logo >= 0 && logo < kIntroLogoCount && state->introLogoNames[logo][0];
  WCHAR name[kWorldPathLength];
  if (named && !FindLogoFile(logo, name, kWorldPathLength)) return RESULT_FAIL;
  if (splash != 0 && present && FindSplashFile(splash, name, kWorldPathLength)) *present = 1;
  return RESULT_OK;
}

HRESULT CBackground::ShowLogo(INT logo, INT splash) {
  WorldData* wd = m_pWorldData;
  const GameState* state = wd ? wd->gameState : nullptr;
  const bool named = state && logo >= 0 && logo < kIntroLogoCount && state->introLogoNames[logo][0];
  // The logo number alone decides whether the picture is already shown, so a splash screen and a
  // logo under the same number count as the same one.
  if ((!named && splash == 0) || logo == m_currentLogo || !m_pLogoTexture) return RESULT_FAIL;
  // This must live until the load below is done; its destructor then puts the shift back on every
  // way out.
  ScreenReduction reduction(wd);
  WCHAR name[kWorldPathLength] = {};
  DWORD kind = kSourceFile;
  // A file found in neither form keeps its plain name: the load reports it missing.
  if (splash != 0) {
    FindSplashFile(splash, name, kWorldPathLength);
  } else {
    kind = TextureSourceKind(wd);
    FindLogoFile(logo, name, kWorldPathLength);
  }
  // A name from the settings reaches a plain file only when it stays inside the data folder.
  const bool usable = name[0] && (kind != kSourceFile || IsDataFolderName(name));
  const HRESULT result = usable ? AutoLoadTexture(kind, m_pLogoTexture, name, wd) : RESULT_FAIL;
  m_currentLogo = logo;
  return result;
}

void CBackground::ReleaseLogo() {
  if (!m_pLogoTexture) return;
  // The group lets go of the texture first, so that the mesh does not keep pointing at a deleted
  // one.
  if (m_pScreenMesh) m_pScreenMesh->SetTexture(nullptr, kBackgroundLogoGroup, 0);
  DeleteWorldTexture(m_pWorldData, m_pLogoTexture);
}

void CBackground::RandomizeLoading() {
  if (!m_pSpinnerMesh || m_pSpinnerMesh->Lock() < 0) return;
  // The index is also the spinner's group number, small then big, so the two must stay in this
  // order.
  const BYTE random[2] = {m_smallRandom, m_bigRandom};
  for (UINT i = 0; i < 2; ++i) {
    if (!random[i]) continue;
    const bool mirrored = CRandom::Next(m_pWorldData) >= kMirrorDraw;
    for (UINT k = 0; k < 4; ++k) {
      Vector2 uv;
      m_pSpinnerMesh->GetTexCoord(&uv, 4 * i + k);
      // The coordinate is worked out from the corner number rather than flipped from its present
      // value, so earlier calls have no effect on this one. Corner 1, a right one, gets 1, or 0
      // when mirrored; the vertical coordinate is kept.
      const float right = (k & 1) ? 1.0f : 0.0f;
      m_pSpinnerMesh->SetTexCoord(4 * i + k, mirrored ? 1.0f - right : right, uv.y);
    }
  }
  m_pSpinnerMesh->Unlock(1);
}

HRESULT CBackground::Load_ExtraBackground(const WCHAR* name) {
  WorldData* wd = m_pWorldData;
  if (!wd || !name || !m_pExtraBackground) return RESULT_FAIL;
  if (m_extraName[0] && StrCompare(m_extraName, name) == 0) return RESULT_OK;
  // The name is dropped before the load is tried. After a failure Render then leaves the picture
  // out, and a new call with the same name tries again instead of answering that it is there.
  m_extraName[0] = 0;
  const DWORD kind = TextureSourceKind(wd);
  CManagedWorld* world = ManagedWorldOf(wd);
  PackHandle* external = world ? world->GetExternalPack() : nullptr;
  // LoadFromPacker is given only the pack and no name, so the lookup on that same handle must come
  // right before it. A name the external pack does not hold falls through to the ordinary load.
  if (kind == kSourcePack && external && external->file && wd->packLookup &&
      wd->packLookup(name, external) >= 0) {
    if (m_pExtraBackground->LoadFromPacker(external) < 0) {
      LogMessage(wd->logPath, 0, u"# CBackground::Load_ExtraBackground failed! (\"%s\")\n", name);
      FormatString(wd->errorText, kWorldPathLength, u"Missing file: %s", name);
      return RESULT_FAIL;
    }
  } else {
    // The name comes from a level's data: as a plain file it must stay inside the data folder.
    if (kind == kSourceFile && !IsDataFolderName(name)) return RESULT_FAIL;
    if (AutoLoadTexture(kind, m_pExtraBackground, name, wd) < 0) return RESULT_FAIL;
  }
  // Stored only after a successful load, which is what lets HasExtraBackgroundName stand for a
  // loaded picture.
  StrCopy(m_extraName, 260, name);
  return RESULT_OK;
}

INT CBackground::UpdateLogoTimer() {
  m_logoTimer += float(m_pWorldData->frameFactor);
  // The time must be past the duration: at exactly 90 of 90 ticks the logo stays. The restart is
  // from 0, so any excess is dropped.
  if (!(m_logoTimer > m_logoDuration)) return 0;
  m_logoTimer = 0.0f;
  return 1;
}

// It advances the same timer as UpdateLogoTimer, so calling both in one frame would make the logo
// time run twice as fast. Once true it stays true while frames add time, until the timer is
// restarted.
bool CBackground::IsLogoTimeOver() {
  m_logoTimer += float(m_pWorldData->frameFactor);
  return m_logoTimer > m_logoDuration;
}

// The timer is set to the limit and not past it; as both tests ask for more than the duration, the
// next frame that adds time ends the logo.
void CBackground::SkipLogo() { m_logoTimer = m_logoDuration; }

void CBackground::RenderLogo() {
  if (!m_pScreenMesh) return;
  // The colour is set on the mesh, not on a group, so every draw here sets its own; otherwise a
  // tint left by RenderAbuse or RenderFade would colour the logo.
  m_pScreenMesh->SetColor(kOpaqueWhite);
  m_pScreenMesh->RenderGroup(kBackgroundLogoGroup);
}

bool CBackground::IsOpaquePicture(const C3DTexture* texture) {
  // The format word's additive blending (0x80) adds the picture to what lies under it.
  constexpr DWORD kAdditiveFormat = 0x80;
  // At 24 bits a pixel has no room for alpha. A missing texture answers false, so a caller does
  // not skip drawing what lies below.
  return texture && texture->GetBitsPerPixel() == 24 && !(texture->GetFormat() & kAdditiveFormat);
}

bool CBackground::IsBlackOpaque() const { return m_pScreenMesh && IsOpaquePicture(m_pDialogBackground); }

bool CBackground::IsAbuseOpaque() const {
  // The top byte is the colour's alpha: the default 255 passes, while a setting of 128 lets the
  // scene show through.
  return m_pScreenMesh && (m_abuseColor >> 24) == 0xFF && IsOpaquePicture(m_pDialogBackground);
}

void CBackground::RenderAbuse() {
  if (!m_pScreenMesh) return;
  m_pScreenMesh->SetColor(m_abuseColor);
  m_pScreenMesh->RenderGroup(kBackgroundAbuseGroup);
}

void CBackground::RenderFade(BYTE alpha) {
  if (!m_pScreenMesh) return;
  // Only the alpha byte is filled, and red, green and blue stay 0: an alpha of 128 gives
  // 0x80000000, a half-transparent black.
  m_pScreenMesh->SetColor(DWORD(alpha) << 24);
  m_pScreenMesh->RenderGroup(kBackgroundBlackGroup);
}

void CBackground::RenderLoadingScreen() {
  if (!m_pScreenMesh) return;
  m_pScreenMesh->SetColor(kOpaqueBlack);
  m_pScreenMesh->RenderGroup(kBackgroundBlackGroup);
  if (m_pSpinnerMesh) m_pSpinnerMesh->RenderGroup(kBigSpinnerGroup);
}

void CBackground::Render(bool smallSpinner, bool bigSpinner, bool black, bool extraBackground) {
  // The draws go from back to front, so a black backdrop asked for together with the extra picture
  // is laid over it, and the spinners stay on top. The name is tested because the texture exists
  // from Load on, before it holds a picture.
  if (m_pScreenMesh && extraBackground && HasExtraBackgroundName()) {
    m_pScreenMesh->SetColor(kOpaqueWhite);
    m_pScreenMesh->RenderGroup(kBackgroundExtraGroup);
  }
  if (m_pScreenMesh && black) {
    m_pScreenMesh->SetColor(kOpaqueBlack);
    m_pScreenMesh->RenderGroup(kBackgroundBlackGroup);
  }
  if (m_pSpinnerMesh && smallSpinner) m_pSpinnerMesh->RenderGroup(kSmallSpinnerGroup);
  if (m_pSpinnerMesh && bigSpinner) m_pSpinnerMesh->RenderGroup(kBigSpinnerGroup);
}

bool CBackground::HasExtraBackgroundName() { return m_extraName[0] != 0; }
