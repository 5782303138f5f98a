// The multi-page font: its file read and checked as a whole, pages of their own metrics and vertex
// ranges, page textures, remapping and the paged wrap.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "PackFixture.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "CStreamMemory.h"
#include "FontBuilder.h"
#include "FontFixture.h"
#include "PackFile.h"

namespace {

// Page 1's glyphs: reference size 20 in an atlas 2560 wide, so a rectangle of w / 128 advances
// 2 x w x sx / 2 = w x sx as on page 0, but its rectangles differ.
FontMetrics PageOneMetrics() {
  FontMetrics m = {};
  m.referenceSize = 20;
  m.atlasWidth = 2560.0f;
  m.atlasHeight = 256.0f;
  return m;
}

// Two pages: page 0 the test glyphs, characters 0 to 255; page 1 glyphs 0x00 to 0x4F three units
// wide, standing for the characters 0x410 and on (only three of them listed).
std::vector<FontPageData> TwoPages() {
  // Page 0 carries 256 characters, the most a page may list: the same file with 257 on a page is
  // refused further down.
  FontPageData zero;
  zero.languageMask = 0x1F;
  for (int c = 0; c < 256; ++c) zero.characters.push_back(uint16_t(c));
  for (DWORD c = 0; c < 256; ++c) zero.rects.push_back(TestRect(c));
  zero.metrics = TestMetrics();
  FontPageData one;
  one.languageMask = 0x2;
  // A value other than zero, so that reading the field back shows it came from the file and not
  // from cleared memory.
  one.reserved = 7;
  one.characters = {0x410, 0x411, 0x412};
  // A page has 256 rectangles however few characters it lists. Those from 0x50 on stay empty and
  // have no width.
  one.rects.assign(256, FontRect{});
  // The last glyph, 0x4F = 79, ends at 82 / 128, still inside the atlas. The rectangles start at v
  // = 0.5, which the drawing test looks for.
  for (DWORD i = 0; i < 0x50; ++i) one.rects[i] = FontRect{i / 128.0f, 0.5f, (i + 3) / 128.0f, 0.75f};
  one.metrics = PageOneMetrics();
  return {zero, one};
}

// Each test gets its own world and a screen font with room for 16 characters but no pages yet. The
// test body loads a file; pages, groups and texture slots all follow from that load.
class FontEx : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.loadResult, RESULT_OK);
    ASSERT_EQ(font.Create(kFontScreenMesh, 16), RESULT_OK);
  }
  // Runs before the members are destroyed, so the font lets go of its mesh and textures while the
  // world and its renderer still exist.
  void TearDown() override { font.Release(); }

  HRESULT Load(const Bytes& file) { return font.MakeFontCharsetFromAddress(file.data(), DWORD(file.size())); }
  // The page textures the managed world would make.
  C3DTexture* MakeTexture(const char* bytes) {
    return w.renderer->MakeTextureFromAddress(0x10000001, kFontTextureFormat, bytes,
                                              DWORD(std::strlen(bytes)), nullptr);
  }

  // Must stay above the font: members are built in the order of declaration, and the font takes
  // w.data when it is built.
  FontWorld w;
  COrvaneFontEx font{w.data};
  TempFolder folder;
};

TEST_F(FontEx, ATwoPageFileSetsPagesTablesAndOneGroupPerPage) {
  // Create alone makes no group; the groups come with the pages of a file.
  EXPECT_EQ(font.GetPageCount(), 0u);
  EXPECT_EQ(font.GetMesh()->GetGroupCount(), 0u);
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 1)), RESULT_OK);
  EXPECT_EQ(font.GetPageCount(), 2u);
  // The count is the file's own, here 1 for two pages, and says nothing about textures already
  // set.
  EXPECT_EQ(font.GetTextureCount(), 1u);
  ASSERT_NE(font.GetPage(1), nullptr);
  EXPECT_EQ(font.GetPage(0)->languageMask, 0x1Fu);
  EXPECT_EQ(font.GetPage(1)->languageMask, 0x2u);
  EXPECT_EQ(font.GetPage(1)->reserved, 7u);
  EXPECT_EQ(font.GetPage(1)->characterCount, 3u);
  EXPECT_EQ(font.GetPage(2), nullptr);
  // The high byte of a font code picks the page and the low byte the glyph: 0x141 is glyph 0x41 =
  // 65 of page 1, whose left edge is 65 / 128.
  EXPECT_FLOAT_EQ(font.GetGlyphRect(0x141)->left, 0x41 / 128.0f);
  EXPECT_EQ(font.GetMetrics(1)->referenceSize, 20);
  // Each page has its group and its range of 6 x capacity vertices, indexed from 0.
  C3DObject* mesh = font.GetMesh();
  EXPECT_EQ(mesh->GetGroupCount(), 2u);
  EXPECT_EQ(mesh->GetVertexCount(), 2u * 6 * 16);
  EXPECT_EQ(mesh->GetIndex(0), 0);
  EXPECT_EQ(mesh->GetIndex(6 * 16 - 1), 6 * 16 - 1);
  // The second page's indices begin again at 0, so they count from the first vertex of their
  // group, not from the start of the mesh.
  EXPECT_EQ(mesh->GetIndex(6 * 16), 0);
  EXPECT_EQ(mesh->GetIndex(6 * 16 + 5), 5);
}

