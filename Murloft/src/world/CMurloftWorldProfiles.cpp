// The three player profiles: their files in the save folder, the virgin profile of the data set,
// and the slots' play times.
#include <memory>
#include <new>
#include <vector>

#include "CManagedWorld.h"
#include "CMurloftWorld.h"
#include "CStream.h"
#include "CStreamFile.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "PlayTimes.h"
#include "RawFileHeader.h"
#include "ScreenLayeredLevelBase.h"
#include "WorldData.h"

namespace {

// A slot record of its own, with its own level times, for a profile that is checked before it
// replaces the live one.
class TemporaryRecord {
 public:
  // The record's levelTimes points into times_, so it must not be used after this object ends.
  // With no levels the pointer is null.
  explicit TemporaryRecord(DWORD levelCount) : times_(levelCount, NoPlayTime()) {
    record.playTime = NoPlayTime();
    record.bestTime = NoPlayTime();
    record.levelTimes = times_.empty() ? nullptr : times_.data();
  }
  ProfileSlot record{};

 private:
  std::vector<PlayTime> times_;
};

// Every field of the header part; the level times into the destination's own array.
void CommitHeader(ProfileSlot* destination, const ProfileSlot& source, DWORD levelCount) {
  // The struct assignment overwrites the pointer as well, so it is kept aside and put back.
  // Otherwise the live slot would lose its own array and point into the temporary record's vector.
  PlayTime* times = destination->levelTimes;
  *destination = source;
  destination->levelTimes = times;
  if (!times || !source.levelTimes) return;
  for (DWORD i = 0; i < levelCount; ++i) times[i] = source.levelTimes[i];
}

}  // namespace

ProfileCounts CMurloftWorld::CurrentProfileCounts() const {
  return ProfileCounts{m_levelCount, m_tooltipCount, GetGameState()->layerCount, GetGameState()->paramCount};
}

ProfileWorld CMurloftWorld::CurrentProfileWorld() const {
  // The values are matched by position, so their order must stay that of ProfileWorld's fields.
  return ProfileWorld{m_currentLevel,   m_nextLevel, m_askedParam,     m_overClickTimer,
                      m_missCount,      m_zoom,      m_pan[0],         m_pan[1],
                      m_objectiveText,  m_waitingText, m_inGameText};
}

DWORD CMurloftWorld::LevelParamCount(INT level) const {
  const ScreenLayeredLevelBase* screen = GetLevel(level);
  return screen ? screen->GetParamCount() : 0;
}

// Hands the validity check the param count of each level, at the level's own index. Without levels
// it passes a null array and a count of zero.
bool CMurloftWorld::IsProfileWorldAcceptable(const ProfileWorld& world) const {
  std::vector<DWORD> params(m_levelCount);
  for (DWORD i = 0; i < m_levelCount; ++i) params[i] = LevelParamCount(INT(i));
  return IsProfileWorldValid(world, m_levelCount, params.empty() ? nullptr : params.data());
}

void CMurloftWorld::ApplyProfileWorld(const ProfileWorld& world) {
  m_currentLevel = world.currentLevel;
  m_nextLevel = world.nextLevel;
  m_askedParam = world.askedParam;
  m_objectiveText = world.objectiveText;
  m_waitingText = world.waitingText;
  m_inGameText = world.inGameText;
  m_overClickTimer = world.overClickTimer;
  m_missCount = world.missCount;
  m_zoom = world.zoom;
  m_pan[0] = world.panX;
  m_pan[1] = world.panY;
}

HRESULT CMurloftWorld::MakeProfilePath(BYTE slot, bool createFolders, WCHAR* output, size_t capacity) {
  WCHAR baseName[64];
  FormatString(baseName, 64, u"profile_%s_%d.sav", u"full", int(slot));
  return MakeSavePath(baseName, createFolders, output, capacity, nullptr);
}

// Gives each slot an array of unset times. If one allocation fails, all of them are freed again,
// so m_levelTimeCount never promises entries that a slot lacks.
HRESULT CMurloftWorld::AllocateLevelTimes(DWORD levelCount) {
  FreeLevelTimes();
  for (ProfileSlot& slot : GetGameState()->profileSlots) {
    slot.levelTimes = new (std::nothrow) PlayTime[levelCount ? levelCount : 1];
    if (!slot.levelTimes) {
      FreeLevelTimes();
      return RESULT_OUT_OF_MEMORY;
    }
    for (DWORD i = 0; i < levelCount; ++i) slot.levelTimes[i] = NoPlayTime();
    slot.playTime = NoPlayTime();
    slot.bestTime = NoPlayTime();
  }
  m_levelTimeCount = levelCount;
  return RESULT_OK;
}

