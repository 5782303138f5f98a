// The lines of the dialog kinds, their texts and the layout hooks the dialog base calls.
#include <algorithm>
#include <cmath>

#include "C3DContainerObject.h"
#include "CBrightnessManager.h"
#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "CMenuDialog.h"
#include "CMusicManager.h"
#include "COrvaneFont.h"
#include "CSoundsManager.h"
#include "CStringsManager.h"
#include "GameState.h"
#include "MissingStrings.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PlayTimes.h"
#include "WorldData.h"

namespace {

// Turns the current dialog kind into a list of menu lines and answers what the menu base asks
// about a line: its text, width, mode, slider value and pictures. BuildButtonList walks the
// kKindLines table, copies descriptors into m_lines and adjusts their flags, state and eventId
// from the game state. The text and picture methods take such a record and read those fields back,
// so the profile slots, which share two descriptors, are told apart by eventId. Pictures are
// chosen as quad numbers of the mesh in m_pItemsMesh.
constexpr WCHAR kBlank = u' ';
constexpr WCHAR kLineFeed = 10;
// Frames of the button mesh that the sub-buttons and navigation buttons draw.
constexpr INT kFrameNavClose = 1;
constexpr INT kFrameNavNext = 2;
constexpr INT kFrameNavPrevious = 3;
constexpr INT kFrameProfileRename = 4;
// The quad numbers follow the order of the WriteQuad calls in BuildDialogMesh, so both must change
// together. Quads 37 and 39 show cells 10 and 15 of a 4 x 4 atlas, which lie in the lower right
// quarter of the navigation texture, the quarter that quads 1 to 3 do not use.
constexpr INT kFrameUpperLeftCorner = 37;
constexpr INT kFrameUpperRightCorner = 39;
// Widest-character placeholders: the maximum length and the cursor.
constexpr UINT kShortPlaceholder = 13;
constexpr UINT kEmailPlaceholder = 33;

// kLineEntry counts as a label too, so the entry gets the same width and mode as the label lines.
bool IsEntryLabel(INT id) {
  return id == kLineLoginLabel || id == kLinePasswordLabel || id == kLineEmailLabel || id == kLineEntry ||
         id == kLineNameLabel;
}

// An eventId of -1 means the record has no event id of its own, and its line id stands in.
INT EventId(const MenuButton* record) { return record->eventId == -1 ? record->id : record->eventId; }

// The lines of a text of two or more lines centred against each other at the menu text size.
void CentreLines(const MenuServices& services, WCHAR blank, WCHAR* text, size_t capacity) {
  // Without a font there is nothing to measure with, so the text keeps its lines unpadded.
  if (!services.font) return;
  services.font->PadLines(text, capacity, services.menuFontSize[0], services.menuFontSize[1], blank, kLineFeed);
}

}  // namespace

// ---- Lines of the kinds ----

