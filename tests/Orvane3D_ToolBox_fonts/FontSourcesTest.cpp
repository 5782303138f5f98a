// The glyph sources: glyph files with their image, charset textures with their FONT keys, and
// TrueType fonts rasterised into an atlas or written out as a cached glyph file and image pair.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "BoxFontWriter.h"
#include "ImageFiles.h"
#include "TempFolder.h"
#include "PackFixture.h"
#include "C3DTexture.h"
#include "CParametersStatic.h"
#include "CTrueTypeAtlas.h"
#include "FontFixture.h"
#include "PackFile.h"

namespace {

namespace fs = std::filesystem;

// Holds a world, one font with a screen mesh of capacity 64 and a temporary folder. Tests that
// need further fonts create them on the same world and release them themselves, because TearDown
// only knows this one.
class FontSources : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can rely on a loaded
  // world and a created font.
  void SetUp() override {
    ASSERT_EQ(w.loadResult, RESULT_OK);
    ASSERT_EQ(font.Create(kFontScreenMesh, 64), RESULT_OK);
  }
  void TearDown() override { font.Release(); }

  // Every rectangle of the codes 0 to 255, all zero.
  static void ExpectAllAbsent(const COrvaneFont& f) {
    for (DWORD c = 0; c < 256; ++c) EXPECT_TRUE(IsAbsentRect(*f.GetGlyphRect(c))) << c;
  }
  // Compares the floats exactly, since both fonts must come from the same data or the same
  // computation. Ink is not compared.
  static void ExpectSameGlyphs(const COrvaneFont& a, const COrvaneFont& b) {
    for (DWORD c = 0; c < 256; ++c) {
      const FontRect& x = *a.GetGlyphRect(c);
      const FontRect& y = *b.GetGlyphRect(c);
      EXPECT_TRUE(x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom) << c;
    }
    EXPECT_EQ(std::memcmp(a.GetMetrics(), b.GetMetrics(), sizeof(FontMetrics)), 0);
  }
  // a read from a file that has no room for ink beyond the cell, b the font it was made from: a's
  // cells are b's widened to hold the ink, and hold all of it.
  static void ExpectPaddedGlyphs(const COrvaneFont& a, const COrvaneFont& b) {
    // The left edge moves out by ink.left and the right edge by ink.right; top and bottom stay.
    // For an absent glyph without ink this comes down to equal rectangles.
    for (DWORD c = 0; c < 256; ++c) {
      const FontRect& x = *a.GetGlyphRect(c);
      const FontRect& y = *b.GetGlyphRect(c);
      const FontInk& ink = *b.GetGlyphInk(c);
      EXPECT_TRUE(x.left == y.left - ink.left && x.top == y.top && x.right == y.right + ink.right &&
                  x.bottom == y.bottom)
          << c;
      // Nothing may be left to report as ink, or a caller would widen the cell a second time.
      EXPECT_TRUE(a.GetGlyphInk(c)->left == 0 && a.GetGlyphInk(c)->right == 0) << c;
    }
    EXPECT_EQ(std::memcmp(a.GetMetrics(), b.GetMetrics(), sizeof(FontMetrics)), 0);
  }
  // A world's pack holding the entries.
  std::unique_ptr<OpenPack> Pack(const std::vector<PackEntry>& entries) {
    // The handle is a member of the returned object, so a test has to keep the pointer for as long
    // as it loads through pack->handle.
    return std::make_unique<OpenPack>(MakePack(entries));
  }
  std::u16string WidePath(const std::string& name) { return folder.WideFile(name); }

  // Must stay declared before font, whose initialiser reads w.data. Destruction runs the other way
  // round, so the font goes before its world.
  FontWorld w;
  COrvaneFont font{w.data};
  TempFolder folder;
};

// Returns a good glyph file with four bytes replaced. The offset is not checked: offset + 4 must
// not pass the 4110 bytes of the file, and the highest offset used, 4106, just fits.
Bytes Damaged(size_t offset, float value) {
  Bytes file = TestGlyphFile();
  // Copied bytewise because the floats follow a two-byte header and so are not aligned; offset 82,
  // for instance, is no multiple of 4.
  std::memcpy(&file[offset], &value, sizeof value);
  return file;
}

