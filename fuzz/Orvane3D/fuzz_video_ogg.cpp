// The Ogg video reader on arbitrary bytes: a load from memory, then a few frames of decoding with
// the loop option, in a world with the test renderer and a streamed sound that only counts time.
#include <cstdint>

#include "VideoFuzzWorld.h"

// The fuzz build has no test folders: the fixtures' recording renderer is compiled in here.
#include "TestRenderer.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CWorld* world = LoadedVideoWorld();
  C3DEngine* renderer = world->Get3DEngine();
  if (!renderer) return 0;
  C3DVideo* video = renderer->CreateVideo(0, kVideoLoop);
  if (!video) return 0;
  if (video->LoadFromAddress(data, DWORD(size), u"fuzz.ogv") >= 0) PlayLoadedVideo(video);
  renderer->DeleteVideo(video);
  return 0;
}
