// Strings drawn by the Direct3D 8 renderer through OpenGL on the offscreen driver and read back
// from the back buffer, from the multi-page font, a TrueType font and its cached pair: the letters
// in their colour, their black shadow two pixels down and right, nothing outside the text's box.
// Glyphs whose ink reaches left of the pen or past the advance are drawn whole, where FreeType's
// own bitmap of them lies.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "C3DTextureDX81.h"
#include "COrvaneFontEx.h"
#include "DX81TestWorld.h"
#include "FontBuilder.h"
#include "FontFixture.h"

namespace {

constexpr DWORD kBackground = 0xFF204060;
constexpr WORD kWidth = 256, kHeight = 64;

int Red(DWORD c) { return int((c >> 16) & 255); }
int Green(DWORD c) { return int((c >> 8) & 255); }
int Blue(DWORD c) { return int(c & 255); }

class FontReadBack : public DX81GLTest {
 protected:
  void SetUp() override {
    if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    DX81GLTest::SetUp();
    DX81WorldOptions o;
    o.width = kWidth;
    o.height = height_;
    w = &Load(o);
    ASSERT_EQ(w->loadResult, RESULT_OK);
    w->data->clearColor = kBackground;
  }

  // Draws the text with its shadow at (20, 12), 40 units high, and counts the pixels in the text's
  // colour and in black inside its box, and the pixels outside the box that are not background.
  void Draw(COrvaneFont* font, const std::u16string& text) {
    const Vector3 position = {20, 12, 0};
    const Vector3 size = font->Measure(text.c_str(), 40, 40);
    ASSERT_GT(size.x, 40);
    ASSERT_EQ(w->engine->BeginScene(), RESULT_OK);
    font->Print(text.c_str(), &position, kTextShadow, 0xFFFF3020, 40, 40, nullptr, nullptr, 0);
    UINT width = 0, height = 0;
    std::vector<DWORD> pixels = BackBuffer(&width, &height);
    ASSERT_EQ(w->engine->EndScene(), RESULT_OK);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, height_);
    lit = shadowed = stray = 0;
    for (UINT y = 0; y < height; ++y) {
      for (UINT x = 0; x < width; ++x) {
        DWORD p = pixels[size_t(y) * width + x] | 0xFF000000u;
        bool inside = x >= 20 && x <= 20 + size.x + 3 && y >= 12 && y <= 12 + 40 + 3;
        if (!inside) {
          stray += !Near(p, kBackground, 2);
        } else if (Red(p) > 200 && Green(p) < 90 && Blue(p) < 80) {
          ++lit;
        } else if (Red(p) < 16 && Green(p) < 16 && Blue(p) < 16) {
          ++shadowed;
        }
      }
    }
  }
  // Letters in their colour, a black shadow beside them that covers no glyph cell, nothing
  // outside the text's box.
  void ExpectText() {
    EXPECT_GT(lit, 150);
    EXPECT_GT(shadowed, 20);
    EXPECT_LT(shadowed, 400);
    EXPECT_EQ(stray, 0);
  }

  WORD height_ = kHeight;
  DX81World* w = nullptr;
  TempFolder folder;
  int lit = 0, shadowed = 0, stray = 0;
};

TEST_F(FontReadBack, AMultiPageStringDrawsInItsColourWithItsShadow) {
  std::string error;
  FontPageCharset page;
  ASSERT_TRUE(ParsePageCharset("0x1F:32-127", &page, &error));
  BuiltFont built;
  ASSERT_TRUE(RenderFontPages(kDejaVuSans, 32, 3, {page}, &built, &error)) << error;
  ASSERT_TRUE(WriteFontFiles(built, folder.path(), "font.charset", "charset.%d.png", &error)) << error;

  COrvaneFontEx font(w->data);
  ASSERT_EQ(font.Create(kFontScreenMesh, 64), RESULT_OK);
  ASSERT_EQ(font.LoadFontCharsetFromFile(folder.WideFile("font.charset").c_str()), RESULT_OK);
  C3DTexture* texture = w->engine->LoadTextureFromFile(0x10000001, kFontTextureFormat,
                                                       folder.WideFile("charset.0.png").c_str());
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(font.SetPageTextures(&texture, 1), RESULT_OK);
  // Page 0 holds the characters from 32 on: font code = character - 32.
  std::u16string text;
  for (char c : std::string("HIW")) text.push_back(char16_t(c - 32));
  Draw(&font, text);
  ExpectText();
  font.Release();
}

