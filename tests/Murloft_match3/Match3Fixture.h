// The match-three screen on the game test world: level 0 of the world's list, its level file from
// the raw writer (a background layer and a board layer of 8 x 8 cells of 64 units at (256, 256)),
// its models from the mesh writer, and, as the test asks, the dialog box with its screen buttons,
// the particles, the hint dial, a recording font and sounds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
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
#include "ScreenLayeredLevelMatch3.h"
#include "TestRenderer.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "Win32TestDoubles.h"
#include "win32/Win32Time.h"

// The scene: layer 0 the background, layer 1 the board, layer 2 an arrow, as quads of the mesh
// writer.
inline std::string Match3Mesh() {
  return "layer background 0 0 1024 1024 texture back.png list\n"
         "layer board 256 256 512 512 texture board.png list\n"
         "layer arrow 900 900 50 50 list\n";
}

// The level file of the description's match3param lines (one per param, fields as the raw writer
// takes them), with the level-base fields the mini-games use.
inline std::string Match3Level(const std::vector<std::string>& params, const std::string& match3 = "match3 frame=0 board=1 score=512,200",
                               const std::string& boardBox = "256,256,768,768") {
  std::string text =
      "layers\n"
      "layer kind=BG flags=visible|active box=0,0,1024,1024\n"
      "layer kind=FG flags=visible|active box=" + boardBox + "\n"
      "layer kind=AO flags=visible|active\n";
  for (size_t i = 0; i < params.size(); ++i) text += "param\n";
  text += "level\n";
  for (size_t i = 0; i < params.size(); ++i) text += "levelparam fixed=1 zoommode=1 notoolbar=1 overclick=1\n";
  text += match3 + "\n";
  for (const std::string& p : params) text += "match3param " + p + "\n";
  return text;
}

// One text the font was asked to print.
struct Match3Printed {
  std::u16string text;
  float x, y;
  DWORD flags, color;
  float sx, sy;
};

// Records every print and draws nothing.
class Match3Font : public COrvaneFont {
 public:
  explicit Match3Font(WorldData* wd) : COrvaneFont(wd) {}
  Vector3 Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD color, float sx, float sy,
                const Vector2*, const void*, DWORD) override {
    printed.push_back(Match3Printed{text, position->x, position->y, flags, color, sx, sy});
    return Vector3{0.0f, 0.0f, 0.0f};
  }
  std::vector<Match3Printed> printed;
};

struct Match3WorldOptions {
  bool model = true;       // the fixture's models of level 0 in the pack
  WORD levelIndex = 0;     // the level's number (its files' names)
  std::vector<PackEntry> pack;  // more entries of the pack
  bool dialog = false;     // the dialog box and its screen buttons
  bool particles = false;
  bool hint = false;
  bool font = false;
  bool popup = false;      // the tutorial popup
  bool audio = false;
  std::vector<std::string> sounds;
  std::string gameSettings;
  std::vector<std::u16string> strings = {u"Murloft", u"Murloft"};
};

class Match3Test : public testing::Test {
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
    Win32TestClock() = Win32FakeClock();
  }

  void MakeWorld(const Match3WorldOptions& o = Match3WorldOptions()) {
    Release();
    // Every deal seeds the generator from the tick count: the fake clock makes the deals the same
    // in every run.
    Win32TestClock().active = true;
    Win32TestClock().counter = clockMilliseconds * 1000000LL;
    GameWorldOptions w;
    w.strings = o.strings;
    if (o.model) {
      const Bytes mesh = MeshBytesOf(Match3Mesh());
      w.pack.push_back({"_raw.full.Win32/_level_0.obj.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.col.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.ani.3dx", AnimationBytesOf(Match3Mesh())});
      for (const char* name : {"back.png", "board.png", "atlas.png"}) w.pack.push_back({name, Bytes(8, 1)});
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
    level.reset(new ScreenLayeredLevelMatch3(wd, o.levelIndex));
    world->m_levelCount = 1;
    world->m_pLevels = new ScreenLayeredLevelBase*[1]{level.get()};
    world->m_pLevelTypeCodes = new DWORD[1]{kScreenTypeMatchThree};
    world->m_currentLevel = 0;
    world->m_screenState = kStateLevelPlay;
    if (o.dialog) {
      dialog.reset(new CMenuDialog(wd));
      ASSERT_EQ(dialog->Load(), RESULT_OK);
      world->m_pMenuDialog = dialog.get();
    }
    if (o.particles) {
      // As the world makes it: the game's kinds and quads.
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
      font = new Match3Font(wd);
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
  void Start(const std::string& param, bool model = true) {
    ASSERT_EQ(ReadLevel(Match3Level({param})), RESULT_OK);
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
  // Frames until the board rests (at most limit), a deal that offered no move dealt again.
  void Settle(int limit = 400) {
    for (int i = 0; i < limit && (level->GetBoardState() != kMatch3Idle || level->IsRebuildRequested()); ++i) Frame();
    ASSERT_EQ(level->GetBoardState(), kMatch3Idle);
    ASSERT_EQ(level->IsRebuildRequested(), 0);
  }

  // The board settled into the kinds given row by row (one character a cell, '0' + kind).
  void SetBoard(const std::vector<std::string>& rows) {
    Match3Board& b = level->Board();
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        Match3Cell* cell = b.At(INT(c), INT(r));
        ASSERT_NE(cell, nullptr);
        *cell = Match3Cell{};
        cell->kind = WORD(rows[r][c] - '0');
        cell->state = kMatch3Settled;
      }
    }
  }

  // The virtual-screen point of a board point (through the camera matrix).
  Vector3 Screen(const Vector3& p) const {
    Vector3 out;
    WorldMath(wd)->TransformCoordXYZ(&out, p.x, p.y, 0.0f, AsMatrix(state->sceneMatrix));
    return out;
  }
  Vector3 CellScreen(INT c, INT r) const { return Screen(level->Board().Centre(c, r)); }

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
  HRESULT ClickCell(INT c, INT r) { return Click(CellScreen(c, r)); }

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
    MiniGameRenderButtons(wd, level->GetButtons(), kMatch3ButtonCount);
    return Click(ButtonAt(id));
  }

  // A drag from a screen point by (dx, dy) screen units in steps, then its release.
  void Drag(const Vector3& from, float dx, float dy, int steps = 4) {
    level->OnMouseDown(from.x, from.y);
    for (int i = 1; i <= steps; ++i) {
      const float f = float(i) / float(steps);
      level->OnMouseMove(from.x + f * dx, from.y + f * dy, nullptr);
    }
    level->OnMouseUp(from.x + dx, from.y + dy);
  }

  std::unique_ptr<GameTestWorld> game;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  RecordingGameWorld* world = nullptr;
  TestRenderer* renderer = nullptr;
  std::unique_ptr<ScreenLayeredLevelMatch3> level;
  std::unique_ptr<CMenuDialog> dialog;
  std::unique_ptr<CParticules> particles;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CPopupText> popup;
  Match3Font* font = nullptr;  // the world's, deleted with it
  // The tick count of the fake clock while the world lives.
  long long clockMilliseconds = 4242;

 private:
  Bytes bytes_;
};
