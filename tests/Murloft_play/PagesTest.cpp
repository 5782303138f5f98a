// The credits and legal pages over string files the strings writer builds: the credits text with
// its extra file and its closing lines, laid out with the fixed-advance font; the legal lines with
// their links (in both string forms); the damaged files each refused; then the pages' frames: the
// credits' endless loop and its restart clamp, the legal page's clamp, a link clicked, and the
// opening states.
#include <cmath>
#include <string>
#include <vector>

#include "../Orvane3D_ToolBox_dialogs/DialogsFixture.h"
#include "CScreenshot.h"
#include "CStringsManager.h"
#include "InterfaceProbe.h"
#include "LegalLines.h"
#include "PlayFixture.h"
#include "StringsWriter.h"

namespace {

// Pack entry names that the loads ask for with language 0. The middle part of the second,
// partners, is the value one test gives to EXTRA_CREDITS_NAME_WIN32.
const char* const kCreditsFile = "strings/_strings.en.credits_main.utf8.ucs2.raw";
const char* const kExtraFile = "strings/_strings.en.partners.utf8.ucs2.raw";
const char* const kLegalsFile = "strings/_strings.en.copyrights.utf8.ucs2.raw";

// The event callback is a plain function with no object to write to, so it records here. The list
// outlives a test, so a test that compares it clears it first.
std::vector<DWORD>& Events() {
  static std::vector<DWORD> events;
  return events;
}

HRESULT RecordEvent(DWORD event, HWND) {
  Events().push_back(event);
  return RESULT_OK;
}

// A null text reads as an empty one. A test that must tell the two apart compares the pointer
// itself, as the last test does after ReleasePages.
std::u16string TextOf(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// The lines of a text split at its line feeds.
std::vector<std::u16string> Lines(const std::u16string& text) {
  // Starting with one line means an empty text gives one empty line, and a text ending in a line
  // feed gives an empty last line.
  std::vector<std::u16string> lines(1);
  for (char16_t c : text) {
    if (c == u'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

class Pages : public PlayTest {
 protected:
  // The world with the files given (pack entry name, bytes) and the settings; the fixed-advance
  // font as its main font when asked.
  void Make(const std::vector<PackEntry>& files, bool font = false, const std::string& settings = "",
            std::vector<std::u16string> strings = {u"Game zero", u"Game one"}) {
    GameWorldOptions o;
    o.pack = files;
    o.gameSettings = settings;
    o.strings = strings;
    o.commonStrings = {u"Common"};
    // MakeWorld releases the previous world before building the new one, so a test may call Make
    // again; pointers taken from the earlier world are then dead.
    MakeWorld(2048.0f, 2048.0f, 0, o);
    if (font) {
      font_ = new COrvaneFont(wd);
      // A failed assertion here leaves only Make; the test that called it goes on.
      ASSERT_EQ(font_->Create(kFontScreenMesh, kFontDefaultCapacity), RESULT_OK);
      LoadFixedAdvanceGlyphs(font_);
      world->m_pFont = font_;
    }
  }
  HRESULT ReadCredits(const char* name, std::u16string* text) {
    // The buffer starts full of a non-zero pattern, so a text that reads as empty after a refused
    // or textless read was ended by the call itself.
    std::vector<WCHAR> out(kPageTextCapacity, 0xAAAA);
    const std::u16string path = std::u16string(name, name + std::char_traits<char>::length(name));
    HRESULT r = world->OnWhoisTextEx(path.c_str(), out.data(), 0);
    *text = out.data();
    return r;
  }
  // A frame's drawing, then what it led to (a link clicked is opened after the drawing).
  void DrawFrame() {
    world->Render();
    world->EnterDrawnFrame();
  }
  // Only the pointers are copied. The lines stay with the world's list, so a vector taken before a
  // new Load_Legals or ClearLegals must not be read afterwards.
  std::vector<LegalLine*> LegalList() {
    std::vector<LegalLine*> lines;
    LegalLines& list = world->GetLegalLines();
    for (auto* l = static_cast<LegalLine*>(list.GetFirst()); l; l = static_cast<LegalLine*>(list.GetNext()))
      lines.push_back(l);
    return lines;
  }

  COrvaneFont* font_ = nullptr;  // the world's
};

// The declared length and count are written as given, whatever the text and offsets really hold,
// which is how the damaged files are made. Offsets count characters from the start of the text: in
// "one", "two", "three", each with its end mark, the entries start at 0, 4 and 8.
Bytes Raw(BYTE characterSize, const std::u16string& text, BYTE width, const std::vector<uint32_t>& offsets,
          uint32_t declaredLength, uint32_t declaredCount) {
  return BuildRawStringFile(characterSize, text, width, offsets, declaredLength, declaredCount);
}

}  // namespace

TEST_F(Pages, APageTextJoinsItsEntriesByLineFeeds) {
  // The limit counts the end mark: 4,095 letters and the mark declare 4,096 and are accepted, one
  // letter more declares 4,097 and is refused.
  const std::u16string big(4095, u'a');
  const std::u16string tooBig(4096, u'b');
  // Entries are joined by a line feed with none after the last, and a bar inside an entry becomes
  // a line feed too, so three entries here give four lines.
  Make({{"one", BuildStringFile({u"Line one", u"Line|two", u"Last"}, 2)},
        {"empty", Raw(2, u"", 2, {}, 0, 0)},
        {"full", Raw(2, big + u'\0', 2, {0}, 4096, 1)},
        {"over", Raw(2, tooBig + u'\0', 2, {0}, 4097, 1)},
        {"width", BuildStringFile({u"Narrow"}, 1)},
        {"size", Raw(1, u"ab", 2, {0}, 2, 1)},
        {"short", Raw(2, u"abc", 2, {0}, 100, 1)}});
  std::u16string text;
  EXPECT_EQ(ReadCredits("one", &text), RESULT_OK);
  EXPECT_EQ(text, u"Line one\nLine\ntwo\nLast");
  EXPECT_EQ(ReadCredits("empty", &text), RESULT_OK) << "n = 0 is an empty text";
  EXPECT_EQ(text, u"");
  EXPECT_EQ(ReadCredits("full", &text), RESULT_OK) << "n = 4,096 is read whole and ended";
  EXPECT_EQ(text, big);
  EXPECT_EQ(ReadCredits("over", &text), RESULT_FAIL);
  EXPECT_EQ(text, u"");
  // This differs from the legal page, where Load_Legals refuses a file with an index width of 1.
  EXPECT_EQ(ReadCredits("width", &text), RESULT_OK) << "another index width reads no text";
  EXPECT_EQ(text, u"");
  EXPECT_EQ(ReadCredits("size", &text), RESULT_FAIL);
  EXPECT_EQ(ReadCredits("short", &text), RESULT_FAIL);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(ReadCredits("missing", &text), RESULT_FAIL);
}

TEST_F(Pages, TheCreditsTextEndsWithTheGamesLinesAndTheScreenSizes) {
  // The empty last entry gives each file its closing line feed. Without it the next file or the
  // first closing line would run on from the last entry.
  Make({{kCreditsFile, BuildStringFile({u"Main one", u"Main two", u""}, 2)},
        {kExtraFile, BuildStringFile({u"Extra", u""}, 2)}},
       false, "[LOGOS_CREDITS]\nEXTRA_CREDITS_NAME_WIN32 = partners\n");
  // Cleared first, so that finding it set afterwards shows the load did it.
  world->m_creditsRestart = false;
  ASSERT_EQ(world->LoadCredits(0), RESULT_OK);
  // The closing lines come in the order game string 1, common string 0, game string 0, then the
  // screen sizes.
  EXPECT_EQ(TextOf(world->GetCreditsText()),
            u"Main one\nMain two\nExtra\nGame one\nCommon\nGame zero\n1024x768 (1024x768)\n");
  EXPECT_TRUE(world->m_creditsRestart);
  EXPECT_FLOAT_EQ(world->m_creditsScroll, 768.0f) << "just below the screen";
  // Without its file a language has no credits; English has no extra file named by a setting.
  EXPECT_EQ(world->LoadCredits(1), RESULT_FAIL);
}

TEST_F(Pages, MissingGameStringsAreNamedAndALongTextIsCutToFit) {
  // 4,090 letters and the line feed before the empty entry take 4,091 characters, which leaves
  // room for five more. With a single game string, string 1 is the missing one, and its
  // placeholder is the first closing line.
  Make({{kCreditsFile, BuildStringFile({std::u16string(4090, u'c'), u""}, 2)}}, false, "", {u"Only"});
  ASSERT_EQ(world->LoadCredits(0), RESULT_OK);
  const std::u16string text = TextOf(world->GetCreditsText());
  EXPECT_EQ(text.size(), kPageTextLength);
  EXPECT_EQ(text.substr(4091), u"MISSI") << "the first closing line, cut";
  Make({{kCreditsFile, BuildStringFile({u"x", u""}, 2)}}, false, "", {u"Only"});
  ASSERT_EQ(world->LoadCredits(0), RESULT_OK);
  EXPECT_EQ(TextOf(world->GetCreditsText()),
            u"x\nMISSING GAME STRING !!!\nCommon\nOnly\n1024x768 (1024x768)\n");
}

TEST_F(Pages, TheCreditsAreWrappedToTheScreenLessThePopupBorder) {
  std::u16string words;
  // 60 words of five characters make 300 characters without a line feed, so a break inside them
  // can come only from the wrapping.
  for (int i = 0; i < 60; ++i) words += u"word ";
  Make({{kCreditsFile, BuildStringFile({words, u""}, 2)}}, true);
  ASSERT_EQ(world->LoadCredits(0), RESULT_OK);
  const float* size = state->legalTextSize;
  const float width = 1024.0f - float(world->GetPopupBorder());
  const std::vector<std::u16string> lines = Lines(TextOf(world->GetCreditsText()));
  ASSERT_GT(lines.size(), 3u);
  for (const std::u16string& line : lines) EXPECT_LE(font_->Measure(line.c_str(), size[0], size[1]).x, width);
  // The stored size must be that of the text after wrapping, since wrapping makes it narrower and
  // taller.
  const Vector3 measured = font_->Measure(world->GetCreditsText(), size[0], size[1]);
  EXPECT_FLOAT_EQ(world->GetCreditsTextSize()[0], measured.x);
  EXPECT_FLOAT_EQ(world->GetCreditsTextSize()[1], measured.y);
}

TEST_F(Pages, LegalLinesAndTheirLinks) {
  // Only a symbol at the very start makes a link, so "no@link" stays plain. A bar breaks a line
  // within its entry and adds no entry, so five entries give five lines.
  Make({{kLegalsFile, BuildStringFile({u"@https://example.org/legal", u"(c) Demo", u"Plain|with a break",
                                       u"https://example.org", u"no@link"},
                                      2)}},
       true);
  // A scroll left over from another page, which the load has to put back to 0.
  world->m_creditsScroll = -40.0f;
  ASSERT_EQ(world->Load_Legals(0), RESULT_OK);
  const std::vector<LegalLine*> lines = LegalList();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]->link, 1);
  EXPECT_EQ(TextOf(lines[0]->text), u"https://example.org/legal") << "shown without the link symbol";
  EXPECT_EQ(TextOf(lines[0]->address), u"https://example.org/legal");
  EXPECT_EQ(TextOf(lines[2]->text), u"Plain\nwith a break");
  EXPECT_EQ(lines[3]->link, 0) << "an address without the symbol is a plain line";
  EXPECT_EQ(TextOf(lines[3]->address), u"");
  EXPECT_EQ(lines[4]->link, 0);
  // The page is as wide as its widest line and as high as all its lines together.
  float widest = 0.0f, height = 0.0f;
  for (const LegalLine* l : lines) {
    widest = std::max(widest, l->width);
    height += l->height;
  }
  EXPECT_FLOAT_EQ(world->GetCreditsTextSize()[0], widest);
  EXPECT_FLOAT_EQ(world->GetCreditsTextSize()[1], height);
  // The entry with the break takes two rows, the other one.
  EXPECT_FLOAT_EQ(lines[2]->height, 2.0f * lines[1]->height);
  EXPECT_EQ(world->m_creditsScroll, 0.0f);
  // A new load replaces the lines.
  ASSERT_EQ(world->Load_Legals(0), RESULT_OK);
  EXPECT_EQ(LegalList().size(), 5u);
  world->ClearLegals();
  EXPECT_TRUE(LegalList().empty());
}

TEST_F(Pages, ALegalFileIsCheckedBeforeItIsTrusted) {
  // 14 characters with the three end marks, so an offset of 14 or more lies outside. In the first
  // case 999 is passed over and the entries at 0 and 8 still load, giving two lines.
  const std::u16string text = std::u16string(u"one") + u'\0' + u"two" + u'\0' + u"three" + u'\0';
  struct Case {
    const char* name;
    Bytes file;
    HRESULT result;
    size_t lines;
  };
  const std::vector<Case> cases = {
      {"an offset not below n names no entry", Raw(2, text, 2, {0, 999, 8}, uint32_t(text.size()), 3),
       RESULT_OK, 2},
      {"an offset inside an entry starts there", Raw(2, text, 2, {1}, uint32_t(text.size()), 1), RESULT_OK,
       1},
      {"a count the bytes cannot hold", Raw(2, text, 2, {0}, uint32_t(text.size()), 1000000000), RESULT_FAIL,
       0},
      {"a text longer than the file", Raw(2, text, 2, {0}, 1000000, 1), RESULT_FAIL, 0},
      {"an index width of 1", Raw(2, text, 1, {0}, uint32_t(text.size()), 1), RESULT_FAIL, 0},
      {"a character size of 1", Raw(1, text, 2, {0}, uint32_t(text.size()), 1), RESULT_FAIL, 0},
      {"no entries", Raw(2, text, 2, {}, uint32_t(text.size()), 0), RESULT_OK, 0},
      {"a text without its end", Raw(2, u"open", 2, {0}, 4, 1), RESULT_OK, 1},
  };
  for (const Case& c : cases) {
    // Each case gets a new world, so the lines counted come from this load alone and not from the
    // case before.
    Make({{kLegalsFile, c.file}});
    EXPECT_EQ(world->Load_Legals(0), c.result) << c.name;
    EXPECT_EQ(LegalList().size(), c.lines) << c.name;
  }
  Make({{kLegalsFile, cases[1].file}});
  ASSERT_EQ(world->Load_Legals(0), RESULT_OK);
  EXPECT_EQ(TextOf(LegalList()[0]->text), u"ne");
  Make({});
  EXPECT_EQ(world->Load_Legals(0), RESULT_FAIL) << "missing";
}

TEST_F(Pages, InTheIndexedFormALinkOpensItsAddressInCharacters) {
  // Font codes 0x100 above the characters they show.
  std::vector<uint16_t> table(128);
  // For example "h", 0x68, becomes 0x168. Control characters keep their values, so a line feed is
  // the same in both forms.
  for (uint16_t c = 0; c < 128; ++c) table[c] = c >= 32 ? uint16_t(c + 0x100) : c;
  auto coded = [&](const std::u16string& plain) {
    std::u16string out;
    for (char16_t c : plain) out += char16_t(table[c]);
    return out;
  };
  Make({{"strings/_symbols.utf8.indexed.ucs2.raw", BuildSymbolFile(table)},
        {"strings/_strings.en.copyrights.utf8.indexed.ucs2.raw",
         BuildStringFile({coded(u"@https://example.org/a"), coded(u"A|B")}, 2)}});
  world->m_fontType = kFontTypeIndexed;
  CStringsManager* strings = world->GetStringsManager();
  // The symbol table is what ties font codes to characters, so it is read before the legal lines
  // whose address needs it.
  ASSERT_EQ(strings->OnRawSymbols(kFontTypeIndexed, kStringsFolder), RESULT_OK);
  ASSERT_EQ(world->Load_Legals(0), RESULT_OK);
  const std::vector<LegalLine*> lines = LegalList();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->link, 1);
  // The shown text stays in font codes for drawing, while the address is turned back into
  // characters. The link symbol is recognised although it is stored as 0x140.
  EXPECT_EQ(TextOf(lines[0]->text), coded(u"https://example.org/a"));
  EXPECT_EQ(TextOf(lines[0]->address), u"https://example.org/a");
  // The bar is stored as 0x17C, yet it still becomes a plain line feed.
  EXPECT_EQ(TextOf(lines[1]->text), coded(u"A") + u"\n" + coded(u"B"));
}

TEST_F(Pages, TheCreditsLoopWithoutEnd) {
  Make({});
  world->m_screenState = ScreenState::kCredits;
  world->m_creditsTextSize[1] = 2000.0f;  // L = 384 + 2,000
  world->m_creditsRestart = false;
  // With no time passing the text does not rise by itself, so a change in the scroll comes from
  // the loop alone.
  wd->frameFactor = 0.0;
  struct Case {
    float from, to;
  };
  // The scroll runs from -2,384 to 2,384, and a step beyond either end moves it by 4,768: -2,385 +
  // 4,768 = 2,383. The ends themselves stay put. The last case starts at -16,689 and needs four
  // such moves, all within one update.
  for (const Case& c : {Case{-2385.0f, 2383.0f}, Case{2385.0f, -2383.0f}, Case{-2384.0f, -2384.0f},
                        Case{100.0f, 100.0f}, Case{-2385.0f - 4768.0f * 3.0f, 2383.0f}}) {
    world->m_creditsScroll = c.from;
    world->UpdateTextPages(world->GetScreenState());
    EXPECT_FLOAT_EQ(world->m_creditsScroll, c.to) << c.from;
  }
  // At this size a float cannot show a change of 4,768, so taking off one loop length at a time
  // would never finish.
  world->m_creditsScroll = 1e30f;
  world->UpdateTextPages(world->GetScreenState());
  EXPECT_LE(std::fabs(world->m_creditsScroll), 2384.0f) << "far away comes back at once";
  // They rise by 2 units a tick.
  wd->frameFactor = 1.5;
  world->m_creditsScroll = 0.0f;
  world->UpdateTextPages(world->GetScreenState());
  EXPECT_FLOAT_EQ(world->m_creditsScroll, -3.0f);
}

TEST_F(Pages, BeforeTheCreditsScrolledInOnceTheyCannotBeDraggedBelowTheScreen) {
  Make({});
  world->m_screenState = ScreenState::kCredits;
  // The loop would reach to 384 + 500 = 884, so the 800 set below is inside it, and only the
  // restart clamp can bring it back to 768.
  world->m_creditsTextSize[1] = 500.0f;
  wd->frameFactor = 0.0;
  // A downward throw of the drag.
  creditsDrag->OnPress(0.0f, 0.0f);
  for (int i = 1; i <= 2; ++i) {
    // The fake clock runs at 1,000,000 counts a second, so the moves are 10 ms apart and give the
    // drag a speed.
    Win32TestClock().counter += 10000;
    creditsDrag->OnMove(0.0f, 40.0f * float(i));
  }
  creditsDrag->OnRelease(0.0f, 80.0f);
  ASSERT_GT(Probe(creditsDrag.get()).GetVelocityY(), 0.0f);
  world->m_creditsScroll = 800.0f;
  world->UpdateTextPages(world->GetScreenState());
  EXPECT_FLOAT_EQ(world->m_creditsScroll, 768.0f);
  // The throw is stopped along with the scroll; otherwise it would go on pushing the text down
  // against the clamp.
  EXPECT_EQ(Probe(creditsDrag.get()).GetVelocityY(), 0.0f);
  // Once the text's end is on the screen the loop runs freely.
  world->RenderTextPages(world->GetScreenState());
  EXPECT_TRUE(world->m_creditsRestart);
  world->m_creditsScroll = 100.0f;
  // The text now ends at 100 + 500 = 600, above the screen's lower edge at 768. At 768 it ended
  // far below, so the flag stayed set.
  world->RenderTextPages(world->GetScreenState());
  EXPECT_FALSE(world->m_creditsRestart);
}

TEST_F(Pages, ALegalTextShorterThanThreeQuartersOfTheScreenCannotBeScrolled) {
  Make({});
  world->m_screenState = ScreenState::kLegals;
  struct Case {
    float height, from, to;
  };
  // Three quarters of 768 is 576. A text of 300 is held at 0. One of 1,000 may go up until its end
  // reaches 576, so its lowest scroll is 576 - 1,000 = -424, and it never goes above 0. The -100
  // that stays shows that this page does not rise by itself.
  for (const Case& c :
       {Case{300.0f, -50.0f, 0.0f}, Case{300.0f, 40.0f, 0.0f}, Case{1000.0f, -500.0f, -424.0f},
        Case{1000.0f, -100.0f, -100.0f}, Case{1000.0f, 10.0f, 0.0f}}) {
    world->m_creditsTextSize[1] = c.height;
    world->m_creditsScroll = c.from;
    world->UpdateTextPages(world->GetScreenState());
    EXPECT_FLOAT_EQ(world->m_creditsScroll, c.to) << c.height << " " << c.from;
  }
}

TEST_F(Pages, AClickedLinkOpensItsAddressWhenLinksAreOn) {
  Make({{kLegalsFile, BuildStringFile({u"@https://example.org/legal", u"Plain"}, 2)}}, true);
  ASSERT_EQ(world->Load_Legals(0), RESULT_OK);
  world->m_screenState = ScreenState::kLegals;
  const LegalLine* link = LegalList()[0];
  // The lines start a tenth of the screen's width from the left, and after the load the first one
  // is at the top, so this is the middle of the link.
  wd->pointerPosition[0] = 1024.0f * 0.1f + link->width / 2.0f;
  wd->pointerPosition[1] = link->height / 2.0f;
  state->links = 1;
  DrawFrame();
  EXPECT_EQ(world->CountCalls("OpenUrl"), 0) << "hovered, not released";
  wd->buttonsReleased[0] = 1;
  DrawFrame();
  EXPECT_EQ(world->CountCalls("OpenUrl https://example.org/legal"), 1);
  // The release is still set from the frame before, so the setting alone keeps the link from
  // opening again.
  state->links = 0;
  DrawFrame();
  EXPECT_EQ(world->CountCalls("OpenUrl"), 1);
  // The plain line below it opens nothing.
  state->links = 1;
  // One and a half line heights down is the middle of the second line. Links are on and the button
  // still counts as released, so only the position differs.
  wd->pointerPosition[1] = link->height * 1.5f;
  DrawFrame();
  EXPECT_EQ(world->CountCalls("OpenUrl"), 1);
}

TEST_F(Pages, TheOpeningStatesLoadThePageOrReturnToTheMenu) {
  Make({{kCreditsFile, BuildStringFile({u"Credits", u""}, 2)}});
  world->SetWorldEventCallback(RecordEvent);
  Events().clear();
  world->m_screenState = ScreenState::kOpenCredits;
  world->m_pScreenshot->SetAlpha(0.5f);
  world->PrepareDrawing();
  EXPECT_EQ(world->CountCalls("GoToState"), 0) << "the cross-fade ends first";
  world->m_pScreenshot->SetAlpha(0.0f);
  world->PrepareDrawing();
  // The state change is asked for as deferred, the trailing 1, so it waits as the pending state.
  EXPECT_EQ(world->calls.back(), "GoToState 17 1");
  EXPECT_NE(world->GetCreditsText(), nullptr);

  // An opening runs once for each frame drawn; the fade from the frame's capture has ended.
  world->Render();
  world->m_pScreenshot->SetAlpha(0.0f);
  world->calls.clear();
  // The credits opening left its request pending; it is dropped so that the legal opening starts
  // afresh.
  world->m_pendingState = kNoPendingState;
  world->m_screenState = ScreenState::kOpenLegals;
  world->PrepareDrawing();
  // The page is asked for first and the return second. Both are deferred and there is one pending
  // state, so the later request wins.
  EXPECT_EQ(world->calls, (std::vector<std::string>{"GoToState 19 1", "GoToState 10 1"}))
      << "no legal file in either language";
  // Each opening reports its event, the legal one too although its load failed.
  EXPECT_EQ(Events(), (std::vector<DWORD>{16, 17}));

  world->ReleasePages();
  EXPECT_EQ(world->GetCreditsText(), nullptr);
}
