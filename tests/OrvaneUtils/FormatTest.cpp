/*
 * Checks FormatString, a printf-style formatter for 16-bit text. Numeric conversions are compared
 * with what snprintf prints for the same value, while strings, characters and size prefixes have
 * their results written out. The remaining tests cover star arguments, unusual conversions and the
 * cut at the buffer's capacity.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "OrvaneFormat.h"
#include "win32/Win32File.h"

namespace {

// Arguments go by value, so string literals arrive as the pointers a variable argument list needs.
// Each call also checks that the returned count equals the length up to the terminator.
template <typename... Args>
std::u16string Fmt(const char16_t* format, Args... args) {
  WCHAR buffer[512];
  int n = FormatString(buffer, 512, format, args...);
  EXPECT_EQ(size_t(n), std::char_traits<char16_t>::length(buffer));
  return buffer;
}

std::string Narrow(const std::u16string& s) { return WideToUtf8(s.c_str()); }

// The format is spelled twice because FormatString takes 16-bit text and snprintf takes char.
struct IntCase {
  const char16_t* wide;
  const char* narrow;
  int value;
};

struct DoubleCase {
  const char16_t* wide;
  const char* narrow;
  double value;
};

}  // namespace

TEST(FormatString, IntegersMatchTheNarrowFormatter) {
  // Some values do not fit the conversion on purpose: 70000 under %hd becomes 70000 - 65536 =
  // 4464, and 300 under %hhu becomes 44.
  const IntCase cases[] = {
      {u"%d", "%d", 0},           {u"%d", "%d", -2147483647 - 1}, {u"%i", "%i", 42},
      {u"%u", "%u", -1},          {u"%x", "%x", 0xBEEF},          {u"%X", "%X", 0xBEEF},
      {u"%02x", "%02x", 7},       {u"%02x", "%02x", 0x1AB},       {u"%02d", "%02d", 5},
      {u"%03d", "%03d", -5},      {u"%04d", "%04d", 12345},       {u"%5d|", "%5d|", 42},
      {u"%-5d|", "%-5d|", 42},    {u"%+d", "%+d", 3},             {u"% d", "% d", 3},
      {u"%#x", "%#x", 255},       {u"%.3d", "%.3d", 7},           {u"%o", "%o", 8},
      {u"0x%08X", "0x%08X", 0xAB}, {u"%hd", "%hd", 70000},         {u"%hhu", "%hhu", 300},
  };
  for (const IntCase& c : cases) {
    char expected[64];
    std::snprintf(expected, sizeof expected, c.narrow, c.value);
    EXPECT_EQ(Narrow(Fmt(c.wide, c.value)), expected) << c.narrow;
  }
}

TEST(FormatString, FloatsMatchTheNarrowFormatter) {
  const DoubleCase cases[] = {
      {u"%f", "%f", 1.5},         {u"%.02f", "%.02f", 0.755}, {u"%.02f", "%.02f", -3.14159},
      {u"%8.3f", "%8.3f", 2.0},   {u"%e", "%e", 12345.678},   {u"%g", "%g", 0.0001},
      {u"%.0f", "%.0f", 2.5},     {u"%f", "%f", 1e300},       {u"%G", "%G", 1e-10},
  };
  for (const DoubleCase& c : cases) {
    // 1e300 under %f prints 301 digits, a point and six decimals, far more than the 64 places used
    // for integers.
    char expected[512];
    std::snprintf(expected, sizeof expected, c.narrow, c.value);
    EXPECT_EQ(Narrow(Fmt(c.wide, c.value)), expected) << c.narrow;
  }
}

TEST(FormatString, SizesReadTheRightArgumentWidths) {
  EXPECT_EQ(Fmt(u"%ld Hz", 44100L), u"44100 Hz");
  EXPECT_EQ(Fmt(u"%lld", -9000000000LL), u"-9000000000");
  EXPECT_EQ(Fmt(u"%I64d", 9000000000LL), u"9000000000");
  EXPECT_EQ(Fmt(u"%zu", size_t(1) << 40), u"1099511627776");
  // The second number comes out right just when the first conversion has consumed an argument of
  // the proper width.
  EXPECT_EQ(Fmt(u"%I32u|%d", 7u, 8), u"7|8");
  EXPECT_EQ(Fmt(u"%Lf", 1.25L), u"1.250000");
}

TEST(FormatString, StringsFollowTheWidePrintfRules) {
  // In a wide format %s takes wide text and %S narrow text; an h or l prefix settles the width
  // whichever letter follows.
  EXPECT_EQ(Fmt(u"%s", u"wide"), u"wide");
  EXPECT_EQ(Fmt(u"%ls", u"wide"), u"wide");
  EXPECT_EQ(Fmt(u"%ws", u"wide"), u"wide");
  EXPECT_EQ(Fmt(u"%S", "narrow"), u"narrow");
  EXPECT_EQ(Fmt(u"%hs", "narrow"), u"narrow");
  EXPECT_EQ(Fmt(u"%lS", u"wide"), u"wide");
  EXPECT_EQ(Fmt(u"[%6s][%-6s][%.2s]", u"ab", u"ab", u"abcdef"), u"[    ab][ab    ][ab]");
  // Precision cuts first, then width pads: one character is kept and three spaces go before it.
  EXPECT_EQ(Fmt(u"[%4.1S]", "xyz"), u"[   x]");
  EXPECT_EQ(Fmt(u"%s%s%s%s", u"An error", u"\n\n(", u"Missing file: a.pak", u")"),
            u"An error\n\n(Missing file: a.pak)");
  EXPECT_EQ(Fmt(u"%s|%S", static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr)),
            u"(null)|(null)");
  // Narrow bytes above 0x7F are Latin-1, never sign-extended.
  std::u16string latin = Fmt(u"%S", "\xE9t\xE9");
  ASSERT_EQ(latin.size(), 3u);
  // A sign-extended byte would give 0xFFE9 here.
  EXPECT_EQ(latin[0], char16_t(0x00E9));
  // Wide text outside the Basic Latin range passes untouched.
  EXPECT_EQ(Fmt(u"%s", u"\u65e5\u672c"), u"\u65e5\u672c");
}

TEST(FormatString, CharactersAndPercent) {
  EXPECT_EQ(Fmt(u"%s%c", u"name", 95), u"name_");
  EXPECT_EQ(Fmt(u"%c", 0x263A), u"\u263A");
  // Both forms are narrow in a wide format, so 0x141 is cut to its low byte 0x41, the letter A.
  EXPECT_EQ(Fmt(u"%hc|%C", 0x141, 0x141), u"A|A");
  EXPECT_EQ(Fmt(u"%lc", 0x141), u"\u0141");
  EXPECT_EQ(Fmt(u"[%3c]", 'x'), u"[  x]");
  EXPECT_EQ(Fmt(u"100%%"), u"100%");
  EXPECT_EQ(Fmt(u"%s..\\%s.log", u"Data_full_Win32\\", u"Murloft"), u"Data_full_Win32\\..\\Murloft.log");
  EXPECT_EQ(Fmt(u"v %d,%03d [%d] (0x%x) %s%s", 2, 536, 9, 0x409, u"DX8", u""), u"v 2,536 [9] (0x409) DX8");
}

TEST(FormatString, StarWidthAndPrecision) {
  EXPECT_EQ(Fmt(u"[%*d]", 4, 7), u"[   7]");
  // A negative star width means left alignment in a field of its absolute value.
  EXPECT_EQ(Fmt(u"[%*d]", -4, 7), u"[7   ]");
  EXPECT_EQ(Fmt(u"[%.*f]", 1, 2.25), u"[2.2]");
  EXPECT_EQ(Fmt(u"[%.*s]", 3, u"abcdef"), u"[abc]");
}

TEST(FormatString, OddConversionsAreHarmless) {
  // The unknown conversion is copied as text and takes no argument, so %d still gets the 5.
  EXPECT_EQ(Fmt(u"%y and %d", 5), u"%y and 5");
  EXPECT_EQ(Fmt(u"tail %"), u"tail ");
  int sink = 1234;
  EXPECT_EQ(Fmt(u"a%nb", &sink), u"ab");
  // %n stores nothing through its pointer.
  EXPECT_EQ(sink, 1234);
  std::u16string p = Fmt(u"%p", reinterpret_cast<void*>(uintptr_t(0xABC)));
  EXPECT_EQ(p, u"0000000000000ABC");
  // A huge width is clamped, and the result still fits the buffer.
  EXPECT_EQ(Fmt(u"%99999999999d", 1).size(), 511u);
}

TEST(FormatString, OutputIsCutToTheCapacity) {
  WCHAR buffer[8];
  for (WCHAR& c : buffer) c = u'#';
  // The capacity includes the terminator, so 6 leaves five characters. The result is the count
  // stored, unlike snprintf, which returns the full length.
  EXPECT_EQ(FormatString(buffer, 6, u"%s-%d", u"abcdef", 12), 5);
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  EXPECT_EQ(buffer[6], u'#');

  EXPECT_EQ(FormatString(buffer, 4, u"%.02f", 123.456), 3);
  EXPECT_EQ(std::u16string(buffer), u"123");

  EXPECT_EQ(FormatString(buffer, 1, u"abc"), 0);
  EXPECT_EQ(buffer[0], 0);

  buffer[0] = u'#';
  // With capacity 0 not even a terminator is written.
  EXPECT_EQ(FormatString(buffer, 0, u"abc"), 0);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(FormatString(nullptr, 10, u"abc"), 0);
}
