// The screen-state machine: the frame's common work, each state's update and drawing, the state
// changes, the main menu's actions and the opening of web pages.
#include <cmath>

#include "CAudioObject.h"
#include "C3DEngine.h"
#include "CBackground.h"
#include "CHint.h"
#include "CMenuDialog.h"
#include "CMoreBonus.h"
#include "CMoreGames.h"
#include "CMurloftWorld.h"
#include "CMusicManager.h"
#include "CParameters.h"
#include "COrvaneFont.h"
#include "CParticules.h"
#include "CPopupText.h"
#include "CScreenLayeredMenu.h"
#include "CScreenLayeredTimer.h"
#include "CScreenshot.h"
#include "CSoundsManager.h"
#include "CStringsManager.h"
#include "CTimerFactor.h"
#include "CToolbar.h"
#include "CTouchScreen.h"
#include "CInertiaPosition.h"
#include "MenusManager.h"
#include "MissingStrings.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PartKinds.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

// Turns settings given in seconds into the ticks that the over-click timer holds: 2 seconds become
// 60 ticks.
constexpr float kTicksPerSecond = 30.0f;
// The main menu's corner buttons: web site, edition, the social pages and the rest of its row.
constexpr DWORD kMainMenuScreenButtons = 997;
constexpr DWORD kCountdownScreenButtons = kShowRetry;
// The pulses, and every other particle kind.
constexpr DWORD kPulseParticles = 4;
// The complement of the pulses: RenderLevelPlay draws the two masks in separate passes, so each
// kind is asked for exactly once.
constexpr DWORD kOtherParticles = ~kPulseParticles;
// Matches the position of the QZ tag in the table below.
constexpr DWORD kSearchModeQuiz = 7;
// The two-letter tags of the part kinds, by search mode.
constexpr const WCHAR* kModeTags[] = {u"XO", u"MU", u"CO", u"BO", u"BT", u"FX", u"AO",
                                      u"QZ", u"GO", u"IT", u"SO", u"BG", u"FG", u"IO"};
constexpr DWORD kModeTagCount = sizeof kModeTags / sizeof kModeTags[0];

bool IsClose(INT button) { return button == kNavigationClose || button == kNavigationCloseEx; }

// The length of a text, counted no further than the limit.
size_t BoundedLength(const WCHAR* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

}  // namespace

// ---- State changes ----

HRESULT CMurloftWorld::GoToState(ScreenState state, bool deferred) {
  WorldData* wd = m_pWorldData;
  const GameState* gs = GetGameState();
  const bool controlHeld = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // In developer mode a held Control key turns a deferred change into an immediate one and so
  // skips the cross-fade.
  const bool immediate = !deferred || (gs && gs->developer && controlHeld);
  if (m_drawing && immediate) {
    m_drawn.change = true;
    m_drawn.state = state;
  } else if (m_drawing) {
    m_drawn.pending = state;
  } else if (m_afterDrawing && immediate) {
    m_changeAfterDrawing = true;
    m_stateAfterDrawing = state;
  } else if (immediate) {
    m_previousState = m_screenState;
    m_screenState = state;
  } else {
    m_pendingState = state;
  }
  // The busy marks belong to the state being left; a stale one would keep OfferTextOrTutorial from
  // offering anything.
  m_levelBusy = 0;
  m_tooltipsBusy = 0;
  // The press that changed the state is not seen again by the next one.
  wd->buttonsPressed[0] = 0;
  wd->buttonsReleased[0] = 0;
  return RESULT_OK;
}

void CMurloftWorld::ApplyPendingState() {
  m_previousState = m_screenState;
  m_screenState = m_pendingState;
  m_pendingState = kNoPendingState;
}

// A request found while drawing is newer than the waiting one, so it is returned first.
ScreenState CMurloftWorld::GetPendingState() const {
  return m_drawn.pending != kNoPendingState ? m_drawn.pending : m_pendingState;
}

// Predicts the state that follows the current frame without changing anything. Its order mirrors
// EnterDrawnFrame, where a pending state is applied last and so overrides the immediate changes.
ScreenState CMurloftWorld::StateAfterFrame() const {
  const ScreenState pending = GetPendingState();
  if (pending != kNoPendingState) return pending;
  if (m_drawn.change) return m_drawn.state;
  return m_changeAfterDrawing ? m_stateAfterDrawing : m_screenState;
}

// Carries out what the last drawn frame asked for, before the next update looks at the state. The
// order is the change held back before drawing, then the one found while drawing, then the noted
// work, and last the pending state. Without a drawn frame in between it does nothing.
void CMurloftWorld::EnterDrawnFrame() {
  if (!m_frameDrawn) return;
  m_frameDrawn = false;
  // The state that was on screen is kept because the work below must know which page it was found
  // on, and m_screenState may change first.
  const ScreenState drawn = m_screenState;
  // The finds are moved out and the member reset before the work runs, so that requests made by
  // the work do not mix with those being handled.
  const DrawnFinds found = std::move(m_drawn);
  m_drawn = DrawnFinds();
  if (m_changeAfterDrawing) {
    m_changeAfterDrawing = false;
    m_previousState = m_screenState;
    m_screenState = m_stateAfterDrawing;
  }
  if (found.change) {
    m_previousState = m_screenState;
    m_screenState = found.state;
  }
  if (found.pending != kNoPendingState) m_pendingState = found.pending;
  // A level is entered in the state that shows it: the camera it resets reads that state.
  DoDrawnWork(found.work, found.address, drawn);
  // A change the work asks for is captured at the end of the next frame's drawing.
  if (m_frameCaptured && m_pendingState != kNoPendingState) ApplyPendingState();
  m_frameCaptured = false;
}

// Does the work that must not happen in the middle of drawing, because it unloads or replaces
// things the frame still shows. Several bits may be set together; they are handled in the order
// written here. The drawn argument is the state in which the frame was drawn, not the current one.
void CMurloftWorld::DoDrawnWork(DWORD work, const std::u16string& address, ScreenState drawn) {
  GameState* gs = GetGameState();
  if (work & kWorkEnterLevel) {
    RaiseWorldEvent(kWorldEventLoadStart);
    EnterLevel(m_nextLevel);
    RaiseWorldEvent(kWorldEventLoadEnd);
    // The timer starts afresh, so that the time spent loading does not count as one long frame.
    RestartFrameTimer();
  }
  if (work & kWorkCloseMorePage) {
    ReplayDialogClick();
    if (drawn == ScreenState::kMoreGames) {
      CloseMoreGames();
    } else {
      CloseMoreBonus();
    }
    if (m_pMenuDialog) m_pMenuDialog->BuildDialog(kKindMainMenu);
  }
  if (work & kWorkCloseCredits) {
    ReplayDialogClick();
    if (m_pMenuDialog) m_pMenuDialog->UnloadCreditsLogos();
    m_pCreditsText.reset();
  }
  // The address is opened before the page it was found on is cleared.
  if (work & kWorkOpenAddress) {
    if (drawn == ScreenState::kMenu) ReplayDialogClick();
    if (gs && gs->links) OpenUrl(address.c_str());
  }
  if (work & kWorkCloseLegals) {
    ReplayDialogClick();
    ClearLegals();
  }
  if (work & kWorkNewGame) StartNewGame();
  if (work & kWorkContinueGame) ContinueGame();
  if (work & kWorkTimeOut) {
    ReplayDialogClick();
    OnTimeOut();
  }
}

void CMurloftWorld::ShowMainMenu() {
  if (m_pMenuDialog) m_pMenuDialog->BuildDialog(kKindMainMenu);
  GoToState(ScreenState::kMainMenu, true);
}

void CMurloftWorld::ShowSolvedDialog() { GoToState(ScreenState::kSolvedDialog, true); }

void CMurloftWorld::ResumeLevel() { GoToState(ScreenState::kLevelPlay, true); }

void CMurloftWorld::PauseGame() {
  if (m_pMenuDialog) m_pMenuDialog->BuildDialog(kKindPause);
  GoToState(ScreenState::kPause, true);
}

void CMurloftWorld::ShowMoreBonus() { GoToState(ScreenState::kOpenMoreBonus, true); }

