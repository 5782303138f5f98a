// A level kind for the tests (records of the common size, answers the test sets), a tooltip kind
// that counts the calls the levels make, and a fixture: the game test world with level 0 in its
// level list, tooltips, the hint dial, the stars, the countdown and the particles as the test asks,
// level files built by the raw writer and models by the mesh writer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CHint.h"
#include "CParticules.h"
#include "CScreenLayeredTimer.h"
#include "CStars.h"
#include "GameSounds.h"
#include "GameState.h"
#include "LayeredFixture.h"
#include "ParamActionLists.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldData.h"

class TestLevel : public ScreenLayeredLevelBase {
 public:
  TestLevel(WorldData* worldData, WORD index, DWORD typeCode = kScreenTypeScene)
      : ScreenLayeredLevelBase(worldData, index) {
    m_typeCode = typeCode;
  }

  HRESULT AllocateParamRecords() override { return AllocateLevelParams(sizeof(LevelParam)); }
  bool AreStarsDisabled() override { return starsDisabled; }
  INT PickPartAt(float x, float y) override {
    picks.push_back({x, y, 0.0f});
    return pickAnswer;
  }
  INT GetFirstTutorialPage() override { return firstPage; }
  INT GetLastTutorialPage() override { return lastPage; }
  bool IsTutorialPageLocked(INT page) override { return lockedPages.count(page) != 0; }
  void ShowTutorialPageText() override {
    shownPages.push_back(INT(m_pWorldData->gameState->currentTutorialPage));
  }

  using ScreenLayeredLevelBase::HitTestLayerAtRest;
  using ScreenLayeredLevelBase::m_ambientTimers;
  using ScreenLayeredLevelBase::m_paramFinished;
  using ScreenLayeredLevelBase::m_timedOut;

  bool starsDisabled = true;
  INT pickAnswer = -1;
  std::vector<Vector3> picks;
  INT firstPage = 0;
  INT lastPage = 0;
  std::set<INT> lockedPages;
  std::vector<INT> shownPages;
};

// A tooltip with layers of its own (no file), whose collection and part toggles are counted.
class TestTooltip : public ScreenLayeredTooltipBase {
 public:
  TestTooltip(WorldData* worldData, WORD index, DWORD layers) : ScreenLayeredTooltipBase(worldData, index) {
    m_typeCode = kScreenTypeTooltipSimple;
    m_layerCount = layers;
    m_pLayers = layers ? static_cast<LayerState*>(ENGINE_CALLOC(layers, sizeof(LayerState))) : nullptr;
  }
  bool CheckCompletion() override {
    ++completionChecks;
    return false;
  }
  INT TogglePart(WORD level, WORD part, bool fade) override {
    toggles.push_back(std::to_string(level) + " " + std::to_string(part) + " " + std::to_string(int(fade)));
    return -1;
  }
  void SetCompleted(BYTE completed) { m_completed = completed; }

  int completionChecks = 0;
  std::vector<std::string> toggles;
};

// The layer block of count layers and params parameters, then the level block with the given
// link lines and one levelparam line per entry of paramFields.
inline std::string LevelDescription(const std::string& layers, const std::vector<std::string>& paramFields,
                                    const std::string& levelLine = "level", const std::string& links = "") {
  std::string text = "layers\n" + layers;
  for (size_t i = 0; i < paramFields.size(); ++i) text += "param\n";
  text += levelLine + "\n" + links;
  for (const std::string& fields : paramFields) text += "levelparam " + fields + "\n";
  return text;
}

// A hint profile block: enabled, no elapsed time, the count.
inline Bytes HintBlock(WORD count) { return Bytes{1, 0, 0, 0, 0, BYTE(count), BYTE(count >> 8)}; }

// Empties the world's level and tooltip lists (the arrays stay for the world to free).
inline void DetachScreens(RecordingGameWorld* world) {
  for (DWORD i = 0; world->m_pLevels && i < world->m_levelCount; ++i) world->m_pLevels[i] = nullptr;
  for (DWORD i = 0; world->m_pTooltips && i < world->m_tooltipCount; ++i) world->m_pTooltips[i] = nullptr;
}

struct LevelWorldOptions {
  // The scene's layers as quads of the mesh writer (the models are loaded when not empty).
  std::string meshLayers;
  DWORD typeCode = kScreenTypeScene;
  int tooltips = 0;
  bool hint = false;
  bool stars = false;
  bool countdown = false;
  bool particles = false;
  bool audio = false;
  std::vector<std::string> sounds;
  std::string gameSettings;
};

