// The level base's files: the level-base block of the level file and the level's two profile
// blocks.
#include <cstring>

#include "C3DObjectModifier.h"
#include "CStream.h"
#include "GameState.h"
#include "LevelFieldLimits.h"
#include "OrvaneMemory.h"
#include "ParamActionLists.h"
#include "SaveFields.h"
#include "ScreenLayeredLevelBase.h"
#include "WorldData.h"

namespace {

// Bytes of a link in the level file, of a text item, of an ambient channel's timer in the state
// block, of a pending text.
constexpr size_t kLinkBytes = 8;
// This is the sum of what ReadTextItem takes: a four-byte value, the repeat byte, a four-byte
// spare and the done byte, 4 + 1 + 4 + 1 = 10. LoadProgress sizes its bounds check by it, so a
// field added to the item must be counted here too.
constexpr size_t kTextItemBytes = 10;
// Two floats and the done byte make 4 + 4 + 1 = 9; LoadState asks for two channels at once, 18
// bytes.
constexpr size_t kAmbientStateBytes = 9;
constexpr int kProgressItems = 5;

bool ReadName(CStream* stream, char* name) {
  if (!stream->Read(name, 1, kLevelNameBytes)) return false;
  // The stored name may fill the whole buffer without a terminator, so the last byte is forced to
  // zero. A name therefore keeps at most kLevelNameBytes - 1 characters.
  name[kLevelNameBytes - 1] = 0;
  return true;
}

bool ReadAmbient(CStream* stream, AmbientChannel* channel) {
  // The level file holds no done mark, so a freshly read channel counts as not yet played. The
  // mark travels in the state block instead.
  channel->done = 0;
  return ReadFloat(stream, &channel->minTicks) && ReadFloat(stream, &channel->maxTicks) &&
         ReadWord(stream, &channel->sound) && ReadByte(stream, &channel->once);
}

bool ReadStar(CStream* stream, StarRecord* star) {
  return ReadFloat(stream, &star->x) && ReadFloat(stream, &star->y) && ReadFloat(stream, &star->z) &&
         ReadDword(stream, &star->flags) && ReadFloat(stream, &star->alpha) &&
         ReadInt(stream, &star->anchorLayer);
}

bool WriteStar(CStream* stream, const StarRecord& star) {
  return WriteFloat(stream, star.x) && WriteFloat(stream, star.y) && WriteFloat(stream, star.z) &&
         WriteDword(stream, star.flags) && WriteFloat(stream, star.alpha) &&
         WriteInt(stream, star.anchorLayer);
}

// The first of a parameter's numbers that the camera or the ambient sounds cannot use, or null.
const char* NonFiniteField(const LevelParam& p) {
  if (!IsFiniteNumber(p.extraZoom)) return "extraZoom";
  if (!IsFiniteNumber(p.zoomRatio)) return "zoomRatio";
  for (const AmbientChannel& channel : p.ambient) {
    if (!IsFiniteNumber(channel.minTicks) || !IsFiniteNumber(channel.maxTicks)) return "an ambient sound's delay";
  }
  return nullptr;
}

// The five items of a parameter that travel in the progress block, in their order.
TextItem* ProgressItem(LevelParam* p, int i) {
  // SaveProgress and LoadProgress both go through this table, so its order is part of the saved
  // format. The index must lie in 0 to 4; timeOutText is not among the five and is not saved with
  // them.
  TextItem* items[kProgressItems] = {&p->waitingText, &p->startText, &p->entryObjective, &p->doneText,
                                     &p->leaveObjective};
  return items[i];
}

}  // namespace

// The && chain reads strictly in stream order and stops at the first short read, so on false the
// item may be partly filled. WriteTextItem must keep the same order.
bool ReadTextItem(CStream* stream, TextItem* item) {
  return ReadInt(stream, &item->value) && ReadByte(stream, &item->repeat) &&
         ReadDword(stream, &item->spare) && ReadByte(stream, &item->done);
}

bool WriteTextItem(CStream* stream, const TextItem& item) {
  return WriteInt(stream, item.value) && WriteByte(stream, item.repeat) && WriteDword(stream, item.spare) &&
         WriteByte(stream, item.done);
}