void CMurloftWorld::RequestLanguage(INT language) {
  m_askedLanguage = language;
  GoToState(ScreenState::kLanguage, true);
}

// Saves before the level is given up. A bonus replay passes through SaveGameProgress without a
// write, and its level is unloaded and forgotten so that it is not taken for the story's current
// level.
void CMurloftWorld::ReturnToMainMenu() {
  GameState* gs = GetGameState();
  if (gs->gameMode != kGameModeNone && CurrentSlot()->inUse) SaveGameProgress(gs->currentSlot);
  if (gs->gameMode == kGameModeBonusReplay) {
    UnloadModels(GetLevel(m_currentLevel));
    m_currentLevel = kNoLevel;
  }
  ShowMainMenu();
}

// A null item or one without text leaves the objective as it is; an item marked repeat clears it.
// The toolbar's buttons are refreshed in each case.
void CMurloftWorld::SetObjectiveText(const TextItem* item) {
  if (item) {
    if (item->repeat) {
      m_objectiveText = kNoText;
    } else if (item->value != kNoText) {
      m_objectiveText = item->value;
    }
  }
  if (m_pToolbar) m_pToolbar->UpdateButtons();
}

void CMurloftWorld::ShowObjectivePopup() {
  if (m_pObjectivePopup) {
    m_pObjectivePopup->Clear();
    m_pObjectivePopup->SetText(m_objectiveText, StringOrMissing(m_objectiveText));
    m_pObjectivePopup->ShowNextPage(true);
  }
  GoToState(ScreenState::kObjective, true);
}

// From the pause menu the change is immediate, so the pause dialog is not captured; from other
// states it is deferred. That matters because the tutorial draws the last capture behind its
// pages.
HRESULT CMurloftWorld::ShowTutorial(DWORD page) {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  if (!level) return -1;
  level->OpenTutorialPages(CurrentSlot()->tutorialFlags, page);
  return GoToState(ScreenState::kTutorial, m_screenState != ScreenState::kPause);
}

void CMurloftWorld::UpdateTooltips() {
  // Closed panels go under the open ones.
  for (int pass = 0; pass < 2; ++pass) {
    for (DWORD i = 0; i < m_tooltipCount; ++i) {
      ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
      if (tooltip && (tooltip->GetState() == kTooltipClosed) == (pass == 1)) tooltip->Render();
    }
  }
}

// Works in two steps. A call with an address keeps it and shows the leave dialog; a later call
// with null opens the kept address and clears it, so it opens once. An empty address only clears
// what was kept.
void CMurloftWorld::OpenUrl(const WCHAR* address) {
  GameState* gs = GetGameState();
  if (!address) {
    if (!gs->keptAddress[0]) return;
    ShellOpenUrl(gs->keptAddress, 0, m_pWorldData);
    gs->keptAddress[0] = 0;
    return;
  }
  // A link longer than the kept address would open another page than the one shown.
  if (BoundedLength(address, kGameTextLength) >= size_t(kGameTextLength)) {
    LogMessage(m_pWorldData->logPath, 1, u"# CMurloftWorld::OpenUrl refused! the address is too long !!!\n");
    gs->keptAddress[0] = 0;
    return;
  }
  StrCopy(gs->keptAddress, kGameTextLength, address);
  if (!address[0]) return;
  if (m_pMenuDialog) m_pMenuDialog->BuildDialog(kKindLeave);
  GoToState(ScreenState::kMenu, true);
}

// For links found while drawing: the address is copied into m_drawn, since OpenUrl runs later from
// DoDrawnWork. The pointer must not be null. An over-long address is still passed on, so that
// OpenUrl can refuse and log it.
void CMurloftWorld::OpenUrlAfterDrawing(const WCHAR* address) {
  const size_t length = BoundedLength(address, kGameTextLength);
  m_drawn.work |= kWorkOpenAddress;
  m_drawn.address.assign(address, length);
  // An address OpenUrl takes leads to the leave-the-game dialog, which fades in over this frame.
  if (GetGameState()->links && length > 0 && length < size_t(kGameTextLength)) GoToState(ScreenState::kMenu, true);
}

// The null argument opens the address kept by an earlier OpenUrl; the quit message follows even if
// none was kept.
void CMurloftWorld::OpenUrlAndQuit() {
  OpenUrl(nullptr);
  PostQuitMessage(0);
}

// ---- Helpers of the states ----

INT CMurloftWorld::GetPressedButton() {
  return m_pMenuDialog ? m_pMenuDialog->GetPressedButton() : kNoButtonPressed;
}

bool CMurloftWorld::IsCrossFading() const { return m_pScreenshot && m_pScreenshot->GetAlpha() != 0.0f; }

// An out-of-range slot number falls back to slot 0, so the returned pointer always lies inside the
// slot array.
ProfileSlot* CMurloftWorld::CurrentSlot() const {
  GameState* gs = GetGameState();
  return &gs->profileSlots[gs->currentSlot < kProfileSlotCount ? gs->currentSlot : 0];
}

bool CMurloftWorld::HasSeenTutorial(INT context) const {
  // A context beyond the slot's flags has no pages to show.
  if (context < 0 || context >= kTutorialFlagCount) return true;
  return CurrentSlot()->tutorialFlags[context] != 0;
}

void CMurloftWorld::MarkTutorialSeen(INT context, BYTE seen) {
  if (context >= 0 && context < kTutorialFlagCount) CurrentSlot()->tutorialFlags[context] = seen;
}

// Never returns null: no table, an index out of range or an empty entry in the table all give
// kMissingString, so popups can use the result directly.
const WCHAR* CMurloftWorld::StringOrMissing(INT index) const {
  if (!m_pStrings || index < 0 || DWORD(index) >= m_pStrings->GetStringCount()) return kMissingString;
  const WCHAR* text = m_pStrings->GetString(DWORD(index));
  return text ? text : kMissingString;
}

void CMurloftWorld::RestartFrameTimer() {
  if (m_pTimerFactor) m_pTimerFactor->Start();
}

void CMurloftWorld::RaiseWorldEvent(DWORD event) {
  if (m_worldEvent) m_worldEvent(event, m_pWorldData->window);
}

void CMurloftWorld::UnloadModels(ScreenLayeredBase* screen) {
  if (screen && screen->IsModelLoaded()) screen->UnloadReleaseModel();
}

// Maps the pointer to -1..1 on each axis, with the sign turned round: at a width of 1000, x = 250
// gives (0.25 - 0.5) * -2 = 0.5 and the centre gives 0. A zero size is replaced by 1 to avoid a
// division by zero.
void CMurloftWorld::ViewOffsetFromPointer(bool intoMenu) {
  const WorldData* wd = m_pWorldData;
  const float w = wd->virtualWidth ? float(wd->virtualWidth) : 1.0f;
  const float h = wd->virtualHeight ? float(wd->virtualHeight) : 1.0f;
  const Vector3 offset = {(wd->pointerPosition[0] / w - 0.5f) * -2.0f, (wd->pointerPosition[1] / h - 0.5f) * -2.0f,
                          0.0f};
  SetViewOffset(&offset);
  if (!intoMenu || !m_pActiveMenu) return;
  // The target is taken from the stored offset, not from the local one, so the shift ends where
  // the menu state will draw the scene.
  const float* v = GetGameState()->viewOffset;
  m_pActiveMenu->SetShiftTarget(Vector3{v[0], v[1], v[2]});
}

void CMurloftWorld::FadeForNewMusic(const WCHAR* music, BYTE emptyMeansDefault, bool soundVolume) {
  if (!m_pAudioEngine) return;
  // The old music fades out with the cross-fade, and the sounds with it.
  if (m_pMusic && m_pMusic->IsNewMusic(music, emptyMeansDefault)) m_pMusic->SetFadeDirection(kMusicFadeOut);
  if (soundVolume && m_pSounds && m_pScreenshot) m_pSounds->ApplyVolume(m_pSounds->GetVolume() * m_pScreenshot->GetAlpha());
}

