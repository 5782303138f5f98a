// The interactive half of the toolbar: the strip's buttons and their clicks, the switch at the
// bar's right end, the pointer on the bar, and the scrolling of an entry wider than the bar (the
// drag with its throw, the spring back and the automatic back-and-forth).
#include <new>

#include "AutoLoad.h"
#include "C3DContainerObject.h"
#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DView.h"
#include "CGameWorld.h"
#include "CInertiaPosition.h"
#include "CParameters.h"
#include "CParticules.h"
#include "CToolbar.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneResult.h"
#include "QuadMesh.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr const WCHAR* kSwitchSection = u"SWITCH";
constexpr DWORD kStripId = 0xFFFFFFFF;
// The same value as kStripId. It lies outside the button ids 0 to 4, so a hit on the strip can
// never pass for a button in OnClick.
constexpr DWORD kAnyId = 0xFFFFFFFF;
constexpr INT kSwitchBack = 0;
// The two values are group numbers of the switch mesh and follow the order of the quads in
// LoadSwitch. Both quads have the same shape, so the groups differ by their texture alone.
constexpr INT kSwitchFront = 1;
// The burst at the switch when the bar slides away: star texture, quad 4, fade mode 3.
constexpr UINT kBurstTexture = 1;
constexpr UINT kBurstQuad = 4;
constexpr DWORD kBurstFade = 3;

// Where each button's picture lies in its texture (halves in u and v) and which position key
// pair places it.
struct ButtonCell {
  // The top left corner of the cell. LoadButtons adds 0.5 to each for the opposite corner, so a
  // cell covers a quarter of the texture.
  float u0, v0;
  UINT place;  // 0 objective, 1 zoom, 2 pause
};
// Indexed by button id, so the rows must keep the order of the kToolbar button constants. Both
// objective pictures share place 0 and both zoom pictures share place 1, since UpdateButtons shows
// exactly one of each pair. The pause row repeats a cell, but its group takes its picture from the
// second texture.
constexpr ButtonCell kButtonCells[kToolbarButtons] = {
    {0.0f, 0.0f, 0}, {0.0f, 0.5f, 0}, {0.5f, 0.0f, 1}, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 2},
};

struct ButtonPlace {
  const WCHAR* keyX;
  const WCHAR* keyY;
  float x, y;
};
constexpr ButtonPlace kButtonPlaces[3] = {
    {u"OBJCTIF_BUTTON_POS_X", u"OBJCTIF_BUTTON_POS_Y", 30.0f, 467.0f},
    {u"ZOOM_BUTTON_POS_X", u"ZOOM_BUTTON_POS_Y", 30.0f, 554.0f},
    {u"PAUSE_BUTTON_POS_X", u"PAUSE_BUTTON_POS_Y", 30.0f, 645.0f},
};

// Pixels of the window for a length in virtual units; below 0 counts as 0.
DWORD ToPixels(float units, float scale) {
  // The sign is tested before the cast because converting a negative float to an unsigned type is
  // undefined. The fraction is cut off, so 10.9 gives 10.
  const float pixels = units * scale;
  return pixels > 0.0f ? DWORD(pixels) : 0;
}

}  // namespace

// ---- Building ----