TEST_F(FontEx, PageTexturesAreRefusedBeyondTheFilesCount) {
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 1)), RESULT_OK);
  C3DTexture* textures[2] = {MakeTexture("page0"), MakeTexture("page1")};
  // Two textures for a file that allows one: the call fails as a whole, and not even the first is
  // taken.
  EXPECT_EQ(font.SetPageTextures(textures, 2), RESULT_FAIL);
  EXPECT_EQ(font.GetTexture(0), nullptr);
  EXPECT_EQ(font.SetPageTextures(textures, 1), RESULT_OK);
  EXPECT_EQ(font.GetTexture(0), textures[0]);
  EXPECT_EQ(font.GetTexture(1), nullptr);
  EXPECT_EQ(textures[0]->GetRef(), 1);
  EXPECT_EQ(font.SetPageTextures(nullptr, 0), RESULT_OK);
  // The font never took this texture, so the test has to delete it itself.
  w.renderer->DeleteTexture(textures[1], 1);
}

TEST_F(FontEx, EachCharacterGoesToItsPagesRangeWithItsPagesMetrics) {
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 2)), RESULT_OK);
  // Page 1's glyphs are three units wide at its own scale.
  EXPECT_FLOAT_EQ(font.Measure(u"a\u0141", 10, 20).x, 40);
  // Code 0x241 would be on page 2. It adds no width, which leaves the 30 of the page 1 glyph.
  EXPECT_FLOAT_EQ(font.Measure(u"\u0241\u0141", 10, 20).x, 30);  // no page 2
  w.renderer->drawn.clear();
  Vector3 pos = {0, 0, 0};
  // Two characters of page 0, two of page 1 and one of the missing page 3: 10 + 30 + 10 + 30 + 0 =
  // 80, counted from a pen that starts at 0.5.
  Vector3 end = font.Print(u"a\u0141b\u0142\u0341", &pos, 0, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(end.x, 0.5f + 80);
  // Both pages go out in a single Render, one group each, although their characters alternate in
  // the text.
  ASSERT_EQ(w.renderer->drawn.size(), 1u);
  const DrawnMesh& m = w.renderer->drawn[0];
  ASSERT_EQ(m.groups.size(), 2u);
  EXPECT_EQ(m.groups[0].firstVertex, 0);
  EXPECT_EQ(m.groups[0].vertexCount, 12);
  EXPECT_EQ(m.groups[0].primitiveCount, 4);
  // Page 1's range starts at vertex 96, set by the capacity, and not at 12 where page 0's used
  // vertices end.
  EXPECT_EQ(m.groups[1].firstVertex, 6 * 16);
  EXPECT_EQ(m.groups[1].vertexCount, 12);
  EXPECT_EQ(m.groups[1].primitiveCount, 4);
  // a at 0.5, the page 1 glyph after it, b after that.
  EXPECT_FLOAT_EQ(m.groups[0].vertices[0].x, 0.5f);
  EXPECT_FLOAT_EQ(m.groups[1].vertices[0].x, 10.5f);
  EXPECT_FLOAT_EQ(m.groups[1].vertices[0].u, 0x41 / 128.0f);
  EXPECT_FLOAT_EQ(m.groups[1].vertices[0].v, 0.5f);
  // Vertex 6 is the first of the group's second character: b follows a and the page 1 glyph, 0.5 +
  // 10 + 30.
  EXPECT_FLOAT_EQ(m.groups[0].vertices[6].x, 40.5f);
  EXPECT_FLOAT_EQ(m.groups[1].vertices[6].x, 50.5f);
}

