// sound_builder: renders the scores of a sound plan into WAV files and writes the sound list (see
// SoundBuilder.h and SoundScore.h).
//
//   sound_builder --plan PLAN.txt --data DIR --list FILE [--report]
//
// --report prints each file's length, format, peak and loudness.
#include <cstdio>
#include <string>

#include "SoundBuilder.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: sound_builder --plan PLAN.txt --data DIR --list FILE [--report]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plan, data, list;
  bool report = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--plan" || a == "--data" || a == "--list") && i + 1 < argc) {
      std::string& target = a == "--plan" ? plan : a == "--data" ? data : list;
      target = argv[++i];
    } else if (a == "--report") {
      report = true;
    } else {
      return Usage();
    }
  }
  if (plan.empty() || data.empty() || list.empty()) return Usage();
  std::string error, text;
  if (!BuildSounds(plan, data, list, &error, report ? &text : nullptr)) {
    std::fprintf(stderr, "sound_builder: %s\n", error.c_str());
    return 1;
  }
  if (report) std::fputs(text.c_str(), stdout);
  return 0;
}
