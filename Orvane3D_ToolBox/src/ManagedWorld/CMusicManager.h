// The one music of the game: a looping WAV file with a volume and a fade level that moves towards
// silence or full level over time. The file changes only when another one is asked for.
#pragma once

#include "CBaseObject.h"
#include "WorldData.h"
#include "win32/Win32Types.h"

class CAudioObject;

// The fade directions.
constexpr BYTE kMusicFadeOut = 0;
constexpr BYTE kMusicFadeIn = 1;

class CMusicManager : public CBaseObject {
 public:
  explicit CMusicManager(WorldData* worldData);
  // The owner calls Unload first.
  ~CMusicManager() override;

  // Makes the music object and loads the default music (game settings MUSIC MUSIC_FILE_NAME,
  // "music.wav") without playing it. 0x80000001 without an audio module or when that file cannot
  // be loaded.
  virtual HRESULT Load();
  // Hands the music object back to the engine; 0.
  virtual HRESULT Unload();

  // Loads another music file from the data folder unless its file part is the current music's; an
  // empty or missing name means the default music. The new music is not started. 0 or 0x80000001
  // (a name that would leave the data folder counts as missing; the current music then stays).
  HRESULT PlayMusic(const WCHAR* name, BYTE emptyMeansDefault);
  // Whether PlayMusic would change the file: file parts compared exactly, letter case included.
  bool IsNewMusic(const WCHAR* name, BYTE emptyMeansDefault);
  // -1 keeps the stored volume. The music takes it; volume 0 with the stop flag stops a playing
  // music, any other volume starts a music that is not playing.
  void SetVolume(float volume, BYTE stop);
  // One frame of the fade at speed x the frame factor; the music plays at volume x fade level.
  void Fade(float speed);

  float GetVolume() const { return m_volume; }
  float GetFadeLevel() const { return m_fadeLevel; }
  void SetFadeLevel(float level) { m_fadeLevel = level; }
  BYTE GetFadeDirection() const { return m_fadeDirection; }
  void SetFadeDirection(BYTE direction) { m_fadeDirection = direction; }
  CAudioObject* GetMusic() const { return m_pMusic; }
  const WCHAR* GetDefaultName() const { return m_defaultName; }

 private:
  // The file part of the current music's name; null when nothing is loaded.
  const WCHAR* CurrentFilePart() const;

  WorldData* m_pWorldData;
  float m_fadeLevel = 0.0f;
  BYTE m_fadeDirection = kMusicFadeOut;
  CAudioObject* m_pMusic = nullptr;
  float m_volume = 1.0f;
  WCHAR m_defaultName[kWorldPathLength] = {};
};
