/*
 * Reads the list of a game's sound names and keeps one audio object for each, loading the files on
 * demand. OnRawSounds comes first: it reads the list and makes an empty object per name. AddSound
 * then loads a sound and marks it wanted. Each Purge moves a loaded sound one step from wanted to
 * not wanted to unloaded, so sounds asked for again between two purges stay in memory. The records
 * and the name offsets share one index.
 */
#include "CSoundsManager.h"

#include <cstring>

#include "CAudioEngine.h"
#include "CAudioObject.h"
#include "CStream.h"
#include "CWorld.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldData.h"

namespace {

// The list is read in pieces, so that a length field far beyond the data allocates nothing.
constexpr size_t kTextPiece = 16384;
// The count is kept in a WORD, so a larger one would be cut.
constexpr DWORD kMaxSoundCount = 0xFFFF;
constexpr float kKeepVolume = -1.0f;

bool ReadByte(CStream* stream, BYTE* value) { return stream->Read(value, 1, 1); }

// Built byte by byte, so the result does not depend on the machine's byte order: 10 27 00 00 (hex)
// gives 10000. A short read leaves the value untouched.
bool ReadDword(CStream* stream, DWORD* value) {
  BYTE b[4];
  if (!stream->Read(b, 1, 4)) return false;
  *value = DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
  return true;
}

// count little-endian 16-bit units appended to out.
bool ReadUnits(CStream* stream, DWORD count, std::vector<WORD>* out) {
  // Each piece takes 32 KB of stack.
  BYTE piece[kTextPiece * 2];
  DWORD left = count;
  while (left) {
    const DWORD n = left < kTextPiece ? left : DWORD(kTextPiece);
    // A failed read leaves the earlier pieces in out, so the caller must discard it.
    if (!stream->Read(piece, 2, n)) return false;
    for (DWORD i = 0; i < n; ++i) out->push_back(WORD(piece[2 * i] | (piece[2 * i + 1] << 8)));
    left -= n;
  }
  return true;
}

// Every offset names a position of the text from which a terminator follows inside the text.
bool OffsetsInsideText(const std::vector<WORD>& text, const std::vector<WORD>& offsets) {
  // For each position, whether a 0 character stands at or after it.
  std::vector<bool> ended(text.size(), false);
  // Going backwards answers the question for every position in one pass. For the text a, 0, b the
  // offsets 0 and 1 pass, while 2 fails because nothing ends the b.
  bool seen = false;
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == 0) seen = true;
    ended[i] = seen;
  }
  for (WORD offset : offsets) {
    // The size test comes first, as it protects the index into ended.
    if (offset >= text.size() || !ended[offset]) return false;
  }
  return true;
}

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

}  // namespace

CAudioEngine* WorldAudioEngine(const WorldData* worldData) {
  if (!worldData || !worldData->world) return nullptr;
  return dynamic_cast<CAudioEngine*>(worldData->world->GetAudioEngine());
}

// Accepts only names relative to the data folder: no leading separator, no drive letter and no
// part that is exactly two dots. So a/../b is refused, while a..b is an ordinary name.
bool IsDataFolderName(const WCHAR* name) {
  if (!name || !name[0]) return false;
  if (IsSeparator(name[0])) return false;
  if (name[1] == u':') return false;
  const WCHAR* part = name;
  for (const WCHAR* p = name;; ++p) {
    // The terminator closes a part just as a separator does, so a trailing .. is caught too.
    if (*p == 0 || IsSeparator(*p)) {
      if (p - part == 2 && part[0] == u'.' && part[1] == u'.') return false;
      if (*p == 0) return true;
      part = p + 1;
    }
  }
}

// path must hold kWorldPathLength characters; it is an empty string whenever the answer is false.
bool MakeDataFilePath(const WorldData* worldData, const WCHAR* name, WCHAR* path) {
  path[0] = 0;
  if (!worldData || !IsDataFolderName(name)) return false;
  // An equal length is refused as well, because the terminator needs the last place.
  if (StrLenW(worldData->dataPath) + StrLenW(name) >= size_t(kWorldPathLength)) return false;
  FormatString(path, kWorldPathLength, u"%s%s", worldData->dataPath, name);
  return true;
}