const MenuButton* CMenuDialog::BuildButtonList(UINT* count) {
  // The list lives in the member array m_lines, so the next call overwrites the records an earlier
  // one handed out.
  m_lineCount = 0;
  const GameState* gs = State();
  CGameWorld* world = World();
  CManagedWorld* managed = Managed();
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  const bool network = managed && managed->GetNetworkEngine();
  const INT platform = managed ? managed->GetPlatformIndex() : -1;
  // Copies the descriptor, so changes made to the line below do not reach kDialogDescriptors. A
  // line out of range or a full array gives null, which is why the cases test the pointer before
  // writing through it.
  auto add = [this](INT line) -> DialogButtonDesc* {
    if (line < 0 || UINT(line) >= kDialogLineCount || m_lineCount >= kDialogLineCount) return nullptr;
    m_lines[m_lineCount] = kDialogDescriptors[line];
    return &m_lines[m_lineCount++];
  };

  // Rows are taken in table order, which becomes the order of the lines. Without a game state the
  // loop does not run and the list stays empty, so the cases can use gs unchecked.
  for (UINT i = 0; gs && i < kKindLineCount; ++i) {
    const KindLine& row = kKindLines[i];
    if (row.kind != m_dialogKind) continue;
    DialogButtonDesc* line = nullptr;
    switch (row.rule) {
      case LineRule::kAlways:
        add(row.line);
        break;
      case LineRule::kOnlineScores:
        if (gs->webScoring && network && (line = add(row.line)) && gs->accountRegistered)
          line->flags = kSubUpperLeft | HitBox(kSubUpperLeft);
        break;
      case LineRule::kExtras:
        // Without miniGames the line is left out; with it the line is present, but disabled until
        // a slot is dated or developer or moreGames is set.
        if (gs->miniGames && (line = add(row.line)) && !(AnySlotDated() || gs->developer || gs->moreGames))
          line->state = kMenuDisabled;
        break;
      case LineRule::kMoreGamesElse:
        if (!gs->miniGames && gs->moreGames) add(row.line);
        break;
      case LineRule::kQuit:
        if (platform == 0 || platform == 1) add(row.line);
        break;
      case LineRule::kBonusReplay:
        if (gs->gameMode == kGameModeBonusReplay) add(row.line);
        break;
      case LineRule::kMoreGames:
        if (gs->moreGames) add(row.line);
        break;
      case LineRule::kMoreBonus:
        if ((line = add(row.line)) && !(AnySlotDated() || gs->developer)) line->state = kMenuDisabled;
        break;
      case LineRule::kFullScreen:
        if (m_pWorldData->fullscreen) add(row.line);
        break;
      case LineRule::kWindowed:
        if (!m_pWorldData->fullscreen) add(row.line);
        break;
      case LineRule::kManyLanguages:
        if (strings && strings->GetAvailableCount() > 1) add(row.line);
        break;
      case LineRule::kLegals:
        if (gs->legalPage) add(row.line);
        break;
      case LineRule::kAccount:
        if ((line = add(row.line)) && gs->accountRegistered)
          line->flags = kSubUpperRight | HitBox(kSubUpperRight);
        break;
      case LineRule::kLinks:
        if (gs->links) add(row.line);
        break;
      case LineRule::kSendScores:
        // The line stays in the list and is merely disabled when there is no network engine, no
        // scoring client or no finished story with an unsent score.
        if ((line = add(row.line)) && !(network && world->GetWebScoring() && AnyFinishedUnsent()))
          line->state = kMenuDisabled;
        break;
      case LineRule::kProfileSlots:
        for (INT slot = 0; slot < kProfileSlotCount; ++slot) {
          const ProfileSlot& s = gs->profileSlots[slot];
          if (!(line = add(s.inUse ? kLineUsedSlot : kLineFreeSlot))) break;
          // Slots in the same state share one descriptor, so eventId carries the slot number: slot
          // 2 gets kLineDefaultName + 2. GetButtonText and GetButtonTexture work the slot out from
          // it again.
          line->eventId = kLineDefaultName + slot;
          line->flags = kSubLeft | HitBox(kSubLeft);
          if (s.inUse) line->flags |= kSubRight | HitBox(kSubRight) | kSubUpperRight | HitBox(kSubUpperRight);
          // This corner gets no HitBox bit, unlike the other sub-buttons set here.
          if (s.storyFinished) line->flags |= kSubUpperLeft;
        }
        break;
      case LineRule::kLanguageLines: {
        // The side flips only after a line was really added, so skipped languages leave no gap:
        // with languages 0, 2 and 3 available the flags go left, right, left.
        bool left = true;
        for (INT language = 0; strings && language < kLanguageCount; ++language) {
          if (!strings->IsAvailable(language) || !(line = add(row.line + language))) continue;
          line->flags = left ? kSubLeft | HitBox(kSubLeft) : kSubRight | HitBox(kSubRight);
          if (language != strings->GetLanguage()) line->state = kMenuDimmed;
          left = !left;
        }
        break;
      }
    }
  }
  *count = m_lineCount;
  // An empty list is reported as null, with the count already set to 0.
  return m_lineCount ? m_lines : nullptr;
}

