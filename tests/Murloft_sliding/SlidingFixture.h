// The sliding-block screen on the game test world: level 0 of the world's list, its level file from
// the raw writer (a background layer and a board layer of 4 x 3 cells of 128 units at (256, 256)),
// its models from the mesh writer, and, as the test asks, the dialog box with its screen buttons,
// the particles, the hint dial, the tutorial popup, a recording font and sounds.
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
#include "GameState.h"
#include "LayeredFixture.h"
#include "ScreenLayeredLevelSliding.h"
#include "TestRenderer.h"
#include "Win32TestDoubles.h"
#include "WorldAccess.h"
#include "WorldData.h"

// The scene: layer 0 the background, layer 1 the board, layer 2 an arrow, as quads of the mesh
// writer.
inline std::string SlidingMesh() {
  return "layer background 0 0 1024 1024 texture back.png list\n"
         "layer board 256 256 512 384 texture board.png list\n"
         "layer arrow 900 900 50 50 list\n";
}

// The small puzzle most tests play, on a 4 x 3 board:
//   row 0   .  .  .  W      K: the key pair (horizontal), tiles 0 and 1
//   row 1   K  K  b  .      b: a single cell that slides along its column, tile 2
//   row 2   .  .  .  .      W: a wall, tile 3; the goals are (2, 1) and (3, 1), the right edge
// Layout B: the key pair already at (1, 1), no blocker. Solved by b down one, then K right two.
// Both exits lead right (4); fields add to or replace the param's.
inline std::string SlidingSmallParam(const std::string& fields = "") {
  const std::string texture = fields.find("texture=") == std::string::npos ? "texture=tiles.png " : "";
  return "slidingparam tiles=4,2 size=4,3 " + texture + fields +
         "\n"
         "slidingtype moves=horizontal cells=0,0;1,0\n"
         "slidingtype moves=vertical cells=0,0\n"
         "slidingtype moves=none cells=0,0\n"
         "slidingblock id=0 type=0 at=0,1 tiles=0,1 key=1\n"
         "slidingblock id=1 type=1 at=2,1 tiles=2\n"
         "slidingblock id=2 type=2 at=3,0 tiles=3\n"
         "slidinggoal cells=2,1;3,1\n"
         "slidingblock layout=b id=0 type=0 at=1,1 tiles=0,1 key=1\n"
         "slidingblock layout=b id=2 type=2 at=3,0 tiles=3\n"
         "slidinggoal layout=b cells=2,1;3,1\n";
}

// The level file of the params (each the statements of one param), with the level-base fields the
// mini-games use.
inline std::string SlidingLevel(const std::vector<std::string>& params, const std::string& header = "sliding frame=0 board=1",
                                const std::string& boardBox = "256,256,768,640") {
  std::string text =
      "layers\n"
      "layer kind=BG flags=visible|active box=0,0,1024,1024\n"
      "layer kind=FG flags=visible|active box=" + boardBox + "\n"
      "layer kind=AO flags=visible|active\n";
  for (size_t i = 0; i < params.size(); ++i) text += "param\n";
  text += "level\n";
  for (size_t i = 0; i < params.size(); ++i) text += "levelparam fixed=1 zoommode=1 notoolbar=1 overclick=1\n";
  text += header + "\n";
  for (const std::string& p : params) text += p;
  return text;
}

// Records every print and draws nothing.
class SlidingFont : public COrvaneFont {
 public:
  explicit SlidingFont(WorldData* wd) : COrvaneFont(wd) {}
  Vector3 Print(const WCHAR* text, const Vector3*, DWORD, DWORD, float, float, const Vector2*, const void*,
                DWORD) override {
    printed.push_back(text);
    return Vector3{0.0f, 0.0f, 0.0f};
  }
  std::vector<std::u16string> printed;
};

struct SlidingWorldOptions {
  bool model = true;  // the fixture's models of level 0 in the pack
  WORD levelIndex = 0;
  std::vector<PackEntry> pack;
  bool dialog = false;
  bool particles = false;
  bool hint = false;
  bool font = false;
  bool popup = false;
  bool audio = false;
  std::vector<std::string> sounds;
  std::string gameSettings;
  std::vector<std::u16string> strings = {u"Murloft", u"Murloft"};
};

class SlidingTest : public testing::Test {
 protected:
  void TearDown() override { Release(); }

  void Release() {
    // The level is the test's: the world's list forgets it before the world is released.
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
  }

