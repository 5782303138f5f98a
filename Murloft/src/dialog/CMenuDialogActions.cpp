// What the dialog box does with the player's input: clicks on its lines, slider drags, typing into
// the entry field and the commits of the entries.
#include <cmath>

#include "C3DContainer.h"
#include "C3DContainerText.h"
#include "CBrightnessManager.h"
#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "CMenuDialog.h"
#include "CStringsManager.h"
#include "GameState.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

// A slider ticks once its value lies more than this far from the value of its last tick: after a
// tick at 0.50, 0.57 stays silent and 0.58 ticks. The stored values start at -1, so the first drag
// to 0 or above ticks at once.
constexpr float kSliderSoundStep = 0.075f;
constexpr WCHAR kMaskCharacter = u'*';
constexpr const WCHAR* kWindowClassName = u"Murloft";
// The play time the second developer name gives its slot: 11 hours, 21 minutes, 1,680 ticks.
constexpr PlayTime kDeveloperPlayTime = {1680.0f, 21, 11};

// The pages of the options: the language list is one of them.
bool IsOptionsKind(INT kind) { return kind == kKindOptions || kind == kKindPlayOptions || kind == kKindLanguages; }

// False when either pointer is null or when a is empty, so a developer name left empty never
// matches, not even an empty entry. Pass the configured name as a.
bool Equal(const WCHAR* a, const WCHAR* b) { return a && b && a[0] && StrCompare(a, b) == RESULT_OK; }

// Leading and trailing blanks removed, in place.
void Trim(WCHAR* text) {
  // Counts the leading blanks, shortens the length past the trailing ones, then moves the rest to
  // the front. "  Bob " gives start 2 and length 4, cut to 3, and ends as "Bob". Text of blanks
  // alone becomes empty.
  size_t start = 0;
  while (text[start] == u' ') ++start;
  size_t length = StrLenW(text + start);
  while (length > 0 && text[start + length - 1] == u' ') --length;
  // Copying upwards is right for this overlap: the source index is never below the target, so no
  // character is overwritten before it is read.
  for (size_t i = 0; i < length; ++i) text[i] = text[start + i];
  text[length] = 0;
}

// One at sign, at least one dot and at least 5 characters.
bool LooksLikeEmail(const WCHAR* text) {
  return StrLenW(text) >= 5 && StrCountChar(text, u'@') == 1 && StrCountChar(text, u'.') >= 1;
}

}  // namespace

// ---- The frame ----

void CMenuDialog::Render() {
  WorldData* wd = m_pWorldData;
  // Taken before the click and the entry are handled, because either can set the step. When
  // CommitEmail moves it from 0 to 1, the comparison at the end fails and the step waits for a
  // later frame.
  const DWORD webStepAtStart = m_webStep;
  MenusManager::Render();
  bool done = false;
  if (wd->buttonsDown[0])
    OnSliderDrag();
  else if (wd->buttonsReleased[0])
    done = OnClick();

  // Looked up after the click, which may have opened another kind; the rule then belongs to the
  // dialog that is open now.
  const EntryRule* rule = FindEntryRule(m_dialogKind);
  if (rule && m_pEntryContainer) {
    const HRESULT typed = EditText(rule->maximumLength, rule->allowed);
    // Only the shown text is masked. m_entryText keeps the typed characters, and the commit below
    // reads those.
    if (m_dialogKind == kKindPassword && wd->lastCharacter) MaskEntry();
    if (typed == RESULT_OK) {
      CommitEntry(m_dialogKind);
      done = true;
    }
  }
  // A step set by this frame's click or entry waits: this frame drew the dialog before it.
  if (m_webStep == webStepAtStart) AdvanceWebStep();
  if (done) ReplaySound();
}

void CMenuDialog::MaskEntry() {
  if (!m_pEntryContainer) return;
  MenuServices services;
  GetServices(&services);
  WCHAR mask[kMenuTextLength];
  const size_t length = StrLenW(m_entryText);
  for (size_t i = 0; i < length; ++i) mask[i] = Symbol(services, kMaskCharacter);
  mask[length] = 0;
  // The capacity handed on below is one less than the array, which keeps a place for the
  // underscore added after the text and its terminator.
  WCHAR shown[2 * kMenuTextLength + 2];
  // A width of 0 means the entry is not wrapped, so the mask is copied as it is.
  const WORD width = m_pEntryContainer->GetValue();
  if (width)
    WrapText(services, mask, shown, sizeof shown / sizeof shown[0] - 1, width, 1);
  else
    StrCopy(shown, sizeof shown / sizeof shown[0] - 1, mask);
  const size_t end = StrLenW(shown);
  shown[end] = Symbol(services, u'_');
  shown[end + 1] = 0;
  m_pEntryContainer->SetText(shown);
}

