// The creation of the world's services on a loaded world, and the main font: its type, the font
// file and page textures from the external or the main pack, and the pages a language needs.
#include "../Orvane3D_ToolBox_media/MediaFixture.h"
#include "C3DTexture.h"
#include "CBrightnessManager.h"
#include "CMouseCursor.h"
#include "CMusicManager.h"
#include "COrvaneFontEx.h"
#include "CScreenshot.h"
#include "CSoundsManager.h"
#include "CStringsManager.h"
#include "FontBuilder.h"

namespace {

// A font file of pages with these language masks, every glyph absent.
Bytes FontFile(const std::vector<uint32_t>& masks, uint32_t textureCount) {
  // Page i of the file gets masks[i], so a test states the languages of its pages by position.
  std::vector<FontPageData> pages;
  for (uint32_t mask : masks) {
    FontPageData page;
    page.languageMask = mask;
    page.characters = {u'a', u'b'};
    // All rectangles are zero, which makes the glyphs absent: the tests look at pages and
    // textures, not at letters.
    page.rects.assign(256, FontRect{0, 0, 0, 0});
    page.metrics = FontMetrics{30, {0, 0, 0}, 1024.0f, 1024.0f};
    pages.push_back(page);
  }
  // The texture count is passed on its own and not derived from the number of pages.
  return MakeMultiPageFontFile(pages, textureCount);
}

// The length is what matters: it becomes the texture's width, so blocks of different sizes show
// which image a page was loaded from.
Bytes Block(size_t n) { return Bytes(n, 0x5A); }

// After C++ escaping the path holds one backslash, the same spelling as the pack entries below.
const char* const kFontSettings = "[MAIN_FONT]\nMAIN_FONT_CHARSET_FILE_PATH = fonts\\main.font\n";

// The helpers work through the world, so a test calls LoadWorld before using them.
class ServiceCreation : public MediaTest {
 protected:
  // An external pack over a temporary file that the world takes.
  void GiveExternalPack(const std::vector<PackEntry>& entries) {
    Bytes pack;
    std::string error;
    // An ASSERT in a helper leaves the helper only; the test goes on, with its failure recorded.
    ASSERT_TRUE(BuildPack(entries, kBuildScrambleKey, true, &pack, &error)) << error;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(pack.data(), 1, pack.size(), file);
    world->SetExternalPacker(u"external.pak", 0, file);
  }
  // The cast is unchecked and holds only for the multi-page font, which is why the TrueType test
  // uses GetFont directly.
  COrvaneFontEx* Font() { return static_cast<COrvaneFontEx*>(world->GetFont()); }
  // The width of page i's texture: the test renderer makes one texel per byte of the image.
  int PageWidth(UINT i) {
    // With no font or no texture the width is -1, so a test fails on a comparison instead of
    // crashing.
    C3DTexture* t = Font() ? Font()->GetTexture(i) : nullptr;
    return t ? t->GetWidth() : -1;
  }
};

}  // namespace

TEST_F(ServiceCreation, EveryServiceIsMadeAndReplacedByItsLoad) {
  MediaOptions o;
  o.audio = true;
  LoadWorld(o);
  // The file must exist before LoadMusicManager, which fails without it, as the next test shows.
  WriteDataFile("music.wav", Tone(1000));
  ASSERT_EQ(world->LoadScreenshot(), RESULT_OK);
  ASSERT_NE(world->GetScreenshot(), nullptr);
  EXPECT_NE(world->GetScreenshot()->GetTexture(), nullptr) << "made with its Create";
  ASSERT_EQ(world->LoadBrightnessManager(), RESULT_OK);
  ASSERT_EQ(world->LoadStringsManager(), RESULT_OK);
  ASSERT_EQ(world->LoadSoundsManager(), RESULT_OK);
  ASSERT_NE(world->GetSoundsManager(), nullptr);
  ASSERT_EQ(world->LoadMusicManager(), RESULT_OK);
  ASSERT_NE(world->GetMusicManager(), nullptr);
  world->LoadMouseCursor(1);  // the pointer image
  ASSERT_NE(world->GetMouseCursor(), nullptr);
  EXPECT_EQ(world->GetMouseCursor()->GetFlags(), 1u) << "made with its Create and the flags";

  // Each load replaces its service; the old ones are unloaded and deleted (the sanitizer checks).
  EXPECT_EQ(world->LoadScreenshot(), RESULT_OK);
  EXPECT_EQ(world->LoadBrightnessManager(), RESULT_OK);
  EXPECT_EQ(world->LoadSoundsManager(), RESULT_OK);
  EXPECT_EQ(world->LoadMusicManager(), RESULT_OK);
  EXPECT_NE(world->GetMusicManager(), nullptr);
}

