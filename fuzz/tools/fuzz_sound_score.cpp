// Reads arbitrary text as a sound score and as a sound plan. A short score that is taken is also
// rendered: its samples never pass full scale.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "SoundBuilder.h"
#include "SoundScore.h"
#include "SoundSynth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  SoundPlan plan;
  if (!ParseSoundPlan(text, "plan.txt", &plan, &error) && error.empty()) std::abort();
  Score score;
  if (!ParseScore(text, "score.txt", &score, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  // Only what renders quickly: a few notes over a short time.
  if (score.notes.size() > 16) return 0;
  double end = score.length > 0 ? score.Seconds(score.length) : 0;
  for (const NoteEvent& n : score.notes) end = std::max(end, score.Seconds(n.at + n.length));
  for (const Instrument& in : score.instruments) end += in.release + in.decay;
  if (end * score.rate * score.channels > 200000) return 0;
  const std::vector<int16_t> pcm = RenderScore(score);
  for (int16_t v : pcm) {
    if (v < -32767) std::abort();
  }
  return 0;
}
