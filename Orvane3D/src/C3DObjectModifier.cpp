/*
 * Plays tables of timed keys and moves them to and from streams. A modifier gets its table from
 * Load or CreateFromKeys; both end in Reset, which selects the whole table through SetRange and so
 * sets the range and speed that Advance uses. Advance moves the current key and the time within it
 * and returns how far that key has run, while InterpolationKeys names the two keys to blend. The
 * channel functions handle one slot per layer and kind, where a key count of zero stands for an
 * empty slot.
 */
#include "C3DObjectModifier.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "C3DObjectModifierDirectColor.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectModifierVector.h"
#include "C3DObjectModifierVertex.h"
#include "CRandom.h"
#include "CStream.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

// Keys walked by one Advance at most: a frame never spans more keys than this in real data, and a
// table of tiny or negative durations cannot hold the frame up.
constexpr int kAdvanceStepLimit = 1 << 12;

// Frames counted by one range search at most (over 9 hours at 30 frames a second).
constexpr long long kRangeSearchLimit = 1LL << 20;

}  // namespace

// Measures by seeking to the end and back, so the read position is unchanged on success. A result
// of -1 means the size is unknown, which BytesFit treats as no room.
long long StreamBytesLeft(CStream* stream) {
  if (!stream) return -1;
  LONG here = stream->Tell();
  if (here < 0 || !stream->Seek(0, 2)) return -1;
  LONG end = stream->Tell();
  if (!stream->Seek(here, 0)) return -1;
  if (end < here) return 0;
  return static_cast<long long>(end) - here;
}

bool BytesFit(unsigned long long count, unsigned long long unit, long long bytesLeft) {
  unsigned long long bytes;
  // The multiplication is checked because a wrapped product could look small: 2^61 items of 8
  // bytes would wrap to 0 and seem to fit.
  if (bytesLeft < 0 || __builtin_mul_overflow(count, unit, &bytes)) return false;
  return bytes <= static_cast<unsigned long long>(bytesLeft);
}

INT TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // The constant rounds to 2^31 as a float, the first value too large for an INT. Converting such
  // a value directly is undefined in C++, hence the clamps before the cast.
  if (value >= 2147483647.0f) return std::numeric_limits<INT>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<INT>::min();
  return static_cast<INT>(value);
}

// The layer count has already been read by the caller. Slots with no keys are left as they are, so
// the array must hold nulls on entry.
HRESULT ReadAnimationChannels(CStream* stream, WorldData* worldData, UINT layerCount, C3DObjectModifier** channels) {
  if (!stream || (layerCount > 0 && !channels)) return RESULT_FAIL;
  for (size_t slot = 0; slot < size_t(layerCount) * kModifierKindCount; ++slot) {
    DWORD keyCount;
    if (!stream->Read(&keyCount, 4, 1)) return RESULT_FAIL;
    if (keyCount == 0) continue;
    // Slots run through all kinds of one layer before the next layer, so the remainder is the
    // kind.
    C3DObjectModifier* modifier = CreateModifier(INT(slot % kModifierKindCount), worldData);
    if (!modifier) {
      if (worldData) worldData->lastResult = RESULT_OUT_OF_MEMORY;
      return RESULT_OUT_OF_MEMORY;
    }
    // The slot takes ownership before loading, so that after a failed Load the caller can still
    // release the modifier with FreeAnimationChannels.
    channels[slot] = modifier;
    HRESULT hr = modifier->Load(stream, keyCount);
    if (hr < 0) return hr;
  }
  return RESULT_OK;
}

HRESULT WriteAnimationFile(CStream* stream, UINT layerCount, C3DObjectModifier* const* channels) {
  if (!stream || (layerCount > 0 && !channels)) return RESULT_FAIL;
  if (!stream->Write(&layerCount, 4, 1)) return RESULT_FAIL;
  const DWORD absent = 0;
  for (size_t slot = 0; slot < size_t(layerCount) * kModifierKindCount; ++slot) {
    C3DObjectModifier* modifier = channels[slot];
    if (!modifier) {
      if (!stream->Write(&absent, 4, 1)) return RESULT_FAIL;
    } else if (modifier->Save(stream) < 0) {
      return RESULT_FAIL;
    }
  }
  return RESULT_OK;
}

