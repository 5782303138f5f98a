// Whole sliding-block games on the game test world, played as a player would through a camera that
// moves and scales the board: a list of drags from cell centres, each a press, moves and a release
// at screen points, then the frames run until the world is asked for the next level; SOLVE then
// the easier layout; and the demo chapter's level from its sources.
#include <cstdlib>

#include "CAudioObject.h"
#include "CSoundsManager.h"
#include "SlidingFixture.h"
#include "ToolFiles.h"
#include "MiniGameProbe.h"

namespace {

struct DragStep {
  INT column, row;  // the pressed cell
  float dx, dy;     // the drag, in cells
};

class SlidingGame : public SlidingTest {
 protected:
  void Play(const std::vector<DragStep>& drags) {
    for (const DragStep& d : drags) {
      SCOPED_TRACE(testing::Message() << "drag from " << d.column << "," << d.row);
      ASSERT_EQ(Probe(level).IsSolved(), 0);
      DragCells(d.column, d.row, d.dx, d.dy, 5);
    }
  }
  // Frames (each drawn) until the world was asked for the call, at most limit.
  bool RunUntil(const std::string& call, int limit = 100) {
    for (int i = 0; i < limit; ++i) {
      if (world->CountCalls(call) > 0) return true;
      Frame();
      level->Render();
    }
    return world->CountCalls(call) > 0;
  }
  void EnableHints() {
    const Bytes block = {1, 0, 0, 0, 0, 1, 0};  // enabled, one hint
    ByteStream s(block);
    ASSERT_EQ(hint->LoadState(s.get()), RESULT_OK);
  }
};

TEST_F(SlidingGame, DragsFreeTheKeyBlockWhichGivesItsHintsAndSoundThenLeavesForTheNextLevel) {
  SlidingWorldOptions o;
  o.hint = true;
  o.dialog = true;
  o.audio = true;
  o.sounds = {"click.wav", "solved.wav"};
  MakeWorld(o);
  SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
  Start(SlidingSmallParam("nextlevel=4 hints=3 clicksound=0 solvedsound=1"));
  EnableHints();
  world->calls.clear();
  Play({{2, 1, 0.0f, 1.0f}, {1, 1, 2.0f, 0.0f}});
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(hint->GetCount(), 4);
  CSoundsManager* sounds = world->GetSoundsManager();
  ASSERT_NE(sounds->GetSound(1), nullptr);
  EXPECT_TRUE(sounds->GetSound(1)->IsPlaying());
  ASSERT_TRUE(RunUntil("SelectLevel"));
  EXPECT_EQ(world->calls.back(), "SelectLevel 4");
  EXPECT_EQ(Probe(level).IsFinished(), 1);
}

TEST_F(SlidingGame, SolveByItsButtonThenOneDragSolvesTheEasierLayoutWithoutHints) {
  SlidingWorldOptions o;
  o.hint = true;
  o.dialog = true;
  o.particles = true;
  MakeWorld(o);
  SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
  state->solveCharge = 30.0f;
  Start(SlidingSmallParam("nextparam=0 hints=3"));
  EnableHints();
  world->calls.clear();
  for (int i = 0; i < 40 && !level->GetButtons()[kMiniGameSolveCharged]; ++i) Frame();
  ASSERT_EQ(ClickButton(kMiniGameSolveCharged), RESULT_FAIL);
  EXPECT_EQ(Probe(level).IsSolveUsed(), 1);
  Play({{1, 1, 2.0f, 0.0f}});
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(hint->GetCount(), 1);
  ASSERT_TRUE(RunUntil("SelectParam"));
  EXPECT_EQ(world->calls.back(), "SelectParam 0");
}

TEST_F(SlidingGame, ASolvedBoardInBonusReplayReturnsToTheBonusPage) {
  MakeWorld();
  SetScaledMatrix(state->sceneMatrix, 1.25f, -60.0f, 30.0f);
  Start(SlidingSmallParam("nextlevel=4"));
  state->gameMode = kGameModeBonusReplay;
  world->calls.clear();
  Play({{2, 1, 0.0f, 1.0f}, {0, 1, 2.0f, 0.0f}});
  ASSERT_TRUE(RunUntil("ShowMoreBonus"));
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
}

// The demo chapter's level, built from its sources in demo/raw by the raw and mesh writers, solved
// by the drags its description gives.
TEST_F(SlidingGame, TheDemoChaptersPuzzleIsSolvedByDragsAndLeadsToTheNextLevel) {
  const char* folder = std::getenv("ORVANE_DEMO_SOURCES");
  const std::string demo = folder ? folder : "demo";
  Bytes levelText, meshText;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(demo + "/raw/level_3.txt", &levelText, &error)) << error;
  ASSERT_TRUE(ReadWholeFile(demo + "/raw/level_3.mesh.txt", &meshText, &error)) << error;
  const Bytes file = RawBytes(std::string(levelText.begin(), levelText.end()));
  const std::string meshSource(meshText.begin(), meshText.end());
  // The raw header the world checks before the level reads: version, id length, "Murloft".
  ASSERT_GT(file.size(), 14u);
  ASSERT_EQ(file[0] | file[1] << 8, 0x143);
  const Bytes body(file.begin() + 14, file.end());

  SlidingWorldOptions o;
  o.model = false;
  o.levelIndex = 3;
  o.dialog = true;
  o.hint = true;
  o.pack = {{"_raw.full.Win32/_level_3.obj.3dx", MeshBytesOf(meshSource)},
            {"_raw.full.Win32/_level_3.col.3dx", MeshBytesOf(meshSource)},
            {"_raw.full.Win32/_level_3.ani.3dx", AnimationBytesOf(meshSource)},
            {"sliding_background.png", Bytes(8, 1)},
            {"sliding_board.png", Bytes(8, 2)},
            {"sliding_tiles.png", Bytes(8, 3)}};
  MakeWorld(o);
  SetScaledMatrix(state->sceneMatrix, 0.75f, 128.0f, 0.0f);
  ByteStream s(body);
  ASSERT_EQ(level->ReadReleaseData(s.get()), RESULT_OK);
  ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EnableHints();
  const SlidingParam* p = level->GetCurrentGameParam();
  EXPECT_EQ(p->columns, 6);
  EXPECT_EQ(p->rows, 6);
  EXPECT_EQ(Probe(level).GetPiecesMesh()->GetGroupCount(), DWORD(p->tileColumns) * p->tileRows);
  EXPECT_TRUE(level->IsCameraFixed());
  EXPECT_NE(p->nextLevel, -1);
  // Layout B is easier: its key block needs one drag.
  EXPECT_EQ(level->GetLayout(0)->layoutB[2 + 2 * 6].tile, -1);
  world->calls.clear();
  Play({{1, 4, 2.0f, 0.0f}, {2, 0, 0.0f, 3.0f}, {4, 0, -1.0f, 0.0f}, {5, 2, 0.0f, -1.0f}, {0, 2, 4.0f, 0.0f}});
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(hint->GetCount(), 1 + p->hintReward);
  ASSERT_TRUE(RunUntil("SelectLevel"));
  EXPECT_EQ(world->calls.back(), "SelectLevel " + std::to_string(p->nextLevel));
}

}  // namespace
