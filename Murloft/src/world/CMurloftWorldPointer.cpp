// The pointer in the game: presses, drags, releases, pinches and the wheel in virtual-screen
// units handed to the toolbar, the touch markers, the level, the drag inertia, the camera and the
// pages; what counts as a click; the over-click rule of the find-the-objects scene; the screen
// orientation and tilt; the developer keys and the skip command.
#include <cmath>
#include <vector>

#include "C3DEngine.h"
#include "C3DView.h"
#include "CBackground.h"
#include "CHint.h"
#include "CInertiaPosition.h"
#include "CMenuDialog.h"
#include "CMurloftWorld.h"
#include "CMusicManager.h"
#include "CPopupText.h"
#include "CStringsManager.h"
#include "CToolbar.h"
#include "CTouchScreen.h"
#include "GameState.h"
#include "OrvaneResult.h"
#include "ScreenLayeredLevelJigsaw.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredLevelMatch3.h"
#include "ScreenLayeredLevelShoot.h"
#include "ScreenLayeredLevelSliding.h"
#include "ScreenLayeredTooltipInventory.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32Messages.h"

namespace {

// The scene's over-click window and pause are multiplied by this before they are stored or
// compared as timers, so a setting of 2 becomes 60 ticks.
constexpr float kTicksPerSecond = 30.0f;
// A release this far from its press or farther is a drag, not a click (exactly this far: neither).
constexpr float kClickDistance = 3.0f;
// The pinch's distance change per wheel unit.
constexpr float kPinchWheelRatio = 0.005f;
// A pointer move shifts the scene-view offset by this much per screen size.
constexpr float kViewOffsetPerScreen = 5.0f;
// The tilt's dead band around its reference, its vertical limit and the steering gains.
constexpr float kTiltBand = 0.2f;
constexpr float kTiltVerticalLimit = 0.5f;
// With the band of 0.2, a gain of 5 turns the largest sideways tilt into a shift of 1. The
// vertical limit of 0.5 is doubled in OnTilt and reaches 1 as well.
constexpr float kTiltGain = 5.0f;
constexpr float kTiltLift = 0.1f;
constexpr float kSpeedStep = 0.2f;

constexpr DWORD kModeCollection = 2;
constexpr DWORD kModeQuiz = 7;
// Modes 0 to 3 look for layers whose kind equals the mode number. SkipSceneStep handles them
// through the search-mode table and tests the modes above separately.
constexpr DWORD kLastSearchMode = 3;
// SkipSceneStep compares a layer's kind directly with the mode number, so this value has to stay
// equal to kModeCollection.
constexpr DWORD kCollectionKind = 2;

// The developer keys that are no virtual-key constants of their own.
constexpr WPARAM kKeyP = 'P';
constexpr WPARAM kKeyApostrophe = VK_OEM_7;
// The play time the apostrophe key gives the story before ending it.
constexpr BYTE kCheatHours = 12;
constexpr BYTE kCheatMinutes = 34;
constexpr float kCheatTicks = 1680.0f;

bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool IsTaken(const LayerState& layer) { return (layer.flags & LAYER_ARMED) != 0; }
// A layer can be taken once: TakeLayer sets LAYER_ARMED, and from then on this test fails even if
// LAYER_ACTIVE is still set.
bool IsLive(const LayerState& layer) { return (layer.flags & LAYER_ACTIVE) && !IsTaken(layer); }

}  // namespace