HRESULT CToolbar::LoadButtons() {
  WorldData* wd = m_pWorldData;
  CParameters* settings = wd->gameSettings;
  const float u = UniformScale(wd);
  const float sy = VerticalScale(wd);
  // One half size serves both directions and takes the uniform scale, which keeps the buttons
  // square. The default 64 at a scale of 1.5 gives 48.
  const float half = SettingFloat(settings, kMenubarSection, u"BUTTON_WIDTH", 64.0f) * u / 2.0f;
  m_buttonHalfWidth = half;
  QuadRect quads[kToolbarButtons];
  for (UINT i = 0; i < kToolbarButtons; ++i) {
    const ButtonCell& cell = kButtonCells[i];
    const ButtonPlace& place = kButtonPlaces[cell.place];
    // Across, the position follows the uniform scale like the button's size; down, it follows the
    // vertical scale, so the buttons spread over the height of the screen.
    m_buttonPositions[i][0] = SettingFloat(settings, kMenubarSection, place.keyX, place.x) * u;
    m_buttonPositions[i][1] = SettingFloat(settings, kMenubarSection, place.keyY, place.y) * sy;
    m_buttonPositions[i][2] = 0.0f;
    quads[i] = CentredQuad(half, half, cell.u0, cell.v0, cell.u0 + 0.5f, cell.v0 + 0.5f);
  }
  // Quad i becomes the group that LoadButtonContainer and RenderButton ask for by button id, so
  // the order of the quads must not change.
  m_pButtonsMesh = CreateQuadMesh(wd, quads, kToolbarButtons);
  if (!m_pButtonsMesh) return RESULT_FAIL;
  const DWORD kind = TextureSourceKind(wd);
  if (AutoLoad3DObjectTextureFromParam(kind, m_pButtonsMesh, kTextureFlags, kTextureFormat, 0, settings,
                                       kMenubarSection, u"BUTTONS_MENU_TEXTURE_1_FILE_NAME",
                                       u"buttons.ingame.png", wd) < 0 ||
      AutoLoad3DObjectOneTextureFromParam(kind, m_pButtonsMesh, kTextureFlags, kTextureFormat, kToolbarPause,
                                          0, settings, kMenubarSection, u"BUTTONS_MENU_TEXTURE_2_FILE_NAME",
                                          u"buttons.modes.png", wd) < 0)
    return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT CToolbar::LoadSwitch() {
  WorldData* wd = m_pWorldData;
  CParameters* settings = wd->gameSettings;
  WCHAR name[kWorldPathLength];
  const SizePair size =
      ReadSizedName(kSwitchSection, u"SWITCH_TEXTURE_FRONT_FILE_NAME", u"switch_front.png", name);
  // ReadSizedName reports a name without a size as -1. Going on would build quads of negative
  // size.
  if (size.width < 0) return RESULT_FAIL;
  const GameState* gs = wd->gameState;
  const float u = UniformScale(wd);
  const float softened = gs ? gs->fontScale : 1.0f;
  // Width and height scale differently: the width with the uniform scale, the height with the game
  // state's font scale, or 1 without a game state. The size comes from the front's file name and
  // is used for the back as well.
  const float sw = float(size.width) * u / 2.0f;
  const float sh = float(size.height) * softened / 2.0f;
  // The visible front has its own width setting, apart from the width of the picture. This half
  // width places the switch, bounds its pointer area and sets the clip in RenderSwitchAt.
  m_switchFrontHalfWidth = SettingFloat(settings, kSwitchSection, u"SWITCH_FRONT_WIDTH", 110.0f) * u / 2.0f;
  m_switchHalfHeight = float(size.height) / 2.0f;
  m_switchDrawnHalfHeight = sh;
  // How far the back moves from the centre at a slide of 1. With the defaults this is (94 - 41) /
  // 2 = 26.5, times the uniform scale.
  m_switchTravel = (SettingFloat(settings, kSwitchSection, u"SWITCH_BACK_WIDTH", 94.0f) -
                    SettingFloat(settings, kSwitchSection, u"SWITCH_BACK_OFFSET", 41.0f)) *
                   u / 2.0f;
  // The right edge of the visible front meets the right edge of the screen, and below, the bottom
  // of the picture meets the bottom edge.
  m_switchPosition[0] = float(wd->virtualWidth) - m_switchFrontHalfWidth;
  m_switchPosition[1] = float(wd->virtualHeight) - sh;
  m_switchPosition[2] = 0.0f;

  const QuadRect quads[2] = {CentredQuad(sw, sh, 0.0f, 0.0f, 1.0f, 1.0f),
                             CentredQuad(sw, sh, 0.0f, 0.0f, 1.0f, 1.0f)};
  m_pSwitchMesh = CreateQuadMesh(wd, quads, 2);
  if (!m_pSwitchMesh) return RESULT_FAIL;
  const DWORD kind = TextureSourceKind(wd);
  if (AutoLoad3DObjectOneTextureFromParam(kind, m_pSwitchMesh, kTextureFlags, kTextureFormat, kSwitchBack, 0,
                                          settings, kSwitchSection, u"SWITCH_TEXTURE_BACK_FILE_NAME",
                                          u"switch_back.png", wd) < 0 ||
      AutoLoad3DObjectOneTextureFromParam(kind, m_pSwitchMesh, kTextureFlags, kTextureFormat, kSwitchFront, 0,
                                          settings, kSwitchSection, u"SWITCH_TEXTURE_FRONT_FILE_NAME",
                                          u"switch_front.png", wd) < 0)
    return RESULT_FAIL;
  return RESULT_OK;
}

// Needs the strip, the button mesh, the half width and the button positions, so it has to run
// after the steps that make them.
HRESULT CToolbar::LoadButtonContainer() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  m_pButtonContainer = engine->CreateContainer(kAnyId, false);
  if (!m_pButtonContainer) return RESULT_FAIL;
  C3DContainerObject* strip = engine->CreateContainerObject(kStripId, true);
  if (!strip) return RESULT_FAIL;
  strip->SetObject(m_pMenubarStrip);
  if (m_pButtonContainer->AddChild(strip, true) < 0) return RESULT_FAIL;
  m_pMenubarNode = strip;
  const float half = m_buttonHalfWidth;
  for (UINT i = 0; i < kToolbarButtons; ++i) {
    C3DContainerObject* button = engine->CreateContainerObject(DWORD(i), true);
    if (!button) return RESULT_FAIL;
    // All five buttons share one mesh, and the group number alone selects the picture. A change to
    // the mesh therefore shows on every button.
    button->SetObject(m_pButtonsMesh);
    button->SetGroup(INT(i));
    const Vector3 at = {m_buttonPositions[i][0], m_buttonPositions[i][1], 0.0f};
    button->SetTranslation(&at);
    button->SetMargins(half, 1.1f * half, half, 1.1f * half);
    if (m_pButtonContainer->AddChild(button, true) < 0) return RESULT_FAIL;
  }
  // Picking works from the last update's positions: the buttons are placed before any drawing.
  m_pButtonContainer->UpdateWorld();
  return RESULT_OK;
}

