// The strings manager over string files in the world's packs and folder: the merge of a language
// with its common file in both modes, every refusal keeping the table in use, the choice of the
// language, the symbol table and the punctuation.
#include <cstdlib>

#include "CStringsManager.h"
#include "ServicesFixture.h"

namespace {

// Pack entries carry the folder in front of the file name, because the tests ask the manager for
// files under kStringsFolder and a bare name would not be found there.
std::string Entry(const std::string& name) { return "strings/" + name; }

// The worked example: 3 strings whose last starts at 10 and is 4 characters long, and a common
// file whose strings start at 0 and 6.
const std::vector<std::u16string> kLanguage = {u"abc", u"hello", u"wxyz"};
// With their ending zeros the language strings take 4, 6 and 5 characters, 15 in all, so merging
// must move these common starts from 0 and 6 to 15 and 21.
const std::vector<std::u16string> kCommon = {u"commn", u"bye"};

std::vector<std::u16string> Strings(const CStringsManager& m) { return TableStrings(m); }

// LC_ALL for the scope.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* value) { environment_.Set("LC_ALL", value); }

 private:
  ScopedEnvironment environment_;
};

// Gives each test a manager owned by the world. A test installs its packs afterwards and only then
// calls the load functions, so the manager has to find files in packs opened after it was created.
class StringsManagerTest : public ServicesTest {
 protected:
  // The base set-up comes first because the world it prepares is what creates the manager. The
  // ASSERT checks stop a test here, before it can use a null pointer.
  void SetUp() override {
    ServicesTest::SetUp();
    ASSERT_EQ(world.LoadStringsManager(), RESULT_OK);
    strings = world.GetStringsManager();
    ASSERT_NE(strings, nullptr);
  }

  // Language and common files of a language (code) into the entries, in both modes.
  static void AddLanguage(std::vector<PackEntry>* entries, const std::string& code,
                          const std::vector<std::u16string>& own, const std::vector<std::u16string>& common) {
    // For "fr" the plain pass gives _strings.fr.utf8.ucs2.raw and
    // _strings.fr.commons.utf8.ucs2.raw, and the second pass the two .indexed names. Both modes
    // receive the same text, so a test that must tell them apart builds its own entries. Index
    // width 1 is enough for offsets up to 10, and both files of a pair need the same width to be
    // accepted.
    for (const char* mode : {".utf8.ucs2.raw", ".utf8.indexed.ucs2.raw"}) {
      entries->push_back({Entry("_strings." + code + mode), BuildStringFile(own, 1)});
      entries->push_back({Entry("_strings." + code + ".commons" + mode), BuildStringFile(common, 1)});
    }
  }

  // Borrowed from the world, so the fixture does not delete it.
  CStringsManager* strings = nullptr;
};

}  // namespace

TEST_F(StringsManagerTest, MergesTheLanguageWithItsCommonFile) {
  std::vector<PackEntry> entries;
  AddLanguage(&entries, "fr", kLanguage, kCommon);
  UseMainPack(entries);
  // The arguments are the font type (0 reads the plain files), the folder, the language index (1
  // is French) and the flag that asks for the common file alone.
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 1, 0), RESULT_OK);
  EXPECT_EQ(strings->GetLanguage(), 1);
  // The merged table holds the language's own strings at 0 to 2 and the common ones at 3 and 4.
  // Both counts are needed to turn a common index into a table index: common string i is at 3 + i.
  ASSERT_EQ(strings->GetStringCount(), 5u);
  EXPECT_EQ(strings->GetCommonCount(), 2u);
  EXPECT_EQ(strings->GetGameStringCount(), 3u);
  const DWORD* offsets = strings->GetOffsets();
  EXPECT_EQ(std::vector<DWORD>(offsets, offsets + 5), (std::vector<DWORD>{0, 4, 10, 15, 21}));
  EXPECT_EQ(Strings(*strings), (std::vector<std::u16string>{u"abc", u"hello", u"wxyz", u"commn", u"bye"}));
  EXPECT_EQ(std::u16string(strings->GetCommonString(1)), u"bye") << "common string 1 is index 4";
  EXPECT_EQ(std::u16string(strings->GetGameString(2)), u"wxyz");
  // Index 3 exists in the merged table, where it is "commn", but the game accessor stops at its
  // own count instead of running on into the common strings. The other accessors likewise answer
  // null one past their end.
  EXPECT_EQ(strings->GetGameString(3), nullptr);
  EXPECT_EQ(strings->GetCommonString(2), nullptr);
  EXPECT_EQ(strings->GetString(5), nullptr);
}