TEST_F(FontSources, AGlyphFileLoadsAlikeFromMemoryPackAndFile) {
  Bytes glyphs = TestGlyphFile();
  // 2 bytes of version, 256 records of 16 bytes and three values of 4 bytes: 2 + 4096 + 12 = 4110.
  // The three values therefore start at 4098, 4102 and 4106, the offsets the damage cases below
  // use.
  ASSERT_EQ(glyphs.size(), 4110u);
  ASSERT_EQ(font.MakeGlyphDataFromAddress(glyphs.data(), DWORD(glyphs.size())), RESULT_OK);
  // Record k is code k + 32; codes 0 to 31 are never set; the records of 256 to 287 are dropped.
  for (DWORD c = 0; c < 256; ++c) {
    FontRect e = TestRect(c);
    const FontRect& r = *font.GetGlyphRect(c);
    EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom) << c;
  }
  const FontMetrics expected = TestMetrics();
  EXPECT_EQ(std::memcmp(font.GetMetrics(), &expected, sizeof(FontMetrics)), 0);

  auto pack = Pack({{"fonts\\main.glyph", glyphs}});
  // The loader gets no entry name, only the handle, so the entry has to be selected before the
  // load.
  ASSERT_EQ(PackFindEntry(u"fonts\\main.glyph", &pack->handle), RESULT_OK);
  COrvaneFont fromPack(w.data);
  ASSERT_EQ(fromPack.Create(kFontScreenMesh, 8), RESULT_OK);
  EXPECT_EQ(fromPack.LoadGlyphDataFromPacker(&pack->handle), RESULT_OK);
  ExpectSameGlyphs(font, fromPack);

  folder.Write("main.glyph", glyphs);
  COrvaneFont fromFile(w.data);
  ASSERT_EQ(fromFile.Create(kFontScreenMesh, 8), RESULT_OK);
  EXPECT_EQ(fromFile.LoadGlyphDataFromFile(WidePath("main.glyph").c_str()), RESULT_OK);
  ExpectSameGlyphs(font, fromFile);
  fromPack.Release();
  fromFile.Release();
}

TEST_F(FontSources, ABadGlyphFileChangesNothing) {
  Bytes good = TestGlyphFile();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Byte 82, the start of the record of code 37. Its floats follow as left, top, right and bottom,
  // so + 4 is the top and + 8 the right edge.
  const size_t record5 = 2 + 5 * 16;
  // Each entry breaks a single rule, so a load that wrongly succeeds points at the one check that
  // is gone. "inside out" puts the left edge at 0.9, past the right edge.
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"short by one", Bytes(good.begin(), good.end() - 1)},
      {"one too many", Concat(good, Bytes{0})},
      {"empty", Bytes()},
      {"version 3", TestGlyphFile(3)},
      {"NaN", Damaged(record5, nan)},
      {"beyond the page", Damaged(record5 + 8, 1.5f)},
      {"negative", Damaged(record5 + 4, -0.25f)},
      {"inside out", Damaged(record5, 0.9f)},
      {"no reference size", Damaged(4098, 0.0f)},
      {"atlas of no width", Damaged(4102, 0.0f)},
      {"atlas of endless height", Damaged(4106, inf)},
  };
  // The same font takes all 33 attempts, eleven files by three routes. The checks after the loop
  // thus show that none of them stored part of its data before failing.
  for (const auto& c : cases) {
    EXPECT_EQ(font.MakeGlyphDataFromAddress(c.second.data(), DWORD(c.second.size())), RESULT_FAIL) << c.first;
    folder.Write("bad.glyph", c.second);
    EXPECT_EQ(font.LoadGlyphDataFromFile(WidePath("bad.glyph").c_str()), RESULT_FAIL) << c.first;
    // The empty case enters the pack as a single byte, which is still far too short for a glyph
    // file.
    auto pack = Pack({{"bad.glyph", c.second.empty() ? Bytes{1} : c.second}});
    ASSERT_EQ(PackFindEntry(u"bad.glyph", &pack->handle), RESULT_OK);
    EXPECT_EQ(font.LoadGlyphDataFromPacker(&pack->handle), RESULT_FAIL) << c.first;
  }
  ExpectAllAbsent(font);
  EXPECT_EQ(font.GetMetrics()->referenceSize, 0);
  // The size is the right one here, so it is the null address that is refused.
  EXPECT_EQ(font.MakeGlyphDataFromAddress(nullptr, 4110), RESULT_FAIL);
  EXPECT_EQ(font.LoadGlyphDataFromFile(WidePath("missing.glyph").c_str()), RESULT_FAIL);
  // A null pack entry is nothing to load.
  EXPECT_EQ(font.LoadFontGlyphFromPacker(nullptr, nullptr), RESULT_OK);
}

