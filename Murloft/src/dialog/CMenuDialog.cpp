/*
 * Loads and releases what the menu dialogs draw with: layout sizes, frame pieces, button textures
 * and meshes. ReadReleaseData takes the string indices and the unscaled border from the data file,
 * and Load then scales the layout by the game state and builds everything in a fixed order, since
 * later steps use the results of earlier ones. The textures live in member fields that are deleted
 * and nulled before a reload and again in Unload. Update clears the pending action before the base
 * class runs.
 */
#include "CMenuDialog.h"

#include <cmath>
#include <cstring>
#include <new>

#include "AutoLoad.h"
#include "C3DEngine.h"
#include "C3DTexture.h"
#include "CDialogFrame.h"
#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "CParameters.h"
#include "CStream.h"
#include "CStreamFile.h"
#include "CStringsManager.h"
#include "DrawContainerTextCallback.h"
#include "FramePieceTextures.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneBytes.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "ParseSizeFromFileName.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

#ifndef MURLOFT_DEVELOPER_NAME_1
#define MURLOFT_DEVELOPER_NAME_1 "plimtovar"
#endif
#ifndef MURLOFT_DEVELOPER_NAME_2
#define MURLOFT_DEVELOPER_NAME_2 "plimtovar*"
#endif

namespace {

constexpr const WCHAR* kSection = u"MENU_DIALOG";
constexpr const WCHAR* kCreditsSection = u"LOGOS_CREDITS";
constexpr DWORD kShareable = 1;
constexpr DWORD kInterfaceFormat = 0x52;
constexpr const WCHAR* kCommonsCountText =
    u"The commons line count changed,\na new construction must be made";

// The settings' text getter, answering its default without a reader.
void SettingText(CParameters* p, const WCHAR* section, const WCHAR* key, const WCHAR* value, WCHAR* out) {
  // The out buffer must hold MAX_PATH characters, as that size is passed on both branches.
  if (p)
    p->GetString(section, key, value, out, MAX_PATH);
  else
    StrCopy(out, MAX_PATH, value);
}

// The texture reduction shift holds the game state's mip level while the frame textures load,
// and goes back to 0 on every path.
class TextureShiftScope {
 public:
  // Needs world data that is not null and outlives the scope. Copying is forbidden so that a copy
  // cannot reset the shift early.
  TextureShiftScope(WorldData* wd, DWORD shift) : wd_(wd) { wd_->textureSizeShift = shift; }
  ~TextureShiftScope() { wd_->textureSizeShift = 0; }
  TextureShiftScope(const TextureShiftScope&) = delete;
  TextureShiftScope& operator=(const TextureShiftScope&) = delete;

 private:
  WorldData* wd_;
};

}  // namespace

// The empty u"" literal joined in front makes the whole text UTF-16, so the macro can be defined
// as an ordinary narrow string.
const WCHAR* FirstDeveloperName() { return u"" MURLOFT_DEVELOPER_NAME_1; }
const WCHAR* SecondDeveloperName() { return u"" MURLOFT_DEVELOPER_NAME_2; }

CMenuDialog::CMenuDialog(WorldData* worldData) : MenusManager(worldData) {}

CMenuDialog::~CMenuDialog() = default;

CGameWorld* CMenuDialog::World() const { return GameWorldOf(m_pWorldData); }

CManagedWorld* CMenuDialog::Managed() const { return ManagedWorldOf(m_pWorldData); }

// Unlike World and Managed, this needs world data to be there. The game state itself may be null,
// which is why the loading code falls back to scales of 1.
GameState* CMenuDialog::State() const { return m_pWorldData->gameState; }

// ---- Data file ----

HRESULT CMenuDialog::ReadReleaseData(CStream* stream) {
  // Kept because the base class reads its part before the checks below; a refusal at any later
  // point puts both values back.
  const float oldBorder = m_border;
  const WORD oldSound = m_soundIndex;
  auto refuse = [&]() {
    m_border = oldBorder;
    m_soundIndex = oldSound;
    return RESULT_FAIL;
  };
  if (MenusManager::ReadReleaseData(stream) < 0) return refuse();
  BYTE word[4];
  // The count must match exactly, since the index block after it is read at this fixed size.
  if (!stream->Read(word, 1, 4) || ReadLE32(word) != kDialogLineCount) {
    StrCopy(m_pWorldData->errorText, kWorldPathLength, kCommonsCountText);
    return refuse();
  }
  BYTE bytes[kDialogLineCount * 4];
  if (!stream->Read(bytes, 1, sizeof bytes)) return refuse();
  auto* indices = static_cast<DWORD*>(ENGINE_ALLOC(kDialogLineCount * sizeof(DWORD)));
  if (!indices) {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return refuse();
  }
  for (UINT i = 0; i < kDialogLineCount; ++i) indices[i] = ReadLE32(bytes + 4 * i);
  // The old indices are freed only once the new ones are complete, so a refused read leaves the
  // earlier array in use.
  ENGINE_FREE(m_pStringIndices);
  m_pStringIndices = indices;
  // Keeps the border as the file gives it, because Load overwrites m_border with the scaled value.
  m_readScale = m_border;
  return RESULT_OK;
}

