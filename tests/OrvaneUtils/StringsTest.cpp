/*
 * Checks the helpers for zero-terminated wide and narrow strings with small tables and literal
 * texts. Comparisons answer RESULT_OK for equal and RESULT_FAIL for different. Functions that fill
 * a buffer take its size including the terminator, cut what does not fit and return the length
 * they stored. Others change the text in place or return a pointer into it, so several checks
 * compare addresses as well as contents.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"

namespace {

// The extension includes its dot and is empty when there is none.
struct PathCase {
  const char16_t* path;
  const char16_t* extension;
  const char16_t* name;
};

}  // namespace

TEST(Strings, ExtensionAndFileNameOfPaths) {
  // Both slashes separate folders, even mixed in one path. A dot before the last separator belongs
  // to a folder, so "my.folder\readme" has no extension, and of several dots in a name the last
  // counts: "archive.tar.gz" gives ".gz".
  const PathCase cases[] = {
      {u"texture.png", u".png", u"texture.png"},
      {u"archive.tar.gz", u".gz", u"archive.tar.gz"},
      {u"Data_full_Win32\\fonts\\main.ttf", u".ttf", u"main.ttf"},
      {u"my.folder\\readme", u"", u"readme"},
      {u"my.folder/readme", u"", u"readme"},
      {u"a/b.c\\d", u"", u"d"},
      {u"a\\b/c.x", u".x", u"c.x"},
      {u"dir\\", u"", u""},
      {u"noext", u"", u"noext"},
      {u".hidden", u".hidden", u".hidden"},
      {u"", u"", u""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(std::u16string(GetFileExtension(c.path)), c.extension);
    EXPECT_EQ(std::u16string(GetFileName(c.path)), c.name);
  }
  // Null is answered in two ways: the extension is an empty string, but the file name is null
  // again, so callers must check the latter.
  EXPECT_EQ(std::u16string(GetFileExtension(nullptr)), u"");
  EXPECT_EQ(GetFileName(static_cast<const WCHAR*>(nullptr)), nullptr);

  WCHAR path[] = u"a\\b.png";
  // The name is not a copy but a pointer into the path, here behind "a" and the backslash.
  EXPECT_EQ(GetFileName(path), path + 2);
}

TEST(Strings, CompareNoCaseFoldsOnlyAsciiLetters) {
  EXPECT_EQ(StrCompareNoCase(u".PNG", u".png"), RESULT_OK);
  EXPECT_EQ(StrCompareNoCase(u".png", u".pn"), RESULT_FAIL);
  EXPECT_EQ(StrCompareNoCase(u".pn", u".png"), RESULT_FAIL);
  EXPECT_EQ(StrCompareNoCase(u"", u""), RESULT_OK);
  EXPECT_EQ(StrCompareNoCase(u"[", u"{"), RESULT_FAIL);  // 0x5B and 0x7B differ by the case bit
  // These two accented letters also differ by 0x20, yet they lie outside ASCII and stay different.
  EXPECT_EQ(StrCompareNoCase(u"\u00C9", u"\u00E9"), RESULT_FAIL);
  EXPECT_EQ(StrCompare(u"WORLD", u"WORLD"), RESULT_OK);
  EXPECT_EQ(StrCompare(u"WORLD", u"world"), RESULT_FAIL);
  EXPECT_EQ(StrCompare(u"WORLD", u"WORLDX"), RESULT_FAIL);
}

TEST(Strings, IsNumber) {
  // Leading signs are accepted, even several or with no digit after them, while an empty text, a
  // space or a dot makes the answer false.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"", false}, {u"12a", false}, {u"-5", true},   {u"-", true},     {u"+-3", true},
      {u"0", true}, {u" 5", false},  {u"5 ", false}, {u"800 ;x", false}, {u"1.5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(StrIsNumber(c.first), c.second) << std::u16string(c.first).size();
}

TEST(Strings, CutReplaceCountInvert) {
  WCHAR path[] = u"a\\b\\c.png";
  // The last backslash, at index 3, is overwritten with the terminator and its address returned.
  // When the character is absent the result is null and the text stays whole.
  WCHAR* cut = StrCutAtLast(path, u'\\');
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut, path + 3);
  EXPECT_EQ(std::u16string(path), u"a\\b");
  EXPECT_EQ(StrCutAtLast(path, u'/'), nullptr);
  EXPECT_EQ(std::u16string(path), u"a\\b");

  WCHAR text[] = u"a/b/c";
  EXPECT_EQ(StrCountChar(text, u'/'), 2);
  EXPECT_EQ(StrReplaceChar(text, u'/', u'\\'), 2);
  EXPECT_EQ(std::u16string(text), u"a\\b\\c");
  EXPECT_EQ(StrCountChar(text, u'/'), 0);

  WCHAR name[] = u"Player \u00E9";
  StrInvertBits(name);
  // The complement is computed as an int, so it is cast back to 16 bits: 0x0050 becomes 0xFFAF.
  // Inverting twice restores the text.
  EXPECT_EQ(name[0], WCHAR(~u'P'));
  StrInvertBits(name);
  EXPECT_EQ(std::u16string(name), u"Player \u00E9");
}

TEST(Strings, DupAndCopy) {
  WCHAR* copy = StrDup(u"settings");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"settings");
  // The copy comes from the engine's allocator and has to go back through EngineFree.
  EngineFree(copy, __FILE__, __LINE__);
  EXPECT_EQ(StrDup(nullptr), nullptr);

  WCHAR out[4];
  // A size of 4 leaves room for three characters and the terminator. A null source still writes
  // the terminator, so the buffer ends up empty rather than stale.
  EXPECT_EQ(StrCopy(out, 4, u"abcdef"), 3u);
  EXPECT_EQ(std::u16string(out), u"abc");
  EXPECT_EQ(StrCopy(out, 4, nullptr), 0u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(StrLenW(u"abc"), 3u);
  EXPECT_EQ(StrLenA("abcd"), 4u);
}

TEST(Strings, NarrowAndWideConversions) {
  WCHAR wide[8];
  EXPECT_EQ(NarrowToWide("\x41\x80\xFF", wide, 8), 3u);
  EXPECT_EQ(wide[0], 0x0041);
  EXPECT_EQ(wide[1], 0x0080);  // zero-extended, not 0xFF80
  EXPECT_EQ(wide[2], 0x00FF);
  EXPECT_EQ(wide[3], 0);

  char narrow[8];
  // Narrowing keeps the low byte of each character, so 0x0141 becomes 0x41, an "A".
  const WCHAR source[] = {u'a', 0x0141, 0x00E9, 0};
  EXPECT_EQ(WideToNarrow(source, narrow, 8), 3u);
  EXPECT_EQ(std::string(narrow), "a\x41\xE9");

  EXPECT_EQ(NarrowToWide("abcdef", wide, 3), 2u);
  EXPECT_EQ(std::u16string(wide), u"ab");
  // With room for one char just the terminator fits, and the length returned is 0.
  EXPECT_EQ(WideToNarrow(u"abcdef", narrow, 1), 0u);
  EXPECT_EQ(narrow[0], 0);
}
