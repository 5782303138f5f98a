// The scene's files: its part of the level file (each param's scene fields, then the tail of
// picture sizes, scene view and pick masks) and its progress block.
#include <cstring>

#include "C3DObjectModifier.h"
#include "C3DObjectRawBuffer.h"
#include "CGameWorld.h"
#include "CParticules.h"
#include "CStreamMemory.h"
#include "GameWorldAccess.h"
#include "LevelFieldLimits.h"
#include "OrvaneMemory.h"
#include "ParamActionLists.h"
#include "SaveFields.h"
#include "ScreenLayeredLevelKvo.h"
#include "WorldData.h"

namespace {

// Bytes of a text item, of one param's fixed fields in the progress block (negative text and
// colour, 4 x 3 mode texts) and per layer (sparkleDone, dependencyCounts).
constexpr size_t kTextItemBytes = 10;
// 10 + 1 + 4 * 3 * 10 = 131 bytes. It must follow SaveProgress whenever a field is added there,
// because LoadProgress sizes the block with it before reading.
constexpr size_t kProgressParamBytes = kTextItemBytes + 1 + kSearchModeCount * 3 * kTextItemBytes;
// One byte of sparkleDone and one word of dependencyCounts.
constexpr size_t kProgressLayerBytes = 3;
// The fewest bytes of one param's scene fields: with empty lists, no parts, no dependents and no
// right-outcome lists, 404 bytes and 6 per layer (noBurst, sparkles, a dependency's two words).
constexpr size_t kSearchModeMinBytes = 2 + 2 * kTextItemBytes + 1 + 4 + 3 + 3 * 4 + 2 + 2;
// 39 bytes in the order of ReadQuizAnswer: the answer's text and its right byte, the right
// outcome's text, param, level and sound, then the wrong outcome's text, its six empty lists at
// one byte each, param, level and sound.
constexpr size_t kQuizAnswerMinBytes = 4 + 1 + 4 + 2 * 4 + 2 + 4 + 6 + 2 * 4 + 2;
// The sum is 12 + 1 + 12 + 10 + 1, then four modes of 46 bytes (184), 12 for the ghost and quiz
// fields, four answers of 39 (156) and 16 for the two sound tables.
constexpr size_t kSceneParamMinBytes = 3 * 4 + 1 + 3 * 4 + kTextItemBytes + 1 +
                                       kSearchModeCount * kSearchModeMinBytes + 2 + 2 + 4 + 4 +
                                       kQuizAnswerCount * kQuizAnswerMinBytes + 2 * kSearchModeCount * 2;
constexpr size_t kSceneParamLayerBytes = 6;
// Stops the build when one of the sums above changes, so that the reader and the size check are
// looked at together.
static_assert(kSceneParamMinBytes == 404, "the fixed part of a scene param");

// Also used for arrays that are not per layer, such as dependents and parts. The old pointer is
// overwritten without being freed, so the field must own nothing when this is called. The memory
// is zeroed.
template <class T>
HRESULT AllocateLayerArray(WorldData* wd, T** array, DWORD count) {
  *array = nullptr;
  // An empty array is a success with a null pointer, so callers must go by the count or test the
  // pointer before they index.
  if (count == 0) return RESULT_OK;
  *array = static_cast<T*>(ENGINE_CALLOC(count, sizeof(T)));
  if (*array) return RESULT_OK;
  if (wd) wd->lastResult = RESULT_OUT_OF_MEMORY;
  return RESULT_OUT_OF_MEMORY;
}

bool ReadBytes(CStream* stream, BYTE* bytes, DWORD count) {
  // The zero count is tested first because a level without layers has null arrays, which is no
  // error.
  return count == 0 || (bytes && stream->Read(bytes, 1, count));
}

// Fixes the order objective, start, end for the progress block. SaveProgress and LoadProgress both
// go through it, which keeps the two in step. The result points into the given mode.
TextItem* ModeText(SearchMode& mode, int k) {
  TextItem* items[3] = {&mode.objective, &mode.startText, &mode.endText};
  return items[k];
}

}  // namespace