TEST_F(FontSources, TheGlyphImageGoesOnTheMeshThroughTheTextureLoaders) {
  // The sizes checked below have to come out of the PNG itself, so the renderer must really decode
  // it.
  w.renderer->fakeTextureDecoding = false;
  // Width and height differ, so swapping them would show.
  Bytes png = MakePng8(4, 2, 4, PatternPixels(4, 2, 4));
  Bytes glyphs = TestGlyphFile();
  folder.Write("main.png", png);
  folder.Write("main.glyph", glyphs);
  ASSERT_EQ(font.LoadFontGlyphFromFile(WidePath("main.png").c_str(), WidePath("main.glyph").c_str()),
            RESULT_OK);
  C3DTexture* t = font.GetTexture(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetWidth(), 4);
  EXPECT_EQ(t->GetHeight(), 2);
  EXPECT_EQ(t->GetFlags(), kFontTextureFlags);
  EXPECT_EQ(t->GetFormat(), kFontTextureFormat);
  // Two glyphs that each advance by the full sx of 10. This proves that the glyph file was read as
  // well as the image.
  EXPECT_FLOAT_EQ(font.Measure(u"ab", 10, 20).x, 20);

  // From memory without a name the image is read as a PNG.
  COrvaneFont other(w.data);
  ASSERT_EQ(other.Create(kFontScreenMesh, 8), RESULT_OK);
  EXPECT_EQ(
      other.MakeFontGlyphFromAddress(png.data(), DWORD(png.size()), glyphs.data(), DWORD(glyphs.size())),
      RESULT_OK);
  ASSERT_NE(other.GetTexture(0), nullptr);
  EXPECT_EQ(other.GetTexture(0)->GetWidth(), 4);
  // The same bytes loaded a moment ago without a name; under a .tga name they are not accepted as
  // an image.
  EXPECT_EQ(other.MakeGlyphTextureFromAddress(png.data(), DWORD(png.size()), u"image.tga"), RESULT_FAIL);
  EXPECT_EQ(other.MakeGlyphTextureFromAddress(png.data(), 0), RESULT_FAIL);
  // An image that does not load stops the pair before its glyph file.
  COrvaneFont third(w.data);
  ASSERT_EQ(third.Create(kFontScreenMesh, 8), RESULT_OK);
  EXPECT_EQ(third.LoadFontGlyphFromFile(WidePath("missing.png").c_str(), WidePath("main.glyph").c_str()),
            RESULT_FAIL);
  // main.glyph is a good file, so empty rectangles mean that it was not reached.
  ExpectAllAbsent(third);

  auto pack = Pack({{"main.png", png}, {"main.glyph", glyphs}});
  // Two copies of the handle, so that each can stand on its own entry. Both still depend on pack
  // staying open.
  PackHandle image = pack->handle, data = pack->handle;
  ASSERT_EQ(PackFindEntry(u"main.png", &image), RESULT_OK);
  // A null half is skipped, so image and glyph data can be loaded in separate calls, in this order
  // or together.
  EXPECT_EQ(third.LoadFontGlyphFromPacker(&image, nullptr), RESULT_OK);
  ASSERT_EQ(PackFindEntry(u"main.glyph", &data), RESULT_OK);
  EXPECT_EQ(third.LoadFontGlyphFromPacker(nullptr, &data), RESULT_OK);
  // font loaded its image by a path in the temporary folder and third by the bare entry name, yet
  // both hold the same texture object.
  EXPECT_EQ(third.GetTexture(0), t);  // shared by name
  ExpectSameGlyphs(font, third);
  other.Release();
  third.Release();
}

// A value is column.row, both counted from 1. The last lines but one are malformed on purpose:
// SPACE has no point, ! names column 0, # a column past the 16, and $ a row that is no number.
const char kCharsetKeys[] =
    "[FONT]\n"
    "NB_COL = 16\n"
    "NB_ROW = 16\n"
    "{ = 3.2\n"
    "} = 4.2\n"
    "POURCENT = 5.1\n"
    "MAJ_A = 2.1\n"
    "MIN_z = 16.16\n"
    "SPACE = 7\n"
    "! = 0.1\n"
    "# = 17.1\n"
    "$ = 2.x\n"
    "0 = 10.3\n";