// Records the press point, from which OnPointerUp later measures the drag, and offers the press to
// the toolbar, the level and the drag inertia in that order. The result is RESULT_FAIL on every
// path, even when something took the press, so a caller cannot tell from it who did.
HRESULT CMurloftWorld::OnPointerDown(float x, float y, DWORD id) {
  m_lastPoint[0] = m_pressPoint[0] = x;
  m_lastPoint[1] = m_pressPoint[1] = y;
  m_lastPoint[2] = m_pressPoint[2] = 0.0f;
  if (m_screenState == ScreenState::kLevelPlay) StopAutoCenter();
  if (m_pendingState == kNoPendingState && IsLogoState(m_screenState) && m_pBackground)
    m_pBackground->SkipLogo();

  if (m_screenState == ScreenState::kLevelPlay) {
    ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
    const bool barOff = level && level->IsToolbarSuppressed();
    // A press the toolbar takes ends here: no marker is shown, m_touching stays unset and neither
    // the level nor the inertia hears of it. A level that suppresses the toolbar gets the press
    // directly.
    if (!barOff && m_pToolbar && m_pToolbar->OnPointerDown(x, y) >= 0) return RESULT_FAIL;
    m_touching = true;
    m_overscroll = 1.0f;
    if (m_pTouchScreen) m_pTouchScreen->ShowMarker(x, y, id);
    m_dragPressed = false;
    // The level sees the press first (the flashlight follows it); the camera's drag starts only
    // when it declines.
    if (level && level->OnMouseDown(x, y) == RESULT_FAIL && !level->IsCameraFixed() && m_pDragInertia) {
      m_pDragInertia->OnPress(x, y);
      m_dragPressed = true;
    }
  }
  if ((m_screenState == ScreenState::kCredits || m_screenState == ScreenState::kLegals) && m_pCreditsDrag)
    m_pCreditsDrag->OnPress(x, y);
  return RESULT_FAIL;
}

// Turns the new position into a step from the previous one. The last point has to be updated on
// each move, or the next step would count the same distance twice.
HRESULT CMurloftWorld::OnPointerMove(float x, float y, DWORD id) {
  WorldData* wd = m_pWorldData;
  // Moves with the first button up are ignored. The last point is zeroed on release, so a hover
  // would otherwise yield a step measured from the origin.
  if (!wd->buttonsDown[0]) return RESULT_FAIL;
  const float delta[3] = {x - m_lastPoint[0], y - m_lastPoint[1], 0.0f};
  m_lastPoint[0] = x;
  m_lastPoint[1] = y;
  m_lastPoint[2] = 0.0f;

  if (m_screenState == ScreenState::kLevelPlay) {
    ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
    const bool barOff = level && level->IsToolbarSuppressed();
    const Vector3 move = {delta[0], delta[1], delta[2]};
    // The toolbar gets the move first. The level is asked just when the toolbar declined, so one
    // move does not drive both.
    const bool barTook = !barOff && m_pToolbar && m_pToolbar->OnPointerMove(x, y, &move) >= 0;
    HRESULT levelResult = RESULT_FAIL;
    if (!barTook) {
      if (m_pTouchScreen) m_pTouchScreen->ShowMarker(x, y, id);
      if (level) levelResult = level->OnMouseMove(x, y, delta);
    }
    // levelResult also remains RESULT_FAIL when the toolbar took the move, so this block is
    // entered then too. The IsPressed test keeps the view still while the toolbar is held, and
    // barTook keeps the inertia out.
    if (levelResult == RESULT_FAIL) {
      if (m_pendingState == kNoPendingState && !(m_pToolbar && m_pToolbar->IsPressed())) {
        if (IsSceneViewCollapsed()) {
          GameState* gs = GetGameState();
          // A drag is scaled by the screen size, so it shifts the view equally at any virtual
          // resolution: 100 units on a width of 1000 add 100 / 1000 * 5 = 0.5. The third component
          // is carried over unchanged.
          const Vector3 offset = {
              gs->viewOffset[0] + delta[0] / float(wd->virtualWidth) * kViewOffsetPerScreen,
              gs->viewOffset[1] + delta[1] / float(wd->virtualHeight) * kViewOffsetPerScreen,
              gs->viewOffset[2]};
          SetViewOffset(&offset);
        } else {
          // Pan is gathered in virtual-screen units and not scaled as the offset above is. A level
          // with inverted panning moves against the drag.
          const float sign = level && level->IsPanInverted() ? -1.0f : 1.0f;
          m_pan[0] += sign * delta[0];
          m_pan[1] += sign * delta[1];
        }
      }
      if (!barTook && !(level && level->IsCameraFixed()) && m_pDragInertia) m_pDragInertia->OnMove(x, y);
    }
  }
  if (m_screenState == ScreenState::kCredits || m_screenState == ScreenState::kLegals) {
    m_creditsScroll += delta[1];
    if (m_pCreditsDrag) m_pCreditsDrag->OnMove(x, y);
  }
  return RESULT_FAIL;
}