// A failed load keeps its manager, so a non-null pointer does not prove that the load worked. The
// world still holds the object and frees it in its unload.
TEST_F(ServiceCreation, AServiceWhoseLoadFailsStaysForTheUnload) {
  MediaOptions o;
  o.audio = true;  // and no music file in the data folder
  LoadWorld(o);
  EXPECT_EQ(world->LoadMusicManager(), RESULT_FAIL);
  EXPECT_NE(world->GetMusicManager(), nullptr);
}

TEST_F(ServiceCreation, TheSoundsManagerReadsThroughTheRawStreamOpener) {
  MediaOptions o;
  o.audio = true;
  o.pack = {{"strings/_sounds.ascii.ucs2.raw", Bytes()}};
  LoadWorld(o);
  ASSERT_EQ(world->LoadSoundsManager(), RESULT_OK);
  // This pack lacks the list, so the search has to pass it and go on to the main pack's entry.
  GiveExternalPack({{"other", Block(1)}});
  // The list is looked up in the external pack first, then in the main pack.
  EXPECT_EQ(world->GetSoundsManager()->OnRawSounds(u"strings/"), RESULT_FAIL) << "an empty list is refused";
}

TEST_F(ServiceCreation, TheMultiPageFontAndItsPagesComeFromTheMainPack) {
  MediaOptions o;
  o.gameSettings = kFontSettings;
  // The masks 1, 2 and 3 make one page for the first language group, one for the second and one
  // shared by both. The image sizes 10, 11 and 12 identify the pages by width.
  o.pack = {{"fonts\\main.font", FontFile({1, 2, 3}, 3)},
            {"charset.0.png", Block(10)},
            {"charset.1.png", Block(11)},
            {"charset.2.png", Block(12)}};
  LoadWorld(o);
  // The argument 1 asks for the multi-page font, type 2, and this load creates the textures of all
  // pages whatever the language.
  ASSERT_EQ(world->LoadFont(1), RESULT_OK);
  EXPECT_EQ(world->GetFontType(), 2);
  ASSERT_NE(Font(), nullptr);
  EXPECT_EQ(Font()->GetPageCount(), 3u);
  EXPECT_EQ(std::u16string(wd->fontPath), u"fonts\\main.font");
  EXPECT_EQ(PageWidth(0), 10);
  EXPECT_EQ(PageWidth(1), 11);
  EXPECT_EQ(PageWidth(2), 12);

  // Latin (mask 1): pages 0 and 2 are needed, page 1 is released.
  ASSERT_EQ(world->LoadFontTextures(0), RESULT_OK);
  // A page is needed when its mask shares a bit with the language's: 1 & 1 and 3 & 1 are set, 2 &
  // 1 is zero. A released page keeps its texture object, so GetTexture stays non-null and just
  // IsCreated changes.
  EXPECT_TRUE(Font()->GetTexture(0)->IsCreated());
  EXPECT_FALSE(Font()->GetTexture(1)->IsCreated());
  EXPECT_TRUE(Font()->GetTexture(2)->IsCreated());
  // Russian (mask 2): page 1 is loaded again, page 0 released.
  ASSERT_EQ(world->LoadFontTextures(8), RESULT_OK);
  // With mask 2 the choice turns round: 1 & 2 is zero, 2 & 2 and 3 & 2 are set. Page 1 has to be
  // read from the pack again.
  EXPECT_FALSE(Font()->GetTexture(0)->IsCreated());
  EXPECT_EQ(PageWidth(1), 11);
  EXPECT_TRUE(Font()->GetTexture(2)->IsCreated());
  // Language numbers outside the range, here 12 and -1, are refused.
  EXPECT_EQ(world->LoadFontTextures(12), RESULT_FAIL);
  EXPECT_EQ(world->LoadFontTextures(-1), RESULT_FAIL);

  // A second load replaces the font.
  ASSERT_EQ(world->LoadFont(1), RESULT_OK);
  // Page 0 had been released for the last language, so its width shows that the new font loaded
  // its pages afresh.
  EXPECT_EQ(PageWidth(0), 10);
}

TEST_F(ServiceCreation, AnExternalPackGivesTheFontAndPagesFirst) {
  MediaOptions o;
  o.gameSettings = kFontSettings;
  o.pack = {{"fonts\\main.font", FontFile({1}, 1)}, {"charset.0.png", Block(10)}, {"charset.1.png", Block(11)}};
  LoadWorld(o);
  // Given before LoadFont, which is when the packs are searched. Widths of 20 and more mark the
  // external images, and two pages instead of one mark the external font file.
  GiveExternalPack({{"fonts\\main.font", FontFile({1, 1}, 2)}, {"charset.0.png", Block(20)}, {"charset.1.png", Block(21)}});
  ASSERT_EQ(world->LoadFont(1), RESULT_OK);
  EXPECT_EQ(Font()->GetPageCount(), 2u) << "the external pack's font file";
  EXPECT_EQ(PageWidth(0), 20);
  EXPECT_EQ(PageWidth(1), 21);
}