TEST_F(StringsManagerTest, CommonOffsetsFollowTheLanguageTextWhateverItsOrder) {
  // The last string of the language file is not the last one of its text.
  const std::u16string text(u"late\0first\0", 11);
  // The index is {5, 0} over 11 characters: string 0 is "first" at 5 and string 1 is "late" at 0.
  // The common text must therefore start at 11, the full text length. Working it out from the end
  // of the last indexed string would give 0 + 5 = 5, and common string 0 would read "first".
  std::vector<PackEntry> entries = {
      {Entry("_strings.en.utf8.ucs2.raw"), BuildRawStringFile(2, text, 1, {5, 0}, 11, 2)},
      {Entry("_strings.en.commons.utf8.ucs2.raw"), BuildStringFile(kCommon, 1)},
  };
  UseMainPack(entries);
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 0, 0), RESULT_OK);
  EXPECT_EQ(Strings(*strings), (std::vector<std::u16string>{u"first", u"late", u"commn", u"bye"}));
}

// Each of the four files has a text of its own, so the strings read back show exactly which pair
// was opened. The second load also shows that a successful load replaces the previous table rather
// than adding to it.
TEST_F(StringsManagerTest, TheIndexedModeReadsItsOwnFiles) {
  std::vector<PackEntry> entries = {
      {Entry("_strings.en.utf8.ucs2.raw"), BuildStringFile({u"plain"}, 1)},
      {Entry("_strings.en.commons.utf8.ucs2.raw"), BuildStringFile({u"plain common"}, 1)},
      {Entry("_strings.en.utf8.indexed.ucs2.raw"), BuildStringFile({u"coded"}, 1)},
      {Entry("_strings.en.commons.utf8.indexed.ucs2.raw"), BuildStringFile({u"coded common"}, 1)},
  };
  UseMainPack(entries);
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 0, 0), RESULT_OK);
  EXPECT_EQ(Strings(*strings), (std::vector<std::u16string>{u"plain", u"plain common"}));
  ASSERT_EQ(strings->OnRawLanguage(kIndexedFontType, kStringsFolder, 0, 0), RESULT_OK);
  EXPECT_EQ(Strings(*strings), (std::vector<std::u16string>{u"coded", u"coded common"}));
}

TEST_F(StringsManagerTest, CommonOnlyLoadsTheCommonFileAlone) {
  // No German language file exists here, so the load can succeed only if the last argument, 1,
  // really skips it. Width 2 is accepted because there is no second file for it to agree with.
  std::vector<PackEntry> entries = {{Entry("_strings.de.commons.utf8.ucs2.raw"), BuildStringFile(kCommon, 2)}};
  UseMainPack(entries);
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 3, 1), RESULT_OK);
  EXPECT_EQ(Strings(*strings), kCommon);
  EXPECT_EQ(strings->GetCommonCount(), 2u);
  EXPECT_EQ(strings->GetOffsets()[1], 6u) << "nothing to shift by";
}

