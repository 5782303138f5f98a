// The more-games page: its entries from the settings and the more-games parameters (the running
// game's own entry hidden, addresses that are no web address dropped), the layout of a second page
// with one item, the entry view with its link, the main site's link, the language reload, the
// strings file's name and the failures that refuse the whole page.
#include <string>
#include <vector>

#include "CMoreGames.h"
#include "CPopupText.h"
#include "CStringsManager.h"
#include "DialogProbe.h"
#include "InterfaceProbe.h"
#include "OrvaneStrings.h"
#include "PagesFixture.h"
#include "StringsRaw.h"

namespace {

// A sheet of 4 x 2 cells; cells of 240 x 200 pixels make pages of 3 columns and 2 rows.
std::string Settings(int count) {
  // ROW_COUNT gives the columns of the sheet and LINE_COUNT its rows, so the sheet has cells for
  // eight entries.
  std::string text = "[MORE_GAMES]\nMORE_GAMES_ROW_COUNT = 4\nMORE_GAMES_LINE_COUNT = 2\nMORE_GAMES_COUNT = " +
                     std::to_string(count) + "\n";
  for (int k = 1; k <= count; ++k) {
    text += "MORE_GAMES_" + std::to_string(k) + "_ROW = " + std::to_string((k - 1) % 4) + "\n";
    text += "MORE_GAMES_" + std::to_string(k) + "_LINE = " + std::to_string((k - 1) / 4) + "\n";
    text += "MORE_GAMES_" + std::to_string(k) + "_APP_NAME = Game" + std::to_string(k) + "\n";
  }
  return text;
}

// Every entry enabled, each with its own address.
std::string Parameters(int count) {
  // The keys carry the same one-based numbers as those in Settings, which is how an entry's switch
  // and address find its picture and name.
  std::string text = "[MORE_GAMES]\nENABLE_MORE_GAMES = 1\n";
  for (int k = 1; k <= count; ++k) {
    text += "MORE_GAMES_" + std::to_string(k) + "_ENABLE = 1\n";
    text += "MORE_GAMES_" + std::to_string(k) + "_URL = https://game" + std::to_string(k) + ".example/\n";
  }
  return text;
}

// Tests drive the page either through Update or by calling UpdatePageView and UpdateEntryView
// directly with a chosen key or screen button.
class MoreGames : public PagesTest {
 protected:
  // The page goes before the world it points into. Tests that loop over cases call this
  // themselves, so it must also work while page is still null.
  void TearDown() override {
    if (page) page->Unload();
    page.reset();
    PagesTest::TearDown();
  }

  // Leaves loading to the test, which may first change the world, as the string mode test does.
  // Links are switched on and the main site has an address, so a link that does not open is due to
  // the entry or to the test's own change.
  void Open(const std::string& settings, const std::string& parameters, PagesSetup setup = PagesSetup()) {
    setup.settings = settings;
    setup.moreGames = parameters;
    StartPages(setup);
    // A fatal assertion in StartPages returns from that function only; without this check the
    // lines below could use a state that was never set.
    if (HasFatalFailure()) return;
    state->moreGamesCellWidth = 240;
    state->moreGamesCellHeight = 200;
    state->links = 1;
    StrCopy(state->webSiteAddress, 260, u"https://murloft.example/");
    page.reset(new CMoreGames(wd));
  }

  // A click on the entry's item, as the page view's frame sees it.
  void ClickEntry(DWORD record) {
    // Press and release fall on the same point, for one frame only. NoRelease follows the Update
    // so that later frames do not see the click again.
    Release(ItemAt(page.get(), record), ItemAt(page.get(), record));
    page->Update();
    NoRelease();
  }