TEST_F(FontEx, CharactersOfMissingPagesAreSkippedCopiedOrKept) {
  std::vector<FontPageData> one = TwoPages();
  one.resize(1);
  ASSERT_EQ(Load(MakeMultiPageFontFile(one, 1)), RESULT_OK);
  EXPECT_FLOAT_EQ(font.Measure(u"a\u0141b", 10, 20).x, 20);
  w.renderer->drawn.clear();
  Vector3 pos = {0, 0, 0};
  font.Print(u"a\u0141b", &pos, 0, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
  EXPECT_EQ(w.renderer->drawn.at(0).groups.at(0).vertexCount, 12);
  char16_t out[16];
  // The wrap keeps characters without a page and gives them no width, so the line stays well below
  // 100 and all 5 units are copied. The result leaves out the closing zero.
  EXPECT_EQ(font.WordWrapPaged(10, 20, u"\u0141\u0141 ab", out, 16, 100, u' ', nullptr, nullptr), 5u);
  EXPECT_EQ(std::u16string(out), u"\u0141\u0141 ab");
  char16_t text[] = u"A\u0141";
  font.RemapChars(text);
  EXPECT_EQ(std::u16string(text), u"A\u0141");
}

TEST_F(FontEx, RemapCharsTurnsFontCodesIntoTheirCharacters) {
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 2)), RESULT_OK);
  // The text is changed in place, so it must be a writable array. Code 0x100 is entry 0 of page 1
  // and becomes 0x410; 0x102 is entry 2 and becomes 0x412.
  char16_t text[] = u"A\u0100\u0102\u0103\u0300";
  font.RemapChars(text);
  // Index 3 equals page 1's character count: unchanged; page 3 does not exist.
  EXPECT_EQ(std::u16string(text), u"A\u0410\u0412\u0103\u0300");
  // A null text must simply return; there is no result to check.
  font.RemapChars(nullptr);
}

TEST_F(FontEx, TheWrapMeasuresEachPageAndAlwaysDropsATrailingBreak) {
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 2)), RESULT_OK);
  char16_t out[32];
  // Each page 1 glyph is 30 wide.
  EXPECT_EQ(font.WordWrapPaged(10, 20, u"a\u0141 \u0141 ", out, 32, 50, u' ', nullptr, nullptr), 4u);
  EXPECT_EQ(std::u16string(out), u"a\u0141\n\u0141");
  char16_t tiny[3];
  // The size counts the closing zero, so 3 units hold two characters. The width of 500 plays no
  // part, since the whole text is 60 wide.
  EXPECT_EQ(font.WordWrapPaged(10, 20, u"abcdef", tiny, 3, 500, u' ', nullptr, nullptr), 2u);
  EXPECT_EQ(std::u16string(tiny), u"ab");
}

// The capacity of 16 counts characters of the whole text, not of each page. Of 20 alternating
// characters the first pass takes 16, 8 a page or 48 vertices each, and the second the last 4, 2 a
// page or 12 vertices each.
TEST_F(FontEx, ATextBeyondTheCapacityIsBuiltInPasses) {
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 2)), RESULT_OK);
  w.renderer->drawn.clear();
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += (i % 2) ? u'\u0141' : u'a';
  Vector3 pos = {0, 0, 0};
  Vector3 end = font.Print(text.c_str(), &pos, 0, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
  ASSERT_EQ(w.renderer->drawn.size(), 2u);
  EXPECT_EQ(w.renderer->drawn[0].groups[0].vertexCount, 48);
  EXPECT_EQ(w.renderer->drawn[0].groups[1].vertexCount, 48);
  EXPECT_EQ(w.renderer->drawn[1].groups[0].vertexCount, 12);
  EXPECT_EQ(w.renderer->drawn[1].groups[1].vertexCount, 12);
  // The pen carries on from one pass to the next: ten pairs of 10 + 30 after the starting 0.5.
  EXPECT_FLOAT_EQ(end.x, 0.5f + 10 * 40);
  EXPECT_FLOAT_EQ(end.y, 20);
}

TEST_F(FontEx, AHoveredTextIsBrightenedWhateverTheFlags) {
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 2)), RESULT_OK);
  Vector3 pos = {0, 0, 0};
  // Inside the text, which covers 20 x 20 units from the origin.
  Vector2 pointer = {5, 10};
  font.BuildText(u"ab", 0, &pos, 0, 0x80FF8000, 10, 20, &pointer, nullptr, 0);
  // Green rises from 0x80 to 0xFF; full red, zero blue and the alpha of 0x80 stay as they were.
  EXPECT_EQ(font.GetMesh()->GetVertexColor(0), 0x80FFFF00u);
}

