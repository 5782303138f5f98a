// The scene's part of the level file (every field read back, its size, a file cut anywhere) and its
// progress block (written, read and written again byte for byte; refused whole), the state block's
// quiz and sparkles, and the sounds the scene loads ahead.
#include "C3DObjectRawBuffer.h"
#include "CAudioObject.h"
#include "CSoundsManager.h"
#include "DamagedFields.h"
#include "GameSounds.h"
#include "InterfaceProbe.h"
#include "ParamActionLists.h"
#include "SceneFixture.h"
#include "ScreensProbe.h"

namespace {

// Three layers: a background, a main part with mask 1 and an extra part.
const std::string kLayers =
    LayerLines({"kind=BG flags=visible|active id=100", "kind=MU flags=visible|active id=10 mask=1",
                "kind=XO flags=visible|active id=11"});
// Parameter 1 has a table: layer 1 unlisted and linked to layer 2.
const std::string kTables = "param\nparam table\nentry 0\nentry 1 2\nentry 0\n";

// A mode, depends or answer line belongs to the sceneparam above it, so all of them here fill
// parameter 0, and parameter 1 is given nothing but its start mode. Picture and mask lines belong
// to the scene as a whole. Neighbouring fields hold different values (sparkle 3, burst 4; found 1
// to 4, listdone 5 to 8), so a reader that swaps two of them fails the read-back below.
const std::string kScene =
    "scene view=1 played=0\n"
    "sceneparam visibleslots=3 subset=2 startmode=1 negative=0x0002 negparam=1 neglevel=-1 negmode=0 "
    "negtext=40,1 interface=0x0001 noburst=2 sparkles=1,2 ghostsound=7 ghostsparkle=1 ghostburst=2 "
    "question=50 "
    "layout=2 found=1,2,3,4 listdone=5,6,7,8\n"
    "mode 1 sparkle=3 burst=4 starttext=41 endtext=42,1 random=1 seconds=30 flashlight=1 reserved=9 ghosts=1 "
    "nextparam=1 nextlevel=-1 nextmode=0 locktooltips=0 unlocktooltips=1 parts=1,2\n"
    "depends 1 reserved=5 2 0\n"
    "answer right=1 text=51 rtext=52 rshow=0x0001 rparams=0x0001 rlevel=1 rsound=9 wtext=53\n"
    "answer text=54 wtext=55 whide=0x0002 wparam=0 wsound=10\n"
    "sceneparam startmode=6\n"
    "picture 1 64 32\n"
    "picture 2 16 16\n"
    "mask rows=1100,0011\n"
    "mask words=1,2,3\n";

class SceneFileTest : public SceneTest {
 protected:
  // Three quads match the three layers of kLayers; a test that adds a layer there has to raise
  // this number too.
  void SetUp() override {
    SceneWorldOptions o;
    o.mesh = LayerQuads(3);
    MakeWorld(o);
  }
  // Saves into a fresh buffer each time, so two results can be compared as whole blocks. The
  // checks are EXPECT and not ASSERT because an ASSERT cannot be used in a function that returns a
  // value.
  Bytes Progress(ScreenLayeredLevelKvo* s) {
    C3DObjectRawBuffer out;
    EXPECT_EQ(out.Open(), RESULT_OK);
    EXPECT_EQ(s->SaveProgress(&out), RESULT_OK);
    return Written(out);
  }
};

}  // namespace