TEST_F(FontSources, CharsetKeysNameTheCellOfEachCharacter) {
  w.renderer->fakeTextureDecoding = false;
  // 256 pixels over 16 rows make cells 16 pixels high, which is where the reference size of 16
  // below comes from.
  Bytes png = MakePng8(256, 256, 1, Bytes(256 * 256, 200));
  // The length leaves out the terminating null of the literal.
  CParametersStatic keys(kCharsetKeys, sizeof kCharsetKeys - 1);
  ASSERT_EQ(font.MakeTextureFromAddress(&keys, u"charset.png", png.data(), DWORD(png.size())), RESULT_OK);
  const float c = 1.0f / 16;
  struct Cell {
    DWORD code;
    float left, top;
  };
  // Left is (column - 1) / 16 and top (row - 1) / 16: "10.3" for '0' gives 9/16 and 2/16. POURCENT
  // sets code 137 and not the ASCII percent sign 37, which is expected to be absent below.
  const Cell cells[] = {{'{', 2 * c, 1 * c}, {'}', 3 * c, 1 * c},   {137, 4 * c, 0},
                        {'A', 1 * c, 0},     {'z', 15 * c, 15 * c}, {'0', 9 * c, 2 * c},
                        {'B', 0, 0},  // a key that is missing takes "1.1"
                        {'[', 0, 0}};
  for (const Cell& e : cells) {
    const FontRect& r = *font.GetGlyphRect(e.code);
    EXPECT_FLOAT_EQ(r.left, e.left) << e.code;
    EXPECT_FLOAT_EQ(r.top, e.top) << e.code;
    EXPECT_FLOAT_EQ(r.right, e.left + c) << e.code;
    EXPECT_FLOAT_EQ(r.bottom, e.top + c) << e.code;
  }
  // No key: % (37), ^, `, |, ~ and 127 to 136. No point, column 0, a column beyond the grid and a
  // row that is no number leave their characters absent.
  const DWORD absent[] = {37, 94, 96, 124, 126, 127, 130, 136, 138, 255, ' ', '!', '#', '$'};
  for (DWORD code : absent) EXPECT_TRUE(IsAbsentRect(*font.GetGlyphRect(code))) << code;
  // The texture's width and the cell height give the advance its scale: a square cell is sx wide.
  EXPECT_EQ(font.GetMetrics()->referenceSize, 16);
  EXPECT_FLOAT_EQ(font.Measure(u"AB{", 10, 20).x, 30);
  ASSERT_NE(font.GetTexture(0), nullptr);
  EXPECT_EQ(font.GetTexture(0)->GetWidth(), 256);
}

TEST_F(FontSources, CharsetGridsOfOtherSizesAndTheOtherTwoForms) {
  // 8.4 is the last cell of an 8 by 4 grid. Column and row may equal their counts, and the right
  // and bottom edges then land exactly on 1.
  const char grid[] = "[FONT]\nNB_COL = 8\nNB_ROW = 4\nMAJ_A = 8.4\n";
  CParametersStatic keys(grid, sizeof grid - 1);
  // This test leaves the renderer's fake decoding on, so three bytes that are no image will do.
  folder.Write("grid.png", Bytes{1, 2, 3});
  ASSERT_EQ(font.LoadTextureFromFile(&keys, WidePath("grid.png").c_str()), RESULT_OK);
  const FontRect& a = *font.GetGlyphRect('A');
  EXPECT_FLOAT_EQ(a.left, 7.0f / 8);
  EXPECT_FLOAT_EQ(a.top, 3.0f / 4);
  EXPECT_FLOAT_EQ(a.right, 1.0f);
  EXPECT_FLOAT_EQ(a.bottom, 1.0f);

  auto pack = Pack({{"grid.png", Bytes{1, 2, 3}}});
  ASSERT_EQ(PackFindEntry(u"grid.png", &pack->handle), RESULT_OK);
  EXPECT_EQ(font.LoadTextureFromPacker(&keys, &pack->handle), RESULT_OK);

  // A cell is 1 / NB_COL wide, so a grid without columns has no cell size and the load has to
  // fail.
  const char zero[] = "[FONT]\nNB_COL = 0\n";
  CParametersStatic bad(zero, sizeof zero - 1);
  EXPECT_EQ(font.LoadTextureFromFile(&bad, WidePath("grid.png").c_str()), RESULT_FAIL);
  EXPECT_EQ(font.LoadTextureFromFile(&keys, WidePath("missing.png").c_str()), RESULT_FAIL);
  EXPECT_EQ(font.MakeTextureFromAddress(&keys, u"x.png", nullptr, 0), RESULT_FAIL);
  // Unlike LoadFontGlyphFromPacker, which takes a null entry as nothing to do, this form treats it
  // as a failure.
  EXPECT_EQ(font.LoadTextureFromPacker(&keys, nullptr), RESULT_FAIL);
}

TEST(FontAtlas, HeightIsTheSmallestPowerOfTwoAtLeastSixteen) {
  // Exact powers stay as they are and one row more doubles the height: 256 gives 256, 257 gives
  // 512. Below 16 the minimum holds, even for 0.
  const std::pair<DWORD, DWORD> cases[] = {{0, 16},    {1, 16},    {16, 16},   {17, 32},
                                           {256, 256}, {257, 512}, {300, 512}, {20000, 32768}};
  for (const auto& c : cases) EXPECT_EQ(CTrueTypeAtlas::AtlasHeightFor(c.first), c.second) << c.first;
}

