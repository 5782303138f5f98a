// The picture-grid screen on the game test world: level 0 of the world's list, its level file from
// the raw writer (a background layer and a picture layer over 256 to 768 both ways), its models
// from the mesh writer, and, as the test asks, the dialog box with its screen buttons, the
// particles, the hint dial and the tutorial popup. The scramble draws from a seeded generator.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "C3DContainer.h"
#include "CAudioObject.h"
#include "CHint.h"
#include "CMenuDialog.h"
#include "CParticules.h"
#include "CPopupText.h"
#include "CRandom.h"
#include "CSoundsManager.h"
#include "GameState.h"
#include "LayeredFixture.h"
#include "ScreenLayeredLevelJigsaw.h"
#include "TestRenderer.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "Win32TestDoubles.h"

// The scene: layer 0 the background, layer 1 the picture, layer 2 an arrow, as quads of the mesh
// writer.
inline std::string JigsawMesh() {
  return "layer background 0 0 1024 1024 texture back.png list\n"
         "layer picture 256 256 512 512 texture picture.png list\n"
         "layer arrow 900 900 50 50 list\n";
}

// The level file of the description's jigsawparam lines (one per param, fields as the raw writer
// takes them), with the level-base fields the mini-games use.
inline std::string JigsawLevel(const std::vector<std::string>& params, const std::string& box = "256,256,768,768",
                               const std::string& block = "jigsaw frame=0 picture=1") {
  std::string text =
      "layers\n"
      "layer kind=BG flags=visible|active box=0,0,1024,1024\n"
      "layer kind=FG flags=visible|active box=" + box + "\n"
      "layer kind=AO flags=visible|active\n";
  for (size_t i = 0; i < params.size(); ++i) text += "param\n";
  text += "level\n";
  for (size_t i = 0; i < params.size(); ++i) text += "levelparam fixed=1 zoommode=1 notoolbar=1 overclick=1\n";
  text += block + "\n";
  for (const std::string& p : params) text += "jigsawparam " + p + "\n";
  return text;
}

struct JigsawWorldOptions {
  bool model = true;  // the fixture's models of level 0 in the pack
  std::vector<PackEntry> pack;
  bool dialog = false;
  bool particles = false;
  bool hint = false;
  bool popup = false;
  bool audio = false;  // the sound device the test pumps, with the sounds s0.wav to s3.wav
  std::vector<std::u16string> strings = {u"Murloft", u"Murloft"};
};

class JigsawTest : public testing::Test {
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
  }

  void MakeWorld(const JigsawWorldOptions& o = JigsawWorldOptions()) {
    Release();
    GameWorldOptions w;
    w.strings = o.strings;
    if (o.model) {
      const Bytes mesh = MeshBytesOf(JigsawMesh());
      w.pack.push_back({"_raw.full.Win32/_level_0.obj.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.col.3dx", mesh});
      w.pack.push_back({"_raw.full.Win32/_level_0.ani.3dx", AnimationBytesOf(JigsawMesh())});
      for (const char* name : {"back.png", "picture.png", "front.png", "reverse.png", "other.png"})
        w.pack.push_back({name, Bytes(8, 1)});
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
    if (o.audio) {
      w.audio = true;
      w.sounds = {"s0.wav", "s1.wav", "s2.wav", "s3.wav"};
    }
    w.gameSettings = "[MINI_GAMES]\nON_BUTTON_PARTICULE_INDEX = 2\n";
    game.reset(new GameTestWorld(w));
    ASSERT_EQ(game->loadResult, RESULT_OK);
    wd = game->data;
    state = game->state;
    world = game->world;
    renderer = game->renderer;
    wd->frameFactor = 1.0;
    SetScaledMatrix(state->sceneMatrix, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(ReadGameSettings(state, wd->gameSettings, wd->logPath), RESULT_OK);
    level.reset(new ScreenLayeredLevelJigsaw(wd, 0));
    world->m_levelCount = 1;
    world->m_pLevels = new ScreenLayeredLevelBase*[1]{level.get()};
    world->m_pLevelTypeCodes = new DWORD[1]{kScreenTypePictureGrid};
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

  // Reads the params' level and enters the first: the models when asked, then the intro mode,
  // the scramble drawing from the seed.
  void StartParams(const std::vector<std::string>& params, bool model = true, DWORD seed = 1234) {
    ASSERT_EQ(ReadLevel(JigsawLevel(params)), RESULT_OK);
    if (model) {
      ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    }
    CRandom::Seed(wd, seed);
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  }
  void Start(const std::string& param, bool model = true, DWORD seed = 1234) {
    StartParams(std::vector<std::string>{param}, model, seed);
  }

  // One frame of level play as the world runs it.
  void Frame() {
    world->m_levelBusy = level->UpdateGame();
    level->Update();
  }
  // Frames until the move animation ends (at most limit).
  void Settle(int limit = 20) {
    for (int i = 0; i < limit && level->GetAnimKind() != kJigsawNoAnimation; ++i) Frame();
    ASSERT_EQ(level->GetAnimKind(), kJigsawNoAnimation);
  }

  // The board set to the pieces given row by row, front up and unrotated.
  void SetPieces(const std::vector<int>& pieces) {
    JigsawBoard& b = level->Board();
    ASSERT_EQ(size_t(b.CellCount()), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) *b.Cell(INT(i)) = JigsawCell{SHORT(pieces[i]), 0, 0, 0, 0};
  }

  Vector3 Screen(const Vector3& p) const {
    Vector3 out;
    WorldMath(wd)->TransformCoordXYZ(&out, p.x, p.y, 0.0f, AsMatrix(state->sceneMatrix));
    return out;
  }
  Vector3 CellScreen(INT c, INT r) const { return Screen(MiniGameCellCentre(level->Grid(), c, r)); }
  // The camera's scale (its x axis).
  float Scale() const { return AsMatrix(state->sceneMatrix)->m[0]; }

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

  Vector3 ButtonAt(INT id) {
    dialog->UpdateScreenButtons();
    C3DContainer* b = dialog->GetScreenButtonContainer()->FindById(DWORD(id));
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (b) b->GetPosition(p);
    return Vector3{p[0], p[1], 0.0f};
  }
  HRESULT ClickButton(INT id) {
    MiniGameRenderButtons(wd, level->GetButtons(), kJigsawButtonCount);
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

  // Whether sound n plays; StopSound makes the next start visible.
  bool SoundPlaying(WORD n) {
    CSoundsManager* sounds = world->GetSoundsManager();
    CAudioObject* sound = sounds ? sounds->GetSound(n) : nullptr;
    return sound && sound->IsPlaying();
  }
  void StopSound(WORD n) {
    CSoundsManager* sounds = world->GetSoundsManager();
    if (CAudioObject* sound = sounds ? sounds->GetSound(n) : nullptr) sound->Stop();
  }

  std::vector<int> Pieces() const {
    std::vector<int> out;
    for (const JigsawCell& c : level->Board().Cells()) out.push_back(c.piece);
    return out;
  }

  std::unique_ptr<GameTestWorld> game;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  RecordingGameWorld* world = nullptr;
  TestRenderer* renderer = nullptr;
  std::unique_ptr<ScreenLayeredLevelJigsaw> level;
  std::unique_ptr<CMenuDialog> dialog;
  std::unique_ptr<CParticules> particles;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CPopupText> popup;

 private:
  Bytes bytes_;
};