// Returns true when the state may move on: the popup reports a button other than none, or there is
// no popup to wait for. The buttons are shown and updated first, because GetPressedButton reads
// their result for this frame.
bool CMurloftWorld::AdvancePopup(CPopupText* popup) {
  if (m_pMenuDialog) {
    m_pMenuDialog->HideButtons();
    m_pMenuDialog->ShowButtons(popup && popup->HasPreviousPage(), true, false, false);
    m_pMenuDialog->UpdateButtons();
  }
  return !popup || popup->Advance(GetPressedButton(), 0.0f, true) != kNoButtonPressed;
}

// ---- The frame ----

HRESULT CMurloftWorld::Update() {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  if (!gs) return CManagedWorld::Update();
  EnterDrawnFrame();
  if (!wd->focused) {
    // Pauses only on the first unfocused frame. Without the mark, a level that was resumed while
    // still unfocused would be paused again at once.
    if (!m_focusLossSeen && m_screenState == ScreenState::kLevelPlay) PauseGame();
    m_focusLossSeen = true;
    // The driver has advanced the timer; a fade in progress still runs to its end. The frame is
    // drawn all the same.
    if (!IsCrossFading()) {
      PrepareDrawing();
      return RESULT_OK;
    }
  } else {
    m_focusLossSeen = false;
  }
  CManagedWorld::Update();

  UpdateCamera();

  if (m_pScreenshot) m_pScreenshot->Update();
  if (m_pTouchScreen) m_pTouchScreen->Update();
  if (m_pAudioEngine && m_pMusic && m_pScreenshot) {
    CAudioObject* music = m_pMusic->GetMusic();
    // Music that has not begun to play is still stepped while fading in; otherwise it could never
    // start to rise.
    if ((music && music->IsPlaying()) || m_pMusic->GetFadeDirection() == kMusicFadeIn)
      m_pMusic->Fade(m_pScreenshot->GetFadeSpeed());
  }

  UpdateState();

  // The comparison relies on the enum's order: the states from kLevelLoading to kObjective already
  // belong to loading or showing a level's texts, and must not start the loading again. A pending
  // change or a running cross-fade goes first, and the request waits in m_nextLevel.
  if (m_nextLevel != kNoLevel && m_pendingState == kNoPendingState &&
      (m_screenState < ScreenState::kLevelLoading || m_screenState > ScreenState::kObjective) && !IsCrossFading()) {
    if (m_pBackground) m_pBackground->RandomizeLoading();
    GoToState(ScreenState::kLevelLoading, true);
  }
  PrepareDrawing();
  return RESULT_OK;
}

// Runs the steps that must be done once before a frame is drawn, such as loading a page or
// choosing a scene. Doing them here lets Render be called twice for one update without loading
// twice. Render clears m_stepAwaitsDrawing.
void CMurloftWorld::PrepareDrawing() {
  // Once for each frame drawn: a frame may go undrawn.
  if (m_stepAwaitsDrawing) return;
  switch (m_screenState) {
    case ScreenState::kFirstLogo:
    case ScreenState::kSecondLogo:
    case ScreenState::kThirdLogo:
    case ScreenState::kLastLogo:
      ShowLogoOfState();
      break;
    case ScreenState::kChooseMenu:
      ChooseMenuScene();
      break;
    case ScreenState::kLanguage:
      ReloadLanguage();
      break;
    case ScreenState::kOpenMoreGames:
    case ScreenState::kOpenMoreBonus:
      OpenMorePage();
      break;
    case ScreenState::kOpenCredits:
    case ScreenState::kOpenLegals:
      OpenTextPage(m_screenState);
      break;
    case ScreenState::kOutroSetUp:
      SetUpOutro();
      break;
    case ScreenState::kLevelLoading:
      PrepareLevelLoading();
      break;
    case ScreenState::kWaitingFadeIn:
    case ScreenState::kWaitingEnter:
      // Both states keep the popup moving without a button, so the reader cannot dismiss the text
      // before the level has been entered.
      if (m_pWaitingPopup) m_pWaitingPopup->Advance(kNoButtonPressed, 0.0f, true);
      break;
    case ScreenState::kLevelPlay:
      // After the level switch: a text shown replaces the loading asked.
      OfferTextOrTutorial();
      break;
    default:
      break;
  }
}

void CMurloftWorld::UpdateState() {
  switch (GroupOf(m_screenState)) {
    case StateGroup::kLogos:
      UpdateLogos();
      break;
    case StateGroup::kMenus:
      UpdateMenus();
      break;
    case StateGroup::kPages:
      UpdateTextPages(m_screenState);
      break;
    case StateGroup::kLevel:
      UpdateLevelStates();
      break;
    case StateGroup::kOutro:
      UpdateOutro();
      break;
    case StateGroup::kNone:
      break;
  }
}

// Decides where the intro goes next. Without a background there is nothing to time, so each logo
// is left at once.
void CMurloftWorld::UpdateLogos() {
  const ScreenState state = m_screenState;
  if (state == ScreenState::kLastLogo) {
    if (!m_pBackground || m_pBackground->IsLogoTimeOver()) GoToState(ScreenState::kMainMenu, true);
    return;
  }
  GameState* gs = GetGameState();
  // The next logo that has a name of its own, else the main menu.
  ScreenState next = ScreenState::kMainMenu;
  // Runs backwards, so the last assignment is the nearest logo that has a name. From logo index 0,
  // with names at 2 and 3 only, next becomes 3 and then 2, and index 1 is passed over.
  for (INT logo = LogoIndex(ScreenState::kLastLogo); logo > LogoIndex(state); --logo) {
    if (gs->introLogoNames[logo][0] != 0) next = LogoState(logo);
  }
  // Logo 1 shows the second splash screen even without a name of its own.
  if (state == ScreenState::kFirstLogo && m_pBackground && m_pBackground->IsSplashPresent(2))
    next = ScreenState::kSecondLogo;
  if (!m_pBackground || m_pBackground->UpdateLogoTimer() == 1) GoToState(next, true);
}

void CMurloftWorld::ShowLogoOfState() {
  CBackground* bg = m_pBackground;
  if (!bg || !IsLogoState(m_screenState)) return;
  const INT logo = LogoIndex(m_screenState);
  INT splash = 0;
  // Only the first two logos have a splash picture; 0 means none.
  if (logo == 0 && bg->IsSplashPresent(1)) splash = 1;
  if (logo == 1 && bg->IsSplashPresent(2)) splash = 2;
  // The timer restarts only when ShowLogo succeeds, so the loading of the picture does not eat
  // into the time it is shown.
  if (bg->ShowLogo(logo, splash) >= 0) RestartFrameTimer();
}

void CMurloftWorld::UpdateMenus() {
  switch (m_screenState) {
    case ScreenState::kMainMenu:
      FadeForNewMusic(u"", 1, true);
      break;
    case ScreenState::kMenuShift:
      // The change is immediate because the shift ends in the view that the menu draws; no
      // cross-fade is needed.
      if (!m_pActiveMenu || m_pActiveMenu->AdvanceFast() == 1) GoToState(ScreenState::kMenu, false);
      break;
    case ScreenState::kMenu:
      ViewOffsetFromPointer(false);
      break;
    case ScreenState::kLanguage:
      FadeForNewMusic(u"", 1, false);
      break;
    case ScreenState::kMoreGames:
      ViewOffsetFromPointer(false);
      if (m_pMoreGames) m_pMoreGames->Update();
      break;
    case ScreenState::kMoreBonus:
      ViewOffsetFromPointer(false);
      if (m_pMoreBonus) m_pMoreBonus->Update();
      break;
    default:
      break;
  }
}

void CMurloftWorld::ChooseMenuScene() {
  const ChangesAfterDrawing after(this);
  GameState* gs = GetGameState();
  if (m_pBackground) m_pBackground->ReleaseLogo();
  RaiseWorldEvent(kWorldEventLoadStart);
  // One slot with a valid date is enough for the outro scene behind the menu; otherwise the intro
  // scene is used.
  bool dated = false;
  for (const ProfileSlot& slot : gs->profileSlots) dated = dated || slot.dateValid;
  m_pActiveMenu = dated ? ActivateOutroMenu() : ActivateIntroMenu();
  RaiseWorldEvent(kWorldEventLoadEnd);
  GoToState(ScreenState::kMenuShift, true);
  RestartFrameTimer();
}