// Drops the pointer's tracking without making a click or a throw. The zeroed pinch distance makes
// the next two-pointer move start a new pinch.
HRESULT CMurloftWorld::OnPointerCancel() {
  m_lastPoint[0] = m_lastPoint[1] = m_lastPoint[2] = 0.0f;
  m_pinchDistance = 0.0f;
  m_touching = false;
  return RESULT_FAIL;
}

// Decides between click and drag from the distance between press and release. A click goes down a
// fixed chain, toolbar, hint, tooltips and then the level, and the first taker ends it. A drag
// goes to the level's OnMouseUp and, if the level declines, to the inertia.
HRESULT CMurloftWorld::OnPointerUp(float x, float y, DWORD) {
  const Vector2 moved = {m_pressPoint[0] - x, m_pressPoint[1] - y};
  const float d = WorldMath(m_pWorldData)->Length2(&moved);
  m_lastPoint[0] = m_lastPoint[1] = m_lastPoint[2] = 0.0f;
  m_pinchDistance = 0.0f;
  m_touching = false;
  // The flag is copied and cleared before the early returns below, so a release the toolbar takes
  // cannot leave it set for the next one.
  const bool pressedDrag = m_dragPressed;
  m_dragPressed = false;

  if (m_screenState == ScreenState::kLevelPlay) {
    ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
    if (m_pendingState == kNoPendingState) {
      const bool barOff = level && level->IsToolbarSuppressed();
      const bool columnOff = level && level->IsMenubarSuppressed();
      if (!barOff && m_pToolbar && m_pToolbar->OnPointerUp(x, y) >= 0) return RESULT_FAIL;
      ScreenLayeredLevelKvo* scene = CurrentScene();
      if (scene && scene->IsSceneView() && m_pToolbar && !m_pToolbar->IsCollapsed())
        m_pToolbar->SetShown(false, true, true);
      if (m_pHint) m_pHint->HideHint();
      // This comes after the toolbar's own release handling and is skipped when the level
      // suppresses the menu bar, a separate switch from the one that suppresses the toolbar.
      if (!columnOff && m_pToolbar && m_pToolbar->OnClick() >= 0) {
        ReplayDialogClick();
        return RESULT_FAIL;
      }
      // The current hint was hidden just above, before this click is tested, so a successful click
      // on the hint control comes after the old hint is gone.
      if (!(level && level->AreHintsBlocked()) && m_pHint && m_pHint->OnClick() >= 0) {
        if (level) level->OfferNextStar();
        return RESULT_FAIL;
      }
      if (!columnOff && TryTooltipClick(x, y) >= 0) return RESULT_FAIL;
      // A release over the toolbar that triggered nothing there still stops here, so the click
      // does not fall through to the level behind it.
      if (!barOff && m_pToolbar && m_pToolbar->HitTest(x, y) >= 0) return RESULT_FAIL;

      // A level that can zoom gets a click for movements under 3 units, because a longer one is a
      // camera drag. A level that cannot zoom gets it at any distance: a release 10 units away
      // gives it OnClick here and OnMouseUp below.
      if (level && (!level->CanZoom() || d < kClickDistance)) {
        if (scene) {
          ApplyOverClickRule(scene, x, y);
        } else {
          level->OnClick(x, y);
        }
      }
    }
    // This test stands outside the pending-state check, so a drag still gets its release while a
    // state change is waiting.
    if (level && d > kClickDistance) {
      // A drag the inertia did not see from its press gives no throw.
      if (level->OnMouseUp(x, y) == RESULT_FAIL && !level->IsCameraFixed() && pressedDrag && m_pDragInertia)
        m_pDragInertia->OnRelease(x, y);
    }
  }
  if ((m_screenState == ScreenState::kCredits || m_screenState == ScreenState::kLegals) && m_pCreditsDrag)
    m_pCreditsDrag->OnRelease(x, y);
  return RESULT_FAIL;
}

