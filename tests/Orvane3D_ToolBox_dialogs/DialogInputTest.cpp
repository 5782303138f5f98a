/*
 * Feeds single frames of pointer, key or character input to a dialog and checks how it answers.
 * The tests write the input fields of the shared world data (wd) directly, then call the dialog
 * method that reads them. Navigation answers with a button id, a slider with a value and the bars
 * it lights, and the entry line with a result code and two texts, the typed one and the shown one.
 * Records and their starting values are given before BuildDialog, which makes the nodes the tests
 * look up.
 */
#include <string>
#include <vector>

#include "CWorld.h"
#include "TestDialog.h"
#include "win32/Win32.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kGrey = 0xff7f7f7f;

class DialogInput : public Dialogs {
 protected:
  // Key and Click just set fields, so a test with several cases clears in between, or a key from
  // one case would answer in the next.
  void Clear() { t.world->ClearFrameInput(); }
  void Key(WPARAM key) { wd->keysPressed[WorldKeyIndex(key)] = 1; }
  // Press and release are given apart because a button answers only when both fall on it.
  void Click(float pressX, float pressY, float releaseX, float releaseY) {
    wd->pressPosition[0] = pressX;
    wd->pressPosition[1] = pressY;
    wd->pointerPosition[0] = releaseX;
    wd->pointerPosition[1] = releaseY;
    wd->buttonsReleased[0] = 1;
  }
  // One frame of typing a character into the entry.
  HRESULT Type(WCHAR c, BYTE maximum = 12) {
    // The character stands for this one call; putting it back to 0 lets a later direct EditText
    // see a frame without typing.
    wd->lastCharacter = c;
    HRESULT r = d.EditText(maximum, d.allowed.c_str());
    wd->lastCharacter = 0;
    return r;
  }
  // The entry text holds what was typed, without cursor or line breaks; ShownEntry reads the
  // label, which has both.
  std::u16string Entry() const { return d.GetEntryText(); }
  std::u16string ShownEntry() const { return Shown(d.GetEntryContainer()); }

  // A dialog whose record 5 is the entry line.
  void BuildEntry(const std::u16string& value, INT kind = kMenuText) {
    d.entryId = 5;
    // The starting text comes from entryValue, so record 5 itself is added with an empty text.
    d.entryValue = value;
    d.Add(5, kind, u"");
    d.Add(2, kMenuButton, u"OK");
    ASSERT_EQ(d.BuildDialog(10), RESULT_OK);
    ASSERT_NE(d.GetEntryContainer(), nullptr);
  }
};

// ---- navigation ----

TEST_F(DialogInput, KeysGoFirstThenTheNavigationButtonUnderPressAndRelease) {
  d.ShowButtons(true, true, true, false);
  // Shown buttons move to their places here; before it a click at (200, 700) would have nothing to
  // meet.
  d.UpdateButtons();
  // Navigation records at x = 100, 200, ... for 999, 998, 997, 996, 995; 998 sits at (200, 700).
  struct Case {
    const char* what;
    WPARAM key;
    float pressX, releaseX;
    bool released;
    INT answer;
  };
  // A key wins over a click: backspace with a release on 998 still answers 995. At x = 250 the
  // pointer is 50 units from both neighbours, outside their hit areas.
  const Case cases[] = {
      {"nothing", 0, 0, 0, false, kNoButtonPressed},
      {"backspace", VK_BACK, 0, 0, false, 995},
      {"backspace with a release", VK_BACK, 200, 200, true, 995},
      {"space", VK_SPACE, 0, 0, false, 997},
      {"enter", VK_RETURN, 0, 0, false, 997},
      {"release on 998", 0, 205, 195, true, 998},
      {"release on 997", 0, 300, 310, true, 997},
      {"press on 998, release on 997", 0, 200, 300, true, kNoButtonPressed},
      {"press and release beside every button", 0, 250, 250, true, kNoButtonPressed},
      {"press on 998 without a release", 0, 200, 200, false, kNoButtonPressed},
      {"hidden 999", 0, 100, 100, true, kNoButtonPressed},
  };
  for (const Case& c : cases) {
    Clear();
    if (c.key) Key(c.key);
    if (c.released) Click(c.pressX, 700.0f, c.releaseX, 702.0f);
    EXPECT_EQ(d.GetPressedButton(), c.answer) << c.what;
  }
  Clear();
}

