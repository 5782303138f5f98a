// Whole gallery games on the game test world, played through a camera that moves and scales the
// scene: every frame the test clicks each target standing in a slot whose type it wants to hit,
// at the target's screen point, and lets the frames run until the world is asked for the next
// level, the next param or the bonus page.
#include <cstdlib>
#include <functional>

#include "ShootFixture.h"
#include "ToolFiles.h"
#include "MiniGameProbe.h"

namespace {

class ShootGame : public ShootTest {
 protected:
  void Play(const std::vector<std::string>& params, const ShootWorldOptions& o = ShootWorldOptions()) {
    MakeWorld(o);
    SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
    Start(params);
    world->calls.clear();
  }
  // Frames (each drawn) until the world was asked for the call or done answers true, clicking
  // every target the wanted answers true for; false when limit frames ran first.
  bool ShootUntil(const std::string& call, const std::function<bool(const ShootTargetType&)>& wanted,
                  int limit = 6000, const std::function<bool()>& done = nullptr) {
    for (int i = 0; i < limit; ++i) {
      if (world->CountCalls(call) > 0 || (done && done())) return true;
      for (DWORD s = 0; s < level->Slots().size(); ++s) {
        const ShootSlot& slot = level->Slots()[s];
        if (slot.target == kShootEmptySlot || slot.state == kShootHit) continue;
        const ShootTargetType* type = level->TypeOfTarget(slot.target);
        if (!type || !wanted(*type)) continue;
        EXPECT_EQ(ClickSlot(s), RESULT_OK) << "frame " << i << ", slot " << s;
      }
      Frame();
      level->Render();
    }
    return world->CountCalls(call) > 0 || (done && done());
  }
  static bool Scores(const ShootTargetType& t) { return t.hitPoints > 0; }
  static bool Loses(const ShootTargetType& t) { return t.hitPoints < 0; }
};

const std::string kTwoTypes = ShootParamText("spawn=1,2 spawncount=3 life=1,2 goal=60 lose=-30 losetext=44 nextlevel=3 types=0,1,0",
                                             "shoottype hit=10 escape=-5 fadein=0.3 fadeout=0.5\n"
                                             "shoottype hit=-20 escape=0 fadein=0.3 fadeout=0.5");

TEST_F(ShootGame, HittingTheScoringTargetsReachesTheGoalAndTheNextLevel) {
  ShootWorldOptions o;
  o.particles = true;
  o.font = true;
  Play({kTwoTypes}, o);
  ASSERT_TRUE(ShootUntil("SelectLevel", Scores));
  EXPECT_EQ(world->calls.back(), "SelectLevel 3");
  EXPECT_EQ(Probe(level).GetScore(), 60);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(level->GetPendingTextCount(), 0u) << "no loss on the way";
}

TEST_F(ShootGame, HittingOnlyTheLosingTargetsRestartsTheBoardWithTheLoseText) {
  Play({kTwoTypes});
  ASSERT_TRUE(ShootUntil("SelectLevel", Loses, 6000, [&] { return level->GetPendingTextCount() > 0; }));
  EXPECT_EQ(level->PeekPopupText(), 44);
  EXPECT_EQ(Probe(level).GetScore(), 0);
  EXPECT_TRUE(Probe(level).GetScorePopups().empty());
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
  // The board plays on after the restart.
  ASSERT_TRUE(ShootUntil("SelectLevel", Scores));
  EXPECT_EQ(world->calls.back(), "SelectLevel 3");
}

TEST_F(ShootGame, SkipLeavesForTheNextLevelOnceCharged) {
  ShootWorldOptions o;
  o.dialog = true;
  Play({kTwoTypes}, o);
  state->skipCountdown = 20.0f;
  for (int i = 0; i < 25; ++i) Frame();
  ASSERT_EQ(level->GetButtons()[kMiniGameSkipCharged], 1);
  ClickButton(kMiniGameSkipCharged);
  Frame();
  EXPECT_EQ(world->calls.back(), "SelectLevel 3");
  EXPECT_EQ(Probe(level).GetScore(), 0);
}

TEST_F(ShootGame, ABonusReplayReturnsToTheBonusPage) {
  MakeWorld();
  state->gameMode = kGameModeBonusReplay;
  SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
  Start({kTwoTypes});
  world->calls.clear();
  ASSERT_TRUE(ShootUntil("ShowMoreBonus", Scores));
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
}

// The demo chapter's gallery, built from its sources in demo/raw by the raw and mesh writers:
// round one at the targets' places, round two on the grid, then the end of the story.
TEST_F(ShootGame, TheDemoChaptersGalleryIsShotToItsGoalInBothRounds) {
  const char* folder = std::getenv("ORVANE_DEMO_SOURCES");
  const std::string demo = folder ? folder : "demo";
  Bytes levelText, meshText;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(demo + "/raw/level_4.txt", &levelText, &error)) << error;
  ASSERT_TRUE(ReadWholeFile(demo + "/raw/level_4.mesh.txt", &meshText, &error)) << error;
  const Bytes file = RawBytes(std::string(levelText.begin(), levelText.end()));
  const std::string meshSource(meshText.begin(), meshText.end());
  const Bytes mesh = MeshBytesOf(meshSource);
  ASSERT_GT(file.size(), 14u);
  ASSERT_EQ(file[0] | file[1] << 8, 0x143);
  const Bytes body(file.begin() + 14, file.end());

  ShootWorldOptions o;
  o.model = false;
  o.levelIndex = 4;
  o.particles = true;
  o.font = true;
  o.pack = {{"_raw.full.Win32/_level_4.obj.3dx", mesh},
            {"_raw.full.Win32/_level_4.col.3dx", mesh},
            {"_raw.full.Win32/_level_4.ani.3dx", AnimationBytesOf(meshSource)},
            {"gallery_background.png", Bytes(8, 1)},
            {"gallery_target_good.png", Bytes(8, 2)},
            {"gallery_target_bad.png", Bytes(8, 3)}};
  MakeWorld(o);
  SetScaledMatrix(state->sceneMatrix, 0.75f, 128.0f, 0.0f);
  ByteStream s(body);
  ASSERT_EQ(level->ReadReleaseData(s.get()), RESULT_OK);
  // Six targets pop up; the tutorial's pages show two more.
  ASSERT_EQ(level->GetTargetCount(), 8u);
  ASSERT_EQ(level->GetParamCount(), 2u);
  ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
  CRandom::Seed(wd, 11);
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EXPECT_TRUE(level->IsCameraFixed());
  world->calls.clear();
  ASSERT_TRUE(ShootUntil("SelectParam", Scores));
  EXPECT_EQ(world->calls.back(), "SelectParam 1");

  // The world enters the round it was asked for.
  ASSERT_TRUE(level->SetCurrentParam(1));
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EXPECT_EQ(level->SlotCount(), 6u);
  ASSERT_TRUE(ShootUntil("SelectLevel", Scores));
  EXPECT_EQ(world->calls.back(), "SelectLevel 5");
}

}  // namespace
