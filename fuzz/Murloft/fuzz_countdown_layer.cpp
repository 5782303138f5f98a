// Countdown files and profile blocks of any content: the bytes are a countdown file, then, from
// where its reader stopped, a profile block. A block it takes must leave a state of 0 to 3, a fade
// progress of 0 to 1 and a remaining time that is a number not below 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CMurloftWorld.h"
#include "CScreenLayeredTimer.h"
#include "CStreamMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMurloftWorld* world = new CMurloftWorld();
  WorldData* wd = world->GetWorldData();
  wd->frameFactor = 1.0;
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  stream.Open();
  CScreenLayeredTimer timer(wd, 0);
  timer.ReadReleaseData(&stream);
  if (timer.LoadProgress(&stream, 0) >= 0) {
    const float t = timer.GetFadeProgress();
    const float ticks = timer.GetRemainingTicks();
    if (timer.GetState() < 0 || timer.GetState() > 3 || !(t >= 0.0f && t <= 1.0f) || !std::isfinite(ticks) ||
        ticks < 0.0f)
      std::abort();
    for (int i = 0; i < 4; ++i) timer.UpdateCountdown();
    timer.RenderText();
  }
  timer.Unload();
  return 0;
}