void CMurloftWorld::FreeLevelTimes() {
  if (!GetGameState()) return;
  for (ProfileSlot& slot : GetGameState()->profileSlots) {
    delete[] slot.levelTimes;
    slot.levelTimes = nullptr;
  }
  m_levelTimeCount = 0;
}

// Reads a slot's file straight into the live slot. The game's world and screens are replaced only
// when full is set and the header says the slot is in use.
HRESULT CMurloftWorld::OnLoadProfile(BYTE slot, bool full) {
  if (slot >= kProfileSlotCount) return RESULT_FAIL;
  WCHAR path[kWorldPathLength];
  if (MakeProfilePath(slot, false, path, kWorldPathLength) < 0) return RESULT_FAIL;
  CStreamFile stream(STREAM_READ, path);
  if (stream.Open() < 0) return RESULT_FAIL;
  HRESULT result = LoadProfile(&stream, &GetGameState()->profileSlots[slot], full, false);
  stream.Close();
  return result;
}

// Reads the header into a temporary record first, so a refused header leaves the slot's contents
// alone apart from inUse. A full load then reads the world values and the screens' blocks, in the
// order SaveProfile writes them. The stream may be null, which counts as damaged.
HRESULT CMurloftWorld::LoadProfile(CStream* stream, ProfileSlot* record, bool full, bool virgin) {
  const WCHAR* logPath = m_pWorldData->logPath;
  const ProfileCounts counts = CurrentProfileCounts();
  TemporaryRecord header(counts.levels);
  ProfileCheck check = stream ? ReadProfileHeader(stream, counts, &header.record) : ProfileCheck::kDamaged;
  if (check != ProfileCheck::kAccepted) {
    LogMessage(logPath, 1, kProfileRefusalFormat, ProfileRefusalReason(check));
    record->inUse = 0;
    if (full && !virgin) GetGameState()->gameMode = kGameModeNone;
    return RESULT_FAIL;
  }
  CommitHeader(record, header.record, counts.levels);
  // The virgin profile goes on even when its header is not marked in use, because its world is
  // what a new game starts from.
  if (!full || (!record->inUse && !virgin)) return RESULT_OK;

  ProfileWorld world{};
  HRESULT result = RESULT_OK;
  if (!ReadProfileWorld(stream, &world) || !IsProfileWorldAcceptable(world)) {
    LogMessage(logPath, 1, kProfileRefusalFormat, ProfileRefusalReason(ProfileCheck::kDamaged));
    result = RESULT_FAIL;
  } else {
    // The world is applied only after it has been read and checked whole; the blocks that follow
    // are loaded directly into the screens.
    ApplyProfileWorld(world);
    result = LoadProfileBlocks(stream, kProfileVersion);
    if (result < 0)
      LogMessage(logPath, 1, kProfileRefusalFormat, ProfileRefusalReason(ProfileCheck::kDamaged));
  }
  if (result >= 0) return RESULT_OK;
  // Screens may hold part of the refused file by now: they start again from the data set's own.
  record->inUse = 0;
  // The virgin profile itself is not restored when it fails, which stops this method and
  // RestoreVirginWorld from calling each other without end.
  if (!virgin) RestoreVirginWorld();
  return RESULT_FAIL;
}

// Puts the data set's own world and screen contents back. The header goes to a record that is
// thrown away, so no player's slot changes. The game mode ends as none even if the file cannot be
// opened.
void CMurloftWorld::RestoreVirginWorld() {
  WCHAR name[kWorldPathLength];
  MakeRawName(kVirginProfileSuffix, name, kWorldPathLength);
  if (CStream* stream = OpenRawChecked(name, kRawFileVersion, m_narrowApplicationName, 0)) {
    TemporaryRecord virginRecord(CurrentProfileCounts().levels);
    LoadProfile(stream, &virginRecord.record, true, true);
    stream->Close();
    delete stream;
  }
  GetGameState()->gameMode = kGameModeNone;
}