// Every way a file can be wrong; each leaves the loaded font, its groups and its textures alone.
TEST_F(FontEx, ABadFileChangesNothing) {
  Bytes good = MakeMultiPageFontFile(TwoPages(), 1);
  ASSERT_EQ(Load(good), RESULT_OK);
  C3DTexture* texture = MakeTexture("page0");
  ASSERT_EQ(font.SetPageTextures(&texture, 1), RESULT_OK);

  // Builds each bad file from fresh pages, so that a case holds its own change and none of an
  // earlier one. The change is a plain function pointer, so the lambdas passed in cannot capture
  // anything.
  auto with = [](void (*change)(std::vector<FontPageData>*), uint32_t textures = 1) {
    std::vector<FontPageData> pages = TwoPages();
    change(&pages);
    return MakeMultiPageFontFile(pages, textures);
  };
  std::vector<std::pair<std::string, Bytes>> cases;
  // Tries every length from 0 to 64 bytes, then every 97th, to keep the number of loads small.
  for (size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 97))
    cases.push_back({"cut at " + std::to_string(n), Bytes(good.begin(), good.begin() + n)});
  // The steps of 97 may miss the last byte, so this length has its own case.
  cases.push_back({"cut by one", Bytes(good.begin(), good.end() - 1)});
  Bytes version = good;
  version[0] = 5;
  cases.push_back({"version 5", version});
  cases.push_back({"no page", MakeMultiPageFontFile({}, 0)});
  cases.push_back({"more textures than pages", MakeMultiPageFontFile(TwoPages(), 3)});
  // A font code has one byte for the page, so 256 pages are the most it can reach.
  std::vector<FontPageData> many(257, TwoPages()[1]);
  cases.push_back({"257 pages", MakeMultiPageFontFile(many, 1)});
  cases.push_back(
      {"257 characters", with([](std::vector<FontPageData>* p) { (*p)[1].characters.assign(257, 1); })});
  // Comparisons with NaN are false, so a test that only looks for edges in the wrong order would
  // let it through.
  cases.push_back({"NaN", with([](std::vector<FontPageData>* p) {
                     (*p)[1].rects[3].left = std::numeric_limits<float>::quiet_NaN();
                   })});
  cases.push_back(
      {"beyond the page", with([](std::vector<FontPageData>* p) { (*p)[0].rects[65].right = 1.25f; })});
  // The glyph's bottom is 0.75, so a top of 0.9 lies below it.
  cases.push_back({"inside out", with([](std::vector<FontPageData>* p) { (*p)[1].rects[3].top = 0.9f; })});
  cases.push_back(
      {"no reference size", with([](std::vector<FontPageData>* p) { (*p)[1].metrics.referenceSize = 0; })});
  cases.push_back({"endless atlas", with([](std::vector<FontPageData>* p) {
                     (*p)[0].metrics.atlasWidth = std::numeric_limits<float>::infinity();
                   })});
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.second), RESULT_FAIL) << c.first;
    // Checked after every case, so a failure names the file that disturbed the font and ends the
    // test there.
    ASSERT_EQ(font.GetPageCount(), 2u) << c.first;
  }
  EXPECT_EQ(font.GetTextureCount(), 1u);
  EXPECT_EQ(font.GetPage(1)->characterCount, 3u);
  EXPECT_FLOAT_EQ(font.GetGlyphRect(0x141)->left, 0x41 / 128.0f);
  EXPECT_EQ(font.GetMesh()->GetGroupCount(), 2u);
  EXPECT_EQ(font.GetTexture(0), texture);
  EXPECT_EQ(font.MakeFontCharsetFromAddress(nullptr, 10), RESULT_FAIL);
  EXPECT_EQ(font.LoadFontCharsetFromPacker(nullptr), RESULT_FAIL);
  EXPECT_EQ(font.LoadFontCharsetFromFile(folder.WideFile("missing.charset").c_str()), RESULT_FAIL);
  EXPECT_EQ(font.GetPageCount(), 2u);
}

