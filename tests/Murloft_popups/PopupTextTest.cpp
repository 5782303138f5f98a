// The popup texts without labels: the container it draws through, paging forward and back with
// the navigation events, line breaks and the wrap width, both formatting modes and the texts a
// reload falls back on.
#include <string>
#include <vector>

#include "C3DContainerText.h"
#include "CPopupText.h"
#include "CStreamMemory.h"
#include "DrawContainerTextCallback.h"
#include "InterfaceProbe.h"
#include "PopupsFixture.h"
#include "StringsRaw.h"
#include "StringsWriter.h"

namespace {

// Runs CPopupText against a real world on the test renderer: SetText or SetTextFormat stores a
// source, ShowNextPage puts up its first page, and Advance then moves, passes on or closes
// according to the event number. After each step the tests compare the page text, its offset in
// the source and whether another page follows. HotReload, Clear and Unload are checked from the
// same starting point, a popup that has already been through Init.
const float kTextSize[2] = {10.0f, 20.0f};

// A popup without buffers returns null here, which would be undefined behaviour for the string
// constructor.
std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// Page text, where it starts in the source, whether one follows.
struct Page {
  std::u16string text;
  // Counted in characters of the whole source, separators included: in "One#Two#Three" the page
  // "Two" starts at 4.
  INT start;
  bool next;
};

// Each test starts with a loaded world, a recording font, a strings manager and a border of 100,
// all in place before Init is called. The 1024 wide screen less that border leaves 924 for a line.
class Popup : public PopupsTest {
 protected:
  void SetUp() override {
    LoadWorld();
    font = GiveFont();
    GiveStrings();
    world.SetPopupBorder(100);
    popup.reset(new CPopupText(wd));
    ASSERT_EQ(popup->Init(kTextSize), RESULT_OK);
  }
  void TearDown() override {
    // The popup was made with the world's data, so it goes before the base class unloads the
    // world. It is null when SetUp stopped before making it.
    if (popup) popup->Unload();
    popup.reset();
    PopupsTest::TearDown();
  }

  Page Shown() const {
    return Page{Text(popup->GetPageText()), popup->GetCurrentPageOffset(),
                Probe(popup.get()).HasNextPage()};
  }

