// What the mini-games' board targets share: a game world made once, on the test renderer, whose
// every resource is a block in memory (the chapter's own models of the game's level, made by the
// mesh writer from their description in the sources; any other picture a few bytes), with the game
// settings at their defaults, a clock and a keyboard that stand still, and the level flow a board
// asks for at its end counted, never carried out (no level entered, no profile written); and the
// round of one input: a level file, its header included, read into a fresh level, which is entered,
// played by the moves in the bytes left after the level's data (two a move; a short fixed game
// without any), skipped, left and unloaded.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CMurloftWorld.h"
#include "CParametersStatic.h"
#include "CRandom.h"
#include "CStreamMemory.h"
#include "GameState.h"
#include "MiniGameCommon.h"
#include "MeshWriter.h"
#include "ModuleRegistry.h"
#include "RawFileHeader.h"
#include "ScreenLayeredLevelBase.h"
#include "TestRenderer.h"
#include "WorldData.h"
#include "win32/Win32TestSeam.h"

class FuzzBoardWorld : public CMurloftWorld {
 public:
  // Only what the screens read: scales, text and background sizes, the mini-games' settings, a
  // camera of scale 1.
  HRESULT LoadWorld(DWORD) override {
    WorldData* wd = m_pWorldData;
    GameState* state = wd->gameState;
    if (!state) return RESULT_OUT_OF_MEMORY;
    ReadScaleSettings(state, wd->gameSettings, wd->virtualWidth, wd->virtualHeight);
    ReadTextSizeSettings(state, wd->gameSettings);
    ReadBackgroundSettings(state, wd->gameSettings);
    ResetForFreshStart(state);
    if (ReadGameSettings(state, wd->gameSettings, wd->logPath) < 0) return RESULT_FAIL;
    for (int i = 0; i < 16; ++i) state->sceneMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    return RESULT_OK;
  }
  HRESULT UnloadWorld() override { return RESULT_OK; }
  HRESULT LoadOptions(const WCHAR*, const WCHAR*, DWORD, DWORD) override { return RESULT_FAIL; }
  HRESULT SaveOptions() override { return RESULT_FAIL; }
  HRESULT SelectLevel(INT) override { return Left(); }
  HRESULT SelectParam(INT) override { return Left(); }
  HRESULT StartGameAtLevel(INT) override { return Left(); }
  void FinishGame(BYTE) override { Left(); }
  void ShowMoreBonus() override { Left(); }
  void ShowSolvedDialog() override {}
  void ReturnToMainMenu() override { Left(); }
  HRESULT SaveGameProgress(BYTE) override { return RESULT_OK; }

  // The level as the world's only level, current, in level play, from the same start every time
  // (a story, the generator seeded alike); Leave forgets it.
  void Enter(ScreenLayeredLevelBase* level, DWORD typeCode) {
    ResetForFreshStart(m_pWorldData->gameState);
    CRandom::Seed(m_pWorldData, 1234);
    if (!m_pLevels) {
      m_pLevels = new ScreenLayeredLevelBase*[1]();
      m_pLevelTypeCodes = new DWORD[1]();
    }
    m_levelCount = 1;
    m_pLevels[0] = level;
    m_pLevelTypeCodes[0] = typeCode;
    m_currentLevel = 0;
    m_screenState = ScreenState::kLevelPlay;
    m_pendingState = kNoPendingState;
    m_levelBusy = 0;
    left = 0;
  }
  void Leave() { m_pLevels[0] = nullptr; }
  // One frame of level play in the world's order (the game step kept as the next frame's busy
  // value), drawn.
  void Frame(ScreenLayeredLevelBase* level) {
    m_levelBusy = level->UpdateGame();
    level->Update();
    level->Render();
  }

  int left = 0;  // how many times the board asked to be left

 private:
  HRESULT Left() {
    ++left;
    return RESULT_OK;
  }
};

// The world's blocks in memory, by name.
inline std::map<std::u16string, std::string>& FuzzBoardBlocks() {
  static std::map<std::u16string, std::string> blocks;
  return blocks;
}

inline HRESULT FuzzBoardLookup(const WCHAR* name, StaticLookupResult* result) {
  static const std::string picture(8, '\x7F');
  auto it = FuzzBoardBlocks().find(name);
  const std::string* block = it != FuzzBoardBlocks().end() ? &it->second : nullptr;
  if (!block) {
    // A missing model fails the model's load as a missing pack entry would; any picture is there.
    const std::u16string n(name);
    if (n.size() >= 4 && n.compare(n.size() - 4, 4, u".3dx") == 0) return RESULT_FAIL;
    block = &picture;
  }
  result->size = DWORD(block->size());
  result->address = block->data();
  return RESULT_OK;
}