void CMurloftWorld::ReloadLanguage() {
  // The reload stalls the program, so it waits until the fade is over and the loading screen
  // stands fully visible. The method is tried again on each new frame until then.
  if (IsCrossFading()) return;
  const ChangesAfterDrawing after(this);
  if (OnRawLanguage(m_askedLanguage) < 0 && m_pStrings) {
    // The language is not there after all: the one in effect comes back whole.
    if (m_askedLanguage >= 0 && m_askedLanguage < kNoLanguage) m_pStrings->SetAvailable(m_askedLanguage, 0);
    OnRawLanguage(m_pStrings->GetLanguage());
  }
  if (m_pStrings) m_askedLanguage = m_pStrings->GetLanguage();
  // Goes back to the state that asked for the language. This relies on no other change having been
  // applied since, because m_previousState remembers one step only.
  GoToState(m_previousState, true);
}

void CMurloftWorld::OpenMorePage() {
  if (IsCrossFading()) return;
  const ChangesAfterDrawing after(this);
  const bool games = m_screenState == ScreenState::kOpenMoreGames;
  GoToState(games ? ScreenState::kMoreGames : ScreenState::kMoreBonus, true);
  RaiseWorldEvent(kWorldEventLoadStart);
  const INT language = m_pStrings ? m_pStrings->GetLanguage() : 0;
  // A page missing in the player's language is tried once more with language 0; the || stops at
  // the first that opens.
  const bool opened = games ? (OpenMoreGames(language) >= 0 || OpenMoreGames(0) >= 0)
                            : (OpenMoreBonus(language) >= 0 || OpenMoreBonus(0) >= 0);
  // Replaces the request made above, since both land in the same waiting place. The player stays
  // in the menu instead of reaching an empty page.
  if (!opened) GoToState(ScreenState::kMenu, true);
  RaiseWorldEvent(kWorldEventLoadEnd);
}

void CMurloftWorld::UpdateOutro() {
  GameState* gs = GetGameState();
  switch (m_screenState) {
    case ScreenState::kStoryEnd:
      FadeForNewMusic(u"", 1, true);
      break;
    case ScreenState::kEndText:
      if (AdvancePopup(m_pInGamePopup)) {
        m_inGameText = kNoText;
        ViewOffsetFromPointer(true);
        GoToState(ScreenState::kOutroZoom, true);
      }
      break;
    case ScreenState::kOutroZoom:
      // The test for the fade stands first, so the zoom does not advance until the cross-fade has
      // ended. A missing scene counts as finished.
      if (!IsCrossFading() && (!m_pActiveMenu || m_pActiveMenu->AdvanceSlow() == 1)) {
        ViewOffsetFromPointer(true);
        GoToState(ScreenState::kOutroShift, false);
      }
      break;
    case ScreenState::kOutroShift:
      if (!m_pActiveMenu || m_pActiveMenu->AdvanceFast() == 1) GoToState(ScreenState::kOutro, false);
      break;
    case ScreenState::kOutro: {
      ViewOffsetFromPointer(false);
      if (m_pMenuDialog) m_pMenuDialog->UpdateButtons();
      if (!IsClose(GetPressedButton())) break;
      ReplayDialogClick();
      // Chooses what follows the outro. Without a network, or with scoring off, it is the plain
      // main menu. A registered player with unsent scores gets the send dialog, one whose scores
      // are sent gets the main menu, and an unregistered player is offered an account.
      if (!m_pNetworkEngine || !gs->webScoring || gs->noScoring) {
        ShowMainMenu();
      } else if (gs->accountRegistered) {
        if (CurrentSlot()->scoreSent) {
          ShowMainMenu();
        } else {
          if (m_pMenuDialog) m_pMenuDialog->BuildDialog(kKindSendScores);
          GoToState(ScreenState::kMainMenu, true);
        }
      } else {
        if (m_pMenuDialog) m_pMenuDialog->BuildDialog(kKindCreateAccount);
        GoToState(ScreenState::kMainMenu, true);
      }
      break;
    }
    default:
      break;
  }
}

// Loads the outro scene while the loading screen is up. A popup that still has text leads to
// kEndText and a cross-fade; otherwise the zoom starts directly.
void CMurloftWorld::SetUpOutro() {
  const ChangesAfterDrawing after(this);
  RaiseWorldEvent(kWorldEventLoadStart);
  m_pActiveMenu = ActivateOutroMenu();
  RaiseWorldEvent(kWorldEventLoadEnd);
  // The set-up frame draws the scene's zoom-out before either state follows.
  if (m_pInGamePopup && !m_pInGamePopup->IsIdle()) {
    GoToState(ScreenState::kEndText, true);
  } else {
    ViewOffsetFromPointer(true);
    GoToState(ScreenState::kOutroZoom, false);
  }
  RestartFrameTimer();
}

void CMurloftWorld::UpdateLevelStates() {
  GameState* gs = GetGameState();
  switch (m_screenState) {
    case ScreenState::kLevelLoading: {
      ScreenLayeredLevelBase* next = GetLevel(m_nextLevel);
      // An asked param of -1 means none was asked, and the level's current one is used.
      // PrepareLevelLoading makes the same choice, so the music belongs to the param that will be
      // entered.
      LevelParam* param = next ? next->GetLevelParam(m_askedParam != -1 ? DWORD(m_askedParam) : next->GetCurrentParam())
                               : nullptr;
      WCHAR music[kLevelNameBytes] = {};
      if (param) {
        // Widens byte by byte. The cast to BYTE keeps values from 0x80 up from being
        // sign-extended, and the loop stops one short so that the last unit stays zero.
        for (size_t i = 0; i + 1 < kLevelNameBytes && param->musicFile[i]; ++i)
          music[i] = WCHAR(BYTE(param->musicFile[i]));
      }
      if (param) FadeForNewMusic(music, 1, true);
      break;
    }
    case ScreenState::kWaiting:
      // AdvancePopup is on the left, so the buttons are updated on every frame, even while the
      // fade still holds the state.
      if (AdvancePopup(m_pWaitingPopup) && !IsCrossFading()) {
        m_waitingText = kNoText;
        GoToState(ScreenState::kLevelPlay, true);
      }
      AccumulatePlayTime(gs->currentSlot);
      break;
    case ScreenState::kInGameText:
      if (AdvancePopup(m_pInGamePopup)) {
        m_inGameText = kNoText;
        GoToState(ScreenState::kLevelPlay, true);
      }
      AccumulatePlayTime(gs->currentSlot);
      break;
    case ScreenState::kObjective:
      if (AdvancePopup(m_pObjectivePopup)) GoToState(ScreenState::kLevelPlay, true);
      AccumulatePlayTime(gs->currentSlot);
      break;
    case ScreenState::kLevelPlay:
      UpdateLevelPlay();
      AccumulatePlayTime(gs->currentSlot);
      break;
    case ScreenState::kSolvedDialog:
      if (m_pMenuDialog) {
        m_pMenuDialog->HideButtons();
        m_pMenuDialog->ShowButtons(false, true, false, false);
        m_pMenuDialog->UpdateButtons();
      }
      if (GetPressedButton() == kNavigationNext) {
        ReplayDialogClick();
        GoToState(ScreenState::kLevelPlay, true);
      }
      break;
    case ScreenState::kPenalty:
      // The penalty counts down by the frame's step. When it falls below zero, play resumes with
      // one miss already counted and a fresh over-click window, for example 1.5 seconds * 30 = 45
      // ticks.
      m_penaltyRemaining -= float(m_pWorldData->frameFactor);
      if (m_penaltyRemaining < 0.0f) {
        m_missCount = 1;
        m_penaltyRemaining = 0.0f;
        m_overClickTimer = gs->overClickWindow * kTicksPerSecond;
        GoToState(ScreenState::kLevelPlay, true);
      }
      AccumulatePlayTime(gs->currentSlot);
      break;
    case ScreenState::kTutorial:
      UpdateTutorial();
      break;
    default:
      break;
  }
}

