// Whole picture-grid games on the game test world from a seeded scramble, played as a player would
// through a camera that moves and scales the board: the test reads the pieces, plans the moves
// (the sliding and shifting boards by their own breadth-first search), makes them with clicks,
// mode buttons and drags at the cells' screen points, and runs the frames until the solved dialog
// has been shown and the world is asked for the next level or param.
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>

#include "JigsawFixture.h"
#include "ToolFiles.h"
#include "MiniGameProbe.h"

namespace {

using Pieces_ = std::vector<int>;

// A move of the search: its label and the board it leads to.
struct Step {
  int label;
  Pieces_ to;
};

// The shortest list of labelled moves from start to goal (at most limit boards searched).
std::vector<int> Search(const Pieces_& start, const Pieces_& goal, const std::function<std::vector<Step>(const Pieces_&)>& moves,
                        size_t limit = 200000) {
  std::map<Pieces_, std::pair<Pieces_, int>> from;
  std::queue<Pieces_> open;
  open.push(start);
  from[start] = {start, -1};
  while (!open.empty() && from.size() < limit) {
    const Pieces_ b = open.front();
    open.pop();
    if (b == goal) break;
    for (const Step& s : moves(b)) {
      if (from.count(s.to)) continue;
      from[s.to] = {b, s.label};
      open.push(s.to);
    }
  }
  std::vector<int> path;
  if (!from.count(goal)) return path;
  for (Pieces_ b = goal; b != start; b = from[b].first) path.insert(path.begin(), from[b].second);
  return path;
}

class JigsawGame : public JigsawTest {
 protected:
  void Play(const std::string& param, DWORD seed) {
    JigsawWorldOptions o;
    o.dialog = true;
    o.hint = true;
    MakeWorld(o);
    SetScaledMatrix(state->sceneMatrix, 0.75f, 40.0f, 10.0f);
    Start(param, true, seed);
    ASSERT_FALSE(level->IsBoardSolved());
    hintsBefore = hint->GetCount();
    world->calls.clear();
  }
  // After the last move: the dialog and the hints, then, back in play, the leave.
  void ExpectSolvedAndLeft(const std::string& call, WORD reward) {
    Settle();
    EXPECT_EQ(Probe(level).IsSolved(), 1);
    EXPECT_EQ(world->CountCalls("ShowSolvedDialog"), 1);
    EXPECT_EQ(hint->GetCount(), WORD(std::min<int>(hintsBefore + reward, hint->GetMaxCount())));
    world->m_screenState = ScreenState::kSolvedDialog;
    Frame();
    EXPECT_EQ(world->CountCalls(call.substr(0, call.find(' '))), 0);
    world->m_screenState = ScreenState::kLevelPlay;
    Frame();
    ASSERT_FALSE(world->calls.empty());
    EXPECT_EQ(world->calls.back(), call);
  }
  // Swaps every piece home, then turns and turns over what is left, by clicks and mode buttons.
  void SolveBySwapsTurnsAndFlips() {
    const INT n = level->Board().CellCount();
    for (INT i = 0; i < n; ++i) {
      if (level->Board().Cell(i)->piece == i) continue;
      INT j = i + 1;
      while (level->Board().Cell(j)->piece != i) ++j;
      const INT columns = level->Board().Columns();
      EXPECT_EQ(ClickCell(i % columns, i / columns), RESULT_FAIL);
      EXPECT_EQ(ClickCell(j % columns, j / columns), RESULT_OK);
      Settle();
    }
    ClickButton(kJigsawRotateChosen + 1);
    for (INT i = 0; i < n; ++i) {
      while (level->Board().Cell(i)->rotation != 0 && !Probe(level).IsSolved()) {
        EXPECT_EQ(ClickCell(i % level->Board().Columns(), i / level->Board().Columns()), RESULT_OK);
        Settle();
      }
    }
    if (Probe(level).IsSolved()) return;
    ClickButton(kJigsawFlipChosen + 1);
    for (INT i = 0; i < n && !Probe(level).IsSolved(); ++i) {
      if (!level->Board().Cell(i)->flipped) continue;
      EXPECT_EQ(ClickCell(i % level->Board().Columns(), i / level->Board().Columns()), RESULT_OK);
    }
  }
  Pieces_ Goal() const {
    Pieces_ g(size_t(level->Board().CellCount()));
    for (size_t i = 0; i < g.size(); ++i) g[i] = int(i);
    return g;
  }
  WORD hintsBefore = 0;
};

TEST_F(JigsawGame, SwapsTurnsAndFlipsFromTheScrambleToTheNextLevel) {
  Play("size=4,3 mechanics=swap|rotate|flip shuffle=12 picture=front.png back=reverse.png hints=2 nextlevel=3", 2024);
  SolveBySwapsTurnsAndFlips();
  ExpectSolvedAndLeft("SelectLevel 3", 2);
}

TEST_F(JigsawGame, ASlidingBoardByClicksAndOneDragToTheNextParam) {
  Play("size=3,2 blank=5 mechanics=slide|horizontal|vertical shuffle=12 hints=1 nextparam=0", 31);
  const INT columns = 3, rows = 2;
  // A move is labelled by the cell whose piece goes into the blank.
  const auto moves = [&](const Pieces_& b) {
    std::vector<Step> out;
    INT blank = 0;
    while (b[size_t(blank)] != 5) ++blank;
    const INT bc = blank % columns, br = blank / columns;
    const INT near[4][2] = {{bc, br - 1}, {bc, br + 1}, {bc - 1, br}, {bc + 1, br}};
    for (const auto& n : near) {
      if (n[0] < 0 || n[0] >= columns || n[1] < 0 || n[1] >= rows) continue;
      Pieces_ to = b;
      std::swap(to[size_t(blank)], to[size_t(n[0] + n[1] * columns)]);
      out.push_back(Step{n[0] + n[1] * columns, to});
    }
    return out;
  };
  const std::vector<int> path = Search(Pieces(), Goal(), moves);
  ASSERT_FALSE(path.empty());
  for (size_t i = 0; i < path.size(); ++i) {
    const INT cell = path[i];
    if (i == 0) {
      // The first move by a drag toward the blank: no animation.
      INT bc = 0, br = 0;
      ASSERT_TRUE(level->Board().FindBlank(&bc, &br));
      const float s = Scale();
      const float dx = float(bc - cell % columns) * 0.8f * level->Grid().cellWidth * s;
      const float dy = float(br - cell / columns) * 0.8f * level->Grid().cellHeight * s;
      Drag(CellScreen(cell % columns, cell / columns), dx, dy);
      EXPECT_EQ(Probe(level).GetAnimKind(), JigsawAnimation::kNone);
      EXPECT_TRUE(level->Board().HoldsBlank(cell));
    } else {
      EXPECT_EQ(ClickCell(cell % columns, cell / columns), RESULT_OK);
      EXPECT_EQ(Probe(level).GetAnimKind(), JigsawAnimation::kSlide);
      Settle();
    }
  }
  ExpectSolvedAndLeft("SelectParam 0", 1);
}

TEST_F(JigsawGame, AShiftingBoardByDrags) {
  Play("size=3,3 mechanics=slide|shift|horizontal|vertical shuffle=3 hints=1 nextlevel=4", 5);
  // A move is labelled line x 4 + direction: 0 a column up, 1 a column down, 2 a row left, 3 a row right.
  const auto moves = [](const Pieces_& b) {
    std::vector<Step> out;
    for (int line = 0; line < 3; ++line) {
      for (int d = 0; d < 4; ++d) {
        Pieces_ to = b;
        const int n = (d == 0 || d == 2) ? 2 : 1;  // one back is two forward on three
        for (int j = 0; j < 3; ++j) {
          if (d < 2) {
            to[size_t(line + 3 * ((j + n) % 3))] = b[size_t(line + 3 * j)];
          } else {
            to[size_t((j + n) % 3 + 3 * line)] = b[size_t(j + 3 * line)];
          }
        }
        out.push_back(Step{line * 4 + d, to});
      }
    }
    return out;
  };
  const std::vector<int> path = Search(Pieces(), Goal(), moves);
  ASSERT_FALSE(path.empty());
  const float s = Scale();
  for (int label : path) {
    const int line = label / 4, d = label % 4;
    const float w = level->Grid().cellWidth * s, h = level->Grid().cellHeight * s;
    if (d < 2) {
      Drag(CellScreen(line, 1), 0.0f, (d == 0 ? -1.0f : 1.0f) * h, 6);
    } else {
      Drag(CellScreen(1, line), (d == 2 ? -1.0f : 1.0f) * w, 0.0f, 6);
    }
  }
  ExpectSolvedAndLeft("SelectLevel 4", 1);
}

// The demo chapter's puzzle, built from its sources in demo/raw by the raw and mesh writers.
TEST_F(JigsawGame, TheDemoChaptersPuzzleIsSolvedByHandAndLeft) {
  const char* folder = std::getenv("ORVANE_DEMO_SOURCES");
  const std::string demo = folder ? folder : "demo";
  Bytes levelText, meshText;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(demo + "/raw/level_2.txt", &levelText, &error)) << error;
  ASSERT_TRUE(ReadWholeFile(demo + "/raw/level_2.mesh.txt", &meshText, &error)) << error;
  const Bytes file = RawBytes(std::string(levelText.begin(), levelText.end()));
  const Bytes mesh = MeshBytesOf(std::string(meshText.begin(), meshText.end()));
  const Bytes animations = AnimationBytesOf(std::string(meshText.begin(), meshText.end()));
  ASSERT_GT(file.size(), 14u);
  ASSERT_EQ(file[0] | file[1] << 8, 0x143);
  const Bytes body(file.begin() + 14, file.end());

