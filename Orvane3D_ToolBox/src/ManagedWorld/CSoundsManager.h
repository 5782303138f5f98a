// Every sound effect of the game by index: the sound list is read once and gives one sound object
// per name; a sound's WAV file is read only when the sound is first wanted, and a sound that two
// level changes in a row did not want gives its buffer back.
#pragma once

#include <functional>
#include <vector>

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;
class CAudioEngine;
class CAudioObject;
class CStream;

// The world's audio module, or null when the world has none.
CAudioEngine* WorldAudioEngine(const WorldData* worldData);

// True for a name that stays inside the data folder: not empty, not absolute (no leading "\\" or
// "/", no drive), and no ".." part. Sound and music names from the data are checked with it.
bool IsDataFolderName(const WCHAR* name);

// The data folder followed by the name, in a buffer of kWorldPathLength characters; false, with an
// empty path, for a name that IsDataFolderName refuses or that does not fit.
bool MakeDataFilePath(const WorldData* worldData, const WCHAR* name, WCHAR* path);

// States of a sound record.
constexpr DWORD kSoundNotLoaded = 0;
constexpr DWORD kSoundWanted = 1;     // loaded and wanted since the last purge
constexpr DWORD kSoundNotWanted = 2;  // loaded, not wanted since the last purge

// The name of the sound list, after the folder prefix.
constexpr const WCHAR* kSoundListName = u"_sounds.ascii.ucs2.raw";

class CSoundsManager : public CBaseObject {
 public:
  // Opens a raw data file by name the way the managed world does (mode 0: the external pack, then
  // the main pack); answers an open stream that the caller closes and deletes, or null.
  using RawStreamOpener = std::function<CStream*(const WCHAR* name, DWORD mode)>;

  // The source kinds word decides how the list's name is built (its raw-data field).
  CSoundsManager(WorldData* worldData, DWORD sourceKinds, RawStreamOpener openRawStream);
  // Frees the records and the text; the sound objects stay with the audio engine.
  ~CSoundsManager() override;

  virtual HRESULT Load();
  // Stops every sound and frees the records and the text; the sound objects stay with the audio
  // engine, which deletes them at its own Unload. 0.
  virtual HRESULT Unload();

  // Reads the sound list found under the folder prefix and makes one sound object per name (the
  // objects of an earlier list are handed back to the engine). 0 or 0x80000001.
  HRESULT OnRawSounds(const WCHAR* prefix);
  // Reads a sound list from the stream into the names and offsets, without sound objects. A list
  // whose sizes are wrong, whose count passes 65,535 or whose offsets or names run past its text
  // is refused (0x80000001) and the names stay as they were.
  HRESULT ReadSoundList(CStream* stream);

  // Makes sure the sound is loaded, records it as wanted, applies the loop flag and the volume;
  // the caller plays it. 0x80000001 without an audio module, for an index past the list, or when
  // the file cannot be loaded (the sound then stays unloaded).
  HRESULT AddSound(UINT index, BYTE loop);
  // The object of the sound, sound 0's for an index past the list; null for an empty list.
  CAudioObject* GetSound(UINT index);
  // One step of the unload rule: wanted sounds become not wanted, sounds not wanted since the last
  // purge give their buffer back.
  void Purge();
  // A loaded sound counts as wanted again, so that the next purge keeps it.
  void MarkWanted(UINT index);

  // -1 keeps the stored volume; every loaded sound takes it (the music excepted).
  void SetVolume(float volume);
  // Gives the volume to every loaded sound without storing it.
  void ApplyVolume(float volume);
  float GetVolume() const { return m_volume; }

  WORD GetCount() const { return m_count; }
  // The record's state, or kSoundNotLoaded past the list.
  DWORD GetState(UINT index) const;
  // The name of the sound in the list's text; null past the list.
  const WCHAR* GetName(UINT index) const;

 private:
  struct SoundRecord {
    CAudioObject* object;
    DWORD state;
  };

  void GiveVolume(float volume);
  // Hands the objects of the records back to the engine and empties the records.
  void DeleteSoundObjects();

  WorldData* m_pWorldData;
  DWORD m_sourceKinds;
  RawStreamOpener m_openRawStream;
  std::vector<SoundRecord> m_records;
  std::vector<WCHAR> m_names;
  std::vector<WORD> m_offsets;
  WORD m_count = 0;
  float m_volume = 1.0f;
};
