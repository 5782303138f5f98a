// The shooting gallery on the mini-games' fixture: its level file from the raw writer (a background
// and three target layers of 100 x 100 quads centred on their origin, at (200, 300), (500, 300)
// and (800, 300) with a radius of 100), its spawns drawing from a seeded generator, and its
// slots' helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CRandom.h"
#include "MiniGameFixture.h"
#include "ScreenLayeredLevelShoot.h"

// The scene: the background, then the targets as quads about their origin.
inline std::string ShootMesh(int targets = 3) {
  std::string text = "layer background 0 0 1024 1024 texture back.png list\n";
  for (int i = 0; i < targets; ++i)
    text += "layer t" + std::to_string(i) + " -50 -50 100 100 texture t.png list\n";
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
inline std::string ShootLevel(
    const std::vector<std::string>& params,
    const std::string& targets = "shoottarget layer=1\nshoottarget layer=2\nshoottarget layer=3\n",
    const std::vector<std::string>& layers = ThreeTargetLayers()) {
  std::string text = ShootLayers(params.size(), layers) + "level\n" + MiniGameLevelParams(params.size());
  text += "shoot score=512,40\n" + targets;
  for (const std::string& p : params) text += p + "\n";
  return text;
}

// One param: scoring type 0 (+10 a hit, -5 an escape) on every target unless types= says else.
inline std::string ShootParamText(const std::string& fields = "", const std::string& types = "") {
  return "shootparam " + fields + "\n" +
         (types.empty() ? "shoottype hit=10 escape=-5 fadein=0.5 fadeout=0.5 text=7 target=0" : types);
}

struct ShootWorldOptions : MiniGameWorldOptions {
  int targets = 3;  // target quads of the fixture's models
};

class ShootTest : public MiniGameTest<ScreenLayeredLevelShoot> {
 protected:
  // The gallery's clicks reach the level without a press first, as the world hands them on.
  ShootTest() : MiniGameTest(kScreenTypeGallery, kShootButtonCount) { pressBeforeClick_ = false; }

  void MakeWorld(const ShootWorldOptions& o = ShootWorldOptions()) {
    MakeGameWorld(o, MiniGameScene{ShootMesh(o.targets), {"back.png", "t.png", "shared.png"}});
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

  // A slot of the board set by hand.
  void Put(DWORD slot, BYTE target, INT slotState, float phase = 0.0f, BYTE lifetime = 1) {
    ShootSlot& s = level->Slots().at(slot);
    s.target = target;
    s.state = slotState;
    s.phase = phase;
    s.lifetime = lifetime;
  }

  HRESULT ClickSlot(DWORD slot) { return Click(Screen(level->SlotPosition(slot))); }
};