TEST_F(SceneFileTest, EveryFieldOfTheTwoParametersAndTheTailIsReadBack) {
  // With false the level file is parsed but no models are loaded, which is enough for reading
  // fields back.
  ASSERT_EQ(Read(SceneDescription(kLayers, kTables, 2, kScene), false), RESULT_OK);
  const KvoParam* p = Param(0);
  EXPECT_EQ(p->visibleSlots, 3u);
  EXPECT_EQ(p->subsetSize, 2u);
  EXPECT_EQ(p->startMode, 1);
  ASSERT_NE(p->negativeObjects, nullptr);
  // The element is a layer number and not a bit mask: the mode tests give negative=0x0004 and find
  // layer 4 negative.
  EXPECT_EQ(p->negativeObjects->GetElement(0), 2u);
  EXPECT_EQ(p->negativeParam, 1);
  EXPECT_EQ(p->negativeLevel, -1);
  EXPECT_EQ(p->negativeMode, 0);
  EXPECT_EQ(p->negativeText.value, 40);
  EXPECT_EQ(p->negativeText.repeat, 1);
  EXPECT_EQ(p->interfaceObjects->GetElement(0), 1u);
  const SearchMode& m = p->modes[1];
  EXPECT_EQ(m.sparkleColour, 3) << "the file holds the burst colour first";
  EXPECT_EQ(m.burstColour, 4);
  EXPECT_EQ(m.startText.value, 41);
  EXPECT_EQ(m.endText.value, 42);
  EXPECT_EQ(m.endText.repeat, 1);
  EXPECT_EQ(m.randomSubset, 1);
  EXPECT_EQ(m.extraSeconds, 30);
  EXPECT_EQ(m.flashlight, 1);
  EXPECT_EQ(m.reservedByte, 9);
  EXPECT_EQ(m.ghostsWanted, 1);
  EXPECT_EQ(m.nextParam, 1);
  EXPECT_EQ(m.nextLevel, -1);
  EXPECT_EQ(m.nextMode, 0);
  // The elements are tooltip numbers, so 0 here names tooltip 0 and does not mean an empty list.
  EXPECT_EQ(m.lockTooltips->GetElement(0), 0u);
  EXPECT_EQ(m.unlockTooltips->GetElement(0), 1u);
  ASSERT_EQ(m.partCount, 2);
  EXPECT_EQ(m.parts[0], 1);
  EXPECT_EQ(m.parts[1], 2);
  // The scene text has no line for mode 0, so these are the values a search gets when nothing is
  // said about it; -1 stands for no extra seconds.
  EXPECT_EQ(p->modes[0].partCount, 0);
  EXPECT_EQ(p->modes[0].parts, nullptr) << "an empty list holds no array";
  EXPECT_EQ(p->modes[0].extraSeconds, -1);
  // The text lists layer numbers while the parameter holds one flag per layer: noburst=2 sets
  // element 2 and leaves element 1 at zero.
  EXPECT_EQ(p->noBurst[2], 1);
  EXPECT_EQ(p->noBurst[1], 0);
  EXPECT_EQ(p->sparkles[1], 1);
  EXPECT_EQ(p->sparkles[0], 0);
  for (DWORD l = 0; l < 3; ++l) {
    EXPECT_EQ(p->sparkleDone[l], 0) << "allocated zeroed";
    EXPECT_EQ(p->sparkleHandles[l], kNoParticle);
    EXPECT_EQ(p->dependencyCounts[l], 0);
  }
  EXPECT_EQ(p->dependencies[1].reserved, 5);
  // The first number after depends is the layer itself, and the numbers after reserved are its
  // dependents, kept in the order written: 2, then 0.
  ASSERT_EQ(p->dependencies[1].dependentCount, 2);
  EXPECT_EQ(p->dependencies[1].dependents[0], 2u);
  EXPECT_EQ(p->dependencies[1].dependents[1], 0u);
  EXPECT_EQ(p->dependencies[0].dependents, nullptr);
  EXPECT_EQ(p->ghostSound, 7);
  EXPECT_EQ(p->ghostSparkleColour, 1);
  EXPECT_EQ(p->ghostBurstColour, 2);
  EXPECT_EQ(p->quizQuestion, 50);
  EXPECT_EQ(p->quizLayout, 2u);
  const QuizAnswer& right = p->answers[0];
  EXPECT_EQ(right.right, 1);
  EXPECT_EQ(right.text, 51);
  EXPECT_EQ(right.rightOutcome.text, 52);
  ASSERT_NE(right.rightOutcome.showObjects, nullptr);
  EXPECT_EQ(right.rightOutcome.showObjects->GetElement(0), 1u);
  EXPECT_EQ(right.rightOutcome.unlockParams->GetElement(0), 1u);
  EXPECT_EQ(right.rightOutcome.level, 1);
  // This answer names a level but no parameter, and an outcome without one holds -1. That differs
  // from 0, which is a real parameter, as the wrong outcome of the second answer shows.
  EXPECT_EQ(right.rightOutcome.param, -1);
  EXPECT_EQ(right.rightOutcome.sound, 9);
  EXPECT_EQ(right.wrongOutcome.text, 53);
  const QuizAnswer& wrong = p->answers[1];
  EXPECT_EQ(wrong.right, 0);
  EXPECT_EQ(wrong.rightOutcome.showObjects, nullptr) << "a wrong answer's right outcome has no lists";
  EXPECT_EQ(wrong.rightOutcome.sound, kNoSoundIndex);
  EXPECT_EQ(wrong.wrongOutcome.text, 55);
  EXPECT_EQ(wrong.wrongOutcome.hideObjects->GetElement(0), 2u);
  EXPECT_EQ(wrong.wrongOutcome.param, 0);
  EXPECT_EQ(wrong.wrongOutcome.sound, 10);
  // Two answers are described; the next slot still exists and is marked unused by a text of -1.
  EXPECT_EQ(p->answers[2].text, -1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(p->foundSounds[k], k + 1);
    EXPECT_EQ(p->listDoneSounds[k], k + 5);
  }
  // A plain param line leaves no table at all, so code that uses layerTable has to check for null
  // first. Parameter 1 has a table with one entry per layer.
  EXPECT_EQ(p->layerTable, nullptr);
  ASSERT_NE(Param(1)->layerTable, nullptr);
  EXPECT_EQ(Param(1)->layerTable[1].flag, 1);
  EXPECT_EQ(Param(1)->startMode, 6);

  // Sizes are looked up by layer number. A layer without a picture line, such as 0, gives a size
  // of zero, while a number past the last layer, 3 here, gives null.
  ASSERT_NE(scene->GetPictureSize(1), nullptr);
  EXPECT_EQ(scene->GetPictureSize(1)[0], 64.0f);
  EXPECT_EQ(scene->GetPictureSize(1)[1], 32.0f);
  EXPECT_EQ(scene->GetPictureSize(0)[0], 0.0f);
  EXPECT_EQ(scene->GetPictureSize(3), nullptr);
  EXPECT_EQ(scene->IsSceneView(), 1);
  EXPECT_EQ(Probe(scene.get()).IsSweepPlayed(), 0);
  ASSERT_EQ(scene->GetPickMaskCount(), 2u);
  // 1100 over 0011: the bottom row first, bit x of the last row at 4 + x.
  EXPECT_EQ(scene->GetPickMask(0)->words, std::vector<DWORD>{0x3Cu});
  // With words= the list is stored as given and the word count follows from its length.
  EXPECT_EQ(scene->GetPickMask(1)->wordCount, 3u);
  EXPECT_EQ(scene->GetPickMask(1)->words, (std::vector<DWORD>{1, 2, 3}));
}

