// A sound object over one DirectSound secondary buffer: a WAV sound loaded whole, or a
// four-second ring that a producer keeps filling with 16-bit PCM while it plays looped.
#pragma once

#include "CAudioObject.h"
#include "dsound/DSound.h"

class CWaveReader;

// The largest sound buffer the objects make.
constexpr DWORD kAudioMaxBufferBytes = 0x0FFFFFFF;

class CAudioObjectDX81 : public CAudioObject {
 public:
  explicit CAudioObjectDX81(WorldData* worldData);
  ~CAudioObjectDX81() override;

  HRESULT Unload() override;
  void Play() override;
  void Stop() override;
  void Pause() override;
  float GetSpeed() override;
  void SetSpeed(float factor) override;
  float GetPan() override;
  void SetPan(float pan) override;
  float GetVolume() override;
  void SetVolume(float volume) override;
  bool IsLooping() override;
  void SetLoop(bool loop) override;
  bool IsPlaying() override;
  void SetCurrentPosition(DWORD bytes) override;
  DWORD GetElapsedTime() override;
  DWORD GetPlayPosition() override;
  void SetPosition3D(float x, float y, float z) override;
  void SetVelocity3D(float x, float y, float z) override;
  HRESULT MakeAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples,
                           const WCHAR* name) override;
  HRESULT UpdateAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples) override;
  DWORD GetBufferSeconds() override;
  HRESULT MakeAudioFromAddress(const void* address, DWORD size, const WCHAR* name) override;
  HRESULT LoadAudioFromPacker(PackHandle* pack) override;
  HRESULT LoadAudioFromFile(const WCHAR* path, bool relative) override;
  HRESULT LoadAudioReserved(DWORD value) override;

  // The secondary buffer, null while no sound is made; for the engine's tests and diagnostics.
  IDirectSoundBuffer* GetBuffer() const { return m_pBuffer; }
  DWORD GetWriteCursor() const { return m_writeCursor; }

 private:
  bool Is3D() const { return (m_flags & AUDIO_OBJECT_3D) != 0; }
  IDirectSound8* Device() const;
  // Restores a lost buffer before it is filled; a bounded number of tries.
  HRESULT RestoreIfLost();
  // Makes the buffer from an opened reader and fills it; the reader is closed on every path. The
  // music, which plays long, is played from its file where it lies (path), when the file allows.
  HRESULT MakeBufferFromReader(CWaveReader* reader, const WCHAR* path = nullptr);

  IDirectSoundBuffer* m_pBuffer = nullptr;
  DWORD m_writeCursor = 0;
  // The streaming ring's size in bytes, the size of the buffer that MakeAudioFromRaw made.
  DWORD m_ringBytes = 0;
  IDirectSound3DBuffer* m_p3DBuffer = nullptr;
  DS3DBUFFER m_3DParameters = {};
  DWORD m_3DApplyMode = DS3D_IMMEDIATE;
  DWORD m_lastPlayPosition = 0;
};