// The box font that seeds the TrueType fuzz target opens from memory like any font: its boxes
// widen with the code, and a character it lacks gets no cell.
TEST(FontAtlas, TheWrittenBoxFontOpensFromMemoryAndRasterises) {
  const std::vector<uint8_t> box = MakeBoxFont('A', 'C');
  CTrueTypeAtlas atlas;
  ASSERT_EQ(atlas.OpenMemory(box.data(), DWORD(box.size())), RESULT_OK);
  // 'D' lies just past the last character of the font. Rect takes the position in this array and
  // not the character code.
  const DWORD codes[4] = {'A', 'B', 'C', 'D'};
  // One missing character does not fail the call; only its empty rectangle tells.
  ASSERT_EQ(atlas.Rasterise(codes, 4, 40, 0, true), RESULT_OK);
  for (DWORD i = 0; i < 3; ++i) EXPECT_FALSE(IsAbsentRect(atlas.Rect(i))) << i;
  EXPECT_TRUE(IsAbsentRect(atlas.Rect(3)));
  const auto width = [&](DWORD i) { return atlas.Rect(i).right - atlas.Rect(i).left; };
  EXPECT_LT(width(0), width(1));
  EXPECT_LT(width(1), width(2));
}

class TrueTypeFont : public FontSources {
 protected:
  // The skip returns before the base SetUp, so the font has no mesh then. TearDown still runs,
  // which means Release has to accept a font that was not created.
  void SetUp() override {
    if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FontSources::SetUp();
  }
  std::u16string DejaVu() { return Utf8ToWide(kDejaVuSans); }
};

TEST_F(TrueTypeFont, RectanglesAreCellsOfTheAdvanceWidenedByTheSpacing) {
  ASSERT_EQ(font.LoadFontTTFFromFile(DejaVu().c_str(), 30, 3), RESULT_OK);
  // The same face at the same size without spacing: whatever differs between the two fonts is due
  // to the spacing of 3 alone.
  COrvaneFont plain(w.data);
  ASSERT_EQ(plain.Create(kFontScreenMesh, 8), RESULT_OK);
  ASSERT_EQ(plain.LoadFontTTFFromFile(DejaVu().c_str(), 30, 0), RESULT_OK);

  const FontMetrics* m = font.GetMetrics();
  EXPECT_EQ(m->referenceSize, 30);
  EXPECT_FLOAT_EQ(m->atlasWidth, 1024);
  const float h = m->atlasHeight;
  for (DWORD c = 0; c < 32; ++c) EXPECT_TRUE(IsAbsentRect(*font.GetGlyphRect(c))) << c;
  int neighbours = 0, inkedGlyphs = 0;
  for (DWORD c = 32; c < 256; ++c) {
    const FontRect& r = *font.GetGlyphRect(c);
    const FontRect& p = *plain.GetGlyphRect(c);
    ASSERT_TRUE(IsValidRect(r) && !IsAbsentRect(r)) << c;
    // Only the right edge may depend on the spacing; the glyphs sit at the same place in both
    // atlases.
    EXPECT_FLOAT_EQ(r.left, p.left) << c;
    EXPECT_FLOAT_EQ(r.top, p.top) << c;
    EXPECT_FLOAT_EQ(r.bottom, p.bottom) << c;
    // 3 pixels beyond the advance.
    EXPECT_NEAR((r.right - p.right) * 1024, 3.0f, 1e-3) << c;
    // Times 1024, the atlas width, the coordinate is a pixel column, and it has to be a whole one.
    float x = r.left * 1024;
    EXPECT_NEAR(x - std::round(x), 0, 1e-3) << c;
    EXPECT_NEAR(r.top * h - std::round(r.top * h), 0, 1e-3) << c;
    // The ink beyond the pen and the advance is the same whatever the spacing; the spacing covers
    // part of the ink past the advance.
    const FontInk& ink = *font.GetGlyphInk(c);
    const FontInk& plainInk = *plain.GetGlyphInk(c);
    EXPECT_FLOAT_EQ(ink.left, plainInk.left) << c;
    // An overhang of 5 pixels leaves 2 beyond a spacing of 3, and one of 1 pixel leaves 0, not -2.
    EXPECT_NEAR(ink.right * 1024, std::max(0.0f, plainInk.right * 1024 - 3.0f), 1e-3) << c;
    // Counts glyphs with ink on either side. The right side is taken from the plain font, because
    // the spacing can hide a small overhang.
    inkedGlyphs += ink.left > 0 || plainInk.right > 0;
    // Rows start 10 pixels in; cells, which hold the ink, are 10 pixels apart on a row.
    if (c + 1 < 256) {
      const FontRect& next = *plain.GetGlyphRect(c + 1);
      // A cell begins ink.left before its rectangle, so gaps are measured from there and not from
      // the rectangle's edge.
      const float nextCell = next.left - plain.GetGlyphInk(c + 1)->left;
      if (next.top == p.top) {
        EXPECT_NEAR((nextCell - (p.right + plainInk.right)) * 1024, 10.0f, 1e-3) << c;
        ++neighbours;
      } else {
        // Another top means that the next glyph opened a new row, so its distance is taken from
        // the atlas edge.
        EXPECT_NEAR(nextCell * 1024, 10.0f, 1e-3) << c;
      }
    }
  }
  // There are 223 pairs of successive codes, so at most 22 may be row changes. Without this bound,
  // a layout with one glyph per row would pass the loop.
  EXPECT_GT(neighbours, 200);
  // A few glyphs of the face reach out of their advance (j, f and some accented ones).
  EXPECT_GT(inkedGlyphs, 0);
  EXPECT_LT(inkedGlyphs, 40);
  EXPECT_NEAR(font.GetGlyphRect(32)->left * 1024, 10.0f, 1e-3);
  EXPECT_NEAR(font.GetGlyphRect(32)->top * h, 10.0f, 1e-3);
  // A glyph 30 pixels high at size 30 is 30 units high at sy 30: 'W' is wider than 'i'.
  EXPECT_GT(font.Measure(u"W", 30, 30).x, font.Measure(u"i", 30, 30).x);

  C3DTexture* t = font.GetTexture(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetWidth(), 1024);
  EXPECT_EQ(t->GetHeight(), WORD(h));
  // Luminance 255 and the coverage as alpha, so that both renderers blend the glyphs.
  EXPECT_EQ(t->GetBitsPerPixel(), 16);
  const Bytes& pixels = static_cast<TestTexture*>(t)->Pixels();
  // Two bytes a pixel: luminance first, then alpha.
  ASSERT_EQ(pixels.size(), size_t(2 * 1024 * h));
  size_t inked = 0, white = 0;
  for (size_t i = 0; i < pixels.size(); i += 2) {
    white += pixels[i] == 255;
    inked += pixels[i + 1] != 0;
  }
  // Luminance is 255 in the pixels without ink too; only the alpha tells ink from background.
  EXPECT_EQ(white, size_t(1024 * h));
  EXPECT_GT(inked, 5000u);
  plain.Release();
}