void FreeAnimationChannels(UINT layerCount, C3DObjectModifier** channels) {
  if (!channels) return;
  for (size_t slot = 0; slot < size_t(layerCount) * kModifierKindCount; ++slot) {
    if (!channels[slot]) continue;
    // Free runs while the object is still complete, so a kind can release what its keys own. The
    // slot is then cleared, and the array itself stays with the caller.
    channels[slot]->Free();
    delete channels[slot];
    channels[slot] = nullptr;
  }
}

C3DObjectModifier* CreateModifier(INT kind, WorldData* worldData) {
  switch (kind) {
    case MODIFIER_SCALE: return new (std::nothrow) C3DObjectModifierScale(worldData);
    case MODIFIER_POSITION: return new (std::nothrow) C3DObjectModifierPosition(worldData);
    case MODIFIER_ROTATION: return new (std::nothrow) C3DObjectModifierRotation(worldData);
    case MODIFIER_DIRECT_ALPHA: return new (std::nothrow) C3DObjectModifierDirectAlpha(worldData);
    case MODIFIER_DIRECT_COLOR: return new (std::nothrow) C3DObjectModifierDirectColor(worldData);
    case MODIFIER_VERTEX_POSITION: return new (std::nothrow) C3DObjectModifierVertexPosition(worldData);
    case MODIFIER_VERTEX_TEXTURE: return new (std::nothrow) C3DObjectModifierVertexTexture(worldData);
    default: return nullptr;
  }
}

C3DObjectModifier::C3DObjectModifier(WorldData* worldData, INT kind, size_t keySize)
    : m_pWorldData(worldData), m_kind(kind), m_keySize(keySize) {}

C3DObjectModifier::~C3DObjectModifier() {
  // Kinds that own more than the table have freed it in their own destructor through Free.
  if (m_pKeys) ENGINE_FREE(m_pKeys);
}

// Leaves the key table, range and playhead alone; CreateFromKeys follows it with Reset so that the
// range matches the new frame count.
HRESULT C3DObjectModifier::Init(C3DObject* target, UINT group, UINT keyCount, UINT frameCount, float frameStep) {
  m_pTarget = target;
  m_group = group;
  m_keyCount = keyCount;
  m_frameCount = frameCount;
  m_frameStep = frameStep;
  return RESULT_OK;
}

HRESULT C3DObjectModifier::Free() { return RESULT_OK; }

HRESULT C3DObjectModifier::OutOfMemory() {
  if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
  return RESULT_OUT_OF_MEMORY;
}

// Each key starts with a DWORD followed by its duration. A missing table or a key outside it
// counts as zero time, which also covers SetRange asking for key count - 1 of an empty table.
float C3DObjectModifier::KeyDuration(UINT key) {
  if (!m_pKeys || key >= m_keyCount) return 0.0f;
  float duration;
  std::memcpy(&duration, KeyAt(key) + sizeof(DWORD), sizeof duration);
  return duration;
}

// Returns the elapsed fraction of the current key. With two keys of 10, time 8 in key 0 and a step
// of 5, the time becomes 13, key 0 takes 10 of it, and key 1 answers 3 / 10 = 0.3.
float C3DObjectModifier::Advance() {
  const UINT count = m_keyCount;
  if (count == 0 || !m_pKeys) return 0.0f;
  // With no time in any key there is nothing to play, and the loop below could never end.
  double total = 0.0;
  for (UINT i = 0; i < count; ++i) {
    float d = KeyDuration(i);
    if (d > 0.0f) total += d;
  }
  if (!(total > 0.0)) return 0.0f;

  // Without a world the factor is 0 and time stands still.
  double factor = m_pWorldData ? m_pWorldData->frameFactor : 0.0;
  m_time = static_cast<float>(m_time + factor * m_speed);
  if (m_currentKey == m_endKey && m_time > m_endOffset && m_loopMode != kModifierLoopOnce) {
    m_currentKey = m_startKey;
    // Time beyond the end is carried over rather than dropped: at 5 with an end offset of 4,
    // playback resumes 1 past the start offset.
    m_time = m_time - m_endOffset + m_startOffset;
  }
  float d = KeyDuration(m_currentKey);
  for (int step = 0; d < m_time && step < kAdvanceStepLimit; ++step) {
    m_time -= d;
    if (m_loopMode == kModifierLoopOnce && m_currentKey == m_endKey) return 0.0f;
    if (m_loopMode == kModifierLoopRepeat && m_currentKey > m_endKey) m_currentKey = m_currentKey + 1;
    m_currentKey = (m_currentKey + 1) % count;
    if (m_currentKey == m_endKey && m_time > m_endOffset) {
      m_currentKey = m_startKey;
      m_time = m_time - m_endOffset + m_startOffset;
    }
    d = KeyDuration(m_currentKey);
  }
  // A current key without duration answers 0 instead of dividing by zero.
  if (!(d > 0.0f)) return 0.0f;
  return m_time / d;
}

