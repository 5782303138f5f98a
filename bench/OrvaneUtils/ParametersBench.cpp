// Typed settings reads through CParametersStatic (with and without the section cache), beside a
// hash map of the same (section, key) names holding the parsed values as the baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "CParametersStatic.h"

namespace {

constexpr int kSections = 12;
constexpr int kKeys = 30;

std::string SectionName(int s) { return "SECTION_" + std::to_string(s); }
std::string KeyName(int k) { return "KEY_NUMBER_" + std::to_string(k); }

// Widens byte by byte, which is right for ASCII, and the names built here are ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Settings {
  // Writes the settings text and, for the last section, the same values into the maps. Key names
  // repeat in every section, so a read must match the section too: KEY_NUMBER_5 is 2005 in
  // SECTION_2 but 11005 in SECTION_11.
  Settings() {
    for (int s = 0; s < kSections; ++s) {
      text += "; section " + std::to_string(s) + "\n[" + SectionName(s) + "]\n";
      for (int k = 0; k < kKeys; ++k) {
        text += KeyName(k) + " = " + std::to_string(s * 1000 + k) + "\n";
        text += "FLOAT_" + KeyName(k) + " = " + std::to_string(k) + ".25\n";
      }
    }
    // The last section is the one read, as the world's settings reads walk to their section.
    section = Wide(SectionName(kSections - 1));
    for (int k = 0; k < kKeys; ++k) {
      keys.push_back(Wide(KeyName(k)));
      floatKeys.push_back(Wide("FLOAT_" + KeyName(k)));
      ints[section + u"/" + keys.back()] = (kSections - 1) * 1000 + k;
      // Quarters are exact in binary, so this equals the ".25" written in the text.
      floats[section + u"/" + floatKeys.back()] = float(k) + 0.25f;
    }
  }

  std::string text;
  std::u16string section;
  std::vector<std::u16string> keys, floatKeys;
  std::unordered_map<std::u16string, int> ints;
  std::unordered_map<std::u16string, float> floats;
};

const Settings& Text() {
  static Settings settings;
  return settings;
}

// The parser is built and its cache mode set before the loop, so the time covers the reads alone.
// A pass makes 60 of them, an int and a float for each of 30 keys.
void ReadAll(benchmark::State& state, int cacheMode) {
  const Settings& t = Text();
  CParametersStatic p(t.text.data(), t.text.size());
  p.SetSectionCache(cacheMode);
  for (auto _ : state) {
    for (size_t k = 0; k < t.keys.size(); ++k) {
      benchmark::DoNotOptimize(p.GetInt(t.section.c_str(), t.keys[k].c_str(), 0));
      benchmark::DoNotOptimize(p.GetFloat(t.section.c_str(), t.floatKeys[k].c_str(), 0.0f));
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(2 * t.keys.size()));
}

void BM_SettingsReads(benchmark::State& state) { ReadAll(state, 0); }
void BM_SettingsReadsSectionCache(benchmark::State& state) { ReadAll(state, 1); }

void BM_UnorderedMapBaseline(benchmark::State& state) {
  const Settings& t = Text();
  for (auto _ : state) {
    for (size_t k = 0; k < t.keys.size(); ++k) {
      // The joined name must match the "section/key" form the constructor stored. Joining happens
      // inside the timed loop, so the baseline pays for building and hashing the string as well as
      // for the lookup.
      auto i = t.ints.find(t.section + u"/" + t.keys[k]);
      benchmark::DoNotOptimize(i == t.ints.end() ? 0 : i->second);
      auto f = t.floats.find(t.section + u"/" + t.floatKeys[k]);
      benchmark::DoNotOptimize(f == t.floats.end() ? 0.0f : f->second);
    }
  }
  // Counts 60 reads per pass as ReadAll does, which makes the items per second comparable.
  state.SetItemsProcessed(state.iterations() * int64_t(2 * t.keys.size()));
}

}  // namespace

BENCHMARK(BM_SettingsReads);
BENCHMARK(BM_SettingsReadsSectionCache);
BENCHMARK(BM_UnorderedMapBaseline);

BENCHMARK_MAIN();