// English is loaded first as the table to protect. Each other language then has one defect, and
// after each failed load the strings and the common count must still be the English ones. This
// requires both files to be checked before the table in use is replaced.
TEST_F(StringsManagerTest, EveryRefusalKeepsTheTableInUse) {
  const std::u16string text(u"ab\0cd\0", 6);
  std::vector<PackEntry> entries;
  AddLanguage(&entries, "en", kLanguage, kCommon);
  // fr: no common file. es: no language file. de: widths 1 and 2. it: an offset past the text.
  // jp: a text without its last 0. ch: a short read. ko: character size 1. ru: index width 3.
  entries.push_back({Entry("_strings.fr.utf8.ucs2.raw"), BuildStringFile(kLanguage, 1)});
  entries.push_back({Entry("_strings.es.commons.utf8.ucs2.raw"), BuildStringFile(kCommon, 1)});
  entries.push_back({Entry("_strings.de.utf8.ucs2.raw"), BuildStringFile(kLanguage, 1)});
  entries.push_back({Entry("_strings.de.commons.utf8.ucs2.raw"), BuildStringFile(kCommon, 2)});
  // The text has 6 characters, so valid starts are 0 to 5 and the second offset, 6, is the first
  // one outside it.
  entries.push_back({Entry("_strings.it.utf8.ucs2.raw"), BuildRawStringFile(2, text, 1, {0, 6}, 6, 2)});
  entries.push_back({Entry("_strings.it.commons.utf8.ucs2.raw"), BuildStringFile(kCommon, 1)});
  entries.push_back({Entry("_strings.jp.utf8.ucs2.raw"), BuildStringFile(kLanguage, 1)});
  entries.push_back({Entry("_strings.jp.commons.utf8.ucs2.raw"),
                     BuildRawStringFile(2, std::u16string(u"ab\0cd", 5), 1, {0, 3}, 5, 2)});
  // The header announces two strings but no offsets follow, so the file ends before its index can
  // be read.
  entries.push_back({Entry("_strings.ch.utf8.ucs2.raw"), BuildRawStringFile(2, text, 1, {}, 6, 2)});
  entries.push_back({Entry("_strings.ch.commons.utf8.ucs2.raw"), BuildStringFile(kCommon, 1)});
  entries.push_back({Entry("_strings.ko.utf8.ucs2.raw"), BuildRawStringFile(1, text, 1, {0, 3}, 6, 2)});
  entries.push_back({Entry("_strings.ko.commons.utf8.ucs2.raw"), BuildStringFile(kCommon, 1)});
  entries.push_back({Entry("_strings.ru.utf8.ucs2.raw"), BuildRawStringFile(2, text, 3, {0, 3}, 6, 2)});
  entries.push_back({Entry("_strings.ru.commons.utf8.ucs2.raw"), BuildStringFile(kCommon, 1)});
  UseMainPack(entries);
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 0, 0), RESULT_OK);
  // A copy of the strings, not a view of the manager's table, so it remains a valid reference even
  // if a later load were to alter that table.
  const std::vector<std::u16string> english = Strings(*strings);

  // Indices 1 to 8 are the languages given a defect above. A bad file and a bad index differ in
  // one respect: here the requested language becomes current although its load fails, while an
  // index outside the table leaves the current one alone.
  for (INT language = 1; language <= 8; ++language) {
    SCOPED_TRACE(WideToUtf8(kLanguageTable[language].code));
    EXPECT_EQ(strings->OnRawLanguage(0, kStringsFolder, language, 0), RESULT_FAIL);
    EXPECT_EQ(Strings(*strings), english);
    EXPECT_EQ(strings->GetCommonCount(), 2u);
    EXPECT_EQ(strings->GetLanguage(), language) << "the asked language is current even so";
  }
  for (INT language : {13, 100, -1}) {
    // The loop above leaves language 8 current, so it is set back to 0 to give the check below a
    // known value. 12 is not among the bad indices because it asks for the current language.
    strings->SetLanguage(0);
    EXPECT_EQ(strings->OnRawLanguage(0, kStringsFolder, language, 0), RESULT_FAIL);
    EXPECT_EQ(strings->GetLanguage(), 0) << "a language outside the table changes nothing";
    EXPECT_EQ(Strings(*strings), english);
  }
}

TEST_F(StringsManagerTest, LanguageTwelveKeepsTheCurrentOne) {
  std::vector<PackEntry> entries;
  AddLanguage(&entries, "it", kLanguage, kCommon);
  UseMainPack(entries);
  // Only Italian, index 4, is in the pack, so the load can succeed only if the special index is
  // replaced by the current language before the file names are made.
  strings->SetLanguage(4);
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, kKeepCurrentLanguage, 0), RESULT_OK);
  EXPECT_EQ(strings->GetLanguage(), 4);
  EXPECT_EQ(strings->GetStringCount(), 5u);
}