// The popup turns its own text pages first, and what it returns, not the raw button, moves the
// level's tutorial pages. Stepping past either end of those pages closes the tutorial just as the
// close button does.
void CMurloftWorld::UpdateTutorial() {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  const bool previous =
      (m_pTutorialPopup && m_pTutorialPopup->HasPreviousPage()) || (level && level->HasPrevTutorialPage());
  if (m_pMenuDialog) {
    m_pMenuDialog->HideButtons();
    m_pMenuDialog->ShowButtons(previous, level && level->HasNextTutorialPage(), true, true);
    m_pMenuDialog->UpdateButtons();
  }
  const INT event = GetPressedButton();
  const INT result = m_pTutorialPopup ? m_pTutorialPopup->Advance(event, 0.0f, true) : event;
  bool ended = false;
  if (result == kNavigationPrevious) {
    ended = !level || level->PrevTutorialPage() < 0;
  } else if (result == kNavigationNext || result == kNavigationNextEx) {
    ended = !level || level->NextTutorialPage() < 0;
  } else if (IsClose(result)) {
    ended = true;
  }
  if (ended) {
    // Marked only when the tutorial has ended, so one that is left in another way is offered again
    // by OfferTextOrTutorial.
    if (level) MarkTutorialSeen(level->GetTutorialContext(), 1);
    GoToState(ScreenState::kLevelPlay, true);
  }
}

// Updates the level and what lies over it, and records in m_levelBusy and m_tooltipsBusy whether
// something is still moving. OfferTextOrTutorial reads both later in the same update and offers
// nothing while one is set.
void CMurloftWorld::UpdateLevelPlay() {
  m_tooltipsBusy = 0;
  for (DWORD i = 0; i < m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = GetTooltip(INT(i));
    // Every tooltip must be animated, so the loop does not stop at the first busy one; the last
    // non-zero result is kept.
    const INT result = tooltip ? tooltip->Animate() : 0;
    if (result) m_tooltipsBusy = result;
  }
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  if (!level) return;
  m_levelBusy = level->UpdateGame();
  level->Update();
  level->UpdateAmbientSounds();
  if (m_pParticules) m_pParticules->Update();
  level->UpdateStarFade();
  // While a popup text waits in the level, the toolbar and the hint stand still, so the hint's
  // timer does not run behind the text.
  if (level->PeekPopupText() == kNoText) {
    if (m_pToolbar) m_pToolbar->Update();
    if (m_pHint) {
      m_pHint->UpdateSprite();
      if (!level->IsHintTimerPaused()) m_pHint->UpdateTimer();
    }
  }
  if (m_pCountdown && (m_pCountdown->GetState() == kTimerShown || m_pCountdown->GetState() == kTimerFadingIn)) {
    // Running out and the retry button both end in OnTimeOut. The button takes the way through
    // kWorkTimeOut because it is found while drawing.
    if (m_pCountdown->UpdateCountdown() == kTimerRanOut) OnTimeOut();
  }
}

// True when drawing over the whole virtual screen leaves no window pixel bare. For example, 1024 *
// 1.25 = 1280 fills a window 1280 wide, while 1024 * 1.249 is cut to 1278 and does not. A wrong
// true would let old pixels show, as the frame may then go uncleared.
bool CMurloftWorld::VirtualScreenFillsWindow() const {
  const WorldData* wd = m_pWorldData;
  // The viewport the world sets at load spans the virtual screen scaled to the window, cut to whole
  // pixels; a resize sets it to the whole window.
  return wd->screenOrientation == 1 && wd->realWidth > 0 && wd->realHeight > 0 &&
         std::floor(float(wd->virtualWidth) * wd->scaleX) >= float(wd->realWidth) &&
         std::floor(float(wd->virtualHeight) * wd->scaleY) >= float(wd->realHeight);
}

bool CMurloftWorld::ScreenshotCovers() const {
  return m_pScreenshot && m_pScreenshot->GetMesh() && CBackground::IsOpaquePicture(m_pScreenshot->GetTexture());
}

// Tells how the frame may begin without a wasted clear: covered when the first draw hides every
// pixel, black when an opaque black backdrop comes next, and cleared otherwise. It must stay in
// step with the Render methods: a state whose first draw changes there has to change here too.
CMurloftWorld::FrameOpening CMurloftWorld::OpeningOfState() const {
  if (!VirtualScreenFillsWindow()) return FrameOpening::kCleared;
  CBackground* bg = m_pBackground;
  const bool black = bg && bg->IsBlackOpaque();
  // The state's first draw: the screenshot at full alpha, then (for some) the black backdrop.
  bool screenshotFirst = false, blackNext = false;
  switch (m_screenState) {
    case ScreenState::kMainMenu:
    case ScreenState::kChooseMenu:
    case ScreenState::kLanguage:
    case ScreenState::kStoryEnd:
    case ScreenState::kOutroSetUp:
    case ScreenState::kSolvedDialog:
    case ScreenState::kPause:
      screenshotFirst = blackNext = true;
      break;
    case ScreenState::kLevelLoading:
    case ScreenState::kEnterWithoutText:
      screenshotFirst = true;
      // Only a loading without an asked param draws the black loading screen; with one, the
      // screenshot stays in view.
      blackNext = m_askedParam == -1;
      break;
    case ScreenState::kPenalty:
      screenshotFirst = true;
      break;
    case ScreenState::kEndText:
    case ScreenState::kInGameText:
      // Without the popup the state draws no backdrop, so the frame needs an ordinary clear.
      screenshotFirst = blackNext = m_pInGamePopup != nullptr;
      break;
    case ScreenState::kObjective:
      screenshotFirst = blackNext = m_pObjectivePopup != nullptr;
      break;
    case ScreenState::kTutorial:
      screenshotFirst = blackNext = m_pTutorialPopup != nullptr;
      break;
    case ScreenState::kWaitingFadeIn:
    case ScreenState::kWaitingEnter:
    case ScreenState::kWaiting:
      screenshotFirst = m_pWaitingPopup && !(bg && bg->HasExtraBackgroundName());
      break;
    default:
      break;
  }
  // Black is tested first because it hides the screenshot as well, so neither of the two has to be
  // drawn.
  if (blackNext && black) return FrameOpening::kBlack;
  if (screenshotFirst && ScreenshotCovers()) return FrameOpening::kCovered;
  return FrameOpening::kCleared;
}

// Returns true only when the frame was cleared to black. Render keeps that in m_frameBlack, and
// the backdrop methods then skip their own black.
bool CMurloftWorld::OpenFrame() {
  WorldData* wd = m_pWorldData;
  C3DEngine* engine = Get3DEngine();
  if (!wd->sceneLeftUncleared || !engine) return false;
  // The game's meshes never test depth or stencil: its frames clear neither.
  switch (OpeningOfState()) {
    case FrameOpening::kCovered:
      return false;
    case FrameOpening::kBlack: {
      // The clear colour is borrowed for this one clear and put back, since it belongs to the
      // whole world.
      const DWORD color = wd->clearColor;
      wd->clearColor = 0xFF000000;
      engine->Clear(TRUE, FALSE, FALSE);
      wd->clearColor = color;
      return true;
    }
    case FrameOpening::kCleared:
      break;
  }
  engine->Clear(TRUE, FALSE, FALSE);
  return false;
}

// Draws the current state and notes what the drawing asks for. While m_drawing is set GoToState
// changes nothing at once, so the frame stays in one state from start to end. The noted requests
// are carried out by EnterDrawnFrame at the next update.
void CMurloftWorld::Render() {
  WorldData* wd = m_pWorldData;
  if (!GetGameState()) {
    if (wd->sceneLeftUncleared && Get3DEngine()) Get3DEngine()->Clear(TRUE, FALSE, FALSE);
    CManagedWorld::Render();
    return;
  }
  // Drawn again before the world moved on: this drawing finds its own changes.
  if (m_frameDrawn) m_drawn = DrawnFinds();
  m_drawing = true;
  m_frameBlack = OpenFrame();
  RenderState();
  // A pending change is the moment to capture: the picture holds the old state, and
  // EnterDrawnFrame applies the change only if this was done. The touch screen and developer
  // overlay are drawn later, so they stay out of the capture.
  m_frameCaptured = GetPendingState() != kNoPendingState;
  if (m_frameCaptured) {
    if (m_pScreenshot) m_pScreenshot->Capture(0, 0, 0, 0);
  } else if (m_pScreenshot) {
    // Drawn over the new state, the old capture gives the cross-fade as its alpha goes down.
    m_pScreenshot->Render();
  }
  if (m_pTouchScreen) m_pTouchScreen->Render();
  if (StateAfterFrame() == ScreenState::kOutroSetUp) {
    // The end text shows at once over the loading screen.
    if (m_pScreenshot) m_pScreenshot->SetAlpha(0.0f);
    if (m_pInGamePopup) {
      m_pInGamePopup->RenderHighlight(true, true, false);
      m_pInGamePopup->Render();
    }
    if (m_pMenuDialog) m_pMenuDialog->RenderButtons();
  }
  if (!wd->focused && m_pBackground) {
    m_pBackground->RenderFade(255);
    // A second opaque black over the first changes no pixel.
    if (!m_pBackground->IsBlackOpaque()) m_pBackground->RenderFade(255);
  }
  RenderDeveloperOverlay();
  CManagedWorld::Render();
  m_drawing = false;
  m_frameDrawn = true;
  m_stepAwaitsDrawing = false;
}