  // Not owned here: the world has the font and deletes it when it unloads.
  PrintRecordingFont* font = nullptr;
  std::unique_ptr<CPopupText> popup;
};

void ExpectPage(const Page& page, const std::u16string& text, INT start, bool next, const char* what) {
  EXPECT_EQ(page.text, text) << what;
  EXPECT_EQ(page.start, start) << what;
  EXPECT_EQ(page.next, next) << what;
}

TEST_F(Popup, InitMakesTheContainerThatDrawsTheTypedBuffer) {
  C3DContainerText* container = Probe(popup.get()).GetContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(popup->GetState(), PopupState::kShown);
  EXPECT_EQ(Probe(popup.get()).GetPointedLabel(), -1);
  EXPECT_EQ(Probe(popup.get()).GetStringIndex(), -1);
  EXPECT_FLOAT_EQ(popup->GetTextScale()[0], 10.0f);
  EXPECT_FLOAT_EQ(popup->GetTextScale()[1], 20.0f);
  // Two pointers are compared, not two texts: the container reads the popup's own typed buffer, so
  // a change to that buffer is drawn without being handed over again.
  EXPECT_EQ(container->GetText(), popup->GetTypedText()) << "drawn in place";
  EXPECT_TRUE(popup->IsIdle());

  popup->SetText(-1, u"Hello");
  popup->ShowNextPage(false);
  // Drops whatever was printed so far, so the count of one belongs to this Render alone.
  font->printed.clear();
  popup->Render();
  ASSERT_EQ(font->printed.size(), 1u) << "the callback prints through the world's main font";
  EXPECT_EQ(font->printed[0].text, u"Hello");
  EXPECT_EQ(font->printed[0].flags, DWORD(kPopupTextFlags));
  EXPECT_EQ(font->printed[0].color, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(font->printed[0].sx, 10.0f);
  EXPECT_FLOAT_EQ(font->printed[0].sy, 20.0f);

  // Init again makes the buffers and the container afresh.
  EXPECT_EQ(popup->Init(kTextSize), RESULT_OK);
  EXPECT_EQ(Text(popup->GetPageText()), u"");
  EXPECT_EQ(Probe(popup.get()).GetContainer()->GetText(), popup->GetTypedText());
}

TEST_F(Popup, InitReportsWhatItCouldNotHave) {
  CPopupText other(wd);
  // A null text size makes Init fail; the calls that follow must then cope with a popup that was
  // never set up.
  EXPECT_EQ(other.Init(nullptr), RESULT_FAIL);
  // Without buffers nothing is kept and nothing breaks.
  other.SetText(3, u"Text");
  EXPECT_TRUE(other.ShowNextPage(false));
  EXPECT_EQ(other.Advance(997, 0.0f, true), kPopupClosedAtEnd);
  other.Render();
  EXPECT_EQ(other.Unload(), RESULT_OK);
}

TEST_F(Popup, PagesAreWalkedForwardAndBack) {
  // The offsets checked below follow from this text: the separators are at 3 and 7, so the pages
  // start at 0, 4 and 8.
  popup->SetText(7, u"One#Two#Three");
  EXPECT_EQ(Probe(popup.get()).GetStringIndex(), 7);
  EXPECT_EQ(popup->GetCurrentPageOffset(), -1) << "nothing is shown before ShowNextPage";
  EXPECT_TRUE(popup->ShowNextPage(false)) << "nothing was on display";
  ExpectPage(Shown(), u"One", 0, true, "first");
  EXPECT_EQ(Text(popup->GetTypedText()), u"One") << "a page without a bubble is shown whole";
  EXPECT_FALSE(popup->HasPreviousPage());

  // 997 and 996 both go forward and 995 goes back. The result tells the caller whether the event
  // was used, came back unchanged, or closed the popup.
  EXPECT_EQ(popup->Advance(997, 0.0f, true), kPopupEventUsed);
  ExpectPage(Shown(), u"Two", 4, true, "second");
  EXPECT_TRUE(popup->HasPreviousPage());
  EXPECT_EQ(popup->Advance(996, 0.0f, true), kPopupEventUsed);
  ExpectPage(Shown(), u"Three", 8, false, "third");

  EXPECT_EQ(popup->Advance(995, 0.0f, true), kPopupEventUsed);
  ExpectPage(Shown(), u"Two", 4, true, "back to the second");
  EXPECT_EQ(popup->Advance(995, 0.0f, true), kPopupEventUsed);
  ExpectPage(Shown(), u"One", 0, true, "back to the first");
  // There is no page to go back to, so the event number itself is returned and the page stays.
  EXPECT_EQ(popup->Advance(995, 0.0f, true), 995) << "on the first page";
  ExpectPage(Shown(), u"One", 0, true, "the first again");

  EXPECT_FALSE(popup->ShowNextPage(false)) << "a page was on display";
  ExpectPage(Shown(), u"Two", 4, true, "the second again");
  EXPECT_EQ(popup->Advance(997, 0.0f, true), kPopupEventUsed);
  EXPECT_EQ(popup->Advance(997, 0.0f, true), kPopupClosedAtEnd);
  EXPECT_TRUE(popup->IsIdle());
  EXPECT_EQ(Probe(popup.get()).GetStringIndex(), -1);
  EXPECT_FALSE(popup->HasPreviousPage());
  // The seven Advance calls above, counting the one returned unused and the one that closed the
  // popup; the direct ShowNextPage calls do not click.
  EXPECT_EQ(world.clicks, 7) << "every navigation event clicks";
  EXPECT_TRUE(popup->ShowNextPage(false)) << "no next page";
}

TEST_F(Popup, OtherEventsPassAndCloseEventsClear) {
  popup->SetText(-1, u"Only page");
  popup->ShowNextPage(false);
  EXPECT_EQ(popup->Advance(5, 0.0f, true), 5);
  EXPECT_EQ(popup->Advance(42, 0.0f, true), 42);
  EXPECT_EQ(world.clicks, 0);
  EXPECT_EQ(Text(popup->GetPageText()), u"Only page");
  for (INT close : {998, 999}) {
    // Page B is still to come, so the result must be kPopupClosed and not kPopupClosedAtEnd.
    popup->SetText(-1, u"A#B");
    popup->ShowNextPage(false);
    EXPECT_EQ(popup->Advance(close, 0.0f, true), kPopupClosed) << close;
    EXPECT_TRUE(popup->IsIdle()) << close;
  }
  popup->SetText(-1, u"Single");
  popup->ShowNextPage(false);
  EXPECT_EQ(popup->Advance(996, 0.0f, true), kPopupClosedAtEnd) << "a text without '#' is one page";
}

TEST_F(Popup, EmptyPagesAndSeparatorsAtTheEnds) {
  // The separators are at 0 and 7, so the pages start at 0, 1 and 8. The last offset equals the
  // length of the source: an empty page is still shown there before the text ends.
  popup->SetText(-1, u"#Middle#");
  popup->ShowNextPage(false);
  ExpectPage(Shown(), u"", 0, true, "an empty first page");
  popup->Advance(997, 0.0f, true);
  ExpectPage(Shown(), u"Middle", 1, true, "middle");
  popup->Advance(997, 0.0f, true);
  ExpectPage(Shown(), u"", 8, false, "an empty last page");
  EXPECT_EQ(popup->Advance(995, 0.0f, true), kPopupEventUsed);
  ExpectPage(Shown(), u"Middle", 1, true, "back");
  // The page before it ends before the source's second character: the first page is shown again
  // as from the start.
  EXPECT_EQ(popup->Advance(995, 0.0f, true), 995);
  ExpectPage(Shown(), u"", 0, true, "the empty first page again");
}

TEST_F(Popup, ABarBreaksTheLineAndLongTextsWrapToTheScreenLessTheBorder) {
  popup->SetText(-1, u"Hello|World");
  popup->ShowNextPage(false);
  EXPECT_EQ(Text(popup->GetPageText()), u"Hello\nWorld");

  // 924 units of room: 92 characters of 10 at the most on a line.
  std::u16string words;
  // 200 characters in all. Eighteen words with the spaces between them make 89 characters and a
  // nineteenth would make 94, over the 92 that fit, hence the bounds of 85 and 92 below.
  for (int i = 0; i < 40; ++i) words += u"word ";
  popup->SetText(-1, words.c_str());
  popup->ShowNextPage(false);
  const std::u16string page = Text(popup->GetPageText());
  size_t line = 0;
  size_t widest = 0;
  for (char16_t c : page) {
    line = c == u'\n' ? 0 : line + 1;
    widest = std::max(widest, line);
  }
  EXPECT_LE(widest, 92u);
  EXPECT_GE(widest, 85u);

  // A border wider than the screen leaves a width of one: a character to a line.
  world.SetPopupBorder(2000);
  // With room for one character the space turns into a line break and leaves no empty line behind.
  popup->SetText(-1, u"ab cd");
  popup->ShowNextPage(false);
  EXPECT_EQ(Text(popup->GetPageText()), u"a\nb\nc\nd");
}

TEST_F(Popup, TextsAreCutToTheirBuffers) {
  const std::u16string huge(10000, u'x');
  popup->SetText(-1, huge.c_str());
  EXPECT_EQ(Text(popup->GetSourceText()).size(), kPopupBufferLength - 1);
  popup->ShowNextPage(false);
  EXPECT_LT(Text(popup->GetPageText()).size(), kPopupBufferLength);
  std::u16string format;
  // Each "%d" grows from two characters to the five of 12345, 10000 in all, so it is the formatted
  // result that has to be cut.
  for (int i = 0; i < 2000; ++i) format += u"%d";
  std::vector<INT> args(2000, 12345);
  popup->SetTextFormat(-1, format.c_str(), args.data(), UINT(args.size()));
  EXPECT_EQ(Text(popup->GetSourceText()).size(), kPopupBufferLength - 1);
}

TEST_F(Popup, FormatsFollowTheWorldsStringMode) {
  const INT args[] = {3, 7};
  popup->SetTextFormat(12, u"%d of %d, %s", args, 2);
  EXPECT_EQ(Probe(popup.get()).GetStringIndex(), 12);
  EXPECT_EQ(Text(popup->GetSourceText()), u"3 of 7, %s");
  popup->SetTextFormat(12, u"%02d%%", args, 2);
  EXPECT_EQ(Text(popup->GetSourceText()), u"03%");
  EXPECT_EQ(popup->GetNextPageOffset(), 0);

  // The indexed mode takes each '%' and the character after it, whatever it is.
  world.SetFontType(kIndexedFontType);
  popup->SetTextFormat(12, u"%02d%%", args, 2);
  // "%0" becomes 3, "2d" is copied as ordinary text, and "%%" becomes 7.
  EXPECT_EQ(Text(popup->GetSourceText()), u"32d7");
  popup->SetTextFormat(12, u"%d of %d and %d", args, 2);
  EXPECT_EQ(Text(popup->GetSourceText()), u"3 of 7 and %d");
}

TEST_F(Popup, HotReloadTakesTheIndexFromTheTableOrTheStrings) {
  // An index of -1 means the text came from no string table, so there is nothing to look up again
  // and a fixed message is shown instead.
  popup->SetText(-1, u"Given directly");
  popup->HotReload(nullptr);
  EXPECT_EQ(Text(popup->GetPageText()), u"CAN'T HOT RELOAD THIS TEXT !!!");

  popup->SetText(5, u"Before");
  popup->HotReload(nullptr);
  EXPECT_EQ(Text(popup->GetPageText()), u"MISSING STRING !!!") << "the strings have no index 5";
  EXPECT_EQ(Probe(popup.get()).GetStringIndex(), 5);

  const Bytes file = BuildStringFile({u"zero", u"one#two"});
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  StringsRaw table(wd);
  ASSERT_EQ(table.Load(&stream), RESULT_OK);
  popup->SetText(1, u"Before");
  popup->HotReload(&table);
  // HotReload puts up the first page of the new string itself; no ShowNextPage call is needed.
  EXPECT_EQ(Text(popup->GetPageText()), u"one");
  EXPECT_TRUE(Probe(popup.get()).HasNextPage());
  popup->SetText(9, u"Before");
  popup->HotReload(&table);
  EXPECT_EQ(Text(popup->GetPageText()), u"") << "past the table: its empty string";
}

TEST_F(Popup, ClearKeepsTheStateAndUnloadTakesTheContainer) {
  popup->SetText(2, u"A#B");
  popup->ShowNextPage(false);
  popup->Clear();
  EXPECT_TRUE(popup->IsIdle());
  EXPECT_EQ(popup->GetState(), PopupState::kShown);
  EXPECT_EQ(Text(popup->GetTypedText()), u"");
  // TearDown calls Unload on this popup once more, so a second call has to be harmless.
  EXPECT_EQ(popup->Unload(), RESULT_OK);
  EXPECT_EQ(Probe(popup.get()).GetContainer(), nullptr);
  EXPECT_EQ(popup->GetPageText(), nullptr);
}

}  // namespace
