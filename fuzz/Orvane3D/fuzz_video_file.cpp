// The Ogg video reader on a file of arbitrary bytes: the video streams from the file as it plays,
// so the reads, seeks and the end of the file go through the file stream.
#include <cstdint>

#include "FuzzInputFile.h"
#include "VideoFuzzWorld.h"

// The fuzz build has no test folders: the fixtures' recording renderer is compiled in here.
#include "TestRenderer.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CWorld* world = LoadedVideoWorld();
  static FuzzInputFile file("video.ogv");
  C3DEngine* renderer = world->Get3DEngine();
  if (!renderer || !file.Write(data, size)) return 0;
  C3DVideo* video = renderer->CreateVideo(0, kVideoLoop);
  if (!video) return 0;
  if (video->LoadFromFile(file.Path()) >= 0) PlayLoadedVideo(video);
  renderer->DeleteVideo(video);
  return 0;
}
