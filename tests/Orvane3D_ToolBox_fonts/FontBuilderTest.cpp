// The font builder: page charsets, page names, and a TrueType font rendered into a multi-page font
// file and page images that the game's readers take back.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "C3DTextureRaw.h"
#include "FontBuilder.h"
#include "FontFixture.h"

namespace {

TEST(FontBuilderPages, PagesAreAMaskAndRangesOfCharacters) {
  FontPageCharset page;
  std::string error;
  ASSERT_TRUE(ParsePageCharset("0x1F:0-255", &page, &error)) << error;
  EXPECT_EQ(page.languageMask, 0x1Fu);
  ASSERT_EQ(page.characters.size(), 256u);
  EXPECT_EQ(page.characters[255], 255);
  ASSERT_TRUE(ParsePageCharset("2:0x410-0x412,0x401,65", &page, &error)) << error;
  EXPECT_EQ(page.languageMask, 2u);
  // The list keeps the order it was written in: 0x401 stays behind 0x412 and 65 comes last. The
  // order matters because a character's place in the list is its glyph number within the page.
  EXPECT_EQ(page.characters, (std::vector<uint16_t>{0x410, 0x411, 0x412, 0x401, 65}));
  // 0-255 is accepted above with 256 characters, while 0-256 would make 257. Other entries lack
  // the colon or an item, reverse a range, go beyond 16 bits, or use a sign or letters where a
  // number belongs.
  for (const char* bad : {"", "1", "x:1", "1:", "1:5-3", "1:0-256", "1:0x10000", "1:a-b", "-1:5", "1:1,,2"})
    EXPECT_FALSE(ParsePageCharset(bad, &page, &error)) << bad;
}

TEST(FontBuilderPages, PageNamesTakeOneNumberAndNoOtherConversion) {
  std::string name;
  EXPECT_TRUE(PageFileName("charset.%d.png", 3, &name));
  EXPECT_EQ(name, "charset.3.png");
  EXPECT_TRUE(PageFileName("a%%b%d", 12, &name));
  EXPECT_EQ(name, "a%b12");
  // A pattern without %d would give every page the same name, and a second %d would have no number
  // to take. A lone % at the end is refused too, while %% above stands for one percent sign.
  for (const char* bad : {"charset.png", "%d%d", "%s.png", "%x", "100%"})
    EXPECT_FALSE(PageFileName(bad, 0, &name)) << bad;
}

// Renders two pages at size 24 for each test: 128 codes from 0 with mask 0x1F, and the 64 codes
// 0x410 to 0x44F with mask 2. A skip or a failed assertion in SetUp keeps the test body from
// running, so the tests can rely on built.
class FontBuilderRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ASSERT_EQ(w.loadResult, RESULT_OK);
    std::string error;
    FontPageCharset latin, cyrillic;
    ASSERT_TRUE(ParsePageCharset("0x1F:0-127", &latin, &error));
    ASSERT_TRUE(ParsePageCharset("2:0x410-0x44F", &cyrillic, &error));
    ASSERT_TRUE(RenderFontPages(kDejaVuSans, 24, 3, {latin, cyrillic}, &built, &error)) << error;
  }

  FontWorld w;
  BuiltFont built;
  TempFolder folder;
};

// Glyph codes are page * 0x100 + place in that page's list, so page 1 with its 64 characters
// covers 0x100 to 0x13F.
TEST_F(FontBuilderRender, TheFileReadsBackIntoAMultiPageFont) {
  ASSERT_EQ(built.pages.size(), 2u);
  Bytes file = MakeMultiPageFontFile(built.pages, 2);
  COrvaneFontEx font(w.data);
  ASSERT_EQ(font.Create(kFontScreenMesh, 64), RESULT_OK);
  ASSERT_EQ(font.MakeFontCharsetFromAddress(file.data(), DWORD(file.size())), RESULT_OK);
  EXPECT_EQ(font.GetPageCount(), 2u);
  EXPECT_EQ(font.GetTextureCount(), 2u);
  EXPECT_EQ(font.GetPage(0)->languageMask, 0x1Fu);
  EXPECT_EQ(font.GetPage(1)->languageMask, 2u);
  EXPECT_EQ(font.GetPage(1)->characterCount, 64u);
  // Control characters and glyphs past the list get no rectangle; the letters do.
  for (DWORD c : {0u, 10u, 31u, 127u, 128u, 255u, 0x140u})
    EXPECT_TRUE(IsAbsentRect(*font.GetGlyphRect(c))) << c;
  // 0x13F is the last Cyrillic glyph, and 0x140 in the loop above is the first code past it.
  // Adding 0u gives the letters the type of the other items; a braced list of mixed types would
  // not compile here.
  for (DWORD c : {32u, 'A' + 0u, 'z' + 0u, 0x100u, 0x13Fu})
    EXPECT_FALSE(IsAbsentRect(*font.GetGlyphRect(c))) << c;
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(font.GetMetrics(p)->referenceSize, 24);
    EXPECT_FLOAT_EQ(font.GetMetrics(p)->atlasWidth, 1024);
    EXPECT_FLOAT_EQ(font.GetMetrics(p)->atlasHeight, float(built.imageHeights[p]));
  }
  // Cyrillic "А" (page 1, glyph 0) is as wide as the Latin "A".
  EXPECT_NEAR(font.Measure(u"\u0100", 24, 24).x, font.Measure(u"A", 24, 24).x, 1.0f);
  // This is an array because RemapChars rewrites the text in place. 0x13F is place 63 of page 1,
  // and 0x410 + 63 = 0x44F; A is on page 0 at its own code and stays as it is.
  char16_t text[] = u"\u0100\u013FA";
  font.RemapChars(text);
  EXPECT_EQ(std::u16string(text), u"\u0410\u044FA");
  font.Release();
}

