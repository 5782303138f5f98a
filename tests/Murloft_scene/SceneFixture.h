// The find-the-objects scene's tests: the game test world with a scene as level 0 (its level file
// by the raw writer, its models by the mesh writer), the fake toolbar, the particles and, as the
// test asks, the hint dial, the countdown and tooltips that count what the scene asks of them. The
// helpers enter the level, run frames and click as the world does.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CHint.h"
#include "CParticules.h"
#include "CScreenLayeredTimer.h"
#include "FakeToolbar.h"
#include "GameState.h"
#include "LayeredFixture.h"
#include "OrvaneMemory.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredTooltipBase.h"
#include "TestRenderer.h"
#include "WorldAccess.h"
#include "WorldData.h"

// The scene with its protected parts open to the tests.
class TestScene : public ScreenLayeredLevelKvo {
 public:
  using ScreenLayeredLevelKvo::m_paramFinished;
  using ScreenLayeredLevelKvo::m_progress;
  using ScreenLayeredLevelKvo::m_quizSelection;
  using ScreenLayeredLevelKvo::m_timedOut;
  using ScreenLayeredLevelKvo::ScreenLayeredLevelKvo;
  void SetTypeCodeForTest(DWORD code) { m_typeCode = code; }
};

// A tooltip with layers of its own that notes what the scene asks of it.
class ProbeTooltip : public ScreenLayeredTooltipBase {
 public:
  ProbeTooltip(WorldData* worldData, WORD index, DWORD typeCode, DWORD layers)
      : ScreenLayeredTooltipBase(worldData, index) {
    m_typeCode = typeCode;
    m_layerCount = layers;
    m_pLayers = layers ? static_cast<LayerState*>(ENGINE_CALLOC(layers, sizeof(LayerState))) : nullptr;
  }
  INT TogglePart(WORD level, WORD part, bool fade) override {
    toggles.push_back(std::to_string(level) + " " + std::to_string(part) + " " + std::to_string(int(fade)));
    return toggleAnswer;
  }
  bool CheckCompletion() override {
    ++completionChecks;
    return false;
  }
  bool Open(DWORD key) override {
    opened.push_back(key);
    if (openAnswer) m_state = kTooltipOpening;
    return openAnswer;
  }
  void ShowItemHint() override { ++itemHints; }
  void SetLocked(BYTE locked) { m_locked = locked; }
  void SetCompleted(BYTE completed) { m_completed = completed; }
  void SetSlideDistance(float d) { m_slideDistance = d; }

  std::vector<std::string> toggles;
  INT toggleAnswer = -1;
  int completionChecks = 0;
  std::vector<DWORD> opened;
  bool openAnswer = true;
  int itemHints = 0;
};

// The game's particles, whose bursts and trails are noted ("ExplosionUp 15 5 1 7", position,
// texture and quad; "AddTrail 1 2 3 4 5 6 1 6": start, end, texture and quad) and whose sparkles
// (EmitKind4) are made for real, so that their ids live and die as the game's do.
class RecordingParticles : public CParticules {
 public:
  using CParticules::CParticules;
  HRESULT ExplosionUp(const float* p, UINT texture, UINT quad, DWORD fade, float life, DWORD color,
                      Matrix4* parent) override {
    calls.push_back("ExplosionUp " + Number(p[0]) + " " + Number(p[1]) + " " + std::to_string(texture) + " " +
                    std::to_string(quad));
    return CParticules::ExplosionUp(p, texture, quad, fade, life, color, parent);
  }
  HRESULT AddTrail(const float* start, const float* end, UINT texture, UINT quad, DWORD fade, float life,
                   DWORD color, Matrix4* parent) override {
    calls.push_back("AddTrail " + Number(start[0]) + " " + Number(start[1]) + " " + Number(end[0]) + " " +
                    Number(end[1]) + " " + std::to_string(texture) + " " + std::to_string(quad));
    return CParticules::AddTrail(start, end, texture, quad, fade, life, color, parent);
  }
  ParticleId EmitKind4(const float* p, UINT texture, UINT quad, DWORD fade, float period, bool randomStart,
                       DWORD color, Matrix4* parent) override {
    calls.push_back("EmitKind4 " + Number(p[0]) + " " + Number(p[1]) + " " + std::to_string(texture) + " " +
                    std::to_string(quad));
    return CParticules::EmitKind4(p, texture, quad, fade, period, randomStart, color, parent);
  }
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::string> calls;