// Counts misses that follow each other within a time window. With a limit of 5, the first miss
// after a hit sets the count to 1 and the timer to 0, the next four inside the window raise it to
// 5, and the fifth brings the penalty. The limit is tested just when a running series grows, not
// on its first miss.
void CMurloftWorld::ApplyOverClickRule(ScreenLayeredLevelKvo* scene, float x, float y) {
  GameState* gs = GetGameState();
  ScreenLayeredTooltipBase* inventory = scene->GetActiveInventory();
  // While the inventory is open the click is not the scene's, and counts as a miss.
  const bool hit = !(inventory && inventory->IsOpen()) && scene->OnClick(x, y) >= 0;
  const float window = gs->overClickWindow * kTicksPerSecond;
  const DWORD mode = scene->GetMode();
  if (hit || mode == kModeQuiz || scene->IsOverClickIgnored()) {
    // Setting the timer to the full window closes the series: the next miss fails the "timer below
    // window" test and starts a new one.
    m_missCount = 1;
    m_overClickTimer = window;
  } else if (mode == kLevelModeFree) {
    // In free mode each miss starts the series over at 1, so misses there do not add up to a
    // penalty.
    m_missCount = 1;
    m_overClickTimer = 0.0f;
  } else if (m_overClickTimer < window) {
    // The series goes on; its timer keeps running from its first miss.
    if (m_missCount < 0xFF) ++m_missCount;
    // The count stops at 255 instead of wrapping to 0, which would fall below the limit again.
    if (m_missCount >= gs->overClickLimit) {
      m_penaltyRemaining = gs->overClickPause * kTicksPerSecond;
      GoToState(ScreenState::kPenalty, true);
    }
  } else {
    m_missCount = 1;
    m_overClickTimer = 0.0f;
  }
}

// Turns a pinch into wheel input. If the distance between the pointers grows from 200 to 300, the
// wheel gets 100 * 0.005 = 0.5; a shrinking distance gives a negative value. The midpoint is
// stored as the pointer position.
HRESULT CMurloftWorld::OnTwoPointerMove(float x1, float y1, float x2, float y2) {
  WorldData* wd = m_pWorldData;
  wd->pointerPosition[0] = (x1 + x2) / 2.0f;
  wd->pointerPosition[1] = (y1 + y2) / 2.0f;
  const Vector2 between = {x2 - x1, y2 - y1};
  const float p = WorldMath(wd)->Length2(&between);
  // The first move of a pinch only takes its distance.
  if (m_pinchDistance != 0.0f) OnPointerWheel((p - m_pinchDistance) * kPinchWheelRatio);
  // The distance is stored after the wheel call, which needs the old one. Zero stands for no pinch
  // under way, which is why release and cancel reset it.
  m_pinchDistance = p;
  if (m_pTouchScreen) {
    m_pTouchScreen->ShowMarker(x1, y1, 0);
    m_pTouchScreen->ShowMarker(x2, y2, 1);
  }
  return RESULT_OK;
}

// Stores the wheel step for later use and does not zoom here. A new step replaces the stored one
// and is not added to it.
HRESULT CMurloftWorld::OnPointerWheel(float delta) {
  if (m_screenState == ScreenState::kLevelPlay) StopAutoCenter();
  if (IsZoomDisabled()) return RESULT_FAIL;
  // The comparison depends on the order of the ScreenState enumerators: states up to and including
  // kMenu ignore the wheel. Moving an enumerator across kMenu changes who can zoom.
  if (m_screenState > ScreenState::kMenu && m_screenState != ScreenState::kPenalty && m_pendingState == kNoPendingState)
    m_wheelDelta = delta;
  return RESULT_FAIL;
}

// Offers the click to all tooltips through OnClickClosed before any gets OnClick, so a taker in
// the first pass wins over one in the second whatever their indexes. Within a pass the lower index
// wins.
HRESULT CMurloftWorld::TryTooltipClick(float x, float y) {
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
    if (tooltip && tooltip->OnClickClosed(x, y) >= 0) return RESULT_OK;
  }
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
    if (tooltip && tooltip->OnClick(x, y) >= 0) return RESULT_OK;
  }
  return RESULT_FAIL;
}

// Changes the view between the two accepted orientations; other values and the current one return
// early. A real change drops the tilt reference, so the next OnTilt takes a fresh one for the new
// position.
void CMurloftWorld::SetScreenOrientation(DWORD orientation) {
  C3DView* view = m_p3DEngine ? m_p3DEngine->GetView() : nullptr;
  if (!view || (orientation != kOrientationUpright && orientation != kOrientationUpsideDown)) return;
  if (orientation == view->GetOrientation()) return;
  view->SetOrientation(orientation);
  m_tiltReferenceSet = false;
}

