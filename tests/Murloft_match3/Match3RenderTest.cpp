// The match-three screen's meshes and drawing on the test renderer: the atlas tiles, the frame and
// backdrop, where pieces are drawn in each board state, the score and its popups, the free mode,
// and the tutorial pages.
#include <cmath>
#include <cstdio>
#include <utility>

#include "C3DTexture.h"
#include "DialogProbe.h"
#include "Match3Fixture.h"
#include "MiniGameProbe.h"

namespace {

// The pieces mesh is tagged with these words so that its draws stand apart from the scene's.
constexpr DWORD kTaggedOptions = 0x7777;

struct Placed {
  unsigned group;
  float x, y;
  float scale;
  unsigned color;
};

class Match3Render : public Match3Test {
 protected:
  void Enter(const std::string& param, const Match3WorldOptions& o = Match3WorldOptions()) {
    MakeWorld(o);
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
      float z, sy;
      if (std::sscanf(call.c_str(), "Place %u of 0x%X/0x%X at %g %g %g scale %g %g color 0x%X", &p.group, &kind,
                      &options, &p.x, &p.y, &z, &p.scale, &sy, &p.color) == 9 &&
          options == kTaggedOptions)
        out.push_back(p);
    }
    return out;
  }
  // The draws at a point.
  static int At(const std::vector<Placed>& draws, float x, float y) {
    int n = 0;
    for (const Placed& p : draws) n += (std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f) ? 1 : 0;
    return n;
  }
};

