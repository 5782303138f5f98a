// PackFindEntry over a pack of 5,000 entries, beside a hash map from the same names to their
// places as the baseline, and the walk of the whole directory that the index stands in for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "OrvaneBytes.h"
#include "OrvaneStrings.h"
#include "PackFile.h"
#include "PackWriter.h"

namespace {

constexpr int kEntries = 5000;

std::string EntryName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "Textures\\Level_%02d\\Object_%04d.png", i % 40, i);
  return name;
}

struct Place {
  long offset;
  DWORD size;
};

class PackFixture {
 public:
  PackFixture() {
    std::vector<PackEntry> entries;
    for (int i = 0; i < kEntries; ++i) entries.push_back({EntryName(i), Bytes(64 + i % 200, 0x5A)});
    Bytes pack;
    std::string error;
    BuildPack(entries, kBuildScrambleKey, true, &pack, &error);
    std::memset(&handle, 0, sizeof handle);
    handle.file = std::tmpfile();
    std::fwrite(pack.data(), 1, pack.size(), handle.file);
    for (int i = 0; i < kEntries; ++i) {
      std::string narrow = EntryName(i);
      std::u16string wide(narrow.begin(), narrow.end());
      PackFindEntry(wide.c_str(), &handle);
      index[Folded(EntryName(i))] = Place{std::ftell(handle.file), handle.entrySize};
    }
  }
  ~PackFixture() { std::fclose(handle.file); }

  static std::string Folded(std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return s;
  }

  PackHandle handle;
  std::unordered_map<std::string, Place> index;
};

PackFixture& Fixture() {
  static PackFixture fixture;
  return fixture;
}

std::u16string WantedName(int position) {
  if (position < 0) return u"textures\\missing.png";
  std::string n = EntryName(position);
  return std::u16string(n.begin(), n.end());
}

void BM_PackFindEntry(benchmark::State& state) {
  PackFixture& f = Fixture();
  std::u16string name = WantedName(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PackFindEntry(name.c_str(), &f.handle));
  state.SetItemsProcessed(state.iterations());
}

// The same lookup through a hash map of folded names, positioning the file as the pack does.
void HashMapLookup(PackFixture& f, const std::u16string& name) {
  char narrow[kPackNameLimit];
  WideToNarrow(name.c_str(), narrow, sizeof narrow);
  auto it = f.index.find(PackFixture::Folded(narrow));
  if (it != f.index.end()) std::fseek(f.handle.file, it->second.offset, SEEK_SET);
  benchmark::DoNotOptimize(it);
}

void BM_UnorderedMapBaseline(benchmark::State& state) {
  PackFixture& f = Fixture();
  std::u16string name = WantedName(int(state.range(0)));
  for (auto _ : state) HashMapLookup(f, name);
  state.SetItemsProcessed(state.iterations());
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Both in the same iteration, in rounds long enough for the clock: "ratio" is the lookup's time
// over the hash map's, "walk_ratio" the directory walk's over the hash map's.
void BM_PackFindEntryOverHashMap(benchmark::State& state) {
  constexpr int kRounds = 64;
  PackFixture& f = Fixture();
  std::u16string name = WantedName(int(state.range(0)));
  using Clock = std::chrono::steady_clock;
  double lookup = 0, walk = 0, map = 0;
  for (auto _ : state) {
    Clock::time_point a = Clock::now();
    for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(PackFindEntry(name.c_str(), &f.handle));
    Clock::time_point b = Clock::now();
    for (int i = 0; i < kRounds; ++i) HashMapLookup(f, name);
    Clock::time_point c = Clock::now();
    benchmark::DoNotOptimize(PackFindEntryByWalk(name.c_str(), &f.handle));
    Clock::time_point d = Clock::now();
    lookup += Seconds(b - a);
    map += Seconds(c - b);
    walk += Seconds(d - c) * kRounds;
  }
  state.counters["ratio"] = map > 0 ? lookup / map : 0;
  state.counters["walk_ratio"] = map > 0 ? walk / map : 0;
}

}  // namespace

// Entry positions: the first, the middle, the last, and a name that is not there.
BENCHMARK(BM_PackFindEntry)->Arg(0)->Arg(kEntries / 2)->Arg(kEntries - 1)->Arg(-1);
BENCHMARK(BM_UnorderedMapBaseline)->Arg(0)->Arg(kEntries / 2)->Arg(kEntries - 1)->Arg(-1);
BENCHMARK(BM_PackFindEntryOverHashMap)->Arg(0)->Arg(kEntries / 2)->Arg(kEntries - 1)->Arg(-1);

BENCHMARK_MAIN();