  std::unique_ptr<CMoreGames> page;
};

// Six entries fill the first page and the seventh gets a page to itself. Unlike the bonus page,
// which keeps a partial row at the left, this page centres what does not fill it.
TEST_F(MoreGames, SevenEntriesInThreeColumnsAndTwoRowsMakeTwoPagesTheSecondCentred) {
  Open(Settings(7), Parameters(7));
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  EXPECT_EQ(Probe(page.get()).GetColumnsPerPage(), 3u);
  EXPECT_EQ(Probe(page.get()).GetRowsPerPage(), 2u);
  ASSERT_EQ(Probe(page.get()).GetPageCount(), 2u);
  const float cw = 300.0f, rh = 236.5f;
  EXPECT_FLOAT_EQ(Probe(page.get()).GetCellWidth(), cw);
  EXPECT_FLOAT_EQ(Probe(page.get()).GetRowHeight(), rh);
  // The full page as laid out.
  const float x0 = (1024.0f - 2.0f * cw) / 2.0f, y0 = (768.0f - rh) / 2.0f - 80.0f;
  for (DWORD i = 0; i < 6; ++i) {
    const auto at = ItemAt(page.get(), i);
    EXPECT_FLOAT_EQ(at.first, x0 + float(i % 3) * cw) << i;
    EXPECT_FLOAT_EQ(at.second, y0 + float(i / 3) * rh) << i;
  }
  // The one item of the second page: moved to the middle column and the middle of the rows.
  page->ShowPage(1);
  // Read while page 1 is on display, then the first page is shown again for the checks that
  // follow. The item is expected at x = 212 + 300 = 512, y = 185.75 + 118.25 = 304.
  const auto last = ItemAt(page.get(), 6);
  page->ShowPage(0);
  EXPECT_FLOAT_EQ(last.first, x0 + (3.0f - 1.0f) * cw / 2.0f);
  EXPECT_FLOAT_EQ(last.second, y0 + rh / 2.0f);
  EXPECT_TRUE(page->GetPageContainer(0)->IsVisible());
  EXPECT_FALSE(page->GetPageContainer(1)->IsVisible());

  // The pictures of the page on display: a shadow and the picture per item.
  page->Update();
  // Recording starts after Update and the list is cleared, so only what Render draws is counted.
  renderer->recordPlacements = true;
  renderer->ClearCalls();
  page->Render();
  std::string groups;
  const std::vector<std::string> draws = TakePlacements();
  // Looks for the half-transparent black shadows and expects the same group in opaque white right
  // after each. The bound i + 1 < size keeps draws[i + 1] valid and also copes with an empty list.
  for (size_t i = 0; i + 1 < draws.size(); ++i) {
    if (draws[i].find("color 0x7F000000") == std::string::npos) continue;
    // Character 6 follows "Place " and is the group number, which works for single digits only.
    // The result "012345" also shows that entry 6, on the hidden page, is not drawn.
    groups += draws[i].substr(6, 1);
    EXPECT_EQ(draws[i + 1].substr(0, 7), draws[i].substr(0, 7)) << "the picture after its shadow";
    EXPECT_NE(draws[i + 1].find("color 0xFFFFFFFF"), std::string::npos);
  }
  EXPECT_EQ(groups, "012345");

  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  EXPECT_EQ(Probe(page.get()).GetPageCount(), 2u) << "a second load starts afresh";
  EXPECT_EQ(Probe(page.get()).GetRootContainer()->FindById(6)->GetId(), 6u);
}

TEST_F(MoreGames, OneEntryAloneIsCentredAndTheOwnGameIsNeverShown) {
  std::string settings = Settings(3);
  // Entry 2 gets the running game's name while its switch stays on, so only the name can hide it.
  // Entry 3 is hidden by its switch instead.
  settings.replace(settings.find("Game2"), 5, "Murloft");
  std::string parameters = Parameters(3);
  parameters.replace(parameters.find("MORE_GAMES_3_ENABLE = 1"), 23, "MORE_GAMES_3_ENABLE = 0");
  Open(settings, parameters);
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  // Hidden entries keep their records and indices; they only lose their place in the layout. That
  // is why entry 1 can still be read here, although no container has its id below.
  EXPECT_EQ(page->GetEntry(1)->head.enabled, 0) << "the running game";
  EXPECT_EQ(page->GetEntry(2)->head.enabled, 0);
  EXPECT_EQ(Probe(page.get()).GetPageCount(), 1u);
  const auto at = ItemAt(page.get(), 0);
  EXPECT_FLOAT_EQ(at.first, 512.0f) << "one item in the middle";
  EXPECT_FLOAT_EQ(at.second, (768.0f - 236.5f) / 2.0f - 80.0f + 236.5f / 2.0f);
  EXPECT_EQ(Probe(page.get()).GetRootContainer()->FindById(1), nullptr) << "no place for a hidden entry";
  EXPECT_EQ(Utf8(page->GetEntry(0)->head.caption), std::string(18, ' '));
  EXPECT_EQ(Utf8(page->GetEntry(0)->appName), "Game1");
}

TEST_F(MoreGames, OnlyWebAddressesBecomeLinks) {
  std::string parameters = "[MORE_GAMES]\nENABLE_MORE_GAMES = 1\n";
  const char* const addresses[] = {"https://game1.example/", "file:///etc/passwd", "", "HTTP://game4.example/x",
                                   "https://", "javascript:alert(1)", "http://game7.example/a b"};
  for (int k = 1; k <= 7; ++k) {
    parameters += "MORE_GAMES_" + std::to_string(k) + "_ENABLE = 1\n";
    parameters += "MORE_GAMES_" + std::to_string(k) + "_URL = " + addresses[k - 1] + "\n";
  }
  Open(Settings(7), parameters);
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  const char* const kept[] = {"https://game1.example/", "", "", "HTTP://game4.example/x", "", "",
                              "http://game7.example/a b"};
  for (DWORD i = 0; i < 7; ++i) EXPECT_EQ(Utf8(page->GetEntry(i)->address), kept[i]) << i;
  // Control characters are refused even at the end of an otherwise good address.
  EXPECT_FALSE(CMoreGames::IsWebAddress(u"https://a.example/\x0A"));
  EXPECT_FALSE(CMoreGames::IsWebAddress(u"https://a.example/\x7F"));
  EXPECT_TRUE(CMoreGames::IsWebAddress(u"https://a.example/"));

  // An entry without a link shows no link button, and a press on it opens nothing.
  ClickEntry(1);
  ASSERT_EQ(Probe(page.get()).GetSelectedEntry(), 1);
  EXPECT_FALSE(ScreenButtonShown(kScreenPlatform));
  page->UpdateEntryView(kNoButtonPressed, kScreenPlatform);
  EXPECT_EQ(world->CountCalls("OpenUrl"), 0);

  // With a link: the button shows and opens the entry's address after the click sound.
  page->UpdateEntryView(kPopupClosed, kNoScreenButton);
  // Pages forward until no entry is selected. The limit of 20 makes a popup that never closes fail
  // the assertion below instead of looping for ever.
  for (int i = 0; i < 20 && Probe(page.get()).GetSelectedEntry() >= 0; ++i)
    page->UpdateEntryView(997, kNoScreenButton);
  ASSERT_EQ(Probe(page.get()).GetSelectedEntry(), -1) << "the popup closed after its last page";
  ClickEntry(0);
  ASSERT_EQ(Probe(page.get()).GetSelectedEntry(), 0);
  EXPECT_TRUE(ScreenButtonShown(kScreenPlatform));
  // Compared with the count so far, since opening entries and paging have already clicked a number
  // of times.
  const int clicks = dialog->clicks;
  page->UpdateEntryView(kNoButtonPressed, kScreenPlatform);
  ASSERT_EQ(world->CountCalls("OpenUrl"), 1);
  EXPECT_EQ(world->calls.back(), "OpenUrl https://game1.example/");
  EXPECT_EQ(dialog->clicks, clicks + 1);
}

// Follows one entry from the page view to its text and back. The two views show different buttons:
// the main site's link and the close button on the pages, the entry's own link and the forward
// button over the text.
TEST_F(MoreGames, AClickOpensTheEntrysTextAndPagingPastItReturnsToThePages) {
  Open(Settings(3), Parameters(3));
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  page->Update();
  EXPECT_TRUE(ScreenButtonShown(kScreenMoreGames));
  EXPECT_EQ(NavigationShown(), (std::vector<INT>{998}));

  ClickEntry(2);
  ASSERT_EQ(Probe(page.get()).GetSelectedEntry(), 2);
  CPopupText* popup = Probe(page.get()).GetEntryPopup();
  EXPECT_EQ(Utf8(popup->GetSourceText()), "about game 2") << "string 2 x entry + 1";
  // Each entry owns two strings and its text is the second, so entry 2 reads string 2 x 2 + 1 = 5.
  EXPECT_EQ(Probe(popup).GetStringIndex(), 5);
  EXPECT_FALSE(ScreenButtonShown(kScreenMoreGames));
  EXPECT_TRUE(ScreenButtonShown(kScreenPlatform));
  EXPECT_EQ(NavigationShown(), (std::vector<INT>{997}));
  EXPECT_EQ(dialog->clicks, 1);

  for (int i = 0; i < 20 && Probe(page.get()).GetSelectedEntry() >= 0; ++i)
    page->UpdateEntryView(997, kNoScreenButton);
  EXPECT_EQ(Probe(page.get()).GetSelectedEntry(), -1);
  // The page view's buttons are checked after one more frame, since the paging calls above ran
  // only the entry view.
  page->Update();
  EXPECT_TRUE(ScreenButtonShown(kScreenMoreGames));
  EXPECT_EQ(Probe(page.get()).GetCurrentPage(), 0u);
}

TEST_F(MoreGames, TheMainSiteLinkFollowsTheLinksSwitch) {
  Open(Settings(2), Parameters(2));
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  page->UpdatePageView(kNoButtonPressed, kScreenMoreGames);
  ASSERT_EQ(world->CountCalls("OpenUrl"), 1);
  EXPECT_EQ(world->calls.back(), "OpenUrl https://murloft.example/");
  // The switch is read at each click, so turning it off after Load takes effect at once. The count
  // stays at 1 because the second click opens nothing.
  state->links = 0;
  page->UpdatePageView(kNoButtonPressed, kScreenMoreGames);
  EXPECT_TRUE(ScreenButtonShown(kScreenMoreGames)) << "shown, but a click does nothing";
  EXPECT_EQ(world->CountCalls("OpenUrl"), 1);
}

TEST_F(MoreGames, ALanguageChangeReloadsTheOpenEntrysText) {
  Open(Settings(2), Parameters(2));
  ASSERT_EQ(page->Load(0, 160.0f), RESULT_OK);
  ClickEntry(1);
  ASSERT_EQ(Utf8(Probe(page.get()).GetEntryPopup()->GetSourceText()), "about game 1");
  CStringsManager* strings = world->GetStringsManager();
  // This changes the language in the strings manager only; the page keeps its old text until
  // ReloadText is called.
  ASSERT_EQ(strings->OnRawLanguage(world->GetFontType(), kStringsFolder, 1, 0), RESULT_OK);
  page->ReloadText();
  EXPECT_EQ(Utf8(Probe(page.get()).GetEntryPopup()->GetSourceText()), "au sujet du jeu 1");
  EXPECT_EQ(Probe(page.get()).GetSelectedEntry(), 1);
  // Two entries with two strings each make 4. A reload that added to the old strings would give 8.
  EXPECT_EQ(Probe(page.get()).GetStrings()->GetCount(), 4u);
}

TEST_F(MoreGames, TheStringsFileIsNamedByTheStringMode) {
  struct Case {
    const char* what;
    INT fontType;
    const char* file;
    HRESULT result;
  };
  // Font type 2 asks for the name with ".indexed" in it, and type 3 for the plain one. The last
  // case shows that there is no falling back from one name to the other.
  const Case cases[] = {
      {"plain strings", 3, "strings/_strings.en.moregames.utf8.ucs2.raw", RESULT_OK},
      {"indexed strings", 2, "strings/_strings.en.moregames.utf8.indexed.ucs2.raw", RESULT_OK},
      {"indexed strings under the plain name", 2, "strings/_strings.en.moregames.utf8.ucs2.raw", RESULT_FAIL},
  };
  for (const Case& c : cases) {
    PagesSetup setup;
    // The usual strings are left out so that the file named by the case is the only one the page
    // can find.
    setup.withStrings = false;
    setup.pack = {{c.file, BuildStringFile({u"game", u"about"})}};
    TearDown();
    Open(Settings(1), Parameters(1), setup);
    // Set between Open and Load, because Load is what picks the file name.
    world->m_fontType = c.fontType;
    EXPECT_EQ(page->Load(0, 160.0f), c.result) << c.what;
  }
}

TEST_F(MoreGames, EveryFailureRefusesTheWholePage) {
  struct Case {
    const char* what;
    std::string settings;
    bool strings;
    bool sheets;
  };
  // One fault per case, with the same two entries enabled in the parameters throughout. A count of
  // zero or below is a failure as well, not an empty page.
  const Case cases[] = {
      {"no strings file", Settings(2), false, true},
      {"no columns", "[MORE_GAMES]\nMORE_GAMES_LINE_COUNT = 2\nMORE_GAMES_COUNT = 2\n", true, true},
      {"no rows", "[MORE_GAMES]\nMORE_GAMES_ROW_COUNT = 2\nMORE_GAMES_COUNT = 2\n", true, true},
      {"no entries", Settings(0), true, true},
      {"a negative count", "[MORE_GAMES]\nMORE_GAMES_ROW_COUNT = 2\nMORE_GAMES_LINE_COUNT = 2\nMORE_GAMES_COUNT = -3\n",
       true, true},
      {"no picture sheet", Settings(2), true, false},
  };
  for (const Case& c : cases) {
    PagesSetup setup;
    setup.withStrings = c.strings;
    setup.withSheets = c.sheets;
    // Removes the page and world of the round before, which Open is about to replace.
    TearDown();
    Open(c.settings, Parameters(2), setup);
    EXPECT_EQ(page->Load(0, 160.0f), RESULT_FAIL) << c.what;
  }
}

}  // namespace