TEST_F(TrueTypeFont, MemoryPackAndFileRasteriseAlike) {
  Bytes ttf;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(kDejaVuSans, &ttf, &error)) << error;
  // The name has no bearing on the result: the glyphs must equal those loaded from the pack and
  // the file.
  ASSERT_EQ(font.MakeFontTTFFromAddress(u"ignored", ttf.data(), DWORD(ttf.size()), 20, 2), RESULT_OK);
  auto pack = Pack({{"fonts\\main.ttf", ttf}});
  ASSERT_EQ(PackFindEntry(u"fonts\\main.ttf", &pack->handle), RESULT_OK);
  COrvaneFont fromPack(w.data), fromFile(w.data);
  ASSERT_EQ(fromPack.Create(kFontScreenMesh, 8), RESULT_OK);
  ASSERT_EQ(fromFile.Create(kFontScreenMesh, 8), RESULT_OK);
  EXPECT_EQ(fromPack.LoadFontTTFFromPacker(&pack->handle, 20, 2), RESULT_OK);
  EXPECT_EQ(fromFile.LoadFontTTFFromFile(DejaVu().c_str(), 20, 2), RESULT_OK);
  ExpectSameGlyphs(font, fromPack);
  ExpectSameGlyphs(font, fromFile);
  // Equal rectangles say nothing about the image, so the atlas bytes are compared as well.
  EXPECT_EQ(static_cast<TestTexture*>(font.GetTexture(0))->Pixels(),
            static_cast<TestTexture*>(fromFile.GetTexture(0))->Pixels());
  fromPack.Release();
  fromFile.Release();
}

