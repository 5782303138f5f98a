// The buttons that lie on the screen rather than in a dialog (menu-screen corner buttons, the retry
// button, the mini-games' buttons), and the credits page's logos with its version text.
#include <cmath>

#include "AutoLoad.h"
#include "C3DContainerObject.h"
#include "C3DContainerText.h"
#include "C3DEngine.h"
#include "C3DTexture.h"
#include "CGameWorld.h"
#include "CMenuDialog.h"
#include "DrawContainerTextCallback.h"
#include "GameState.h"
#include "ModuleRegistry.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"
#include "win32/Win32Locale.h"

namespace {

// Builds and runs two containers of pictures drawn straight on the screen: the screen buttons and
// the credits page. CreateScreenButtons places every button once, and afterwards buttons are only
// hidden, shown by id, updated, rendered and tested for clicks. Showing never turns a button off,
// so HideScreenButtons has to clear the earlier choice. The credits page is loaded and unloaded as
// a whole, with m_pCredits as the mark that it exists. Both take their quads from m_pItemsMesh and
// share ClickedIn for the mouse.
constexpr DWORD kAnyId = 0xFFFFFFFF;
constexpr INT kFrameSocialFirst = 1;
constexpr INT kFrameSocialSecond = 2;
// Quad 38 shows cell 11 of the 4 x 4 atlas at the small size, between the two corner pictures at
// 37 and 39.
constexpr INT kFrameRetry = 38;
constexpr INT kFrameCollection = 40;
constexpr INT kFrameEdition = 41;
constexpr INT kFrameLogo = 42;
constexpr INT kFramePlatform = 43;
constexpr UINT kGameButtonPairs = 7;
// Follows directly on the pair ids 0 to 13, so it must stay at twice kGameButtonPairs or ids would
// collide.
constexpr INT kFirstMiddleButton = 14;

// The game buttons come in pairs sharing a place at the right edge; the second shows the cell
// below the first one's. Ids 14 to 20 show the first faces in the middle of the screen.
struct GameButtonPair {
  float k;  // height in background heights
  INT frames[2];
};
// The game quads start at 21, so quad 29 is cell 8 and quad 33 is cell 12, one row further down in
// the 4 x 4 atlas. The second number of a pair is therefore the first plus 4.
constexpr GameButtonPair kGameButtons[kGameButtonPairs] = {
    {0.65f, {29, 33}}, {0.77f, {32, 36}}, {0.89f, {30, 34}}, {0.10f, {22, 26}},
    {0.22f, {21, 25}}, {0.34f, {23, 27}}, {0.46f, {24, 28}},
};

struct CreditsLogo {
  INT id;
  const WCHAR* key;
  const WCHAR* defaultName;
  float y;  // in screen heights
};
// The index in this table is also the index in m_pLogoTextures, so the order and the count of
// three must match there and in the loops below.
constexpr CreditsLogo kCreditsLogos[3] = {
    {6, u"LOGO_EDITOR_TEXTURE_FILE_NAME", u"logo_editor.png", 0.175f},
    {7, u"LOGO_GRAPH_TEXTURE_FILE_NAME", u"logo_graph.png", 0.825f},
    {8, u"LOGO_DEV_TEXTURE_FILE_NAME", u"logo_dev.png", 0.5f},
};

// The element under both the press and the current point in the frame of the release, or null.
C3DContainer* ClickedIn(C3DContainer* container, const WorldData* wd) {
  if (!container || !wd->buttonsReleased[0]) return nullptr;
  C3DContainer* pressed = container->FindAt(wd->pressPosition);
  C3DContainer* current = container->FindAt(wd->pointerPosition);
  // FindAt can give back the container itself, which is no button and counts as no click. Pressing
  // on one button and releasing over another gives null too.
  return pressed && pressed == current && pressed != container ? pressed : nullptr;
}

}  // namespace

