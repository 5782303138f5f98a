/*
 * Shows a paged grid of pictures for other games and, after a click, a text about the chosen one
 * with an optional web link. m_selectedEntry decides between the two views: below 0 Update and
 * Render serve the grid, otherwise the popup for that record. UpdatePageView sets it on a click,
 * and UpdateEntryView resets it once the text has been closed at its end. Load takes the layout
 * from the game settings, but the enabling and the addresses from a second set of parameters.
 */
#include "CMoreGames.h"

#include "C3DContainer.h"
#include "CBackground.h"
#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "CMenuDialog.h"
#include "CParameters.h"
#include "CPopupText.h"
#include "CStringsManager.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "StringsRaw.h"
#include "WorldData.h"

namespace {

constexpr const WCHAR* kSection = u"MORE_GAMES";
constexpr int kCaptionBlanks = 18;
constexpr DWORD kShowMoreGamesLink = 0x02;
constexpr DWORD kShowEntryLink = 0x10;

INT SettingOf(CParameters* reader, const WCHAR* key, INT defaultValue) {
  return reader ? reader->GetInt(kSection, key, defaultValue) : defaultValue;
}

// A count or a size of the page's settings that it can use: above 0 and at most the limit.
bool Usable(INT value, DWORD limit) { return value > 0 && DWORD(value) <= limit; }

// Only the text is lowered, so prefix has to be in lower case. A shorter text stops the loop, as
// its terminator matches no prefix character.
bool StartsWithNoCase(const WCHAR* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text) {
    WCHAR c = *text;
    if (c >= 'A' && c <= 'Z') c = WCHAR(c - 'A' + 'a');
    if (c != WCHAR(*prefix)) return false;
  }
  return true;
}

}  // namespace

CMoreGames::CMoreGames(WorldData* worldData) : CMoreBase(worldData) {}

CMoreGames::~CMoreGames() {
  if (m_pEntryPopup) {
    m_pEntryPopup->Unload();
    delete m_pEntryPopup;
  }
}

bool CMoreGames::IsWebAddress(const WCHAR* address) {
  if (!address) return false;
  size_t scheme = 0;
  if (StartsWithNoCase(address, "https://")) {
    scheme = 8;
  } else if (StartsWithNoCase(address, "http://")) {
    scheme = 7;
  } else {
    return false;
  }
  if (!address[scheme]) return false;
  for (const WCHAR* c = address; *c; ++c) {
    if (*c < 0x20 || *c == 0x7F) return false;
  }
  return true;
}

const MoreGamesEntry* CMoreGames::GetEntry(DWORD index) {
  return reinterpret_cast<const MoreGamesEntry*>(GetItem(index));
}

// Clearing the pointer keeps the destructor from deleting the popup again, and -1 brings back the
// grid.
HRESULT CMoreGames::Unload() {
  Release();
  if (m_pEntryPopup) {
    m_pEntryPopup->Unload();
    delete m_pEntryPopup;
    m_pEntryPopup = nullptr;
  }
  m_selectedEntry = -1;
  return RESULT_OK;
}