bool CMenuDialog::AnySlotDated() const {
  const GameState* gs = State();
  for (int i = 0; gs && i < kProfileSlotCount; ++i) {
    if (gs->profileSlots[i].dateValid) return true;
  }
  return false;
}

bool CMenuDialog::AnyFinishedUnsent() const {
  const GameState* gs = State();
  for (int i = 0; gs && i < kProfileSlotCount; ++i) {
    const ProfileSlot& s = gs->profileSlots[i];
    if (s.storyFinished && !s.scoreSent) return true;
  }
  return false;
}

void CMenuDialog::ShowNavigationButtons(C3DContainer* dialog) {
  // Hiding comes before the checks, so a null dialog or a kind out of range still clears the
  // buttons of the previous dialog. The range check also guards the kKindNavigation lookup.
  HideButtons();
  if (!dialog || m_dialogKind < 0 || m_dialogKind >= kDialogKindCount) return;
  const BYTE wanted = kKindNavigation[m_dialogKind];
  for (const NavigationButton& nav : m_navigation) {
    if (nav.object && (wanted & NavigationBit(INT(nav.object->GetId())))) dialog->AddChild(nav.object, true);
  }
}

// ---- Texts ----

const WCHAR* CMenuDialog::LineText(INT line) const {
  CGameWorld* world = World();
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  // Any failed lookup falls back to kMissingString, so callers can pass the result to FormatString
  // without a null test.
  if (!strings || !m_pStringIndices || line < 0 || UINT(line) >= kDialogLineCount) return kMissingString;
  const WCHAR* text = strings->GetString(m_pStringIndices[line]);
  return text ? text : kMissingString;
}

// Rewrites the text in place, and only for the indexed font type. GetButtonText therefore decodes
// local copies of names, login and email; decoding the stored ones would change the game state.
void CMenuDialog::DecodeForDisplay(WCHAR* text) const {
  CGameWorld* world = World();
  if (world && world->GetFontType() == kIndexedFontType && world->GetStringsManager())
    world->GetStringsManager()->DecodeSymbols(text);
}

// Works the other way round from DecodeForDisplay and leaves source untouched. The copy is limited
// by kMenuTextLength alone, so text must have room for that many characters.
void CMenuDialog::EncodeFromDisplay(const WCHAR* source, WCHAR* text) const {
  StrCopy(text, kMenuTextLength, source);
  CGameWorld* world = World();
  if (world && world->GetFontType() == kIndexedFontType && world->GetStringsManager())
    world->GetStringsManager()->EncodeSymbols(text);
}

void CMenuDialog::FormatChapterTime(ProfileSlot* slot) const {
  if (!slot) return;
  // A damaged profile's fields are shown within their ranges; a time not counted yet shows as 0.
  const PlayTime time = IsNoPlayTime(slot->playTime) ? PlayTime{0.0f, 0, 0} : ClampedPlayTime(slot->playTime);
  // There are 30 ticks to a second, and the part second is rounded up by the added 1. That can
  // reach 60, hence the carries, seconds before minutes: 1 h 59 min and 1784 ticks give 59 + 1 =
  // 60 seconds, then 60 minutes, and show as 02:00:00.
  int seconds = int(std::floor(time.ticks / 30.0f)) + 1;
  int minutes = time.minutes;
  int hours = time.hours;
  if (seconds >= 60) {
    seconds -= 60;
    ++minutes;
  }
  if (minutes >= 60) {
    minutes -= 60;
    ++hours;
  }
  // The string is written anew on each call, so decoding it in place never works on text that was
  // decoded before.
  FormatString(slot->timeText, kTimeTextLength, u"(%02d:%02d:%02d)", hours, minutes, seconds);
  DecodeForDisplay(slot->timeText);
}

