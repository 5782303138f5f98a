// The auto-loaders: the source kind picks the loader, the settings name the file, and a missing
// file is reported in the log and the world's error text.
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "PackFixture.h"
#include "AutoLoad.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "CParametersStatic.h"
#include "FontBuilder.h"
#include "FontFixture.h"
#include "OrvaneStrings.h"
#include "PackFile.h"

namespace {

namespace fs = std::filesystem;

// The blocks "stored in the program" that the static lookup finds.
std::map<std::u16string, Bytes>& StaticBlocks() {
  static std::map<std::u16string, Bytes> blocks;
  return blocks;
}

// Names must match exactly, backslashes included. The result points into the map's own bytes, so
// it holds only until the map is assigned or cleared.
HRESULT FindStatic(const WCHAR* name, StaticLookupResult* result) {
  auto it = StaticBlocks().find(name);
  if (it == StaticBlocks().end()) return RESULT_FAIL;
  result->address = it->second.data();
  result->size = DWORD(it->second.size());
  return RESULT_OK;
}

// MISSING names a file that is in none of the three sources; the other keys name entries that
// SetUp provides, TTF only where the system font exists.
const char kSettings[] =
    "[MAIN_FONT]\n"
    "TEXTURE = tex\\a.png\n"
    "GLYPH_TEXTURE = font\\glyph.png\n"
    "GLYPH_FILE = font\\main.glyph\n"
    "CHARSET = font\\main.charset\n"
    "TTF = font\\main.ttf\n"
    "MISSING = tex\\none.png\n";

// Puts the same names into three sources, the static blocks, a pack and a folder on disk, so that
// only the source kind decides which bytes are loaded.
class AutoLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.loadResult, RESULT_OK);
    // The data path is relative, so the tests run from inside the temporary folder, and the old
    // directory is kept for TearDown.
    previous = fs::current_path();
    fs::current_path(folder.path());
    WorldData* d = w.data;
    StrCopy(d->dataPath, MAX_PATH, u"Data_full_Win32\\");
    StrCopy(d->logPath, MAX_PATH, folder.WideFile("game.log").c_str());
    d->staticLookup = &FindStatic;
    d->packLookup = &PackFindEntry;

    glyphs = TestGlyphFile();
    charset = MakeMultiPageFontFile({OnePage()}, 1);
    // tex\a.png has 3 bytes here, 4 in the pack and 5 on disk, which makes the sources
    // distinguishable.
    StaticBlocks() = {{u"tex\\a.png", {1, 2, 3}},
                      {u"font\\glyph.png", {4, 5}},
                      {u"font\\main.glyph", glyphs},
                      {u"font\\main.charset", charset}};
    std::vector<PackEntry> entries = {{"tex\\a.png", {1, 2, 3, 4}},
                                      {"font\\glyph.png", {6}},
                                      {"font\\main.glyph", glyphs},
                                      {"font\\main.charset", charset}};
    // The system font is optional. When it is there, it goes into all three sources, and the
    // folder has to exist before the copy.
    if (HaveDejaVu()) {
      Bytes ttf;
      std::string error;
      ASSERT_TRUE(ReadWholeFile(kDejaVuSans, &ttf, &error));
      entries.push_back({"font\\main.ttf", ttf});
      StaticBlocks()[u"font\\main.ttf"] = ttf;
      fs::create_directories("Data_full_Win32/font");
      fs::copy_file(kDejaVuSans, "Data_full_Win32/font/main.ttf");
    }
    // The pack is made once all entries are collected. The world gets a copy of its handle, while
    // this fixture keeps it open.
    pack = std::make_unique<OpenPack>(MakePack(entries));
    d->mainPack = pack->handle;
    fs::create_directories("Data_full_Win32/tex");
    fs::create_directories("Data_full_Win32/font");
    folder.Write("Data_full_Win32/tex/a.png", Bytes{7, 7, 7, 7, 7});
    folder.Write("Data_full_Win32/font/glyph.png", Bytes{8});
    folder.Write("Data_full_Win32/font/main.glyph", glyphs);
    folder.Write("Data_full_Win32/font/main.charset", charset);
    ASSERT_EQ(font.Create(kFontScreenMesh, 32), RESULT_OK);
    ASSERT_EQ(fontEx.Create(kFontScreenMesh, 32), RESULT_OK);
  }
  void TearDown() override {
    // The fonts are released first, while the world and the static blocks are still in place.
    font.Release();
    fontEx.Release();
    // The pack file belongs to the fixture, not to the world.
    w.data->mainPack.file = nullptr;
    fs::current_path(previous);
    StaticBlocks().clear();
  }

  // One page for language bit 1 with a rectangle for each of the codes 0 to 255.
  static FontPageData OnePage() {
    FontPageData page;
    page.languageMask = 1;
    for (DWORD c = 0; c < 256; ++c) page.rects.push_back(TestRect(c));
    page.metrics = TestMetrics();
    return page;
  }
  C3DTexture* NewTexture() { return w.renderer->CreateTexture(0, kFontTextureFormat); }
  std::string Log() { return folder.Read("game.log"); }
  std::u16string ErrorText() { return w.data->errorText; }
  // Emptied between steps so that the next exact comparison sees only the new report.
  void ClearReports() {
    folder.Write("game.log", std::string());
    w.data->errorText[0] = 0;
  }
  // The expected log line, for example: # AutoLoadTexture::LoadTextureFromFile failed!
  // ("Data_full_Win32\tex\none.png"), closed by a line break.
  static std::string Line(const std::string& member, const std::string& operation, const std::string& name) {
    return "# " + member + "::" + operation + " failed! (\"" + name + "\")\n";
  }

  // Declared first, so it is destroyed last, after the fonts built on its data.
  FontWorld w;
  TempFolder folder;
  fs::path previous;
  std::unique_ptr<OpenPack> pack;
  Bytes glyphs, charset;
  COrvaneFont font{w.data};
  COrvaneFontEx fontEx{w.data};
  // The size leaves out the closing 0 of the literal.
  CParametersStatic settings{kSettings, sizeof kSettings - 1};
};

