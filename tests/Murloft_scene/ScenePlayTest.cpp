// A level built by the writers played from its entry to the end of the story, the way the world
// drives it: the level entry, frames in the world's order (the game step, the update, the
// particles, the toolbar while no text waits; the drawing, the in-game popup's texts and the quiz),
// the parameter switch the world carries out, and clicks where the parts are drawn, handed to the
// scene's own pointer operations.
#include <map>

#include "CWorld.h"
#include "QuizDoubles.h"
#include "SceneFixture.h"
#include "win32/Win32Keyboard.h"

namespace {

// A 1024 x 768 room and four parts, each a 40 x 40 quad about its draw (and pick) position.
constexpr const char* kMesh =
    "layer room -512 -384 1024 768 list\n"
    "layer key -20 -20 40 40 list\n"
    "layer cup -20 -20 40 40 list\n"
    "layer book -20 -20 40 40 list\n"
    "layer lamp -20 -20 40 40 list\n";

// Param 0: a list by name of two main parts, then the silhouettes of an extra part, then param 1:
// a bonus part, then a quiz whose right answer leads past the last level.
const std::string kLevel = SceneDescription(
    LayerLines({"kind=BG flags=visible|active id=100 draw=512,384,0 pick=512,384,0",
                "kind=MU flags=visible|active id=10 draw=200,300,0 pick=200,300,0",
                "kind=MU flags=visible|active id=11 draw=700,500,0 pick=700,500,0",
                "kind=XO flags=visible|active id=12 draw=400,150,0 pick=400,150,0",
                "kind=BO flags=visible|active id=13 draw=850,250,0 pick=850,250,0"}),
    "param\nparam\n", 2,
    "scene\n"
    "sceneparam startmode=1 sparkles=1,2\n"
    "mode 1 starttext=20 endtext=21 nextmode=0\n"
    "mode 0 parts=3 nextparam=1\n"
    "sceneparam startmode=3 question=0 layout=1\n"
    "mode 3 nextmode=7\n"
    "answer text=1 wtext=30\n"
    "answer text=0 right=1 rtext=31 rlevel=1\n"
    "picture 3 40 40\n");

class ScenePlayTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneWorldOptions o;
    o.mesh = kMesh;
    o.hint = true;
    MakeWorld(o);
    font = new QuizFont(wd);
    world->m_pFont = font;
    dialog.reset(new QuizDialog(wd));
    world->m_pMenuDialog = dialog.get();
    ASSERT_EQ(dialog->CreateButtons(0), RESULT_OK);
    // The camera shows the room at 0.8 of its size, 50 units in from the left.
    SetScaledMatrix(state->sceneMatrix, 0.8f, 50.0f, 0.0f);
    // The level past the last one is refused: the story ends there.
    world->answers["SelectLevel"] = RESULT_FAIL;
    game->renderer->recordPlacements = true;
    ASSERT_EQ(Read(kLevel, false), RESULT_OK);
  }
  void TearDown() override {
    if (world) world->m_pMenuDialog = nullptr;
    dialog.reset();
    SceneTest::TearDown();
  }

  // The level entry: its models when not loaded, the restart of its mode, the snapshot, the sounds.
  void EnterLevel() {
    if (!scene->IsModelLoaded()) {
      ASSERT_EQ(scene->LoadReleaseModel(), RESULT_OK);
    }
    const ModeFollowUp followUp = scene->GetModeFollowUp();
    ASSERT_EQ(scene->EndMode(1, &followUp), RESULT_OK);
    scene->SnapshotLayerFlags();
    scene->PreloadSounds();
  }

  // One frame of level play; false once the scene asked the world to leave it.
  bool WorldFrame() {
    world->m_tooltipsBusy = 0;
    const INT busy = scene->UpdateGame();
    scene->Update();
    scene->UpdateAmbientSounds();
    particles->Update();
    scene->UpdateStarFade();
    if (scene->PeekPopupText() == -1) toolbar->Update();
    game->renderer->ClearCalls();
    scene->Render();
    ReadPlacements();
    bool textShown = false;
    if (busy == 0 && world->m_tooltipsBusy == 0) {
      for (INT t : PoppedTexts()) {
        texts.push_back(t);
        textShown = true;
      }
      if (!textShown && INT(scene->GetMode()) == kSceneModeQuiz) scene->RunQuiz();
    }
    world->m_levelBusy = busy;
    wd->buttonsReleased[0] = 0;
    wd->keysPressed[WorldKeyIndex(VK_RETURN)] = 0;
    return HandleFlow();
  }

  // The world's side of a switch the scene asked for: a param of the level is entered through
  // the loading states (the level left, reset, the param made current and entered again).
  bool HandleFlow() {
    for (const std::string& call : TakeWorldCalls()) {
      if (call.rfind("SelectParam ", 0) == 0) {
        flow.push_back(call);
        scene->OnLeaveParam();
        scene->ResetParam();
        for (INT t : PoppedTexts()) texts.push_back(t);
        EXPECT_TRUE(scene->SetCurrentParam(DWORD(std::stoi(call.substr(12)))));
        EnterLevel();
      } else if (call.rfind("SelectLevel ", 0) == 0 || call.rfind("FinishGame ", 0) == 0) {
        flow.push_back(call);
      }
    }
    return !(flow.size() && flow.back().rfind("FinishGame", 0) == 0);
  }

  // Where each scene group was drawn last.
  void ReadPlacements() {
    for (const std::string& c : game->renderer->Calls()) {
      if (c.rfind("Place ", 0) != 0 || c.find("0x28010/0x20C29") == std::string::npos) continue;
      const DWORD group = DWORD(std::stoul(c.substr(6)));
      float x, y;
      std::sscanf(c.c_str() + c.find(" at ") + 4, "%f %f", &x, &y);
      drawn[group] = {x, y};
    }
  }

  // A click of the player on a part where it was drawn: press, release, the scene's OnClick.
  HRESULT ClickPart(DWORD layer) {
    EXPECT_TRUE(drawn.count(layer)) << layer;
    const std::pair<float, float> at = drawn[layer];
    wd->pressPosition[0] = wd->pointerPosition[0] = at.first;
    wd->pressPosition[1] = wd->pointerPosition[1] = at.second;
    scene->OnMouseDown(at.first, at.second);
    wd->buttonsReleased[0] = 1;
    return scene->OnClick(at.first, at.second);
  }

  // Frames until the toolbar has shown its list (or the mode changed), then every wanted part the
  // toolbar shows is clicked; frames until the mode moves on.
  void PlaySearch() {
    const DWORD mode = scene->GetMode();
    for (int i = 0; i < 5; ++i) WorldFrame();
    std::vector<DWORD> wanted;
    for (DWORD l = 0; l < scene->GetLayerCount(); ++l) {
      const LayerState* layer = Layer(l);
      if (layer->kind == mode && scene->IsPartWanted(l) && toolbar->IsObjectShown(INT(layer->id), 0, WORD(l)))
        wanted.push_back(l);
    }
    EXPECT_FALSE(wanted.empty());
    for (DWORD l : wanted) {
      EXPECT_EQ(ClickPart(l), RESULT_OK) << l;
      EXPECT_TRUE(Layer(l)->flags & LAYER_ARMED) << l;
      WorldFrame();
    }
    EXPECT_EQ(toolbar->GetRemainingCount(), 0) << "the list is done";
    const size_t asked = flow.size();
    for (int i = 0; i < 120 && scene->GetMode() == mode && flow.size() == asked; ++i) WorldFrame();
  }

  QuizFont* font = nullptr;
  std::unique_ptr<QuizDialog> dialog;
  std::map<DWORD, std::pair<float, float>> drawn;
  std::vector<INT> texts;
  std::vector<std::string> flow;
};

}  // namespace