// ---- Load and unload ----

HRESULT CMenuDialog::Load() {
  // A failed step returns at once and leaves the textures made so far in their fields, where
  // Unload finds them.
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  if (!engine) return RESULT_FAIL;
  CParameters* p = wd->gameSettings;
  const GameState* gs = State();
  const float sx = gs ? gs->scaleX : 1.0f;
  const float sy = gs ? gs->scaleY : 1.0f;
  const float u = gs ? gs->meanScale : 1.0f;
  const float v = gs ? gs->fontScale : 1.0f;

  // 1. Layout values.
  m_horizontalMargin = SettingFloat(p, kSection, u"DLG_WIDTH_EXTRA_BORDER_RATIO", 3.0f);
  m_verticalMargin = SettingFloat(p, kSection, u"DLG_HEIGHT_EXTRA_FONT_RATIO", 1.8f);
  // Sizes are set as full widths but kept as halves: 64 at a scale of 1.5 gives 48. The normal and
  // big buttons follow the mean scale, the small one the font scale.
  m_layout.normalHalf = SettingFloat(p, kSection, u"NORMAL_BUTTON_WIDTH", 64.0f) * u * 0.5f;
  m_layout.smallHalf = SettingFloat(p, kSection, u"SMALL_BUTTON_WIDTH", 32.0f) * v * 0.5f;
  m_layout.bigHalf = SettingFloat(p, kSection, u"BIG_BUTTON_WIDTH", 80.0f) * u * 0.5f;
  m_layout.smallBorderRatio[0] = SettingFloat(p, kSection, u"SMALL_BUTTON_BORDER_RATIO_X", 0.25f);
  m_layout.smallBorderRatio[1] = SettingFloat(p, kSection, u"SMALL_BUTTON_BORDER_RATIO_Y", 0.15f);
  m_rowSpacing = SettingFloat(p, kSection, u"SPACING_BUTTONS", 0.04f);
  struct NavKeys {
    const WCHAR* x;
    const WCHAR* y;
    float dx, dy;
  };
  // In the order of the navigation records: 999, 998, 997, 996, 995.
  static const NavKeys kNav[kNavigationCount] = {
      {u"NAV_CLOSE_BUTTON_POS_X", u"NAV_CLOSE_BUTTON_POS_Y", 944.0f, 688.0f},
      {u"NAV_CLOSE_EX_BUTTON_POS_X", u"NAV_CLOSE_EX_BUTTON_POS_Y", 944.0f, 688.0f},
      {u"NAV_NEXT_BUTTON_POS_X", u"NAV_NEXT_BUTTON_POS_Y", 944.0f, 688.0f},
      {u"NAV_NEXT_EX_BUTTON_POS_X", u"NAV_NEXT_EX_BUTTON_POS_Y", 838.0f, 688.0f},
      {u"NAV_PREV_BUTTON_POS_X", u"NAV_PREV_BUTTON_POS_Y", 90.0f, 688.0f},
  };
  for (int k = 0; k < kNavigationCount; ++k) {
    // x and y scale separately: the default 944, 688 becomes 1180, 688 when scaleX is 1.25 and
    // scaleY is 1.
    m_navigation[k].x = SettingFloat(p, kSection, kNav[k].x, kNav[k].dx) * sx;
    m_navigation[k].y = SettingFloat(p, kSection, kNav[k].y, kNav[k].dy) * sy;
    m_navigation[k].z = 0.0f;
  }
  m_tickHalfWidth = SettingFloat(p, kSection, u"BUTTONS_SLIDER_WIDTH", 10.0f) * sx * 0.5f;
  m_tickHalfHeight = SettingFloat(p, kSection, u"BUTTONS_SLIDER_HEIGHT", 26.0f) * sy * 0.5f;
  // Both sides are multiplied by sx, so the picture keeps its proportions when the two screen
  // scales differ.
  m_layout.collection[0] = SettingFloat(p, kSection, u"COLLECTION_BUTTON_SIZE_WIDTH", 128.0f) * sx * 0.5f;
  m_layout.collection[1] = SettingFloat(p, kSection, u"COLLECTION_BUTTON_SIZE_HEIGHT", 128.0f) * sx * 0.5f;
  m_layout.edition[0] = SettingFloat(p, kSection, u"EXTENDED_EDITION_BUTTON_SIZE_WIDTH", 1.0f) * sx * 0.5f;
  m_layout.edition[1] = SettingFloat(p, kSection, u"EXTENDED_EDITION_BUTTON_SIZE_HEIGHT", 1.0f) * sx * 0.5f;
  m_layout.creditsHalf = SettingFloat(p, kCreditsSection, u"CREDITS_BUTTON_SIZE", 200.0f) * u * 0.5f;
  // These copies are taken from the layout, so they must come after the values above are set.
  m_navigationHalfSize = m_layout.normalHalf;
  m_innerSideHalfSize = m_layout.smallHalf;
  m_innerSideInset = m_layout.smallBorderRatio[0];
  m_innerSideVerticalFactor = m_layout.smallBorderRatio[1];

  // 2. The nine frame textures, 3. the dialog scale, 4. the line frame and the button frame.
  if (LoadFrame(m_pFrameTextures) < 0) return RESULT_FAIL;
  // Computed from the unscaled value so that loading again does not scale twice: 2 at a scale of
  // 1.5 gives 3 each time, where scaling m_border itself would give 4.5 on the second Load.
  m_border = m_readScale * u;
  // Frames from an earlier Load are replaced, because LoadFrame has just deleted the textures they
  // were created with.
  for (CDialogFrame** frame : {&m_pItemFrame, &m_pButtonFrame}) {
    if (*frame) {
      (*frame)->Release();
      delete *frame;
    }
    *frame = new (std::nothrow) CDialogFrame(wd);
    if (!*frame) {
      wd->lastResult = RESULT_OUT_OF_MEMORY;
      return RESULT_FAIL;
    }
    if ((*frame)->Create(m_pFrameTextures) < 0) return RESULT_FAIL;
  }

  // 5. The base, 6. the text callback.
  if (MenusManager::Load() < 0) return RESULT_FAIL;
  SetTextCallback(&DrawContainerTextCallback);

  // 7. The badge, 8. the textures of the table.
  CStringsManager* strings = World() ? World()->GetStringsManager() : nullptr;
  // The result is not needed: if the badge is still not created, LoadTextures tries once more with
  // the plain name. This call must come first, as LoadTextures keeps a badge that is already
  // created.
  LoadExtendedEditionTexture(strings ? strings->GetLanguage() : 0);
  if (LoadTextures() < 0) return RESULT_FAIL;

  // 9. The button mesh, 10. the screen buttons.
  if (CreateButtons(kDialogMeshQuads) < 0 || !m_pItemsMesh || m_pItemsMesh->Lock() < 0) return RESULT_FAIL;
  // Runs only between a successful Lock and the Unlock below; the checks above return before it
  // when the mesh is missing or cannot be locked.
  BuildDialogMesh();
  m_pItemsMesh->Unlock(1);
  return CreateScreenButtons() < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CMenuDialog::LoadFrame(C3DTexture* textures[9]) {
  MenuServices services;
  GetServices(&services);
  const GameState* gs = State();
  // Lives until the function returns, so the shift is still set during the load in the return
  // statement. Without a game state it is 0.
  TextureShiftScope shift(m_pWorldData, gs ? gs->zoomStepCount : 0);
  // The old pieces go first, as the load below fills the same nine pointers.
  for (UINT i = 0; i < kDialogFramePieces; ++i) DeleteTexture(textures[i]);
  return LoadFramePieceTextures(m_pWorldData, services.textureSourceKind, kShareable, kInterfaceFormat,
                                kSection, u"dlg", textures);
}

C3DTexture* CMenuDialog::LoadTexture(const WCHAR* section, const WCHAR* key, const WCHAR* defaultName) {
  MenuServices services;
  // Fetched on each call, so the load uses the source kind that the services report at that
  // moment.
  GetServices(&services);
  return AutoLoadTextureFromParamEx(services.textureSourceKind, kShareable, kInterfaceFormat,
                                    m_pWorldData->gameSettings, section, key, defaultName, m_pWorldData);
}

HRESULT CMenuDialog::LoadTextures() {
  WorldData* wd = m_pWorldData;
  CParameters* p = wd->gameSettings;
  C3DEngine* engine = WorldEngine(wd);
  const GameState* gs = State();
  const float u = gs ? gs->meanScale : 1.0f;
  MenuServices services;
  GetServices(&services);

  // This pattern repeats below: delete, which nulls the field, then load. A failed load thus
  // leaves null in the field and no pointer to a deleted texture.
  DeleteTexture(m_pNavTexture);
  m_pNavTexture = LoadTexture(kSection, u"BUTTONS_NAV_TEXTURE_FILE_NAME", u"buttons.nav.png");
  if (!m_pNavTexture) return RESULT_FAIL;

  // The collection picture is there only when the settings name one that exists.
  DeleteTexture(m_pCollectionTexture);
  WCHAR name[MAX_PATH];
  SettingText(p, kSection, u"COLLECTION_BUTTON_TEXTURE_FILE_NAME", u"", name);
  if (name[0] && TextureExists(name))
    m_pCollectionTexture = LoadTexture(kSection, u"COLLECTION_BUTTON_TEXTURE_FILE_NAME", u"");

  // Normally LoadExtendedEditionTexture has already filled the badge. Loading it again here would
  // put the plain picture in place of the localized one.
  if (!m_pEditionTexture || !m_pEditionTexture->IsCreated()) {
    if (!m_pEditionTexture) m_pEditionTexture = engine->CreateTexture(kShareable, kInterfaceFormat);
    if (!m_pEditionTexture) return RESULT_FAIL;
    SettingText(p, kSection, u"EXTENDED_EDITION_BUTTON_TEXTURE_FILE_NAME", u"extended.edition.png", name);
    if (AutoLoadTexture(services.textureSourceKind, m_pEditionTexture, name, wd) < 0) return RESULT_FAIL;
  }

  DeleteTexture(m_pProfilesTexture);
  m_pProfilesTexture = LoadTexture(kSection, u"BUTTONS_PROFILES_TEXTURE_FILE_NAME", u"buttons.profiles.png");
  if (!m_pProfilesTexture) return RESULT_FAIL;
  DeleteTexture(m_pModesTexture);
  m_pModesTexture = LoadTexture(kSection, u"BUTTONS_MODES_TEXTURE_FILE_NAME", u"buttons.modes.png");
  if (!m_pModesTexture) return RESULT_FAIL;
  DeleteTexture(m_pLanguagesTexture);
  m_pLanguagesTexture = LoadTexture(kSection, u"BUTTONS_LANGS_TEXTURE_FILE_NAME", u"buttons.langs.png");
  if (!m_pLanguagesTexture) return RESULT_FAIL;

  // The platform logo's size is written in its file name: no size, no logo on screen.
  WCHAR key[64];
  const INT platform = Managed() ? Managed()->GetPlatformIndex() : 0;
  // The index is checked against the table's range before use; without a managed world it is 0.
  const WCHAR* platformKey = platform >= 0 && platform < 15 ? g_PlatformDescriptors[platform].key : u"";
  FormatString(key, 64, u"PLATFORM_TEXTURE_FILE_NAME_%s", platformKey);
  SettingText(p, u"MORE_GAMES", key, u"logo_platform.png", name);
  const SizePair size = ParseSizeFromFileName(name);
  // The halving is done in whole pixels: a name ending in ".200x101.png" at a scale of 1.5 gives
  // 150 and 75. The default "logo_platform.png" has no size part, so both halves become 0.
  m_layout.platform[0] = size.width > 0 ? float(size.width / 2) * u : 0.0f;
  m_layout.platform[1] = size.height > 0 ? float(size.height / 2) * u : 0.0f;
  DeleteTexture(m_pPlatformTexture);
  m_pPlatformTexture = LoadTexture(u"MORE_GAMES", key, u"logo_platform.png");
  // The texture is required even when its name holds no size.
  if (!m_pPlatformTexture) return RESULT_FAIL;

  DeleteTexture(m_pSocialTexture);
  SettingText(p, kSection, u"BUTTONS_SOCIAL_TEXTURE_FILE_NAME", u"buttons.social.png", name);
  // Optional: without a game state, without either social entry or without the picture the field
  // stays null, and loading goes on.
  if (gs && (gs->firstSocial || gs->secondSocial) && TextureExists(name))
    m_pSocialTexture = LoadTexture(kSection, u"BUTTONS_SOCIAL_TEXTURE_FILE_NAME", u"buttons.social.png");

  DeleteTexture(m_pGamesTexture);
  // Only the texture object is made at this point; no picture is loaded into it here.
  m_pGamesTexture = engine->CreateTexture(kShareable, kInterfaceFormat);
  return m_pGamesTexture ? RESULT_OK : RESULT_FAIL;
}

bool CMenuDialog::TextureExists(const WCHAR* name) const {
  WorldData* wd = m_pWorldData;
  MenuServices services;
  // GetServices cannot be called on a const object, so the cast lets this query stay const.
  const_cast<CMenuDialog*>(this)->GetServices(&services);
  // Looks only in the source the loaders are given too, so a picture present in another source
  // counts as missing.
  switch (services.textureSourceKind) {
    case kSourceMemory:
      // The lookup also writes its result into the world data, so this test changes shared state;
      // the pack branch likewise passes mainPack.
      return wd->staticLookup && wd->staticLookup(name, &wd->staticLookupResult) >= 0;
    case kSourcePack:
      return wd->packLookup && wd->mainPack.file && wd->packLookup(name, &wd->mainPack) >= 0;
    case kSourceFile: {
      WCHAR path[MAX_PATH];
      FormatString(path, MAX_PATH, u"%s%s", wd->dataPath, name);
      CStreamFile file(0, path);
      // Opening is the whole test; the file is closed again without being read.
      if (file.Open() < 0) return false;
      file.Close();
      return true;
    }
    default:
      return false;
  }
}

HRESULT CMenuDialog::LoadExtendedEditionTexture(INT language) {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  if (!engine) return RESULT_FAIL;
  // An existing texture object is loaded into again, not replaced, so the field's pointer stays
  // the same when the language changes.
  if (!m_pEditionTexture) m_pEditionTexture = engine->CreateTexture(kShareable, kInterfaceFormat);
  if (!m_pEditionTexture) return RESULT_FAIL;
  MenuServices services;
  GetServices(&services);
  WCHAR name[MAX_PATH];
  SettingText(wd->gameSettings, kSection, u"EXTENDED_EDITION_BUTTON_TEXTURE_FILE_NAME",
              u"extended.edition.png", name);
  // name.png becomes name.<language code>.png; a name without a dot has no localized form.
  WCHAR localized[MAX_PATH];
  const WCHAR* dot = nullptr;
  for (const WCHAR* c = name; *c; ++c) {
    // Ends on the last dot, so dots inside the name remain part of the stem.
    if (*c == u'.') dot = c;
  }
  if (dot && language >= 0 && language < kLanguageCount) {
    WCHAR stem[MAX_PATH];
    // The capacity counts the terminator and so cuts the copy before the dot:
    // "extended.edition.png" has its last dot at 16, and 17 characters hold "extended.edition".
    StrCopy(stem, size_t(dot - name) + 1, name);
    // A missing localized picture, or one that fails to load, falls through to the plain name
    // below, so a language without its own badge is no error.
    if (FormatString(localized, MAX_PATH, u"%s.%s%s", stem, kLanguageTable[language].code, dot) > 0 &&
        TextureExists(localized) &&
        AutoLoadTexture(services.textureSourceKind, m_pEditionTexture, localized, wd) >= 0)
      return RESULT_OK;
  }
  return AutoLoadTexture(services.textureSourceKind, m_pEditionTexture, name, wd) < 0 ? RESULT_FAIL
                                                                                      : RESULT_OK;
}

void CMenuDialog::DeleteTexture(C3DTexture*& texture) { DeleteWorldTexture(m_pWorldData, texture); }

HRESULT CMenuDialog::Unload() {
  // The containers and the base class's resources go before the textures. Each call nulls its
  // pointer, so a second Unload finds nothing left to delete in these fields.
  DeleteWorldContainer(m_pWorldData, m_pScreenButtons);
  DeleteWorldContainer(m_pWorldData, m_pCredits);
  MenusManager::Unload();
  for (C3DTexture*& texture : m_pFrameTextures) DeleteTexture(texture);
  for (C3DTexture*& texture : m_pLogoTextures) DeleteTexture(texture);
  // The list holds the addresses of the fields, so DeleteTexture nulls the fields themselves and
  // not copies.
  for (C3DTexture** texture :
       {&m_pNavTexture, &m_pCollectionTexture, &m_pEditionTexture, &m_pProfilesTexture, &m_pModesTexture,
        &m_pLanguagesTexture, &m_pPlatformTexture, &m_pGamesTexture, &m_pSocialTexture})
    DeleteTexture(*texture);
  m_lineCount = 0;
  return RESULT_OK;
}

void CMenuDialog::Update() {
  // Cleared before the base class runs, so an action from an earlier update does not linger, while
  // one set during this update is kept.
  m_pendingAction = kActionNone;
  MenusManager::Update();
}