TEST_F(Match3Render, TheAtlasTilesCutTheBoardLayersTextureRange) {
  Enter("atlas=4,2 size=8,8 kinds=5 texture=atlas.png");
  C3DObject* pieces = Probe(level).GetPiecesMesh();
  ASSERT_EQ(pieces->GetGroupCount(), 8u);
  EXPECT_TRUE(Probe(level).GetPiecesTexture()->IsCreated());
  // Tile 5 is column 1 of row 1: u 0.25 to 0.5, v 0.5 to 1; its quad a cell of 64 about the origin.
  const float corners[4][4] = {{-32, -32, 0.25f, 0.5f}, {32, -32, 0.5f, 0.5f}, {-32, 32, 0.25f, 1.0f}, {32, 32, 0.5f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    Vector3 p;
    Vector2 uv;
    pieces->GetPosition(&p, 20 + i);
    pieces->GetTexCoord(&uv, 20 + i);
    EXPECT_FLOAT_EQ(p.x, corners[i][0]);
    EXPECT_FLOAT_EQ(p.y, corners[i][1]);
    EXPECT_FLOAT_EQ(uv.x, corners[i][2]);
    EXPECT_FLOAT_EQ(uv.y, corners[i][3]);
  }
  INT firstVertex, vertexCount, firstIndex, indexCount;
  pieces->GetGroup(5, &firstVertex, &vertexCount, &firstIndex, &indexCount, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(firstVertex, 20);
  EXPECT_EQ(firstIndex, 20);
  EXPECT_EQ(indexCount, 4);
  EXPECT_EQ(pieces->GetIndex(21), 1);  // indices count from the group's first vertex

  // The frame: the ring from the background's edges (1024 x 1024 board units) to the board.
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
    EXPECT_FLOAT_EQ(uv.x, ring[i][0] / 1024.0f);
  }
  EXPECT_EQ(frame->GetStageTexture(0, 0), level->GetSceneObject()->GetTexture(0, 0));
  EXPECT_NE(frame->GetStageTexture(0, 0), nullptr);
  Vector3 corner;
  Probe(level).GetBackdropMesh()->GetPosition(&corner, 3);
  EXPECT_FLOAT_EQ(corner.x, 768.0f);
  EXPECT_FLOAT_EQ(corner.y, 768.0f);
}

TEST_F(Match3Render, ABoxTheWrongWayRoundOrAMissingAtlasFailsTheModel) {
  // The level file's own box is checked when it is read; this one turns round later, as a layer's
  // box changed in play would.
  MakeWorld(Match3WorldOptions{});
  ASSERT_EQ(ReadLevel(Match3Level({""})), RESULT_OK);
  std::swap(level->GetLayer(1)->box[0], level->GetLayer(1)->box[2]);
  EXPECT_EQ(level->LoadReleaseModel(), RESULT_FAIL);
  MakeWorld(Match3WorldOptions{});
  ASSERT_EQ(ReadLevel(Match3Level({"texture=missing.png"})), RESULT_OK);
  EXPECT_EQ(level->LoadReleaseModel(), RESULT_FAIL);
  MakeWorld(Match3WorldOptions{});
  ASSERT_EQ(ReadLevel(Match3Level({""}, "match3 frame=5 board=1")), RESULT_OK);
  EXPECT_EQ(level->LoadReleaseModel(), RESULT_FAIL);
}

TEST_F(Match3Render, EnteringAnotherParamRebuildsTheMeshesForIt) {
  MakeWorld(Match3WorldOptions{});
  ASSERT_EQ(ReadLevel(Match3Level({"atlas=4,2", "atlas=3,3 size=4,4 kinds=3"})), RESULT_OK);
  ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
  EXPECT_EQ(Probe(level).GetPiecesMesh()->GetGroupCount(), 8u);
  ASSERT_TRUE(level->SetCurrentParam(1));
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  EXPECT_EQ(Probe(level).GetPiecesMesh()->GetGroupCount(), 9u);
  EXPECT_FLOAT_EQ(level->Board().Grid().cellWidth, 128.0f);
  EXPECT_EQ(level->Board().CellCount(), 16u);
}

TEST_F(Match3Render, SettledPiecesSitOnTheirCellsThroughACameraThatMovesAndScales) {
  Enter("selection=0xFF123456");
  SetScaledMatrix(state->sceneMatrix, 0.5f, 10.0f, 20.0f);
  Settle();
  SetBoard({"01234012", "12340123", "23401234", "34012340", "40123401", "01234012", "12340123", "23401234"});
  ClickCell(3, 2);
  const std::vector<Placed> draws = Draw();
  ASSERT_EQ(draws.size(), 64u);
  // Cell (3, 2): centre (256 + 3.5 x 64, 256 + 2.5 x 64) through the camera; the selected colour.
  int found = 0;
  for (const Placed& p : draws) {
    if (std::fabs(p.x - (10.0f + 0.5f * 480.0f)) < 0.01f && std::fabs(p.y - (20.0f + 0.5f * 416.0f)) < 0.01f) {
      ++found;
      EXPECT_EQ(p.group, 0u);  // kind (3 + 2) mod 5
      EXPECT_EQ(p.color, 0xFF123456u);
      EXPECT_FLOAT_EQ(p.scale, 0.5f);
    }
  }
  EXPECT_EQ(found, 1);
}

TEST_F(Match3Render, ASlidColumnFollowsThePointerAndComesInFromTheOtherEnd) {
  Enter("flags=slide");
  Settle();
  const float h = 64.0f;
  const Vector3 from = CellScreen(2, 4);
  level->OnMouseDown(from.x, from.y);
  level->OnMouseMove(from.x, from.y - h / 3.0f, nullptr);
  const std::vector<Placed> draws = Draw();
  EXPECT_EQ(draws.size(), 64u + 8u);
  const float x = 256.0f + 2.5f * 64.0f;
  for (INT r = 0; r < 8; ++r) {
    const float y = 256.0f + (r + 0.5f) * h;
    EXPECT_EQ(At(draws, x, y - h / 3.0f), 1) << r;
    EXPECT_EQ(At(draws, x, y - h / 3.0f + 8 * h), 1) << r;
  }
}

TEST_F(Match3Render, SnapBackSwapBackFallAndVanishMoveTheirPieces) {
  Enter("flags=slide|swap");
  Settle();
  const float cx = 256.0f + 32.0f;
  const float cy = 256.0f + 32.0f;
  // A row returning from 40 units right: at t = 0 at +40, its copy a row's width to the left.
  level->StartSnapBack(0xFFFF, 0, 40.0f);
  std::vector<Placed> draws = Draw();
  EXPECT_EQ(draws.size(), 64u + 8u);
  EXPECT_EQ(At(draws, cx + 40.0f, cy), 1);
  EXPECT_EQ(At(draws, cx + 40.0f - 512.0f, cy), 1);
  Settle();

  // SwapBack: at t = 0.5 each piece stands on the other's cell.
  const DWORD a = level->Board().Index(0, 0), b = level->Board().Index(1, 0);
  const WORD kindA = level->Board().Cell(a)->kind;
  level->StartSwap(a, b, false);
  wd->frameFactor = 0.5 / 0.075;
  level->Update();
  wd->frameFactor = 1.0;
  ASSERT_NEAR(Probe(level).GetProgress(), 0.5f, 1e-5);
  draws = Draw();
  EXPECT_EQ(draws.size(), 64u);
  bool onTheOther = false;
  for (const Placed& p : draws) {
    if (std::fabs(p.x - (cx + 64.0f)) < 0.01f && std::fabs(p.y - cy) < 0.01f && p.group == kindA) onTheOther = true;
  }
  EXPECT_TRUE(onTheOther);
  EXPECT_EQ(At(draws, cx, cy), 1);
  Settle();

  // A fresh deal falls: at t = 0 every piece is (rows - r + 0.5) cells above its cell.
  level->FillBoard(false);
  draws = Draw();
  EXPECT_EQ(draws.size(), 64u);
  EXPECT_EQ(At(draws, cx, cy - 8.5f * 64.0f), 1);
  EXPECT_EQ(At(draws, cx, 256.0f + 7.5f * 64.0f - 1.5f * 64.0f), 1);
  // Half way, the last piece (7, 7) has p = 0.5 x 1.875 on the bounce curve: 1.29 units above its
  // cell of 96 it fell; the upper left one is still high.
  for (int i = 0; i < 10; ++i) level->Update();
  draws = Draw();
  EXPECT_EQ(draws.size(), 64u);
  bool lastPiece = false;
  for (const Placed& p : draws) lastPiece = lastPiece || (std::fabs(p.x - 736.0f) < 0.01f && std::fabs(p.y - 734.711f) < 0.01f);
  EXPECT_TRUE(lastPiece);
  Settle();
  // Vanish: matched pieces shrink.
  level->RemoveMostFrequentKind();
  for (int i = 0; i < 4; ++i) level->Update();
  draws = Draw();
  bool shrunk = false;
  for (const Placed& p : draws) shrunk = shrunk || std::fabs(p.scale - 0.5f) < 0.01f;
  EXPECT_TRUE(shrunk);
}

TEST_F(Match3Render, TheScoreAndItsPopupsAreTextsAndTheFreeModeShowsArrowsInsteadOfButtons) {
  Match3WorldOptions o;
  o.font = true;
  o.dialog = true;
  Enter("goal=300", o);
  state->timerTextSize[0] = 20.0f;
  state->timerTextSize[1] = 30.0f;
  Probe(level).SetScore(12);
  level->AddScorePopup(12);
  Draw();
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"12/300");
  EXPECT_EQ(font->printed[0].x, 512.0f);
  EXPECT_EQ(font->printed[0].y, 200.0f);
  EXPECT_EQ(font->printed[0].flags, 3u);
  EXPECT_EQ(font->printed[0].sx, 20.0f);
  EXPECT_EQ(font->printed[1].text, u"+12");
  EXPECT_EQ(font->printed[1].color, 0xFF00FF00u);
  EXPECT_EQ(font->printed[1].y, 200.0f - 30.0f);  // the popup starts a text height above the score
  C3DContainer* buttons = Probe(dialog.get()).GetScreenButtonContainer();
  EXPECT_TRUE(buttons->FindById(0)->IsVisible());
  EXPECT_TRUE(buttons->FindById(3)->IsVisible());
  EXPECT_FALSE(buttons->FindById(2)->IsVisible());

  // The arrow layer is drawn only in the free mode, and the buttons only outside it.
  auto arrows = [&] { return renderer->CountCalls("Place 2 of 0x28010/0x20C29"); };
  EXPECT_EQ(arrows(), 0);
  level->SetMode(kLevelModeFree);
  dialog->HideScreenButtons();
  renderer->ClearCalls();
  level->Render();
  EXPECT_EQ(arrows(), 1);
  EXPECT_FALSE(buttons->FindById(0)->IsVisible());
}