// ---- Buttons ----

void CToolbar::UpdateButtons() {
  if (!m_pButtonContainer) return;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // -1 stands for no objective text. Without a world both conditions are false, and the two "off"
  // pictures show.
  const bool objective = world && world->GetObjectiveText() != -1;
  const bool zoom = world && !world->IsZoomDisabled();
  const bool shown[4] = {objective, !objective, zoom, !zoom};
  // The loop ends before the pause button, whose visibility is left alone here.
  for (INT id = kToolbarObjective; id <= kToolbarZoomOff; ++id) {
    C3DContainer* button = m_pButtonContainer->FindById(DWORD(id));
    // The comparison keeps the whole container, strip and pause button included, from being hidden
    // should the search return the container itself.
    if (button && button != m_pButtonContainer) button->SetVisible(shown[id]);
  }
}

HRESULT CToolbar::OnClick() {
  WorldData* wd = m_pWorldData;
  if (!m_pButtonContainer || !wd) return RESULT_FAIL;
  C3DContainer* pressed = m_pButtonContainer->FindAt(wd->pressPosition);
  C3DContainer* current = m_pButtonContainer->FindAt(wd->pointerPosition);
  // A press on one button with the pointer now on another is no click, nor is a hit on the
  // container itself.
  if (!pressed || pressed != current || pressed == m_pButtonContainer) return RESULT_FAIL;
  const DWORD id = pressed->GetId();
  // The strip is a child too and can be hit. Its id, compared as unsigned, is above every button
  // id and is turned away here.
  if (id > DWORD(kToolbarPause)) return RESULT_FAIL;
  CGameWorld* world = GameWorldOf(wd);
  if (!world) return RESULT_OK;
  const bool developer = wd->gameState && wd->gameState->developer;
  switch (INT(id)) {
    case kToolbarObjective:
      world->ShowObjectivePopup();
      break;
    case kToolbarZoom:
      // In developer mode both zoom pictures skip the current step, so skipping works whether or
      // not zoom is allowed.
      if (developer) {
        world->SkipCurrentStep();
      } else {
        world->RequestZoomToggle();
      }
      break;
    case kToolbarZoomOff:
      // For a normal player the "off" picture does nothing, yet the click still returns 0 and
      // counts as taken.
      if (developer) world->SkipCurrentStep();
      break;
    case kToolbarPause:
      world->PauseGame();
      break;
    default:
      break;
  }
  return RESULT_OK;
}

void CToolbar::RenderTexts() {
  if (!m_pButtonContainer) return;
  // Brings the positions up to date before drawing; FindAt in OnClick relies on the same update.
  m_pButtonContainer->UpdateWorld();
  m_pButtonContainer->Render();
}

void CToolbar::RenderButton(UINT button, const Vector3* position) {
  if (!m_pButtonsMesh || !position) return;
  // The mesh is shared with the container's buttons, so its own matrix is reset before the
  // position is set and nothing of an earlier placement remains.
  m_pButtonsMesh->UseOwnMatrix();
  m_pButtonsMesh->Identity();
  m_pButtonsMesh->SetTranslation(position);
  m_pButtonsMesh->RenderGroup(button);
}

// ---- Pointer ----

bool CToolbar::IsOnBar(float x, float y) {
  const float top = float(m_pWorldData ? m_pWorldData->virtualHeight : 0) - GetBarHeight();
  // The strip is left out here, while HitTest counts it as part of the toolbar. With a screen
  // height of 768 and a bar of 60, the bar starts at y = 708.
  return !(x < m_menubarWidth || y < top);
}