 private:
  static std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
  }
};

// A level file: the layer block (its layer lines, then per parameter "param" or a table), the
// level block with one levelparam per parameter, then the scene's own statements.
inline std::string SceneDescription(const std::string& layers, const std::string& paramTables, int params,
                                    const std::string& scene,
                                    const std::vector<std::string>& levelParams = {},
                                    const std::string& levelLine = "level") {
  std::string text = "layers\n" + layers + paramTables + levelLine + "\n";
  for (int i = 0; i < params; ++i)
    text += "levelparam " + (size_t(i) < levelParams.size() ? levelParams[size_t(i)] : std::string()) + "\n";
  return text + scene;
}

// One layer statement per line, each with its index as its layer word.
inline std::string LayerLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += "layer " + lines[i] + " word=" + std::to_string(i) + "\n";
  return text;
}

// Empties the world's level and tooltip lists (the arrays stay for the world to free): the screens
// in them are the test's.
inline void DetachScreens(RecordingGameWorld* world) {
  for (DWORD i = 0; world->m_pLevels && i < world->m_levelCount; ++i) world->m_pLevels[i] = nullptr;
  for (DWORD i = 0; world->m_pTooltips && i < world->m_tooltipCount; ++i) world->m_pTooltips[i] = nullptr;
}

struct SceneWorldOptions {
  // The scene's layers as mesh-writer quads (scene, collision and silhouette models alike); empty:
  // the models come with the pack entries.
  std::string mesh = LayerQuads(4);
  int tooltips = 0;
  DWORD tooltipType = kScreenTypeTooltipSimple;
  bool hint = false;
  bool countdown = false;
  bool audio = false;
  std::vector<std::string> sounds;
  std::string gameSettings;
  std::vector<PackEntry> pack;
  // Real image files are decoded (else a texture is one texel high and as wide as its bytes).
  bool realTextures = false;
  // The language file's and the common file's strings.
  std::vector<std::u16string> strings = {u"Murloft", u"Murloft"};
  std::vector<std::u16string> commonStrings = {u"OK"};
};

class SceneTest : public testing::Test {
 protected:
  void TearDown() override { Release(); }

  void Release() {
    if (world) {
      DetachScreens(world);
      world->m_pToolbar = nullptr;
      world->m_pParticules = nullptr;
      world->m_pHint = nullptr;
      world->m_pCountdown = nullptr;
    }
    if (scene) scene->Unload();
    scene.reset();
    for (auto& t : tooltips) t->Unload();
    tooltips.clear();
    hint.reset();
    countdown.reset();
    particles.reset();
    toolbar.reset();
    game.reset();
    world = nullptr;
  }