// French is in both packs with different texts, so the strings read back tell which pack was used.
// English is in the main pack alone and must fail: for string files an open external pack hides
// the main one, with no fallback.
TEST_F(StringsManagerTest, StringFilesAreSoughtInTheExternalPackAloneWhenItIsOpen) {
  std::vector<PackEntry> main;
  AddLanguage(&main, "en", kLanguage, kCommon);
  AddLanguage(&main, "fr", kLanguage, kCommon);
  std::vector<PackEntry> external;
  AddLanguage(&external, "fr", {u"externe"}, {u"commun"});
  external.push_back({Entry(WideToUtf8(kSymbolFileName)), BuildSymbolFile({0, 1, 2})});
  UseMainPack(main);
  UseExternalPack(external);
  EXPECT_EQ(strings->OnRawLanguage(0, kStringsFolder, 0, 0), RESULT_FAIL) << "English is only in the main pack";
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 1, 0), RESULT_OK);
  EXPECT_EQ(Strings(*strings), (std::vector<std::u16string>{u"externe", u"commun"}));
}

TEST_F(StringsManagerTest, TheSymbolFileFallsBackToTheMainPack) {
  std::vector<WORD> table = {0, 0x141, 0x142, 0x20};
  UseMainPack({{Entry(WideToUtf8(kSymbolFileName)), BuildSymbolFile(table)}});
  // The external pack is open but lacks the symbol file. Unlike a string file, the symbol file is
  // then looked for in the main pack.
  UseExternalPack({{"other", BytesOf("x")}});
  ASSERT_EQ(strings->OnRawSymbols(kIndexedFontType, kStringsFolder), RESULT_OK);
  ASSERT_EQ(strings->GetSymbolCount(), 4u);
  EXPECT_EQ(std::vector<WORD>(strings->GetSymbols(), strings->GetSymbols() + 4), table);
}

TEST_F(StringsManagerTest, ARefusedSymbolFileKeepsTheTable) {
  UseMainPack({
      {"a/" + WideToUtf8(kSymbolFileName), BuildRawStringFile(2, u"\x0001\x0002", 1, {}, 2, 0)},  // width 1
      {"b/" + WideToUtf8(kSymbolFileName), BuildRawStringFile(2, u"\x0001", 2, {}, 2, 0)},        // short
      {"c/" + WideToUtf8(kSymbolFileName), BuildRawStringFile(1, u"\x0001\x0002", 2, {}, 2, 0)},  // size 1
  });
  // Font type 0 needs no file: the load succeeds although the pack has no symbol file under this
  // folder, and it installs the identity table. That gives a known symbol count for the refusals
  // below to preserve.
  ASSERT_EQ(strings->OnRawSymbols(0, kStringsFolder), RESULT_OK);
  EXPECT_EQ(strings->GetSymbolCount(), kIdentitySymbolCount);
  // The last folder has no file at all, so a missing file is held to the same rule as a malformed
  // one.
  for (const WCHAR* folder : {u"a/", u"b/", u"c/", u"missing/"}) {
    EXPECT_EQ(strings->OnRawSymbols(kIndexedFontType, folder), RESULT_FAIL) << WideToUtf8(folder);
    EXPECT_EQ(strings->GetSymbolCount(), kIdentitySymbolCount);
  }
}