HRESULT CMoreGames::Load(INT language, float reservedHeight) {
  WorldData* wd = m_pWorldData;
  // A page loaded again starts from nothing.
  Unload();
  WCHAR path[kWorldPathLength];
  bool missing = false;
  if (LoadStrings(language, u".moregames", path, kWorldPathLength, &missing) < 0) {
    if (missing) LogMessage(wd->logPath, 0, u"# CMoreGames::Load failed! \"%s\" is missing !!!\n", path);
    return RESULT_FAIL;
  }

  CParameters* settings = wd->gameSettings;
  const INT columns = SettingOf(settings, u"MORE_GAMES_ROW_COUNT", 0);
  const INT rows = SettingOf(settings, u"MORE_GAMES_LINE_COUNT", 0);
  const INT count = SettingOf(settings, u"MORE_GAMES_COUNT", 0);
  // All three are above 0 from here on, so the casts to DWORD keep their values and BuildPages can
  // divide by columns and rows.
  if (!Usable(columns, 0x7FFFFFFF) || !Usable(rows, 0x7FFFFFFF) || !Usable(count, kMoreMaximumItems)) return RESULT_FAIL;
  if (AllocateRecords(DWORD(count), sizeof(MoreGamesEntry)) < 0) return RESULT_FAIL;

  CGameWorld* world = World();
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  const bool indexed = world && world->GetFontType() == kFontTypeIndexed;
  const GameState* gs = wd->gameState;
  CParameters* entries = gs ? gs->moreGamesParameters : nullptr;
  float captionSize[2] = {0.0f, 0.0f};
  DWORD counted = 0;
  for (INT e = 0; e < count; ++e) {
    auto* entry = reinterpret_cast<MoreGamesEntry*>(GetItem(DWORD(e)));
    const INT k = e + 1;
    WCHAR key[64];
    FormatString(key, 64, u"MORE_GAMES_%d_ENABLE", k);
    entry->head.enabled = entries ? entries->GetBool(kSection, key, 0) : 0;
    // A skipped entry keeps its zeroed record, so later entries stay at their own index:
    // MORE_GAMES_3 is record 2 whether or not the others are enabled.
    if (!entry->head.enabled) continue;
    FormatString(key, 64, u"MORE_GAMES_%d_ROW", k);
    entry->head.column = SettingOf(settings, key, 0);
    FormatString(key, 64, u"MORE_GAMES_%d_LINE", k);
    entry->head.row = SettingOf(settings, key, 0);
    FormatString(key, 64, u"MORE_GAMES_%d_APP_NAME", k);
    if (settings) settings->GetString(kSection, key, u"", entry->appName, kMoreAppNameLength);

    // The caption is nothing but blanks; it only reserves a width and a height in the layout.
    for (int b = 0; b < kCaptionBlanks; ++b) entry->head.caption[b] = ' ';
    entry->head.caption[kCaptionBlanks] = 0;
    if (indexed && strings) strings->DecodeSymbols(entry->head.caption);
    PrepareCaption(entry->head.caption, captionSize);

    // One character more than an address may hold tells an address that was cut.
    WCHAR address[kMoreAddressLength + 1] = {};
    FormatString(key, 64, u"MORE_GAMES_%d_URL", k);
    if (entries) entries->GetString(kSection, key, u"", address, kMoreAddressLength + 1);
    // The record has room for 259 characters, so a length of 260 means the address did not fit.
    // Dropping it removes the link only; the entry stays.
    if (address[0] && (StrLenW(address) >= kMoreAddressLength || !IsWebAddress(address))) {
      LogMessage(wd->logPath, 1, u"# CMoreGames::Load: %s of entry %d is not a web address; it has no link\n", key, k);
      address[0] = 0;
    }
    StrCopy(entry->address, kMoreAddressLength, address);

    CManagedWorld* managed = ManagedWorldOf(wd);
    const WCHAR* running = managed ? managed->GetApplicationName() : u"";
    // The running game's own entry is switched off, and counted grows just for the others, so it
    // matches the enabled records as BuildPages needs. Of 5 entries, with one disabled and one the
    // running game, 3 are counted.
    if (StrCompare(entry->appName, running) == 0) {
      entry->head.enabled = 0;
    } else {
      ++counted;
    }
  }

  m_pEntryPopup = new (std::nothrow) CPopupText(wd);
  // After a failure here or below the caller has to call Unload, which deletes what was made so
  // far.
  if (!m_pEntryPopup || m_pEntryPopup->Init(GameTextSize()) < 0) return RESULT_FAIL;
  if (CMoreBase::Load(language, reservedHeight) < 0) return RESULT_FAIL;
  if (LoadSheet(kSection, u"MORE_GAMES_TEXTURE_FILE_NAME", u"more_games.png") < 0) return RESULT_FAIL;
  return BuildPages(counted, DWORD(columns), DWORD(rows), captionSize, reservedHeight,
                    gs ? gs->moreGamesCellWidth : 0, gs ? gs->moreGamesCellHeight : 0);
}

// Only the texts change, not the records. If the file cannot be read, the old table and the shown
// text stay.
void CMoreGames::ReloadText() {
  CGameWorld* world = World();
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  if (!strings) return;
  WCHAR path[kWorldPathLength];
  bool missing = false;
  if (LoadStrings(strings->GetLanguage(), u".moregames", path, kWorldPathLength, &missing) < 0) return;
  // The grid needs no refresh, since the next click takes its text from the new table.
  if (m_selectedEntry >= 0 && m_pEntryPopup) m_pEntryPopup->HotReload(m_pStrings, false);
}

