// The demo chapter's menu scenes and more pages, built from its sources with the tools' writers
// and loaded by the game's classes: both scenes read and load their models, and the pages load
// with the demo's settings, parameters and strings in both languages.
#include <cstdlib>
#include <string>
#include <vector>

#include "CMoreBonus.h"
#include "CMoreGames.h"
#include "CScreenLayeredMenu.h"
#include "CStream.h"
#include "DialogProbe.h"
#include "PagesFixture.h"
#include "StringsRaw.h"
#include "ToolFiles.h"

namespace {

// The root comes from ORVANE_DEMO_SOURCES, or is "demo" under the working directory when that is
// unset. A failed read marks the test as failed but does not stop it, since a fatal check cannot
// be used in a function that returns a value.
std::string DemoText(const std::string& relative) {
  const char* root = std::getenv("ORVANE_DEMO_SOURCES");
  const std::string path = std::string(root ? root : "demo") + "/" + relative;
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::u16string> DemoStrings(const std::string& relative) {
  std::vector<std::u16string> strings;
  std::string error;
  EXPECT_TRUE(ParseStringSource(DemoText(relative), &strings, &error)) << relative << ": " << error;
  return strings;
}

class DemoPages : public PagesTest {
 protected:
  // A test that stops at a fatal check leaves its page loaded, so the pages are unloaded here as
  // well. They go before the base class's own teardown because they were made with its wd.
  void TearDown() override {
    if (games) games->Unload();
    if (bonus) bonus->Unload();
    games.reset();
    bonus.reset();
    PagesTest::TearDown();
  }
  std::unique_ptr<CMoreGames> games;
  std::unique_ptr<CMoreBonus> bonus;
};

TEST_F(DemoPages, BothMenuScenesLoadTheirModels) {
  GameWorldOptions o;
  for (const char* texture : {"menu_intro.png", "menu_outro.png", "menu_title.png"})
    o.pack.push_back({texture, Bytes(16, 0x7F)});
  for (int m = 0; m < 2; ++m) {
    // The names in the pack must match the ones the scene looks up for its index, _menu_0 for
    // scene 0. The mesh and the animations come from one description, the collision mesh from
    // another.
    const std::string stem = "_raw.full.Win32/_menu_" + std::to_string(m);
    const std::string model = DemoText("models/menu_" + std::to_string(m) + ".txt");
    o.pack.push_back({stem + ".raw", RawOf(DemoText("raw/menu_" + std::to_string(m) + ".txt"))});
    o.pack.push_back({stem + ".obj.3dx", MeshOf(model)});
    o.pack.push_back({stem + ".ani.3dx", AnimationsOf(model)});
    o.pack.push_back({stem + ".col.3dx", MeshOf(DemoText("models/menu_" + std::to_string(m) + ".col.txt"))});
  }
  Start(o);
  renderer->recordPlacements = true;
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m);
    CScreenLayeredMenu menu(wd, WORD(m));
    // The calls build on one another: the raw data brings the layers, and the model loaded after
    // it must have one mesh group for each. The scene is local, so the fixture's teardown does not
    // cover it and the loop unloads it by hand.
    ASSERT_EQ(menu.Load(), 0);
    const std::u16string name = u"_raw.full.Win32/_menu_" + std::u16string(1, char16_t('0' + m)) + u".raw";
    CStream* stream = world->OpenRawChecked(name.c_str(), 0x143, "Murloft", 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(menu.ReadReleaseData(stream), 0);
    stream->Close();
    delete stream;
    ASSERT_EQ(menu.LoadReleaseModel(), 0);
    EXPECT_EQ(menu.GetSceneObject()->GetGroupCount(), menu.GetLayerCount());
    EXPECT_EQ(menu.GetCollisionObject()->GetGroupCount(), menu.GetLayerCount());
    renderer->ClearCalls();
    // TakePlacements also empties the list, so the counts that follow are of one render each.
    menu.RenderAtCamera(false, false);
    EXPECT_EQ(TakePlacements().size(), 2u) << "the final view shows both layers";
    menu.RenderZoomIn();
    EXPECT_EQ(TakePlacements().size(), 2u) << "the title flies in with the scene";
    menu.RenderAtCamera(true, true);
    EXPECT_EQ(TakePlacements().size(), 1u) << "behind a page only the manor";
    menu.UnloadReleaseModel();
    menu.Unload();
  }
}

TEST_F(DemoPages, TheMoreGamesPageLoadsInBothLanguages) {
  PagesSetup setup;
  setup.settings = DemoText("settings/game.ini");
  setup.moreGames = DemoText("data/Murloft.MoreGames.Win32.ini");
  setup.moreGamesStrings = DemoStrings("strings/en.moregames.txt");
  setup.moreGamesFrench = DemoStrings("strings/fr.moregames.txt");
  // A string index that is valid in one language must be valid in the other.
  EXPECT_EQ(setup.moreGamesFrench.size(), setup.moreGamesStrings.size());
  StartPages(setup);
  state->moreGamesCellWidth = state->moreGamesCellHeight = 256;
  for (INT language = 0; language < 2; ++language) {
    SCOPED_TRACE(language);
    games.reset(new CMoreGames(wd));
    ASSERT_EQ(games->Load(language, 160.0f), 0);
    ASSERT_EQ(Probe(games.get()).GetRecordCount(), 5u);
    // Searching backwards from position 0 is a test for a prefix. The first four entries are
    // enabled and point to reserved example hosts; the fifth is disabled.
    for (DWORD i = 0; i < 4; ++i) {
      EXPECT_EQ(games->GetEntry(i)->head.enabled, 1) << i;
      EXPECT_EQ(Utf8(games->GetEntry(i)->address).rfind("https://", 0), 0u) << i;
      EXPECT_NE(Utf8(games->GetEntry(i)->address).find(".example/"), std::string::npos) << i;
    }
    EXPECT_EQ(games->GetEntry(4)->head.enabled, 0) << "the demo's own entry";
    // At least two strings for each of the five records.
    EXPECT_GE(Probe(games.get()).GetStrings()->GetCount(), 2u * 5u);
    games->Unload();
  }
}

TEST_F(DemoPages, TheMoreBonusPageLoadsWithTheDemoSettings) {
  PagesSetup setup;
  setup.settings = DemoText("settings/game.ini");
  setup.moreBonusStrings = DemoStrings("strings/en.morebonus.txt");
  EXPECT_EQ(DemoStrings("strings/fr.morebonus.txt").size(), setup.moreBonusStrings.size());
  // Five levels give four bonus records: 0x4001 makes none, so record 0 has level index 1, the
  // place of 0xC005 in this list.
  setup.levels = {0x4001, 0xC005, 0xC002, 0xC004, 0xC003};
  StartPages(setup);
  state->moreBonusCellWidth = state->moreBonusCellHeight = 256;
  bonus.reset(new CMoreBonus(wd));
  ASSERT_EQ(bonus->Load(0, 160.0f), 0);
  ASSERT_EQ(Probe(bonus.get()).GetRecordCount(), 4u);
  EXPECT_EQ(bonus->GetBonusItem(0)->levelIndex, 1u);
  EXPECT_EQ(Utf8(bonus->GetBonusItem(0)->head.caption), "Bonus game 1\n");
}

}  // namespace