CSoundsManager::CSoundsManager(WorldData* worldData, DWORD sourceKinds, RawStreamOpener openRawStream)
    : m_pWorldData(worldData), m_sourceKinds(sourceKinds), m_openRawStream(std::move(openRawStream)) {}

CSoundsManager::~CSoundsManager() = default;

HRESULT CSoundsManager::Load() { return RESULT_OK; }

HRESULT CSoundsManager::Unload() {
  for (SoundRecord& r : m_records) {
    if (r.object) r.object->Stop();
  }
  m_records.clear();
  m_names.clear();
  m_offsets.clear();
  m_count = 0;
  return RESULT_OK;
}

void CSoundsManager::DeleteSoundObjects() {
  CAudioEngine* engine = WorldAudioEngine(m_pWorldData);
  for (SoundRecord& r : m_records) {
    if (!r.object || !engine) continue;
    r.object->Stop();
    engine->DeleteAudioObject(r.object);
  }
  m_records.clear();
}

// The layout is a character size byte, the text length, an offset width byte, the sound count, the
// text and then the offsets. All of it is read and checked in local variables first, so a damaged
// list leaves the current names and sounds as they are.
HRESULT CSoundsManager::ReadSoundList(CStream* stream) {
  if (!stream) return RESULT_FAIL;
  BYTE charSize = 0, offsetWidth = 0;
  DWORD textLength = 0, count = 0;
  if (!ReadByte(stream, &charSize) || !ReadDword(stream, &textLength) || !ReadByte(stream, &offsetWidth) ||
      !ReadDword(stream, &count))
    return RESULT_FAIL;
  if (charSize != 2 || offsetWidth != 2 || count > kMaxSoundCount) return RESULT_FAIL;

  std::vector<WORD> text;
  std::vector<WORD> offsets;
  if (!ReadUnits(stream, textLength, &text) || !ReadUnits(stream, count, &offsets)) return RESULT_FAIL;
  if (!OffsetsInsideText(text, offsets)) return RESULT_FAIL;

  // The old objects go before the names change, since a record and its name are matched only by
  // index.
  DeleteSoundObjects();
  m_names.assign(text.begin(), text.end());
  m_offsets.swap(offsets);
  m_count = WORD(count);
  return RESULT_OK;
}