HRESULT ScreenLayeredLevelKvo::ReadReleaseData(CStream* stream) {
  if (ScreenLayeredLevelBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  // The scene reads each layer's four kind-specific bytes as its depth: the hint points there.
  for (DWORD l = 0; l < m_layerCount; ++l) {
    if (!IsModelCoordinate(m_pLayers[l].depthOrRadius)) {
      return RefuseField(m_pWorldData, FieldPlace{"ScreenLayeredLevelKvo::ReadReleaseData", "level", m_screenIndex, "layer", l},
                         "depth", kNotModelCoordinate);
    }
  }
  // Refuses an impossible param count before the arrays are allocated. With 50 layers a param
  // needs at least 404 + 6 * 50 = 704 bytes, so 3 params need 2112. The 64-bit cast keeps a large
  // layer count from wrapping the product.
  if (!BytesFit(m_paramCount, kSceneParamMinBytes + kSceneParamLayerBytes * (unsigned long long)m_layerCount,
                StreamBytesLeft(stream)))
    return RESULT_FAIL;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    KvoParam* p = GetKvoParam(i);
    // After a failure the params already read keep their arrays and lists; FreeSceneParams
    // releases them.
    if (!p || ReadSceneParam(stream, p) < 0) return RESULT_FAIL;
  }
  // The tail follows the last param directly in the stream, so it can be found only by reading the
  // params to their exact end.
  return ReadTail(stream);
}

HRESULT ScreenLayeredLevelKvo::ReadSceneParam(CStream* s, KvoParam* p) {
  WorldData* wd = m_pWorldData;
  const DWORD n = m_layerCount;
  // The run-time arrays come first and zeroed, so that a short file leaves them whole for Unload.
  if (AllocateLayerArray(wd, &p->noBurst, n) < 0 || AllocateLayerArray(wd, &p->sparkleDone, n) < 0 ||
      AllocateLayerArray(wd, &p->sparkles, n) < 0 || AllocateLayerArray(wd, &p->sparkleHandles, n) < 0 ||
      AllocateLayerArray(wd, &p->dependencies, n) < 0 || AllocateLayerArray(wd, &p->dependencyCounts, n) < 0)
    return RESULT_OUT_OF_MEMORY;

  if (!ReadDword(s, &p->visibleSlots) || !ReadDword(s, &p->subsetSize) || !ReadInt(s, &p->startMode))
    return RESULT_FAIL;
  // A list that fails to read ends the param at once, since the position of the next field would
  // be unknown.
  if (ReadActionList(s, &p->negativeObjects) < 0) return RESULT_FAIL;
  if (!ReadInt(s, &p->negativeParam) || !ReadInt(s, &p->negativeLevel) || !ReadInt(s, &p->negativeMode) ||
      !ReadTextItem(s, &p->negativeText))
    return RESULT_FAIL;
  if (ReadActionList(s, &p->interfaceObjects) < 0) return RESULT_FAIL;
  for (SearchMode& mode : p->modes) {
    if (ReadSearchMode(s, &mode) < 0) return RESULT_FAIL;
  }
  // The two arrays are stored one after the other, n bytes each, and not interleaved by layer.
  // sparkleDone, sparkleHandles and dependencyCounts are not in the level file and stay zero here.
  if (!ReadBytes(s, p->noBurst, n) || !ReadBytes(s, p->sparkles, n)) return RESULT_FAIL;
  for (DWORD l = 0; l < n; ++l) {
    DependencyEntry& d = p->dependencies[l];
    WORD count;
    // The count is held against the bytes left before it is used to allocate: 100 dependents need
    // 400 more bytes in the stream.
    if (!ReadWord(s, &d.reserved) || !ReadWord(s, &count) ||
        !BytesFit(count, sizeof(DWORD), StreamBytesLeft(s)))
      return RESULT_FAIL;
    // dependents stays null and dependentCount stays 0, as the zeroed array left them.
    if (count == 0) continue;
    if (AllocateLayerArray(wd, &d.dependents, count) < 0) return RESULT_OUT_OF_MEMORY;
    // Set only once the array exists, so the count never describes a null pointer. If the reading
    // stops inside the loop, the remaining entries are zero.
    d.dependentCount = count;
    for (WORD k = 0; k < count; ++k) {
      if (!ReadDword(s, &d.dependents[k])) return RESULT_FAIL;
    }
  }
  if (!ReadWord(s, &p->ghostSound) || !ReadByte(s, &p->ghostSparkleColour) ||
      !ReadByte(s, &p->ghostBurstColour) || !ReadInt(s, &p->quizQuestion) || !ReadDword(s, &p->quizLayout))
    return RESULT_FAIL;
  for (QuizAnswer& answer : p->answers) {
    if (ReadQuizAnswer(s, &answer) < 0) return RESULT_FAIL;
  }
  for (WORD& sound : p->foundSounds) {
    if (!ReadWord(s, &sound)) return RESULT_FAIL;
  }
  for (WORD& sound : p->listDoneSounds) {
    if (!ReadWord(s, &sound)) return RESULT_FAIL;
  }
  return RESULT_OK;
}