TEST_F(FontEx, AnEmptyPageNeedsNoMetricsAndANewFileDropsTheTextures) {
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 1)), RESULT_OK);
  C3DTexture* texture = MakeTexture("page0");
  ASSERT_EQ(font.SetPageTextures(&texture, 1), RESULT_OK);
  std::vector<FontPageData> pages = TwoPages();
  pages[1].rects.assign(256, FontRect{});
  // Zero metrics are refused for a page with glyphs, as the case without a reference size shows,
  // but here no rectangle needs scaling.
  pages[1].metrics = FontMetrics{};
  pages[1].characters.clear();
  ASSERT_EQ(Load(MakeMultiPageFontFile(pages, 2)), RESULT_OK);
  EXPECT_EQ(font.GetTextureCount(), 2u);
  EXPECT_EQ(font.GetPage(1)->characterCount, 0u);
  // The new file allows two textures, but the old one is gone and none is set until
  // SetPageTextures is called again.
  EXPECT_EQ(font.GetTexture(0), nullptr);
  EXPECT_FLOAT_EQ(font.Measure(u"\u0141", 10, 20).x, 0);
}

TEST_F(FontEx, PackAndFileReadTheSameFile) {
  Bytes file = MakeMultiPageFontFile(TwoPages(), 2);
  OpenPack pack(MakePack({{"fonts\\main.charset", file}}));
  // The handle has to be placed on the entry first; the font then reads from where it stands.
  ASSERT_EQ(PackFindEntry(u"fonts\\main.charset", &pack.handle), RESULT_OK);
  ASSERT_EQ(font.LoadFontCharsetFromPacker(&pack.handle), RESULT_OK);
  EXPECT_EQ(font.GetPageCount(), 2u);
  folder.Write("main.charset", file);
  COrvaneFontEx other(w.data);
  ASSERT_EQ(other.Create(kFontScreenMesh, 8), RESULT_OK);
  ASSERT_EQ(other.LoadFontCharsetFromFile(folder.WideFile("main.charset").c_str()), RESULT_OK);
  EXPECT_EQ(other.GetPageCount(), 2u);
  EXPECT_EQ(other.GetMesh()->GetVertexCount(), 2u * 6 * 8);
  // The rectangles of both pages lie in one run, 2 x 256, so a single comparison from glyph 0
  // covers them all.
  EXPECT_EQ(std::memcmp(other.GetGlyphRect(0), font.GetGlyphRect(0), 512 * sizeof(FontRect)), 0);
  other.Release();
}

TEST_F(FontEx, ReadingNeedsTheMesh) {
  COrvaneFontEx bare(w.data);
  Bytes file = MakeMultiPageFontFile(TwoPages(), 2);
  CStreamMemory stream(STREAM_READ, file.data(), file.size());
  // Cleared first, so that the code found afterwards must come from the failed read.
  w.data->lastResult = 0;
  EXPECT_EQ(bare.ReadFontEx(&stream), RESULT_UNKNOWN_KIND);
  EXPECT_EQ(w.data->lastResult, RESULT_UNKNOWN_KIND);
  EXPECT_EQ(bare.Create(0, 16), RESULT_UNKNOWN_KIND);
}

TEST_F(FontEx, CreateFromCopiesPagesTablesAndTextures) {
  ASSERT_EQ(Load(MakeMultiPageFontFile(TwoPages(), 2)), RESULT_OK);
  C3DTexture* textures[2] = {MakeTexture("page0"), MakeTexture("page1")};
  ASSERT_EQ(font.SetPageTextures(textures, 2), RESULT_OK);
  COrvaneFontEx copy(w.data);
  ASSERT_EQ(copy.CreateFrom(&font, 4), RESULT_OK);
  EXPECT_EQ(copy.GetPageCount(), 2u);
  EXPECT_EQ(copy.GetTextureCount(), 2u);
  // The copy has a character table of its own with the same contents, while the textures below are
  // the same objects in both fonts.
  EXPECT_NE(copy.GetPage(1)->characters, font.GetPage(1)->characters);
  EXPECT_EQ(copy.GetPage(1)->characters[2], 0x412);
  EXPECT_EQ(copy.GetMesh()->GetVertexCount(), 2u * 6 * 4);
  EXPECT_EQ(copy.GetTexture(0), textures[0]);
  EXPECT_EQ(copy.GetTexture(1), textures[1]);
  EXPECT_FLOAT_EQ(copy.Measure(u"a\u0141", 10, 20).x, 40);
  copy.Release();
  // Releasing the copy must not take the shared textures from the source.
  EXPECT_EQ(font.GetTexture(1), textures[1]);

  COrvaneFont plain(w.data);
  ASSERT_EQ(plain.Create(kFontScreenMesh, 4), RESULT_OK);
  // The call accepts a pointer to a plain font but refuses it when run, since it has no pages to
  // copy.
  EXPECT_EQ(copy.CreateFrom(&plain, 4), RESULT_FAIL);
  plain.Release();
}

}  // namespace