TEST_F(FontReadBack, TrueTypeAndItsCachedPairDrawAlike) {
  COrvaneFont direct(w->data);
  ASSERT_EQ(direct.Create(kFontScreenMesh, 64), RESULT_OK);
  ASSERT_EQ(direct.LoadFontTTFFromFile(Utf8ToWide(kDejaVuSans).c_str(), 32, 3), RESULT_OK);
  Draw(&direct, u"HIW");
  ExpectText();
  const int directLit = lit;
  direct.Release();

  std::filesystem::copy_file(kDejaVuSans, folder.File("font.ttf"));
  COrvaneFont cached(w->data);
  ASSERT_EQ(cached.Create(kFontScreenMesh, 64), RESULT_OK);
  ASSERT_EQ(cached.LoadFontTTFFromFileAndCache(folder.WideFile("font.ttf").c_str(), 32, 3), RESULT_OK);
  std::string glyphFile, imageFile;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
    std::string name = e.path().string();
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".glyph") == 0) glyphFile = name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) imageFile = name;
  }
  ASSERT_EQ(cached.LoadFontGlyphFromFile(Utf8ToWide(imageFile.c_str()).c_str(),
                                         Utf8ToWide(glyphFile.c_str()).c_str()),
            RESULT_OK);
  Draw(&cached, u"HIW");
  ExpectText();
  EXPECT_NEAR(lit, directLit, directLit / 10);
  cached.Release();
}

// FreeType's own bitmap of one character at the pixel size the font takes for the reference size:
// where it starts from the pen, its advance, and the largest coverage of each of its columns.
struct FreeTypeGlyph {
  int left = 0, advance = 0;
  std::vector<int> columns;
  long total = 0;  // the coverage of all its pixels
  bool Overhangs() const { return !columns.empty() && (left < 0 || left + int(columns.size()) > advance); }
};

