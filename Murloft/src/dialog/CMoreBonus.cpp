/*
 * Builds one picture item for each mini-game level in the world's list and starts the level whose
 * item is clicked. Load collects the level indices, lets the settings' list overwrite the leading
 * ones, and copies them into the records that the base class lays out. From then on the record
 * index leads from a click to levelIndex and on to StartGameAtLevel.
 */
#include "CMoreBonus.h"

#include <string>

#include "C3DContainer.h"
#include "CBackground.h"
#include "CGameWorld.h"
#include "CMenuDialog.h"
#include "CParameters.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "StringsRaw.h"
#include "WorldData.h"

namespace {

constexpr const WCHAR* kSection = u"MORE_BONUS";
constexpr DWORD kFirstMiniGameCode = 0xC002;
constexpr DWORD kLastMiniGameCode = 0xC008;
constexpr WCHAR kBlank = ' ';
constexpr WCHAR kLineFeed = 10;
// The characters of a token a log line shows.
constexpr size_t kTokenLength = 32;

INT SettingOf(CParameters* reader, const WCHAR* key) { return reader ? reader->GetInt(kSection, key, 0) : 0; }

// A token of decimal digits as its value; an empty one, one holding anything else, or one too
// large for 32 bits reads as 0.
DWORD TokenValue(const WCHAR* token, size_t length) {
  if (!length) return 0;
  unsigned long long value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (token[i] < '0' || token[i] > '9') return 0;
    value = value * 10 + unsigned(token[i] - '0');
    // Checked after every digit, so value is at most 0xFFFFFFFF before the next multiplication and
    // cannot overflow 64 bits, however long the token is.
    if (value > 0xFFFFFFFFull) return 0;
  }
  return DWORD(value);
}

}  // namespace

bool IsMiniGameLevelCode(DWORD code) { return code >= kFirstMiniGameCode && code <= kLastMiniGameCode; }

bool HasMiniGameLevels(const WorldData* worldData) {
  CGameWorld* world = GameWorldOf(worldData);
  if (!world) return false;
  for (DWORD i = 0; i < world->GetLevelCount(); ++i) {
    if (IsMiniGameLevelCode(world->GetLevelTypeCode(INT(i)))) return true;
  }
  return false;
}

CMoreBonus::CMoreBonus(WorldData* worldData) : CMoreBase(worldData) {}

const MoreBonusItem* CMoreBonus::GetBonusItem(DWORD index) {
  return reinterpret_cast<const MoreBonusItem*>(GetItem(index));
}

// With levels {2, 4, 7} the text "5 3" gives {4, 2, 7}. After a failure the places already written
// keep their new values, so levels is not to be used then.
HRESULT CMoreBonus::ReadParam_ItemIndex(const WCHAR* text, std::vector<DWORD>* levels) {
  if (!text || !text[0]) return RESULT_OK;
  CGameWorld* world = World();
  const DWORD levelCount = world ? world->GetLevelCount() : 0;
  const WCHAR* logPath = m_pWorldData->logPath;
  size_t place = 0;
  const WCHAR* start = text;
  for (;;) {
    const WCHAR* end = start;
    while (*end && *end != kBlank) ++end;
    const size_t length = size_t(end - start);
    // The token has no terminator of its own inside the list, so the log gets a copy; the value is
    // read from the full token.
    const std::u16string shown(start, length < kTokenLength ? length : kTokenLength);
    const WCHAR* token = shown.c_str();
    // The text counts from 1, the level list from 0. A token that reads as 0 wraps to 0xFFFFFFFF
    // and fails the range test, so two blanks in a row or one at the end reject the list.
    const DWORD level = TokenValue(start, length) - 1;
    // A list naming more levels than there are places would write past them.
    if (level >= levelCount || place >= levels->size()) {
      LogMessage(logPath, 0,
                 u"# CMoreBonus::ReadParam_ItemIndex error: invalid index (\"%s\") in \"MORE_BONUS_INDEX_LIST\"!!!\n",
                 token);
      return RESULT_FAIL;
    }
    // world is not null here: without it levelCount is 0 and the test above has returned.
    if (!IsMiniGameLevelCode(world->GetLevelTypeCode(INT(level)))) {
      LogMessage(logPath, 0,
                 u"# CMoreBonus::ReadParam_ItemIndex error: invalid index (\"%s\") in \"MORE_BONUS_INDEX_LIST\" this "
                 u"referenced index level is not a mini game!!!\n",
                 token);
      return RESULT_FAIL;
    }
    (*levels)[place++] = level;
    if (!*end) break;
    start = end + 1;
  }
  return RESULT_OK;
}