void CMoreGames::Update() {
  CMenuDialog* dialog = Dialog();
  const INT event = dialog ? dialog->GetPressedButton() : kNoButtonPressed;
  const INT button = dialog ? dialog->GetClickedScreenButton() : kNoScreenButton;
  if (m_selectedEntry < 0) {
    UpdatePageView(event, button);
  } else {
    UpdateEntryView(event, button);
  }
}

void CMoreGames::UpdatePageView(INT event, INT screenButton) {
  if (CMenuDialog* dialog = Dialog()) {
    dialog->HideScreenButtons();
    dialog->ShowMenuScreenButtons(kShowMoreGamesLink);
    dialog->UpdateScreenButtons();
  }
  ShowPageButtons();
  const INT record = ClickedItem();
  if (record >= 0) {
    m_selectedEntry = record;
    // An entry's text sits at an odd index: record 0 uses string 1, record 3 uses string 7.
    const DWORD text = 2 * DWORD(record) + 1;
    if (m_pEntryPopup) {
      m_pEntryPopup->SetText(INT(text), m_pStrings ? m_pStrings->Get(text) : u"");
      m_pEntryPopup->ShowNextPage(true);
    }
    // Runs in the same frame so that the buttons fit the view Render draws next, but with no
    // events, so the input that opened the entry cannot also act on it.
    UpdateEntryView(kNoButtonPressed, kNoScreenButton);
    return;
  }
  if (TurnPage(event)) return;
  const GameState* gs = m_pWorldData->gameState;
  // Reached only when neither an item nor a page button was used in this frame.
  if (gs && gs->links && screenButton == kScreenMoreGames) {
    if (CGameWorld* world = World()) {
      world->ReplayDialogClick();
      world->OpenUrl(gs->webSiteAddress);
    }
  }
}

void CMoreGames::UpdateEntryView(INT event, INT screenButton) {
  const MoreGamesEntry* entry = m_selectedEntry >= 0 ? GetEntry(DWORD(m_selectedEntry)) : nullptr;
  // Without a record or a popup there is nothing to show, so the page falls back to the grid.
  if (!entry || !m_pEntryPopup) {
    m_selectedEntry = -1;
    return;
  }
  CMenuDialog* dialog = Dialog();
  // Without a dialog or its close button the offset passed to Advance is 0. With a height of 768
  // and the button at 700 it is -68.
  float closeY = float(m_pWorldData->virtualHeight);
  if (dialog) {
    dialog->HideScreenButtons();
    if (entry->address[0]) dialog->ShowMenuScreenButtons(kShowEntryLink);
    dialog->UpdateScreenButtons();
    dialog->HideButtons();
    // Next is offered on the last page too, because going on from there closes the text and leads
    // back to the grid.
    dialog->ShowButtons(m_pEntryPopup->HasPreviousPage(), true, false, false);
    dialog->UpdateButtons();
    if (const NavigationButton* close = dialog->GetNavigationButton(0)) closeY = close->y;
  }
  // The text sits higher by the height of the navigation band.
  const INT result = m_pEntryPopup->Advance(event, closeY - float(m_pWorldData->virtualHeight), false);
  // Leaving at once means that a link clicked in the same frame is not opened.
  if (result == kPopupClosedAtEnd) {
    m_selectedEntry = -1;
    return;
  }
  // Repeats the condition under which the button was offered, so an empty address is never opened.
  if (screenButton == kScreenPlatform && entry->address[0]) {
    if (CGameWorld* world = World()) {
      world->ReplayDialogClick();
      world->OpenUrl(entry->address);
    }
  }
}

void CMoreGames::Render() {
  CGameWorld* world = World();
  if (CBackground* background = world ? world->GetBackground() : nullptr) background->RenderFade(255);
  if (m_selectedEntry < 0) {
    if (m_pRoot) m_pRoot->Render();
  } else if (m_pEntryPopup) {
    m_pEntryPopup->RenderHighlight(false, false, false);
    m_pEntryPopup->Render();
  }
  if (CMenuDialog* dialog = Dialog()) {
    dialog->RenderButtons();
    dialog->RenderScreenButtons();
  }
}
