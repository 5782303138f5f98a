// The construction file, header and all, as the demo chapter's world prepares the game from it:
// the screens made by their type codes over the chapter's own level, tooltip and layer files, the
// slots' level times, then a new story from the chapter's virgin profile and its first level. A
// prepared game has the levels and tooltips the file lists, and a story asks only for one of them.
//
// The seeds are the chapter's construction and variants of it (no level, another first level,
// other codes), written by this target:
//   ORVANE_FUZZ_SEEDS=fuzz/corpus/fuzz_construction_prepare build/fuzz/fuzz/Murloft/fuzz_construction_prepare -runs=0
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CScreenBase.h"
#include "CStreamMemory.h"
#include "ConstructionFile.h"
#include "fuzz_chapter_world.h"

namespace {

// The layers and params the world's load counts before it prepares the game (the menu scenes').
ProfileCounts& BeforeThePreparation() {
  static ProfileCounts counts{};
  return counts;
}

std::u16string ConstructionName(FuzzChapterWorld* world) {
  WCHAR name[kWorldPathLength];
  world->MakeRawName(kConstructionSuffix, name, kWorldPathLength);
  return name;
}

void WriteSeeds(const std::string& folder, const std::vector<uint8_t>& chapter) {
  CStreamMemory in(STREAM_READ, static_cast<const void*>(chapter.data()), chapter.size());
  RawFileHeader header;
  ConstructionFile file;
  if (in.Open() < 0 || ReadRawFileHeader(&in, kRawFileVersion, "Murloft", &header) != RawHeaderCheck::kAccepted)
    abort();
  const std::vector<uint8_t> head(chapter.begin(), chapter.begin() + in.Tell());
  if (ReadConstructionFile(&in, &file) < 0) abort();
  auto write = [&folder, &head](const std::string& name, const ConstructionFile& f) {
    C3DObjectRawBuffer out;
    if (out.Open() != 0 || !WriteConstructionFile(&out, f)) abort();
    std::vector<uint8_t> bytes = head;
    bytes.insert(bytes.end(), out.Bytes(), out.Bytes() + out.Size());
    if (!FuzzWriteSeed(folder, name, bytes)) abort();
  };
  write("chapter.raw", file);
  ConstructionFile variant = file;
  variant.levelCodes.clear();
  variant.tooltipCodes.clear();
  write("no_level.raw", variant);
  variant = file;
  variant.firstLevel = DWORD(file.levelCodes.size() - 1);
  write("last_level_first.raw", variant);
  variant = file;
  variant.levelCodes.resize(1);
  write("only_the_first_level.raw", variant);
  variant = file;
  std::swap(variant.levelCodes.front(), variant.levelCodes.back());
  write("codes_swapped.raw", variant);
  variant = file;
  variant.tooltipCodes.push_back(kScreenTypeTooltipInventory);
  write("one_tooltip_more.raw", variant);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzChapterWorld* world = FuzzChapter();
  FuzzServeRawFromMemory(world);
  if (const char* seeds = std::getenv("ORVANE_FUZZ_SEEDS"))
    WriteSeeds(seeds, FuzzRawFiles::Files()[ConstructionName(world)]);
  // What the chapter's own preparation adds, taken from the totals of the load.
  GameState* gs = world->GetGameState();
  const DWORD layers = gs->layerCount, params = gs->paramCount;
  gs->layerCount = gs->paramCount = 0;
  if (world->OnPrepareGame(0) != RESULT_OK || gs->layerCount > layers || gs->paramCount > params) abort();
  BeforeThePreparation().layers = layers - gs->layerCount;
  BeforeThePreparation().params = params - gs->paramCount;
  gs->layerCount = layers;
  gs->paramCount = params;
  FuzzRawFiles::ReplacedName() = ConstructionName(world);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  FuzzChapterWorld* world = FuzzChapter();
  FuzzRawFiles::Replacement().assign(data, data + size);
  GameState* gs = world->GetGameState();
  world->SetGameMode(kGameModeNone);
  world->m_nextLevel = kNoLevel;
  world->m_askedParam = -1;
  // The screens add their layers and params to the totals while they read their files, to what
  // the world's load had counted before it prepared the game.
  gs->layerCount = BeforeThePreparation().layers;
  gs->paramCount = BeforeThePreparation().params;

  if (world->OnPrepareGame(0) != RESULT_OK) return 0;
  if (gs->timeAttack) world->ApplyTimeAttack();
  gs->miniGames = world->HasMiniGameLevel();
  if (world->LoadProfiles() != RESULT_OK) abort();
  for (DWORD i = 0; i < world->m_levelCount; ++i) {
    if (!world->GetLevel(INT(i))) abort();
  }
  for (DWORD j = 0; j < world->m_tooltipCount; ++j) {
    if (!world->GetTooltip(INT(j))) abort();
  }
  world->StartNewGame();
  const INT next = world->GetNextLevel();
  if (next != kNoLevel && (next < 0 || DWORD(next) >= world->m_levelCount)) abort();
  return 0;
}