HRESULT CToolbar::HitTest(float x, float y) {
  const float top = float(m_pWorldData ? m_pWorldData->virtualHeight : 0) - GetBarHeight();
  return x >= m_menubarWidth && y <= top ? RESULT_FAIL : RESULT_OK;
}

HRESULT CToolbar::OnPointerDown(float x, float y) {
  if (!IsOnBar(x, y)) return RESULT_FAIL;
  // Set before the switch is tested, so a press on the switch also makes the toolbar take the
  // moves and the release that follow.
  m_pressed = 1;
  // A press on the switch is taken but kept from the inertia, so it cannot start a drag of the
  // list.
  if (IsSwitchActive() && x > m_switchPosition[0] - m_switchFrontHalfWidth) return RESULT_OK;
  if (m_pInertia) m_pInertia->OnPress(x, y);
  return RESULT_OK;
}

HRESULT CToolbar::OnPointerMove(float x, float y, const Vector3* move) {
  // Once pressed, the bar keeps the pointer even when it leaves the bar, so a drag is not cut off
  // at the edge.
  if (!m_pressed && !IsOnBar(x, y)) return RESULT_FAIL;
  if (IsSwitchActive() && x > m_switchPosition[0] - m_switchFrontHalfWidth) return RESULT_OK;
  if (m_pInertia) m_pInertia->OnMove(x, y);
  if (move) m_scrollOffset += move->x;
  return RESULT_OK;
}

HRESULT CToolbar::OnPointerUp(float x, float y) {
  if (!m_pressed && !IsOnBar(x, y)) return RESULT_FAIL;
  // Saved before the flag is cleared, because the throw below depends on it.
  const bool wasPressed = m_pressed != 0;
  m_pressed = 0;
  const float left = m_switchPosition[0] - m_switchFrontHalfWidth;
  if (IsSwitchActive() && x > left && m_pWorldData->pressPosition[0] > left) {
    m_collapsed = m_collapsed ? 0 : 1;
    if (CGameWorld* world = GameWorldOf(m_pWorldData)) world->ReplayDialogClick();
    // A toggle ends any throw still running, so the list does not glide on.
    if (m_pInertia) m_pInertia->Stop();
    return RESULT_OK;
  }
  // The automatic scroll starts over with its first wait, which leaves the player time to read at
  // the place the drag reached.
  m_autoScrollTimer = 0.0f;
  m_autoScrollState = kToolbarScrollWait;
  // Only a drag that began on the bar is thrown: the inertia holds no moves of any other.
  if (wasPressed && m_pInertia) m_pInertia->OnRelease(x, y);
  // Arms the spring in UpdateScroll, which pulls back an entry dragged past either end.
  m_springFactor = 1.0f;
  return RESULT_OK;
}

void CToolbar::ResetScroll() {
  m_scrollOffset = 0.0f;
  m_autoScrollTimer = 0.0f;
  m_autoScrollState = kToolbarScrollWait;
}

// ---- Scrolling ----

