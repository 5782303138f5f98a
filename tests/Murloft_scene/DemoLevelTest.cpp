// The demo chapter's find-the-objects level, built from its sources in demo/ with the project's
// writers (the art builder's pictures and masks, the raw writer's level file, the mesh writer's
// models): the scene reads it and its models, every part's name is a string of both languages,
// the masks fit the pictures, and the level is played from its entry to the end of the story.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ArtBuilder.h"
#include "PlayFixture.h"
#include "StringsWriter.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Builds the demo level from its text sources and plays it on the scene fixture. SetUp runs the
// art builder first, then the raw writer, which may include the pictures and masks just drawn, and
// puts the results into a pack from which the world is made; the level's body is then read into
// the scene. The tests go on from there: one loads the models and checks names and masks, one
// plays to the end of the story, one lets the world make its own levels. Env lets the source and
// font folders be set from outside, with fallbacks.
std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

// The fallback is a relative path, so without the variable the tests must run from the folder that
// contains demo.
std::string Demo() { return Env("ORVANE_DEMO_SOURCES", "demo"); }

// A file that can't be read fails the test but does not stop it: the caller goes on with the bytes
// it gets, and later errors may follow from this one.
Bytes FileBytes(const std::string& path) {
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
  return bytes;
}

// A string's place in the vector is its number, which is how the layer ids and quiz texts are
// looked up below.
std::vector<std::u16string> Strings(const std::string& file) {
  const Bytes text = FileBytes(Demo() + "/strings/" + file);
  std::vector<std::u16string> strings;
  std::string error;
  EXPECT_TRUE(ParseStringSource(std::string(text.begin(), text.end()), &strings, &error)) << error;
  return strings;
}

// One description can serve for both results: level_0.obj.txt is read once for the mesh and once
// more, with animations true, for the channels.
Bytes Mesh(const std::string& file, bool animations = false, const std::string& folder = "/levels/") {
  const Bytes text = FileBytes(Demo() + folder + file);
  const std::string description(text.begin(), text.end());
  return animations ? AnimationBytesOf(description) : MeshBytesOf(description);
}

// A raw file of demo/raw built by the raw writer.
Bytes RawFile(const std::string& file) {
  const Bytes text = FileBytes(Demo() + "/raw/" + file);
  RawWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Parse(std::string(text.begin(), text.end()), &error)) << error;
  return writer.GetBytes();
}

