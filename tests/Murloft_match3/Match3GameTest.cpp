// Whole match-three games on the game test world, played as a player would through a camera that
// moves and scales the board: the test looks at the pieces, finds a move that scores by itself,
// makes it with presses, clicks and drags at the pieces' screen points, and lets the frames run
// until the world is asked for the next level (or the bonus page).
#include <cstdlib>

#include "Match3Fixture.h"
#include "ToolFiles.h"
#include "MiniGameProbe.h"

namespace {

using Grid = std::vector<std::vector<int>>;

// Whether three equal kinds stand side by side anywhere.
bool HasRun(const Grid& g) {
  const int columns = int(g.size()), rows = int(g[0].size());
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (c + 2 < columns && g[c][r] == g[c + 1][r] && g[c][r] == g[c + 2][r]) return true;
      if (r + 2 < rows && g[c][r] == g[c][r + 1] && g[c][r] == g[c][r + 2]) return true;
    }
  }
  return false;
}

class Match3Game : public Match3Test {
 protected:
  void Play(const std::string& param, const Match3WorldOptions& o = Match3WorldOptions()) {
    MakeWorld(o);
    SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
    Start(param);
    world->calls.clear();
  }
  Grid Kinds() const {
    const Match3Board& b = level->Board();
    Grid g(size_t(b.Columns()), std::vector<int>(size_t(b.Rows())));
    for (INT c = 0; c < b.Columns(); ++c)
      for (INT r = 0; r < b.Rows(); ++r) g[size_t(c)][size_t(r)] = b.At(c, r)->kind;
    return g;
  }
  // Frames (each drawn) until the world was asked for the call, at most limit.
  bool RunUntil(const std::string& call, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (world->CountCalls(call) > 0) return true;
      Frame();
      level->Render();
    }
    return world->CountCalls(call) > 0;
  }
  // A swap of neighbours that makes a run, found on the pieces as they lie.
  bool FindSwap(INT* c1, INT* r1, INT* c2, INT* r2) const {
    Grid g = Kinds();
    const INT columns = level->Board().Columns(), rows = level->Board().Rows();
    for (INT c = 0; c < columns; ++c) {
      for (INT r = 0; r < rows; ++r) {
        const INT steps[2][2] = {{1, 0}, {0, 1}};
        for (const auto& s : steps) {
          const INT c2_ = c + s[0], r2_ = r + s[1];
          if (c2_ >= columns || r2_ >= rows) continue;
          std::swap(g[size_t(c)][size_t(r)], g[size_t(c2_)][size_t(r2_)]);
          const bool run = HasRun(g);
          std::swap(g[size_t(c)][size_t(r)], g[size_t(c2_)][size_t(r2_)]);
          if (!run) continue;
          *c1 = c, *r1 = r, *c2 = c2_, *r2 = r2_;
          return true;
        }
      }
    }
    return false;
  }
  // A slide of a whole column (column true) or row by n places toward the lower indices that
  // makes a run.
  bool FindSlide(bool* column, INT* line, INT* n) const {
    const INT columns = level->Board().Columns(), rows = level->Board().Rows();
    for (int pass = 0; pass < 2; ++pass) {
      const bool isColumn = pass == 0;
      const INT lines = isColumn ? columns : rows, length = isColumn ? rows : columns;
      for (INT l = 0; l < lines; ++l) {
        for (INT s = 1; s < length; ++s) {
          Grid g = Kinds();
          const Grid before = g;
          for (INT i = 0; i < length; ++i) {
            const INT from = (i + s) % length;
            if (isColumn) {
              g[size_t(l)][size_t(i)] = before[size_t(l)][size_t(from)];
            } else {
              g[size_t(i)][size_t(l)] = before[size_t(from)][size_t(l)];
            }
          }
          if (!HasRun(g)) continue;
          *column = isColumn, *line = l, *n = s;
          return true;
        }
      }
    }
    return false;
  }
  // Plays swaps until the world is asked for the call.
  void PlaySwapsUntil(const std::string& call, int moves = 20) {
    for (int move = 0; move < moves && world->CountCalls(call) == 0; ++move) {
      Settle();
      INT c1, r1, c2, r2;
      ASSERT_TRUE(FindSwap(&c1, &r1, &c2, &r2));
      EXPECT_EQ(ClickCell(c1, r1), RESULT_FAIL);
      EXPECT_EQ(ClickCell(c2, r2), RESULT_OK);
      EXPECT_EQ(level->GetBoardState(), kMatch3Swap);
      for (int i = 0; i < 200 && level->GetBoardState() != kMatch3Idle && world->CountCalls(call) == 0; ++i) {
        Frame();
        level->Render();
      }
      // The popups of the move land.
      for (int i = 0; i < 60 && world->CountCalls(call) == 0; ++i) Frame();
    }
    EXPECT_EQ(world->CountCalls(call), 1);
  }
};

TEST_F(Match3Game, SwapsFromTheDealToTheNextLevel) {
  Match3WorldOptions o;
  o.particles = true;
  o.font = true;
  o.dialog = true;
  Play("size=6,6 kinds=4 points=10 goal=60 popup=0.5 nextlevel=1 texture=atlas.png", o);
  PlaySwapsUntil("SelectLevel");
  EXPECT_EQ(world->calls.back(), "SelectLevel 1");
  EXPECT_EQ(Probe(level).GetScore(), 60);
  EXPECT_EQ(Probe(level).IsFinished(), 1);
}