// Header, world, blocks: LoadProfile reads in this same order, so a change to one needs the same
// change in the other.
HRESULT CMurloftWorld::SaveProfile(CStream* stream, const ProfileSlot* record) {
  if (!stream || !record) return RESULT_FAIL;
  if (!WriteProfileHeader(stream, CurrentProfileCounts(), *record)) return RESULT_FAIL;
  if (!WriteProfileWorld(stream, CurrentProfileWorld())) return RESULT_FAIL;
  return SaveProfileBlocks(stream) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CMurloftWorld::SaveProfileSlot(BYTE slot) {
  if (slot >= kProfileSlotCount) return RESULT_FAIL;
  WCHAR path[kWorldPathLength];
  if (MakeProfilePath(slot, true, path, kWorldPathLength) < 0) return RESULT_FAIL;
  const ProfileSlot* record = &GetGameState()->profileSlots[slot];
  return WriteSaveFile(u"SaveProfileSlot", path, [this, record](CStream* stream) { return SaveProfile(stream, record); });
}

HRESULT CMurloftWorld::SaveGameProgress(BYTE slot) {
  // A bonus replay must not overwrite the story's file, so nothing is written and the call still
  // succeeds.
  if (GetGameState()->gameMode == kGameModeBonusReplay) return RESULT_OK;
  return SaveProfileSlot(slot);
}

// Clears the slot in memory even when the file's path could not be made. The name is kept unless
// clearName is set, and the tutorial flags are cleared so that the pages are offered again.
void CMurloftWorld::EraseProfileSlot(BYTE slot, BYTE clearName) {
  if (slot >= kProfileSlotCount) return;
  WCHAR path[kWorldPathLength];
  if (MakeProfilePath(slot, true, path, kWorldPathLength) >= 0) WriteSaveFile(u"EraseProfileSlot", path, nullptr);
  GameState* gs = GetGameState();
  if (clearName) {
    for (WCHAR& unit : gs->profileNames[slot]) unit = 0;
  }
  ProfileSlot& record = gs->profileSlots[slot];
  // An erased story does not come back when a bonus replay ends.
  if (m_storyRecordKept && slot == m_keptStorySlot) m_storyRecordKept = false;
  ResetProfileRecord(&record, m_levelTimeCount);
  for (BYTE& flag : record.tutorialFlags) flag = 0;
}

HRESULT CMurloftWorld::OnLoadVirginProfile(BYTE slot) {
  if (slot >= kProfileSlotCount) return RESULT_FAIL;
  WCHAR name[kWorldPathLength];
  MakeRawName(kVirginProfileSuffix, name, kWorldPathLength);
  CStream* stream = OpenRawChecked(name, kRawFileVersion, m_narrowApplicationName, 0);
  if (!stream) {
    LogMessage(m_pWorldData->logPath, 0, u"# CMurloftWorld::OnLoadVirginProfile failed! \"%s\" is missing !!!\n", name);
    return RESULT_FAIL;
  }
  const DWORD levelCount = CurrentProfileCounts().levels;
  // The file is loaded into a record of its own, and the slot receives from it only what
  // CopyProfileTimes copies, after the load has succeeded.
  TemporaryRecord virginRecord(levelCount);
  HRESULT result = LoadProfile(stream, &virginRecord.record, true, true);
  stream->Close();
  delete stream;
  if (result < 0) return result;
  ProfileSlot& record = GetGameState()->profileSlots[slot];
  const BYTE dateValid = record.dateValid;
  // The slot's array holds m_levelTimeCount entries, and the smaller count keeps the copy inside
  // both arrays. With 12 entries there and 15 levels here, 12 are copied.
  CopyProfileTimes(&record, &virginRecord.record, m_levelTimeCount < levelCount ? m_levelTimeCount : levelCount);
  record.dateValid = dateValid;
  return RESULT_OK;
}

// The same frame step goes to the slot's total and to the current level's time. With no valid
// level only the total grows.
void CMurloftWorld::AccumulatePlayTime(BYTE slot) {
  if (slot >= kProfileSlotCount) return;
  ProfileSlot& record = GetGameState()->profileSlots[slot];
  const float dt = float(m_pWorldData->frameFactor);
  AddPlayTime(&record.playTime, dt);
  const INT level = m_currentLevel;
  if (record.levelTimes && level >= 0 && DWORD(level) < m_levelTimeCount) AddPlayTime(&record.levelTimes[level], dt);
}
