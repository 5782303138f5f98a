// Strings drawn by the Direct3D 8 renderer through OpenGL on the offscreen driver and read back
// from the back buffer, from the multi-page font, a TrueType font and its cached pair: the letters
// in their colour, their black shadow two pixels down and right, nothing outside the text's box.
#include <algorithm>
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
    o.height = kHeight;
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
    ASSERT_EQ(height, kHeight);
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

}  // namespace