TEST_F(FontBuilderRender, TheFilesAreWrittenAndThePagesDecode) {
  std::string error;
  ASSERT_TRUE(WriteFontFiles(built, folder.File("out"), "font.charset", "charset.%d.png", &error)) << error;
  Bytes file;
  ASSERT_TRUE(ReadWholeFile(folder.File("out/font.charset"), &file, &error));
  EXPECT_EQ(file, MakeMultiPageFontFile(built.pages, 2));
  for (int p = 0; p < 2; ++p) {
    C3DTextureRaw image(w.data);
    std::string path = folder.File("out/charset." + std::to_string(p) + ".png");
    ASSERT_EQ(image.LoadFromFile(Utf8ToWide(path.c_str()).c_str()), RESULT_OK) << path;
    EXPECT_EQ(image.GetWidth(), 1024);
    EXPECT_EQ(image.GetHeight(), built.imageHeights[p]);
    EXPECT_EQ(image.GetBitsPerPixel(), 32);
    // Bottom-up in memory, top-down in the builder's image.
    size_t row = 1024 * 4;
    size_t h = image.GetHeight();
    // The first row in memory is paired with the last row of the built image, and the last with
    // the first. A row is 1024 * 4 = 4096 bytes.
    EXPECT_EQ(Bytes(image.GetPixels(), image.GetPixels() + row),
              Bytes(built.images[p].end() - row, built.images[p].end()));
    EXPECT_EQ(Bytes(image.GetPixels() + (h - 1) * row, image.GetPixels() + h * row),
              Bytes(built.images[p].begin(), built.images[p].begin() + row));
    image.Free();
  }
  // %s is refused as a page pattern, so this call must fail. Neither it nor the good call before
  // it may leave the temporary charset file behind.
  EXPECT_FALSE(WriteFontFiles(built, folder.File("out"), "font.charset", "%s", &error));
  EXPECT_FALSE(std::filesystem::exists(folder.File("out/font.charset.tmp")));
}

TEST(FontBuilderProgram, RendersTheDefaultPageAndRefusesBadArguments) {
  if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const char* build = std::getenv("ORVANE_BUILD_DIR");
  // An unset variable fails the test, while a missing font or program only skips it.
  ASSERT_NE(build, nullptr);
  std::string program = std::string(build) + "/tools/font_builder/font_builder";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "font_builder is not built";
  TempFolder folder;
  std::string run = program + " --ttf " + kDejaVuSans + " --size 16 --output " + folder.File("out");
  EXPECT_EQ(std::system((run + " 2>/dev/null").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.File("out/font.charset")));
  EXPECT_TRUE(std::filesystem::exists(folder.File("out/charset.0.png")));
  // The run string already holds --size 16, so the bad value arrives as a second --size and must
  // still be refused. The failing calls are judged by their nonzero status alone, with their
  // messages sent to /dev/null.
  EXPECT_NE(std::system((run + " --size 0 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((run + " --page 1:9-2 2>/dev/null").c_str()), 0);
  EXPECT_NE(
      std::system(
          (program + " --ttf missing.ttf --size 16 --output " + folder.File("x") + " 2>/dev/null").c_str()),
      0);
  EXPECT_NE(std::system((program + " 2>/dev/null").c_str()), 0);
}

// Reads a font that already lies in the build folder instead of rendering one, so it covers
// loading the charset by path, where the test above reads it from memory.
TEST(FontBuilderProgram, TheBuildRendersTheFontsItIsAskedFor) {
  const char* build = std::getenv("ORVANE_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  std::string folder = std::string(build) + "/tests/Orvane3D_ToolBox_fonts/built_font";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no font was rendered (fonts-dejavu-core missing)";
  FontWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  COrvaneFontEx font(w.data);
  ASSERT_EQ(font.Create(kFontScreenMesh, 16), RESULT_OK);
  ASSERT_EQ(font.LoadFontCharsetFromFile(Utf8ToWide((folder + "/font.charset").c_str()).c_str()), RESULT_OK);
  EXPECT_EQ(font.GetPageCount(), 2u);
  EXPECT_EQ(font.GetTextureCount(), 2u);
  EXPECT_EQ(font.GetMetrics(1)->referenceSize, 20);
  // The array is indexed by place in the page, so this is the seventeenth character of page 1.
  EXPECT_EQ(font.GetPage(1)->characters[0x10], 0x410);
  for (int p = 0; p < 2; ++p) {
    C3DTextureRaw image(w.data);
    std::string path = folder + "/charset." + std::to_string(p) + ".png";
    ASSERT_EQ(image.LoadFromFile(Utf8ToWide(path.c_str()).c_str()), RESULT_OK) << path;
    // The height comes once from the PNG and once from the charset file. The two are separate
    // files and must describe the same image.
    EXPECT_FLOAT_EQ(float(image.GetHeight()), font.GetMetrics(p)->atlasHeight);
    image.Free();
  }
  font.Release();
}

}  // namespace
