// What the video tests share: a world with the test renderer and, on request, a recording audio
// module whose streamed sounds keep every block they are given and report a clock the test sets.
#pragma once

#include <vector>

#include "C3DVideoOgg.h"
#include "C3DVideoSound.h"
#include "CEngineModule.h"
#include "CWorld.h"
#include "OggVideoWriter.h"
#include "TestRenderer.h"

class FakeVideoSound : public C3DVideoSound {
 public:
  virtual ~FakeVideoSound() = default;
  void Play() override;
  void Stop() override;
  bool IsPlaying() override { return playing; }
  // While playing, every call reports elapsedPerCall milliseconds.
  DWORD GetElapsedTime() override { return playing ? elapsedPerCall : 0; }
  HRESULT MakeAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples,
                           const WCHAR* name) override;
  HRESULT UpdateAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples) override;

  DWORD elapsedPerCall = 0;
  HRESULT makeResult = 0;
  bool playing = false;
  int plays = 0, stops = 0, makes = 0;
  DWORD channels = 0, rate = 0, makeFrames = 0;
  // Frames of each block, and every sample of every block in order.
  std::vector<DWORD> blocks;
  std::vector<SHORT> samples;
};

class FakeAudioModule : public CEngineModule, public C3DVideoSoundEngine {
 public:
  ~FakeAudioModule() override;
  C3DVideoSound* CreateVideoSound() override;
  HRESULT DeleteVideoSound(C3DVideoSound* sound) override;

  static CBaseObject* Create(WorldData* worldData);

  bool failCreate = false;
  // What the next sound is made with.
  DWORD elapsedPerCall = 0;
  HRESULT makeResult = 0;
  int created = 0, deleted = 0;
  std::vector<FakeVideoSound*> sounds;
};

// A world whose audio module a test may set itself.
class VideoCWorld : public CWorld {
 public:
  void SetAudioEngine(CEngineModule* module) { m_pAudioEngine = module; }
};

class VideoWorld {
 public:
  explicit VideoWorld(bool withAudio = false);
  ~VideoWorld();
  VideoWorld(const VideoWorld&) = delete;
  VideoWorld& operator=(const VideoWorld&) = delete;

  // A new video from the renderer, loaded from memory (the file must outlive the video); null when
  // the load failed (the video is then deleted and result tells why).
  C3DVideoOgg* Load(const OggBytes& file, DWORD flags = 0, DWORD option = 0, HRESULT* result = nullptr);
  // One frame of the given frame factor.
  void Step(C3DVideo* video, double frameFactor = 1.0);
  // Frames of the given factor until the video stops, at most maxSteps; answers how many ran.
  int PlayToEnd(C3DVideo* video, double frameFactor, int maxSteps);

  VideoCWorld* world;
  WorldData* data;
  TestRenderer* renderer = nullptr;
  FakeAudioModule* audio = nullptr;
  HRESULT loadResult;
};

// Texture pixel (x, y), rows top first.
Rgb PixelOf(C3DVideo* video, int x, int y);
// The frame index that the picture in the video's texture shows.
int ShownIndex(C3DVideo* video);
// Whether each channel lies within tolerance of the colour.
bool Near(Rgb got, Rgb want, int tolerance = 12);
