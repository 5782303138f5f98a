// The string-table writer: its text sources and charsets, and the demo's texts written by it and
// read back through the strings manager in both modes.
#include <cstdlib>
#include <filesystem>

#include "CStringsManager.h"
#include "ServicesFixture.h"

namespace {

// A refusal is turned into one marker string so that it cannot be mistaken for an empty source,
// which is valid and gives no strings.
std::vector<std::u16string> Parse(const std::string& text, std::string* error) {
  std::vector<std::u16string> strings;
  if (!ParseStringSource(text, &strings, error)) strings.assign(1, u"<refused>");
  return strings;
}


}  // namespace

TEST(StringsWriter, SourcesGiveOneStringPerIndexedLine) {
  std::string error;
  EXPECT_EQ(Parse("\xEF\xBB\xBF# comment\n\n1 = second\r\n0=first\n2 =\n3 =   \\u0020lead\\n\\tx\\\\ \n", &error),
            (std::vector<std::u16string>{u"first", u"second", u"", u" lead\n\tx\\ "}))
      << error;
  EXPECT_EQ(Parse("0 = caf\xC3\xA9 \xE2\x82\xAC \xC2\xAB\n", &error), (std::vector<std::u16string>{u"caf\u00E9 \u20AC \u00AB"}));
  EXPECT_EQ(Parse("", &error), (std::vector<std::u16string>{}));

  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  const Case refused[] = {
      {"a gap", "0 = a\n2 = c\n", "string 1 is missing"},
      {"twice", "0 = a\n0 = b\n", "line 2: string 0 is given twice"},
      {"no index", "= a\n", "line 1"},
      {"no equals", "0 a\n", "line 1"},
      {"bad escape", "0 = \\q\n", "unknown escape"},
      {"short \\u", "0 = \\u12\n", "four hexadecimal"},
      {"\\u0000", "0 = \\u0000\n", "no character"},
      {"a surrogate", "0 = \\uD800\n", "no character"},
      {"beyond U+FFFF", "0 = \xF0\x9F\x98\x80\n", "UCS-2"},
      {"bad UTF-8", "0 = \xC3\n", "bad UTF-8"},
      {"overlong UTF-8", "0 = \xC0\xAF\n", "bad UTF-8"},
      {"trailing backslash", "0 = a\\\n", "backslash"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Parse(c.text, &error), (std::vector<std::u16string>{u"<refused>"}));
    // Only a fragment of the message is compared, enough to show that the source was refused for
    // the intended reason and not for another one.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(StringsWriter, CharsetsListEachPagesCharacters) {
  std::vector<CharsetPage> pages;
  std::string error;
  // A page line starts with its language mask and then lists ranges, single characters and quoted
  // text; a line starting with + adds to the page before it. The first page gets 0x42 characters
  // from the range, four from the quotes (B, space, C and the escaped quote mark), then U+00E9 and
  // U+20AC.
  ASSERT_TRUE(ParseCharsetText("# pages\n0x1 U+0000-U+0041 \"B C\\\"\" U+00e9\n+ U+20AC\n2 \"\\u0416\"\n", &pages, &error))
      << error;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].languageMask, 1u);
  EXPECT_EQ(pages[0].characters.size(), 0x42u + 4 + 1 + 1);
  EXPECT_EQ(pages[0].characters.substr(0x42), u"B C\"\u00E9\u20AC");
  EXPECT_EQ(pages[1].languageMask, 2u);
  EXPECT_EQ(pages[1].characters, u"\u0416");

  std::vector<uint16_t> table;
  ASSERT_TRUE(BuildSymbolTable(pages, &table, &error)) << error;
  ASSERT_EQ(table.size(), 0x20ADu);
  EXPECT_EQ(table['A'], 'A');
  EXPECT_EQ(table['B'], 0x42);
  // The space is listed twice, at 0x20 by the range and at 0x43 by the quoted text. The earlier
  // position is kept.
  EXPECT_EQ(table[' '], 0x20) << "the first glyph of a character wins";
  EXPECT_EQ(table['C'], 0x44);
  EXPECT_EQ(table[0xE9], 0x46);
  EXPECT_EQ(table[0x20AC], 0x47);
  // The only character of the second page, hence 1 * 256 + 0.
  EXPECT_EQ(table[0x416], 0x100);
  EXPECT_EQ(table[0xE8], 0xFFFF) << "a character of no page";

  std::u16string coded;
  EXPECT_TRUE(EncodeIndexed(u"BA\u0416", table, &coded, &error));
  EXPECT_EQ(coded, u"\x0042\x0041\x0100");
  // One character without a glyph refuses the whole text, and the error names it, so a gap in the
  // charset is reported instead of being written as a wrong glyph.
  EXPECT_FALSE(EncodeIndexed(u"\u00E8", table, &coded, &error));
  EXPECT_NE(error.find("U+00E8"), std::string::npos) << error;

  // The fourth entry is too long because a page has room for 256 glyphs: glyph 256 of one page
  // would have the same code as glyph 0 of the next.
  const char* refused[] = {
      "x1 U+0000\n",                       // no mask
      "1 U+0000 Z\n",                      // not an item
      "1 U+0041-U+0040\n",                 // backward range
      "1 U+0000-U+0101\n",                 // 258 characters
      "+ U+0000\n",                        // nothing to continue
      "1 \"open\n",                        // unterminated quote
  };
  for (const char* text : refused) EXPECT_FALSE(ParseCharsetText(text, &pages, &error)) << text;
}