// Can be called again to rebuild the buttons, as it deletes the old container first. A failure
// midway leaves the buttons added so far in m_pScreenButtons until the next call.
HRESULT CMenuDialog::CreateScreenButtons() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  const GameState* gs = State();
  if (!engine) return RESULT_FAIL;
  if (m_pScreenButtons) engine->DeleteContainer(m_pScreenButtons);
  m_pScreenButtons = engine->CreateContainer(kAnyId, false);
  if (!m_pScreenButtons) return RESULT_FAIL;

  const float w = wd->virtualWidth;
  const float h = wd->virtualHeight;
  const DialogLayout& l = m_layout;
  const bool links = gs && gs->links;
  // Creates one button centred on x, y. hit holds half a width and half a height for the margins;
  // null leaves the margins unset.
  auto add = [&](INT id, C3DTexture* texture, INT frame, float x, float y, const float* hit) -> HRESULT {
    C3DContainerObject* button = engine->CreateContainerObject(DWORD(id), true);
    if (!button) return RESULT_FAIL;
    button->SetObject(m_pItemsMesh);
    button->SetTexture(texture);
    button->SetGroup(frame);
    const Vector3 at{x, y, 0.0f};
    button->SetTranslation(&at);
    if (hit) button->SetMargins(hit[0], hit[1], hit[0], hit[1]);
    return m_pScreenButtons->AddChild(button, false);
  };
  const float normal[2] = {l.normalHalf, l.normalHalf};
  const float big[2] = {l.bigHalf, l.bigHalf};

  // Running height of the left column: each button placed moves it by three half heights. With h =
  // 600, a collection half height of 20 and normalHalf of 16, the collection lies at 558, the
  // second social button at 498 and the first at 450. A missing button leaves no gap.
  float y = 0.93f * h;
  if (m_pCollectionTexture) {
    if (add(kScreenCollection, m_pCollectionTexture, kFrameCollection, 0.07f * w, y,
            links ? l.collection : nullptr) < 0)
      return RESULT_FAIL;
    y -= 3.0f * l.collection[1];
    if (add(kScreenMoreGames, m_pCollectionTexture, kFrameCollection, 0.5f * w, 0.93f * h, l.collection) < 0)
      return RESULT_FAIL;
  }
  // Placing the centre half a size in from x = w and y = 0 makes the picture touch both edges.
  if (add(kScreenEdition, m_pEditionTexture, kFrameEdition, w - l.edition[0], l.edition[1], nullptr) < 0)
    return RESULT_FAIL;
  const float border = GetScale();
  if (add(kScreenRetry, m_pNavTexture, kFrameRetry, w - 3.0f * border * l.smallBorderRatio[0],
          3.0f * border * l.smallBorderRatio[1], normal) < 0)
    return RESULT_FAIL;
  if (add(kScreenPlatform, m_pPlatformTexture, kFramePlatform, 0.5f * w, h - l.platform[1], l.platform) < 0)
    return RESULT_FAIL;
  if (links && m_pSocialTexture && gs->secondSocial) {
    if (add(kScreenSecondSocial, m_pSocialTexture, kFrameSocialSecond, 0.07f * w, y, normal) < 0)
      return RESULT_FAIL;
    y -= 3.0f * l.normalHalf;
  }
  if (links && m_pSocialTexture && gs->firstSocial &&
      add(kScreenFirstSocial, m_pSocialTexture, kFrameSocialFirst, 0.07f * w, y, normal) < 0)
    return RESULT_FAIL;

  // Starts as the screen size, so without a world the game buttons are laid out over the full
  // screen height.
  float background[2] = {w, h};
  if (CGameWorld* world = World()) world->ComputeBackgroundSize(background, 1, 0);
  const float bgH = background[1];
  // The background is centred on the screen height: with h = 600 and bgH = 500, y0 is 300 - 250 =
  // 50, and the first pair, at 0.65, lies at 50 + 325 = 375.
  const float y0 = std::floor(h / 2.0f) - bgH / 2.0f;
  for (UINT pair = 0; pair < kGameButtonPairs; ++pair) {
    for (UINT face = 0; face < 2; ++face) {
      // Even ids are first faces and odd ids second faces: pair 3, face 1 has id 7 and shows quad
      // 26. Both faces lie on the same spot, so showing both would stack them.
      if (add(INT(2 * pair + face), m_pGamesTexture, kGameButtons[pair].frames[face], 0.95f * w,
              y0 + kGameButtons[pair].k * bgH, big) < 0)
        return RESULT_FAIL;
    }
  }
  for (UINT pair = 0; pair < kGameButtonPairs; ++pair) {
    // These seven share one position as well, so only one of them should be shown at a time.
    if (add(kFirstMiddleButton + INT(pair), m_pGamesTexture, kGameButtons[pair].frames[0], 0.5f * w,
            y0 + 0.15f * bgH, nullptr) < 0)
      return RESULT_FAIL;
  }
  return RESULT_OK;
}