HRESULT ScreenLayeredLevelBase::ReadReleaseData(CStream* stream) {
  if (ScreenLayeredBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (state) state->paramCount += m_paramCount;
  DWORD current, linkCount;
  if (!ReadDword(stream, &current) || !ReadDword(stream, &linkCount)) return RESULT_FAIL;
  // A level without parameters accepts any index, since there is nothing to point at. Otherwise
  // the index must lie below the count: with 3 parameters, 2 passes and 3 is refused.
  if (m_paramCount > 0 && current >= m_paramCount) return RESULT_FAIL;
  m_currentParam = current;
  // The count comes from the file, so it is measured against the bytes left before the vector is
  // sized by it; 4 links need 32 bytes.
  if (!BytesFit(linkCount, kLinkBytes, StreamBytesLeft(stream))) return RESULT_FAIL;
  m_links.assign(linkCount, LevelLink{});
  for (LevelLink& link : m_links) {
    if (!ReadDword(stream, &link.arrowLayer) || !ReadDword(stream, &link.targetLevel)) return RESULT_FAIL;
  }
  // Each parameter also carries one two-byte sound per link, so with 4 links it needs
  // kLevelParamBytes + 8 bytes. The widening cast keeps the doubling of a large link count from
  // wrapping.
  if (!BytesFit(m_paramCount, kLevelParamBytes + 2 * (unsigned long long)linkCount, StreamBytesLeft(stream)))
    return RESULT_FAIL;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    LevelParam* p = GetLevelParam(i);
    if (!p || ReadLevelParam(stream, p) < 0) return RESULT_FAIL;
    if (const char* field = NonFiniteField(*p)) {
      return RefuseField(m_pWorldData, FieldPlace{"ScreenLayeredLevelBase::ReadReleaseData", "level", m_screenIndex, "param", i},
                         field, kNotFinite);
    }
  }
  return RESULT_OK;
}