TEST_F(Match3Render, TutorialPagesLockByTheModesAndShowTheirTexts) {
  Match3WorldOptions o;
  o.popup = true;
  o.font = true;
  o.hint = true;
  o.strings = {u"Murloft", u"Murloft", u"Win %d hints of %d$Go", u"SOLVE in %d minutes"};
  struct Case {
    const char* flags;
    std::vector<INT> locked;
  };
  const Case cases[] = {
      {"swap", {40, 41, 43, 44}},
      {"slide", {40, 41, 42, 44}},
      {"slide|onecell", {40, 41, 42, 43}},
      {"slide|swap", {40, 41, 44}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    MakeWorld(o);
    state->tutorialTable[40] = 2;  // page 39's text
    state->tutorialTable[47] = 3;  // page 46's
    state->solveCharge = 3 * 1800.0f + 100.0f;
    Start(std::string("hints=2 flags=") + c.flags, false);
    std::vector<INT> locked;
    for (INT page = 39; page <= 47; ++page)
      if (level->IsTutorialPageLocked(page)) locked.push_back(page);
    EXPECT_EQ(locked, c.locked);
  }
  ASSERT_EQ(level->OpenTutorialPages(nullptr, 0), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 39u);
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"Win 2 hints of 9$Go");
  level->RenderTutorialPage();
  ASSERT_FALSE(font->printed.empty());
  EXPECT_EQ(font->printed.back().text, u"Win 2 hints of 9\nGo");
  state->currentTutorialPage = 46;
  level->ShowTutorialPageText();
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"SOLVE in 3 minutes");
  // A damaged setting's huge charge prints as the largest count, not as a number out of range.
  state->solveCharge = 1e30f;
  level->ShowTutorialPageText();
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"SOLVE in 2147483520 minutes");
  // Page 40's text (entry 41) is formatted with the param's number.
  state->tutorialTable[41] = 3;
  level->GetCurrentGameParam()->page40Number = 4;
  state->currentTutorialPage = 40;
  level->ShowTutorialPageText();
  EXPECT_EQ(std::u16string(popup->GetSourceText()), u"SOLVE in 4 minutes");
  // From page 39 the next page skips 40 and 41.
  state->currentTutorialPage = 39;
  ASSERT_EQ(level->NextTutorialPage(), RESULT_OK);
  EXPECT_EQ(state->currentTutorialPage, 42u);
}

}  // namespace
