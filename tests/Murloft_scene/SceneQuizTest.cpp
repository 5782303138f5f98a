// The scene's quiz: the texts wrapped into the game state's buffers (cut to fit, a missing string
// named), the answers' slots for 0 to 4 answers over many seeds, selection by a click on an answer
// (none beside them), the confirm button shown only after a selection and the confirm key, and the
// outcomes: texts, lists, follow-ups, sounds, or none at all.
#include <algorithm>
#include <cmath>
#include <set>

#include "CMenuDialog.h"
#include "COrvaneFont.h"
#include "CRandom.h"
#include "CWorld.h"
#include "QuizDoubles.h"
#include "SceneFixture.h"
#include "ScreensProbe.h"
#include "win32/Win32Keyboard.h"

namespace {

// Runs the scene's quiz against a font and a menu dialog that record what the quiz asks of them.
// Make builds a fresh world and reads a scene with the given answers, EnterMode prepares the quiz,
// and QuizFrame then runs it one frame at a time. The checks compare the recorded lines, buttons
// and world calls with the scene's own order and selection, which are read through Probe. Since
// the answers are shuffled into slots, a test that clicks one has to look up its slot first.
class SceneQuizTest : public SceneTest {
 protected:
  // Can be called again within a test, as each call makes a new world, font and dialog. The
  // answers are numbered from 0 in the order given. Layer 1 starts visible and layer 2 does not,
  // so that hide and show lists have something to change.
  void Make(const std::string& sceneParam, const std::vector<std::string>& answers) {
    SceneWorldOptions o;
    o.mesh = LayerQuads(3);
    o.tooltips = 1;
    MakeWorld(o);
    font = new QuizFont(wd);
    world->m_pFont = font;
    dialog.reset(new QuizDialog(wd));
    world->m_pMenuDialog = dialog.get();
    std::string sceneText = "scene\nsceneparam startmode=7 " + sceneParam + "\n";
    for (const std::string& a : answers) sceneText += "answer " + a + "\n";
    ASSERT_EQ(Read(SceneDescription(
                  LayerLines({"kind=BG flags=visible|active", "kind=MU flags=visible|active id=10",
                              "kind=MU flags=active id=11"}),
                  "param\n", 1, sceneText)),
              RESULT_OK);
  }
  // The fixture owns the dialog, so the world's pointer to it is cleared before the dialog is
  // destroyed and the base class takes the world down. The world is null if Make never got that
  // far.
  void TearDown() override {
    if (world) world->m_pMenuDialog = nullptr;
    dialog.reset();
    SceneTest::TearDown();
  }
  // A frame of the world's drawing in mode 7: the quiz with this frame's release and keys.
  HRESULT QuizFrame(bool released, float x = -100.0f, float y = -100.0f) {
    // The release lasts for this one call and is cleared afterwards, or the next frame would see
    // the same click again. Press and pointer share one place, and the default lies off the
    // screen, away from every answer.
    wd->buttonsReleased[0] = released ? 1 : 0;
    wd->pressPosition[0] = wd->pointerPosition[0] = x;
    wd->pressPosition[1] = wd->pointerPosition[1] = y;
    const HRESULT r = scene->RunQuiz();
    wd->buttonsReleased[0] = 0;
    return r;
  }
  // The slot whose answer is the given one.
  int SlotOf(BYTE answer) {
    // The quiz order is indexed by slot and holds answer numbers, so going from answer to slot
    // takes a search.
    for (int k = 0; k < 4; ++k)
      if (Probe(scene.get()).GetQuizOrder()[k] == answer) return k;
    return -1;
  }

  QuizFont* font = nullptr;
  std::unique_ptr<QuizDialog> dialog;
};

// Slot places of the two layouts (x from the centre, y), as the quiz prints them on 1024 x 768.
const float kTwoColumns[4][2] = {{-256, 324}, {256, 228}, {-256, 516}, {256, 420}};

}  // namespace