// RESULT_FAIL does not mean that no text was written: every line but the entry returns it with its
// text filled in. RESULT_OK is kept for kLineEntry. Only bad arguments leave the buffer untouched.
HRESULT CMenuDialog::GetButtonText(const MenuButton* record, WCHAR* text, size_t capacity, BYTE flag) {
  if (!record || !text || capacity == 0) return RESULT_FAIL;
  text[0] = 0;
  MenuServices services;
  GetServices(&services);
  GameState* gs = State();
  const WCHAR blank = Symbol(services, kBlank);
  const INT eventId = EventId(record);

  // The range test on eventId guards the profileSlots and profileNames lookups; a used-slot record
  // outside it falls through to the plain line text.
  if (record->id == kLineUsedSlot && gs && eventId >= kLineDefaultName &&
      eventId < kLineDefaultName + kProfileSlotCount) {
    const INT slot = eventId - kLineDefaultName;
    FormatChapterTime(&gs->profileSlots[slot]);
    WCHAR name[kProfileNameLength];
    StrCopy(name, kProfileNameLength, gs->profileNames[slot]);
    DecodeForDisplay(name);
    // An empty profile name is replaced by the default name line of the same slot.
    const WCHAR* nameLine = name[0] ? name : LineText(kLineDefaultName + slot);
    FormatString(text, capacity, u"%s\n%s%c%s", nameLine, LineText(kLineUsedSlot), blank,
                 gs->profileSlots[slot].timeText);
    CentreLines(services, blank, text, capacity);
    return RESULT_FAIL;
  }

  if (record->id == kLineAccount && gs) {
    WCHAR login[kLoginLength];
    WCHAR email[kEmailLength];
    StrCopy(login, kLoginLength, gs->login);
    StrCopy(email, kEmailLength, gs->email);
    DecodeForDisplay(login);
    DecodeForDisplay(email);
    FormatString(text, capacity, u"%s%c%s\n%s", LineText(kLineAccount), blank, login, email);
    return RESULT_FAIL;
  }

  if (record->id == kLineUnreadFile || record->id == kLineUnreadSave) {
    WCHAR name[kMenuTextLength];
    StrCopy(name, kMenuTextLength, m_unreadFile);
    DecodeForDisplay(name);
    FormatString(text, capacity, u"%s\n%s", LineText(record->id), name);
    CentreLines(services, blank, text, capacity);
    return RESULT_FAIL;
  }

  if (record->id == kLineEntry) {
    const EntryRule* rule = FindEntryRule(m_dialogKind);
    if (flag) {
      // A kind without an entry rule gets the empty text set at the top.
      if (!rule) return RESULT_OK;
      // The widest text the entry may show must fit between the previous and next buttons.
      const float room = m_navigation[2].x - m_navigation[4].x - 3.0f * m_layout.normalHalf;
      const WORD width = room > 0.0f ? WORD(std::min(room, 65535.0f)) : WORD(0);
      FillWithWidestChar(text, capacity, m_dialogKind == kKindEmail ? kEmailPlaceholder : kShortPlaceholder,
                         rule->allowed, width);
      return RESULT_OK;
    }
    // Entries of other kinds start out empty; only login and email are filled from the stored
    // account.
    if (gs && m_dialogKind == kKindLogin) StrCopy(text, capacity, gs->login);
    if (gs && m_dialogKind == kKindEmail) StrCopy(text, capacity, gs->email);
    DecodeForDisplay(text);
    return RESULT_OK;
  }

  StrCopy(text, capacity, LineText(record->id));
  return RESULT_FAIL;
}

// ---- Layout hooks ----

WORD CMenuDialog::GetItemWidth(const MenuButton* record) {
  if (!record || !IsEntryLabel(record->id)) return MenusManager::GetItemWidth(record);
  const INT half = INT(m_pWorldData->virtualWidth / 2);
  const INT a = half - INT(m_navigation[4].x);
  const INT b = INT(m_navigation[0].x) - half;
  // Buttons closer than six button widths to the middle leave no room: no width, not a wrap.
  const INT width = 2 * std::min(a, b) - INT(6.0f * m_layout.normalHalf);
  return WORD(std::max(0, std::min(width, 0xFFFF)));
}