TEST_F(StringsManagerTest, PlainFilesAreReadUnderTheDataPath) {
  // The source kinds decide the form of the path. With this value the names start with the data
  // path and plain files are opened; with the value set further down they stay relative, as pack
  // entries are named.
  UseSourceKinds(0x04000);
  std::filesystem::create_directories(folder.File("strings"));
  folder.Write("strings/_strings.sv.utf8.ucs2.raw", BuildStringFile({u"Spela"}));
  folder.Write("strings/_strings.sv.commons.utf8.ucs2.raw", BuildStringFile({u"Svenska"}));
  WCHAR path[kWorldPathLength];
  ASSERT_EQ(strings->MakeStringFilePath(0, kStringsFolder, 11, kCommonsPart, path, kWorldPathLength), RESULT_OK);
  EXPECT_EQ(std::u16string(path), dataPath + u"strings/_strings.sv.commons.utf8.ucs2.raw");
  ASSERT_EQ(strings->OnRawLanguage(0, kStringsFolder, 11, 0), RESULT_OK);
  EXPECT_EQ(Strings(*strings), (std::vector<std::u16string>{u"Spela", u"Svenska"}));

  UseSourceKinds(0x02000);
  ASSERT_EQ(strings->MakeStringFilePath(kIndexedFontType, kStringsFolder, 7, u"", path, kWorldPathLength), RESULT_OK);
  EXPECT_EQ(std::u16string(path), u"strings/_strings.ko.utf8.indexed.ucs2.raw") << "pack names are relative";
  // Index 12 means "keep the current one" only to OnRawLanguage. Here it has no code to put in a
  // name, so it is refused. The 300-character folder below must also give a failure rather than a
  // shortened path.
  EXPECT_EQ(strings->MakeStringFilePath(0, kStringsFolder, 12, u"", path, kWorldPathLength), RESULT_FAIL);
  EXPECT_EQ(strings->MakeStringFilePath(0, std::u16string(300, u'x').c_str(), 0, u"", path, kWorldPathLength),
            RESULT_FAIL);
}

// The choice runs in three steps: the current language if available, else the system's, else the
// first available in table order. Availability normally needs both files; with accept set, the
// common file alone is enough, but a language file alone never is.
TEST_F(StringsManagerTest, ScanKeepsTheCurrentLanguageElseTheSystemsElseTheFirst) {
  std::vector<PackEntry> entries;
  AddLanguage(&entries, "fr", kLanguage, kCommon);
  AddLanguage(&entries, "it", kLanguage, kCommon);
  // Spanish has only its common file, German only its language file.
  entries.push_back({Entry("_strings.es.commons.utf8.ucs2.raw"), BuildStringFile(kCommon)});
  entries.push_back({Entry("_strings.de.utf8.ucs2.raw"), BuildStringFile(kLanguage)});
  UseMainPack(entries);

  struct Case {
    const char* locale;
    INT current;
    BYTE accept;
    INT chosen;
  };
  // In the fourth row German is current but unavailable, so the system's Italian, 4, is taken. In
  // the last row Spanish has only its common file and accept is 0, so neither English nor Spanish
  // qualifies and the scan falls to French, 1.
  const Case cases[] = {
      {"de_DE.UTF-8", 1, 0, 1},  // French is current and available: kept
      {"de_DE.UTF-8", 0, 0, 1},  // German has no common file: the first available, French
      {"it_IT.UTF-8", 0, 0, 4},  // the system's language
      {"it_IT.UTF-8", 3, 0, 4},
      {"es_ES.UTF-8", 0, 1, 2},  // a common file is enough when accepted
      {"es_ES.UTF-8", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locale << " current " << c.current << " accept " << int(c.accept));
    // LC_ALL outranks the other locale variables, so the result does not depend on the machine's
    // settings. It has to be set before the scan asks for the system's language.
    ScopedLocale locale(c.locale);
    strings->SetLanguage(c.current);
    EXPECT_EQ(strings->ScanLanguages(0, kStringsFolder, c.accept), RESULT_OK);
    EXPECT_EQ(strings->GetLanguage(), c.chosen);
    // French and Italian count in every case, and Spanish makes the third when accept is 1.
    EXPECT_EQ(strings->GetAvailableCount(), c.accept ? 3 : 2);
    EXPECT_EQ(strings->IsAvailable(3), 0) << "German lacks its common file";
    EXPECT_EQ(strings->IsAvailable(2), c.accept);
  }
}