class DemoLevelTest : public ScenePlayFixture {
 protected:
  void SetUp() override {
    ArtOptions art;
    art.fontFolder = Env("ORVANE_ART_FONTS", "/usr/share/fonts/truetype/dejavu");
    art.outputFolder = folder_.File("art");
    art.dataFolder = folder_.File("data");
    std::string error;
    // This has to come before the raw writer and the pack, since both take files from the output
    // folder it fills.
    ASSERT_TRUE(BuildArt({Demo() + "/art/scene.txt"}, art, &error)) << error;

    RawWriter writer;
    // Set before Parse, which resolves the level source's includes against it.
    writer.SetIncludeFolder(art.outputFolder);
    const Bytes text = FileBytes(Demo() + "/levels/level_0.txt");
    ASSERT_TRUE(writer.Parse(std::string(text.begin(), text.end()), &error)) << error;
    level_ = writer.GetBytes();

    SceneWorldOptions o;
    o.mesh.clear();
    o.pack = {{"_raw.full.Win32/_level_0.raw", level_},
              {"_raw.full.Win32/_construct.raw", RawFile("construct.txt")},
              {"_raw.full.Win32/_menu_tuto.raw", RawFile("menu_tuto.txt")},
              {"_raw.full.Win32/_level_1.raw", RawFile("level_1.txt")}};
    // ---- The other mini-games' levels 2 to 4 ----
    for (int l = 2; l <= 4; ++l) {
      const std::string n = std::to_string(l);
      o.pack.push_back({"_raw.full.Win32/_level_" + n + ".raw", RawFile("level_" + n + ".txt")});
    }
    o.realTextures = true;
    o.hint = true;
    o.strings = Strings("en.txt");
    o.pack.push_back({"_raw.full.Win32/_level_0.obj.3dx", Mesh("level_0.obj.txt")});
    o.pack.push_back({"_raw.full.Win32/_level_0.ani.3dx", Mesh("level_0.obj.txt", true)});
    o.pack.push_back({"_raw.full.Win32/_level_0.col.3dx", Mesh("level_0.col.txt")});
    o.pack.push_back({"_raw.full.Win32/_level_0.sil.3dx", Mesh("level_0.sil.txt")});
    // ---- The scene's collection panel, tooltip 0 of the construction file ----
    o.pack.push_back({"_raw.full.Win32/_tooltip_0.raw", RawFile("tooltip_0.txt")});
    o.pack.push_back({"_raw.full.Win32/_tooltip_0.obj.3dx", Mesh("tooltip_0.txt", false, "/models/")});
    o.pack.push_back({"_raw.full.Win32/_tooltip_0.ani.3dx", Mesh("tooltip_0.txt", true, "/models/")});
    o.pack.push_back({"_raw.full.Win32/_tooltip_0.col.3dx", Mesh("tooltip_0.col.txt", false, "/models/")});
    // Everything the art builder left at the top of its folder goes in under its bare file name;
    // subfolders are passed over.
    for (const auto& entry : fs::directory_iterator(art.outputFolder)) {
      if (entry.is_regular_file())
        o.pack.push_back({entry.path().filename().string(), FileBytes(entry.path().string())});
    }
    // The pack has to be complete by now, because the world is made from these options.
    MakePlayWorld(o);

    // The world checks the raw-file header before the scene reads on.
    ASSERT_GT(level_.size(), 6u);
    // The id's length is stored low byte first in bytes 2 and 3, and the id follows a six byte
    // start. With bytes 4 and 0 the length is 4 and the body begins at 10. The size check above
    // keeps these two reads inside the data.
    const size_t idLength = size_t(level_[2]) | size_t(level_[3]) << 8;
    const Bytes body(level_.begin() + long(6 + idLength), level_.end());
    ByteStream s(body);
    ASSERT_EQ(scene->ReadReleaseData(s.get()), RESULT_OK);
  }

  TempFolder folder_;
  Bytes level_;
};

}  // namespace

TEST_F(DemoLevelTest, TheSceneReadsTheLevelAndItsModelsAndEveryNameIsInBothLanguages) {
  ASSERT_EQ(scene->LoadReleaseModel(), RESULT_OK);
  const std::vector<std::u16string> en = Strings("en.txt"), fr = Strings("fr.txt");
  ASSERT_EQ(en.size(), fr.size());
  // Starts at 1 because layer 0 is the room itself, which is not a part to be found.
  for (DWORD l = 1; l < scene->GetLayerCount(); ++l) {
    const LayerState* layer = Layer(l);
    SCOPED_TRACE(l);
    // Stops the test before an id past the end could index either list; the lists were found
    // equally long above.
    ASSERT_LT(layer->id, en.size());
    EXPECT_FALSE(en[layer->id].empty());
    EXPECT_FALSE(fr[layer->id].empty());
    // The mask the art builder drew from the part's picture covers the picture's pixels.
    const PickMask* mask = scene->GetPickMask(layer->maskIndex);
    ASSERT_NE(mask, nullptr);
    const C3DTexture* picture = scene->GetSceneObject()->GetTexture(l, 0);
    ASSERT_NE(picture, nullptr);
    // One bit for each pixel, rounded up to whole 32-bit words: a picture of 10 by 10 has 100
    // pixels and needs (100 + 31) / 32 = 4 words.
    EXPECT_EQ(mask->wordCount, (DWORD(picture->GetDecodedWidth()) * picture->GetDecodedHeight() + 31) / 32);
    EXPECT_TRUE(std::any_of(mask->words.begin(), mask->words.end(), [](DWORD w) { return w != 0; }));
  }
  const KvoParam* p = Param(0);
  for (INT text : {p->quizQuestion, p->answers[0].text, p->answers[1].text, p->answers[2].text,
                   p->answers[0].rightOutcome.text, p->waitingText.value, p->modes[2].startText.value}) {
    // A negative number would turn into a huge index in the size_t casts below, so the test stops
    // here.
    ASSERT_GE(text, 0);
    EXPECT_FALSE(en[size_t(text)].empty()) << text;
    EXPECT_FALSE(fr[size_t(text)].empty()) << text;
  }
  // The room counts here as well, so the silhouettes need a group for layer 0 too.
  EXPECT_EQ(scene->GetSilhouetteObject()->GetGroupCount(), scene->GetLayerCount());
}

