// What the particle, frame and dialog tests share: a world on the test renderer whose texture
// files are blocks found through the world's static lookup, and a font whose every glyph advances
// by the horizontal text size.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "C3DEngine.h"
#include "COrvaneFont.h"
#include "FontRecords.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "TestRenderer.h"
#include "TestWorld.h"
#include "WorldData.h"

inline std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// Texture files as blocks in the program: the test renderer makes a texture as wide as the block.
class TextureBlocks {
 public:
  static std::map<std::u16string, std::vector<BYTE>>& Blocks() {
    static std::map<std::u16string, std::vector<BYTE>> blocks;
    return blocks;
  }
  static std::vector<std::u16string>& Asked() {
    static std::vector<std::u16string> asked;
    return asked;
  }
  static HRESULT Lookup(const WCHAR* name, StaticLookupResult* result) {
    Asked().push_back(name);
    auto it = Blocks().find(name);
    if (it == Blocks().end()) return RESULT_FAIL;
    result->address = it->second.data();
    result->size = DWORD(it->second.size());
    return RESULT_OK;
  }
  // A texture file of width texels (one texel high on the test renderer).
  static void Add(const std::u16string& name, size_t width) { Blocks()[name] = std::vector<BYTE>(width, 0x7F); }
  static void Reset() {
    Blocks().clear();
    Asked().clear();
  }
};

// A font goes back to the renderer before it is deleted.
struct FontRelease {
  void operator()(COrvaneFont* font) const {
    font->Release();
    delete font;
  }
};
typedef std::unique_ptr<COrvaneFont, FontRelease> FontPointer;

// Gives the font (created already) glyphs for every code from 32 to 287 that advance by the
// horizontal size, but for the double-width character given.
inline void LoadFixedAdvanceGlyphs(COrvaneFont* font, WCHAR doubleWidth = 0) {
  std::vector<BYTE> file;
  AppendFontWord(&file, kGlyphFileVersion);
  for (DWORD k = 0; k < kGlyphFileRecords; ++k) {
    const float right = kGlyphFileFirstCode + k == doubleWidth ? 0.2f : 0.1f;
    AppendFontRect(&file, FontRect{0.0f, 0.0f, right, 0.1f});
  }
  AppendFontMetrics(&file, FontMetrics{10, {0, 0, 0}, 100.0f, 100.0f});
  EXPECT_EQ(font->MakeGlyphDataFromAddress(file.data(), DWORD(file.size())), RESULT_OK);
}

// A screen font with those glyphs.
inline FontPointer MakeFixedAdvanceFont(WorldData* wd, WCHAR doubleWidth = 0) {
  FontPointer font(new COrvaneFont(wd));
  EXPECT_EQ(font->Create(kFontScreenMesh, kFontDefaultCapacity), RESULT_OK);
  LoadFixedAdvanceGlyphs(font.get(), doubleWidth);
  return font;
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(t.loadResult, RESULT_OK);
    r = t.renderer;
    wd = t.data;
    TextureBlocks::Reset();
    wd->staticLookup = &TextureBlocks::Lookup;
    wd->frameFactor = 3.0;
  }
  void TearDown() override { TextureBlocks::Reset(); }

  FontPointer MakeFont(WCHAR doubleWidth = 0) { return MakeFixedAdvanceFont(wd, doubleWidth); }

  TestWorld t;
  TestRenderer* r = nullptr;
  WorldData* wd = nullptr;
};