FreeTypeGlyph RenderWithFreeType(const char* path, DWORD referenceSize, char16_t c) {
  FreeTypeGlyph g;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return g;
  FT_Face face;
  if (FT_New_Face(library, path, 0, &face) == 0) {
    COrvaneFont::FindPixelSize(face, referenceSize);
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      g.left = face->glyph->bitmap_left;
      g.advance = int(face->glyph->advance.x >> 6);
      g.columns.assign(b.width, 0);
      for (unsigned y = 0; y < b.rows; ++y) {
        for (unsigned x = 0; x < b.width; ++x) {
          int v = b.buffer[ptrdiff_t(y) * b.pitch + x];
          g.columns[x] = std::max(g.columns[x], v);
          g.total += v;
        }
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return g;
}

// What one glyph drawn white on black left in the back buffer: the brightest red of each column,
// and the red of all pixels.
struct DrawnGlyph {
  std::vector<int> columns;
  long total = 0;
};

// The first and last index whose value reaches the threshold; (-1, -1) when none does.
std::pair<int, int> Extent(const std::vector<int>& values, int threshold) {
  int first = -1, last = -1;
  for (int i = 0; i < int(values.size()); ++i) {
    if (values[i] < threshold) continue;
    if (first < 0) first = i;
    last = i;
  }
  return {first, last};
}

class GlyphInk : public FontReadBack {
 protected:
  static constexpr DWORD kSize = 60;
  static constexpr float kPen = 100.5f;  // where Print puts the pen for x = 100

  // One character at one atlas pixel to one screen pixel, the pen at kPen.
  DrawnGlyph DrawOne(COrvaneFont* font, char16_t c) {
    DrawnGlyph d;
    const FontRect* r = font->GetGlyphRect(c);
    const FontMetrics* m = font->GetMetrics();
    const float sy = (r->bottom - r->top) * m->atlasHeight;
    const char16_t text[2] = {c, 0};
    // Half a pixel down, as Print puts x, so that every row samples one row of the atlas.
    const Vector3 position = {100, 4.5f, 0};
    EXPECT_EQ(w->engine->BeginScene(), RESULT_OK);
    font->Print(text, &position, 0, 0xFFFFFFFF, float(m->referenceSize), sy, nullptr, nullptr, 0);
    UINT width = 0, height = 0;
    std::vector<DWORD> pixels = BackBuffer(&width, &height);
    EXPECT_EQ(w->engine->EndScene(), RESULT_OK);
    d.columns.assign(width, 0);
    for (UINT y = 0; y < height; ++y) {
      for (UINT x = 0; x < width; ++x) {
        int red = Red(pixels[size_t(y) * width + x]);
        d.columns[x] = std::max(d.columns[x], red);
        d.total += red;
      }
    }
    return d;
  }

  // The drawn glyph has all of FreeType's ink: as much of it, from the column where FreeType's
  // bitmap starts (counted from the pen shifted by shift pixels) to where it ends, within a pixel
  // for the texture's filtering.
  void ExpectWhole(const DrawnGlyph& d, const FreeTypeGlyph& g, int shift) {
    ASSERT_GT(g.total, 0);
    const std::pair<int, int> want = Extent(g.columns, 128);
    const std::pair<int, int> got = Extent(d.columns, 96);
    ASSERT_GE(got.first, 0);
    // Screen column k shows the texel that its centre, k + 0.5, falls past.
    const float start = kPen + 0.5f + float(g.left + shift);
    EXPECT_NEAR(float(got.first), start + float(want.first), 1.0f);
    EXPECT_NEAR(float(got.second), start + float(want.second), 1.0f);
    EXPECT_NEAR(double(d.total), double(g.total), 0.1 * double(g.total));
  }

  // Tall enough for a whole glyph cell at the reference size.
  GlyphInk() { height_ = 128; }
  void SetUp() override {
    FontReadBack::SetUp();
    if (w) w->data->clearColor = 0xFF000000;
  }
};

// J, j and f of the demo font reach left of the pen or past the advance: the font draws each at
// its bearing, and the pen still moves by the advance alone.
TEST_F(GlyphInk, BearingsOfTheUprightFaceAreDrawn) {
  COrvaneFont font(w->data);
  ASSERT_EQ(font.Create(kFontScreenMesh, 8), RESULT_OK);
  ASSERT_EQ(font.LoadFontTTFFromFile(Utf8ToWide(kDejaVuSans).c_str(), kSize, 0), RESULT_OK);
  int overhanging = 0;
  for (char16_t c : std::u16string(u"JjfHo")) {
    SCOPED_TRACE(std::string(1, char(c)));
    const FreeTypeGlyph g = RenderWithFreeType(kDejaVuSans, kSize, c);
    overhanging += g.Overhangs();
    ExpectWhole(DrawOne(&font, c), g, 0);
    const char16_t text[2] = {c, 0};
    EXPECT_FLOAT_EQ(font.Measure(text, float(kSize), 40).x, float(g.advance));
  }
  EXPECT_GE(overhanging, 2);
  font.Release();
}

// An oblique face leans dozens of glyphs past their advance; every one is drawn whole, and so is
// every glyph that keeps inside.
TEST_F(GlyphInk, TheObliqueFaceIsDrawnWhole) {
  if (!std::filesystem::exists(kDejaVuSansOblique)) GTEST_SKIP() << "fonts-dejavu-extra is not installed";
  COrvaneFont font(w->data);
  ASSERT_EQ(font.Create(kFontScreenMesh, 8), RESULT_OK);
  ASSERT_EQ(font.LoadFontTTFFromFile(Utf8ToWide(kDejaVuSansOblique).c_str(), kSize, 0), RESULT_OK);
  int overhanging = 0;
  for (char16_t c = u'!'; c <= u'~'; ++c) {
    SCOPED_TRACE(std::string(1, char(c)));
    const FreeTypeGlyph g = RenderWithFreeType(kDejaVuSansOblique, kSize, c);
    overhanging += g.Overhangs();
    ExpectWhole(DrawOne(&font, c), g, 0);
  }
  EXPECT_GE(overhanging, 20);
  font.Release();
}

// The cached pair has no room for a bearing: its cells were padded to hold the ink, so the glyph
// comes out whole, moved right by the ink left of its pen.
TEST_F(GlyphInk, TheCachedPairHoldsTheWholeInkInItsCells) {
  const std::string path = folder.File("font.ttf");
  std::filesystem::copy_file(kDejaVuSans, path);
  COrvaneFont font(w->data);
  ASSERT_EQ(font.Create(kFontScreenMesh, 8), RESULT_OK);
  ASSERT_EQ(font.LoadFontTTFFromFileAndCache(Utf8ToWide(path.c_str()).c_str(), kSize, 0), RESULT_OK);
  std::string glyphFile, imageFile;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
    std::string name = e.path().string();
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".glyph") == 0) glyphFile = name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) imageFile = name;
  }
  ASSERT_EQ(font.LoadFontGlyphFromFile(Utf8ToWide(imageFile.c_str()).c_str(), Utf8ToWide(glyphFile.c_str()).c_str()),
            RESULT_OK);
  for (char16_t c : std::u16string(u"JjfH")) {
    SCOPED_TRACE(std::string(1, char(c)));
    const FreeTypeGlyph g = RenderWithFreeType(kDejaVuSans, kSize, c);
    ExpectWhole(DrawOne(&font, c), g, std::max(0, -g.left));
  }
  font.Release();
}

}  // namespace
