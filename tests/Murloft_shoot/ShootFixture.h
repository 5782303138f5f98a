// The shooting gallery on the game test world: level 0 of the world's list, its level file from the
// raw writer (a background and three target layers of 100 x 100 quads centred on their origin, at
// (200, 300), (500, 300) and (800, 300) with a radius of 100), its models from the mesh writer,
// and, as the test asks, the dialog box with its screen buttons, the particles, the hint dial, a
// recording font and the tutorial popup.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "C3DContainer.h"
#include "CHint.h"
#include "CMenuDialog.h"
#include "COrvaneFont.h"
#include "CParticules.h"
#include "CPopupText.h"
#include "CRandom.h"
#include "GameState.h"
#include "LayeredFixture.h"
#include "MiniGameCommon.h"
#include "ScreenLayeredLevelShoot.h"
#include "TestRenderer.h"
#include "WorldAccess.h"
#include "WorldData.h"

// The scene: the background, then the targets as quads about their origin.
inline std::string ShootMesh(int targets = 3) {
  std::string text = "layer background 0 0 1024 1024 texture back.png list\n";
  for (int i = 0; i < targets; ++i) text += "layer t" + std::to_string(i) + " -50 -50 100 100 texture t.png list\n";
  return text;
}

// The layer block of the background and the target layers given (their layer statements' fields
// after kind=IT), one param statement per param.
inline std::string ShootLayers(size_t params, const std::vector<std::string>& targets) {
  std::string text = "layers\nlayer kind=BG flags=visible|active box=0,0,1024,1024\n";
  for (const std::string& t : targets) text += "layer kind=IT flags=visible|active " + t + "\n";
  for (size_t i = 0; i < params; ++i) text += "param\n";
  return text;
}

inline std::vector<std::string> ThreeTargetLayers() {
  return {"draw=200,300,0 pick=200,300,0 depth=100", "draw=500,300,0 pick=500,300,0 depth=100",
          "draw=800,300,0 pick=800,300,0 depth=100"};
}

// A level file: the layers, the level base, then the gallery block with its targets (shoottarget
// lines) and params (a shootparam line and its shoottype lines each).
inline std::string ShootLevel(const std::vector<std::string>& params,
                              const std::string& targets = "shoottarget layer=1\nshoottarget layer=2\nshoottarget layer=3\n",
                              const std::vector<std::string>& layers = ThreeTargetLayers()) {
  std::string text = ShootLayers(params.size(), layers) + "level\n";
  for (size_t i = 0; i < params.size(); ++i) text += "levelparam fixed=1 zoommode=1 notoolbar=1 overclick=1\n";
  text += "shoot score=512,40\n" + targets;
  for (const std::string& p : params) text += p + "\n";
  return text;
}

// One param: scoring type 0 (+10 a hit, -5 an escape) on every target unless types= says else.
inline std::string ShootParamText(const std::string& fields = "", const std::string& types = "") {
  return "shootparam " + fields + "\n" +
         (types.empty() ? "shoottype hit=10 escape=-5 fadein=0.5 fadeout=0.5 text=7 target=0" : types);
}

struct ShootPrinted {
  std::u16string text;
  float x, y;
  DWORD flags, color;
  float sx, sy;
};

// Records every print and draws nothing.
class ShootFont : public COrvaneFont {
 public:
  explicit ShootFont(WorldData* wd) : COrvaneFont(wd) {}
  Vector3 Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD color, float sx, float sy,
                const Vector2*, const void*, DWORD) override {
    printed.push_back(ShootPrinted{text, position->x, position->y, flags, color, sx, sy});
    return Vector3{0.0f, 0.0f, 0.0f};
  }
  std::vector<ShootPrinted> printed;
};

struct ShootWorldOptions {
  bool model = true;  // the fixture's models of level 0 in the pack
  WORD levelIndex = 0;
  int targets = 3;  // target quads of the fixture's models
  std::vector<PackEntry> pack;
  bool dialog = false;
  bool particles = false;
  bool hint = false;
  bool font = false;
  bool popup = false;
  std::string gameSettings;
  std::vector<std::u16string> strings = {u"Murloft", u"Murloft"};
};

class ShootTest : public testing::Test {
 protected:
  void TearDown() override { Release(); }

  void Release() {
    if (world && world->m_pLevels) world->m_pLevels[0] = nullptr;
    if (level) level->Unload();
    level.reset();
    if (world) {
      world->m_pMenuDialog = nullptr;
      world->m_pParticules = nullptr;
      world->m_pHint = nullptr;
      world->m_pTutorialPopup = nullptr;
    }
    if (dialog) dialog->Unload();
    if (particles) particles->Unload();
    dialog.reset();
    particles.reset();
    hint.reset();
    if (popup) popup->Unload();
    popup.reset();
    game.reset();
    world = nullptr;
    renderer = nullptr;
    wd = nullptr;
    state = nullptr;
    font = nullptr;
  }