// For three layers the sum is 2 * (404 + 18) + 24 + 3 = 871 bytes. A field added to the scene's
// part of the format changes this number, and files written before then no longer fit the reader.
TEST_F(SceneFileTest, AnEmptyParameterTakes404BytesAndSixPerLayerAndTheTailEightPerLayerAndThree) {
  const std::string layers = LayerLines({"", "", ""});
  const std::string base = SceneDescription(layers, "param\nparam\n", 2, "");
  // Both files share the same layer and level blocks, so the difference in size is the scene's
  // part alone.
  const Bytes withoutScene = RawBytes(base);
  const Bytes withScene = RawBytes(base + "scene\nsceneparam\nsceneparam\n");
  EXPECT_EQ(withScene.size() - withoutScene.size(), 2 * (404 + 6 * 3) + 8 * 3 + 3u);
  ASSERT_EQ(Read(base + "scene\nsceneparam\nsceneparam\n", false), RESULT_OK);
  EXPECT_EQ(scene->GetPickMaskCount(), 0u);
  // These are the defaults of a parameter whose line is empty. They are not zero, so a level file
  // that leaves a field out depends on them.
  EXPECT_EQ(Param(1)->visibleSlots, 5u);
  EXPECT_EQ(Param(1)->negativeMode, 14);
  EXPECT_EQ(Param(1)->modes[3].nextMode, 6);
}