TEST(StringsWriter, SymbolTablesKeepTheTerminatorAndLineEnds) {
  std::string error;
  std::vector<uint16_t> table;
  std::vector<CharsetPage> pages(1);
  pages[0].characters = u"A";
  EXPECT_FALSE(BuildSymbolTable(pages, &table, &error)) << "glyph 0 must be the terminator";
  // Here the line feed would get code 1. It has to keep code 10, so the accepted page below fills
  // positions 1 to 9 first. The explicit length there is needed because the literal starts with a
  // zero.
  pages[0].characters = std::u16string(1, u'\0') + u"\n";
  EXPECT_FALSE(BuildSymbolTable(pages, &table, &error)) << "a line feed off its own code";
  pages[0].characters = std::u16string(u"\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\n", 11);
  EXPECT_TRUE(BuildSymbolTable(pages, &table, &error)) << error;
  EXPECT_FALSE(BuildSymbolTable({}, &table, &error));
  // U+FFFF is refused as a character; the same value in a table stands for "no glyph".
  pages[0].characters = std::u16string(1, u'\0') + u"\uFFFF";
  EXPECT_FALSE(BuildSymbolTable(pages, &table, &error));
}

TEST(StringsWriter, FontFilesGiveTheirPages) {
  Bytes font = {6, 0, 2, 0, 0, 0, 2, 0, 0, 0};
  // Appends a 32-bit number with its low byte first, so 8 becomes 8, 0, 0, 0.
  auto put32 = [&font](uint32_t v) {
    for (int k = 0; k < 4; ++k) font.push_back(uint8_t(v >> (8 * k)));
  };
  put32(1);
  put32(0);
  // The number of characters on this page. Each follows as two bytes, low byte first: 0, 0 is the
  // terminator and 'A', 0 is U+0041. The second page announces one character, and its bytes 0x16,
  // 0x04 give U+0416.
  put32(2);
  font.insert(font.end(), {0, 0, 'A', 0});
  put32(8);
  put32(0);
  put32(1);
  font.insert(font.end(), {0x16, 0x04});
  std::vector<CharsetPage> pages;
  std::string error;
  ASSERT_TRUE(ReadFontPages(font, &pages, &error)) << error;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].characters, std::u16string(u"\0A", 2));
  EXPECT_EQ(pages[1].languageMask, 8u);
  EXPECT_EQ(pages[1].characters, u"\u0416");
  // Cuts the last character in half, so the page announces more bytes than are left and the read
  // must fail.
  font.pop_back();
  EXPECT_FALSE(ReadFontPages(font, &pages, &error));
  font[0] = 5;
  EXPECT_FALSE(ReadFontPages(font, &pages, &error));
}