void CToolbar::UpdateScroll(float dt) {
  // The list must not be empty here, since front() on an empty vector is undefined.
  const ToolbarItem& first = m_items.front();
  const float w1 = m_mode == kToolbarImages ? first.imageWidth : first.textWidth;
  // The lowest offset at which the entry's right end is still in view. A room of 400 and an entry
  // of 500 give -100, so the offset belongs between -100 and 0.
  const float m = m_availableWidth - w1;
  const bool overlong = w1 > m_availableWidth;

  if (m_springFactor > 0.0f && !m_pressed && overlong) {
    // The factor falls from 1 to 0, and each frame closes 1 - factor of the remaining gap, so the
    // pull grows stronger. With dt = 1, m = -100 and an offset of -150, the first frame closes 10%
    // of 50 and gives -145, the next 20% of 45 and gives -136. At 0 the rest closes at once.
    m_springFactor -= dt * 0.1f;
    if (m_springFactor < 0.0f) m_springFactor = 0.0f;
    if (m_scrollOffset < m) {
      m_scrollOffset += (m - m_scrollOffset) * (1.0f - m_springFactor);
      // The throw is stopped, or its steps would work against the spring.
      if (m_pInertia) m_pInertia->Stop();
    } else if (m_scrollOffset > 0.0f) {
      m_scrollOffset -= m_scrollOffset * (1.0f - m_springFactor);
      if (m_pInertia) m_pInertia->Stop();
    }
  }

  if (m_pInertia) {
    Vector3 step = {0.0f, 0.0f, 0.0f};
    m_pInertia->Step(&step);
    // Only three quarters of the inertia's step reaches the list, which damps the throw.
    m_scrollOffset += step.x * 0.75f;
  }

  // The automatic scroll rests while the bar is held and is not needed for an entry that fits.
  if (m_pressed || !overlong) return;
  switch (m_autoScrollState) {
    case kToolbarScrollWait:
    case kToolbarScrollWaitEnd:
      // Each wait lasts a little over 100 units of dt. The timer is then cleared, which the return
      // phase needs as it starts counting from 0.
      m_autoScrollTimer += dt * 0.01f;
      if (m_autoScrollTimer > 1.0f) {
        m_autoScrollState =
            m_autoScrollState == kToolbarScrollWait ? kToolbarScrollLeft : kToolbarScrollReturn;
        m_autoScrollTimer = 0.0f;
      }
      break;
    case kToolbarScrollLeft:
      m_scrollOffset -= 2.0f * dt;
      // Stops exactly at the right end, whatever the size of the last step.
      if (m_scrollOffset < m) {
        m_scrollOffset = m;
        m_autoScrollState = kToolbarScrollWaitEnd;
        m_autoScrollTimer = 0.0f;
      }
      break;
    case kToolbarScrollReturn:
      m_autoScrollTimer += dt * 0.01f;
      // The factor is applied to the offset already reduced, so the return speeds up. From -100
      // with dt = 1 it goes to -99, then -97.02, then about -94.1. Past a timer of 1 the factor
      // would turn negative, and ResetScroll sets the offset to exactly 0 and begins the cycle
      // again.
      m_scrollOffset = (1.0f - m_autoScrollTimer) * m_scrollOffset;
      if (m_autoScrollTimer > 1.0f) ResetScroll();
      break;
    default:
      break;
  }
}

// ---- Switch ----

bool CToolbar::IsCollapsed() { return m_collapsed != 0; }

void CToolbar::SetShown(bool show, bool keepSlide, bool burst) {
  m_collapsed = show ? 0 : 1;
  // With keepSlide the slide stays where it is, and only the collapsed flag changes.
  if (!keepSlide) m_switchSlide = show ? 0.0f : 1.0f;
  if (!burst) return;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // Without a world or its particles the burst is left out; the new state is already set by then.
  if (CParticules* particles = world ? world->GetParticules() : nullptr)
    particles->ExplosionUp(m_switchPosition, kBurstTexture, kBurstQuad, kBurstFade, 1.0f, 0xFFFFFFFF,
                           nullptr);
}

void CToolbar::DrawSwitch(float x, float y, float slide) {
  if (!m_pSwitchMesh) return;
  m_pSwitchMesh->UseOwnMatrix();
  m_pSwitchMesh->Identity();
  // Only the back moves with the slide; the front stays at x. The back is drawn first so that the
  // front covers it.
  const Vector3 back = {x + slide * m_switchTravel, y, 0.0f};
  m_pSwitchMesh->SetTranslation(&back);
  m_pSwitchMesh->RenderGroup(kSwitchBack);
  const Vector3 front = {x, y, 0.0f};
  m_pSwitchMesh->SetTranslation(&front);
  m_pSwitchMesh->RenderGroup(kSwitchFront);
}

void CToolbar::RenderSwitch() {
  if (IsSwitchActive()) DrawSwitch(m_switchPosition[0], m_switchPosition[1], m_switchSlide);
}

void CToolbar::RenderSwitchAt(float y, bool on) {
  WorldData* wd = m_pWorldData;
  if (!wd) return;
  const float x = float(wd->virtualWidth) / 2.0f;
  C3DEngine* engine = WorldEngine(wd);
  // The clip is given in window pixels, hence the scale for each axis. With x = 512, a half width
  // of 55 and a scaleX of 2, it starts at 914 and is 220 wide.
  C3DView* view = engine ? engine->GetView() : nullptr;
  // The clip holds the front as it is drawn; a view that cannot clip draws the picture whole.
  if (view)
    view->SetScissor(ToPixels(x - m_switchFrontHalfWidth, wd->scaleX),
                     ToPixels(y - m_switchDrawnHalfHeight, wd->scaleY),
                     ToPixels(2.0f * m_switchFrontHalfWidth, wd->scaleX),
                     ToPixels(2.0f * m_switchDrawnHalfHeight, wd->scaleY));
  // The picture shows the two ends as 1 and -1, with the back shifted by the full travel to the
  // right or to the left of the front.
  DrawSwitch(x, y, on ? 1.0f : -1.0f);
  // The clip has to be lifted again, or whatever is drawn next would be cut to the switch's
  // rectangle.
  if (view) view->DisableScissor();
}