// The world, made at the first call with the models of the chapter's level number (the scene and
// collision models and the animations, all from demo/raw/level_<n>.mesh.txt).
inline FuzzBoardWorld* BoardWorld(WORD levelNumber) {
  static FuzzBoardWorld* world = nullptr;
  if (world) return world;
  const std::string description = std::string(FUZZ_CHAPTER_RAW) + "/level_" + std::to_string(levelNumber) + ".mesh.txt";
  std::ifstream in(description, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MeshWriter writer;
  std::string error;
  Bytes mesh, animations;
  if (text.empty() || !writer.Parse(text, &error) || !writer.MeshBytes(&mesh, &error) ||
      !writer.AnimationBytes(&animations, &error))
    abort();
  std::u16string stem = u"_raw.full.Win32/_level_";
  for (char c : std::to_string(levelNumber)) stem += char16_t(c);
  FuzzBoardBlocks()[stem + u".obj.3dx"] = std::string(mesh.begin(), mesh.end());
  FuzzBoardBlocks()[stem + u".col.3dx"] = std::string(mesh.begin(), mesh.end());
  FuzzBoardBlocks()[stem + u".ani.3dx"] = std::string(animations.begin(), animations.end());

  static Win32FakeClock clock{true, 4242LL * 1000000LL, 1000000000LL};
  static Win32FakeKeys keys{};
  keys.active = true;
  Win32GetTestSeam().clock = &clock;
  Win32GetTestSeam().keys = &keys;

  static const std::string settings = "[MINI_GAMES]\nON_BUTTON_PARTICULE_INDEX = 2\n";
  static CParametersStatic gameSettings(settings.data(), settings.size());
  world = new FuzzBoardWorld();
  world->Configure(u"Murloft", u"/nonexistent/", 0, 0);
  world->SetIdentity(0x11111, u"Murloft", u"Murloft", u"/nonexistent/", 0);
  // Without a pack the call says so; every block is in memory.
  world->SetParameters(nullptr, &gameSettings, FuzzBoardLookup, nullptr, 0, nullptr, nullptr);
  TestRenderer::Register(world->GetWorldData());
  if (ValidPlatform(2, 0, 0, 0, world->GetWorldData()) < 0 ||
      world->Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"/nonexistent/", 0xFFFF, 0xFFFF) < 0)
    abort();
  return world;
}

// One move of the script. The first byte's low 2 bits say what: frames, a click, a drag or the
// skip; its other 6 bits are the board point a drag ends on. The second byte is the point clicked
// or dragged from, or for frames their count (low 4 bits, 1 to 16) and length (high 2 bits).
// Points are indices that the game places on its board.
struct BoardMove {
  uint8_t what;
  uint8_t where;
};

// The centre of a grid's cell of an index, row by row (the origin for a grid without cells).
inline Vector3 GridPoint(const MiniGameGrid& grid, uint8_t index) {
  if (grid.columns <= 0 || grid.rows <= 0) return Vector3{0.0f, 0.0f, 0.0f};
  return MiniGameCellCentre(grid, index % grid.columns, (index / grid.columns) % grid.rows);
}

// The game's side of a round: where its board point of an index lies (in board units), and whether
// a click reaches it with a press first.
template <class Level>
struct BoardGame {
  Vector3 (*point)(Level& level, uint8_t index);
  bool pressFirst;
};

template <class Level>
void PlayBoardMove(FuzzBoardWorld* world, Level& level, const BoardGame<Level>& game, const BoardMove& move) {
  WorldData* wd = world->GetWorldData();
  const Vector3 from = game.point(level, move.where);
  const Vector3 to = game.point(level, uint8_t(move.what >> 2));
  switch (move.what & 3) {
    case 0: {
      // Up to 16 frames, some of them long (a slow machine's frame).
      wd->frameFactor = 1.0 + double(move.where >> 6) * 4.0;
      for (int i = 0; i <= (move.where & 15); ++i) world->Frame(&level);
      wd->frameFactor = 1.0;
      break;
    }
    case 1:
      if (game.pressFirst) level.OnMouseDown(from.x, from.y);
      wd->pressPosition[0] = wd->pointerPosition[0] = from.x;
      wd->pressPosition[1] = wd->pointerPosition[1] = from.y;
      wd->buttonsReleased[0] = 1;
      level.OnClick(from.x, from.y);
      wd->buttonsReleased[0] = 0;
      break;
    case 2: {
      level.OnMouseDown(from.x, from.y);
      for (int i = 1; i <= 4; ++i) {
        const float f = float(i) / 4.0f;
        const float delta[3] = {(to.x - from.x) / 4.0f, (to.y - from.y) / 4.0f, 0.0f};
        level.OnMouseMove(from.x + f * (to.x - from.x), from.y + f * (to.y - from.y), delta);
      }
      level.OnMouseUp(to.x, to.y);
      break;
    }
    default:
      world->SkipCurrentStep();
      break;
  }
}

// The round of one input for a game of the type code at the chapter's level number.
template <class Level>
int FuzzBoardRound(const uint8_t* data, size_t size, WORD levelNumber, DWORD typeCode, const BoardGame<Level>& game) {
  if (size > 1 << 16) return 0;
  FuzzBoardWorld* world = BoardWorld(levelNumber);
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  RawFileHeader header;
  if (stream.Open() < 0 || ReadRawFileHeader(&stream, kRawFileVersion, "Murloft", &header) != RawHeaderCheck::kAccepted)
    return 0;

  WorldData* wd = world->GetWorldData();
  Level level(wd, levelNumber);
  if (level.Load() < 0) abort();
  if (level.ReadReleaseData(&stream) >= 0) {
    const size_t at = size_t(stream.Tell());
    std::vector<BoardMove> moves;
    for (size_t i = at; i + 1 < size && moves.size() < 32; i += 2) moves.push_back(BoardMove{bytes[i], bytes[i + 1]});
    if (moves.empty()) moves = {{0, 8}, {1 | 4 << 2, 0}, {2 | 1 << 2, 0}, {0, 15}, {1 | 9 << 2, 9}, {0, 0x4F}};
    world->Enter(&level, typeCode);
    if (level.LoadReleaseModel() >= 0 && level.EnterMode(INT(kLevelModeIntro)) >= 0) {
      for (const BoardMove& move : moves) PlayBoardMove(world, level, game, move);
      // Whatever the moves left, the skip ends the board and the next frames leave it.
      world->SkipCurrentStep();
      world->Frame(&level);
      world->Frame(&level);
    }
    world->Leave();
    level.UnloadReleaseModel();
  }
  level.Unload();
  if (auto* renderer = static_cast<TestRenderer*>(world->Get3DEngine())) renderer->ClearCalls();
  return 0;
}