TEST_F(AutoLoad, EachKindReadsItsOwnSource) {
  // The fake decoding makes a texture as wide as its source's byte count.
  const std::pair<DWORD, WORD> kinds[] = {{1, 3}, {2, 4}, {4, 5}};
  for (const auto& k : kinds) {
    C3DTexture* t = NewTexture();
    // Three ways to the same bytes: through the settings, by name directly, and through the
    // settings into a texture that the loader creates itself.
    EXPECT_EQ(AutoLoadTextureFromParam(k.first, t, &settings, u"MAIN_FONT", u"TEXTURE", u"x", w.data),
              RESULT_OK);
    EXPECT_EQ(t->GetWidth(), k.second) << k.first;
    C3DTexture* direct = NewTexture();
    EXPECT_EQ(AutoLoadTexture(k.first, direct, u"tex\\a.png", w.data), RESULT_OK);
    EXPECT_EQ(direct->GetWidth(), k.second) << k.first;
    C3DTexture* found = AutoLoadTextureFromParamEx(k.first, 0, kFontTextureFormat, &settings, u"MAIN_FONT",
                                                   u"TEXTURE", u"", w.data);
    ASSERT_NE(found, nullptr) << k.first;
    EXPECT_EQ(found->GetWidth(), k.second);
  }
  EXPECT_EQ(ErrorText(), u"");
  EXPECT_EQ(Log(), "");
}

