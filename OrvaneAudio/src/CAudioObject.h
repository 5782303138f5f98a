// One playable sound as the program sees it: play, stop, pause, speed, pan, volume, loop, 3D
// position, streaming from raw 16-bit PCM and loading from WAV data. Made and deleted only by the
// audio engine. Units: volume 0 to 1, pan -1 (left) to 1 (right), speed a factor of 44,100 Hz,
// positions in bytes and times in milliseconds.
#pragma once

#include "C3DVideoSound.h"
#include "CBaseObject.h"
#include "PackHandle.h"
#include "win32/Win32Types.h"

struct WorldData;

// Flags word of a sound object, fixed at creation.
constexpr DWORD AUDIO_OBJECT_TAGGED = 0x1;  // the tag of the engine's list entry
constexpr DWORD AUDIO_OBJECT_MUSIC = 0x2;
constexpr DWORD AUDIO_OBJECT_3D = 0x4;  // a positional buffer with a 3D interface

// Loop word: bit 0 plays looped.
constexpr DWORD AUDIO_LOOP = 0x1;

// A sound object is also the streamed sound a video plays through.
class CAudioObject : public CBaseObject, public C3DVideoSound {
 public:
  explicit CAudioObject(WorldData* worldData);
  ~CAudioObject() override;

  virtual HRESULT Load();
  virtual HRESULT Unload();
  void Play() override = 0;
  void Stop() override = 0;
  virtual void Pause() = 0;
  virtual float GetSpeed() = 0;
  virtual void SetSpeed(float factor) = 0;
  virtual float GetPan() = 0;
  virtual void SetPan(float pan) = 0;
  virtual float GetVolume() = 0;
  virtual void SetVolume(float volume) = 0;
  virtual bool IsLooping() = 0;
  virtual void SetLoop(bool loop) = 0;
  bool IsPlaying() override = 0;
  virtual void SetCurrentPosition(DWORD bytes) = 0;
  DWORD GetElapsedTime() override = 0;
  virtual DWORD GetPlayPosition() = 0;
  virtual void SetPosition3D(float x, float y, float z) = 0;
  virtual void SetVelocity3D(float x, float y, float z) = 0;
  // The base operations of the makers and loaders only keep the sound's name.
  HRESULT MakeAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples,
                           const WCHAR* name) override;
  HRESULT UpdateAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples) override;
  virtual DWORD GetBufferSeconds();
  virtual HRESULT MakeAudioFromAddress(const void* address, DWORD size, const WCHAR* name);
  virtual HRESULT LoadAudioFromPacker(PackHandle* pack);
  virtual HRESULT LoadAudioFromFile(const WCHAR* path, bool relative);
  virtual HRESULT LoadAudioReserved(DWORD value);

  DWORD GetFlags() const { return m_flags; }
  void SetFlags(DWORD flags) { m_flags = flags; }
  DWORD GetLoopWord() const { return m_loop; }
  void SetLoopWord(DWORD loop) { m_loop = loop; }
  // Identifies the sound only; null until a make or load operation kept one.
  const WCHAR* GetName() const { return m_pName; }

 protected:
  // Replaces the name by a copy of the text (none for null).
  void KeepName(const WCHAR* name);
  void FreeName();

  WorldData* m_pWorldData;
  DWORD m_flags = 0;
  DWORD m_loop = 0;
  WCHAR* m_pName = nullptr;
};