// Maps a tilt reading to a scene-view offset. With a reference x of 0.1, an x of 0.25 gives h =
// 0.15 * 5 = 0.75, and an x of 0.5 is held at 0.3 and gives 1. The y reading is measured from
// zero, not from the reference: 0.3 gives m = 0.6.
void CMurloftWorld::OnTilt(float x, float y, float) {
  const float gx = std::min(std::max(x, m_tiltReference[0] - kTiltBand), m_tiltReference[0] + kTiltBand);
  const float h = (gx - m_tiltReference[0]) * kTiltGain;
  const float gy = std::min(std::max(y, -kTiltVerticalLimit), kTiltVerticalLimit);
  const float m = 2.0f * gy;
  m_lastTilt[0] = x;
  m_lastTilt[1] = y;
  // The first reading after a reset becomes the reference and moves nothing. The values computed
  // above still used the old reference and are discarded by this return.
  if (!m_tiltReferenceSet) {
    m_tiltReference[0] = x;
    m_tiltReference[1] = y;
    m_tiltReferenceSet = true;
    return;
  }
  // The screen is turned by a quarter, so the reading along x drives the offset's second component
  // and y its first. The opposite quarter turn flips both signs.
  const Vector3 offset = m_pWorldData->screenOrientation == kOrientationQuarterLeft
                             ? Vector3{m, h + kTiltLift, 0.0f}
                             : Vector3{-m, -(h + kTiltLift), 0.0f};
  SetViewOffset(&offset);
}

HRESULT CMurloftWorld::OnMessage(WorldMessage* message) {
  // The input after a frame meets the state that frame led to.
  EnterDrawnFrame();
  // The base handler may switch the display mode, so the old value is kept to notice the change
  // afterwards and tell the menu dialog.
  const BYTE fullscreen = m_pWorldData->fullscreen;
  if (CManagedWorld::OnMessage(message) < 0) return RESULT_FAIL;
  if (m_pWorldData->fullscreen != fullscreen && m_pMenuDialog) m_pMenuDialog->OnDisplayModeChanged();
  GameState* gs = GetGameState();
  if (message->message == WM_KEYDOWN && gs && gs->developer) OnDeveloperKey(message->wParam);
  return RESULT_OK;
}