TEST_F(AutoLoad, OtherKindsLoadNothing) {
  C3DTexture* t = NewTexture();
  // 3 is 1 + 2 and still loads nothing: the kind is compared as a whole value, not tested bit by
  // bit. This counts as success with nothing logged, even for a missing file; only the creating
  // loader shows it, by nullptr.
  for (DWORD kind : {0u, 3u, 8u, 0x10u}) {
    EXPECT_EQ(AutoLoadTexture(kind, t, u"tex\\a.png", w.data), RESULT_OK);
    EXPECT_EQ(AutoLoadTextureFromParam(kind, t, &settings, u"MAIN_FONT", u"MISSING", u"", w.data), RESULT_OK);
    EXPECT_EQ(AutoLoadTextureFromParamEx(kind, 0, 82, &settings, u"MAIN_FONT", u"TEXTURE", u"", w.data),
              nullptr);
    EXPECT_EQ(AutoLoadFontCharsetFromParam(kind, &fontEx, &settings, u"MAIN_FONT", u"CHARSET", u"", w.data),
              RESULT_OK);
  }
  EXPECT_FALSE(t->IsCreated());
  EXPECT_EQ(fontEx.GetPageCount(), 0u);
  EXPECT_EQ(Log(), "");
}

TEST_F(AutoLoad, AMissingEntryIsLoggedAndShownByItsName) {
  C3DTexture* t = NewTexture();
  EXPECT_EQ(AutoLoadTextureFromParam(2, t, &settings, u"MAIN_FONT", u"MISSING", u"", w.data), RESULT_FAIL);
  EXPECT_FALSE(t->IsCreated());
  // The line names the auto-loader and the step that failed, then the entry's name from the
  // settings, not the key.
  EXPECT_EQ(Log(), Line("AutoLoadTextureFromParam", "LoadTextureFromPacker", "tex\\none.png"));
  EXPECT_EQ(ErrorText(), u"Missing file: tex\\none.png");

  // A key that is missing looks up the default name.
  ClearReports();
  EXPECT_EQ(AutoLoadTextureFromParam(2, t, &settings, u"MAIN_FONT", u"NO_SUCH_KEY", u"tex\\a.png", w.data),
            RESULT_OK);
  EXPECT_EQ(t->GetWidth(), 4);
  EXPECT_EQ(AutoLoadTextureFromParam(1, t, &settings, u"MAIN_FONT", u"NO_SUCH_KEY", u"tex\\gone.png", w.data),
            RESULT_FAIL);
  EXPECT_EQ(Log(), Line("AutoLoadTextureFromParam", "MakeTextureFromAddress", "tex\\gone.png"));
  EXPECT_EQ(ErrorText(), u"Missing file: tex\\gone.png");
  // A world without a static lookup has no such blocks.
  w.data->staticLookup = nullptr;
  EXPECT_EQ(AutoLoadTexture(1, t, u"tex\\a.png", w.data), RESULT_FAIL);
}

TEST_F(AutoLoad, AFileIsSoughtUnderTheDataPathAndReportedByItsFullPath) {
  C3DTexture* t = NewTexture();
  EXPECT_EQ(AutoLoadTextureFromParam(4, t, &settings, u"MAIN_FONT", u"MISSING", u"", w.data), RESULT_FAIL);
  // The data path, with its closing backslash, is put before the name, and both reports carry the
  // whole.
  EXPECT_EQ(Log(), Line("AutoLoadTextureFromParam", "LoadTextureFromFile", "Data_full_Win32\\tex\\none.png"));
  EXPECT_EQ(ErrorText(), u"Missing file: Data_full_Win32\\tex\\none.png");
  // The direct member logs the full path and shows the bare name.
  ClearReports();
  EXPECT_EQ(AutoLoadTexture(4, t, u"tex\\none.png", w.data), RESULT_FAIL);
  EXPECT_EQ(Log(), Line("AutoLoadTexture", "LoadTextureFromFile", "Data_full_Win32\\tex\\none.png"));
  EXPECT_EQ(ErrorText(), u"Missing file: tex\\none.png");
  ClearReports();
  // The creating loader has no result code to return, so failure is a null pointer plus the log
  // line.
  EXPECT_EQ(AutoLoadTextureFromParamEx(4, 0, 82, &settings, u"MAIN_FONT", u"MISSING", u"", w.data), nullptr);
  EXPECT_EQ(Log(),
            Line("AutoLoadTextureFromParamEx", "eLoadTextureFromFile", "Data_full_Win32\\tex\\none.png"));
}

