// The more-bonus page: one item per mini-game level, the index list that reorders them, the
// layout of a page whose last row is partial, a click that replays a level, the paging buttons and
// the failures that refuse the whole page.
#include <string>
#include <vector>

#include "C3DObject.h"
#include "CMoreBonus.h"
#include "DialogProbe.h"
#include "PagesFixture.h"

namespace {

// The page lists a level only if its code passes IsMiniGameLevelCode. The 0x4001 code does not,
// while the four 0xC00x codes do.
constexpr DWORD kScene = 0x4001;
constexpr DWORD kGrid = 0xC002;
constexpr DWORD kGallery = 0xC003;
constexpr DWORD kSliding = 0xC004;
constexpr DWORD kMatch = 0xC005;

// Five mini-game levels (indices 0, 2, 3, 4 and 5), among them the levels numbered 3 and 5.
const std::vector<DWORD> kLevels = {kGrid, kScene, kMatch, kGallery, kSliding, kGrid, kScene};

// A sheet of 2 x 2 cells; cells of 320 x 160 pixels make pages of 2 columns and 3 rows.
const char* const kSettings =
    "[MORE_BONUS]\nMORE_BONUS_ROW_COUNT = 2\nMORE_BONUS_LINE_COUNT = 2\n";

// The page is created on the world data in wd, so its lifetime has to stay inside that of the
// world PagesTest holds.
class MoreBonus : public PagesTest {
 protected:
  // The page is unloaded and destroyed before the base class takes the world down, because it
  // still points into wd. The null check lets this run when no page was made yet, as in the first
  // round of EveryFailureRefusesTheWholePage.
  void TearDown() override {
    if (page) page->Unload();
    page.reset();
    PagesTest::TearDown();
  }

  // Builds the page but does not load it, so a test can still change the cell size in the state
  // before it calls Load.
  void Open(const std::string& settings = kSettings, std::vector<DWORD> levels = kLevels) {
    PagesSetup setup;
    setup.settings = settings;
    setup.levels = std::move(levels);
    StartPages(setup);
    state->moreBonusCellWidth = 320;
    state->moreBonusCellHeight = 160;
    page.reset(new CMoreBonus(wd));
  }