TEST_F(Match3Game, SlidesByDragsFromTheDealToTheNextParam) {
  Play("size=6,6 kinds=4 flags=slide points=10 goal=30 popup=0.5 nextparam=0");
  for (int move = 0; move < 20 && world->CountCalls("SelectParam") == 0; ++move) {
    Settle();
    bool column;
    INT line, n;
    ASSERT_TRUE(FindSlide(&column, &line, &n));
    const MiniGameGrid& g = level->Board().Grid();
    // A drag of n cells toward the lower indices, from a piece of the line, in screen units.
    const Vector3 from = column ? CellScreen(line, 2) : CellScreen(2, line);
    const float scale = 0.75f;
    Drag(from, column ? 0.0f : -n * g.cellWidth * scale, column ? -n * g.cellHeight * scale : 0.0f, 6);
    EXPECT_EQ(level->GetBoardState(), kMatch3Vanish);
    for (int i = 0; i < 200 && world->CountCalls("SelectParam") == 0; ++i) Frame();
  }
  EXPECT_EQ(world->calls.back(), "SelectParam 0");
}

TEST_F(Match3Game, SkipOnceItsShortChargeRunsOut) {
  Match3WorldOptions o;
  o.dialog = true;
  o.particles = true;
  MakeWorld(o);
  SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
  state->skipCharge = 150.0f;
  Start("size=6,6 kinds=4 nextlevel=2");
  world->calls.clear();
  Settle();
  ASSERT_EQ(level->GetButtons()[kMiniGameSkipCharging], 1);
  EXPECT_EQ(ClickButton(kMiniGameSkipCharging), RESULT_FAIL);
  EXPECT_EQ(Probe(level).IsFinished(), 0);
  for (int i = 0; i < 150 && !level->GetButtons()[kMiniGameSkipCharged]; ++i) Frame();
  ASSERT_EQ(level->GetButtons()[kMiniGameSkipCharged], 1);
  ClickButton(kMiniGameSkipCharged);
  EXPECT_EQ(Probe(level).IsFinished(), 1);
  ASSERT_TRUE(RunUntil("SelectLevel", 3));
  EXPECT_EQ(world->calls.back(), "SelectLevel 2");
  EXPECT_EQ(Probe(level).GetScore(), 0);
}

TEST_F(Match3Game, ABonusReplayReturnsToTheBonusPage) {
  Play("size=6,6 kinds=4 points=10 goal=30 popup=0.5 nextlevel=1");
  state->gameMode = kGameModeBonusReplay;
  PlaySwapsUntil("ShowMoreBonus");
  EXPECT_EQ(world->CountCalls("SelectLevel"), 0);
}

// The demo chapter's board, built from its sources in demo/raw by the raw and mesh writers.
TEST_F(Match3Game, TheDemoChaptersBoardPlaysFromItsDealToTheNextLevel) {
  const char* folder = std::getenv("ORVANE_DEMO_SOURCES");
  const std::string demo = folder ? folder : "demo";
  Bytes levelText, meshText;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(demo + "/raw/level_1.txt", &levelText, &error)) << error;
  ASSERT_TRUE(ReadWholeFile(demo + "/raw/level_1.mesh.txt", &meshText, &error)) << error;
  const Bytes file = RawBytes(std::string(levelText.begin(), levelText.end()));
  const Bytes mesh = MeshBytesOf(std::string(meshText.begin(), meshText.end()));
  const Bytes animations = AnimationBytesOf(std::string(meshText.begin(), meshText.end()));
  // The raw header the world checks before the level reads: version, id length, "Murloft".
  ASSERT_GT(file.size(), 14u);
  ASSERT_EQ(file[0] | file[1] << 8, 0x143);
  const Bytes body(file.begin() + 14, file.end());

  Match3WorldOptions o;
  o.model = false;
  o.levelIndex = 1;
  o.particles = true;
  o.dialog = true;
  o.font = true;
  o.pack = {{"_raw.full.Win32/_level_1.obj.3dx", mesh},
            {"_raw.full.Win32/_level_1.col.3dx", mesh},
            {"_raw.full.Win32/_level_1.ani.3dx", animations},
            {"match3_background.png", Bytes(8, 1)},
            {"match3_board.png", Bytes(8, 2)},
            {"match3_atlas.png", Bytes(8, 3)}};
  MakeWorld(o);
  SetScaledMatrix(state->sceneMatrix, 0.75f, 128.0f, 0.0f);
  ByteStream s(body);
  ASSERT_EQ(level->ReadReleaseData(s.get()), RESULT_OK);
  ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  const Match3Param* p = level->GetCurrentGameParam();
  EXPECT_EQ(p->columns, 8);
  EXPECT_EQ(p->rows, 8);
  EXPECT_EQ(p->kindCount, 5);
  EXPECT_EQ(p->atlasColumns * p->atlasRows, 8);
  EXPECT_EQ(p->goalScore, 500);
  EXPECT_NE(p->nextLevel, -1);
  EXPECT_EQ(Probe(level).GetPiecesMesh()->GetGroupCount(), 8u);
  EXPECT_TRUE(level->IsCameraFixed());
  world->calls.clear();
  PlaySwapsUntil("SelectLevel", 80);
  EXPECT_EQ(world->calls.back(), "SelectLevel " + std::to_string(p->nextLevel));
}

}  // namespace