// What an opaque black or abuse colour drawn over the whole screen hides is not drawn; a black the
// frame was cleared to is not drawn again.
bool CMurloftWorld::BlackHides() const { return m_pBackground && m_pBackground->IsBlackOpaque(); }

void CMurloftWorld::DrawScreenshot() {
  if (m_pScreenshot) m_pScreenshot->DrawWithAlpha(255);
}

void CMurloftWorld::DrawScreenshotUnderBlack() {
  if (!BlackHides()) DrawScreenshot();
}

// Draws the backdrop of the dialogs and texts by the cheapest way that gives the same picture:
// nothing on a black frame, one fade if it is opaque, the held picture if its key matches, and
// otherwise capture and fades. A secondFade of 0 means a single fade.
void CMurloftWorld::DrawDimmedScreenshot(BYTE secondFade) {
  CBackground* bg = m_pBackground;
  if (m_frameBlack) return;
  if (BlackHides()) {
    bg->RenderFade(255);
    return;
  }
  // The key names the fades drawn over the capture.
  const DWORD key = 0x100 | secondFade;
  if (m_pScreenshot && m_pScreenshot->DrawHeld(key)) return;
  DrawScreenshot();
  if (!bg) return;
  bg->RenderFade(255);
  if (secondFade) bg->RenderFade(secondFade);
  // Only the capture and its fades are in the frame yet when the capture covers every pixel.
  if (m_pScreenshot && ScreenshotCovers() && VirtualScreenFillsWindow()) m_pScreenshot->Hold(key);
}

void CMurloftWorld::DrawLoadingScreen() {
  if (!m_pBackground) return;
  // The frame is black already, so only the loading picture is drawn over it.
  if (m_frameBlack) {
    m_pBackground->Render(false, true, false, false);
  } else {
    m_pBackground->RenderLoadingScreen();
  }
}

void CMurloftWorld::RenderDialogButtons() {
  if (m_pMenuDialog) m_pMenuDialog->RenderButtons();
}

void CMurloftWorld::RenderInGameText() {
  if (m_pInGamePopup) {
    DrawDimmedScreenshot(0);
    m_pInGamePopup->RenderHighlight(false, false, false);
    m_pInGamePopup->Render();
  }
  RenderDialogButtons();
}

void CMurloftWorld::RenderState() {
  switch (GroupOf(m_screenState)) {
    case StateGroup::kLogos:
      RenderLogos();
      break;
    case StateGroup::kMenus:
      RenderMenus();
      break;
    case StateGroup::kPages:
      RenderTextPages(m_screenState);
      break;
    case StateGroup::kLevel:
      RenderLevelStates();
      break;
    case StateGroup::kOutro:
      RenderOutro();
      break;
    case StateGroup::kNone:
      break;
  }
}

void CMurloftWorld::RenderLogos() {
  if (m_pBackground) m_pBackground->RenderLogo();
}

void CMurloftWorld::RenderMenus() {
  CBackground* bg = m_pBackground;
  switch (m_screenState) {
    case ScreenState::kMainMenu:
      DrawScreenshotUnderBlack();
      DrawLoadingScreen();
      // The scene is chosen only after the fade, so the loading screen is fully visible while
      // ChooseMenuScene loads. The same pattern leads from kStoryEnd to kOutroSetUp.
      if (!IsCrossFading()) GoToState(ScreenState::kChooseMenu, false);
      break;
    case ScreenState::kChooseMenu:
      DrawScreenshotUnderBlack();
      DrawLoadingScreen();
      break;
    case ScreenState::kMenuShift:
      if (m_pActiveMenu) m_pActiveMenu->RenderShifted();
      break;
    case ScreenState::kMenu:
      RenderMainMenu();
      break;
    case ScreenState::kLanguage:
      DrawScreenshotUnderBlack();
      DrawLoadingScreen();
      break;
    case ScreenState::kOpenMoreGames:
    case ScreenState::kOpenMoreBonus:
      if (m_pActiveMenu) m_pActiveMenu->RenderAtCamera(true, true);
      if (bg) bg->Render(false, true, false, false);
      break;
    case ScreenState::kMoreGames:
    case ScreenState::kMoreBonus: {
      const bool games = m_screenState == ScreenState::kMoreGames;
      if (m_pActiveMenu) m_pActiveMenu->RenderAtCamera(true, true);
      if (games && m_pMoreGames) m_pMoreGames->Render();
      if (!games && m_pMoreBonus) m_pMoreBonus->Render();
      // A press during the cross-fade is ignored, because the old picture still lies over the
      // page.
      if (!IsClose(GetPressedButton()) || IsCrossFading()) break;
      // The page drawn is captured before it closes.
      m_drawn.work |= kWorkCloseMorePage;
      GoToState(ScreenState::kMenu, true);
      break;
    }
    default:
      break;
  }
}

void CMurloftWorld::RenderOutro() {
  switch (m_screenState) {
    case ScreenState::kStoryEnd:
      DrawScreenshotUnderBlack();
      DrawLoadingScreen();
      if (!IsCrossFading()) GoToState(ScreenState::kOutroSetUp, false);
      break;
    case ScreenState::kOutroSetUp:
      DrawScreenshotUnderBlack();
      DrawLoadingScreen();
      if (m_pActiveMenu) m_pActiveMenu->RenderZoomOut();
      break;
    case ScreenState::kEndText:
      RenderInGameText();
      break;
    case ScreenState::kOutroZoom:
      if (m_pActiveMenu) m_pActiveMenu->RenderZoomOut();
      break;
    case ScreenState::kOutroShift:
      if (m_pActiveMenu) m_pActiveMenu->RenderShifted();
      break;
    case ScreenState::kOutro:
      if (m_pActiveMenu) m_pActiveMenu->RenderAtCamera(false, false);
      if (m_pMenuDialog) {
        // Shows the close button that UpdateOutro looks for on its next run.
        m_pMenuDialog->HideButtons();
        m_pMenuDialog->ShowButtons(false, false, true, false);
        m_pMenuDialog->UpdateButtons();
        m_pMenuDialog->RenderButtons();
      }
      break;
    default:
      break;
  }
}