TEST_F(StringsManagerTest, ScanWithNothingAvailableKeepsTheLanguage) {
  UseMainPack({{"other", BytesOf("x")}});
  strings->SetLanguage(9);
  // Finding no language is not an error: the scan reports success and leaves 9 current, though it
  // is not available either.
  EXPECT_EQ(strings->ScanLanguages(0, kStringsFolder, 1), RESULT_OK);
  EXPECT_EQ(strings->GetLanguage(), 9);
  EXPECT_EQ(strings->GetAvailableCount(), 0);
  // Marking the same language twice must count it once, and one unmarking brings the count back to
  // 0, so the count follows changes of the mark and not calls.
  strings->SetAvailable(9, 1);
  strings->SetAvailable(9, 1);
  EXPECT_EQ(strings->GetAvailableCount(), 1);
  strings->SetAvailable(9, 0);
  EXPECT_EQ(strings->GetAvailableCount(), 0);
}

TEST_F(StringsManagerTest, TheStartingLanguageIsTheSystems) {
  ScopedLocale locale("pt_BR.UTF-8");
  // The constructor picks the starting language, so this test needs a manager made after the
  // locale is set; the fixture's was created earlier, in SetUp.
  CStringsManager manager(wd);
  EXPECT_EQ(manager.GetLanguage(), 10);
  EXPECT_EQ(CStringsManager::LanguageFromSystem(), 10);
}

TEST_F(StringsManagerTest, PlainSymbolsLeaveEveryTextUnchanged) {
  ASSERT_EQ(strings->OnRawSymbols(0, kStringsFolder), RESULT_OK);
  // The last two characters check the top of the 16-bit range. 0xFFFF matters most, since symbol
  // tables made by the writer use it to mark a character without a glyph, and plain text must
  // still pass it through.
  std::u16string text = u"Caf\u00E9 \u00AB\u20AC\u00BB \uFFFF\uFFFE";
  std::u16string copy = text;
  // Conversion works in place, one character for one, and returns the address of the ending zero.
  // A caller can use that result as the end of the text.
  EXPECT_EQ(strings->DecodeSymbols(&copy[0]), copy.data() + copy.size());
  EXPECT_EQ(copy, text);
  EXPECT_EQ(strings->EncodeSymbols(&copy[0]), copy.data() + copy.size());
  EXPECT_EQ(copy, text);
  ASSERT_EQ(strings->SetPunctuation(0), RESULT_OK);
  EXPECT_EQ(std::u16string(strings->GetNoBreakAfter()), u"\u00AB");
  EXPECT_EQ(std::u16string(strings->GetNoBreakBefore()), u"!?:;,.\"')]}\u00BB");
  // The argument is a language index. A result of 0 means that the language has no break
  // character.
  EXPECT_EQ(strings->GetBreakCharacter(1), u' ');
  EXPECT_EQ(strings->GetBreakCharacter(5), 0) << "Japanese breaks anywhere";
}

