// A whole profile file read by the demo chapter's world, as a slot's full load reads it: the header
// part against the chapter's counts, then the world's values and every block of its hint dial,
// toolbar, countdown, tooltips and levels, and the state of the level it names. The first byte
// picks how: bit 0 writes the chapter's four counts over the file's (the other blocks are then
// reached whatever the chapter holds), bit 1 reads the header part only. A taken profile saves
// back to a file that loads again to the same saved bytes; the chapter's virgin profile then puts
// the world back for the next input.
//
// The seeds are the chapter's own profiles, written by this target:
//   ORVANE_FUZZ_SEEDS=fuzz/corpus/fuzz_profile_load build/fuzz/fuzz/Murloft/fuzz_profile_load -runs=0
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CStreamMemory.h"
#include "fuzz_chapter_world.h"

namespace {

constexpr uint8_t kChapterCounts = 1;
constexpr uint8_t kHeaderOnly = 2;
// Where the four counts stand in a profile file: after its u16 version.
constexpr size_t kCountsOffset = 2;
constexpr size_t kCountsEnd = kCountsOffset + 16;

std::vector<uint8_t>& VirginProfile() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

HRESULT Load(FuzzChapterWorld* world, const std::vector<uint8_t>& file, ProfileSlot* record, bool full,
             bool virgin) {
  CStreamMemory in(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  if (in.Open() < 0) return RESULT_FAIL;
  return world->LoadProfile(&in, record, full, virgin);
}

// The world as the chapter's virgin profile leaves it.
void PutTheWorldBack(FuzzChapterWorld* world) {
  FuzzRecord virgin(world->m_levelCount);
  if (Load(world, VirginProfile(), &virgin.record, true, true) != RESULT_OK) abort();
}

void WriteSeeds(FuzzChapterWorld* world, const std::string& folder) {
  std::vector<uint8_t> seed = {kChapterCounts};
  seed.insert(seed.end(), VirginProfile().begin(), VirginProfile().end());
  // A slot in use, so that its world part is read.
  seed[1 + kCountsEnd] = 1;
  bool written = FuzzWriteSeed(folder, "virgin_in_use.sav", seed);
  seed[0] = 0;
  written = written && FuzzWriteSeed(folder, "virgin_as_written.sav", seed);
  seed[0] = kHeaderOnly;
  written = written && FuzzWriteSeed(folder, "virgin_header.sav", seed);

  // A story under way: the first level entered, its state saved after the blocks.
  if (world->StartNewGame() != RESULT_OK || world->GetNextLevel() < 0) abort();
  world->EnterLevel(world->GetNextLevel());
  FuzzRecord played(world->m_levelCount);
  played.record.inUse = 1;
  std::vector<uint8_t> playing = {kChapterCounts};
  const std::vector<uint8_t> saved = FuzzSavedProfile(world, &played.record);
  playing.insert(playing.end(), saved.begin(), saved.end());
  written = written && FuzzWriteSeed(folder, "story_under_way.sav", playing);
  if (!written) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzChapterWorld* world = FuzzChapter();
  VirginProfile() = FuzzRawFile(world, kVirginProfileSuffix);
  // The raw header goes: the slots' files have none.
  CStreamMemory in(STREAM_READ, static_cast<const void*>(VirginProfile().data()), VirginProfile().size());
  RawFileHeader header;
  if (in.Open() < 0 || ReadRawFileHeader(&in, kRawFileVersion, "Murloft", &header) != RawHeaderCheck::kAccepted)
    abort();
  VirginProfile() = FuzzStreamBytes(&in);
  if (const char* seeds = std::getenv("ORVANE_FUZZ_SEEDS")) WriteSeeds(world, seeds);
  PutTheWorldBack(world);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  FuzzChapterWorld* world = FuzzChapter();
  const uint8_t how = data[0];
  std::vector<uint8_t> file(data + 1, data + size);
  if ((how & kChapterCounts) && file.size() >= kCountsEnd) {
    const ProfileCounts counts = world->CurrentProfileCounts();
    const DWORD values[4] = {counts.levels, counts.tooltips, counts.layers, counts.params};
    for (int i = 0; i < 4; ++i) {
      for (int b = 0; b < 4; ++b) file[kCountsOffset + 4 * i + b] = uint8_t(values[i] >> (8 * b));
    }
  }
  const bool full = !(how & kHeaderOnly);

  FuzzRecord record(world->m_levelCount);
  const HRESULT taken = Load(world, file, &record.record, full, false);
  if (taken == RESULT_OK && full && record.record.inUse) {
    const std::vector<uint8_t> saved = FuzzSavedProfile(world, &record.record);
    FuzzRecord again(world->m_levelCount);
    if (Load(world, saved, &again.record, true, false) != RESULT_OK) abort();
    if (FuzzSavedProfile(world, &again.record) != saved) abort();
  }
  PutTheWorldBack(world);
  return 0;
}