void CMenuDialog::HideScreenButtons() {
  if (m_pScreenButtons) m_pScreenButtons->SetVisible(false);
}

void CMenuDialog::ShowScreenButtons(const INT* ids, UINT count) {
  if (!m_pScreenButtons || !ids) return;
  for (UINT i = 0; i < count; ++i) {
    C3DContainer* button = m_pScreenButtons->FindById(DWORD(ids[i]));
    // Ids that are not found are skipped, as is one that resolves to the container itself.
    if (button && button != m_pScreenButtons) button->SetVisible(true);
  }
}

void CMenuDialog::ShowMenuScreenButtons(DWORD flags) {
  const GameState* gs = State();
  // Six places are enough: collection and more games exclude each other, and edition, two social
  // buttons, retry and platform add at most five.
  INT shown[6];
  UINT count = 0;
  // While an entry container exists, only the retry and platform buttons can be shown.
  if (!m_pEntryContainer) {
    if (flags & kShowCollection)
      shown[count++] = kScreenCollection;
    else if (flags & kShowMoreGames)
      shown[count++] = kScreenMoreGames;
    if (flags & kShowEdition) shown[count++] = kScreenEdition;
    if (m_dialogKind == kKindMainMenu && gs && gs->links) {
      if (flags & kShowFirstSocial) shown[count++] = kScreenFirstSocial;
      if (flags & kShowSecondSocial) shown[count++] = kScreenSecondSocial;
    }
  }
  if (flags & kShowRetry) shown[count++] = kScreenRetry;
  if (flags & kShowPlatform) shown[count++] = kScreenPlatform;
  ShowScreenButtons(shown, count);
}

void CMenuDialog::UpdateScreenButtons() {
  if (m_pScreenButtons) m_pScreenButtons->UpdateWorld();
}

void CMenuDialog::RenderScreenButtons() {
  if (m_pScreenButtons) m_pScreenButtons->Render();
}

INT CMenuDialog::GetClickedScreenButton() {
  C3DContainer* button = ClickedIn(m_pScreenButtons, m_pWorldData);
  return button ? INT(button->GetId()) : kNoScreenButton;
}

HRESULT CMenuDialog::LoadGamesButtonTexture() {
  if (!m_pGamesTexture) return RESULT_FAIL;
  // Repeated calls cost nothing once the texture is created. The buttons already point at this
  // texture object, so filling it later needs no rebuild of them.
  if (m_pGamesTexture->IsCreated()) return RESULT_OK;
  MenuServices services;
  GetServices(&services);
  return AutoLoadTextureFromParam(services.textureSourceKind, m_pGamesTexture, m_pWorldData->gameSettings,
                                  u"MENU_DIALOG", u"BUTTONS_GAMES_TEXTURE_FILE_NAME", u"buttons.games.png",
                                  m_pWorldData) < 0
             ? RESULT_FAIL
             : RESULT_OK;
}

void CMenuDialog::UnloadGamesButtonTexture() {
  // The pointer is kept, so LoadGamesButtonTexture can fill the same object again.
  if (m_pGamesTexture) m_pGamesTexture->Release();
}

// ---- Credits ----