HRESULT CMenuDialog::BuildDialog(INT kind) {
  // Leaving the options pages commits what was set on them; an accepted account is kept at once.
  const bool commit = (IsOptionsKind(m_dialogKind) && !IsOptionsKind(kind)) || kind == kKindAccountAccepted ||
                      kind == kKindAccountAcceptedAgain;
  m_pendingAction = kActionNone;
  // The build changes m_dialogKind. The test for leaving the options therefore comes before it,
  // and the password test after it. Going from the options to the language list saves nothing, as
  // both are options pages; going from either to the main menu saves.
  const HRESULT r = MenusManager::BuildDialog(kind);
  if (m_dialogKind == kKindPassword) MaskEntry();
  if (commit) SaveOptionsNow();
  return r;
}

void CMenuDialog::SaveOptionsNow() {
  // A failure is the world's to log; the old file stays and the game goes on.
  if (CManagedWorld* managed = Managed()) managed->SaveOptions();
}

bool CMenuDialog::OnClick() {
  WorldData* wd = m_pWorldData;
  if (!m_pDialogContainer) return false;
  // A click counts only when press and release hit the same node. Pressing one line and releasing
  // on another does nothing, nor does a click on the dialog's own background.
  C3DContainer* pressed = m_pDialogContainer->FindAt(wd->pressPosition);
  C3DContainer* current = m_pDialogContainer->FindAt(wd->pointerPosition);
  if (!pressed || pressed != current || pressed == m_pDialogContainer) return false;
  return OnLineClicked(INT(pressed->GetId()), pressed);
}