HRESULT CMoreBonus::Load(INT language, float reservedHeight) {
  WorldData* wd = m_pWorldData;
  // A page loaded again starts from nothing.
  Release();
  WCHAR path[kWorldPathLength];
  bool missing = false;
  if (LoadStrings(language, u".morebonus", path, kWorldPathLength, &missing) < 0) return RESULT_FAIL;

  CParameters* settings = wd->gameSettings;
  // ROW_COUNT is the number of cells in one row of the sheet, hence the column count; LINE_COUNT
  // gives the rows.
  const INT columns = SettingOf(settings, u"MORE_BONUS_ROW_COUNT");
  const INT rows = SettingOf(settings, u"MORE_BONUS_LINE_COUNT");
  if (columns <= 0 || rows <= 0) return RESULT_FAIL;

  CGameWorld* world = World();
  std::vector<DWORD> levels;
  for (DWORD i = 0; world && i < world->GetLevelCount(); ++i) {
    if (IsMiniGameLevelCode(world->GetLevelTypeCode(INT(i)))) levels.push_back(i);
  }
  if (levels.size() > kMoreMaximumItems) return RESULT_FAIL;
  WCHAR list[kMoreBonusListLength] = {};
  if (settings) settings->GetString(kSection, u"MORE_BONUS_INDEX_LIST", u"", list, kMoreBonusListLength);
  if (ReadParam_ItemIndex(list, &levels) < 0) return RESULT_FAIL;

  const DWORD count = DWORD(levels.size());
  if (AllocateRecords(count, sizeof(MoreBonusItem)) < 0) return RESULT_FAIL;
  float captionSize[2] = {0.0f, 0.0f};
  for (DWORD i = 0; i < count; ++i) {
    auto* item = reinterpret_cast<MoreBonusItem*>(GetItem(i));
    // The cell follows the item's place, not its level: with 4 columns, item 6 takes column 2 of
    // row 1. The caption goes by place too, so the settings' list changes the level behind a
    // picture and not the picture.
    item->head.column = INT(i % DWORD(columns));
    item->head.row = INT(i / DWORD(columns));
    item->levelIndex = levels[i];
    item->head.enabled = 1;
    // Room is kept for the line feed that follows a caption.
    StrCopy(item->head.caption, kMoreCaptionLength - 1, m_pStrings ? m_pStrings->Get(i) : u"");
    PrepareCaption(item->head.caption, captionSize);
    // Added after measuring, so the feed does not count in captionSize. The longest caption has
    // 258 characters, which puts the terminator at 259, the last place.
    const size_t length = StrLenW(item->head.caption);
    if (length) {
      item->head.caption[length] = kLineFeed;
      item->head.caption[length + 1] = 0;
    }
  }

  // With no mini-game levels these steps still run, but make no quad and no page.
  if (CMoreBase::Load(language, reservedHeight) < 0) return RESULT_FAIL;
  if (LoadSheet(kSection, u"MORE_BONUS_TEXTURE_FILE_NAME", u"more_bonus.png") < 0) return RESULT_FAIL;
  const GameState* gs = wd->gameState;
  return BuildPages(count, DWORD(columns), DWORD(rows), captionSize, reservedHeight,
                    gs ? gs->moreBonusCellWidth : 0, gs ? gs->moreBonusCellHeight : 0);
}

HRESULT CMoreBonus::HandleInput(INT event, INT) {
  ShowPageButtons();
  const INT record = ClickedItem();
  // The click comes before the page turn, so a frame with both starts the level.
  if (record >= 0) {
    CGameWorld* world = World();
    return world ? world->StartGameAtLevel(INT(GetBonusItem(DWORD(record))->levelIndex)) : RESULT_FAIL;
  }
  if (TurnPage(event)) return RESULT_OK;
  return event;
}

void CMoreBonus::Update() {
  CMenuDialog* dialog = Dialog();
  HandleInput(dialog ? dialog->GetPressedButton() : kNoButtonPressed, kNoScreenButton);
}

void CMoreBonus::Render() {
  CGameWorld* world = World();
  if (CBackground* background = world ? world->GetBackground() : nullptr) background->RenderFade(255);
  if (m_pRoot) m_pRoot->Render();
  if (CMenuDialog* dialog = Dialog()) dialog->RenderButtons();
}