// Runs one developer command per key press; OnMessage calls it just when the developer flag is
// set. Story-only keys do nothing in other game modes.
void CMurloftWorld::OnDeveloperKey(WPARAM key) {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  const bool story = gs->gameMode == kGameModeStory;
  ProfileSlot& slot = gs->profileSlots[gs->currentSlot % kProfileSlotCount];
  if (key >= VK_NUMPAD1 && key <= VK_NUMPAD9) {
    // Numpad 1 to 9 stand for languages 0 to 8. The whole range returns here, with or without
    // Ctrl.
    const INT language = INT(key - VK_NUMPAD1);
    if (KeyHeld(VK_CONTROL) && m_pStrings && m_pStrings->IsAvailable(language)) RequestLanguage(language);
    return;
  }
  switch (key) {
    case VK_ESCAPE:
      if (IsLogoState(m_screenState)) {
        // The last logo skips to the main menu.
        GoToState(m_screenState == ScreenState::kLastLogo ? ScreenState::kMainMenu : LogoState(LogoIndex(m_screenState) + 1),
                  true);
      } else if (m_screenState == ScreenState::kMenu) {
        if (m_pMenuDialog) m_pMenuDialog->OnBack();
      } else if (m_screenState != ScreenState::kInGameText && m_screenState != ScreenState::kObjective) {
        // Escape reaches this from the remaining states, but does nothing in the in-game text and
        // the objective, which SkipCurrentStep can leave.
        ReturnToMainMenu();
        ApplyPendingState();
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (m_pToolbar) m_pToolbar->SetMode(key == VK_PRIOR ? 1 : 0);
      break;
    case VK_UP:
      SetScreenOrientation(kOrientationUpright);
      break;
    case VK_DOWN:
      SetScreenOrientation(kOrientationUpsideDown);
      break;
    case VK_LEFT:
      SetScreenOrientation(kOrientationQuarterLeft);
      break;
    case VK_RIGHT:
      SetScreenOrientation(kOrientationQuarterRight);
      break;
    case kKeyP: {
      ScreenLayeredLevelKvo* scene = CurrentScene();
      // The sweep is started just from rest, so pressing the key again during a sweep does not
      // restart it.
      if (scene && scene->IsSceneView() && scene->GetSweepProgress() == 0.0f) scene->SetSweepProgress(1.0f);
      break;
    }
    case VK_NUMPAD0:
      if (KeyHeld(VK_CONTROL) && m_askedLanguage != kNoLanguage) RequestLanguage(m_askedLanguage);
      break;
    case VK_MULTIPLY:
      m_speedFactor = 1.0f;
      break;
    case VK_ADD:
      m_speedFactor += kSpeedStep;
      break;
    case VK_SUBTRACT:
      m_speedFactor -= kSpeedStep;
      break;
    case VK_DIVIDE:
      m_speedFactor = 0.0f;
      break;
    case VK_F1:
      wd->wireframe = !wd->wireframe;
      break;
    case VK_F2:
      gs->developerDrawing = !gs->developerDrawing;
      break;
    case VK_F3:
      gs->allLevels = !gs->allLevels;
      break;
    case VK_F4:
      SkipCurrentStep();
      break;
    case VK_F5:
      ShowTutorial(9);
      break;
    case VK_F6:
      gs->overlay = !gs->overlay;
      break;
    case VK_F7:
      PauseGame();
      break;
    case VK_F8:
      // This toggles between silence and full volume: a volume of 0.4 goes to 0 and comes back as
      // 1.
      if (m_pAudioEngine && m_pMusic) m_pMusic->SetVolume(m_pMusic->GetVolume() == 0.0f ? 1.0f : 0.0f, 1);
      break;
    case VK_F9:
    case VK_F11:
      if (!story) break;
      // F9 saves the slot before loading it again, so progress survives the reload. F11, or F9
      // with Ctrl held, loads what was saved earlier.
      if (key == VK_F9 && !KeyHeld(VK_CONTROL)) SaveProfileSlot(gs->currentSlot);
      OnLoadProfile(gs->currentSlot, true);
      SelectLevel(m_currentLevel);
      GoToState(ScreenState::kDeveloperReload, false);
      break;
    case kKeyApostrophe:
      if (!story) break;
      // The time has to be in the slot before FinishGame runs, for the ending to find it there.
      slot.playTime.hours = kCheatHours;
      slot.playTime.minutes = kCheatMinutes;
      slot.playTime.ticks = kCheatTicks;
      FinishGame(0);
      break;
    default:
      break;
  }
}

// Marks a layer as taken and ends its fades. The XOR flips visibility, hiding a visible layer and
// showing a hidden one, so a second call on the same layer would undo the flip. Most callers test
// IsLive first.
void CMurloftWorld::TakeLayer(LayerState* layer) {
  layer->flags |= LAYER_ARMED;
  layer->flags ^= LAYER_VISIBLE;
  layer->flags &= ~(LAYER_FADE_IN | LAYER_FADE_OUT);
}

// Ends whatever the player is currently held by, chosen by screen state. Shift blocks the skip in
// the waiting, in-game text and objective states, but not in the tutorial or the level.
void CMurloftWorld::SkipCurrentStep() {
  GameState* gs = GetGameState();
  if (!gs) return;
  const bool shift = KeyHeld(VK_SHIFT);
  switch (m_screenState) {
    case ScreenState::kWaiting:
    case ScreenState::kInGameText:
      if (shift) return;
      if (CPopupText* popup = m_screenState == ScreenState::kWaiting ? m_pWaitingPopup : m_pInGamePopup)
        popup->Clear();
      GoToState(ScreenState::kLevelPlay, false);
      return;
    case ScreenState::kObjective:
      if (!shift) GoToState(ScreenState::kLevelPlay, false);
      return;
    case ScreenState::kTutorial: {
      ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
      const INT context = level ? level->GetTutorialContext() : -1;
      // A context outside the slot's flags has none to set.
      if (context >= 0 && context < kTutorialFlagCount)
        gs->profileSlots[gs->currentSlot % kProfileSlotCount].tutorialFlags[context] = 1;
      GoToState(ScreenState::kLevelPlay, false);
      if (m_pTutorialPopup) m_pTutorialPopup->Clear();
      return;
    }
    case ScreenState::kLevelPlay:
      // A find-the-objects scene is skipped one mode at a time; any other current level is treated
      // as a mini-game.
      if (ScreenLayeredLevelKvo* scene = CurrentScene()) {
        SkipSceneStep(scene);
      } else {
        SkipMiniGameStep(GetLevel(m_currentLevel));
      }
      return;
    default:
      return;
  }
}

void CMurloftWorld::SkipMiniGameStep(ScreenLayeredLevelBase* level) {
  if (!level) return;
  // The board ends as its own SKIP button ends it, and is left at the mini-game's next UpdateGame.
  switch (level->GetTypeCode()) {
    case kScreenTypeMatchThree:
      if (auto* match3 = dynamic_cast<ScreenLayeredLevelMatch3*>(level)) match3->SetFinished(1);
      break;
    case kScreenTypeSlidingBlocks:
      if (auto* sliding = dynamic_cast<ScreenLayeredLevelSliding*>(level)) sliding->SetFinished(1);
      break;
    case kScreenTypeGallery:
      if (auto* gallery = dynamic_cast<ScreenLayeredLevelShoot*>(level)) gallery->SetSolved(1);
      break;
    case kScreenTypePictureGrid:
      if (auto* grid = dynamic_cast<ScreenLayeredLevelJigsaw*>(level)) grid->SkipBoard();
      break;
    default:
      break;
  }
}

// Finishes the scene's current mode as if its layers had been found. In a search mode it takes the
// matching layers, updates the parts depending on them and ends the mode. In free mode it serves
// the waiting inventory item and, with Ctrl, follows the single arrow. Other modes are left alone.
void CMurloftWorld::SkipSceneStep(ScreenLayeredLevelKvo* scene) {
  const DWORD mode = scene->GetMode();
  const WORD levelNumber = WORD(m_currentLevel);
  const DWORD layers = scene->GetLayerCount();
  if (mode <= kLastSearchMode) {
    const SearchMode* search = scene->GetSearchMode(INT(mode));
    KvoParam* param = scene->GetCurrentKvoParam();
    if (search && search->ghostsWanted) {
      for (DWORD i = 0; i < layers; ++i) {
        LayerState* layer = scene->GetLayer(i);
        if (IsLive(*layer) && layer->kind == kLayerKindGhost) TakeLayer(layer);
      }
    }
    // Collected parts are noted here and switched on after the loop. If they were switched on
    // inside it, a part that is itself taken later would be switched off again.
    std::vector<bool> collected(layers, false);
    for (DWORD i = 0; i < layers; ++i) {
      LayerState* layer = scene->GetLayer(i);
      if (!IsLive(*layer) || layer->kind != mode) continue;
      TakeLayer(layer);
      if (mode == kModeCollection) {
        for (DWORD t = 0; t < m_tooltipCount; ++t) {
          if (ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(t)))
            tooltip->TogglePart(levelNumber, WORD(i), false);
        }
      }
      if (layer->tooltipRef) GiveToInventory(i);
      const DependencyEntry* entry = param && param->dependencies ? &param->dependencies[i] : nullptr;
      for (DWORD k = 0, n = entry && entry->dependents ? entry->dependentCount : 0; k < n; ++k) {
        // The low 16 bits of the entry are the dependent layer's index.
        const DWORD dependent = entry->dependents[k] & 0xFFFF;
        LayerState* part = scene->GetLayer(dependent);
        if (!part) continue;
        if (part->kind == kCollectionKind) collected[dependent] = true;
        WORD* counter = param && param->dependencyCounts && dependent < layers ? &param->dependencyCounts[dependent] : nullptr;
        // The counter holds how many layers must still be taken before the part is released. With
        // a count of 2, the first taken layer lowers it to 1 and the second to 0, which clears the
        // fade-out. The test for zero keeps the unsigned counter from wrapping.
        if (counter && *counter > 0 && --*counter == 0) part->flags &= ~LAYER_FADE_OUT;
      }
    }
    for (DWORD i = 0; i < layers; ++i) {
      if (!collected[i]) continue;
      for (DWORD t = 0; t < m_tooltipCount; ++t) {
        if (ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(t)))
          tooltip->TogglePart(levelNumber, WORD(i), true);
      }
    }
    const ModeFollowUp followUp = scene->GetModeFollowUp();
    scene->EndMode(0, &followUp);
    // The mode was read at the top, so this still asks about the mode just ended, whatever EndMode
    // made current.
    if (mode == kModeCollection) {
      for (DWORD t = 0; t < m_tooltipCount; ++t) {
        ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(t));
        if (tooltip && !tooltip->IsCompleted()) tooltip->CheckCompletion();
      }
    }
    return;
  }
  if (mode != kLevelModeFree) return;
  LevelParam* param = scene->GetCurrentLevelParam();
  if (param && param->ghostsInFreeMode) {
    for (DWORD i = 0; i < layers; ++i) {
      LayerState* layer = scene->GetLayer(i);
      if (IsLive(*layer) && layer->kind == kLayerKindGhost) TakeLayer(layer);
    }
  }
  // The part the open inventory waits to be used on is taken and handed over.
  if (auto* inventory = dynamic_cast<ScreenLayeredTooltipInventory*>(scene->GetActiveInventory())) {
    // The key holds the level number in the upper 16 bits and the layer index in the lower 16.
    // Level 3 with layer 18 is 0x00030012.
    const DWORD key = inventory->GetSelectedKey();
    LayerState* part =
        key != kNoTooltipText && (key >> 16) == levelNumber ? scene->GetLayer(key & 0xFFFF) : nullptr;
    if (part) {
      TakeLayer(part);
      GiveToInventory(key & 0xFFFF);
    }
    // The selection is cleared even when its key belongs to another level and nothing was taken.
    inventory->ClearSelectedKey();
  }
  if (!KeyHeld(VK_CONTROL)) return;
  INT arrow = -1;
  DWORD arrows = 0;
  for (DWORD i = 0; i < layers; ++i) {
    const LayerState* layer = scene->GetLayer(i);
    if (IsLive(*layer) && layer->kind == kLayerKindArrow) {
      arrow = INT(i);
      ++arrows;
    }
  }
  // With no live arrow there is nowhere to go, and with several the choice would be arbitrary, so
  // just a single one is followed.
  if (arrows != 1) return;
  for (DWORD l = 0; l < scene->GetLinkCount(); ++l) {
    const LevelLink* link = scene->GetLink(l);
    if (link->arrowLayer != DWORD(arrow)) continue;
    // If the link's target cannot be selected, the scene is finished instead.
    if (SelectLevel(INT(link->targetLevel)) < 0) scene->FinishGame();
    return;
  }
}

