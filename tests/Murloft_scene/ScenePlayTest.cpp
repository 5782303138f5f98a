// A level built by the writers played from its entry to the end of the story, the way the world
// drives it: the level entry, frames in the world's order (the game step, the update, the
// particles, the toolbar while no text waits; the drawing, the in-game popup's texts and the quiz),
// the parameter switch the world carries out, and clicks where the parts are drawn, handed to the
// scene's own pointer operations.
#include "PlayFixture.h"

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
const std::string kLevel =
    SceneDescription(LayerLines({"kind=BG flags=visible|active id=100 draw=512,384,0 pick=512,384,0",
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

class ScenePlayTest : public ScenePlayFixture {
 protected:
  void SetUp() override {
    SceneWorldOptions o;
    o.mesh = kMesh;
    o.hint = true;
    MakePlayWorld(o);
    // The camera shows the room at 0.8 of its size, 50 units in from the left.
    SetScaledMatrix(state->sceneMatrix, 0.8f, 50.0f, 0.0f);
    ASSERT_EQ(Read(kLevel, false), RESULT_OK);
  }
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
  ASSERT_NO_FATAL_FAILURE(AnswerTheQuiz(1, 1));
  EXPECT_FALSE(HandleFlow()) << "the story has ended";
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