TEST_F(DialogInput, ShowButtonsPicksTheNavigationButtonsOfTheDialog) {
  struct Case {
    bool previous, next, cancel, ok;
    std::vector<INT> shown;
  };
  // Next together with cancel shows 998 and 997, while cancel alone shows 999. The lists run in
  // the order of kNavigationIds, from 999 downwards.
  const Case cases[] = {
      {false, false, false, false, {}},
      {true, false, false, false, {995}},
      {false, true, false, false, {997}},
      {false, false, true, false, {999}},
      {false, true, true, false, {998, 997}},
      {false, false, false, true, {998}},
      {true, true, true, true, {998, 997, 995}},
  };
  for (const Case& c : cases) {
    // Starting from no shown button makes the list below the work of this ShowButtons call alone.
    d.HideButtons();
    d.ShowButtons(c.previous, c.next, c.cancel, c.ok);
    std::vector<INT> shown;
    for (int k = 0; k < kNavigationCount; ++k) {
      if (d.GetNavigationButton(k)->object->IsVisible()) shown.push_back(kNavigationIds[k]);
    }
    EXPECT_EQ(shown, c.shown) << c.previous << c.next << c.cancel << c.ok;
  }
  r->ClearCalls();
  d.RenderButtons();
  // The last case left 998, 997 and 995 visible, so three draws mean that hidden buttons are
  // skipped.
  EXPECT_EQ(r->CountCalls("DrawPrimitives"), 3);
}

// ---- sliders ----

class SliderInput : public DialogInput {
 protected:
  void SetUp() override {
    DialogInput::SetUp();
    d.Add(40, kMenuSlider, u"Music");
    d.sliderValues[40] = 0.5f;
    ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
    row = Node(40);
    ASSERT_NE(row, nullptr);
    // Bars stand from x + 25 - 64 to x + 25 + 96 around the row; 2 tick half widths more each side.
    left = Position(row).x + 25.0f - 64.0f - 8.0f;
    // The track is 176 units wide, from 8 before the first bar's centre to 8 past the last, so an
    // eleventh of it is the 16 units from bar to bar.
    right = Position(row).x + 25.0f + 96.0f + 8.0f;
  }
  // The bars of record 40 have the ids 41000 to 41010, and white marks a lit one.
  std::vector<INT> Lit() {
    std::vector<INT> lit;
    for (int j = 0; j <= 10; ++j) {
      if (Node(DWORD(41000 + j))->GetColor() == kWhite) lit.push_back(j);
    }
    return lit;
  }
  // Takes a fraction of the track, 0 at its left end and 1 at its right; values outside that range
  // put the pointer beyond the ends.
  float DragTo(float fraction) {
    wd->pointerPosition[0] = left + fraction * (right - left);
    return d.SliderFromPointer(row);
  }

  C3DContainer* row = nullptr;
  float left = 0.0f;
  float right = 0.0f;
};

TEST_F(SliderInput, AHalfValueLightsBarsZeroToFive) {
  EXPECT_EQ(Lit(), (std::vector<INT>{0, 1, 2, 3, 4, 5}));
}

TEST_F(SliderInput, ADragGivesTheValueOfItsElevenths) {
  EXPECT_FLOAT_EQ(DragTo(0.05f), 0.0f);
  EXPECT_EQ(Lit(), (std::vector<INT>{0}));
  // 3.5 elevenths is the middle of the fourth eleventh, index 3, which gives 0.3. In the same way
  // 0.999 * 11 = 10.989 falls in index 10 and gives 1.
  EXPECT_NEAR(DragTo(3.5f / 11.0f), 0.3f, 1e-6f);
  EXPECT_EQ(Lit(), (std::vector<INT>{0, 1, 2, 3}));
  EXPECT_FLOAT_EQ(DragTo(0.999f), 1.0f);
  EXPECT_EQ(Lit().size(), 11u);
  // Past either end the value only clamps.
  EXPECT_FLOAT_EQ(DragTo(25.0f), 1.0f);
  // A position this far out fits no integer type, so the clamp has to hold for the float itself.
  EXPECT_FLOAT_EQ(DragTo(-1e30f), 0.0f);
  EXPECT_EQ(Lit(), (std::vector<INT>{0}));
  EXPECT_FLOAT_EQ(d.SliderFromPointer(nullptr), 0.0f);
}