void CMurloftWorld::RenderLevelStates() {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  CBackground* bg = m_pBackground;
  switch (m_screenState) {
    case ScreenState::kLevelLoading:
      RenderLevelLoading();
      break;
    case ScreenState::kWaitingFadeIn:
    case ScreenState::kWaitingEnter:
      if (m_pWaitingPopup) {
        m_pWaitingPopup->RenderHighlight(true, false, true);
        m_pWaitingPopup->Render();
      }
      if (bg) bg->Render(true, false, false, false);
      // The text must be fully faded in before the long load begins. The extra kWaitingEnter frame
      // is drawn without the fade, and only then does the level load behind it.
      if (m_screenState == ScreenState::kWaitingFadeIn) {
        if (!IsCrossFading()) GoToState(ScreenState::kWaitingEnter, false);
        break;
      }
      GoToState(ScreenState::kWaiting, false);
      // The state changes to kWaiting first and the level is entered afterwards, both in
      // EnterDrawnFrame.
      m_drawn.work |= kWorkEnterLevel;
      break;
    case ScreenState::kWaiting:
      if (m_pWaitingPopup) {
        m_pWaitingPopup->RenderHighlight(true, false, true);
        m_pWaitingPopup->Render();
      }
      RenderDialogButtons();
      if (GetPendingState() != kNoPendingState) RestartFrameTimer();
      break;
    case ScreenState::kEnterWithoutText:
      // Without an asked param the loading screen is kept up during the load; with one, only the
      // last capture is, so changing a param inside a level shows no loading screen.
      if (m_askedParam == -1) {
        DrawScreenshotUnderBlack();
        if (bg) bg->Render(false, true, !m_frameBlack, false);
      } else {
        DrawScreenshot();
      }
      GoToState(ScreenState::kLevelPlay, false);
      m_drawn.work |= kWorkEnterLevel;
      break;
    case ScreenState::kInGameText:
      RenderInGameText();
      break;
    case ScreenState::kObjective:
      if (m_pObjectivePopup) {
        DrawDimmedScreenshot(0);
        m_pObjectivePopup->RenderHighlight(false, false, false);
        m_pObjectivePopup->Render();
      }
      RenderDialogButtons();
      break;
    case ScreenState::kLevelPlay:
      RenderLevelPlay();
      break;
    case ScreenState::kSolvedDialog:
      DrawDimmedScreenshot(0);
      if (level) level->RenderSolvedOverlay();
      RenderDialogButtons();
      break;
    case ScreenState::kPenalty:
      // An opaque abuse colour hides the screenshot, so it is then left out.
      if (!(bg && bg->IsAbuseOpaque())) DrawScreenshot();
      if (bg) bg->RenderAbuse();
      break;
    case ScreenState::kPause:
      // Darkened twice, the second time at 128, so that the menu stands out from the level behind
      // it.
      DrawDimmedScreenshot(128);
      if (m_pMenuDialog) {
        m_pMenuDialog->Update();
        m_pMenuDialog->Render();
        if (m_pMenuDialog->GetPendingAction() == kActionMoreBonus) ShowMoreBonus();
      }
      break;
    case ScreenState::kTutorial:
      if (m_pTutorialPopup) {
        DrawDimmedScreenshot(0);
        m_pTutorialPopup->RenderHighlight(false, false, false);
      }
      if (level) level->RenderTutorialPage();
      RenderDialogButtons();
      break;
    default:
      break;
  }
}

// Draws the scene, the corner buttons and the dialog, and turns what was clicked into a request.
// New game and continue are noted as work, because starting a game during drawing would replace
// what is being drawn.
void CMurloftWorld::RenderMainMenu() {
  GameState* gs = GetGameState();
  CMenuDialog* dialog = m_pMenuDialog;
  if (m_pActiveMenu) m_pActiveMenu->RenderAtCamera(true, dialog && dialog->GetDialogKind() != kKindMainMenu);
  if (!dialog) return;
  dialog->HideScreenButtons();
  dialog->ShowMenuScreenButtons(kMainMenuScreenButtons);
  dialog->UpdateScreenButtons();
  const INT button = dialog->GetClickedScreenButton();
  dialog->RenderScreenButtons();
  dialog->Update();
  dialog->Render();
  // A dialog action returns before the corner buttons are looked at, so one frame never starts
  // both a page change and a web link.
  switch (dialog->GetPendingAction()) {
    case kActionMoreGames:
      GoToState(ScreenState::kOpenMoreGames, true);
      return;
    case kActionNewGame:
      m_drawn.work |= kWorkNewGame;
      return;
    case kActionContinueGame:
      m_drawn.work |= kWorkContinueGame;
      return;
    case kActionMoreBonus:
      ShowMoreBonus();
      return;
    case kActionCredits:
      GoToState(ScreenState::kOpenCredits, true);
      return;
    case kActionLegals:
      GoToState(ScreenState::kOpenLegals, true);
      return;
    default:
      break;
  }
  const WCHAR* address = nullptr;
  if (button == kScreenCollection) address = gs->webSiteAddress;
  if (button == kScreenFirstSocial) address = gs->firstSocialPage;
  if (button == kScreenSecondSocial) address = gs->secondSocialPage;
  if (address) OpenUrlAfterDrawing(address);
}

void CMurloftWorld::RenderLevelLoading() {
  // Without an asked param the loading screen's black comes over the screenshot in every case.
  const bool loading = m_askedParam == -1;
  if (m_pScreenshot && !(loading && m_pBackground && m_pBackground->IsBlackOpaque())) m_pScreenshot->DrawWithAlpha(255);
  if (loading) DrawLoadingScreen();
}

// Runs once the loading screen is up, and chooses between a waiting text and entering the level
// directly. With an asked param there is no loading screen to wait for, so the fade does not hold
// it back.
void CMurloftWorld::PrepareLevelLoading() {
  if (IsCrossFading() && m_askedParam == -1) return;
  const ChangesAfterDrawing after(this);
  ScreenLayeredLevelBase* current = GetLevel(m_currentLevel);
  // The level being left is reset, and so is the same level when another param is asked for.
  // Reloading a level without an asked param keeps it as it is.
  if (current && (m_nextLevel != m_currentLevel || m_askedParam != -1)) current->ResetParam();
  ScreenLayeredLevelBase* next = GetLevel(m_nextLevel);
  LevelParam* record =
      next ? next->GetLevelParam(m_askedParam != -1 ? DWORD(m_askedParam) : next->GetCurrentParam()) : nullptr;
  if (PrepareWaitingText() >= 0) {
    if (record && record->waitingBackground[0] && m_pBackground) {
      WCHAR name[kLevelNameBytes] = {};
      for (size_t i = 0; i + 1 < kLevelNameBytes && record->waitingBackground[i]; ++i)
        name[i] = WCHAR(BYTE(record->waitingBackground[i]));
      // The state's background is loaded before the change to kWaitingFadeIn, so the first frame
      // of the text can already show it.
      m_pBackground->Load_ExtraBackground(name);
    }
    GoToState(ScreenState::kWaitingFadeIn, true);
  } else {
    // Immediate, because the loading picture stays the same and there is nothing to fade between.
    GoToState(ScreenState::kEnterWithoutText, false);
  }
}

// The order of the calls is the order of the layers: the level, its star and pulses, the
// countdown, the hint, the toolbar and tooltips, and the other particles last. A hint sprite is
// drawn once, before or after the bars, depending on IsSpriteOnTop.
void CMurloftWorld::RenderLevelPlay() {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  if (m_pMenuDialog) m_pMenuDialog->HideScreenButtons();
  if (!level) return;
  level->Render();
  level->RenderStar(-1, false, 0.0f);
  if (m_pParticules) m_pParticules->RenderKinds(kPulseParticles);

  if (m_pCountdown && (m_pCountdown->GetState() == kTimerShown || m_pCountdown->GetState() == kTimerFadingIn)) {
    m_pCountdown->RenderCountdown();
    INT button = kNoScreenButton;
    if (m_pMenuDialog) {
      // The retry button is shown only while time is left, so it cannot be pressed once the
      // countdown itself calls OnTimeOut.
      if (m_pCountdown->GetRemainingTicks() > 0.0f) m_pMenuDialog->ShowMenuScreenButtons(kCountdownScreenButtons);
      m_pMenuDialog->UpdateScreenButtons();
      button = m_pMenuDialog->GetClickedScreenButton();
      m_pMenuDialog->RenderScreenButtons();
    }
    m_pCountdown->RenderText();
    if (button == kScreenRetry) m_drawn.work |= kWorkTimeOut;
  }
  if (m_pHint && !m_pHint->IsSpriteOnTop()) m_pHint->RenderSprite();
  if (m_pToolbar && !level->IsToolbarSuppressed()) {
    if (GetSceneViewFlag()) m_pToolbar->RenderSwitch();
    m_pToolbar->RenderBackground();
    m_pToolbar->RenderItems();
    m_pToolbar->RenderFrame();
  }
  if (!level->IsMenubarSuppressed()) {
    if (m_pToolbar) m_pToolbar->RenderTexts();
    if (m_pHint) m_pHint->RenderTimer(0.0f);
    UpdateTooltips();
  }
  if (m_pHint && m_pHint->IsSpriteOnTop()) m_pHint->RenderSprite();
  if (m_pParticules) m_pParticules->RenderKinds(kOtherParticles);

  // The type code is tested before the mode, since the number 7 means the quiz only in a scene
  // level.
  const bool quiz = GetLevelTypeCode(m_currentLevel) == kScreenTypeScene && level->GetMode() == kSearchModeQuiz;
  if (!quiz) return;
  // The flag was set by OfferTextOrTutorial before this drawing. When the quiz may not run, the
  // view is covered instead.
  if (m_quizMayRun && !IsCrossFading()) {
    RunSceneQuiz(m_currentLevel);
  } else if (m_pBackground) {
    m_pBackground->RenderFade(255);
  }
}

