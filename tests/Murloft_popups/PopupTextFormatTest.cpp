// The popup's text rules on their own: integers into formats in both string modes, hostile
// formats included, and the tag block that may open a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopupTextFormat.h"

namespace {

// Drives FormatIntegers, FormatCodedIntegers and ReadPageTags directly, without a popup or a
// world, and compares their output with literal strings. Two kinds of coder run through the tests:
// kPlain, which has no table and leaves characters as they are, and one built over a table that
// shifts ASCII by 100. Inputs for the shifted coder are written plainly and passed through Coded,
// and so are the expected results.
const SymbolCoder kPlain(nullptr, 0);

// A symbol table that moves every ASCII character up by 100, as an indexed symbol file might.
std::vector<WORD> ShiftedSymbols() {
  // The index is the plain character and the entry its code: 'A' is 65, so table[65] holds 165.
  std::vector<WORD> table(128);
  for (WORD c = 0; c < 128; ++c) table[c] = WORD(c + 100);
  return table;
}

std::u16string Coded(const std::u16string& plain, const SymbolCoder& coder) {
  std::u16string out;
  for (char16_t c : plain) out += coder.Coded(c);
  return out;
}

std::u16string Plain(const std::u16string& format, std::vector<INT> args, size_t capacity = 4096) {
  // One element more than the capacity passed on, all filled with '#': the last one must still be
  // '#' afterwards, which shows a write one past the end. Callers pass a capacity of at least 1,
  // so that the terminator fits.
  std::vector<WCHAR> out(capacity + 1, u'#');
  const size_t n = FormatIntegers(out.data(), capacity, format.c_str(), args.data(), UINT(args.size()));
  std::u16string s(out.data());
  EXPECT_EQ(n, s.size());
  if (capacity) {
    EXPECT_EQ(out[capacity], u'#') << "written past the capacity";
  }
  return s;
}

struct FormatCase {
  std::u16string format;
  std::vector<INT> args;
  std::u16string expected;
};

TEST(PopupTextFormat, PlainFormatsTakeOnlyIntegersAndNeverReadPastTheArguments) {
  // A conversion that is not taken is copied as it stands and uses up no argument: in "%d %s %d"
  // with {1, 2} the 2 goes to the second %d. Taken conversions with no argument left are copied
  // too.
  const FormatCase cases[] = {
      {u"%d of %d", {3, 7}, u"3 of 7"},
      {u"%02d:%02d", {1, 5}, u"01:05"},
      {u"%i%%", {50}, u"50%"},
      {u"%-4d|%+d|% d", {7, 8, 9}, u"7   |+8| 9"},
      {u"%.3d %u", {5, -1}, u"005 4294967295"},
      {u"%ld and %hd", {12, 13}, u"12 and 13"},
      {u"%d %d %d", {1}, u"1 %d %d"},
      {u"%s %S %x %n %p", {1, 2, 3}, u"%s %S %x %n %p"},
      {u"%d %s %d", {1, 2}, u"1 %s 2"},
      {u"100%", {}, u"100%"},
      {u"%5", {4}, u"%5"},
      {u"%", {4}, u"%"},
      {u"no conversions", {1, 2}, u"no conversions"},
      {u"%99999999999999999999999999d", {1}, u"%99999999999999999999999999d"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(Plain(c.format, c.args), c.expected) << std::string(c.format.begin(), c.format.end());
  EXPECT_EQ(Plain(u"%d%d", {}), u"%d%d");
}

TEST(PopupTextFormat, PlainFormatsAreCutToTheCapacity) {
  EXPECT_EQ(Plain(u"abcdef", {}, 4), u"abc");
  // The capacity counts the terminator: of 5 places "ab" takes two, the terminator one, and two
  // remain for the digits of 12345.
  EXPECT_EQ(Plain(u"ab%d", {12345}, 5), u"ab12");
  EXPECT_EQ(Plain(u"%60000d", {1}, 10).size(), 9u);
  EXPECT_EQ(Plain(u"x", {}, 1), u"");
  EXPECT_EQ(FormatIntegers(nullptr, 8, u"x", nullptr, 0), 0u);
  WCHAR one[1] = {u'#'};
  // With a capacity of 0 not even a terminator may be written, so the '#' has to survive.
  EXPECT_EQ(FormatIntegers(one, 0, u"x", nullptr, 0), 0u);
  EXPECT_EQ(one[0], u'#');
}

TEST(PopupTextFormat, IndexedFormatsPutCodedDigitsAtEachCodedPercent) {
  const std::vector<WORD> table = ShiftedSymbols();
  const SymbolCoder coder(table.data(), DWORD(table.size()));
  WCHAR out[64];
  const INT args[] = {3, 7, -12};

  const std::u16string format = Coded(u"%d of %d", coder);
  FormatCodedIntegers(out, 64, format.c_str(), args, 2, coder);
  EXPECT_EQ(std::u16string(out), Coded(u"3 of 7", coder));

  // A plain '%' is not the coded one; the character after a coded one goes whatever it is.
  const std::u16string mixed = u"%d" + Coded(u"%$ and %x", coder);
  // args + 2 with a count of 1 hands over just the -12, which replaces the coded '%' and the '$'
  // after it.
  FormatCodedIntegers(out, 64, mixed.c_str(), args + 2, 1, coder);
  EXPECT_EQ(std::u16string(out), u"%d" + Coded(u"-12 and %x", coder))
      << "the second one has no argument left";

  // The coded '%' is the last character, so there is nothing after it to take and it is copied,
  // although three arguments are on offer.
  const std::u16string last = Coded(u"at the end %", coder);
  FormatCodedIntegers(out, 64, last.c_str(), args, 3, coder);
  EXPECT_EQ(std::u16string(out), last);

  FormatCodedIntegers(out, 4, format.c_str(), args, 2, coder);
  EXPECT_EQ(std::u16string(out), Coded(u"3 o", coder)) << "cut to the capacity";

  // The plain mode's table is the identity.
  FormatCodedIntegers(out, 64, u"%d/%d", args, 2, kPlain);
  EXPECT_EQ(std::u16string(out), u"3/7");
}

struct TagCase {
  std::u16string page;
  bool hasLabel;
  DWORD label;
  bool hasArrow;
  DWORD arrow;
  std::u16string text;
};

TEST(PopupTextFormat, TagBlocksAreReadInAnyOrderAndBadTagsAreSkipped) {
  // 259 characters is the longest value still read, and its number stops at 0xFFFFFFFF instead of
  // wrapping round. One character more and that tag is skipped, while the A=4 behind it is still
  // read.
  const std::u16string long259(259, u'1');
  const std::u16string long260(260, u'1');
  const TagCase cases[] = {
      {u"\\L=2,A=1\\Hello", true, 2, true, 1, u"Hello"},
      {u"\\L=2\\Hello", true, 2, false, 0, u"Hello"},
      {u"\\A=3,S=x,L=12\\Text", true, 12, true, 3, u"Text"},
      {u"\\S=9\\Text", false, 0, false, 0, u"Text"},
      {u"\\Q=1,L=,A=b\\Text", false, 0, false, 0, u"Text"},
      {u"\\L=1x,A=-2\\Text", false, 0, false, 0, u"Text"},
      {u"\\L=5,L=6\\", true, 6, false, 0, u""},
      {u"\\L=" + long259 + u"\\T", true, 0xFFFFFFFFu, false, 0, u"T"},
      {u"\\L=" + long260 + u",A=4\\T", false, 0, true, 4, u"T"},
      {u"\\\\Text", false, 0, false, 0, u"Text"},
      {u"\\,,,\\Text", false, 0, false, 0, u"Text"},
      {u"\\L=2 never closed", false, 0, false, 0, u"\\L=2 never closed"},
      {u"No block L=2", false, 0, false, 0, u"No block L=2"},
      {u"", false, 0, false, 0, u""},
  };
  for (const TagCase& c : cases) {
    PageTags tags;
    // Set beforehand so that the pages without a label show that ReadPageTags resets the flag
    // itself.
    tags.hasLabel = true;
    const WCHAR* text = ReadPageTags(c.page.c_str(), kPlain, &tags);
    const std::string what(c.page.begin(), c.page.begin() + std::min<size_t>(c.page.size(), 20));
    EXPECT_EQ(tags.hasLabel, c.hasLabel) << what;
    EXPECT_EQ(tags.labelNumber, c.label) << what;
    EXPECT_EQ(tags.hasArrow, c.hasArrow) << what;
    EXPECT_EQ(tags.arrowIndex, c.arrow) << what;
    EXPECT_EQ(std::u16string(text), c.text) << what;
  }
}

TEST(PopupTextFormat, TagsAreComparedInTheirCodedForm) {
  const std::vector<WORD> table = ShiftedSymbols();
  const SymbolCoder coder(table.data(), DWORD(table.size()));
  // Only the tag block is coded; the text behind it is plain and must come back unchanged.
  const std::u16string page = Coded(u"\\A=1,L=2\\", coder) + u"text";
  PageTags tags;
  EXPECT_EQ(std::u16string(ReadPageTags(page.c_str(), coder, &tags)), u"text");
  EXPECT_TRUE(tags.hasLabel);
  EXPECT_EQ(tags.labelNumber, 2u);
  EXPECT_EQ(tags.arrowIndex, 1u);
  // Plain characters are not the coded ones.
  EXPECT_EQ(std::u16string(ReadPageTags(u"\\L=2\\x", coder, &tags)), u"\\L=2\\x");
  // The same tags object still held a label from the first read, so this also checks that an
  // unread block clears it.
  EXPECT_FALSE(tags.hasLabel);
}

}  // namespace