// The reads follow the file order, and a failure part way leaves the fields read so far in the
// parameter. m_links must already be filled, because its size decides how many link sounds are
// expected near the end.
HRESULT ScreenLayeredLevelBase::ReadLevelParam(CStream* s, LevelParam* p) {
  if (!ReadByte(s, &p->overClickIgnored) || !ReadInt(s, &p->zoomMode) || !ReadByte(s, &p->cameraFixed) ||
      !ReadByte(s, &p->panInverted) || !ReadByte(s, &p->menubarSuppressed) ||
      !ReadByte(s, &p->toolbarSuppressed) || !ReadFloat(s, &p->extraZoom) || !ReadFloat(s, &p->zoomRatio) ||
      !ReadByte(s, &p->startsAtPositiveEnd) || !ReadWord(s, &p->waitingSound) ||
      !ReadTextItem(s, &p->waitingText) || !ReadName(s, p->waitingBackground) || !ReadName(s, p->musicFile) ||
      !ReadTextItem(s, &p->startText))
    return RESULT_FAIL;
  if (ReadActionList(s, &p->startShowObjects) < 0 || ReadActionList(s, &p->startHideObjects) < 0 ||
      ReadActionList(s, &p->startLockObjects) < 0 || ReadActionList(s, &p->startUnlockObjects) < 0 ||
      ReadActionList(s, &p->startLockTooltips) < 0 || ReadActionList(s, &p->startUnlockTooltips) < 0)
    return RESULT_FAIL;
  if (!ReadTextItem(s, &p->timeOutText) || !ReadWord(s, &p->timeOutSound) || !ReadTextItem(s, &p->doneText))
    return RESULT_FAIL;
  if (ReadActionList(s, &p->resetLockTooltips) < 0 || ReadActionList(s, &p->resetUnlockTooltips) < 0 ||
      ReadActionList(s, &p->resetUnlockParams) < 0 || ReadActionList(s, &p->resetShowObjects) < 0 ||
      ReadActionList(s, &p->resetHideObjects) < 0 || ReadActionList(s, &p->resetLockObjects) < 0 ||
      ReadActionList(s, &p->resetUnlockObjects) < 0)
    return RESULT_FAIL;
  if (!ReadAmbient(s, &p->ambient[0]) || !ReadAmbient(s, &p->ambient[1])) return RESULT_FAIL;
  if (!m_links.empty()) {
    if (!BytesFit(m_links.size(), sizeof(WORD), StreamBytesLeft(s))) return RESULT_FAIL;
    // The buffer is hung on the parameter before the sounds are read, so a short read leaves it
    // reachable from there. Entry l belongs to m_links[l], which FollowLink relies on.
    p->linkSounds = static_cast<WORD*>(ENGINE_ALLOC(m_links.size() * sizeof(WORD)));
    if (!p->linkSounds) {
      // ReadReleaseData answers a failed parameter with plain RESULT_FAIL, so the cause is also
      // noted in lastResult.
      if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
      return RESULT_OUT_OF_MEMORY;
    }
    for (size_t l = 0; l < m_links.size(); ++l) {
      if (!ReadWord(s, &p->linkSounds[l])) return RESULT_FAIL;
    }
  }
  return ReadByte(s, &p->ghostsInFreeMode) ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredLevelBase::SaveProgress(CStream* stream) {
  if (ScreenLayeredBase::SaveProgress(stream) < 0) return RESULT_FAIL;
  // LoadProgress reads in exactly this order; the queue's length goes ahead of its entries so that
  // the reader can size and check them.
  if (!WriteDword(stream, m_mode) || !WriteDword(stream, m_currentParam) ||
      !WriteInt(stream, m_waitingTextIndex) || !WriteDword(stream, DWORD(m_pendingTexts.size())))
    return RESULT_FAIL;
  for (DWORD text : m_pendingTexts) {
    if (!WriteDword(stream, text)) return RESULT_FAIL;
  }
  // The parameter count is stored so that LoadProgress can refuse a block written for a level with
  // a different number of parameters.
  if (!WriteByte(stream, m_paramFinished) || !WriteByte(stream, m_timedOut) ||
      !WriteDword(stream, m_paramCount))
    return RESULT_FAIL;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    LevelParam* p = GetLevelParam(i);
    if (!p) return RESULT_FAIL;
    for (int k = 0; k < kProgressItems; ++k) {
      if (!WriteTextItem(stream, *ProgressItem(p, k))) return RESULT_FAIL;
    }
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelBase::LoadProgress(CStream* stream, DWORD version) {
  // The layers come first; they are put back when the rest of the block is refused.
  const std::vector<LayerProgress> layers = KeepLayerProgress();
  if (ScreenLayeredBase::LoadProgress(stream, version) < 0) return RESULT_FAIL;

  // Everything after the layers is read into locals, so members of the level base change only once
  // the whole block has been accepted.
  DWORD mode, current, pendingCount, paramCount;
  INT waiting;
  BYTE finished, timedOut;
  std::vector<DWORD> pending;
  std::vector<TextItem> items;
  bool ok = ReadDword(stream, &mode) && ReadDword(stream, &current) && ReadInt(stream, &waiting) &&
            ReadDword(stream, &pendingCount) &&
            BytesFit(pendingCount, sizeof(DWORD), StreamBytesLeft(stream));
  if (ok) {
    pending.resize(pendingCount);
    // After the first failed read, ok stays false and the remaining entries are passed over
    // without touching the stream.
    for (DWORD& text : pending) ok = ok && ReadDword(stream, &text);
  }
  // The chain's order matters: paramCount and current are compared only after both were read. The
  // items then need 5 * 10 = 50 bytes for each parameter.
  ok = ok && ReadByte(stream, &finished) && ReadByte(stream, &timedOut) && ReadDword(stream, &paramCount) &&
       paramCount == m_paramCount && (m_paramCount == 0 || current < m_paramCount) &&
       BytesFit(paramCount, kProgressItems * kTextItemBytes, StreamBytesLeft(stream));
  if (ok) {
    items.resize(size_t(paramCount) * kProgressItems);
    for (TextItem& item : items) ok = ok && ReadTextItem(stream, &item);
  }
  // Every parameter is looked up before anything is assigned, so the copy loop below needs no null
  // test and cannot stop half way.
  for (DWORD i = 0; ok && i < m_paramCount; ++i) ok = GetLevelParam(i) != nullptr;
  if (!ok) {
    RestoreLayerProgress(layers);
    return RESULT_FAIL;
  }

  m_mode = mode;
  m_currentParam = current;
  m_waitingTextIndex = waiting;
  m_pendingTexts.swap(pending);
  m_paramFinished = finished;
  m_timedOut = timedOut;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    LevelParam* p = GetLevelParam(i);
    // The items lie flat, five to a parameter: item 3 of parameter 2 is items[2 * 5 + 3], that is
    // items[13].
    for (int k = 0; k < kProgressItems; ++k) *ProgressItem(p, k) = items[size_t(i) * kProgressItems + k];
  }
  // The star list is not part of this block, so an index held from before is dropped; LoadState
  // brings the list and its index together.
  m_currentStar = kNoStar;
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelBase::SaveState(CStream* stream) {
  if (ScreenLayeredBase::SaveState(stream) < 0) return RESULT_FAIL;
  const LevelParam* p = GetCurrentLevelParam();
  for (int c = 0; c < 2; ++c) {
    // Without a current parameter the done byte is written as 0, which keeps the block the same
    // size for the reader.
    if (!WriteFloat(stream, m_ambientTimers[c].elapsed) ||
        !WriteFloat(stream, m_ambientTimers[c].threshold) || !WriteByte(stream, p ? p->ambient[c].done : 0))
      return RESULT_FAIL;
  }
  if (!WriteWord(stream, GetStarCount()) || !WriteWord(stream, m_currentStar)) return RESULT_FAIL;
  for (const StarRecord& star : m_stars) {
    if (!WriteStar(stream, star)) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelBase::LoadState(CStream* stream, DWORD version) {
  // The snapshot comes first; it is put back when the rest of the block is refused.
  std::vector<DWORD> snapshot(m_pFlagSnapshot, m_pFlagSnapshot + (m_pFlagSnapshot ? m_snapshotLength : 0));
  // No snapshot and an empty one both give an empty vector; this flag tells them apart when the
  // old state is put back.
  const bool hadSnapshot = m_pFlagSnapshot != nullptr;
  if (ScreenLayeredBase::LoadState(stream, version) < 0) return RESULT_FAIL;

  AmbientTimer timers[2];
  BYTE done[2];
  WORD starCount, currentStar;
  std::vector<StarRecord> stars;
  bool ok = BytesFit(2, kAmbientStateBytes, StreamBytesLeft(stream));
  for (int c = 0; ok && c < 2; ++c) {
    ok = ReadFloat(stream, &timers[c].elapsed) && ReadFloat(stream, &timers[c].threshold) &&
         ReadByte(stream, &done[c]);
  }
  ok = ok && ReadWord(stream, &starCount) && ReadWord(stream, &currentStar) &&
       BytesFit(starCount, kStarRecordBytes, StreamBytesLeft(stream));
  if (ok) {
    stars.resize(starCount);
    for (StarRecord& star : stars) ok = ok && ReadStar(stream, &star);
  }
  if (!ok) {
    ENGINE_FREE(m_pFlagSnapshot);
    m_pFlagSnapshot = nullptr;
    m_snapshotLength = 0;
    if (hadSnapshot) {
      // At least one element is requested, so an empty snapshot comes back as a non-null pointer
      // with length 0. If the allocation fails, the pointer stays null and the length 0, so the
      // two still agree.
      m_pFlagSnapshot =
          static_cast<DWORD*>(ENGINE_CALLOC(snapshot.size() ? snapshot.size() : 1, sizeof(DWORD)));
      if (m_pFlagSnapshot) {
        if (!snapshot.empty()) std::memcpy(m_pFlagSnapshot, snapshot.data(), snapshot.size() * sizeof(DWORD));
        m_snapshotLength = DWORD(snapshot.size());
      }
    }
    return RESULT_FAIL;
  }

  LevelParam* p = GetCurrentLevelParam();
  for (int c = 0; c < 2; ++c) {
    m_ambientTimers[c] = timers[c];
    if (p) p->ambient[c].done = done[c];
  }
  m_stars.swap(stars);
  // The index is tested against the list just swapped in, so the swap must come first. With 3
  // stars, 2 is kept, while 3 or more becomes kNoStar.
  m_currentStar = currentStar < m_stars.size() ? currentStar : kNoStar;
  StartParamMusic(p, 0);
  return RESULT_OK;
}