TEST(StringsWriter, LanguagesShareOneIndexWidth) {
  TempFolder source, output;
  std::string longText(300, 'x');
  // 300 characters and the ending zero put the second string at 301, past the 255 that one byte
  // can hold.
  source.Write("en.txt", "0 = " + longText + "\n1 = end\n");  // the second string starts at 301
  source.Write("en.commons.txt", std::string("0 = a\n"));
  source.Write("fr.txt", std::string("0 = b\n"));
  source.Write("fr.commons.txt", std::string("0 = c\n"));
  std::vector<std::string> written;
  std::string error;
  ASSERT_TRUE(WriteStringTables(source.path(), output.path(), nullptr, &written, &error)) << error;
  EXPECT_EQ(written.size(), 4u) << "plain files only without a charset";
  // The common file's only offset is 0 and would fit one byte, but the manager refuses a pair with
  // different widths, so it takes width 2 from its partner. Byte 5 of the file holds the width.
  // French is small in both files and stays at 1, so the width is shared within a language, not
  // across them.
  EXPECT_EQ(output.Read("_strings.en.commons.utf8.ucs2.raw")[5], 2) << "the width of its language file";
  EXPECT_EQ(output.Read("_strings.fr.commons.utf8.ucs2.raw")[5], 1);

  // One source that cannot be used fails the whole call, even though the four others were accepted
  // just before, and the error names it.
  source.Write("xx.txt", std::string("0 = y\n"));
  EXPECT_FALSE(WriteStringTables(source.path(), output.path(), nullptr, &written, &error));
  EXPECT_NE(error.find("xx"), std::string::npos) << error;
}

// Writes the demo's texts with the writer, packs the results and leaves the loading to the test,
// so writer and manager are checked against each other without files made by hand.
class DemoStrings : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The folder comes from the environment, and a missing variable fails the test instead of
    // skipping it.
    const char* demo = std::getenv("ORVANE_DEMO_STRINGS");
    ASSERT_NE(demo, nullptr);
    Bytes charset;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(std::string(demo) + "/pages.charset", &charset, &error)) << error;
    ASSERT_TRUE(ParseCharsetText(Text(charset), &pages, &error)) << error;
    std::vector<std::string> written;
    // Passing the pages makes the writer produce the indexed files as well as the plain ones.
    // Everything it reports as written goes into the pack under strings/, where the manager looks.
    ASSERT_TRUE(WriteStringTables(demo, output.path(), &pages, &written, &error)) << error;
    std::vector<PackEntry> entries;
    for (const std::string& name : written) {
      Bytes bytes;
      ASSERT_TRUE(ReadWholeFile(output.File(name), &bytes, &error));
      entries.push_back({"strings/" + name, bytes});
    }
    UseMainPack(entries);
    ASSERT_EQ(world.LoadStringsManager(), RESULT_OK);
    strings = world.GetStringsManager();
  }

  TempFolder output;
  std::vector<CharsetPage> pages;
  CStringsManager* strings = nullptr;
};

TEST_F(DemoStrings, EveryLanguageLoadsInBothModes) {
  ASSERT_EQ(strings->OnRawSymbols(0, kStringsFolder), RESULT_OK);
  ASSERT_EQ(strings->ScanLanguages(0, kStringsFolder, 0), RESULT_OK);
  EXPECT_EQ(strings->GetAvailableCount(), 2);
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 1, 0), RESULT_OK);
  // A copy of the plain French strings, needed because the loads below replace the table they came
  // from.
  const std::vector<std::u16string> french = TableStrings(*strings);
  const DWORD gameCount = strings->GetGameStringCount();
  ASSERT_GE(gameCount, 2u) << "string 1 titles the window";
  EXPECT_EQ(std::u16string(strings->GetGameString(1)), u"Murloft \u2013 La lanterne du marais");
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 0, 0), RESULT_OK);
  // Game code refers to strings by number, so a language with fewer or more strings would shift
  // the common ones that follow.
  EXPECT_EQ(strings->GetGameStringCount(), gameCount) << "every language gives the same indices";
  EXPECT_EQ(std::u16string(strings->GetCommonString(1)), u"Fran\u00E7ais");

  // The symbol table must be the indexed one before the comparison, since DecodeSymbols below
  // converts through whichever table is loaded.
  ASSERT_EQ(strings->OnRawSymbols(kIndexedFontType, kStringsFolder), RESULT_OK);
  ASSERT_EQ(strings->OnRawLanguage(kIndexedFontType, kStringsFolder, 1, 0), RESULT_OK);
  std::vector<std::u16string> coded = TableStrings(*strings);
  ASSERT_EQ(coded.size(), french.size());
  for (size_t i = 0; i < coded.size(); ++i) {
    std::u16string decoded = french[i];
    strings->DecodeSymbols(&decoded[0]);
    EXPECT_EQ(coded[i], decoded) << "the indexed file holds the plain one in font codes, string " << i;
    // Converts the loaded string in place, so this has to come after the comparison of its codes.
    // The two checks cover both directions: plain text to font codes, and font codes back to plain
    // text.
    strings->EncodeSymbols(&coded[i][0]);
    EXPECT_EQ(coded[i], french[i]);
  }
}