TEST_F(SceneFileTest, AFileCutAnywhereIsRefusedAndWhatWasReadIsFreed) {
  const Bytes file = RawBytes(SceneDescription(kLayers, kTables, 2, kScene));
  // The cuts cover the scene's part and the tail: one past a mask's word count among them.
  const size_t sceneStart = RawBytes(SceneDescription(kLayers, kTables, 2, "")).size();
  // The first cut leaves nothing of the scene's part and the last one drops a single byte; the
  // whole file is left out because it would be accepted.
  for (size_t cut = sceneStart; cut < file.size(); ++cut) {
    SCOPED_TRACE(cut);
    // Each cut gets a scene of its own, so nothing that one refused read left behind can affect
    // the next.
    TestScene s(wd, 0);
    ASSERT_EQ(s.Load(), RESULT_OK);
    const Bytes head(file.begin(), file.begin() + long(cut));
    ByteStream in(head);
    EXPECT_EQ(s.ReadReleaseData(in.get()), RESULT_FAIL);
    // Masks read before the cut may stay in the list, but each must hold as many words as it
    // claims, or a loop up to wordCount would run past the end of words.
    for (DWORD m = 0; m < s.GetPickMaskCount(); ++m)
      EXPECT_EQ(s.GetPickMask(m)->words.size(), s.GetPickMask(m)->wordCount);
    // Unload has to cope with a scene that was read halfway, where some arrays exist and later
    // ones do not.
    EXPECT_EQ(s.Unload(), RESULT_OK);
  }
  // A word count beyond the bytes left is refused before anything is allocated for it.
  ASSERT_EQ(Read(SceneDescription(kLayers, kTables, 2, kScene + "mask words=1 count=4000000000\n"), false),
            RESULT_FAIL);
}

TEST_F(SceneFileTest, DepthsAndPictureSizesThatAreNotFiniteCoordinatesAreRefusedAndNamed) {
  const std::string scene = "scene\nsceneparam\nsceneparam\n";
  // The layer under test sits between a background and an extra part, which is why the expected
  // messages name layer 1. The tail is appended after both sceneparam lines, where picture
  // statements go.
  const auto withLayer = [&](const std::string& layer, const std::string& tail) {
    return SceneDescription(LayerLines({"kind=BG", layer, "kind=XO"}), "param\nparam\n", 2, scene + tail);
  };
  // Being finite is not enough: -2e6 and 3e38 are ordinary floats but lie outside the bound of
  // 1e6. The last case sits exactly on the bound, with a height of 0, and expects no message.
  const std::vector<DamagedField> cases = {
      {"a part's depth not a number", withLayer("kind=MU depth=" + kDamage, ""),
       "level 0, layer 1: depth is not a finite number", kNaN},
      {"a part's depth past the bound", withLayer("kind=MU depth=-2e6", ""), "level 0, layer 1: depth"},
      {"a picture width of infinity", withLayer("kind=MU", "picture 2 " + kDamage + " 16\n"),
       "level 0, layer 2: picture size", kInfinity},
      {"a picture height past the bound", withLayer("kind=MU", "picture 1 16 3e38\n"), "level 0, layer 1: picture size"},
      {"the bounds themselves", withLayer("kind=MU depth=1e6", "picture 1 1e6 0\n"), ""},
  };
  ExpectFieldRefusals(cases, [this] { return wd; }, [this](const Bytes& file) {
    TestScene s(wd, 0);
    EXPECT_EQ(s.Load(), RESULT_OK);
    ByteStream in(file);
    // The result is kept until after Unload, so a refused scene is freed in the same way as an
    // accepted one.
    const HRESULT r = s.ReadReleaseData(in.get());
    EXPECT_EQ(s.Unload(), RESULT_OK);
    return r;
  });
}