bool CMenuDialog::OnLineClicked(INT id, C3DContainer* hit) {
  GameState* gs = State();
  CGameWorld* world = World();
  if (!gs) return false;
  // A reported id is a line number combined with bits for the part of the line that was hit; sub 0
  // is the line itself. The two are split here so that one line can have several actions.
  const INT line = id & ~INT(kSubBits);
  const DWORD sub = DWORD(id) & kSubBits;

  if (line >= kLineDefaultName && line < kLineDefaultName + kProfileSlotCount) {
    const BYTE slot = BYTE(line - kLineDefaultName);
    ProfileSlot& s = gs->profileSlots[slot];
    if (sub == 0) {
      // Set before any dialog opens, because the name, restart and erase dialogs act on
      // currentSlot when they are answered.
      gs->currentSlot = slot;
      if (!s.inUse)
        OpenKind(kKindProfileName);
      else if (s.storyFinished)
        OpenKind(kKindRestartStory);
      else
        m_pendingAction = kActionContinueGame;
      return true;
    }
    if (sub == kSubRight) {
      gs->currentSlot = slot;
      OpenKind(kKindProfileName);
      return true;
    }
    if (sub == kSubUpperRight) {
      gs->currentSlot = slot;
      // The erase question opens only from a node coloured plain white. A tinted node just builds
      // the same dialog again. Without a node, the click counts as untinted.
      const bool untinted = !hit || hit->GetColor() == 0xFFFFFFFF;
      OpenKind(untinted ? kKindEraseProfile : m_dialogKind);
      return true;
    }
    return false;
  }
  if (line >= kLineFirstLanguage && line < kLineFirstLanguage + kLanguageCount &&
      (sub == 0 || sub == kSubLeft || sub == kSubRight)) {
    const INT language = line - kLineFirstLanguage;
    CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
    // Choosing the language already in use requests nothing, but still goes back. With no strings
    // manager to ask, the request is made regardless.
    if (world && (!strings || strings->GetLanguage() != language)) world->RequestLanguage(language);
    OnBack();
    return true;
  }
  // Must stay ahead of the test for other sub-parts below, which turns away every id that still
  // has part bits.
  if (id == (kLineAccount | INT(kSubUpperRight))) {
    OpenKind(kKindForgetAccount);
    return true;
  }
  if (sub != 0) return false;

  switch (id) {
    case kLinePlay: {
      // With no slot in use there is nothing to list, so the player goes straight to naming slot
      // 0.
      bool used = false;
      for (const ProfileSlot& s : gs->profileSlots) used = used || s.inUse;
      if (!used) gs->currentSlot = 0;
      OpenKind(used ? kKindProfiles : kKindProfileName);
      return true;
    }
    case kLineExtras:
      if (gs->moreGames)
        OpenKind(kKindExtras);
      else
        m_pendingAction = kActionMoreBonus;
      return true;
    case kLineOnlineScores:
      OpenKind(gs->accountRegistered ? kKindOnlineScores : kKindCreateAccount);
      return true;
    case kLineOptions:
      OpenKind(m_dialogKind == kKindPause ? kKindPlayOptions : kKindOptions);
      return true;
    case kLineMoreGames:
      m_pendingAction = kActionMoreGames;
      return true;
    case kLineQuit:
      OpenKind(kKindLeave);
      return true;
    case kLineMoreBonus:
      m_pendingAction = kActionMoreBonus;
      return true;
    case kLineMainMenu:
      if (world) world->ReturnToMainMenu();
      return true;
    case kLineResume:
      if (world) world->ResumeLevel();
      return true;
    case kLineHelp:
      if (world) world->ShowTutorial(9);
      return true;
    case kLineWebSite:
      if (world) world->OpenUrl(gs->webSiteAddress);
      return true;
    case kLineSendScores:
      OpenKind(kKindSendScores);
      return true;
    case kLineLoginLabel:
    case kLinePasswordLabel:
    case kLineEmailLabel:
      // Clicking the label commits the entry just as finishing the typing does.
      CommitEntry(id == kLineLoginLabel ? kKindLogin : id == kLinePasswordLabel ? kKindPassword : kKindEmail);
      return true;
    case kLineEntry:
      return true;
    case kLineLanguages:
      OpenKind(kKindLanguages);
      return true;
    case kLineCredits:
      m_pendingAction = kActionCredits;
      return true;
    case kLineLegals:
      m_pendingAction = kActionLegals;
      return true;
    case kLineToWindow:
    case kLineToFullScreen:
      // The mode asked for is the opposite of the current one. A negative result ends the game
      // through the quit message.
      if (CManagedWorld* managed = Managed();
          managed && managed->RecreateWindow(kWindowClassName, managed->GetApplicationName(),
                                             m_pWorldData->fullscreen ? 0 : 1, nullptr) < 0)
        PostQuitMessage(0);
      // Building the same kind again refreshes its lines for the new mode. It does not count as
      // leaving the options, so nothing is saved here.
      OpenKind(m_dialogKind);
      return true;
    case kLineNameLabel:
      OpenKind(kKindProfileName);
      return true;
    case kLineYes:
      if (m_dialogKind == kKindLeave) {
        if (world) world->OpenUrlAndQuit();
      } else if (m_dialogKind == kKindEraseProfile) {
        if (world) world->EraseProfileSlot(gs->currentSlot, 1);
        // The erased name is kept out of the options file too.
        SaveOptionsNow();
        OpenKind(kKindProfiles);
      } else if (m_dialogKind == kKindRestartStory || m_dialogKind == kKindUnreadSave) {
        // The remainder keeps the index inside the slot array. The slot is marked as used and
        // unfinished before the new game is requested, for a finished story and for an unread save
        // alike.
        ProfileSlot& s = gs->profileSlots[gs->currentSlot % kProfileSlotCount];
        s.inUse = 1;
        s.storyFinished = 0;
        m_pendingAction = kActionNewGame;
      } else if (m_dialogKind == kKindForgetAccount) {
        gs->accountRegistered = 0;
        gs->login[0] = gs->password[0] = gs->email[0] = 0;
        // Saved after the fields are emptied, so the options file takes over the forgotten
        // account.
        SaveOptionsNow();
        OpenKind(kKindMainMenu);
      }
      return true;
    case kLineNo:
      if (m_dialogKind == kKindLeave && world) world->OpenUrl(u"");
      OnBack();
      return true;
    case kLineScoringYes:
      if (m_dialogKind == kKindCreateAccount) {
        // The login is left as it was. From here the commits lead through login, password and
        // e-mail to the sending dialog.
        gs->password[0] = gs->email[0] = 0;
        OpenKind(kKindLogin);
      } else if (m_dialogKind == kKindSendScores) {
        StartScoreSending();
      }
      return true;
    case kLineScoringNo:
      OnBack();
      return true;
    case kNavigationPrevious:
      OnPrevious();
      return true;
    case kNavigationNextEx:
    case kNavigationNext:
      OnValidate();
      return true;
    case kNavigationCloseEx:
    case kNavigationClose:
      OnBack();
      return true;
    default:
      return false;
  }
}