  JigsawWorldOptions o;
  o.model = false;
  o.dialog = true;
  o.hint = true;
  o.pack = {{"_raw.full.Win32/_level_0.obj.3dx", mesh},
            {"_raw.full.Win32/_level_0.col.3dx", mesh},
            {"_raw.full.Win32/_level_0.ani.3dx", animations},
            {"grid_background.png", Bytes(8, 1)},
            {"grid_front.png", Bytes(8, 2)},
            {"grid_back.png", Bytes(8, 3)}};
  MakeWorld(o);
  SetScaledMatrix(state->sceneMatrix, 0.75f, 128.0f, 0.0f);
  ByteStream s(body);
  ASSERT_EQ(level->ReadReleaseData(s.get()), RESULT_OK);
  ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
  CRandom::Seed(wd, 4242);
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  const JigsawParam* p = level->GetCurrentGameParam();
  EXPECT_EQ(p->nextLevel, 3);
  EXPECT_NE(p->pictureTextureName[0], 0);
  EXPECT_EQ(Probe(level).GetPiecesMesh()->GetGroupCount(), UINT(p->columns) * p->rows);
  ASSERT_FALSE(level->IsBoardSolved());
  hintsBefore = hint->GetCount();
  world->calls.clear();
  SolveBySwapsTurnsAndFlips();
  ExpectSolvedAndLeft("SelectLevel 3", p->hintReward);
}

}  // namespace