TEST_F(SceneQuizTest, FilledAnswersTakeTheirFixedSlotsWhateverTheShuffle) {
  struct Case {
    std::vector<int> filled;  // answer indices with a text
    std::set<int> slots;      // the slots that show them
  } cases[] = {
      {{}, {}},
      {{2}, {2}},
      {{0}, {2}},
      {{3}, {2}},
      {{0, 3}, {1, 3}},
      {{1, 2}, {1, 3}},
      {{0, 1, 2}, {1, 2, 3}},
      {{1, 2, 3}, {1, 2, 3}},
      {{0, 1, 2, 3}, {0, 1, 2, 3}},
  };
  // One filled answer lands in slot 2, two in slots 1 and 3, three in slots 1 to 3. The shuffle
  // decides only which answer goes where: with 0 and 3 filled, the order 1, 3, 2, 0 passes because
  // slots 1 and 3 hold answers 3 and 0.
  for (const Case& c : cases) {
    // All four answers are always described; text=-1 marks one without a text.
    std::vector<std::string> answers(4, "text=-1");
    for (int a : c.filled) answers[size_t(a)] = "text=" + std::to_string(10 + a);
    Make("question=1", answers);
    for (DWORD seed = 1; seed <= 24; ++seed) {
      SCOPED_TRACE(std::to_string(c.filled.size()) + " answers, seed " + std::to_string(seed));
      CRandom::Seed(wd, seed);
      scene->PrepareQuiz();
      std::set<int> order, slots;
      for (int k = 0; k < 4; ++k) {
        const BYTE a = Probe(scene.get()).GetQuizOrder()[k];
        order.insert(a);
        if (std::find(c.filled.begin(), c.filled.end(), int(a)) != c.filled.end()) slots.insert(k);
      }
      // Four slots can give a set of four different numbers only if no answer is repeated, so this
      // also covers the empty answers.
      EXPECT_EQ(order, (std::set<int>{0, 1, 2, 3})) << "every answer in one slot";
      EXPECT_EQ(slots, c.slots);
    }
  }
}

TEST_F(SceneQuizTest, TheTextsAreWrappedToTheirWidthsAndAMissingStringIsNamed) {
  Make("question=1 layout=2", {"text=0", "text=7"});
  // The scene does not stay in 14: once entered it reports kSceneModeQuiz, and the quiz runs from
  // there.
  ASSERT_EQ(scene->EnterMode(14), RESULT_OK);
  ASSERT_EQ(INT(scene->GetMode()), kSceneModeQuiz);
  // The question is wrapped to the screen width less 50. Layout 2 gives each answer half the
  // screen less 25, while layout 1, checked below, gives it the whole width less 25.
  EXPECT_EQ(font->widths, (std::vector<WORD>{1024 - 50, 512 - 25, 512 - 25}));
  // Entry 0 is the question, so answer n is found at n + 1.
  EXPECT_EQ(std::u16string(state->quizTexts[0]), u"Murloft");
  EXPECT_EQ(std::u16string(state->quizTexts[2]), u"MISSING GAME STRING !!!") << "string 7 is not there";
  EXPECT_EQ(world->CountCalls("AutoCenterToMaxXMinY"), 1);
  EXPECT_EQ(Probe(scene.get()).GetQuizProgress(), 0.0f);
  scene->UpdateTransition();
  EXPECT_FLOAT_EQ(Probe(scene.get()).GetQuizProgress(), 0.1f) << "the fade-in takes 10 ticks";

  Make("question=1 layout=1", {"text=0"});
  ASSERT_EQ(scene->EnterMode(14), RESULT_OK);
  EXPECT_EQ(font->widths, (std::vector<WORD>{1024 - 50, 1024 - 25}));
}

TEST_F(SceneQuizTest, AClickSelectsTheAnswerUnderItAndOnlyThenIsTheConfirmButtonShown) {
  Make("question=1 layout=2", {"text=0", "text=1 right=1 rtext=60 rshow=0x0002 rparams=0x0000 rsound=65535",
                               "text=0", "text=0 wtext=61"});
  ASSERT_EQ(dialog->CreateButtons(0), RESULT_OK);
  ASSERT_EQ(scene->EnterMode(14), RESULT_OK);
  // Set to the end by hand, so that no fade-in ticks have to run before the first click.
  scene->m_progress = 1.0f;
  // The lowest row of answers starts at 516, so 700 is well below them all.
  EXPECT_EQ(QuizFrame(true, 0.0f, 700.0f), RESULT_FAIL) << "a click beside every answer";
  EXPECT_EQ(Probe(scene.get()).GetQuizSelection(), kNoQuizSelection);
  EXPECT_TRUE(dialog->shown.empty());
  // The question and the four answers.
  ASSERT_EQ(font->printed.size(), 5u);
  EXPECT_EQ(font->printed[0].y, 48.0f);
  EXPECT_EQ(font->printed[0].flags, 4u);
  EXPECT_EQ(font->printed[1].flags, 0x204u);

  const int slot = SlotOf(1);
  // The table gives x from the centre, so 512 is added for the screen; slot 1 is clicked at
  // 768,233. The extra 5 moves the click from the line's top edge into the text.
  EXPECT_EQ(QuizFrame(true, 512 + kTwoColumns[slot][0], kTwoColumns[slot][1] + 5), RESULT_OK);
  EXPECT_EQ(Probe(scene.get()).GetQuizSelection(), 1);
  EXPECT_EQ(dialog->clicks, 1);
  font->printed.clear();
  EXPECT_EQ(QuizFrame(false), RESULT_FAIL);
  EXPECT_EQ(dialog->shown, std::vector<std::string>{"0100"}) << "the confirm button alone";
  for (const auto& line : font->printed) {
    // Printed positions are from the centre like the table's, so no 512 is added here. The colours
    // are compared without their alpha.
    if (line.x == kTwoColumns[slot][0] && line.y == kTwoColumns[slot][1]) {
      EXPECT_EQ(line.color & 0xFFFFFF, state->quizTextColor & 0xFFFFFF) << "the selection is highlighted";
    }
  }

  // The confirm key applies the right outcome: its text, its lists, no follow-up.
  TakeWorldCalls();
  // Checks may have been made before now, so only the increase is compared.
  const int checks = tooltips[0]->completionChecks;
  wd->keysPressed[WorldKeyIndex(VK_RETURN)] = 1;
  EXPECT_EQ(QuizFrame(false), RESULT_OK);
  wd->keysPressed[WorldKeyIndex(VK_RETURN)] = 0;
  EXPECT_EQ(dialog->clicks, 2);
  EXPECT_EQ(PoppedTexts(), std::vector<INT>{60});
  // rshow=0x0002 names layer 2, which Make leaves invisible.
  EXPECT_TRUE(Layer(2)->flags & LAYER_VISIBLE) << "the show list ran";
  EXPECT_EQ(world->CountCalls("Select"), 0) << "an outcome without a follow-up stays in the quiz";
  EXPECT_EQ(INT(scene->GetMode()), kSceneModeQuiz);
  EXPECT_EQ(tooltips[0]->completionChecks, checks + 1);
  EXPECT_EQ(Probe(scene.get()).GetQuizSelection(), 1) << "kept for the reset's link sound";
}