  std::unique_ptr<CMoreBonus> page;
};

// The list holds one-based level numbers that overwrite the default places from the front: "3 5"
// turns {0, 2, 3, 4, 5} into {2, 4, 3, 4, 5}. Repeats are allowed and an empty list keeps the
// defaults. Refused are 0, 8 (there are seven levels), 2 (index 1 is a scene), doubled or trailing
// blanks, letters, and six numbers for five places.
TEST_F(MoreBonus, TheIndexListReadsOneBasedMiniGameLevels) {
  Open();
  struct Case {
    const char* list;
    HRESULT result;
    std::vector<DWORD> levels;
  };
  const std::vector<DWORD> defaults = {0, 2, 3, 4, 5};
  const Case cases[] = {
      {"", RESULT_OK, defaults},
      {"3 5", RESULT_OK, {2, 4, 3, 4, 5}},
      {"1 1", RESULT_OK, {0, 0, 3, 4, 5}},
      {"0", RESULT_FAIL, {}},
      {"3  5", RESULT_FAIL, {}},
      {"3 ", RESULT_FAIL, {}},
      {"x", RESULT_FAIL, {}},
      {"8", RESULT_FAIL, {}},
      {"2", RESULT_FAIL, {}},
      {"1 3 4 5 6 1", RESULT_FAIL, {}},
  };
  for (const Case& c : cases) {
    std::vector<DWORD> levels = defaults;
    // Widens the list character by character, which is right only because the lists are plain
    // ASCII.
    std::u16string text(c.list, c.list + std::string(c.list).size());
    EXPECT_EQ(page->ReadParam_ItemIndex(text.c_str(), &levels), c.result) << '"' << c.list << '"';
    // The contents are compared only after success; after a refusal just the size is checked, so
    // callers should not rely on what the vector then holds.
    if (c.result == RESULT_OK) EXPECT_EQ(levels, c.levels) << '"' << c.list << '"';
    EXPECT_EQ(levels.size(), defaults.size()) << "never written past its end";
  }
}

// Only levels 0 and 299 are mini-games, so the defaults are {0, 299}, and the list's 300 puts
// index 299 in the first place as well. Cut to a byte, 299 would become 43.
TEST_F(MoreBonus, LevelIndicesAboveAByteAreKept) {
  std::vector<DWORD> levels(300, kScene);
  levels[299] = kMatch;
  levels[0] = kGrid;
  Open(std::string(kSettings) + "MORE_BONUS_INDEX_LIST = 300\n", levels);
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  ASSERT_EQ(Probe(page.get()).GetRecordCount(), 2u);
  EXPECT_EQ(page->GetBonusItem(0)->levelIndex, 299u);
  EXPECT_EQ(page->GetBonusItem(1)->levelIndex, 299u) << "the second place keeps its default";
}

TEST_F(MoreBonus, ItemsFollowTheListAndTakeTheirCaptionsByPosition) {
  Open(std::string(kSettings) + "MORE_BONUS_INDEX_LIST = 3 5\n");
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  ASSERT_EQ(Probe(page.get()).GetRecordCount(), 5u);
  const DWORD expected[5] = {2, 4, 3, 4, 5};
  // The list changes which level an item replays, but not its caption: item 0 replays level 2 and
  // is still "bonus 0". Column and row come from the position too, so item 3 stands in column 1,
  // row 1.
  for (DWORD i = 0; i < 5; ++i) {
    const MoreBonusItem* item = page->GetBonusItem(i);
    EXPECT_EQ(item->levelIndex, expected[i]) << i;
    EXPECT_EQ(item->head.enabled, 1) << i;
    EXPECT_EQ(item->head.column, INT(i % 2)) << i;
    EXPECT_EQ(item->head.row, INT(i / 2)) << i;
    EXPECT_EQ(Utf8(item->head.caption), "bonus " + std::to_string(i) + "\n") << "caption and its line feed";
  }
  EXPECT_TRUE(HasMiniGameLevels(wd));
  EXPECT_FALSE(IsMiniGameLevelCode(kScene));
  // The upper edge of the mini-game codes: 0xC008 is the last one accepted.
  EXPECT_TRUE(IsMiniGameLevelCode(0xC008));
  EXPECT_FALSE(IsMiniGameLevelCode(0xC009));
}

TEST_F(MoreBonus, FiveItemsInTwoColumnsAndThreeRowsKeepTheLastOneLeft) {
  Open();
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  EXPECT_EQ(Probe(page.get()).GetColumnsPerPage(), 2u);
  EXPECT_EQ(Probe(page.get()).GetRowsPerPage(), 3u);
  EXPECT_EQ(Probe(page.get()).GetPageCount(), 1u);
  // cw = 320 x 1.25, rh = (0.5 x 30 + 160) x 1.1; the page starts at ((W - cw) / 2, (H - 2 rh) / 2 - Rh / 2).
  const float cw = 400.0f, rh = 192.5f;
  EXPECT_FLOAT_EQ(Probe(page.get()).GetCellWidth(), cw);
  EXPECT_FLOAT_EQ(Probe(page.get()).GetRowHeight(), rh);
  // Positions are the items' centres, so the first lies half the span between the outer centres
  // from the middle: x0 = (1024 - 400) / 2 = 312 and y0 = 191.5 - 80 = 111.5. Item 4, alone in the
  // last row, stays at x = 312, y = 496.5 and is not centred.
  const float x0 = (1024.0f - cw) / 2.0f, y0 = (768.0f - 2.0f * rh) / 2.0f - 80.0f;
  for (DWORD i = 0; i < 5; ++i) {
    const auto at = ItemAt(page.get(), i);
    EXPECT_FLOAT_EQ(at.first, x0 + float(i % 2) * cw) << i;
    EXPECT_FLOAT_EQ(at.second, y0 + float(i / 2) * rh) << i;
  }
  // The quads are the cell's size and cut the item's cell out of the sheet.
  C3DObject* mesh = Probe(page.get()).GetSheetMesh();
  Vector3 p;
  Vector2 uv;
  // Each item has four vertices, so item 3 begins at vertex 12. Corner 0 has the smallest x and y
  // and corner 3 the largest, around a centre at zero.
  mesh->GetPosition(&p, 4 * 3 + 0);
  EXPECT_FLOAT_EQ(p.x, -160.0f);
  EXPECT_FLOAT_EQ(p.y, -80.0f);
  mesh->GetPosition(&p, 4 * 3 + 3);
  EXPECT_FLOAT_EQ(p.x, 160.0f);
  EXPECT_FLOAT_EQ(p.y, 80.0f);
  mesh->GetTexCoord(&uv, 4 * 3 + 0);
  EXPECT_FLOAT_EQ(uv.x, 0.5f) << "item 3: column 1, row 1";
  EXPECT_FLOAT_EQ(uv.y, 0.5f);
  mesh->GetTexCoord(&uv, 4 * 3 + 3);
  EXPECT_FLOAT_EQ(uv.x, 1.0f);
  EXPECT_FLOAT_EQ(uv.y, 1.0f);
  INT first, count, firstIndex, indexCount, primitives, type, cull, id;
  // Vertices and indices both advance by four per item, hence 12 for group 3. The stored index
  // restarts at 0 in each group, so it must be added to the group's first vertex.
  mesh->GetGroup(3, &first, &count, &firstIndex, &indexCount, &primitives, &type, &cull, &id);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(firstIndex, 12);
  EXPECT_EQ(primitives, 2);
  EXPECT_EQ(mesh->GetIndex(12), 0) << "indices count from the group's first vertex";

  // Loaded again without an Unload between; records that were kept would make ten.
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  EXPECT_EQ(Probe(page.get()).GetRecordCount(), 5u) << "a second load starts afresh";
}

TEST_F(MoreBonus, AClickReplaysTheLevelOnlyWhenPressAndReleaseMeetOnOneItem) {
  Open(std::string(kSettings) + "MORE_BONUS_INDEX_LIST = 3 5\n");
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  const auto first = ItemAt(page.get(), 0), second = ItemAt(page.get(), 1);
  // Pressed on one item and released on another: no level starts, no click sounds and the input
  // comes back unused.
  Release(first, second);
  EXPECT_EQ(page->HandleInput(kNoButtonPressed, kNoScreenButton), kNoButtonPressed);
  EXPECT_EQ(world->CountCalls("StartGameAtLevel"), 0);
  EXPECT_EQ(dialog->clicks, 0);

  // A distinctive answer shows that HandleInput passes on what StartGameAtLevel returned.
  world->answers["StartGameAtLevel"] = 0x80000001;
  Release(second, second);
  EXPECT_EQ(page->HandleInput(kNoButtonPressed, kNoScreenButton), 0x80000001) << "the replay's answer";
  ASSERT_EQ(world->CountCalls("StartGameAtLevel"), 1);
  // The world gets the zero-based index: the second place holds level number 5, so 4.
  EXPECT_EQ(world->calls.back(), "StartGameAtLevel 4");
  EXPECT_EQ(dialog->clicks, 1);
  NoRelease();
  page->HandleInput(kNoButtonPressed, kNoScreenButton);
  EXPECT_EQ(world->CountCalls("StartGameAtLevel"), 1) << "once, in the release frame";
}

TEST_F(MoreBonus, PagingButtonsShowOnlyWhereThePageCanMove) {
  // Cells of 800 x 500 pixels: one item per page.
  Open();
  // Changed before Load, which lays out the pages. A cell then takes 1000 x 566.5 of the 1024 x
  // 768 screen, so the five items need five pages.
  state->moreBonusCellWidth = 800;
  state->moreBonusCellHeight = 500;
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  ASSERT_EQ(Probe(page.get()).GetPageCount(), 5u);
  page->HandleInput(kNoButtonPressed, kNoScreenButton);
  EXPECT_EQ(NavigationShown(), (std::vector<INT>{998, 997}));
  EXPECT_TRUE(page->GetPageContainer(0)->IsVisible());
  EXPECT_FALSE(page->GetPageContainer(1)->IsVisible());

  // 997 and 996 both turn forward and 995 turns back. The answer 0 shows that the page has used up
  // the key.
  EXPECT_EQ(page->HandleInput(997, kNoScreenButton), 0);
  EXPECT_EQ(Probe(page.get()).GetCurrentPage(), 1u);
  EXPECT_TRUE(page->GetPageContainer(1)->IsVisible());
  EXPECT_FALSE(page->GetPageContainer(0)->IsVisible());
  page->HandleInput(kNoButtonPressed, kNoScreenButton);
  EXPECT_EQ(NavigationShown(), (std::vector<INT>{998, 997, 995}));
  // Six presses from page 1 reach page 4 after three; the other three change nothing but still
  // click. With one press before and one after, that makes the 8 clicks counted below.
  for (int i = 0; i < 6; ++i) page->HandleInput(996, kNoScreenButton);
  EXPECT_EQ(Probe(page.get()).GetCurrentPage(), 4u) << "the last page stays";
  page->HandleInput(kNoButtonPressed, kNoScreenButton);
  EXPECT_EQ(NavigationShown(), (std::vector<INT>{998, 995}));
  page->HandleInput(995, kNoScreenButton);
  EXPECT_EQ(Probe(page.get()).GetCurrentPage(), 3u);
  EXPECT_EQ(dialog->clicks, 8) << "every page key clicks";
  EXPECT_EQ(page->HandleInput(998, kNoScreenButton), 998) << "the close button is the world's";
}

TEST_F(MoreBonus, EveryFailureRefusesTheWholePage) {
  struct Case {
    const char* what;
    std::string settings;
    bool strings;
    bool sheets;
  };
  // Each case breaks one thing and leaves the rest intact. ROW_COUNT is the number of items in a
  // row, that is the columns, and LINE_COUNT is the number of rows.
  const Case cases[] = {
      {"no strings file", kSettings, false, true},
      {"no columns", "[MORE_BONUS]\nMORE_BONUS_LINE_COUNT = 2\n", true, true},
      {"no rows", "[MORE_BONUS]\nMORE_BONUS_ROW_COUNT = 2\n", true, true},
      {"an index that is no mini-game", std::string(kSettings) + "MORE_BONUS_INDEX_LIST = 2\n", true, true},
      {"no picture sheet", kSettings, true, false},
  };
  for (const Case& c : cases) {
    PagesSetup setup;
    setup.settings = c.settings;
    setup.withStrings = c.strings;
    setup.withSheets = c.sheets;
    setup.levels = kLevels;
    // Called by hand because each round starts a new world, and the page of the round before must
    // be gone first. It also unloads a page whose Load has failed, so Unload has to cope with
    // that.
    TearDown();
    StartPages(setup);
    page.reset(new CMoreBonus(wd));
    EXPECT_EQ(page->Load(0, 160.0f), RESULT_FAIL) << c.what;
  }
}

}  // namespace