// The objective is not in the level file; it stays zeroed until LoadProgress fills it.
HRESULT ScreenLayeredLevelKvo::ReadSearchMode(CStream* s, SearchMode* m) {
  // The file holds the burst colour first.
  if (!ReadByte(s, &m->burstColour) || !ReadByte(s, &m->sparkleColour) || !ReadTextItem(s, &m->startText) ||
      !ReadTextItem(s, &m->endText) || !ReadByte(s, &m->randomSubset) || !ReadInt(s, &m->extraSeconds) ||
      !ReadByte(s, &m->flashlight) || !ReadByte(s, &m->reservedByte) || !ReadByte(s, &m->ghostsWanted) ||
      !ReadInt(s, &m->nextParam) || !ReadInt(s, &m->nextLevel) || !ReadInt(s, &m->nextMode))
    return RESULT_FAIL;
  if (ReadActionList(s, &m->lockTooltips) < 0 || ReadActionList(s, &m->unlockTooltips) < 0)
    return RESULT_FAIL;
  WORD count;
  if (!ReadWord(s, &count) || !BytesFit(count, sizeof(INT), StreamBytesLeft(s))) return RESULT_FAIL;
  // parts stays null, which means the layers of the mode's kind and not an empty search.
  if (count == 0) return RESULT_OK;
  if (AllocateLayerArray(m_pWorldData, &m->parts, count) < 0) return RESULT_OUT_OF_MEMORY;
  m->partCount = count;
  for (WORD k = 0; k < count; ++k) {
    if (!ReadInt(s, &m->parts[k])) return RESULT_FAIL;
  }
  return RESULT_OK;
}