bool CMenuDialog::OnSliderDrag() {
  WorldData* wd = m_pWorldData;
  CGameWorld* world = World();
  if (!m_pDialogContainer || !world) return false;
  C3DContainer* pressed = m_pDialogContainer->FindAt(wd->pressPosition);
  C3DContainer* current = m_pDialogContainer->FindAt(wd->pointerPosition);
  // Once the pointer leaves the slider on which the button was pressed, the value stays where it
  // was until the pointer returns.
  if (!pressed || pressed != current) return false;
  const INT id = INT(pressed->GetId());
  // Relies on the music, sound and gamma ids following one another: the distance from the music id
  // is the index into the three stored tick values.
  if (id < kLineMusicVolume || id > kLineGamma) return false;
  CManagedWorld* managed = Managed();
  const bool audio = managed && managed->GetAudioEngine() != nullptr;
  float value = 0.0f;
  if (id == kLineMusicVolume) {
    // Without an audio engine the two volume sliders do nothing; gamma below does not depend on
    // it.
    if (!audio) return false;
    value = SliderFromPointer(pressed);
    world->SetMusicVolume(value, 1);
  } else if (id == kLineSoundVolume) {
    if (!audio) return false;
    value = SliderFromPointer(pressed);
    world->SetSoundVolume(value);
  } else {
    value = SliderFromPointer(pressed);
    // The value is scaled to a byte and cut, not rounded: 0.5 gives 127.5 and so 127, and 1.0
    // gives 255.
    if (CBrightnessManager* brightness = managed ? managed->GetBrightnessManager() : nullptr)
      brightness->SetBrightness(WORD(BYTE(int(value * 255.0f))));
  }
  float& memory = m_sliderMemory[id - kLineMusicVolume];
  if (std::fabs(value - memory) > kSliderSoundStep) {
    memory = value;
    ReplaySound();
  }
  return false;
}

// ---- Commits ----

void CMenuDialog::CommitEntry(INT kind) {
  // The commit may open another kind, which rewrites the entry buffer.
  WCHAR text[kMenuTextLength];
  StrCopy(text, kMenuTextLength, m_entryText);
  if (kind == kKindProfileName)
    CommitProfileName(text);
  else if (kind == kKindLogin)
    CommitLogin(text);
  else if (kind == kKindPassword)
    CommitPassword(text);
  else
    CommitEmail(text);
}

void CMenuDialog::CommitProfileName(const WCHAR* entry) {
  GameState* gs = State();
  if (!gs || !entry) return;
  // The remainder keeps the slot number inside the name and slot arrays.
  const BYTE slot = gs->currentSlot % kProfileSlotCount;
  WCHAR text[kMenuTextLength];
  EncodeFromDisplay(entry, text);
  Trim(text);
  // A blank entry keeps the stored name, yet still goes on to the save and the next step below.
  if (text[0]) {
    // The default name is in the strings' coded form; the stored names are plain.
    WCHAR defaultName[kMenuTextLength];
    EncodeFromDisplay(LineText(kLineDefaultName + slot), defaultName);
    // Both texts are in stored form by now, so they compare like with like. An unchanged default
    // name is not stored, and the slot keeps the name it had.
    if (StrCompare(text, defaultName) != RESULT_OK) StrCopy(gs->profileNames[slot], kProfileNameLength, text);
    if (Equal(FirstDeveloperName(), text)) {
      gs->developer = 1;
      gs->noScoring = 1;
      gs->overlay = 1;
    } else if (Equal(SecondDeveloperName(), text)) {
      gs->developer = 1;
      gs->overlay = 1;
      // Marking the slot as used also decides the next step: the profiles dialog opens below
      // instead of a new game starting.
      ProfileSlot& s = gs->profileSlots[slot];
      s.inUse = 1;
      s.storyFinished = 1;
      s.scoreSent = 0;
      s.dateValid = 1;
      s.playTime = kDeveloperPlayTime;
    }
  }
  // The names live in the options file.
  SaveOptionsNow();
  // For a used slot this was a renaming, so the list returns. For an unused one, the name was the
  // first step of a new game.
  if (gs->profileSlots[slot].inUse)
    OpenKind(kKindProfiles);
  else
    m_pendingAction = kActionNewGame;
}