// Shows the next waiting text, or else an unseen tutorial, once nothing in the level is moving.
// Each early return before the text is shown leaves the quiz stopped.
void CMurloftWorld::OfferTextOrTutorial() {
  const ChangesAfterDrawing after(this);
  m_quizMayRun = false;
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  if (!level || m_levelBusy || m_tooltipsBusy || m_pendingState == ScreenState::kTutorial) return;
  m_previousState = ScreenState::kDeveloperReload;
  if (ShowNextInGameText(ScreenState::kInGameText) >= 0) return;
  // The quiz is drawn unless a change waits; the tutorial offered now shows over it.
  m_quizMayRun = m_pendingState == kNoPendingState;
  // A bonus replay, or a level without its menu bar, offers no tutorial, but the quiz may still
  // run.
  if (GetGameState()->gameMode == kGameModeBonusReplay || level->IsMenubarSuppressed()) return;
  const INT context = level->GetTutorialContext();
  if (!HasSeenTutorial(context)) ShowTutorial(DWORD(context));
}

// Drawn only when the next frame will be in level play too, so the lines do not flash up in a
// frame that leads elsewhere.
void CMurloftWorld::RenderDeveloperOverlay() {
  const GameState* gs = GetGameState();
  if (!gs->developer || !gs->overlay || StateAfterFrame() != ScreenState::kLevelPlay || !m_pFont) return;
  const WorldData* wd = m_pWorldData;
  const float* size = CManagedWorld::GetGameTextSize();
  auto kind = [this](INT index, ScreenLayeredLevelBase* level) -> const WCHAR* {
    switch (GetLevelTypeCode(index)) {
      case kScreenTypePictureGrid:
        return u" - JIGSAW";
      case kScreenTypeGallery:
        return u" - SHOOT";
      case kScreenTypeSlidingBlocks:
        return u" - SLIDING";
      case kScreenTypeMatchThree:
        return u" - MATCH3";
      default:
        return index == m_currentLevel && GetSceneViewFlag() && level ? u" - Kvo*" : u" - Kvo";
    }
  };
  // The text is decoded in place for an indexed font, so the buffer must be writable and is
  // formatted anew for each line.
  auto print = [this, size](WCHAR* text, float x, float y) {
    if (m_fontType == kFontTypeIndexed && m_pStrings) m_pStrings->DecodeSymbols(text);
    const Vector3 at = {x, y, 0.0f};
    m_pFont->Print(text, &at, 0, 0xFFFFFFFF, size[0], size[1], nullptr, nullptr, 0);
  };
  WCHAR line[128];
  if (gs->allLevels) {
    // Rounds up, so three columns hold all levels: 10 levels give (10 + 2) / 3 = 4 rows. Index 5
    // then stands in column 1, row 1, at 0.38 of the width.
    const DWORD third = (m_levelCount + 2) / 3;
    for (DWORD i = 0; i < m_levelCount; ++i) {
      ScreenLayeredLevelBase* level = GetLevel(INT(i));
      if (!level) continue;
      const DWORD column = third ? i / third : 0;
      const float x = (0.08f + 0.3f * float(column)) * float(wd->virtualWidth);
      const float y = float(i - column * third) * size[1] * 0.77f;
      FormatString(line, 128, INT(i) == m_currentLevel ? u"* lvl %d - param %d/%d%s" : u"lvl %d - param %d/%d%s",
                   int(i + 1), int(level->GetCurrentParam() + 1), int(level->GetParamCount()),
                   kind(INT(i), level));
      print(line, x, y);
    }
    return;
  }
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  if (!level) return;
  if (GetLevelTypeCode(m_currentLevel) == kScreenTypeScene) {
    const DWORD mode = level->GetMode();
    // The numbers shown start at 1, while the indexes start at 0. A mode beyond the tag table is
    // printed as two dashes.
    FormatString(line, 128, u"lvl %d - param %d - %s", int(m_currentLevel + 1), int(level->GetCurrentParam() + 1),
                 mode < kModeTagCount ? kModeTags[mode] : u"--");
  } else {
    FormatString(line, 128, u"lvl %d - param %d%s", int(m_currentLevel + 1), int(level->GetCurrentParam() + 1),
                 kind(m_currentLevel, level));
  }
  print(line, 0.0f, 0.0f);
}

// ---- Neutral until the camera, the pointer, the pages and the scene give them their bodies ----

// ---- The find-the-objects scene's part of the flow ----

namespace {

// The type code guards the static_cast, which checks nothing itself. Null and other level types
// give null, so callers need only one test.
ScreenLayeredLevelKvo* SceneOf(ScreenLayeredLevelBase* level) {
  return level && level->GetTypeCode() == kScreenTypeScene ? static_cast<ScreenLayeredLevelKvo*>(level) : nullptr;
}

}  // namespace

HRESULT CMurloftWorld::RestartSceneMode(INT level) {
  ScreenLayeredLevelKvo* scene = SceneOf(GetLevel(level));
  if (!scene) return RESULT_FAIL;
  // Copied before EndMode runs, so the follow-up stays the same while the scene ends its mode.
  const ModeFollowUp followUp = scene->GetModeFollowUp();
  return scene->EndMode(1, &followUp);
}

HRESULT CMurloftWorld::RunSceneQuiz(INT level) {
  ScreenLayeredLevelKvo* scene = SceneOf(GetLevel(level));
  return scene ? scene->RunQuiz() : RESULT_FAIL;
}

// Walks the modes each param can reach, beginning with its startMode, and sets their extra seconds
// and the param's zoom from the settings. Modes outside the chain keep their values, as do levels
// that are not scenes.
void CMurloftWorld::ApplyTimeAttack() {
  CParameters* settings = GetExternalParameters();
  if (!settings) return;
  for (DWORD l = 0; l < m_levelCount; ++l) {
    ScreenLayeredLevelKvo* scene = SceneOf(GetLevel(INT(l)));
    if (!scene) continue;
    for (DWORD p = 0; p < scene->GetParamCount(); ++p) {
      KvoParam* param = scene->GetKvoParam(p);
      if (!param) continue;
      // A chain that comes back to a mode already set ends there.
      bool seen[kSearchModeCount] = {};
      for (INT mode = param->startMode; mode >= 0 && mode < kSearchModeCount && !seen[mode];
           mode = param->modes[mode].nextMode) {
        seen[mode] = true;
        WCHAR tag[4] = {};
        // At most three units are copied, so the fourth stays zero as the terminator.
        for (int i = 0; i < 3 && PartKindTag(DWORD(mode))[i]; ++i) tag[i] = WCHAR(PartKindTag(DWORD(mode))[i]);
        WCHAR key[64];
        // Levels and params are numbered from 1 in the settings: level index 2 with param index 0
        // reads a key that begins with LEVEL_3_PARAM_1.
        FormatString(key, 64, u"LEVEL_%d_PARAM_%d_EXTRA_SECONDS_ON_%s", INT(l) + 1, INT(p) + 1, tag);
        param->modes[mode].extraSeconds = settings->GetInt(u"TIME_ATTACK", key, -1);
      }
      // A param without a valid start mode has no chain to follow, and its zoom is left alone too.
      if (param->startMode >= 0 && param->startMode < kSearchModeCount) {
        WCHAR key[64];
        FormatString(key, 64, u"LEVEL_%d_PARAM_%d_EXTRA_ZOOM", INT(l) + 1, INT(p) + 1);
        param->extraZoom = settings->GetFloat(u"ZOOM_RATIO", key, 0.0f);
      }
    }
  }
}
