// What the process shell needs of the game world so far: its configuration through LoadOptions,
// its title, the load and unload chain to the managed world, and its pointer answers.
#include <gtest/gtest.h>

#include <string>

#include <filesystem>

#include "CMurloftWorld.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "ModuleRegistry.h"
#include "SaveWorldFixture.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "WorldData.h"

namespace {

// Drives a game world through the calls a process shell makes and checks the result codes and the
// state left behind. A world is configured by LoadOptions, may then be loaded and unloaded, and
// shares its settings through the WorldData and GameState blocks, which are read back directly.
// The subclass only adds readers for members the base class does not offer publicly. Tests that
// depend on the save folder run on a fixture; the others build a bare world.
class ShownWorld : public CMurloftWorld {
 public:
  const WCHAR* ClassName() const { return m_windowClassName; }
  const WCHAR* ApplicationName() const { return m_applicationName; }
  DWORD SourceKinds() const { return m_sourceKinds; }
  BYTE OptionFlag1() const { return m_optionFlag1; }
  BYTE OptionFlag2() const { return m_optionFlag2; }
};

}  // namespace

// The fixture points the save folder and secret store into a temporary folder, so a user's own
// files cannot change the results. The suite needs a name other than MurloftWorld because
// GoogleTest refuses TEST and TEST_F in one suite.
class MurloftWorldTest : public SaveTest {};

TEST_F(MurloftWorldTest, LoadOptionsConfiguresTheGameAndFindsNoOptionsFile) {
  ShownWorld world;
  WorldData* wd = world.GetWorldData();
  // RESULT_FAIL reports only the absent options file; the configuration is applied anyway, as the
  // checks below show. A null data path selects the default, and the last two arguments, 1 and 0,
  // come back as the two option flags.
  EXPECT_EQ(world.LoadOptions(u"Murloft", nullptr, 1, 0), RESULT_FAIL);
  EXPECT_EQ(std::u16string(world.ClassName()), u"Murloft");
  EXPECT_EQ(std::u16string(world.ApplicationName()), u"Murloft");
  EXPECT_EQ(world.SourceKinds(), 0x42422u);
  EXPECT_EQ(std::u16string(world.GetDataPath()), u"Data_full_Win32\\") << "the default data path";
  EXPECT_EQ(std::u16string(wd->dataPath), u"Data_full_Win32\\");
  EXPECT_EQ(wd->namePrefixLength, 0);
  EXPECT_EQ(world.OptionFlag1(), 1);
  EXPECT_EQ(world.OptionFlag2(), 0);
  EXPECT_EQ(wd->fullscreen, 0) << "no options file: the launch values stand";

  // A second call replaces the earlier configuration: the given path supersedes the default one,
  // and the second flag goes from 0 to 1.
  world.LoadOptions(u"Other", u"data\\", 0, 1);
  EXPECT_EQ(std::u16string(world.GetDataPath()), u"data\\");
  EXPECT_EQ(world.OptionFlag2(), 1);
  EXPECT_EQ(world.SetLaunchOptions(15), RESULT_OK);
  EXPECT_EQ(world.SaveOptions(), RESULT_FAIL) << "nothing to save from without the services";
  EXPECT_EQ(world.SaveAll(), RESULT_FAIL);
}

TEST(MurloftWorld, TitleIsTheDefaultTextWithoutStrings) {
  ShownWorld world;
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  WCHAR title[32];
  // The last argument is the buffer's capacity in characters, not bytes; the seven letters and
  // their terminator fit well within 32.
  EXPECT_EQ(world.MakeWindowTitle(u"Murloft", u"Murloft", title, 32), RESULT_OK);
  EXPECT_EQ(std::u16string(title), u"Murloft");
  EXPECT_EQ(world.MakeWindowTitle(u"Murloft", nullptr, title, 32), RESULT_OK);
  EXPECT_EQ(std::u16string(title), u"Murloft") << "the application name when there is no default text";
  EXPECT_EQ(world.MakeWindowTitle(u"Murloft", u"Murloft", nullptr, 32), RESULT_FAIL);
}

TEST_F(MurloftWorldTest, ALoadWithoutItsDataSetFailsAndItsUnloadWritesNothing) {
  ShownWorld world;
  WorldData* wd = world.GetWorldData();
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  // The renderer and platform must be in place before Load, so that the failure expected below
  // comes from the lacking external parameters and not from an earlier step.
  TestRenderer::Register(wd);
  ASSERT_EQ(ValidPlatform(2, 0, 0, 0, wd), RESULT_OK);
  EXPECT_EQ(world.Load(nullptr, 512, 384, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), RESULT_FAIL)
      << "no external parameters";
  GameState* gs = world.GetGameState();
  ASSERT_NE(gs, nullptr);
  EXPECT_EQ(wd->gameState, gs);
  // The scale survives the failed load: a width of 512 against a reference of 1024 gives 0.5.
  EXPECT_FLOAT_EQ(gs->scaleX, 0.5f);
  EXPECT_FLOAT_EQ(gs->fontScale, 0.665f);
  EXPECT_EQ(gs->zoomStepCount, 1);
  EXPECT_EQ(gs->gameMode, kGameModeNone);
  // Unload succeeds even after a failed Load, so a caller can run the same clean-up on both
  // outcomes.
  EXPECT_EQ(world.Unload(), RESULT_OK);
  EXPECT_EQ(world.Get3DEngine(), nullptr);
  // This is the directory that SavedFile also names; its absence shows that unloading saved
  // neither options nor progress.
  EXPECT_FALSE(std::filesystem::exists(folder.File("Murloft Murloft"))) << "nothing saved";
}