HRESULT CSoundsManager::OnRawSounds(const WCHAR* prefix) {
  WorldData* wd = m_pWorldData;
  if (!wd) return RESULT_FAIL;
  if (!prefix) prefix = u"";
  WCHAR name[kWorldPathLength];
  // The kind sits in bits 12 to 15: 0x2000 gives 2. Kinds 1 and 2 are opened by the bare name, the
  // others by a path in the data folder.
  const DWORD rawKind = (m_sourceKinds >> 12) & 0xF;
  if (rawKind == 1 || rawKind == 2) {
    FormatString(name, kWorldPathLength, u"%s%s", prefix, kSoundListName);
  } else {
    FormatString(name, kWorldPathLength, u"%s%s%s", wd->dataPath, prefix, kSoundListName);
  }

  CStream* stream = m_openRawStream ? m_openRawStream(name, 0) : nullptr;
  if (!stream) {
    LogMessage(wd->logPath, 0, u"# CSoundsManager::OnRawSounds failed! \"%s\" is missing !!!\n", name);
    return RESULT_FAIL;
  }
  HRESULT r = ReadSoundList(stream);
  // Closed and deleted before the result is tested, so a damaged list does not leak the stream.
  stream->Close();
  delete stream;
  if (r < 0) return RESULT_FAIL;

  CAudioEngine* engine = WorldAudioEngine(wd);
  // Every record exists with a null object before any is created. If the engine is missing or a
  // creation fails, the remaining entries stay null, which the methods below check for.
  m_records.assign(m_count, SoundRecord{nullptr, kSoundNotLoaded});
  if (!engine) return RESULT_FAIL;
  for (SoundRecord& record : m_records) {
    record.object = engine->CreateAudioObject(1, 0);
    if (!record.object) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CSoundsManager::AddSound(UINT index, BYTE loop) {
  WorldData* wd = m_pWorldData;
  if (!WorldAudioEngine(wd)) return RESULT_FAIL;
  if (index >= m_records.size()) {
    LogMessage(wd->logPath, 1, u"# CSoundsManager::AddSound failed! invalid index !!!\n");
    return RESULT_FAIL;
  }
  SoundRecord& record = m_records[index];
  CAudioObject* object = record.object;
  if (!object) return RESULT_FAIL;
  const bool looped = loop != 0;

  // A sound still in memory from before the last Purge needs no reload, only its loop setting
  // brought up to date. One that is already wanted keeps its setting.
  if (record.state == kSoundNotWanted && object->IsLooping() != looped) object->SetLoop(looped);
  if (record.state == kSoundNotLoaded) {
    const WCHAR* soundName = GetName(index);
    WCHAR path[kWorldPathLength];
    const bool inside = MakeDataFilePath(wd, soundName, path);
    // A name that would leave the data folder, or that does not fit the path, is a missing file.
    if (!inside) FormatString(path, kWorldPathLength, u"%s%s", wd->dataPath, soundName);
    object->SetLoop(looped);
    if (!inside || object->LoadAudioFromFile(path, false) < 0) {
      LogMessage(wd->logPath, 1, u"# CSoundsManager::AddSound failed! \"%s\" is missing !!!\n", path);
      // The state stays not loaded, so a later AddSound tries the file again.
      object->Stop();
      object->Unload();
      return RESULT_FAIL;
    }
  }
  object->SetVolume(m_volume);
  record.state = kSoundWanted;
  return RESULT_OK;
}

// An index beyond the end answers the first sound; null comes back only for an empty list or a
// record without an object.
CAudioObject* CSoundsManager::GetSound(UINT index) {
  if (m_records.empty()) return nullptr;
  if (index >= m_records.size()) index = 0;
  return m_records[index].object;
}

// A loaded sound survives one call unmarked and is unloaded by the second, unless AddSound or
// MarkWanted marks it in between.
void CSoundsManager::Purge() {
  if (!WorldAudioEngine(m_pWorldData)) return;
  for (SoundRecord& r : m_records) {
    if (r.state == kSoundWanted) {
      r.state = kSoundNotWanted;
    } else if (r.state == kSoundNotWanted) {
      if (r.object) {
        r.object->Stop();
        r.object->Unload();
      }
      r.state = kSoundNotLoaded;
    }
  }
}

void CSoundsManager::MarkWanted(UINT index) {
  // An unloaded sound cannot be marked: its object holds no audio, and only AddSound loads it.
  if (index < m_records.size() && m_records[index].state != kSoundNotLoaded) m_records[index].state = kSoundWanted;
}

void CSoundsManager::GiveVolume(float volume) {
  if (!WorldAudioEngine(m_pWorldData)) return;
  for (SoundRecord& r : m_records) {
    if (r.state == kSoundNotLoaded || !r.object) continue;
    // Music objects keep their own volume.
    if (r.object->GetFlags() & AUDIO_OBJECT_MUSIC) continue;
    r.object->SetVolume(volume);
  }
}

void CSoundsManager::SetVolume(float volume) {
  // Passing -1 keeps the stored volume and gives it to the loaded sounds again.
  if (volume != kKeepVolume) m_volume = volume;
  GiveVolume(m_volume);
}

// The stored volume is not changed, so SetVolume(-1) later undoes this.
void CSoundsManager::ApplyVolume(float volume) { GiveVolume(volume); }

DWORD CSoundsManager::GetState(UINT index) const {
  return index < m_records.size() ? m_records[index].state : kSoundNotLoaded;
}

const WCHAR* CSoundsManager::GetName(UINT index) const {
  if (index >= m_offsets.size()) return nullptr;
  // ReadSoundList has checked that each offset lies in the text and has a terminator after it. The
  // pointer is good only until the list is read again or unloaded.
  return m_names.data() + m_offsets[index];
}
