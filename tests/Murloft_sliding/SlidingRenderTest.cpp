// The sliding-block screen's meshes and drawing on the test renderer: the tile groups (zero map
// entries included) and the board quad, where the pieces are drawn while dragged, solved and
// finished, and a box without area.
#include <cmath>
#include <cstdio>

#include "C3DTexture.h"
#include "SlidingFixture.h"
#include "MiniGameProbe.h"

namespace {

// The pieces mesh is tagged with these words so that its draws stand apart from the scene's.
constexpr DWORD kTaggedOptions = 0x7777;

struct Placed {
  unsigned group;
  float x, y;
  unsigned color;
};

class SlidingRender : public SlidingTest {
 protected:
  void Enter(const std::string& param = SlidingSmallParam()) {
    MakeWorld();
    Start(param);
    Probe(level).GetPiecesMesh()->SetWords(Probe(level).GetPiecesMesh()->GetKindFlags(), kTaggedOptions);
    renderer->recordPlacements = true;
  }
  // The pieces drawn by one Render.
  std::vector<Placed> Draw() {
    renderer->ClearCalls();
    level->Render();
    std::vector<Placed> out;
    for (const std::string& call : renderer->Calls()) {
      Placed p;
      unsigned kind, options;
      float z, sx, sy;
      if (std::sscanf(call.c_str(), "Place %u of 0x%X/0x%X at %g %g %g scale %g %g color 0x%X", &p.group, &kind,
                      &options, &p.x, &p.y, &z, &sx, &sy, &p.color) == 9 &&
          options == kTaggedOptions)
        out.push_back(p);
    }
    return out;
  }
  // The draw of a tile (there is one draw per cell); null when it is not drawn.
  static const Placed* Tile(const std::vector<Placed>& draws, unsigned group) {
    for (const Placed& p : draws)
      if (p.group == group) return &p;
    return nullptr;
  }
};

TEST_F(SlidingRender, TilesCutTheBoardLayersTextureRangeAndZeroEntriesGetNoArea) {
  Enter(
      "slidingparam tiles=2,2 map=1,0,1,1 size=4,3 texture=tiles.png\n"
      "slidingtype moves=horizontal cells=0,0\n"
      "slidingblock id=0 at=0,0 tiles=1\n");
  C3DObject* pieces = Probe(level).GetPiecesMesh();
  ASSERT_EQ(pieces->GetGroupCount(), 4u);
  EXPECT_TRUE(Probe(level).GetTilesTexture()->IsCreated());
  // Tile 2 is column 0 of row 1: u 0 to 0.5, v 0.5 to 1; its quad a cell of 128 about the origin.
  const float corners[4][4] = {{-64, -64, 0.0f, 0.5f}, {64, -64, 0.5f, 0.5f}, {-64, 64, 0.0f, 1.0f}, {64, 64, 0.5f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    Vector3 p;
    Vector2 uv;
    pieces->GetPosition(&p, 8 + i);
    pieces->GetTexCoord(&uv, 8 + i);
    EXPECT_FLOAT_EQ(p.x, corners[i][0]);
    EXPECT_FLOAT_EQ(p.y, corners[i][1]);
    EXPECT_FLOAT_EQ(uv.x, corners[i][2]);
    EXPECT_FLOAT_EQ(uv.y, corners[i][3]);
  }
  // Tile 1 is not in the map: its four vertices are zero, its group a strip all the same.
  for (int i = 4; i < 8; ++i) {
    Vector3 p;
    pieces->GetPosition(&p, UINT(i));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
  }
  INT firstVertex, vertexCount, firstIndex, indexCount;
  pieces->GetGroup(1, &firstVertex, &vertexCount, &firstIndex, &indexCount, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(firstVertex, 4);
  EXPECT_EQ(indexCount, 4);
  EXPECT_EQ(pieces->GetIndex(5), 1);  // indices count from the group's first vertex

  // The board quad: the box's corners, textured by their place in the background.
  C3DObject* board = Probe(level).GetBoardMesh();
  ASSERT_EQ(board->GetGroupCount(), 1u);
  const float quad[4][2] = {{256, 256}, {768, 256}, {256, 640}, {768, 640}};
  for (int i = 0; i < 4; ++i) {
    Vector3 p;
    Vector2 uv;
    board->GetPosition(&p, UINT(i));
    board->GetTexCoord(&uv, UINT(i));
    EXPECT_FLOAT_EQ(p.x, quad[i][0]);
    EXPECT_FLOAT_EQ(p.y, quad[i][1]);
    EXPECT_FLOAT_EQ(uv.x, quad[i][0] / state->backgroundObjectSize[0]);
    EXPECT_FLOAT_EQ(uv.y, quad[i][1] / state->backgroundObjectSize[1]);
  }
}

TEST_F(SlidingRender, EveryCellOfTheDraggedBlockFollowsTheOffsetAndEmptyCellsAreNeverDrawn) {
  Enter();
  // An empty cell whose flags say key and goal still draws nothing.
  level->Board().At(0, 0)->cellFlags = SLIDING_KEY | SLIDING_GOAL;
  std::vector<Placed> draws = Draw();
  ASSERT_EQ(draws.size(), 4u);  // K's two cells, b and the wall
  const Vector3 k0 = CellScreen(0, 1);
  ASSERT_NE(Tile(draws, 0), nullptr);
  EXPECT_FLOAT_EQ(Tile(draws, 0)->x, k0.x);
  EXPECT_FLOAT_EQ(Tile(draws, 0)->y, k0.y);
  EXPECT_EQ(Tile(draws, 0)->color, 0xFFFFFFFFu);

  // b down by 40 board units: only b moves.
  const Vector3 from = CellScreen(2, 1);
  level->OnMouseDown(from.x, from.y);
  level->OnMouseMove(from.x, from.y + 40.0f, nullptr);
  draws = Draw();
  EXPECT_FLOAT_EQ(Tile(draws, 2)->y, CellScreen(2, 1).y + 40.0f);
  EXPECT_FLOAT_EQ(Tile(draws, 3)->y, CellScreen(3, 0).y);
  level->OnMouseUp(from.x, from.y + 40.0f);
  EXPECT_EQ(TileAt(2, 1), 2);  // short of half a cell: b stays
  DragCells(2, 1, 0.0f, 1.0f);
  const Vector3 k1 = CellScreen(1, 1);
  // K is pressed on its second cell and dragged: both its cells move.
  level->OnMouseDown(k1.x, k1.y);
  level->OnMouseMove(k1.x + 50.0f, k1.y, nullptr);
  draws = Draw();
  EXPECT_FLOAT_EQ(Tile(draws, 0)->x, k0.x + 50.0f);
  EXPECT_FLOAT_EQ(Tile(draws, 1)->x, k1.x + 50.0f);
  EXPECT_FLOAT_EQ(Tile(draws, 2)->x, CellScreen(2, 2).x);
}

TEST_F(SlidingRender, SolvedKeysSlideOutOneCellWidthAndFadeThenVanishOnceFinished) {
  struct Case {
    const char* exit;
    float dx, dy;  // in cell widths
  };
  const Case cases[] = {{"exita=1", 0, -1}, {"exita=2", 0, 1}, {"exita=3", -1, 0}, {"exita=4", 1, 0}, {"exita=9", 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.exit);
    Enter(SlidingSmallParam(k.exit));
    DragCells(2, 1, 0.0f, 1.0f);
    DragCells(0, 1, 2.0f, 0.0f);
    ASSERT_EQ(Probe(level).IsSolved(), 1);
    for (int i = 0; i < 10; ++i) level->UpdateGame();
    const float t = Probe(level).GetProgress();
    ASSERT_GT(t, 0.4f);
    std::vector<Placed> draws = Draw();
    const Vector3 at = CellScreen(2, 1);
    ASSERT_NE(Tile(draws, 0), nullptr);
    // Cells of 128 units: one width is 128 in every direction.
    EXPECT_NEAR(Tile(draws, 0)->x, at.x + k.dx * t * 128.0f, 0.01f);
    EXPECT_NEAR(Tile(draws, 0)->y, at.y + k.dy * t * 128.0f, 0.01f);
    EXPECT_EQ(Tile(draws, 0)->color, (unsigned(std::floor((1.0f - t) * 255.0f)) << 24) | 0xFFFFFFu);
    EXPECT_EQ(Tile(draws, 2)->color, 0xFFFFFFFFu);  // b is no key
    for (int i = 0; i < 15 && !Probe(level).IsFinished(); ++i) level->UpdateGame();
    ASSERT_EQ(Probe(level).IsFinished(), 1);
    draws = Draw();
    EXPECT_EQ(Tile(draws, 0), nullptr);
    EXPECT_EQ(Tile(draws, 1), nullptr);
    EXPECT_NE(Tile(draws, 2), nullptr);
  }
}

TEST_F(SlidingRender, ABoardBoxWithoutAreaFailsTheBuild) {
  // The level file's own box is checked when it is read; this one loses its width later, as a
  // layer's box changed in play would.
  MakeWorld();
  ASSERT_EQ(ReadLevel(SlidingLevel({SlidingSmallParam()})), RESULT_OK);
  level->GetLayer(1)->box[2] = level->GetLayer(1)->box[0];
  EXPECT_EQ(level->LoadReleaseModel(), RESULT_FAIL);
}

TEST_F(SlidingRender, AMissingTilesPictureFailsTheBuildAndTheEntry) {
  MakeWorld();
  ASSERT_EQ(ReadLevel(SlidingLevel({SlidingSmallParam("texture=missing.png")})), RESULT_OK);
  EXPECT_EQ(level->LoadReleaseModel(), RESULT_FAIL);
}

}  // namespace
