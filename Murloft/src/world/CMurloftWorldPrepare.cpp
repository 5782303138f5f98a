// The construction file: the level and tooltip screens made by their layer type codes, and the
// tutorial table.
#include <new>

#include "CMurloftWorld.h"
#include "CRandom.h"
#include "CStream.h"
#include "ConstructionFile.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "RawFileHeader.h"
#include "ScreenFactory.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldData.h"

namespace {

// The load-error box's texts for a raw data file that stops the load.
constexpr const WCHAR* kMissingFileText = u"Missing file: %s";
constexpr const WCHAR* kDamagedFileText = u"Damaged file: %s";

// Closes and deletes a raw stream that OpenRawChecked made.
class RawStream {
 public:
  explicit RawStream(CStream* stream) : stream_(stream) {}
  // The stream may be null, because callers wrap the result of OpenGameRaw before they test it.
  ~RawStream() {
    if (!stream_) return;
    stream_->Close();
    delete stream_;
  }
  // The holder is the stream's only owner: a copy would close and delete the same stream a second
  // time.
  RawStream(const RawStream&) = delete;
  RawStream& operator=(const RawStream&) = delete;
  CStream* get() const { return stream_; }

 private:
  CStream* stream_;
};

}  // namespace

ScreenFactory* CMurloftWorld::GetScreenFactory() const { return GameScreenFactory(); }

// Returns an open stream that the caller must close and delete, or null with the reason left in
// errorText. The text is copied before the attempt, so an unchanged text afterwards shows that
// OpenRawChecked gave no message of its own.
CStream* CMurloftWorld::OpenGameRaw(const WCHAR* suffix, const WCHAR* failureFormat) {
  WorldData* wd = m_pWorldData;
  WCHAR name[kWorldPathLength];
  MakeRawName(suffix, name, kWorldPathLength);
  WCHAR before[kWorldPathLength];
  StrCopy(before, kWorldPathLength, wd->errorText);
  CStream* stream = OpenRawChecked(name, kRawFileVersion, m_narrowApplicationName, 0);
  if (stream) return stream;
  LogMessage(wd->logPath, 0, failureFormat, name);
  // The load-error box names the file: one that is not there, or one whose header is refused
  // without a text of its own (another data set's version keeps its own).
  CStream* present = OpenRawStream(name, 0);
  // This second opening only tells an absent file from a refused one, so its stream is closed at
  // once.
  if (present) {
    present->Close();
    delete present;
  }
  if (!present)
    FormatString(wd->errorText, kWorldPathLength, kMissingFileText, name);
  else if (StrCompare(before, wd->errorText) == RESULT_OK)
    FormatString(wd->errorText, kWorldPathLength, kDamagedFileText, name);
  return nullptr;
}

// For a file that opened but whose contents were refused: OpenGameRaw succeeded and left no text,
// so the caller names the file here before it fails.
void CMurloftWorld::NameDamagedRaw(const WCHAR* suffix) {
  WCHAR name[kWorldPathLength];
  MakeRawName(suffix, name, kWorldPathLength);
  FormatString(m_pWorldData->errorText, kWorldPathLength, kDamagedFileText, name);
}

// The order is fixed: the tooltip's own Load, then its data from the file numbered by its index,
// then its model. Index 2 reads the file with the suffix _tooltip_2.raw. A negative result from
// one of the steps fails the whole preparation.
HRESULT CMurloftWorld::PrepareTooltip(INT index) {
  ScreenLayeredTooltipBase* tooltip = GetTooltip(index);
  if (!tooltip || tooltip->Load() < 0) return RESULT_FAIL;
  WCHAR suffix[64];
  FormatString(suffix, 64, u"_tooltip_%d.raw", index);
  {
    // The inner block closes the file before the model is loaded.
    RawStream stream(OpenGameRaw(suffix, u"# CMurloftWorld::OnPrepareGame failed! \"%s\" is missing !!!\n"));
    if (!stream.get() || tooltip->ReadReleaseData(stream.get()) < 0) return RESULT_FAIL;
  }
  return tooltip->LoadReleaseModel();
}