  void MakeWorld(const SlidingWorldOptions& o = SlidingWorldOptions()) {
    Release();
    GameWorldOptions w;
    w.strings = o.strings;
    if (o.model) {
      const Bytes mesh = MeshBytesOf(SlidingMesh());
      w.pack.push_back({"_raw.full.Win32/_level_0.obj.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.col.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.ani.3dx", AnimationBytesOf(SlidingMesh())});
      for (const char* name : {"back.png", "board.png", "tiles.png"}) w.pack.push_back({name, Bytes(8, 1)});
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
    w.audio = o.audio;
    w.sounds = o.sounds;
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
    level.reset(new ScreenLayeredLevelSliding(wd, o.levelIndex));
    world->m_levelCount = 1;
    world->m_pLevels = new ScreenLayeredLevelBase*[1]{level.get()};
    world->m_pLevelTypeCodes = new DWORD[1]{kScreenTypeSlidingBlocks};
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
      font = new SlidingFont(wd);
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

  // Reads the level file of the description into the level (its result).
  HRESULT ReadLevel(const std::string& description) {
    bytes_ = RawBytes(description);
    ByteStream s(bytes_);
    return level->ReadReleaseData(s.get());
  }

  // Reads one param's level and enters it: the models when the world has them, then the intro mode.
  void Start(const std::string& param = SlidingSmallParam(), bool model = true) {
    ASSERT_EQ(ReadLevel(SlidingLevel({param})), RESULT_OK);
    if (model) {
      ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    }
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  }

  // One frame of level play as the world runs it: UpdateGame (kept as the level-busy value), Update.
  void Frame() {
    world->m_levelBusy = level->UpdateGame();
    level->Update();
  }

  // The virtual-screen point of a board point (through the camera matrix).
  Vector3 Screen(const Vector3& p) const {
    Vector3 out;
    WorldMath(wd)->TransformCoordXYZ(&out, p.x, p.y, 0.0f, AsMatrix(state->sceneMatrix));
    return out;
  }
  Vector3 CellScreen(INT c, INT r) const { return Screen(MiniGameCellCentre(level->Grid(), c, r)); }
  // The camera's scale (the matrix's first entry).
  float Scale() const { return state->sceneMatrix[0]; }

  // A press and its release at a screen point, as the world hands a click to the level.
  HRESULT Click(const Vector3& at) {
    level->OnMouseDown(at.x, at.y);
    wd->pressPosition[0] = wd->pointerPosition[0] = at.x;
    wd->pressPosition[1] = wd->pointerPosition[1] = at.y;
    wd->buttonsReleased[0] = 1;
    const HRESULT r = level->OnClick(at.x, at.y);
    wd->buttonsReleased[0] = 0;
    return r;
  }

  // The screen button's place (after the level drew its buttons).
  Vector3 ButtonAt(INT id) {
    dialog->UpdateScreenButtons();
    C3DContainer* b = dialog->GetScreenButtonContainer()->FindById(DWORD(id));
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (b) b->GetPosition(p);
    return Vector3{p[0], p[1], 0.0f};
  }
  // A click on a screen button as the level shows them.
  HRESULT ClickButton(INT id) {
    MiniGameRenderButtons(wd, level->GetButtons(), kSlidingButtonCount);
    return Click(ButtonAt(id));
  }

  // A drag from the centre of a cell by (dx, dy) cells in steps, through the camera, then its
  // release.
  void DragCells(INT c, INT r, float dx, float dy, int steps = 4) {
    const Vector3 from = CellScreen(c, r);
    const MiniGameGrid g = level->Grid();
    const float sx = dx * g.cellWidth * Scale(), sy = dy * g.cellHeight * Scale();
    level->OnMouseDown(from.x, from.y);
    for (int i = 1; i <= steps; ++i) {
      const float f = float(i) / float(steps);
      level->OnMouseMove(from.x + f * sx, from.y + f * sy, nullptr);
    }
    level->OnMouseUp(from.x + sx, from.y + sy);
  }

  // The tile at a cell of the board (-1 empty).
  INT TileAt(INT c, INT r) const { return level->Board().At(c, r)->tile; }

  std::unique_ptr<GameTestWorld> game;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  RecordingGameWorld* world = nullptr;
  TestRenderer* renderer = nullptr;
  std::unique_ptr<ScreenLayeredLevelSliding> level;
  std::unique_ptr<CMenuDialog> dialog;
  std::unique_ptr<CParticules> particles;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CPopupText> popup;
  SlidingFont* font = nullptr;  // the world's, deleted with it

 private:
  Bytes bytes_;
};