  void MakeWorld(const ShootWorldOptions& o = ShootWorldOptions()) {
    Release();
    GameWorldOptions w;
    w.strings = o.strings;
    if (o.model) {
      const Bytes mesh = MeshBytesOf(ShootMesh(o.targets));
      w.pack.push_back({"_raw.full.Win32/_level_0.obj.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.col.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.ani.3dx", AnimationBytesOf(ShootMesh(o.targets))});
      for (const char* name : {"back.png", "t.png", "shared.png"}) w.pack.push_back({name, Bytes(8, 1)});
    }
    w.pack.insert(w.pack.end(), o.pack.begin(), o.pack.end());
    if (o.particles) {
      for (const char* name : {"firework.png", "star.png", "pulse.png"}) w.pack.push_back({name, Bytes(4, 3)});
    }
    if (o.dialog) {
      for (const char* name :
           {"dlg_up_left.png", "dlg_up.png", "dlg_up_right.png", "dlg_left.png", "dlg_body.png", "dlg_right.png",
            "dlg_bottom_left.png", "dlg_bottom.png", "dlg_bottom_right.png", "buttons.slider.png", "buttons.nav.png",
            "extended.edition.png", "buttons.profiles.png", "buttons.modes.png", "buttons.langs.png",
            "logo_platform.png", "buttons.games.png"})
        w.pack.push_back({name, Bytes(4, 2)});
    }
    w.gameSettings = "[MINI_GAMES]\nON_BUTTON_PARTICULE_INDEX = 2\n" + o.gameSettings;
    game.reset(new GameTestWorld(w));
    ASSERT_EQ(game->loadResult, RESULT_OK);
    wd = game->data;
    state = game->state;
    world = game->world;
    renderer = game->renderer;
    wd->frameFactor = 1.0;
    SetScaledMatrix(state->sceneMatrix, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(ReadGameSettings(state, wd->gameSettings, wd->logPath), RESULT_OK);
    level.reset(new ScreenLayeredLevelShoot(wd, o.levelIndex));
    world->m_levelCount = 1;
    world->m_pLevels = new ScreenLayeredLevelBase*[1]{level.get()};
    world->m_pLevelTypeCodes = new DWORD[1]{kScreenTypeGallery};
    world->m_currentLevel = 0;
    world->m_screenState = kStateLevelPlay;
    if (o.dialog) {
      dialog.reset(new CMenuDialog(wd));
      ASSERT_EQ(dialog->Load(), RESULT_OK);
      world->m_pMenuDialog = dialog.get();
    }
    if (o.particles) {
      particles.reset(new CParticules(wd));
      particles->SetKindMask(kGameParticleKinds);
      ASSERT_EQ(particles->Init(kGameParticleCells, ReadParticleBlendFlags(wd->gameSettings)), RESULT_OK);
      world->m_pParticules = particles.get();
    }
    if (o.hint) {
      hint.reset(new CHint(wd));
      hint->ReadSettings();
      world->m_pHint = hint.get();
    }
    if (o.font) {
      font = new ShootFont(wd);
      world->m_pFont = font;
    }
    if (o.popup) {
      popup.reset(new CPopupText(wd));
      const float size[2] = {20.0f, 20.0f};
      popup->Init(size);
      world->m_pTutorialPopup = popup.get();
    }
    ASSERT_EQ(level->Load(), RESULT_OK);
  }

  HRESULT ReadLevel(const std::string& description) {
    bytes_ = RawBytes(description);
    ByteStream s(bytes_);
    return level->ReadReleaseData(s.get());
  }

  // Reads the level, its models when the world has them, seeds the generator and enters the intro.
  void Start(const std::vector<std::string>& params, bool model = true, DWORD seed = 7) {
    ASSERT_EQ(ReadLevel(ShootLevel(params)), RESULT_OK);
    if (model) {
      ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    }
    CRandom::Seed(wd, seed);
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  }

  // One frame of level play as the world runs it.
  void Frame() {
    world->m_levelBusy = level->UpdateGame();
    level->Update();
  }

  // A slot of the board set by hand.
  void Put(DWORD slot, BYTE target, INT slotState, float phase = 0.0f, BYTE lifetime = 1) {
    ShootSlot& s = level->Slots().at(slot);
    s.target = target;
    s.state = slotState;
    s.phase = phase;
    s.lifetime = lifetime;
  }

  Vector3 Screen(const Vector3& p) const {
    Vector3 out;
    WorldMath(wd)->TransformCoordXYZ(&out, p.x, p.y, 0.0f, AsMatrix(state->sceneMatrix));
    return out;
  }

  // A click at a screen point as the world hands it to the level.
  HRESULT Click(const Vector3& at) {
    wd->pressPosition[0] = wd->pointerPosition[0] = at.x;
    wd->pressPosition[1] = wd->pointerPosition[1] = at.y;
    wd->buttonsReleased[0] = 1;
    const HRESULT r = level->OnClick(at.x, at.y);
    wd->buttonsReleased[0] = 0;
    return r;
  }
  HRESULT ClickSlot(DWORD slot) { return Click(Screen(level->SlotPosition(slot))); }

  // A click on a screen button as the level shows them.
  HRESULT ClickButton(INT id) {
    MiniGameRenderButtons(wd, level->GetButtons(), kShootButtonCount);
    dialog->UpdateScreenButtons();
    C3DContainer* b = dialog->GetScreenButtonContainer()->FindById(DWORD(id));
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (b) b->GetPosition(p);
    return Click(Vector3{p[0], p[1], 0.0f});
  }

  std::unique_ptr<GameTestWorld> game;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  RecordingGameWorld* world = nullptr;
  TestRenderer* renderer = nullptr;
  std::unique_ptr<ScreenLayeredLevelShoot> level;
  std::unique_ptr<CMenuDialog> dialog;
  std::unique_ptr<CParticules> particles;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CPopupText> popup;
  ShootFont* font = nullptr;  // the world's, deleted with it

 private:
  Bytes bytes_;
};