TEST(MurloftWorld, ALoadWithoutARendererFails) {
  ShownWorld world;
  // No renderer was registered on this world, unlike in the test above, so Load stops even at full
  // size.
  EXPECT_EQ(world.Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), RESULT_FAIL);
  EXPECT_EQ(world.Unload(), RESULT_OK);
}

TEST(MurloftWorld, PointerOperationsAreNotConsumedYet) {
  ShownWorld world;
  // For these single-pointer calls RESULT_FAIL tells the caller that the world did not use the
  // event; the two-pointer move below answers RESULT_OK instead.
  EXPECT_EQ(world.OnPointerDown(1, 2, 0), RESULT_FAIL);
  EXPECT_EQ(world.OnPointerMove(1, 2, 0), RESULT_FAIL);
  EXPECT_EQ(world.OnPointerUp(1, 2, 0), RESULT_FAIL);
  EXPECT_EQ(world.OnPointerCancel(), RESULT_FAIL);
  EXPECT_EQ(world.OnPointerWheel(0.05f), RESULT_FAIL);
  EXPECT_EQ(world.OnTwoPointerMove(0, 0, 1, 1), RESULT_OK);
}

TEST(MurloftWorld, OwnsTheGameStateAndWritesTheRawPrefixWhenConfigured) {
  ShownWorld world;
  WorldData* wd = world.GetWorldData();
  // The state block exists from construction, before LoadOptions, and must be non-null here
  // because the following lines dereference it.
  ASSERT_NE(wd->gameState, nullptr);
  EXPECT_EQ(world.GetGameState(), wd->gameState);
  EXPECT_EQ(wd->gameState->currentTutorialPage, 56u) << "the block's start values";
  EXPECT_EQ(world.GetTutorialTable(), wd->gameState->tutorialTable);
  // The final argument 1 sets the second option flag, and the raw folder prefix is then found in
  // the game state.
  world.LoadOptions(u"Murloft", nullptr, 0, 1);
  EXPECT_EQ(std::u16string(wd->gameState->rawFolderPrefix), u"_raw.full.Win32/");
  EXPECT_EQ(world.GetOptionFlag2(), 1);
  // The lookup leads from the shared data back to the world that owns it, and passes null through
  // as null.
  EXPECT_EQ(GameWorldOf(wd), &world);
  EXPECT_EQ(GameWorldOf(nullptr), nullptr);
}

TEST(MurloftWorld, StartsWithNoScreensComponentsOrPopupsAndNeutralAnswers) {
  ShownWorld world;
  EXPECT_EQ(world.GetScreenState(), ScreenState::kMainMenu);
  EXPECT_EQ(world.GetCurrentLevel(), kNoLevel);
  EXPECT_EQ(world.GetNextLevel(), kNoLevel);
  EXPECT_EQ(world.GetObjectiveText(), -1);
  EXPECT_EQ(world.GetLevelCount(), 0u);
  // With a level count of 0, even index 0 is out of range and yields null rather than an entry;
  // the negative index below yields type code 0.
  EXPECT_EQ(world.GetLevel(0), nullptr);
  EXPECT_EQ(world.GetLevelTypeCode(-1), 0u);
  EXPECT_EQ(world.GetTooltip(0), nullptr);
  EXPECT_EQ(world.GetToolbar(), nullptr);
  EXPECT_EQ(world.GetMenuDialog(), nullptr);
  EXPECT_EQ(world.GetCountdown(), nullptr);
  EXPECT_EQ(world.GetTutorialPopup(), nullptr);
  EXPECT_EQ(world.SelectLevel(0), RESULT_FAIL);
  EXPECT_EQ(world.SelectParam(0), RESULT_FAIL);
  EXPECT_FLOAT_EQ(world.ComputeFitZoom(1024, 768, false, false), 1.0f);
  EXPECT_TRUE(world.IsZoomDisabled());
  EXPECT_EQ(world.GetSceneViewFlag(), 0);
  // Starting from 5 proves that the call writes the width: a result of 0 cannot be a leftover.
  float size[2] = {5, 5};
  world.ComputeBackgroundSize(size, false, false);
  EXPECT_EQ(size[0], 0.0f);
}