TEST_F(AutoLoad, MeshTexturesGoOnAllGroupsOrOne) {
  C3DObject* mesh = w.renderer->CreateObject(kFontScreenKind, kFontRenderOptions);
  ASSERT_NE(mesh, nullptr);
  // Three groups, which the loop below goes through.
  ASSERT_EQ(mesh->Create(3, 6, 6), RESULT_OK);
  EXPECT_EQ(
      AutoLoad3DObjectTextureFromParam(2, mesh, 1, 82, 0, &settings, u"MAIN_FONT", u"TEXTURE", u"", w.data),
      RESULT_OK);
  for (UINT g = 0; g < 3; ++g) EXPECT_NE(mesh->GetTexture(g, 0), nullptr) << g;
  EXPECT_EQ(AutoLoad3DObjectOneTextureFromParam(4, mesh, 1, 82, 1, 1, &settings, u"MAIN_FONT", u"TEXTURE",
                                                u"", w.data),
            RESULT_OK);
  // Only group 1 at stage 1 was asked for, so group 0 must still have nothing at that stage.
  EXPECT_NE(mesh->GetTexture(1, 1), nullptr);
  EXPECT_EQ(mesh->GetTexture(0, 1), nullptr);
  EXPECT_EQ(AutoLoad3DObjectOneTextureFromParam(2, mesh, 1, 82, 1, 1, &settings, u"MAIN_FONT", u"MISSING",
                                                u"", w.data),
            RESULT_FAIL);
  EXPECT_EQ(Log(), Line("AutoLoad3DObjectOneTextureFromParam", "LoadOneTextureFromPacker", "tex\\none.png"));
  EXPECT_EQ(
      AutoLoad3DObjectTextureFromParam(1, mesh, 1, 82, 0, &settings, u"MAIN_FONT", u"MISSING", u"", w.data),
      RESULT_FAIL);
  // Searched for rather than compared, because the log still holds the line of the failure before
  // it.
  EXPECT_NE(Log().find(Line("AutoLoad3DObjectTextureFromParam", "MakeTextureFromAddress", "tex\\none.png")),
            std::string::npos);
  w.renderer->DeleteObject(mesh);
}