TEST_F(TrueTypeFont, WhatCannotBeRasterisedChangesNothing) {
  Bytes garbage(4096, 0x5A);
  // The number of live textures before the failures; a higher number afterwards would be a leak.
  int textures = w.renderer->Live(TEST_TEXTURE);
  EXPECT_EQ(font.MakeFontTTFFromAddress(u"x", garbage.data(), DWORD(garbage.size()), 30, 3), RESULT_FAIL);
  EXPECT_EQ(font.MakeFontTTFFromAddress(u"x", nullptr, 0, 30, 3), RESULT_FAIL);
  EXPECT_EQ(font.LoadFontTTFFromFile(WidePath("missing.ttf").c_str(), 30, 3), RESULT_FAIL);
  // The font file is good here and in the next call, so it is the sizes 0 and 256 that are
  // refused.
  EXPECT_EQ(font.LoadFontTTFFromFile(DejaVu().c_str(), 0, 3), RESULT_FAIL);
  EXPECT_EQ(font.LoadFontTTFFromFile(DejaVu().c_str(), 256, 3), RESULT_FAIL);
  EXPECT_EQ(font.LoadFontTTFFromPacker(nullptr, 30, 3), RESULT_FAIL);
  auto pack = Pack({{"short.ttf", Bytes(10, 1)}});
  ASSERT_EQ(PackFindEntry(u"short.ttf", &pack->handle), RESULT_OK);
  EXPECT_EQ(font.LoadFontTTFFromPacker(&pack->handle, 30, 3), RESULT_FAIL);
  ExpectAllAbsent(font);
  EXPECT_EQ(font.GetTexture(0), nullptr);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), textures);

  // The renderer gives no texture: the glyphs are set, no texture is left behind.
  w.renderer->failInit = TestKindBit(TEST_TEXTURE);
  EXPECT_EQ(font.LoadFontTTFFromFile(DejaVu().c_str(), 30, 3), RESULT_FAIL);
  w.renderer->failInit = 0;
  // A failure at this late stage is not without effect, unlike those above: the new glyph
  // rectangles stay although there is no texture to draw them from.
  EXPECT_FALSE(IsAbsentRect(*font.GetGlyphRect('A')));
  EXPECT_EQ(font.GetTexture(0), nullptr);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), textures);
}

TEST_F(TrueTypeFont, LoadingAgainReplacesTheAtlasAndReleasingGivesItBack) {
  int textures = w.renderer->Live(TEST_TEXTURE);
  ASSERT_EQ(font.LoadFontTTFFromFile(DejaVu().c_str(), 20, 3), RESULT_OK);
  ASSERT_EQ(font.LoadFontTTFFromFile(DejaVu().c_str(), 24, 3), RESULT_OK);
  // One more than at the start and not two: the second load gave back the atlas of the first.
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), textures + 1);
  // TearDown releases the font once more, so a second Release has to be harmless.
  font.Release();
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), textures);
}

TEST_F(TrueTypeFont, FindPixelSizeFitsTheWholeBoxInTheSize) {
  EXPECT_EQ(COrvaneFont::FindPixelSize(nullptr, 30), 0u);
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, kDejaVuSans, 0, &face), 0);
  EXPECT_EQ(COrvaneFont::FindPixelSize(face, 0), 0u);
  // In font units; y_scale turns it into 64ths of a pixel.
  long box = face->bbox.yMax - face->bbox.yMin;
  for (DWORD s : {8u, 16u, 30u, 64u, 200u}) {
    DWORD n = COrvaneFont::FindPixelSize(face, s);
    ASSERT_GT(n, 0u);
    // The search leaves the size it found set on the face, so the metrics can be read without
    // setting it again.
    EXPECT_EQ(face->size->metrics.x_ppem, n);
    // FT_MulFix yields 26.6 fixed point, hence the limit of s * 64: for 30 pixels the box may
    // measure up to 1920.
    EXPECT_LE(FT_MulFix(box, face->size->metrics.y_scale), long(s) * 64) << s;
    // One pixel size more must overflow the limit, which proves that n is the largest size that
    // fits and not just one that does.
    FT_Set_Pixel_Sizes(face, n + 1, n + 1);
    EXPECT_GT(FT_MulFix(box, face->size->metrics.y_scale), long(s) * 64) << s;
  }
  // A face without a box cannot be fitted: the size asked for stands.
  face->bbox.yMax = face->bbox.yMin;
  EXPECT_EQ(COrvaneFont::FindPixelSize(face, 30), 30u);
  // The face goes first, since closing the library also destroys the faces it still owns.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

