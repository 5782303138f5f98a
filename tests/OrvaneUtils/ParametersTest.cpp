/*
 * Feeds small settings texts to the CParameters readers and compares what the typed getters
 * return. CParametersStatic reads text in memory, CParametersEmbedded first descrambles a copy of
 * a block, and CParametersFile loads a file; the same lookup of section, key and default follows
 * in each case. Lookup finds the section line, then searches for the key up to the next section
 * line that starts in the first column. The section cache must change no answer. Defaults are
 * chosen so that a fallback can be told from a value that was read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "CParametersEmbedded.h"
#include "CParametersFile.h"
#include "CParametersStatic.h"
#include "OrvaneBytes.h"
#include "OrvaneResult.h"
#include "SettingsEmbed.h"
#include "TempFolder.h"
#include "win32/Win32File.h"

namespace {

// No text here holds this number, so getting it back means the key was not found or its value is
// not an integer.
constexpr INT kMissing = -424242;

// A reader over a copy of text, which it keeps alive.
class Reader {
 public:
  // Passes the string's own length, so texts with zero bytes inside reach the reader whole.
  explicit Reader(const std::string& text) : text_(text), params_(text_.data(), text_.size()) {}
  CParametersStatic& operator*() { return params_; }
  CParametersStatic* operator->() { return &params_; }

 private:
  // Must stay declared before params_, because members are built in this order and params_ is
  // given this string's data.
  std::string text_;
  CParametersStatic params_;
};


// The value as GetString sees it, or "<missing>".
std::string StringOf(CParameters& p, const char16_t* section, const char16_t* key) {
  WCHAR out[kParametersLineCapacity];
  // The result code decides, so a key with an empty value gives "" and a missing key gives
  // "<missing>".
  if (p.GetString(section, key, u"<missing>", out, kParametersLineCapacity) != RESULT_OK) return "<missing>";
  return WideToUtf8(out);
}

// The indented bracket line opens a section of its own but does not end WORLD, so AFTER_INDENT is
// found under both names. The second [WORLD] block is not reached: the search ends at [OTHER], and
// SECOND counts as missing.
const char kWorldText[] =
    "\x01\x02\x03\x04; four leading bytes, as a descrambled block has\n"
    "; settings of the tests\n"
    "[WORLD]\n"
    "WIDTH = 800\n"
    "W I D T H_2 = 5\n"
    "HEIGHT = 600 ; note\n"
    ";DEPTH = 16\n"
    "CO/LOR = 7\n"
    "EMPTY =\n"
    "\n"
    "SPACED =    \t 42\n"
    "   [NOT_AN_END]\n"
    "AFTER_INDENT = 1\n"
    "EQUALS = a=b\n"
    "FIRST = 1\n"
    "FIRST = 2\n"
    "[OTHER]\n"
    "WIDTH = 111\n"
    "ONLY_OTHER = 3\n"
    "[WORLD]\n"
    "SECOND = 2\n";

// One row checks GetInt and GetString. The missing integer beside a real string means the key
// exists but its text is no number.
struct LookupCase {
  const char16_t* section;
  const char16_t* key;
  INT expectedInt;
  const char* expectedString;
};

// HEIGHT keeps "600 ; note" whole, since a comment mark after "=" belongs to the value, and GetInt
// then gives the default. FIRST appears twice and the earlier line wins. Section and key names are
// case-sensitive, and a blank inside a key is ignored, so "W I D T H_2" answers to WIDTH_2.
const LookupCase kWorldCases[] = {
    {u"WORLD", u"WIDTH", 800, "800"},
    {u"WORLD", u"WIDTH_2", 5, "5"},
    {u"WORLD", u"HEIGHT", kMissing, "600 ; note"},
    {u"WORLD", u"DEPTH", kMissing, "<missing>"},
    {u"WORLD", u"COLOR", kMissing, "<missing>"},
    {u"WORLD", u"CO/LOR", kMissing, "<missing>"},
    {u"WORLD", u"EMPTY", kMissing, ""},
    {u"WORLD", u"SPACED", 42, "42"},
    {u"WORLD", u"AFTER_INDENT", 1, "1"},
    {u"WORLD", u"EQUALS", kMissing, "a=b"},
    {u"WORLD", u"FIRST", 1, "1"},
    {u"WORLD", u"SECOND", kMissing, "<missing>"},
    {u"WORLD", u"ONLY_OTHER", kMissing, "<missing>"},
    {u"WORLD", u"width", kMissing, "<missing>"},
    {u"world", u"WIDTH", kMissing, "<missing>"},
    {u"OTHER", u"WIDTH", 111, "111"},
    {u"OTHER", u"ONLY_OTHER", 3, "3"},
    {u"OTHER", u"HEIGHT", kMissing, "<missing>"},
    {u"NOT_AN_END", u"AFTER_INDENT", 1, "1"},
    {u"MISSING", u"WIDTH", kMissing, "<missing>"},
};

void ExpectWorldCases(CParameters& p) {
  for (const LookupCase& c : kWorldCases) {
    // Names the row in a failure message, as the loop gives no other hint.
    std::string where = WideToUtf8(c.section) + "/" + WideToUtf8(c.key);
    EXPECT_EQ(p.GetInt(c.section, c.key, kMissing), c.expectedInt) << where;
    EXPECT_EQ(StringOf(p, c.section, c.key), c.expectedString) << where;
  }
}

}  // namespace

TEST(Parameters, SectionsKeysAndComments) {
  Reader p(kWorldText);
  ExpectWorldCases(*p);
}

TEST(Parameters, SectionCacheGivesTheSameAnswers) {
  Reader p(kWorldText);
  p->SetSectionCache(1);
  ExpectWorldCases(*p);
  // Again, now that a section is cached, and in reverse order.
  for (size_t i = sizeof kWorldCases / sizeof kWorldCases[0]; i-- > 0;) {
    // Reverse order changes section at different moments than the first pass, so a stale cached
    // section would give a wrong value.
    const LookupCase& c = kWorldCases[i];
    EXPECT_EQ(p->GetInt(c.section, c.key, kMissing), c.expectedInt) << WideToUtf8(c.key);
  }
}

TEST(Parameters, CachedPositionOfAnUncachedLookupIsNotReused) {
  Reader p("[WORLD]\nWIDTH = 1\n[OTHER]\nWIDTH = 2\n");
  // This lookup runs with the cache off. If the position it left were taken as cached, the OTHER
  // lookup after switching on would answer 1 instead of 2.
  EXPECT_EQ(p->GetInt(u"WORLD", u"WIDTH", 0), 1);
  p->SetSectionCache(1);
  EXPECT_EQ(p->GetInt(u"OTHER", u"WIDTH", 0), 2);
  EXPECT_EQ(p->GetInt(u"WORLD", u"WIDTH", 0), 1);
  // Repeats the same section so that the cached position is used, before the next lookup switches
  // away from it.
  EXPECT_EQ(p->GetInt(u"WORLD", u"WIDTH", 0), 1);
  EXPECT_EQ(p->GetInt(u"OTHER", u"WIDTH", 0), 2);
}

TEST(Parameters, SectionLineForms) {
  // The flag tells whether the line opens WORLD. Blanks before and inside the brackets are
  // ignored, as is text after the closing one. The name ends at the first "]", so "[WOR]LD]" names
  // WOR.
  const std::pair<const char*, bool> cases[] = {
      {"[WORLD]", true},          {"   [WORLD] ; a comment", true}, {"\t[ WOR LD ]", true},
      {"[WORLD]trailing", true},  {"[WORLDX]", false},             {"WORLD", false},
      {"[world]", false},         {"[WORLD", false},               {"[WOR]LD]", false},
      {"; [WORLD]", false},       {"[]", false},
  };
  for (const auto& c : cases) {
    // The leading line keeps the section line from being the first of the text.
    Reader p(std::string("junk\n") + c.first + "\nWIDTH = 800\n");
    EXPECT_EQ(p->GetInt(u"WORLD", u"WIDTH", 0), c.second ? 800 : 0) << c.first;
  }
}

TEST(Parameters, KeyLineForms) {
  // Blanks before the value are dropped and those after it are kept, so "800 " keeps its last
  // blank. A ";" or "/" before "=" spoils the key, while after "=" both are plain value text.
  const std::pair<const char*, const char*> cases[] = {
      {"WIDTH = 800", "800"},    {"  WIDTH=800", "800"},       {"WI DTH = 800", "800"},
      {"\tWIDTH\t=\t800", "800"}, {";WIDTH = 800", "<missing>"}, {"WID/TH = 800", "<missing>"},
      {"WIDTH_2 = 800", "<missing>"}, {"WIDT = 800", "<missing>"}, {"width = 800", "<missing>"},
      {"WIDTH 800", "<missing>"}, {"WIDTH = 800 ", "800 "},     {"WIDTH = 800 ; note", "800 ; note"},
      {"WIDTH = /path;x", "/path;x"},
  };
  for (const auto& c : cases) {
    Reader p(std::string("[WORLD]\n") + c.first + "\n");
    EXPECT_EQ(StringOf(*p, u"WORLD", u"WIDTH"), c.second) << c.first;
  }
}

TEST(Parameters, LineEnds) {
  // Carriage return, line feed, both together and a zero byte end a line, and empty lines are
  // skipped. The third text gives its length of 10 because the constructor would otherwise stop at
  // the first zero byte.
  const std::string texts[] = {
      "[S]\r\nK = 7\r\n",
      "[S]\rK = 7",
      std::string("[S]\0K = 7\0", 10),
      "\n\n[S]\n\n\nK = 7",
  };
  for (const std::string& t : texts) {
    Reader p(t);
    EXPECT_EQ(p->GetInt(u"S", u"K", 0), 7);
  }
}

// The text as an editor saves it in UTF-16LE: the mark FF FE, then two bytes per character.
std::string Utf16LeWithMark(const std::u16string& text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    // The low byte goes first, as little-endian order requires.
    out.push_back(char(c & 0xFF));
    out.push_back(char(c >> 8));
  }
  return out;
}

std::u16string Widened(const std::string& text) {
  std::u16string out;
  // Going through unsigned char keeps bytes above 0x7F at their value instead of extending their
  // sign.
  for (unsigned char c : text) out.push_back(char16_t(c));
  return out;
}

// Texts saved with a byte-order mark read as the same settings: a UTF-8 mark no longer hides the
// first section, a UTF-16LE text reads as the wide text it is.
TEST(Parameters, TextsWithAByteOrderMarkReadAsTheirEditorWroteThem) {
  // One less than the array size leaves out the literal's terminator.
  const std::string world(kWorldText, sizeof kWorldText - 1);
  const std::string first = "[FIRST]\r\nKEY = 5\r\n";
  for (const std::string& text : {"\xEF\xBB\xBF" + world, Utf16LeWithMark(Widened(world))}) {
    SCOPED_TRACE(text.substr(0, 2) == "\xFF\xFE" ? "UTF-16LE" : "UTF-8");
    // Both encodings run with the section cache off and on, since the cached position must hold
    // for wide text too.
    for (DWORD cache : {0u, 1u}) {
      Reader p(text);
      p->SetSectionCache(cache);
      ExpectWorldCases(*p);
    }
  }
  EXPECT_EQ(Reader("\xEF\xBB\xBF" + first)->GetInt(u"FIRST", u"KEY", 0), 5);
  // Wide characters keep their values; an odd last byte is no character.
  Reader wide(Utf16LeWithMark(u"[NAMES]\r\nCITY = \u6771\u4EAC\r\nLAST = 1") + "\x32");
  WCHAR out[16];
  ASSERT_EQ(wide->GetString(u"NAMES", u"CITY", u"", out, 16), RESULT_OK);
  EXPECT_EQ(std::u16string(out), u"\u6771\u4EAC");
  // The spare byte at the end is the digit 2; reading it as a character would give 12 instead of
  // 1.
  EXPECT_EQ(wide->GetInt(u"NAMES", u"LAST", 0), 1);
  // A mark is only a mark at the very start.
  EXPECT_EQ(Reader("\n\xEF\xBB\xBF" + first)->GetInt(u"FIRST", u"KEY", 0), 0);
}

TEST(Parameters, LongLinesAreCutAndSkippedToTheirEnd) {
  std::string longValue(5000, 'a');
  Reader p("[S]\nLONG = " + longValue + "K = 9\nK = 2\n");
  // "K = 9" is the end of the overlong line and must be skipped with it; the 2 comes from the line
  // below.
  EXPECT_EQ(p->GetInt(u"S", u"K", 0), 2);
  std::string got = StringOf(*p, u"S", u"LONG");
  // A line is read up to 4094 characters. "LONG = " takes 7 of them, leaving 4087 of the value.
  EXPECT_EQ(got, std::string(4094 - 7, 'a'));

  // A key whose "=" lies beyond the cut is not found.
  Reader q("[S]\n" + std::string(4100, ' ') + "K = 5\n");
  EXPECT_EQ(q->GetInt(u"S", u"K", 0), 0);
}

TEST(Parameters, EmptyOrNullTextsGiveDefaults) {
  CParametersStatic none(nullptr, 100);
  EXPECT_EQ(none.GetInt(u"WORLD", u"WIDTH", 5), 5);
  // A null text counts as empty whatever length is passed with it.
  EXPECT_EQ(none.GetTextLength(), 0u);
  // A length of zero wins over the readable text behind the pointer.
  CParametersStatic empty("[WORLD]\nWIDTH = 1", 0);
  EXPECT_EQ(empty.GetInt(u"WORLD", u"WIDTH", 5), 5);
  Reader p("[WORLD]\nWIDTH = 1");
  EXPECT_EQ(p->GetInt(nullptr, u"WIDTH", 5), 5);
  EXPECT_EQ(p->GetInt(u"WORLD", nullptr, 5), 5);
}

TEST(Parameters, IntegerGetters) {
  // The same text goes through four getters, so a row shows where their rules differ. An empty
  // value gives the default in each.
  struct Case {
    const char* value;
    // A leading number other than zero gives 1, even in "12a"; text without a number, such as
    // "yes", gives 0 and not the default.
    BYTE boolean;
    // Keeps the low eight bits: 300 becomes 44 and -5 becomes 251.
    BYTE byte;
    // Keeps the low sixteen bits, so 70000 becomes 70000 - 65536 = 4464.
    SHORT shortValue;
    // Too large a number stops at the limit of the type, and the narrower getters cut that limit:
    // 2147483647 gives 255 as a byte and -1 as a short. Other characters, as in "12a", give the
    // default, while signs without a usable number give 0.
    INT integer;
  };
  // Defaults: bool 9, byte 9, short 9, int 9.
  const Case cases[] = {
      {"0", 0, 0, 0, 0},
      {"2", 1, 2, 2, 2},
      {"-1", 1, 255, -1, -1},
      {"yes", 0, 9, 9, 9},
      {"", 9, 9, 9, 9},
      {"300", 1, 44, 300, 300},
      {"70000", 1, 112, 4464, 70000},
      {"-5", 1, 251, -5, -5},
      {"+-3", 0, 0, 0, 0},
      {"-", 0, 0, 0, 0},
      {"12a", 1, 9, 9, 9},
      {"7 ; seven", 1, 9, 9, 9},
      {"99999999999", 1, 255, -1, 2147483647},
      {"-99999999999", 1, 0, 0, -2147483647 - 1},
      {"00000000000000000000001", 0, 0, 0, 0},  // only 19 characters are read
      {"1.9", 1, 9, 9, 9},
  };
  for (const Case& c : cases) {
    Reader p(std::string("[S]\nV = ") + c.value + "\n");
    EXPECT_EQ(p->GetBool(u"S", u"V", 9), c.boolean) << c.value;
    EXPECT_EQ(p->GetByte(u"S", u"V", 9), c.byte) << c.value;
    EXPECT_EQ(p->GetShort(u"S", u"V", 9), c.shortValue) << c.value;
    EXPECT_EQ(p->GetInt(u"S", u"V", 9), c.integer) << c.value;
  }
  Reader p("[S]\n");
  EXPECT_EQ(p->GetBool(u"S", u"V", 1), 1);
  // A negative default must come back with its sign.
  EXPECT_EQ(p->GetShort(u"S", u"V", -7), -7);
}

TEST(Parameters, HexGetter) {
  // The 0x prefix is optional and at most eight digits count, so the ninth in "0xdeadbeef1" is
  // dropped. Reading stops at the first other character, which makes "12 ; x" 0x12; with no digit
  // at all the default comes back.
  const std::pair<const char*, DWORD> cases[] = {
      {"0x1A2B3C4D", 0x1A2B3C4Du}, {"1A2B3C4D", 0x1A2B3C4Du}, {"0XFFFFFFFF", 0xFFFFFFFFu},
      {"ffffffff", 0xFFFFFFFFu},   {"0xdeadbeef1", 0xDEADBEEFu}, {"ff", 0xFFu},
      {"0x00000080", 0x80u},       {"zz", 0x99u},                {"", 0x99u},
      {"0x", 0x99u},               {"12 ; x", 0x12u},
  };
  for (const auto& c : cases) {
    Reader p(std::string("[S]\nV = ") + c.first + "\n");
    EXPECT_EQ(p->GetHex(u"S", u"V", 0x99u), c.second) << c.first;
  }
}

TEST(Parameters, FloatGettersUseTheCLocale) {
  const double inf = std::numeric_limits<double>::infinity();
  // Reading stops at the first character that does not fit, so "1,5" gives 1.0 whatever the
  // system's decimal sign. Too large a number becomes infinity and too small a one zero.
  const std::pair<const char*, double> cases[] = {
      {"1.5", 1.5},   {"1,5", 1.0},     {"-2.5e3", -2500.0}, {"abc", 0.0},    {".5", 0.5},
      {"+4", 4.0},    {"0x10", 16.0},   {"1e400", inf},      {"-1e400", -inf}, {"1e-400", 0.0},
      {"0.00001", 0.00001}, {"20000.0 ; far", 20000.0}, {"--1", 0.0}, {"inf", inf},
  };
  for (const auto& c : cases) {
    Reader p(std::string("[S]\nV = ") + c.first + "\n");
    // The default of -9 is expected in no row: text such as "abc" gives 0.0, not the default.
    EXPECT_EQ(p->GetDouble(u"S", u"V", -9.0), c.second) << c.first;
    EXPECT_EQ(p->GetFloat(u"S", u"V", -9.0f), float(c.second)) << c.first;
  }
  // Floats are read from at most 259 characters.
  Reader cut("[S]\nV = 1" + std::string(400, '0') + "\n");
  // The 1 and the first 258 zeros make up the 259 characters, hence 1e258 and not 1e400.
  EXPECT_EQ(cut->GetDouble(u"S", u"V", 0.0), 1e258);
  Reader big("[S]\nV = 1e300\nE =\n");
  // 1e300 fits a double but is beyond a float, so narrowing gives infinity.
  EXPECT_EQ(big->GetFloat(u"S", u"V", 0.0f), std::numeric_limits<float>::infinity());
  EXPECT_EQ(big->GetDouble(u"S", u"V", 0.0), 1e300);
  // An empty value gives the default, unlike text that cannot be read as a number.
  EXPECT_EQ(big->GetFloat(u"S", u"E", 2.5f), 2.5f);
  EXPECT_EQ(big->GetDouble(u"S", u"MISSING", 3.5), 3.5);
  Reader nan("[S]\nV = nan\n");
  // NaN is unequal to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(nan->GetDouble(u"S", u"V", 0.0)));
}

TEST(Parameters, StringGetter) {
  Reader p("[S]\nNAME = Murloft\nEMPTY =\n");
  WCHAR out[8];
  EXPECT_EQ(p->GetString(u"S", u"NAME", u"x", out, 8), RESULT_OK);
  EXPECT_EQ(std::u16string(out), u"Murloft");
  // Four places hold three characters and the terminator. The text is cut and the call still
  // reports success.
  EXPECT_EQ(p->GetString(u"S", u"NAME", u"x", out, 4), RESULT_OK);
  EXPECT_EQ(std::u16string(out), u"Mur");
  // The key exists, so its empty value is a success and the default is not used.
  EXPECT_EQ(p->GetString(u"S", u"EMPTY", u"x", out, 8), RESULT_OK);
  EXPECT_EQ(std::u16string(out), u"");
  // The failure says the key is absent, yet the buffer is filled with the default.
  EXPECT_EQ(p->GetString(u"S", u"NONE", u"default", out, 8), RESULT_FAIL);
  EXPECT_EQ(std::u16string(out), u"default");
  EXPECT_EQ(p->GetString(u"S", u"NONE", nullptr, out, 8), RESULT_FAIL);
  EXPECT_EQ(std::u16string(out), u"");
  // Bytes above 0x7F are widened as unsigned values.
  Reader latin("[S]\nN = caf\xE9\n");
  EXPECT_EQ(latin->GetString(u"S", u"N", u"", out, 8), RESULT_OK);
  // As a signed char the byte would have widened to 0xFFE9.
  EXPECT_EQ(out[3], WCHAR(0x00E9));
}

TEST(Parameters, PathGetter) {
  Reader p("[PATH]\nFONT = fonts\\main.ttf\nEMPTY =\n");
  WCHAR out[32];
  // The copy writes nine characters and no terminator, so it is added by hand. The known text
  // shows when GetPath leaves the buffer alone.
  auto reset = [&] { std::u16string(u"untouched").copy(out, 10); out[9] = 0; };
  struct Case {
    const char16_t* key;
    const char16_t* defaultValue;
    const char16_t* prefix;
    // Success means the path came from the settings. Falling back to the default is reported as a
    // failure even though the buffer holds a usable path.
    HRESULT result;
    const char16_t* output;
  };
  const Case cases[] = {
      {u"FONT", u"d.ttf", u"Data\\", RESULT_OK, u"Data\\fonts\\main.ttf"},
      {u"FONT", nullptr, nullptr, RESULT_OK, u"fonts\\main.ttf"},
      {u"NONE", u"d.ttf", u"Data\\", RESULT_FAIL, u"Data\\d.ttf"},
      {u"NONE", u"d.ttf", nullptr, RESULT_FAIL, u"d.ttf"},
      {u"EMPTY", u"d.ttf", u"Data\\", RESULT_FAIL, u"Data\\d.ttf"},
      {u"NONE", u"", u"Data\\", RESULT_FAIL, u"untouched"},
      {u"NONE", nullptr, u"Data\\", RESULT_FAIL, u"untouched"},
      {u"EMPTY", u"", nullptr, RESULT_FAIL, u"untouched"},
      {u"FONT", nullptr, u"A_very_long_data_folder_name\\", RESULT_FAIL, u""},
      {u"NONE", u"a_default_that_is_much_too_long_to_fit", nullptr, RESULT_FAIL, u""},
  };
  // The prefix goes before the value and the default alike. Unlike GetString, an empty value
  // counts as missing. Without a default as well, the buffer stays untouched, and a result that
  // does not fit empties it.
  for (const Case& c : cases) {
    reset();
    EXPECT_EQ(p->GetPath(u"PATH", c.key, c.defaultValue, out, 32, c.prefix), c.result) << WideToUtf8(c.key);
    EXPECT_EQ(std::u16string(out), c.output) << WideToUtf8(c.key);
  }
  // Exactly the capacity less the terminator fits.
  WCHAR exact[15];
  EXPECT_EQ(p->GetPath(u"PATH", u"FONT", nullptr, exact, 15, nullptr), RESULT_OK);
  // The path has 14 characters and needs 15 places. GetPath fails here instead of cutting, since a
  // shortened path would name another file.
  EXPECT_EQ(p->GetPath(u"PATH", u"FONT", nullptr, exact, 14, nullptr), RESULT_FAIL);
}

TEST(Parameters, SettersAlwaysFail) {
  Reader p("[S]\nK = 1\n");
  EXPECT_EQ(p->SetBool(u"S", u"K", 0), RESULT_FAIL);
  EXPECT_EQ(p->SetByte(u"S", u"K", 0), RESULT_FAIL);
  EXPECT_EQ(p->SetShort(u"S", u"K", 0), RESULT_FAIL);
  EXPECT_EQ(p->SetInt(u"S", u"K", 0), RESULT_FAIL);
  EXPECT_EQ(p->SetHex(u"S", u"K", 0), RESULT_FAIL);
  EXPECT_EQ(p->SetFloat(u"S", u"K", 0), RESULT_FAIL);
  EXPECT_EQ(p->SetDouble(u"S", u"K", 0), RESULT_FAIL);
  EXPECT_EQ(p->SetString(u"S", u"K", u"0"), RESULT_FAIL);
  // The refused setters left the text as it was.
  EXPECT_EQ(p->GetInt(u"S", u"K", 0), 1);
}

TEST(ParametersEmbedded, ScrambledBlocksAreDescrambledOnlyWithTheirKey) {
  const std::string text = "[WORLD]\nWIDTH = 640\n";
  const Bytes plain(text.begin(), text.end());
  const DWORD key = 0x5A3C96E1u;
  Bytes block = ScrambleSettingsText(plain, key);
  // The first word holds the length of the whole block, itself included. It is what the reader
  // later compares to tell a block from plain text.
  ASSERT_EQ(ReadLE32(block.data()), block.size());
  const Bytes original = block;

  // A row pairs a block with the key tried on it; 1 is the default, so it means the text stayed
  // unreadable.
  struct Case {
    const Bytes* block;
    DWORD key;
    INT expected;
  };
  Bytes unscrambled = ScrambleSettingsText(plain, 0);
  const Case cases[] = {
      {&block, key, 640},         // scrambled, right key
      {&block, 0, 1},             // key 0: used as it stands, unreadable
      {&block, key ^ 0xFFu, 1},   // wrong key
      {&plain, key, 640},         // first word is not the length: used unchanged
      {&unscrambled, 0, 640},     // plain block with its header, no key
  };
  for (const Case& c : cases) {
    CParametersEmbedded p(c.block->data(), c.block->size(), c.key);
    EXPECT_EQ(p.GetInt(u"WORLD", u"WIDTH", 1), c.expected) << c.key;
  }
  EXPECT_EQ(block, original);  // the program's block is copied, never changed

  CParametersEmbedded none(nullptr, 10, key);
  // A null block reads as an empty text, even with a length and a key.
  EXPECT_EQ(none.GetInt(u"WORLD", u"WIDTH", 1), 1);
}

TEST(ParametersEmbedded, ScrambledHeaderFormsALineOfItsOwn) {
  // Whatever the key, the section on the text's first line is found.
  for (DWORD key : {0x5A3C96E1u, 0x0A0D0A0Du, 0x5B5D0000u, 1u, 0xFFFFFFFFu}) {
    const std::string text = "[WORLD]\nWIDTH = 640\n";
    Bytes block = ScrambleSettingsText(Bytes(text.begin(), text.end()), key);
    CParametersEmbedded p(block.data(), block.size(), key);
    // An answer of 1 would mean that the bytes of the header had run into the section line.
    EXPECT_EQ(p.GetInt(u"WORLD", u"WIDTH", 1), 640) << key;
  }
}

TEST(ParametersFile, ReadsPlainAndScrambledFiles) {
  TempFolder tmp;
  const std::string text = "[PATH]\nAPP_NAME = Murloft\n";
  tmp.Write("plain.ini", text);
  Bytes scrambled = ScrambleSettingsText(Bytes(text.begin(), text.end()), 0x01020304u);
  tmp.Write("scrambled.ini", scrambled);
  tmp.Write("empty.ini", std::string());
  tmp.Write("marked.ini", "\xEF\xBB\xBF" + text);
  // A wide file has its mark where a block has its length, so it is used unchanged even when a key
  // is given.
  tmp.Write("wide.ini", Utf16LeWithMark(Widened(text)));

  struct Case {
    // "SCRAMBLED.INI" was written in lower case and must still be found, so the lookup of file
    // names ignores case.
    const char* file;
    DWORD key;
    const char* expected;
  };
  const Case cases[] = {
      {"plain.ini", 0, "Murloft"},        {"plain.ini", 0x01020304u, "Murloft"},
      {"scrambled.ini", 0x01020304u, "Murloft"}, {"SCRAMBLED.INI", 0x01020304u, "Murloft"},
      {"empty.ini", 0, "<missing>"},      {"missing.ini", 0, "<missing>"},
      {"marked.ini", 0, "Murloft"},       {"wide.ini", 0x01020304u, "Murloft"},
  };
  for (const Case& c : cases) {
    std::u16string path = tmp.WideFile(c.file);
    CParametersFile p(path.c_str(), c.key);
    // Missing and empty files raise no error of their own; they behave as a text without settings.
    EXPECT_EQ(StringOf(p, u"PATH", u"APP_NAME"), c.expected) << c.file;
  }
  CParametersFile none(nullptr, 0);
  // A null path ends in the same empty state.
  EXPECT_EQ(none.GetTextLength(), 0u);
}