HRESULT CMenuDialog::LoadCreditsLogos() {
  // An existing container means the page is complete, because the failure paths below unload
  // whatever was built.
  if (m_pCredits) return RESULT_OK;
  for (int i = 0; i < 3; ++i) {
    DeleteTexture(m_pLogoTextures[i]);
    m_pLogoTextures[i] = LoadTexture(u"LOGOS_CREDITS", kCreditsLogos[i].key, kCreditsLogos[i].defaultName);
    if (!m_pLogoTextures[i]) {
      UnloadCreditsLogos();
      return RESULT_FAIL;
    }
  }
  const HRESULT r = CreateCreditsContainer();
  // CreateCreditsContainer returns in the middle of its work on failure, so the half-built page
  // and its textures are removed here.
  if (r < 0) UnloadCreditsLogos();
  return r;
}

HRESULT CMenuDialog::CreateCreditsContainer() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = WorldEngine(wd);
  const GameState* gs = State();
  if (!engine) return RESULT_FAIL;
  m_pCredits = engine->CreateContainer(kAnyId, false);
  if (!m_pCredits) return RESULT_FAIL;
  const float w = wd->virtualWidth;
  const float h = wd->virtualHeight;
  const float r = m_layout.creditsHalf;
  for (int i = 0; i < 3; ++i) {
    C3DContainerObject* logo = engine->CreateContainerObject(DWORD(kCreditsLogos[i].id), false);
    if (!logo) return RESULT_FAIL;
    logo->SetObject(m_pItemsMesh);
    logo->SetTexture(m_pLogoTextures[i]);
    logo->SetGroup(kFrameLogo);
    const Vector3 at{0.15f * w, kCreditsLogos[i].y * h, 0.0f};
    logo->SetTranslation(&at);
    // The logos get their margins only when links are enabled.
    if (gs && gs->links) logo->SetMargins(r, r, r, r);
    m_pCredits->AddChild(logo, true);
  }

  MenuServices services;
  GetServices(&services);
  C3DContainerText* version = engine->CreateContainerText(kAnyId, false);
  if (!version) return RESULT_FAIL;
  m_pCredits->AddChild(version, true);
  const ModuleDescriptor* renderer = wd->selectedModules[MODULE_3D].descriptor;
  WCHAR text[kMenuTextLength];
  // With build number 12, language id 0x409 and a renderer key of "abc" this gives "v 2,536 [12]
  // (0x409) abc". Without a renderer descriptor or key the end stays empty.
  FormatString(text, kMenuTextLength, u"v %d,%03d [%d] (0x%x) %s%s", 2, 536, gs ? INT(gs->buildNumber) : 0,
               UINT(GetSystemDefaultLangID()), renderer && renderer->key ? renderer->key : u"", u"");
  DecodeForDisplay(text);
  version->SetDrawCallback(&DrawContainerTextCallback);
  version->SetUserData(wd->world);
  version->SetTextScale(0.6f * services.menuFontSize[0], 0.6f * services.menuFontSize[1]);
  version->SetDrawFlags(0);
  // The position is taken from the game font size, so it scales with it: with h = 600 and a font
  // of 16 by 20 it is 8, 585.
  const Vector3 at{0.5f * services.gameFontSize[0], h - 0.75f * services.gameFontSize[1], 0.0f};
  version->SetTranslation(&at);
  return version->SetText(text) < 0 ? RESULT_OUT_OF_MEMORY : RESULT_OK;
}

void CMenuDialog::UnloadCreditsLogos() {
  // The container goes first because its logos still point at the textures.
  DeleteWorldContainer(m_pWorldData, m_pCredits);
  for (C3DTexture*& texture : m_pLogoTextures) DeleteTexture(texture);
}

INT CMenuDialog::GetClickedCreditsLogo() {
  if (!m_pCredits) return kNoCreditsLogo;
  // Positions are brought up to date before the hit test, so the caller need not update the page
  // itself.
  m_pCredits->UpdateWorld();
  C3DContainer* logo = ClickedIn(m_pCredits, m_pWorldData);
  return logo ? INT(logo->GetId()) : kNoCreditsLogo;
}

void CMenuDialog::RenderCreditsLogos() {
  if (m_pCredits) m_pCredits->Render();
}
