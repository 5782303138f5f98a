// A world for the video fuzz targets: the test renderer and a streamed sound that only counts
// time, and a few frames of decoding of a loaded video with the loop option.
#pragma once

#include <cstdint>

#include "C3DVideoOgg.h"
#include "C3DVideoSound.h"
#include "CEngineModule.h"
#include "CWorld.h"
#include "ModuleRegistry.h"
#include "TestRenderer.h"

class CountingSound : public C3DVideoSound {
 public:
  virtual ~CountingSound() = default;
  void Play() override { playing_ = true; }
  void Stop() override { playing_ = false; }
  bool IsPlaying() override { return playing_; }
  DWORD GetElapsedTime() override { return playing_ ? 40 : 0; }
  HRESULT MakeAudioFromRaw(DWORD, DWORD, DWORD, const void*, const WCHAR*) override { return RESULT_OK; }
  HRESULT UpdateAudioFromRaw(DWORD channels, DWORD, DWORD frames, const void* samples) override {
    // Reads the block's last byte so that a block reaching past its buffer shows.
    const size_t length = size_t(channels) * frames * 2;
    if (length) last_ = static_cast<const BYTE*>(samples)[length - 1];
    return RESULT_OK;
  }

 private:
  bool playing_ = false;
  volatile BYTE last_ = 0;
};

class CountingAudio : public CEngineModule, public C3DVideoSoundEngine {
 public:
  C3DVideoSound* CreateVideoSound() override { return new CountingSound(); }
  HRESULT DeleteVideoSound(C3DVideoSound* sound) override {
    delete static_cast<CountingSound*>(sound);
    return RESULT_OK;
  }
  static CBaseObject* Create(WorldData*) { return new CountingAudio(); }
};

inline CWorld* LoadedVideoWorld() {
  CWorld* world = new CWorld();
  WorldData* data = world->GetWorldData();
  TestRenderer::Register(data);
  ModuleRegistration* audio = RegisterModule(MODULE_AUDIO, data);
  audio->descriptor = &g_AudioDescriptors[2];
  audio->create = &CountingAudio::Create;
  audio->destroy = &DestroyModuleInstance;
  ValidPlatform(2, 2, 0, 0, data);
  world->Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF);
  data->frameFactor = 1.0;
  return world;
}


// Decodes a few frames of a video that loaded.
inline void PlayLoadedVideo(C3DVideo* video) {
  for (int i = 0; i < 12 && !video->IsStopped(); ++i) video->Update();
}