WORD CMenuDialog::GetItemMode(const MenuButton* record) {
  return record && IsEntryLabel(record->id) ? 2 : MenusManager::GetItemMode(record);
}

float CMenuDialog::GetTextScale() { return m_dialogKind == kKindMainMenu ? 0.6f : 0.5f; }

// Fills the caller's vector and returns that same pointer, so out must not be null.
Vector3* CMenuDialog::GetButtonOffset(Vector3* out, INT look) {
  switch (look) {
    case 1:
      *out = Vector3{0.0f, 8.0f, 0.0f};
      break;
    case 2:
      *out = Vector3{-8.0f, 8.0f, 0.0f};
      break;
    case 3:
      *out = Vector3{8.0f, 8.0f, 0.0f};
      break;
    default:
      *out = Vector3{0.0f, 0.0f, 0.0f};
      break;
  }
  return out;
}

// Returns -1 for a line without a slider and for a slider whose engine or manager is missing.
// Brightness is scaled from 0..255 to 0..1, so 51 gives 0.2.
float CMenuDialog::GetSliderValue(const MenuButton* record) {
  CManagedWorld* world = Managed();
  if (!record || !world) return -1.0f;
  const bool audio = world->GetAudioEngine() != nullptr;
  switch (record->id) {
    case kLineMusicVolume:
      return audio && world->GetMusicManager() ? world->GetMusicManager()->GetVolume() : -1.0f;
    case kLineSoundVolume:
      return audio && world->GetSoundsManager() ? world->GetSoundsManager()->GetVolume() : -1.0f;
    case kLineGamma:
      return world->GetBrightnessManager() ? float(world->GetBrightnessManager()->GetBrightness()) / 255.0f
                                           : -1.0f;
    default:
      return -1.0f;
  }
}

void CMenuDialog::GetButtonTexture(DWORD sideBit, const MenuButton* record, C3DContainerObject* object) {
  if (!record || !object) return;
  C3DTexture* texture = nullptr;
  INT frame = -1;
  if (sideBit == kSubLeft || sideBit == kSubRight) {
    if (m_dialogKind == kKindLanguages) {
      texture = m_pLanguagesTexture;
      // The language lines have consecutive ids, so the subtraction lands on consecutive flag
      // quads: id 69 gives quad 5, the first of the flags.
      frame = record->id - 64;
    } else if (m_dialogKind == kKindProfiles) {
      texture = m_pProfilesTexture;
      // The left picture depends on the slot through eventId, 48 giving quad 1, while the right
      // one is the same rename picture for each slot.
      frame = sideBit == kSubLeft ? EventId(record) - 47 : kFrameProfileRename;
    }
  } else if (sideBit == kSubUpperLeft) {
    texture = m_pNavTexture;
    frame = kFrameUpperLeftCorner;
  } else if (sideBit == kSubUpperRight) {
    texture = m_pNavTexture;
    frame = kFrameUpperRightCorner;
  }
  // With no picture chosen the object keeps its mesh, texture and group, so a caller reusing an
  // object must not expect it to be cleared.
  if (frame < 0) return;
  object->SetObject(m_pItemsMesh);
  object->SetTexture(texture);
  object->SetGroup(frame);
}

// The Ex ids share the picture of their plain counterparts; an id outside these five leaves the
// object unchanged.
void CMenuDialog::GetNavButtonFrame(INT id, C3DContainerObject* object) {
  if (!object) return;
  INT frame = -1;
  if (id == kNavigationPrevious) frame = kFrameNavPrevious;
  if (id == kNavigationNextEx || id == kNavigationNext) frame = kFrameNavNext;
  if (id == kNavigationCloseEx || id == kNavigationClose) frame = kFrameNavClose;
  if (frame < 0) return;
  object->SetObject(m_pItemsMesh);
  object->SetTexture(m_pNavTexture);
  object->SetGroup(frame);
}