TEST_F(DemoLevelTest, TheLevelIsPlayedThroughItsFourSearchesAndItsQuizToTheEndOfTheStory) {
  EnterLevel();
  ASSERT_EQ(scene->GetMode(), 0u);
  EXPECT_EQ(toolbar->mode, 0u) << "a list by name";
  EXPECT_EQ(toolbar->Keys(), (std::vector<std::string>{"140x1", "141x1", "142x1", "143x1", "144x1"}));
  // Each search has to be completed for the scene to move to its next mode, so the calls and the
  // mode checks between them keep to this order: 0, 1, 2, 3, then the quiz.
  PlaySearch();
  ASSERT_EQ(scene->GetMode(), 1u);
  EXPECT_EQ(toolbar->mode, 1u) << "the silhouettes";
  EXPECT_EQ(toolbar->entries.size(), 4u);
  EXPECT_EQ(toolbar->entries[0].image[0], 64.0f);
  PlaySearch();
  ASSERT_EQ(scene->GetMode(), 2u) << "the collection";
  PlaySearch();
  ASSERT_EQ(scene->GetMode(), 3u);
  PlaySearch();
  ASSERT_EQ(INT(scene->GetMode()), kSceneModeQuiz);
  // A fatal assertion inside a helper leaves just that helper; the wrapper makes it end the test
  // as well.
  ASSERT_NO_FATAL_FAILURE(AnswerTheQuiz(0, 2));
  EXPECT_EQ(flow, (std::vector<std::string>{"SelectLevel 1", "FinishGame 0"}));
  WorldFrame();
  // One text between two searches: the story's first is the level's waiting text.
  EXPECT_EQ(texts, (std::vector<INT>{153, 250, 156, 161}));
}

TEST_F(DemoLevelTest, TheWorldMakesTheLevelsTheConstructionFileListsAndReadsTheirFiles) {
  // The world makes its own screens: the fixture's scene leaves its list first.
  DetachScreens(world);
  ASSERT_EQ(world->OnPrepareGame(0), RESULT_OK);
  ASSERT_EQ(world->GetLevelCount(), 5u);
  const DWORD chapter[] = {kScreenTypeScene, kScreenTypeMatchThree, kScreenTypePictureGrid, kScreenTypeSlidingBlocks,
                           kScreenTypeGallery};
  for (DWORD l = 0; l < 5; ++l) {
    // Fatal, since the next line uses the level.
    ASSERT_NE(world->GetLevel(l), nullptr) << l;
    EXPECT_EQ(world->GetLevel(l)->GetTypeCode(), chapter[l]) << "the chapter's order, level " << l;
  }
  ScreenLayeredLevelBase* made = world->GetLevel(0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTypeCode(), kScreenTypeScene);
  EXPECT_EQ(made->GetLayerCount(), 15u) << "the room, twelve parts and the collection's two";
  EXPECT_EQ(made->GetParamCount(), 1u);
  EXPECT_EQ(state->tutorialTable[2], 163u) << "the scene's first page";
  EXPECT_EQ(made->LoadReleaseModel(), RESULT_OK);
  // These screens were made by the world in OnPrepareGame, so it is asked to release them before
  // the fixture is taken down.
  world->ReleaseScreens();
}