// Checks the whole construction file before the existing screens are touched, then builds levels,
// tooltips, layers and the tutorial table. A failure while building returns with the arrays partly
// filled; ReleaseScreens copes with that because the entries not reached are null.
HRESULT CMurloftWorld::OnPrepareGame(DWORD) {
  static const WCHAR* const kMissing = u"# CMurloftWorld::OnPrepareGame failed! \"%s\" is missing !!!\n";
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  ScreenFactory* factory = GetScreenFactory();
  CRandom::Seed(wd, MakeTickSeed());

  ConstructionFile file;
  {
    RawStream stream(OpenGameRaw(kConstructionSuffix, kMissing));
    if (!stream.get()) return RESULT_FAIL;
    if (ReadConstructionFile(stream.get(), &file) < 0) {
      NameDamagedRaw(kConstructionSuffix);
      return RESULT_FAIL;
    }
  }
  // Every code is known before anything is made: an unknown one fails the whole game.
  auto refuseCode = [&](const WCHAR* kind, DWORD code) {
    LogMessage(wd->logPath, 1, u"# CMurloftWorld::OnPrepareGame failed! unknown %s type code 0x%X !!!\n",
               kind, unsigned(code));
    NameDamagedRaw(kConstructionSuffix);
    return RESULT_FAIL;
  };
  for (DWORD code : file.levelCodes) {
    if (!factory->FindLevel(code)) return refuseCode(u"level", code);
  }
  for (DWORD code : file.tooltipCodes) {
    if (!factory->FindTooltip(code)) return refuseCode(u"tooltip", code);
  }
  // With 5 levels, 0 to 4 pass and 5 is refused. An empty level list skips the test, since no
  // index could pass it.
  if (file.firstLevel >= file.levelCodes.size() && !file.levelCodes.empty()) {
    LogMessage(wd->logPath, 1, u"# CMurloftWorld::OnPrepareGame failed! first level %u of %u levels !!!\n",
               unsigned(file.firstLevel), unsigned(file.levelCodes.size()));
    NameDamagedRaw(kConstructionSuffix);
    return RESULT_FAIL;
  }
  gs->buildNumber = file.buildNumber;
  gs->constructionBytes[0] = file.bytes[0];
  gs->constructionBytes[1] = file.bytes[1];
  gs->moreBonusCellWidth = file.moreBonusCell[0];
  gs->moreBonusCellHeight = file.moreBonusCell[1];
  gs->moreGamesCellWidth = file.moreGamesCell[0];
  gs->moreGamesCellHeight = file.moreGamesCell[1];
  m_firstLevel = INT(file.firstLevel);

  // The old screens go first, while the old type codes that find their release functions are still
  // there.
  ReleaseScreens();
  const DWORD levels = DWORD(file.levelCodes.size());
  const DWORD tooltips = DWORD(file.tooltipCodes.size());
  // At least one element is asked for, so a count of zero still gives a non-null array, and the
  // trailing () sets each element to null or zero.
  m_pLevels = new (std::nothrow) ScreenLayeredLevelBase*[levels ? levels : 1]();
  m_pLevelTypeCodes = new (std::nothrow) DWORD[levels ? levels : 1]();
  m_pTooltips = new (std::nothrow) ScreenLayeredTooltipBase*[tooltips ? tooltips : 1]();
  m_pTooltipTypeCodes = new (std::nothrow) DWORD[tooltips ? tooltips : 1]();
  if (!m_pLevels || !m_pLevelTypeCodes || !m_pTooltips || !m_pTooltipTypeCodes) {
    ReleaseScreens();
    return RESULT_OUT_OF_MEMORY;
  }
  // The counts are set only once all four arrays exist. Until then they are zero from
  // ReleaseScreens, so the out-of-memory path walks no array.
  m_levelCount = levels;
  m_tooltipCount = tooltips;
  for (DWORD i = 0; i < levels; ++i) m_pLevelTypeCodes[i] = file.levelCodes[i];
  for (DWORD j = 0; j < tooltips; ++j) m_pTooltipTypeCodes[j] = file.tooltipCodes[j];

  for (DWORD i = 0; i < levels; ++i) {
    // The entry is used without a null test because each code was looked up before anything was
    // released.
    m_pLevels[i] = factory->FindLevel(file.levelCodes[i])->create(wd, i);
    if (!m_pLevels[i] || PrepareLevel(INT(i)) < 0) return RESULT_FAIL;
  }
  for (DWORD j = 0; j < tooltips; ++j) {
    m_pTooltips[j] = factory->FindTooltip(file.tooltipCodes[j])->create(wd, j);
    if (!m_pTooltips[j] || PrepareTooltip(INT(j)) < 0) return RESULT_FAIL;
  }
  if (PrepareLayers() < 0) return RESULT_FAIL;

  RawStream tutorial(OpenGameRaw(u"_menu_tuto.raw", kMissing));
  if (!tutorial.get()) return RESULT_FAIL;
  if (ReadTutorialFile(tutorial.get(), gs->tutorialTable) >= 0) return RESULT_OK;
  NameDamagedRaw(u"_menu_tuto.raw");
  return RESULT_FAIL;
}

// Each screen is released through the factory entry of its own type code, so the code arrays are
// freed after the walk. Null arrays, null screens and repeated calls are accepted. The current
// level is forgotten too, since its index would name a screen that is gone.
void CMurloftWorld::ReleaseScreens() {
  ScreenFactory* factory = GetScreenFactory();
  for (DWORD i = 0; m_pLevels && i < m_levelCount; ++i) {
    const LevelFactoryEntry* entry = factory->FindLevel(m_pLevelTypeCodes[i]);
    if (m_pLevels[i] && entry && entry->release) entry->release(m_pLevels[i]);
    m_pLevels[i] = nullptr;
  }
  for (DWORD j = 0; m_pTooltips && j < m_tooltipCount; ++j) {
    const TooltipFactoryEntry* entry = factory->FindTooltip(m_pTooltipTypeCodes[j]);
    if (m_pTooltips[j] && entry && entry->release) entry->release(m_pTooltips[j]);
    m_pTooltips[j] = nullptr;
  }
  delete[] m_pLevels;
  delete[] m_pLevelTypeCodes;
  delete[] m_pTooltips;
  delete[] m_pTooltipTypeCodes;
  m_pLevels = nullptr;
  m_pLevelTypeCodes = nullptr;
  m_pTooltips = nullptr;
  m_pTooltipTypeCodes = nullptr;
  m_levelCount = 0;
  m_tooltipCount = 0;
  m_currentLevel = kNoLevel;
}