class LevelTest : public testing::Test {
 protected:
  void TearDown() override { Release(); }

  // The level, the tooltips and the components, then the world. The screens are the test's: the
  // world's lists forget them first, so that its release does not take them for its own.
  void Release() {
    if (world) DetachScreens(world);
    if (level) level->Unload();
    level.reset();
    for (auto& t : tooltips) t->Unload();
    tooltips.clear();
    hint.reset();
    stars.reset();
    countdown.reset();
    particles.reset();
    game.reset();
    world = nullptr;
  }

  // The world with level 0 (of the options' kind) in its level list and the components asked for;
  // a world made before goes first.
  void MakeWorld(const LevelWorldOptions& o = LevelWorldOptions()) {
    Release();
    GameWorldOptions w;
    if (!o.meshLayers.empty()) {
      const Bytes mesh = MeshBytesOf(o.meshLayers);
      w.pack.push_back({"_raw.full.Win32/_level_0.obj.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.col.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.ani.3dx", AnimationBytesOf(o.meshLayers)});
    }
    if (o.stars) w.pack.push_back({"stars.png", Bytes(4, 1)});
    w.audio = o.audio;
    w.sounds = o.sounds;
    w.gameSettings = o.gameSettings;
    game.reset(new GameTestWorld(w));
    ASSERT_EQ(game->loadResult, RESULT_OK);
    wd = game->data;
    state = game->state;
    world = game->world;
    wd->frameFactor = 1.0;
    // The fade speeds and the seconds a star gives, at their defaults (the settings lack the
    // particle index the game's data gives, which alone is refused).
    ReadGameSettings(state, wd->gameSettings, wd->logPath);
    level.reset(new TestLevel(wd, 0, o.typeCode));
    world->m_levelCount = 1;
    world->m_pLevels = new ScreenLayeredLevelBase* [1] { level.get() };
    world->m_pLevelTypeCodes = new DWORD[1]{o.typeCode};
    world->m_currentLevel = 0;
    if (o.tooltips > 0) {
      world->m_tooltipCount = DWORD(o.tooltips);
      world->m_pTooltips = new ScreenLayeredTooltipBase*[o.tooltips];
      world->m_pTooltipTypeCodes = new DWORD[o.tooltips];
      for (int i = 0; i < o.tooltips; ++i) {
        tooltips.emplace_back(new TestTooltip(wd, WORD(i), 0x20));
        world->m_pTooltips[i] = tooltips.back().get();
        world->m_pTooltipTypeCodes[i] = kScreenTypeTooltipSimple;
      }
    }
    if (o.hint) {
      hint.reset(new CHint(wd));
      hint->ReadSettings();
      world->m_pHint = hint.get();
    }
    if (o.stars) {
      stars.reset(new CStars(wd));
      ASSERT_EQ(stars->Load(), RESULT_OK);
      world->m_pStars = stars.get();
    }
    if (o.countdown) {
      countdown.reset(new CScreenLayeredTimer(wd, 0));
      world->m_pCountdown = countdown.get();
    }
    if (o.particles) {
      particles.reset(new CParticules(wd));
      world->m_pParticules = particles.get();
    }
    ASSERT_EQ(level->Load(), RESULT_OK);
  }

  // Reads the level file of the description into level 0 (its result).
  HRESULT ReadLevel(const std::string& description) {
    bytes_ = RawBytes(description);
    ByteStream s(bytes_);
    return level->ReadReleaseData(s.get());
  }

  void SetHintCount(WORD count) {
    Bytes block = HintBlock(count);
    ByteStream s(block);
    ASSERT_EQ(hint->LoadState(s.get()), RESULT_OK);
    ASSERT_EQ(hint->GetCount(), count);
  }

  // The world's calls since the last one, then forgotten.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls = world->calls;
    world->calls.clear();
    return calls;
  }

  std::unique_ptr<GameTestWorld> game;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  RecordingGameWorld* world = nullptr;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CStars> stars;
  std::unique_ptr<CScreenLayeredTimer> countdown;
  std::unique_ptr<CParticules> particles;
  std::vector<std::unique_ptr<TestTooltip>> tooltips;
  std::unique_ptr<TestLevel> level;

 private:
  Bytes bytes_;
};