TEST_F(SliderInput, SetSliderValueClampsAndLightsTenths) {
  EXPECT_FLOAT_EQ(d.SetSliderValue(row, 0.3f), 0.3f);
  EXPECT_EQ(Lit(), (std::vector<INT>{0, 1, 2, 3}));
  // Unlike a drag, a set value is not rounded to tenths: 0.05 comes back as it is, yet 0.05 * 10 =
  // 0.5 reaches no further than bar 0.
  EXPECT_FLOAT_EQ(d.SetSliderValue(row, 0.05f), 0.05f);
  EXPECT_EQ(Lit(), (std::vector<INT>{0}));
  EXPECT_FLOAT_EQ(d.SetSliderValue(row, 7.0f), 1.0f);
  EXPECT_EQ(Lit().size(), 11u);
  EXPECT_FLOAT_EQ(d.SetSliderValue(row, -2.0f), 0.0f);
  EXPECT_EQ(Lit(), (std::vector<INT>{0}));
}

// ---- the entry line ----

TEST_F(DialogInput, TheEntryShowsItsValueWithTheCursor) {
  BuildEntry(u"ab");
  EXPECT_EQ(Entry(), u"ab");
  EXPECT_EQ(ShownEntry(), u"ab_");
  // The measure pass saw the placeholder of the widest allowed character.
  EXPECT_FLOAT_EQ(d.ItemFrame()->GetWidth(), 4 * 10.0f + 20.0f);
}

// RESULT_FAIL means that the entry is not finished, even when the character was taken. RESULT_OK
// comes for codes 13 and 10, which end the input.
TEST_F(DialogInput, TypingTakesOnlyAllowedCharactersUpToTheMaximum) {
  BuildEntry(u"");
  EXPECT_EQ(Type(u'a'), RESULT_FAIL);
  EXPECT_EQ(Type(u'z'), RESULT_FAIL);
  EXPECT_EQ(Type(u'c'), RESULT_FAIL);
  EXPECT_EQ(Entry(), u"ac");
  EXPECT_EQ(ShownEntry(), u"ac_");
  // Two characters and ten more reach the default maximum of 12.
  for (int i = 0; i < 10; ++i) Type(u'b');
  EXPECT_EQ(Entry().size(), 12u);
  // The thirteenth character is refused.
  Type(u'a');
  EXPECT_EQ(Entry(), u"acbbbbbbbbbb");
  EXPECT_EQ(ShownEntry(), u"acbbbbbbbbbb_");
  // Nothing typed this frame.
  EXPECT_EQ(d.EditText(12, u"abc"), RESULT_FAIL);
  EXPECT_EQ(Type(13), RESULT_OK);
  EXPECT_EQ(Type(10), RESULT_OK);
}

TEST_F(DialogInput, BackspaceAndDeleteTakeTheLastCharacter) {
  BuildEntry(u"ab");
  EXPECT_EQ(Type(8), RESULT_FAIL);
  EXPECT_EQ(Entry(), u"a");
  EXPECT_EQ(Type(127), RESULT_FAIL);
  EXPECT_EQ(Entry(), u"");
  EXPECT_EQ(ShownEntry(), u"_");
  // On an empty text nothing changes.
  EXPECT_EQ(Type(8), RESULT_FAIL);
  EXPECT_EQ(Entry(), u"");
  EXPECT_EQ(ShownEntry(), u"_");
}

TEST_F(DialogInput, AnEmptyAllowedListRefusesTypingButNotEditing) {
  BuildEntry(u"ab");
  // The list is handed over with each EditText call, so the change works without building again.
  d.allowed = u"";
  EXPECT_EQ(Type(u'a'), RESULT_FAIL);
  EXPECT_EQ(Entry(), u"ab");
  EXPECT_EQ(Type(8), RESULT_FAIL);
  EXPECT_EQ(Entry(), u"a");
  EXPECT_EQ(Type(13), RESULT_OK);
  // Set by hand because Type passes d.allowed, which can never give a null pointer.
  wd->lastCharacter = u'a';
  EXPECT_EQ(d.EditText(12, nullptr), RESULT_FAIL);
  EXPECT_EQ(Entry(), u"a");
}