// The order of the reads is the order in the file. A failure ends the chain, and the lists read
// before it stay in the outcome for DeleteOutcomeLists.
HRESULT ScreenLayeredLevelKvo::ReadOutcomeLists(CStream* s, QuizOutcome* o) {
  if (ReadActionList(s, &o->addinTooltips) < 0 || ReadActionList(s, &o->showObjects) < 0 ||
      ReadActionList(s, &o->hideObjects) < 0 || ReadActionList(s, &o->lockObjects) < 0 ||
      ReadActionList(s, &o->unlockObjects) < 0 || ReadActionList(s, &o->unlockParams) < 0)
    return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelKvo::ReadQuizAnswer(CStream* s, QuizAnswer* a) {
  // The right byte has to be known before the outcome's lists are reached, because it decides
  // whether they are in the stream at all. Reading them for a wrong answer would take the bytes of
  // the fields that follow.
  if (!ReadInt(s, &a->text) || !ReadByte(s, &a->right) || !ReadInt(s, &a->rightOutcome.text))
    return RESULT_FAIL;
  // Only a right answer's right outcome has lists in the file.
  if (a->right && ReadOutcomeLists(s, &a->rightOutcome) < 0) return RESULT_FAIL;
  if (!ReadInt(s, &a->rightOutcome.param) || !ReadInt(s, &a->rightOutcome.level) ||
      !ReadWord(s, &a->rightOutcome.sound) || !ReadInt(s, &a->wrongOutcome.text))
    return RESULT_FAIL;
  if (ReadOutcomeLists(s, &a->wrongOutcome) < 0) return RESULT_FAIL;
  if (!ReadInt(s, &a->wrongOutcome.param) || !ReadInt(s, &a->wrongOutcome.level) ||
      !ReadWord(s, &a->wrongOutcome.sound))
    return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelKvo::ReadTail(CStream* s) {
  // Two floats per layer, so 50 layers need 400 bytes; tested before the vector grows.
  if (!BytesFit(m_layerCount, 2 * sizeof(float), StreamBytesLeft(s))) return RESULT_FAIL;
  // The vector gets its full length at once, filled with zeros, so GetPictureSize finds a pair for
  // every layer even if the reading stops early.
  m_pictureSizes.assign(size_t(m_layerCount) * 2, 0.0f);
  for (size_t i = 0; i < m_pictureSizes.size(); ++i) {
    if (!ReadFloat(s, &m_pictureSizes[i])) return RESULT_FAIL;
    // The toolbar draws a silhouette at this size.
    if (!IsModelCoordinate(m_pictureSizes[i])) {
      // Widths and heights alternate, so i / 2 names the layer: value 7 is the height of layer 3.
      return RefuseField(m_pWorldData,
                         FieldPlace{"ScreenLayeredLevelKvo::ReadReleaseData", "level", m_screenIndex, "layer", DWORD(i / 2)},
                         "picture size", kNotModelCoordinate);
    }
  }
  BYTE maskCount;
  if (!ReadByte(s, &m_sceneView) || !ReadByte(s, &m_sweepPlayed) || !ReadByte(s, &maskCount))
    return RESULT_FAIL;
  // Masks not read when the reading stops hold no words.
  m_pickMasks.assign(maskCount, PickMask{0, {}});
  for (PickMask& mask : m_pickMasks) {
    DWORD count;
    if (!ReadDword(s, &count) || !BytesFit(count, sizeof(DWORD), StreamBytesLeft(s))) return RESULT_FAIL;
    // The words are read into a local vector and swapped in when complete. A mask that breaks off
    // therefore keeps 0 words, and wordCount always matches the length of words. The size test
    // above limits this allocation to what the stream can fill.
    std::vector<DWORD> words(count);
    for (DWORD& word : words) {
      if (!ReadDword(s, &word)) return RESULT_FAIL;
    }
    mask.words.swap(words);
    mask.wordCount = count;
  }
  return RESULT_OK;
}

// ---- Profile ----

HRESULT ScreenLayeredLevelKvo::SaveProgress(CStream* stream) {
  // The level base's block comes first. The order of the writes here is the format, and
  // LoadProgress must read in the same order.
  if (ScreenLayeredLevelBase::SaveProgress(stream) < 0) return RESULT_FAIL;
  // The param count is stored so that LoadProgress can refuse a block that belongs to a level with
  // a different number of params.
  if (!WriteInt(stream, m_blinkPart) || !WriteByte(stream, m_busy) ||
      !WriteByte(stream, m_blinkRestoreVisible) || !WriteDword(stream, m_paramCount))
    return RESULT_FAIL;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    KvoParam* p = GetKvoParam(i);
    if (!p || !WriteTextItem(stream, p->negativeText) || !WriteByte(stream, p->negativeBurstColour))
      return RESULT_FAIL;
    for (SearchMode& mode : p->modes) {
      for (int k = 0; k < 3; ++k) {
        if (!WriteTextItem(stream, *ModeText(mode, k))) return RESULT_FAIL;
      }
    }
    for (DWORD l = 0; l < m_layerCount; ++l) {
      // A missing array is written as zeros, which keeps the block at 3 bytes per layer whatever
      // the record holds. The sparkleDone bytes of a param all come before its dependencyCounts.
      if (!WriteByte(stream, p->sparkleDone ? p->sparkleDone[l] : 0)) return RESULT_FAIL;
    }
    for (DWORD l = 0; l < m_layerCount; ++l) {
      if (!WriteWord(stream, p->dependencyCounts ? p->dependencyCounts[l] : 0)) return RESULT_FAIL;
    }
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelKvo::LoadProgress(CStream* stream, DWORD version) {
  // Happens before the first step that can fail, so the selection is cleared after a refused load
  // too.
  m_quizSelection = kNoQuizSelection;
  // The level base takes its block at once; a refused scene block puts it back from this copy.
  C3DObjectRawBuffer before;
  // The copy has to be taken before the base reads its block, because that read overwrites the
  // state being saved here.
  if (before.Open() < 0 || ScreenLayeredLevelBase::SaveProgress(&before) < 0) return RESULT_FAIL;
  if (ScreenLayeredLevelBase::LoadProgress(stream, version) < 0) return RESULT_FAIL;

  INT blink;
  BYTE busy, restoreVisible;
  DWORD paramCount;
  const size_t perParam = kProgressParamBytes + kProgressLayerBytes * size_t(m_layerCount);
  // The && order matters: paramCount is compared only after it was read, and the size is tested
  // only for a matching count. With 50 layers a param takes 131 + 150 = 281 bytes, so 3 params
  // need 843.
  bool ok = ReadInt(stream, &blink) && ReadByte(stream, &busy) && ReadByte(stream, &restoreVisible) &&
            ReadDword(stream, &paramCount) && paramCount == m_paramCount &&
            BytesFit(paramCount, perParam, StreamBytesLeft(stream));
  struct Stored {
    TextItem negativeText;
    BYTE negativeBurstColour;
    TextItem modeTexts[kSearchModeCount][3];
    std::vector<BYTE> sparkleDone;
    std::vector<WORD> dependencyCounts;
  };
  // The scene's part is collected here first and copied to the records only when complete, which
  // makes the load all or nothing.
  std::vector<Stored> stored;
  // Sized only after the checks have passed. On a failure the vector stays empty and the loop
  // below does not run.
  if (ok) stored.resize(paramCount);
  for (Stored& st : stored) {
    // ok carries through the chain: after the first failed read the rest of the loops run out
    // without touching the stream, and the break then leaves the params.
    ok = ok && ReadTextItem(stream, &st.negativeText) && ReadByte(stream, &st.negativeBurstColour);
    for (auto& texts : st.modeTexts) {
      for (TextItem& text : texts) ok = ok && ReadTextItem(stream, &text);
    }
    st.sparkleDone.resize(m_layerCount);
    for (BYTE& done : st.sparkleDone) ok = ok && ReadByte(stream, &done);
    st.dependencyCounts.resize(m_layerCount);
    for (WORD& count : st.dependencyCounts) ok = ok && ReadWord(stream, &count);
    if (!ok) break;
  }
  // The records are tested before anything is written, so the copying loop below can use its
  // pointers without a test of its own and cannot stop halfway.
  for (DWORD i = 0; ok && i < m_paramCount; ++i) ok = GetKvoParam(i) != nullptr;
  if (!ok) {
    // Only the level base's block has been changed by now, so putting that one back is enough. The
    // call still reports failure afterwards.
    CStreamMemory back(STREAM_READ, static_cast<const void*>(before.Bytes()), before.Size());
    if (back.Open() >= 0) ScreenLayeredLevelBase::LoadProgress(&back, version);
    return RESULT_FAIL;
  }

  // From here on nothing can fail.
  m_blinkPart = blink;
  m_busy = busy;
  m_blinkRestoreVisible = restoreVisible;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    KvoParam* p = GetKvoParam(i);
    const Stored& st = stored[i];
    p->negativeText = st.negativeText;
    p->negativeBurstColour = st.negativeBurstColour;
    for (int m = 0; m < kSearchModeCount; ++m) {
      for (int k = 0; k < 3; ++k) *ModeText(p->modes[m], k) = st.modeTexts[m][k];
    }
    for (DWORD l = 0; l < m_layerCount; ++l) {
      // dependencyCounts and sparkleDone are run-time state, so they come from the progress block;
      // the arrays must already have been allocated by ReadSceneParam and are skipped when null.
      if (p->sparkleDone) p->sparkleDone[l] = st.sparkleDone[l];
      if (p->dependencyCounts) p->dependencyCounts[l] = st.dependencyCounts[l];
    }
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelKvo::LoadState(CStream* stream, DWORD version) {
  if (ScreenLayeredLevelBase::LoadState(stream, version) < 0) return RESULT_FAIL;
  const KvoParam* p = GetCurrentKvoParam();
  // The prepared texts and the slot order are not restored from the stream, so they are built
  // anew. The shuffle runs again, and an answer may land in another slot than before.
  if (INT(m_mode) == kSceneModeQuiz && p && p->quizQuestion != -1) {
    m_progress = 0.0f;
    PrepareQuiz();
  }
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // The particles go first, then the handles that named them, then the new sparkles start.
  // Forgetting the handles after StartPartSparkles would lose those of the new sparkles, and
  // clearing after it would remove them.
  if (CParticules* particles = world ? world->GetParticules() : nullptr) particles->ClearAll();
  ForgetSparkleHandles();
  StartPartSparkles();
  return RESULT_OK;
}