  void MakeWorld(const SceneWorldOptions& o = SceneWorldOptions()) {
    Release();
    GameWorldOptions w;
    w.pack = o.pack;
    if (!o.mesh.empty()) {
      const Bytes mesh = MeshBytesOf(o.mesh);
      w.pack.push_back({"_raw.full.Win32/_level_0.obj.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.col.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.sil.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.ani.3dx", AnimationBytesOf(o.mesh)});
    }
    w.strings = o.strings;
    w.commonStrings = o.commonStrings;
    w.audio = o.audio;
    w.sounds = o.sounds;
    w.gameSettings = o.gameSettings;
    game.reset(new GameTestWorld(w));
    ASSERT_EQ(game->loadResult, RESULT_OK);
    wd = game->data;
    state = game->state;
    world = game->world;
    if (game->renderer) game->renderer->fakeTextureDecoding = !o.realTextures;
    wd->frameFactor = 1.0;
    // The fade speeds and borders at their defaults (the settings lack the particle index the
    // game's data gives, which alone is refused).
    ReadGameSettings(state, wd->gameSettings, wd->logPath);
    WorldMath(wd)->Identity(AsMatrix(state->sceneMatrix));
    WorldMath(wd)->Identity(AsMatrix(state->interfaceMatrix));
    scene.reset(new TestScene(wd, 0));
    world->m_levelCount = 1;
    world->m_pLevels = new ScreenLayeredLevelBase* [1] { scene.get() };
    world->m_pLevelTypeCodes = new DWORD[1]{kScreenTypeScene};
    world->m_currentLevel = 0;
    toolbar.reset(new FakeToolbar(wd));
    world->m_pToolbar = toolbar.get();
    particles.reset(new RecordingParticles(wd));
    world->m_pParticules = particles.get();
    if (o.tooltips > 0) {
      world->m_tooltipCount = DWORD(o.tooltips);
      world->m_pTooltips = new ScreenLayeredTooltipBase*[o.tooltips];
      world->m_pTooltipTypeCodes = new DWORD[o.tooltips];
      for (int i = 0; i < o.tooltips; ++i) {
        tooltips.emplace_back(new ProbeTooltip(wd, WORD(i), o.tooltipType, 4));
        world->m_pTooltips[i] = tooltips.back().get();
        world->m_pTooltipTypeCodes[i] = o.tooltipType;
      }
    }
    if (o.hint) {
      hint.reset(new CHint(wd));
      hint->ReadSettings();
      world->m_pHint = hint.get();
    }
    if (o.countdown) {
      countdown.reset(new CScreenLayeredTimer(wd, 0));
      world->m_pCountdown = countdown.get();
    }
    ASSERT_EQ(scene->Load(), RESULT_OK);
  }

  // Reads the level file of the description into the scene; with models, loads them too.
  HRESULT Read(const std::string& description, bool models = true) {
    bytes_ = RawBytes(description);
    ByteStream s(bytes_);
    HRESULT hr = scene->ReadReleaseData(s.get());
    if (hr < 0 || !models) return hr;
    return scene->LoadReleaseModel();
  }

  // Level entry as the world does it: the restart with the current mode's follow-up, the flag
  // snapshot, the sounds.
  void Enter() {
    const ModeFollowUp followUp = scene->GetModeFollowUp();
    scene->EndMode(1, &followUp);
    scene->SnapshotLayerFlags();
    scene->PreloadSounds();
  }

  // Frames in the world's order: the level's game step (kept as the world's busy value for the
  // next frame), its update, the ambient sounds, the particles, the star fades, and the toolbar
  // while no popup text waits.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      world->m_tooltipsBusy = 0;
      const INT busy = scene->UpdateGame();
      world->m_levelBusy = busy;
      scene->Update();
      scene->UpdateAmbientSounds();
      particles->Update();
      scene->UpdateStarFade();
      if (scene->PeekPopupText() == -1) toolbar->Update();
    }
  }

  // The popup texts waiting, oldest first, taken off the queue as the in-game popup takes them.
  std::vector<INT> PoppedTexts() {
    std::vector<INT> texts;
    for (INT t; (t = scene->PeekPopupText()) != -1;) {
      texts.push_back(t);
      scene->PopPopupText();
    }
    return texts;
  }

  // A click as the world hands it on: pressed and released at the point.
  HRESULT Click(float x, float y) {
    wd->pressPosition[0] = wd->pointerPosition[0] = x;
    wd->pressPosition[1] = wd->pointerPosition[1] = y;
    return scene->OnClick(x, y);
  }

  std::vector<std::string> TakeWorldCalls() {
    std::vector<std::string> calls = world->calls;
    world->calls.clear();
    return calls;
  }

  LayerState* Layer(DWORD i) { return scene->GetLayer(i); }
  KvoParam* Param(DWORD i = 0) { return scene->GetKvoParam(i); }

  std::unique_ptr<GameTestWorld> game;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  RecordingGameWorld* world = nullptr;
  std::unique_ptr<TestScene> scene;
  std::unique_ptr<FakeToolbar> toolbar;
  std::unique_ptr<RecordingParticles> particles;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CScreenLayeredTimer> countdown;
  std::vector<std::unique_ptr<ProbeTooltip>> tooltips;

 private:
  Bytes bytes_;
};

// The centre of layer i of LayerQuads (10 x 10 quads 20 units apart).
inline float QuadX(int i) { return 20.0f * float(i) + 5.0f; }
constexpr float kQuadY = 5.0f;