TEST_F(ServiceCreation, PagesMayAllComeFromTheMainPackBesideAnExternalOne) {
  MediaOptions o;
  o.gameSettings = kFontSettings;
  o.pack = {{"fonts\\main.font", FontFile({1, 1}, 2)}, {"charset.0.png", Block(10)}, {"charset.1.png", Block(11)}};
  LoadWorld(o);
  // This pack is open but has neither the font nor a page, so each lookup misses in it and goes on
  // to the main pack.
  GiveExternalPack({{"other", Block(1)}});
  ASSERT_EQ(world->LoadFont(1), RESULT_OK);
  EXPECT_EQ(PageWidth(0), 10);
  EXPECT_EQ(PageWidth(1), 11);
}

// Pages must not be mixed. Page 0 comes from the external pack, so page 1 has to come from there
// too, and the load fails although the main pack has charset.1.png. The font file itself comes
// from the main pack and does not count.
TEST_F(ServiceCreation, APageMissingFromTheExternalPackAfterAnotherCameFromItFails) {
  MediaOptions o;
  o.gameSettings = kFontSettings;
  o.pack = {{"fonts\\main.font", FontFile({1, 1}, 2)}, {"charset.0.png", Block(10)}, {"charset.1.png", Block(11)}};
  LoadWorld(o);
  GiveExternalPack({{"charset.0.png", Block(20)}});
  EXPECT_EQ(world->LoadFont(1), RESULT_FAIL);
}

TEST_F(ServiceCreation, FontFailuresAndTypes) {
  MediaOptions o;
  // The appended keys fall in the [MAIN_FONT] section that kFontSettings opens. The texture path
  // comes from settings, so it must not go to a printf-style call as it stands: %s and %n would
  // take arguments that are not there. For page 0 just %d is replaced, giving page_0_%s_%n.png.
  o.gameSettings = std::string(kFontSettings) + "LOAD_FONT_TYPE = 7\nMAIN_FONT_CHARSET_TEXTURE_PATH = page_%d_%s_%n.png\n";
  o.pack = {{"fonts\\main.font", FontFile({1}, 1)}, {"page_0_%s_%n.png", Block(9)}};
  LoadWorld(o);
  // The argument 0 takes the type from LOAD_FONT_TYPE. The refused type is still recorded, so
  // GetFontType returns 7 after the failure.
  EXPECT_EQ(world->LoadFont(0), RESULT_FAIL) << "type 7 is no font type";
  EXPECT_EQ(world->GetFontType(), 7);
  EXPECT_EQ(world->LoadFontTextures(0), RESULT_FAIL) << "only the multi-page font has pages";
  // The argument 1 overrides the settings, so the unusable type 7 no longer matters.
  ASSERT_EQ(world->LoadFont(1), RESULT_OK) << "the page name keeps every conversion but its one %d";
  EXPECT_EQ(PageWidth(0), 9);

}

TEST_F(ServiceCreation, AMissingFontFileFails) {
  MediaOptions o;
  o.gameSettings = "[MAIN_FONT]\nMAIN_FONT_CHARSET_FILE_PATH = absent.font\n";
  // The page image is present, so the missing font file alone causes the failure.
  o.pack = {{"charset.0.png", Block(9)}};
  LoadWorld(o);
  EXPECT_EQ(world->LoadFont(1), RESULT_FAIL);
}

TEST_F(ServiceCreation, TrueTypeFontsComeFromTheirSettings) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The test needs a real font from the system and is skipped where it is not installed.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  FILE* f = std::fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  Bytes ttf;
  int c;
  while ((c = std::fgetc(f)) != EOF) ttf.push_back(Bytes::value_type(c));
  std::fclose(f);
  MediaOptions o;
  // No reference size is set, so the 30 expected at the end can only be the default.
  o.gameSettings = "[MAIN_FONT]\nLOAD_FONT_TYPE = 0\nMAIN_FONT_TTF_FILE_PATH = fonts\\sans.ttf\n";
  o.pack = {{"fonts\\sans.ttf", ttf}};
  LoadWorld(o);
  ASSERT_EQ(world->LoadFont(0), RESULT_OK);
  EXPECT_EQ(world->GetFontType(), 0);
  ASSERT_NE(world->GetFont(), nullptr);
  EXPECT_EQ(world->GetFont()->GetMetrics()->referenceSize, 30) << "MAIN_FONT_TTF_CHAR_SIZE_REF's default";
}