TEST_F(SceneFileTest, TheProgressBlockIsWrittenReadAndWrittenAgainByteForByte) {
  const std::string text = SceneDescription(kLayers, kTables, 2, kScene);
  ASSERT_EQ(Read(text, false), RESULT_OK);
  KvoParam* p = Param(1);
  // The values set from here on are not in the level file, so the second scene, which reads the
  // same file, can get them from the progress block alone.
  p->negativeText = TextItem{60, 1, 61, 1};
  p->negativeBurstColour = 3;
  p->modes[2].objective = TextItem{62, 0, 63, 1};
  p->modes[3].endText.done = 1;
  p->sparkleDone[2] = 1;
  // The two bytes differ, so a count stored in one byte or with its bytes swapped does not come
  // back as 0x1234.
  p->dependencyCounts[1] = 0x1234;
  Layer(1)->flags = 0x17;
  scene->PushPopupText(70);
  const Bytes block = Progress(scene.get());
  C3DObjectRawBuffer baseOnly;
  ASSERT_EQ(baseOnly.Open(), RESULT_OK);
  // The qualified call bypasses the scene's override and writes the base class's part alone, which
  // is then subtracted from the full block.
  ASSERT_EQ(scene->ScreenLayeredLevelBase::SaveProgress(&baseOnly), RESULT_OK);
  // The scene adds 4 + 1 + 1 + 4 = 10 bytes ahead of its parameters and 10 + 1 + 120 + 9 = 140 for
  // each of the two, 290 in all. The last 3 in the formula is the number of layers.
  EXPECT_EQ(block.size() - baseOnly.Size(), 4 + 1 + 1 + 4 + 2 * (10 + 1 + 12 * 10 + 3 * 3u));

  // Progress is laid over a level that has already been read, so the second scene reads the same
  // file before it loads the block.
  TestScene other(wd, 0);
  ASSERT_EQ(other.Load(), RESULT_OK);
  const Bytes file = RawBytes(text);
  ByteStream f(file);
  ASSERT_EQ(other.ReadReleaseData(f.get()), RESULT_OK);
  // A selection made before loading must not survive it, since it would belong to the quiz as it
  // stood before.
  other.m_quizSelection = 2;
  ByteStream in(block);
  ASSERT_EQ(other.LoadProgress(in.get(), 0), RESULT_OK);
  EXPECT_EQ(Probe(&other).GetQuizSelection(), kNoQuizSelection);
  EXPECT_EQ(other.GetKvoParam(1)->dependencyCounts[1], 0x1234);
  EXPECT_EQ(other.GetKvoParam(1)->modes[2].objective.value, 62);
  // Comparing whole blocks also covers the fields that are not checked by name above.
  EXPECT_EQ(Progress(&other), block);
  other.Unload();
}

TEST_F(SceneFileTest, ARefusedProgressBlockLeavesTheSceneAsItWas) {
  ASSERT_EQ(Read(SceneDescription(kLayers, kTables, 2, kScene), false), RESULT_OK);
  Param(0)->dependencyCounts[2] = 9;
  Layer(2)->flags = 0x13;
  scene->SetMode(3);
  const Bytes before = Progress(scene.get());
  Bytes changed = before;
  // Another save with other values, then cut or given another param count.
  scene->SetMode(1);
  Layer(2)->flags = 0x1;
  Param(0)->dependencyCounts[2] = 4;
  // This block differs from the baseline in mode, layer flags and a dependency count, so if a
  // refused load applied even part of it, the comparisons with before would show it.
  const Bytes other = Progress(scene.get());
  ByteStream back(before);
  ASSERT_EQ(scene->LoadProgress(back.get(), 0), RESULT_OK);

  C3DObjectRawBuffer baseOnly;
  ASSERT_EQ(baseOnly.Open(), RESULT_OK);
  ASSERT_EQ(scene->ScreenLayeredLevelBase::SaveProgress(&baseOnly), RESULT_OK);
  Bytes recounted = other;
  // The scene's part starts with 4 + 1 + 1 bytes, so the parameter count begins at offset 6; this
  // byte turns 2 into 3.
  recounted[baseOnly.Size() + 6] = 3;
  ByteStream r(recounted);
  EXPECT_EQ(scene->LoadProgress(r.get(), 0), RESULT_FAIL) << "a stored param count other than the level's";
  EXPECT_EQ(Progress(scene.get()), before);
  // Steps of 7 through the scene's 290 bytes give 42 cuts, from none of its part to 287 bytes of
  // it. All of them must be refused before any field is changed.
  for (size_t cut = baseOnly.Size(); cut < other.size(); cut += 7) {
    SCOPED_TRACE(cut);
    const Bytes head(other.begin(), other.begin() + long(cut));
    ByteStream in(head);
    EXPECT_EQ(scene->LoadProgress(in.get(), 0), RESULT_FAIL);
    EXPECT_EQ(Progress(scene.get()), before);
  }
}