// Uses the inventory item meant for the given layer of the current level. It succeeds if at least
// one item names the layer as a target, and fails when the layer has no inventory or the inventory
// is locked.
HRESULT CMurloftWorld::GiveToInventory(DWORD layerIndex) {
  ScreenLayeredLevelKvo* scene = CurrentScene();
  const LayerState* layer = scene ? scene->GetLayer(layerIndex) : nullptr;
  if (!layer || !layer->tooltipRef) return RESULT_FAIL;
  // tooltipRef counts from 1 so that 0 can mean no tooltip; a value of 4 means index 3.
  const INT index = INT(layer->tooltipRef) - 1;
  auto* inventory = GetTooltipTypeCode(index) == kScreenTypeTooltipInventory
                        ? dynamic_cast<ScreenLayeredTooltipInventory*>(GetTooltip(index))
                        : nullptr;
  if (!inventory || inventory->IsLocked()) return RESULT_FAIL;
  const WORD levelNumber = WORD(m_currentLevel);
  const DWORD key = (DWORD(levelNumber) << 16) | (layerIndex & 0xFFFF);
  HRESULT result = RESULT_FAIL;
  for (DWORD j = 0; j < inventory->GetLayerCount(); ++j) {
    const LayerState* panelLayer = inventory->GetLayer(j);
    if (!(panelLayer->flags & LAYER_VISIBLE) || panelLayer->kind != kCollectionKind) continue;
    for (DWORD k = 0; k < inventory->GetItemCount(); ++k) {
      const InventoryItem* item = inventory->GetInventoryItem(k);
      if (!item || item->base.layer != j) continue;
      // The search goes on after a match, so each matching target on a visible panel layer
      // triggers its own use.
      for (DWORD target : item->targetKeys) {
        if (target != key) continue;
        inventory->UseItemOn(WORD(j), k, levelNumber, WORD(layerIndex), key);
        result = RESULT_OK;
      }
    }
  }
  return result;
}
