// The picture-grid screen's meshes and drawing on the test renderer: the pieces' picture ranges,
// the frame and the board quad, where pieces are drawn while dragged, shifted and animated, and
// the solution overlay.
#include <cmath>
#include <cstdio>

#include "C3DTexture.h"
#include "JigsawFixture.h"
#include "MiniGameProbe.h"

namespace {

// The pieces mesh is tagged with these words so that its draws stand apart from the scene's.
constexpr DWORD kTaggedOptions = 0x7777;

struct Placed {
  unsigned group;
  float x, y;
  float sx, sy;  // the matrix's first two diagonal entries: scale x cos of the turn
  unsigned color;
};

class JigsawRender : public JigsawTest {
 protected:
  void Enter(const std::string& param) {
    MakeWorld();
    Start(param);
    Tag();
  }
  void Tag() {
    Probe(level).GetPiecesMesh()->SetWords(Probe(level).GetPiecesMesh()->GetKindFlags(), kTaggedOptions);
    renderer->recordPlacements = true;
  }
  std::vector<Placed> Draw(bool overlay = false) {
    renderer->ClearCalls();
    if (overlay) {
      level->RenderSolvedOverlay();
    } else {
      level->Render();
    }
    std::vector<Placed> out;
    for (const std::string& call : renderer->Calls()) {
      Placed p;
      unsigned kind, options;
      float z;
      if (std::sscanf(call.c_str(), "Place %u of 0x%X/0x%X at %g %g %g scale %g %g color 0x%X", &p.group, &kind,
                      &options, &p.x, &p.y, &z, &p.sx, &p.sy, &p.color) == 9 &&
          options == kTaggedOptions)
        out.push_back(p);
    }
    return out;
  }
  static const Placed* Find(const std::vector<Placed>& draws, unsigned group, int nth = 0) {
    for (const Placed& p : draws) {
      if (p.group == group && nth-- == 0) return &p;
    }
    return nullptr;
  }
};

TEST_F(JigsawRender, EachPieceCutsItsPartOfThePictureLayersTextureRange) {
  Enter("size=4,2 picture=front.png");
  C3DObject* pieces = Probe(level).GetPiecesMesh();
  ASSERT_EQ(pieces->GetGroupCount(), 8u);
  EXPECT_TRUE(Probe(level).GetPictureTexture()->IsCreated());
  EXPECT_FALSE(Probe(level).GetBackTexture()->IsCreated());  // no flip: no back picture
  // Piece 6 is column 2 of row 1: u 0.5 to 0.75, v 0.5 to 1; a cell of 128 x 256 about the origin.
  const float corners[4][4] = {{-64, -128, 0.5f, 0.5f}, {64, -128, 0.75f, 0.5f}, {-64, 128, 0.5f, 1.0f},
                               {64, 128, 0.75f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    Vector3 p;
    Vector2 uv;
    pieces->GetPosition(&p, 24 + i);
    pieces->GetTexCoord(&uv, 24 + i);
    EXPECT_FLOAT_EQ(p.x, corners[i][0]);
    EXPECT_FLOAT_EQ(p.y, corners[i][1]);
    EXPECT_FLOAT_EQ(uv.x, corners[i][2]);
    EXPECT_FLOAT_EQ(uv.y, corners[i][3]);
  }
  INT firstVertex, vertexCount, firstIndex, indexCount;
  pieces->GetGroup(6, &firstVertex, &vertexCount, &firstIndex, &indexCount, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(firstVertex, 24);
  EXPECT_EQ(indexCount, 4);
  EXPECT_EQ(pieces->GetIndex(25), 1);

  C3DObject* frame = Probe(level).GetFrameMesh();
  const float ring[10][2] = {{0, 0}, {256, 256}, {1024, 0}, {768, 256}, {1024, 1024},
                             {768, 768}, {0, 1024}, {256, 768}, {0, 0}, {256, 256}};
  for (int i = 0; i < 10; ++i) {
    Vector3 p;
    Vector2 uv;
    frame->GetPosition(&p, i);
    frame->GetTexCoord(&uv, i);
    EXPECT_FLOAT_EQ(p.x, ring[i][0]);
    EXPECT_FLOAT_EQ(p.y, ring[i][1]);
    EXPECT_FLOAT_EQ(uv.y, ring[i][1] / 1024.0f);
  }
  EXPECT_NE(frame->GetStageTexture(0, 0), nullptr);
  EXPECT_EQ(Probe(level).GetBoardMesh()->GetStageTexture(0, 0), level->GetSceneObject()->GetTexture(0, 0));
  Vector3 corner;
  Probe(level).GetBoardMesh()->GetPosition(&corner, 3);
  EXPECT_FLOAT_EQ(corner.x, 768.0f);
  EXPECT_FLOAT_EQ(corner.y, 768.0f);
}

TEST_F(JigsawRender, ABoxWithoutAreaOrAMissingPictureFailsTheModel) {
  struct Case {
    const char* name;
    std::string param, box;
    HRESULT result;
  };
  // The level file's own box is checked when it is read; these boxes come later, as a layer's box
  // changed in play would.
  const Case cases[] = {
      {"a box of no width", "size=3,3", "256,256,256,768", RESULT_FAIL},
      {"a box the wrong way up", "size=3,3", "256,768,768,256", RESULT_FAIL},
      {"a missing picture", "size=3,3 picture=missing.png", "256,256,768,768", RESULT_FAIL},
      {"a missing back with flip", "size=3,3 mechanics=flip back=missing.png", "256,256,768,768", RESULT_FAIL},
      {"a missing back without flip", "size=3,3 back=missing.png", "256,256,768,768", RESULT_OK},
      {"no picture", "size=3,3", "256,256,768,768", RESULT_OK},
  };
  for (const Case& c : cases) {
    MakeWorld();
    ASSERT_EQ(ReadLevel(JigsawLevel({c.param})), RESULT_OK) << c.name;
    float* box = level->GetLayer(1)->box;
    ASSERT_EQ(std::sscanf(c.box.c_str(), "%f,%f,%f,%f", &box[0], &box[1], &box[2], &box[3]), 4) << c.name;
    EXPECT_EQ(level->LoadReleaseModel(), c.result) << c.name;
  }
}

TEST_F(JigsawRender, EnteringAParamOfAnotherGridOrPictureRebuildsTheBoard) {
  MakeWorld();
  ASSERT_EQ(ReadLevel(JigsawLevel({"size=4,4 picture=front.png", "size=4,4 picture=front.png", "size=2,4 picture=other.png"})),
            RESULT_OK);
  ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  C3DObject* pieces = Probe(level).GetPiecesMesh();
  renderer->ClearCalls();
  ASSERT_TRUE(level->SetCurrentParam(1));
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EXPECT_EQ(pieces->GetGroupCount(), 16u);
  ASSERT_TRUE(level->SetCurrentParam(2));
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EXPECT_EQ(pieces->GetGroupCount(), 8u);
  EXPECT_FLOAT_EQ(level->Grid().cellWidth, 256.0f);
  Vector3 p;
  pieces->GetPosition(&p, 1);
  EXPECT_FLOAT_EQ(p.x, 128.0f);
}

TEST_F(JigsawRender, PiecesSitOnTheirCellsThroughTheCameraTurnedAndColoured) {
  Enter("size=2,2 blank=3 mechanics=swap|rotate selection=0xFF123456");
  SetScaledMatrix(state->sceneMatrix, 0.5f, 10.0f, 20.0f);
  SetPieces({2, 1, 0, 3});
  level->Board().Cell(1)->rotation = 2;
  ASSERT_EQ(ClickCell(0, 0), RESULT_FAIL);  // selects cell 0
  const std::vector<Placed> draws = Draw();
  ASSERT_EQ(draws.size(), 3u);  // the blank is not drawn
  const Placed* two = Find(draws, 2);
  ASSERT_NE(two, nullptr);
  // Cell (0, 0): centre (384, 384) through the camera; the selected colour.
  EXPECT_FLOAT_EQ(two->x, 10.0f + 0.5f * 384.0f);
  EXPECT_FLOAT_EQ(two->y, 20.0f + 0.5f * 384.0f);
  EXPECT_EQ(two->color, 0xFF123456u);
  const Placed* one = Find(draws, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_FLOAT_EQ(one->x, 10.0f + 0.5f * 640.0f);
  EXPECT_NEAR(one->sx, -0.5f, 1e-5f);  // half a turn
  EXPECT_EQ(one->color, 0xFFFFFFFFu);
}

TEST_F(JigsawRender, AFlippedPieceIsDrawnWithTheBackPicture) {
  Enter("size=2,1 mechanics=flip picture=front.png back=reverse.png");
  SetPieces({0, 1});
  level->Board().Cell(1)->flipped = 1;
  Draw();
  EXPECT_TRUE(Probe(level).GetBackTexture()->IsCreated());
  EXPECT_EQ(Probe(level).GetPiecesMesh()->GetStageTexture(1, 0), Probe(level).GetBackTexture());
}

TEST_F(JigsawRender, DraggedPiecesFollowThePointerTowardTheBlankOnly) {
  Enter("size=4,4 blank=15 mechanics=slide|horizontal|vertical");
  level->Board().Home();
  level->Board().Swap(15, 12);  // the blank at (0, 3)
  const Vector3 from = CellScreen(2, 3);
  level->OnMouseDown(from.x, from.y);
  level->OnMouseMove(from.x - 40.0f, from.y + 1.0f, nullptr);
  const std::vector<Placed> draws = Draw();
  // Cells (1, 3) and (2, 3) follow left by 40; (3, 3) does not.
  EXPECT_FLOAT_EQ(Find(draws, 13)->x, 256.0f + 1.5f * 128.0f - 40.0f);
  EXPECT_FLOAT_EQ(Find(draws, 14)->x, 256.0f + 2.5f * 128.0f - 40.0f);
  EXPECT_EQ(Find(draws, 15), nullptr);  // the blank is not drawn
  EXPECT_FLOAT_EQ(Find(draws, 12)->x, 256.0f + 3.5f * 128.0f - 0.0f);
  level->OnMouseMove(from.x + 40.0f, from.y, nullptr);
  const std::vector<Placed> back = Draw();
  EXPECT_FLOAT_EQ(Find(back, 13)->x, 256.0f + 1.5f * 128.0f);  // a drag away from the blank moves nothing
}

TEST_F(JigsawRender, AShiftedColumnComesInAgainAtTheOtherEnd) {
  Enter("size=3,3 mechanics=slide|shift|horizontal|vertical");
  level->Board().Home();
  const float h = level->Grid().cellHeight;
  const Vector3 from = CellScreen(1, 1);
  level->OnMouseDown(from.x, from.y);
  level->OnMouseMove(from.x, from.y - h / 3.0f, nullptr);
  const std::vector<Placed> draws = Draw();
  EXPECT_EQ(draws.size(), 9u + 3u);
  for (INT r = 0; r < 3; ++r) {
    const unsigned piece = unsigned(1 + 3 * r);
    const float y = 256.0f + (r + 0.5f) * h;
    EXPECT_NEAR(Find(draws, piece, 0)->y, y - h / 3.0f, 0.01f) << r;
    EXPECT_NEAR(Find(draws, piece, 1)->y, y - h / 3.0f + 3.0f * h, 0.01f) << r;
  }
  // The other columns stay.
  EXPECT_NEAR(Find(draws, 0)->y, 256.0f + 0.5f * h, 0.01f);
}

TEST_F(JigsawRender, AnimatedPiecesMoveFromWhereTheyWereAndTurnTheirLastQuarter) {
  Enter("size=2,1 mechanics=swap|rotate");
  level->Board().Home();
  ASSERT_EQ(ClickCell(0, 0), RESULT_FAIL);
  ASSERT_EQ(ClickCell(1, 0), RESULT_OK);
  Frame();
  Frame();  // t = 0.3
  std::vector<Placed> draws = Draw();
  ASSERT_EQ(draws.size(), 2u);
  // Piece 1 now belongs at cell 0 (x 384) and comes from cell 1 (x 640).
  EXPECT_NEAR(Find(draws, 1)->x, 384.0f + 0.7f * 256.0f, 1e-3f);
  EXPECT_NEAR(Find(draws, 0)->x, 640.0f - 0.7f * 256.0f, 1e-3f);
  Settle();

  level->GetButtons()[kJigsawSwapChosen] = 0;
  level->GetButtons()[kJigsawRotateChosen] = 1;
  ASSERT_EQ(ClickCell(0, 0), RESULT_OK);
  Frame();  // t = 0.15: the stored quarter turn less 0.85 of one
  draws = Draw();
  EXPECT_NEAR(Find(draws, 1)->sx, std::cos(0.15f * 1.5707963f), 1e-4f);
}

TEST_F(JigsawRender, TheSolutionOverlayLeavesOutTheBlankAndEveryMaskedCell) {
  MakeWorld();
  Start("size=4,3 blank=11 skipcolumns=0 skiprows=1 skipcellsa=3 skipcellsb=10 mechanics=swap");
  // Column 0 and row 1 go, (1, 0) by mask A (index 1 x 3 + 0), (2, 2) by mask B (index 2 + 2 x 4),
  // (3, 2) is the blank's home.
  const std::vector<JigsawOverlayCell> kept = JigsawOverlayCells(*level->GetCurrentGameParam());
  std::vector<int> pieces;
  for (const JigsawOverlayCell& c : kept) pieces.push_back(c.column + 4 * c.row);
  EXPECT_EQ(pieces, (std::vector<int>{9, 2, 3}));
  Tag();
  const std::vector<Placed> draws = Draw(true);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_NEAR(Find(draws, 9)->y, 256.0f + 2.5f * 512.0f / 3.0f, 0.01f);
  EXPECT_EQ(renderer->CountCalls("Render 1"), 1);  // the board quad first
}

}  // namespace