TEST_F(SceneFileTest, TheStateBlockPreparesTheQuizAgainAndRestartsTheSparkles) {
  // This character is a marker: preparing the quiz writes the wrapped question over it, so its
  // survival shows that nothing was prepared.
  state->quizTexts[0][0] = u'x';
  ASSERT_EQ(Read(SceneDescription(
                kLayers, kTables, 2,
                "scene\nsceneparam startmode=1 sparkles=1 question=3\nanswer text=4\nsceneparam\n")),
            RESULT_OK);
  scene->SnapshotLayerFlags();
  C3DObjectRawBuffer out;
  ASSERT_EQ(out.Open(), RESULT_OK);
  ASSERT_EQ(scene->SaveState(&out), RESULT_OK);
  const Bytes block = Written(out);
  const float start[3] = {0, 0, 0}, end[3] = {5, 5, 0};
  // The trail is made after the save, so it can be gone afterwards only if the load clears the
  // particles.
  particles->AddTrail(start, end, 1, 4, 2, 1.0f, 0, nullptr);
  scene->SetMode(1);
  ByteStream in(block);
  ASSERT_EQ(scene->LoadState(in.get(), 0), RESULT_OK);
  EXPECT_TRUE(Probe(particles.get()).GetTrails().empty()) << "every particle is removed";
  // Clearing the particles makes the old handles worthless, so the load has to emit the sparkle
  // again and store its new id.
  EXPECT_TRUE(particles->IsLive(Param(0)->sparkleHandles[1])) << "the wanted main part sparkles";
  EXPECT_EQ(state->quizTexts[0][0], u'x') << "outside the quiz nothing is prepared";

  // The same block is loaded a second time with the scene now in the quiz; the mode set beforehand
  // decides whether the question is prepared.
  scene->SetMode(kSceneModeQuiz);
  scene->m_quizSelection = 1;
  ByteStream again(block);
  ASSERT_EQ(scene->LoadState(again.get(), 0), RESULT_OK);
  EXPECT_EQ(Probe(scene.get()).GetQuizSelection(), kNoQuizSelection);
  EXPECT_NE(state->quizTexts[0][0], u'x') << "the question is wrapped again";
}

// This test has its own fixture because it needs a world with audio and a sound list, which
// SceneFileTest does not set up.
class SceneSoundsTest : public SceneTest {};

TEST_F(SceneSoundsTest, TheSceneLoadsItsAnswerFoundListDoneAndGhostSoundsAhead) {
  SceneWorldOptions o;
  o.mesh = LayerQuads(3);
  o.audio = true;
  o.sounds = {"s0.wav", "s1.wav", "s2.wav", "s3.wav", "s4.wav",
              "s5.wav", "s6.wav", "s7.wav", "s8.wav", "s9.wav"};
  MakeWorld(o);
  // Sounds 1 to 7 are each named once, by a different field: found 1 and 2, listdone 3, the ghost
  // 4, the answers 5 to 7. The value 65535 means no sound.
  ASSERT_EQ(Read(SceneDescription(kLayers, kTables, 2,
                                  "scene\nsceneparam found=1,65535,2,65535 listdone=65535,3,65535,65535 "
                                  "ghostsound=4\nanswer rsound=5 wsound=6\nanswer wsound=7\nsceneparam\n")),
            RESULT_OK);
  scene->PreloadSounds();
  CSoundsManager* sounds = world->GetSoundsManager();
  for (WORD i = 1; i <= 7; ++i) EXPECT_EQ(sounds->GetState(i), kSoundWanted) << i;
  // Sound 0 is checked too, because a field left empty must not be taken for index 0.
  for (WORD i : {0, 8, 9}) EXPECT_EQ(sounds->GetState(i), kSoundNotLoaded) << i;
  for (WORD i = 1; i <= 7; ++i) EXPECT_FALSE(sounds->GetSound(i)->IsPlaying()) << i;
}