// A font code is page * 256 + position on the page. The manager's names run opposite to the
// writer's: DecodeSymbols turns characters into font codes, as EncodeIndexed does, and
// EncodeSymbols turns codes back into characters.
TEST_F(StringsManagerTest, IndexedSymbolsDecodeAndEncodeBack) {
  // The demo's two pages: Latin-1 as it stands, then the typographic marks.
  std::vector<CharsetPage> pages(2);
  pages[0].languageMask = 1;
  // Starting at 0 puts the terminator at glyph 0, which BuildSymbolTable insists on, and gives
  // every Latin-1 character a code equal to itself.
  for (char16_t c = 0; c < 256; ++c) pages[0].characters += c;
  pages[1].languageMask = 1;
  pages[1].characters = u"\u0152\u0153\u2013\u2014\u2019\u2026\u20AC";
  std::vector<uint16_t> table;
  std::string error;
  ASSERT_TRUE(BuildSymbolTable(pages, &table, &error)) << error;
  UseMainPack({{Entry(WideToUtf8(kSymbolFileName)), BuildSymbolFile(table)}});
  ASSERT_EQ(strings->OnRawSymbols(kIndexedFontType, kStringsFolder), RESULT_OK);
  // The table is indexed by character, so its size is the highest listed character plus one:
  // 0x20AC + 1.
  ASSERT_EQ(strings->GetSymbolCount(), 0x20ADu);

  const std::u16string texts[] = {u"Hello", u"\u0152uvre \u2013 20 \u20AC\u2026", u"\u00AB caf\u00E9 \u00BB", u""};
  for (const std::u16string& text : texts) {
    std::u16string coded;
    ASSERT_TRUE(EncodeIndexed(text, table, &coded, &error)) << error;
    // The empty text is included on purpose: &decoded[0] then points at the ending zero, and
    // conversion must stop there at once.
    std::u16string decoded = text;
    strings->DecodeSymbols(&decoded[0]);
    EXPECT_EQ(decoded, coded) << "run-time text is coded as the writer codes the files";
    strings->EncodeSymbols(&decoded[0]);
    EXPECT_EQ(decoded, text) << "and back";
  }
  std::u16string euro = u"\u20AC";
  strings->DecodeSymbols(&euro[0]);
  // The euro sign is the seventh character of page 1, so its code is 256 + 6 = 0x106.
  EXPECT_EQ(euro[0], 0x106);
  std::u16string unknown = u"\u4E00";  // beyond the table: left as it is
  strings->DecodeSymbols(&unknown[0]);
  EXPECT_EQ(unknown[0], 0x4E00);

  // Punctuation is converted through the symbol table in use, so the symbols have to be loaded
  // before this call.
  ASSERT_EQ(strings->SetPunctuation(kIndexedFontType), RESULT_OK);
  EXPECT_EQ(std::u16string(strings->GetNoBreakAfter()), u"\u00AB") << "Latin-1 keeps its codes on page 0";
  EXPECT_EQ(strings->GetBreakCharacter(0), u' ');
}

TEST_F(StringsManagerTest, IndexedPunctuationIsDecoded) {
  std::vector<WORD> table(256);
  // Moving every code by 0x300 makes a missed conversion visible, which a table that leaves
  // Latin-1 unchanged could not do.
  for (size_t c = 0; c < table.size(); ++c) table[c] = WORD(0x300 + c);
  UseMainPack({{Entry(WideToUtf8(kSymbolFileName)), BuildSymbolFile(table)}});
  ASSERT_EQ(strings->OnRawSymbols(kIndexedFontType, kStringsFolder), RESULT_OK);
  ASSERT_EQ(strings->SetPunctuation(kIndexedFontType), RESULT_OK);
  EXPECT_EQ(strings->GetNoBreakAfter()[0], 0x300 + 0xAB);
  EXPECT_EQ(strings->GetNoBreakBefore()[0], 0x300 + '!');
  // Index 11 is the closing guillemet, the last of the twelve marks in the plain list.
  EXPECT_EQ(strings->GetNoBreakBefore()[11], 0x300 + 0xBB);
  EXPECT_EQ(strings->GetBreakCharacter(0), 0x320);
  // Language 6 has no break character, and that 0 must stay 0. Passed through this table like a
  // real character, it would become 0x300.
  EXPECT_EQ(strings->GetBreakCharacter(6), 0);
}

TEST(LanguageFromLangId, MapsThePlatformsIdentifiers) {
  struct Case {
    WORD id;
    INT language;
  };
  // The low 10 bits of an identifier are the primary language and the bits above them the regional
  // variant. 3084 is 0x0C0C, primary 0x0C, hence French. The variant can matter: 20490 and 21514
  // are both Spanish (primary 0x0A) with variants 20 and 21, yet only the first gives 2. Likewise
  // 2067 is Dutch but falls back to 0, while 1043 gives 9.
  const Case cases[] = {
      {1033, 0}, {2057, 0}, {9, 0},     {1036, 1}, {3084, 1},  {12, 1},    {3082, 2},  {20490, 2},
      {10, 2},   {21514, 0}, {1031, 3}, {5127, 3}, {1040, 4},  {2064, 4},  {1041, 5},  {17, 5},
      {2052, 6}, {1028, 6},  {4, 6},    {5124, 0}, {1042, 7},  {1049, 8},  {25, 8},    {1043, 9},
      {2067, 0}, {19, 0},    {1046, 10}, {2070, 10}, {1053, 11}, {2077, 11}, {29, 0},   {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageFromLangId(c.id), c.language) << c.id;
}
