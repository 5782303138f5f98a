// PackFindEntry over a pack of 5,000 entries, beside a hash map from the same names to their
// places as the baseline, and the walk of the whole directory that the index stands in for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "../Paired.h"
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

// Both in turn, on the thread's processor clock (Paired.h), in rounds of many lookups: "ratio" is
// the median over the rounds of the lookup's time over the hash map's, "walk_ratio" a directory
// walk's (the median of a few) over the hash map's lookup.
void BM_PackFindEntryOverHashMap(benchmark::State& state) {
  constexpr int kLookups = 256;
  PackFixture& f = Fixture();
  std::u16string name = WantedName(int(state.range(0)));
  paired::Run(
      state, "lookup",
      [&] {
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(PackFindEntry(name.c_str(), &f.handle));
      },
      [&] {
        for (int i = 0; i < kLookups; ++i) HashMapLookup(f, name);
      });
  auto walk = [&] { benchmark::DoNotOptimize(PackFindEntryByWalk(name.c_str(), &f.handle)); };
  std::vector<double> walks;
  for (int i = 0; i < 5; ++i) walks.push_back(paired::Time(walk));
  const double map = state.counters["plain_ms"] / 1000.0 / kLookups;
  state.counters["walk_ratio"] = map > 0 ? paired::Median(walks) / map : 0;
}

}  // namespace

// Entry positions: the first, the middle, the last, and a name that is not there.
BENCHMARK(BM_PackFindEntry)->Arg(0)->Arg(kEntries / 2)->Arg(kEntries - 1)->Arg(-1);
BENCHMARK(BM_UnorderedMapBaseline)->Arg(0)->Arg(kEntries / 2)->Arg(kEntries - 1)->Arg(-1);
BENCHMARK(BM_PackFindEntryOverHashMap)->Arg(0)->Arg(kEntries / 2)->Arg(kEntries - 1)->Arg(-1)->Iterations(2000);

BENCHMARK_MAIN();