void C3DObjectModifier::InterpolationKeys(UINT* a, UINT* b) const {
  // The current key can be left over from a longer table, so it is brought back into range. The
  // last key blends into the first: with 4 keys, current 3 gives 3 and 0.
  UINT current = m_currentKey < m_keyCount ? m_currentKey : 0;
  *a = current;
  *b = m_keyCount ? (current + 1) % m_keyCount : 0;
}

HRESULT C3DObjectModifier::Load(CStream* stream, UINT keyCount) {
  if (!stream || keyCount == 0) return RESULT_FAIL;
  DWORD random = m_pWorldData ? CRandom::Next(m_pWorldData) : 0;
  // Scales a 32-bit random number to 0..keyCount - 1 without a division: 0x80000000 with 10 keys
  // gives 5.
  UINT current = static_cast<UINT>((static_cast<ULONGLONG>(random) * keyCount) >> 32);
  DWORD group, frameCount;
  float frameStep;
  if (!stream->Read(&group, 4, 1) || !stream->Read(&frameCount, 4, 1) || !stream->Read(&frameStep, 4, 1)) {
    return RESULT_FAIL;
  }
  // Range searches count frames in steps of this length.
  if (!std::isfinite(frameStep) || frameStep <= 0.0f) return RESULT_FAIL;
  BYTE* keys = nullptr;
  // The new table is read into a local, so a failure up to here leaves the old table and its
  // fields as they were.
  HRESULT hr = ReadKeys(stream, keyCount, StreamBytesLeft(stream), &keys);
  if (hr < 0) return hr;
  // The old table must be freed while m_keyCount still holds its own count.
  if (m_pKeys) FreeKeyTable(m_pKeys, m_keyCount);
  m_pKeys = keys;
  m_keyCount = keyCount;
  m_currentKey = current;
  m_group = group;
  m_frameCount = frameCount;
  m_frameStep = frameStep;
  Reset();
  return RESULT_OK;
}