class TrueTypeCache : public TrueTypeFont {
 protected:
  void SetUp() override {
    TrueTypeFont::SetUp();
    // A skip in the base SetUp only returns from that function. Without this check the copy below
    // would run and throw on the missing font file.
    if (IsSkipped()) return;
    fs::create_directories(folder.File("data"));
    // The cached pair is written beside the font, so the tests work on a copy in their own folder
    // and leave the installed one alone.
    fs::copy_file(kDejaVuSans, folder.File("data/font.ttf"));
  }
  std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.File(dir)))
      names.push_back(e.path().filename().string());
    // A directory iterator promises no order, and the tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(TrueTypeCache, ThePairLiesBesideTheFontAndLoadsAsTheFontItself) {
  // Despite its name the call loads nothing into the font: it only writes the two files, which
  // have to be loaded in a second step.
  ASSERT_EQ(font.LoadFontTTFFromFileAndCache(WidePath("data/font.ttf").c_str(), 30, 3), RESULT_OK);
  // The font is left as it was.
  ExpectAllAbsent(font);
  EXPECT_EQ(font.GetTexture(0), nullptr);
  EXPECT_EQ(font.GetMetrics()->referenceSize, 0);
  // Behind the font's file name come the atlas size, the font size 30 and the spacing 3, so pairs
  // made with other settings get names of their own.
  EXPECT_EQ(Files("data"), (std::vector<std::string>{"font.ttf", "font.ttf.1024x256.30.3.glyph",
                                                     "font.ttf.1024x256.30.3.png"}));

  w.renderer->fakeTextureDecoding = false;
  ASSERT_EQ(font.LoadFontGlyphFromFile(WidePath("data/font.ttf.1024x256.30.3.png").c_str(),
                                       WidePath("data/font.ttf.1024x256.30.3.glyph").c_str()),
            RESULT_OK);
  COrvaneFont direct(w.data);
  ASSERT_EQ(direct.Create(kFontScreenMesh, 8), RESULT_OK);
  ASSERT_EQ(direct.LoadFontTTFFromFile(WidePath("data/font.ttf").c_str(), 30, 3), RESULT_OK);
  // A glyph file has no field for ink, so its cells were widened when written and do not equal
  // those of the direct load.
  ExpectPaddedGlyphs(font, direct);
  // The image is white with the coverage as alpha; both images are kept bottom-up in memory.
  C3DTexture* image = font.GetTexture(0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 1024);
  EXPECT_EQ(image->GetHeight(), 256);
  EXPECT_EQ(image->GetBitsPerPixel(), 32);
  const Bytes& rgba = static_cast<TestTexture*>(image)->Pixels();
  const Bytes& coverage = static_cast<TestTexture*>(direct.GetTexture(0))->Pixels();
  // Four bytes a pixel against two, for the same number of pixels.
  ASSERT_EQ(rgba.size(), coverage.size() * 2);
  // Counted rather than checked one by one: a wrong image would otherwise report up to 262144
  // failures.
  size_t mismatches = 0;
  for (size_t i = 0; i < coverage.size() / 2; ++i) {
    // i counts pixels: the alpha is the fourth byte of the one image and the second byte of the
    // other.
    mismatches += rgba[4 * i] != 255 || rgba[4 * i + 1] != 255 || rgba[4 * i + 2] != 255 ||
                  rgba[4 * i + 3] != coverage[2 * i + 1];
  }
  EXPECT_EQ(mismatches, 0u);
  direct.Release();
}

TEST_F(TrueTypeCache, AWriteThatFailsLeavesNoHalfOfThePair) {
  // The glyph file's name is taken by a folder: the image written before it goes again.
  fs::create_directories(folder.File("data/font.ttf.1024x256.30.3.glyph"));
  EXPECT_EQ(font.LoadFontTTFFromFileAndCache(WidePath("data/font.ttf").c_str(), 30, 3), RESULT_FAIL);
  EXPECT_EQ(Files("data"), (std::vector<std::string>{"font.ttf", "font.ttf.1024x256.30.3.glyph"}));
  // The folder in the way is not the call's own, so cleaning up must neither remove nor fill it.
  EXPECT_TRUE(fs::is_empty(folder.File("data/font.ttf.1024x256.30.3.glyph")));
  // Frees the name again, so that in the second half the image alone is blocked.
  fs::remove(folder.File("data/font.ttf.1024x256.30.3.glyph"));

  // The image's name is taken: no glyph file is written.
  fs::create_directories(folder.File("data/font.ttf.1024x256.30.3.png"));
  EXPECT_EQ(font.LoadFontTTFFromFileAndCache(WidePath("data/font.ttf").c_str(), 30, 3), RESULT_FAIL);
  // The listed .png is the blocking folder itself; what matters is that no .glyph stands beside
  // it.
  EXPECT_EQ(Files("data"), (std::vector<std::string>{"font.ttf", "font.ttf.1024x256.30.3.png"}));
  ExpectAllAbsent(font);
}

}  // namespace