TEST_F(AutoLoad, GlyphFontsFromEachKind) {
  for (DWORD kind : {1u, 2u, 4u}) {
    // A new font for each kind, so nothing loaded from an earlier source can satisfy the checks.
    COrvaneFont f(w.data);
    ASSERT_EQ(f.Create(kFontScreenMesh, 8), RESULT_OK);
    EXPECT_EQ(AutoLoadFontGlyphFromParam(kind, &f, &settings, u"MAIN_FONT", u"GLYPH_TEXTURE", u"",
                                         u"MAIN_FONT", u"GLYPH_FILE", u"", w.data),
              RESULT_OK)
        << kind;
    EXPECT_NE(f.GetTexture(0), nullptr);
    // The width depends on the glyph data, so this shows that the glyph file was read and not only
    // the texture.
    EXPECT_FLOAT_EQ(f.Measure(u"iWa", 10, 20).x, 35) << kind;
    f.Release();
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(AutoLoad, AGlyphFontIsReportedByTheHalfThatFailed) {
  // The texture is missing: its name; the glyph file is missing: its name; from files, always the
  // glyph file's path.
  EXPECT_EQ(AutoLoadFontGlyphFromParam(2, &font, &settings, u"MAIN_FONT", u"MISSING", u"", u"MAIN_FONT",
                                       u"GLYPH_FILE", u"", w.data),
            RESULT_FAIL);
  EXPECT_EQ(Log(), Line("AutoLoadFontGlyphFromParam", "LoadFontGlyphFromPacker", "tex\\none.png"));
  ClearReports();
  EXPECT_EQ(AutoLoadFontGlyphFromParam(1, &font, &settings, u"MAIN_FONT", u"GLYPH_TEXTURE", u"", u"MAIN_FONT",
                                       u"MISSING", u"", w.data),
            RESULT_FAIL);
  EXPECT_EQ(Log(), Line("AutoLoadFontGlyphFromParam", "MakeFontGlyphFromAddress", "tex\\none.png"));
  ClearReports();
  // NOKEY is not in the settings, so the default name applies. That block exists but is two bytes
  // and no glyph file, and it is reported with the same "Missing file" text.
  EXPECT_EQ(AutoLoadFontGlyphFromParam(1, &font, &settings, u"MAIN_FONT", u"GLYPH_TEXTURE", u"", u"MAIN_FONT",
                                       u"NOKEY", u"font\\glyph.png", w.data),
            RESULT_FAIL);  // a block that is no glyph file
  EXPECT_EQ(ErrorText(), u"Missing file: font\\glyph.png");
  ClearReports();
  // The texture is the missing half here, yet the report names the glyph file that does exist.
  EXPECT_EQ(AutoLoadFontGlyphFromParam(4, &font, &settings, u"MAIN_FONT", u"MISSING", u"", u"MAIN_FONT",
                                       u"GLYPH_FILE", u"", w.data),
            RESULT_FAIL);
  EXPECT_EQ(Log(),
            Line("AutoLoadFontGlyphFromParam", "LoadFontGlyphFromFile", "Data_full_Win32\\font\\main.glyph"));
  EXPECT_EQ(ErrorText(), u"Missing file: Data_full_Win32\\font\\main.glyph");
}

TEST_F(AutoLoad, MultiPageFontsFromEachKind) {
  for (DWORD kind : {1u, 2u, 4u}) {
    COrvaneFontEx f(w.data);
    ASSERT_EQ(f.Create(kFontScreenMesh, 8), RESULT_OK);
    EXPECT_EQ(AutoLoadFontCharsetFromParam(kind, &f, &settings, u"MAIN_FONT", u"CHARSET", u"", w.data),
              RESULT_OK);
    EXPECT_EQ(f.GetPageCount(), 1u) << kind;
    f.Release();
  }
  // The entry is found in the pack but is a glyph file, not a charset. The load fails, is logged
  // like a missing entry and leaves the font without pages.
  EXPECT_EQ(AutoLoadFontCharsetFromParam(2, &fontEx, &settings, u"MAIN_FONT", u"GLYPH_FILE", u"", w.data),
            RESULT_FAIL);
  EXPECT_EQ(Log(), Line("AutoLoadFontCharsetFromParam", "LoadFontCharsetFromPacker", "font\\main.glyph"));
  EXPECT_EQ(fontEx.GetPageCount(), 0u);
}

TEST_F(AutoLoad, TrueTypeFontsFromEachKind) {
  // SetUp adds the TTF entries only when this font exists, so without it each kind would fail.
  if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  for (DWORD kind : {1u, 2u, 4u}) {
    COrvaneFont f(w.data);
    ASSERT_EQ(f.Create(kFontScreenMesh, 8), RESULT_OK);
    EXPECT_EQ(AutoLoadFontTTFFromParam(kind, &f, 30, 3, &settings, u"MAIN_FONT", u"TTF", u"", w.data),
              RESULT_OK)
        << kind;
    // The reference size is the 30 passed to the loader.
    EXPECT_EQ(f.GetMetrics()->referenceSize, 30);
    EXPECT_NE(f.GetTexture(0), nullptr);
    f.Release();
  }
  // For a TrueType font from disk the report again carries the data path before the name.
  EXPECT_EQ(AutoLoadFontTTFFromParam(4, &font, 30, 3, &settings, u"MAIN_FONT", u"MISSING", u"", w.data),
            RESULT_FAIL);
  EXPECT_EQ(Log(), Line("AutoLoadFontTTFFromParam", "LoadFontTTFFromFile", "Data_full_Win32\\tex\\none.png"));
}

}  // namespace