TEST_F(DialogInput, WithoutAnEntryNothingIsEdited) {
  d.Add(2, kMenuButton, u"OK");
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  EXPECT_EQ(d.GetEntryContainer(), nullptr);
  EXPECT_EQ(Type(u'a'), RESULT_FAIL);
  // Even enter fails here, so a dialog without an entry never reports a finished one.
  EXPECT_EQ(Type(13), RESULT_FAIL);
}

TEST_F(DialogInput, TheBufferEndHoldsWhateverTheMaximumAndTheValue) {
  // A value longer than the buffer is cut to it; typing at the largest maximum stops at 255.
  d.allowed = u"ab";
  BuildEntry(std::u16string(400, u'a'));
  EXPECT_EQ(Entry().size(), kMenuTextLength - 1);
  EXPECT_EQ(Type(u'b', 255), RESULT_FAIL);
  EXPECT_EQ(Entry().size(), kMenuTextLength - 1);
  for (int i = 0; i < 10; ++i) Type(8);
  for (int i = 0; i < 300; ++i) Type(u'b', 255);
  // The cut value had 259 characters, more than the typing maximum of 255, so the first b was
  // refused. Ten backspaces leave 249, and six b then reach 255.
  EXPECT_EQ(Entry(), std::u16string(249, u'a') + std::u16string(6, u'b'));
  EXPECT_EQ(ShownEntry(), Entry() + u"_");

  d.entryValue = u"";
  ASSERT_EQ(d.BuildDialog(10), RESULT_OK);
  for (int i = 0; i < 300; ++i) Type(u'a', 255);
  EXPECT_EQ(Entry().size(), 255u);
}

TEST_F(DialogInput, AWrappedEntryWrapsWhatIsShownAndKeepsWhatWasTyped) {
  d.allowed = u"ab ";
  d.wrapWidths[5] = 50;
  BuildEntry(u"", kMenuParagraph);
  // The entry's container carries the wrap width: 50 units, or five glyphs of 10.
  EXPECT_EQ(d.GetEntryContainer()->GetValue(), 50);
  for (WCHAR c : std::u16string(u"aaa bbb aa")) Type(c);
  EXPECT_EQ(Entry(), u"aaa bbb aa");
  EXPECT_EQ(ShownEntry(), u"aaa\nbbb\naa_");
  Type(8);
  Type(8);
  EXPECT_EQ(Entry(), u"aaa bbb ");
  // The space at the end stays in the entry but is dropped from the wrapped label before the
  // cursor.
  EXPECT_EQ(ShownEntry(), u"aaa\nbbb_");
  // A word longer than a line, typed to the buffer's end, never outgrows what is shown.
  d.allowed = u"a";
  for (int i = 0; i < 400; ++i) Type(u'a', 255);
  EXPECT_EQ(Entry().size(), 255u);
  EXPECT_LE(ShownEntry().size(), 2 * kMenuTextLength + 1);
  EXPECT_EQ(ShownEntry().back(), u'_');
}

TEST_F(DialogInput, IndexedStringsTakeTypedCharactersThroughTheSymbolTable) {
  d.fontKind = 2;
  d.symbols.resize(256);
  // The table maps codes to themselves except for the two set below, so a changed code in the
  // results must have come through it; the cursor is translated too.
  for (size_t c = 0; c < d.symbols.size(); ++c) d.symbols[c] = WORD(c);
  d.symbols[u'a'] = 0x0141;
  d.symbols[u'_'] = 0x015F;
  BuildEntry(u"");
  EXPECT_EQ(Type(u'a'), RESULT_FAIL);
  EXPECT_EQ(Entry(), std::u16string(1, char16_t(0x0141)));
  EXPECT_EQ(ShownEntry(), (std::u16string{char16_t(0x0141), char16_t(0x015F)}));
}

}  // namespace