HRESULT C3DObjectModifier::Save(CStream* stream) {
  if (!stream || m_keyCount == 0 || !m_pKeys || !CanSave()) return RESULT_FAIL;
  // The key count goes first because ReadAnimationChannels reads it to decide whether a channel
  // exists; Load then reads the rest in this order.
  if (!stream->Write(&m_keyCount, 4, 1) || !stream->Write(&m_group, 4, 1) || !stream->Write(&m_frameCount, 4, 1) ||
      !stream->Write(&m_frameStep, 4, 1) || !WriteKeys(stream)) {
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DObjectModifier::Reset() {
  // End frame 0 stands for the last frame, and 0 seconds for normal speed.
  SetRange(0, 0, 0.0f);
  return RESULT_OK;
}

// Finds the n-th frame, counted from 1, and its offset in its key: the frame's beginning, or its
// end when stepFirst is set. With durations 3 and 2 and a step of 1, frame 4 lies in key 1 at
// offset 0, or 1 with stepFirst. When there is no such frame the outputs stay untouched.
bool C3DObjectModifier::CountFrames(long long n, bool stepFirst, UINT* key, float* offset) {
  long long searched = 0;
  for (UINT i = 0; i < m_keyCount && searched < kRangeSearchLimit; ++i) {
    float d = KeyDuration(i);
    // Keys without duration hold no frames; any longer key holds at least one, even if it is
    // shorter than a step.
    if (!(d > 0.0f)) continue;
    float a = 0.0f;
    do {
      ++searched;
      if (stepFirst) a += m_frameStep;
      if (--n == 0) {
        *key = i;
        *offset = a;
        return true;
      }
      if (!stepFirst) a += m_frameStep;
    } while (a < d && searched < kRangeSearchLimit);
  }
  return false;
}

bool C3DObjectModifier::ReadDuration(CStream* stream, float* duration) {
  // Zero is accepted, as Advance and CountFrames both step over such keys.
  return stream->Read(duration, 4, 1) && std::isfinite(*duration) && *duration >= 0.0f;
}

UINT C3DObjectModifier::SetRange(UINT startFrame, UINT endFrame, float seconds) {
  const UINT count = m_keyCount;
  UINT oldStartKey = m_startKey, oldEndKey = m_endKey;
  float oldStartOffset = m_startOffset, oldEndOffset = m_endOffset;

  m_startKey = 0;
  m_startOffset = 0.0f;
  // These values cover the whole table and stay in force when a frame search finds nothing.
  m_endKey = count;
  m_endOffset = KeyDuration(count - 1);

  UINT key;
  float offset;
  // Frame numbers start at 0, hence the + 1. Only the key is taken, so the range begins at the
  // start of the key that holds the frame.
  if (CountFrames(static_cast<long long>(startFrame) + 1, false, &key, &offset)) m_startKey = key;
  long long n = static_cast<long long>(endFrame) + 1;
  if (endFrame == 0 || endFrame > m_frameCount) n = m_frameCount;
  if (CountFrames(n, true, &key, &offset)) {
    m_endKey = key;
    m_endOffset = offset;
  }

  m_speed = 1.0f;
  if (seconds > 0.0f) {
    double span = static_cast<double>(m_startOffset) + m_endOffset;
    for (UINT i = m_startKey; i < m_endKey && i < count; ++i) span += KeyDuration(i);
    // Time runs at 30 units a second. A range of 40 in one key and 50 in the end key spans 90;
    // played in 1.5 seconds that is 90 / 45, a speed of 2.
    m_speed = static_cast<float>(span / (static_cast<double>(seconds) * 30.0));
  }

  // Setting the same range again changes at most the speed and does not restart playback.
  if (m_startKey != oldStartKey || m_startOffset != oldStartOffset || m_endKey != oldEndKey ||
      m_endOffset != oldEndOffset) {
    m_currentKey = m_startKey;
    m_time = m_startOffset;
  }
  return m_frameCount;
}

void C3DObjectModifier::SetLoopMode(INT mode) { m_loopMode = mode; }

void C3DObjectModifier::FreeKeyTable(BYTE* keys, UINT) { ENGINE_FREE(keys); }

HRESULT C3DObjectModifier::TakeKeys(void* keys, UINT keyCount) {
  // The keys are copied byte for byte, so the caller keeps its own array.
  size_t bytes = size_t(keyCount) * m_keySize;
  BYTE* copy = static_cast<BYTE*>(ENGINE_ALLOC(bytes));
  if (!copy) return OutOfMemory();
  std::memcpy(copy, keys, bytes);
  if (m_pKeys) FreeKeyTable(m_pKeys, m_keyCount);
  m_pKeys = copy;
  return RESULT_OK;
}

HRESULT C3DObjectModifier::CreateFromKeys(C3DObject* target, UINT group, void* keys, UINT keyCount, UINT frameCount,
                                          float frameStep) {
  if (!keys || keyCount == 0) return RESULT_FAIL;
  // The old table goes with the old key count, so both are replaced together.
  UINT oldCount = m_keyCount;
  m_keyCount = keyCount;
  BYTE* oldKeys = m_pKeys;
  // Hidden from TakeKeys, which would otherwise free the old table with the new count already in
  // m_keyCount.
  m_pKeys = nullptr;
  HRESULT hr = TakeKeys(keys, keyCount);
  if (hr < 0) {
    m_pKeys = oldKeys;
    m_keyCount = oldCount;
    return hr;
  }
  // The old table goes only after the copy has succeeded, so the error path above can put it back.
  if (oldKeys) FreeKeyTable(oldKeys, oldCount);
  Init(target, group, keyCount, frameCount, frameStep);
  // Must follow Init, because the range search uses the new frame count and frame step.
  Reset();
  return RESULT_OK;
}