TEST_F(SceneQuizTest, TheConfirmButtonAppliesAWrongAnswersOutcomeAndItsFollowUp) {
  Make("question=1", {"text=0 wtext=61 wlevel=3 whide=0x0001", "text=1 right=1"});
  ASSERT_EQ(dialog->CreateButtons(0), RESULT_OK);
  ASSERT_EQ(scene->EnterMode(14), RESULT_OK);
  EXPECT_EQ(scene->AnswerQuiz(), RESULT_FAIL) << "nothing selected";
  scene->m_quizSelection = 0;
  // A frame without a click comes first, so that the confirm button is shown for the new selection
  // before it is clicked.
  ASSERT_EQ(QuizFrame(false), RESULT_FAIL);
  // The confirm button (997) sits at its navigation place, the origin.
  world->answers["SelectLevel"] = RESULT_FAIL;
  TakeWorldCalls();
  EXPECT_EQ(QuizFrame(true, 0.0f, 0.0f), RESULT_OK);
  EXPECT_EQ(PoppedTexts(), std::vector<INT>{61});
  EXPECT_FALSE(Layer(1)->flags & LAYER_VISIBLE);
  std::vector<std::string> flow;
  // Only level, param and story calls are kept, so other calls to the world do not disturb the
  // comparison.
  for (const std::string& c : TakeWorldCalls())
    if (c.rfind("Select", 0) == 0 || c.rfind("Finish", 0) == 0) flow.push_back(c);
  EXPECT_EQ(flow, (std::vector<std::string>{"SelectLevel 3", "FinishGame 0"}))
      << "a refused level ends the story";
}

TEST_F(SceneQuizTest, TheDeveloperOverlayColoursTheAnswersButTheSelection) {
  Make("question=1", {"text=0 right=1", "text=1", "text=-1", "text=-1"});
  ASSERT_EQ(scene->EnterMode(14), RESULT_OK);
  state->developer = 1;
  state->developerDrawing = 1;
  // Answer 0 is the right one, so the selected answer is a wrong one.
  scene->m_quizSelection = 1;
  font->printed.clear();
  QuizFrame(false);
  // The question and the two answers that have a text; the empty ones print nothing.
  ASSERT_EQ(font->printed.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    const auto& line = font->printed[i];
    if (line.x == font->printed[1].x && i == 1) continue;
    if (line.color == 0xFF00FF00u) {
      EXPECT_EQ(line.text, std::u16string(state->quizTexts[1])) << "the right answer in green";
    } else {
      EXPECT_EQ(line.text, std::u16string(state->quizTexts[2]));
      EXPECT_EQ(line.color & 0xFFFFFF, state->quizTextColor & 0xFFFFFF) << "the selection keeps its colour";
    }
  }
}

TEST_F(SceneQuizTest, AQuizWithoutAQuestionFailsToEnterAndTheChainGoesOn) {
  Make("question=-1", {"text=0"});
  // The failed entry still leaves the quiz as the current mode. Only the level's entry below moves
  // on from it to the free mode.
  ASSERT_EQ(scene->EnterMode(kSceneModeQuiz), RESULT_FAIL);
  EXPECT_EQ(INT(scene->GetMode()), kSceneModeQuiz);
  Enter();
  EXPECT_EQ(INT(scene->GetMode()), INT(kLevelModeFree));
}