TEST_F(ScenePlayTest, TheLevelIsPlayedFromItsEntryToTheEndOfTheStory) {
  EnterLevel();
  ASSERT_EQ(scene->GetMode(), 1u);
  EXPECT_EQ(toolbar->Keys(), (std::vector<std::string>{"10x1", "11x1"}));
  EXPECT_EQ(toolbar->mode, 0u) << "a list by name";
  EXPECT_TRUE(particles->IsLive(Param(0)->sparkleHandles[1])) << "the wanted parts sparkle";

  // A miss is a miss for the world's over-click rule.
  wd->pressPosition[0] = wd->pointerPosition[0] = 5.0f;
  wd->pressPosition[1] = wd->pointerPosition[1] = 700.0f;
  WorldFrame();
  EXPECT_EQ(scene->OnClick(5.0f, 700.0f), RESULT_FAIL);

  PlaySearch();
  ASSERT_EQ(scene->GetMode(), 0u) << "the silhouettes come next";
  EXPECT_EQ(toolbar->mode, 1u);
  EXPECT_EQ(toolbar->Keys(), std::vector<std::string>{"12x1"});
  EXPECT_EQ(drawn[1].first, 50.0f + 0.8f * 200.0f) << "parts are drawn through the camera";

  PlaySearch();
  ASSERT_EQ(flow, std::vector<std::string>{"SelectParam 1"}) << "the search's follow-up param";
  EXPECT_EQ(scene->GetCurrentParam(), 1u);
  ASSERT_EQ(scene->GetMode(), 3u);
  EXPECT_EQ(toolbar->Keys(), std::vector<std::string>{"13x1"});

  PlaySearch();
  ASSERT_EQ(INT(scene->GetMode()), kSceneModeQuiz);
  // The player picks the right answer once the quiz has faded in, and confirms it.
  for (int i = 0; i < 12; ++i) WorldFrame();
  EXPECT_EQ(scene->GetQuizProgress(), 1.0f);
  int slot = -1;
  for (int k = 0; k < 4; ++k)
    if (scene->GetQuizOrder()[k] == 1) slot = k;
  ASSERT_TRUE(slot == 1 || slot == 3) << "two answers stand in slots 1 and 3";
  const float slotY[4] = {0.25f, 0.40625f, 0.5625f, 0.71875f};
  wd->pressPosition[0] = wd->pointerPosition[0] = 512.0f;
  wd->pressPosition[1] = wd->pointerPosition[1] = slotY[slot] * 768.0f + 5.0f;
  wd->buttonsReleased[0] = 1;
  WorldFrame();
  ASSERT_EQ(scene->GetQuizSelection(), 1);
  wd->keysPressed[WorldKeyIndex(VK_RETURN)] = 1;
  EXPECT_FALSE(WorldFrame()) << "the story has ended";
  EXPECT_EQ(flow, (std::vector<std::string>{"SelectParam 1", "SelectLevel 1", "FinishGame 0"}))
      << "the answer's level lies past the last one";
  WorldFrame();
  EXPECT_EQ(texts, (std::vector<INT>{20, 21, 31}));
  for (DWORD l : {3u, 4u}) EXPECT_FALSE(Layer(l)->flags & LAYER_VISIBLE) << l;
  for (DWORD l : {1u, 2u}) {
    EXPECT_EQ(Layer(l)->flags & (LAYER_VISIBLE | LAYER_ACTIVE | LAYER_ARMED), LAYER_VISIBLE | LAYER_ACTIVE)
        << "main parts come back when their param is reset: " << l;
  }
}
