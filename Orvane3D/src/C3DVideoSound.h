// What a video needs of the audio module to play its sound: a streamed sound object and the engine
// that makes and deletes it. The audio module's sound objects and engine carry these interfaces, so
// that the video reaches them through the world's audio module without depending on that module.
#pragma once

#include "win32/Win32Types.h"

struct WorldData;

// A sound fed with blocks of interleaved 16-bit PCM while it plays (the streaming ring).
class C3DVideoSound {
 public:
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
  // Milliseconds played since the previous call.
  virtual DWORD GetElapsedTime() = 0;
  virtual HRESULT MakeAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples,
                                   const WCHAR* name) = 0;
  virtual HRESULT UpdateAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples) = 0;

 protected:
  // Sounds are deleted through their engine, never through this interface.
  ~C3DVideoSound() = default;
};

// The audio module as a video sees it.
class C3DVideoSoundEngine {
 public:
  // A new listed sound object for a video (the audio module's CreateAudioObject(1, 0)); null when
  // none can be made.
  virtual C3DVideoSound* CreateVideoSound() = 0;
  // Hands the sound back to the engine that made it.
  virtual HRESULT DeleteVideoSound(C3DVideoSound* sound) = 0;

 protected:
  ~C3DVideoSoundEngine() = default;
};

// The world's audio module seen as a video sound engine; null when the world has no audio module or
// its module offers no streamed sounds.
C3DVideoSoundEngine* WorldVideoSoundEngine(const WorldData* worldData);