void CMenuDialog::CommitAccountField(const WCHAR* entry, WCHAR* field, size_t length, INT nextKind) {
  if (!entry || !entry[0]) return;
  WCHAR text[kMenuTextLength];
  EncodeFromDisplay(entry, text);
  // The field is filled before the next dialog opens, and the copy is bounded by the field's own
  // length.
  StrCopy(field, length, text);
  OpenKind(nextKind);
}

void CMenuDialog::CommitLogin(const WCHAR* entry) {
  if (GameState* gs = State()) CommitAccountField(entry, gs->login, kLoginLength, kKindPassword);
}

void CMenuDialog::CommitPassword(const WCHAR* entry) {
  // Typed characters are font codes in indexed mode: the password is kept and sent as typed.
  if (GameState* gs = State()) CommitAccountField(entry, gs->password, kPasswordLength, kKindEmail);
}

void CMenuDialog::CommitEmail(const WCHAR* entry) {
  GameState* gs = State();
  if (!gs || !entry || !entry[0]) return;
  WCHAR text[kMenuTextLength];
  EncodeFromDisplay(entry, text);
  // An address that fails the check changes nothing: the dialog stays open for the player to go on
  // typing.
  if (!LooksLikeEmail(text)) return;
  StrCopy(gs->email, kEmailLength, text);
  OpenKind(kKindSendingAccount);
  m_webStep = 1;
}

void CMenuDialog::ShowUnreadFile(INT kind, const WCHAR* path) {
  const WCHAR* name = path ? path : u"";
  // Moves name past each separator of either kind, so it ends after the last one:
  // "data/saves/a.dat" gives "a.dat". A path without separators is kept whole, and a null path
  // gives an empty name.
  for (const WCHAR* c = name; *c; ++c) {
    if (*c == u'/' || *c == u'\\') name = c + 1;
  }
  // Stored before the kind opens, so that the dialog is built with this file's name.
  StrCopy(m_unreadFile, kMenuTextLength, name);
  OpenKind(kind);
}

// ---- Navigation ----

void CMenuDialog::OnDisplayModeChanged() {
  if (m_dialogKind == kKindOptions || m_dialogKind == kKindPlayOptions) OpenKind(m_dialogKind);
}

HRESULT CMenuDialog::OnBack() {
  // The rule and the unsent scores are read before anything is reset, and the new dialog opens
  // last. Unsent finished scores take precedence over the rule's usual next kind.
  const BackRule rule = FindBackRule(m_dialogKind);
  const bool unsent = rule.toUnsentScores && AnyFinishedUnsent();
  if (rule.resetScoring) ResetScoringState();
  if (rule.stopWebStep) m_webStep = 0;
  OpenKind(unsent ? kKindSendScores : rule.next);
  return RESULT_OK;
}

HRESULT CMenuDialog::OnValidate() {
  WCHAR text[kMenuTextLength];
  StrCopy(text, kMenuTextLength, m_entryText);
  // Kinds not listed here ignore the button, and the result is RESULT_OK in every case.
  switch (m_dialogKind) {
    case kKindProfileName:
      CommitProfileName(text);
      break;
    case kKindLogin:
      CommitLogin(text);
      break;
    case kKindPassword:
      CommitPassword(text);
      break;
    case kKindEmail:
      CommitEmail(text);
      break;
    case kKindScoresRefused:
      // The request state is cleared before the main menu opens, so the refused request is over by
      // then.
      ResetScoringState();
      OpenKind(kKindMainMenu);
      break;
    default:
      break;
  }
  return RESULT_OK;
}

HRESULT CMenuDialog::OnPrevious() {
  // Steps back along the account questions, from e-mail to password to login. What was typed in
  // the dialog being left is not committed.
  if (m_dialogKind == kKindPassword)
    OpenKind(kKindLogin);
  else if (m_dialogKind == kKindEmail)
    OpenKind(kKindPassword);
  return RESULT_OK;
}
