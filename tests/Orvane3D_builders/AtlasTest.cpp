#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "BuilderFixture.h"
#include "C3DObjectPrivate.h"
#include "C3DTexture.h"
#include "C3DTextureRaw.h"

namespace {

struct UvRect {
  float u0, v0, u1, v1;
};

// A picture byte by its column, its row counted from the top, its channel and a seed.
BYTE Pattern(int x, int y, int channel, int seed) { return BYTE(x * 7 + y * 13 + channel * 50 + seed * 31); }

class Atlas : public MeshFixture {
 protected:
  void SetUp() override {
    MeshFixture::SetUp();
    ASSERT_FALSE(folder.path().empty());
    renderer->fakeTextureDecoding = false;
    // Texture names are file names; the sources are read back from the data folder.
    std::u16string data = Utf8ToWide((folder.path() + "/").c_str());
    std::memcpy(world.data->dataPath, data.c_str(), (data.size() + 1) * sizeof(WCHAR));
    prefix = data;
  }

  // A w x h PNG of the pattern with the bytes per pixel given, written top row first.
  void Image(const std::string& name, int w, int h, int bytes, int seed) {
    std::vector<BYTE> pixels(size_t(w) * h * bytes);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < bytes; ++k) pixels[(size_t(y) * w + x) * bytes + k] = Pattern(x, y, k, seed);
    C3DTextureRaw raw(world.data);
    ASSERT_EQ(raw.CreateCopy(WORD(w), WORD(h), BYTE(8 * bytes), pixels.data()), RESULT_OK);
    ASSERT_EQ(raw.SaveAsPng(Utf8ToWide(folder.File(name).c_str()).c_str()), RESULT_OK);
    raw.Free();
  }

  // One quad group per rectangle of texture coordinates, each over four vertices of its own.
  TestObject* Quads(const std::vector<UvRect>& rects) {
    UINT groups = UINT(rects.size());
    TestObject* o = Created(kObjectVertexLit, groups, 4 * groups, 6 * groups);
    o->Lock();
    for (UINT g = 0; g < groups; ++g) {
      const UvRect& r = rects[g];
      const float uv[4][2] = {{r.u0, r.v0}, {r.u1, r.v0}, {r.u0, r.v1}, {r.u1, r.v1}};
      for (UINT c = 0; c < 4; ++c) o->SetVertex(4 * g + c, float(c), float(g), 0, 0, uv[c][0], uv[c][1], 0, 0, 1, 0);
      const DWORD indices[6] = {0, 1, 2, 2, 1, 3};
      for (UINT k = 0; k < 6; ++k) o->SetIndex(6 * g + k, indices[k]);
      o->SetGroup(g, INT(4 * g), 4, INT(6 * g), 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    }
    o->Unlock(0);
    return o;
  }

  void Show(TestObject* o, UINT group, const std::string& name) {
    ASSERT_EQ(o->LoadOneTextureFromFile(1, 0, Utf8ToWide(folder.File(name).c_str()).c_str(), INT(group), 0),
              RESULT_OK);
  }

  HRESULT Build(TestObject* o, const WCHAR* format = u"page%d.png", const void* excluded = nullptr,
                UINT width = 512, UINT height = 512) {
    return o->BuildTextureAtlas(prefix.c_str(), format, excluded, width, height);
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(folder.File(name)); }

  // The page as written, rows counted from the top.
  struct Page {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;
    const BYTE* At(int x, int y) const { return &pixels[(size_t(height - 1 - y) * width + x) * 4]; }
  };
  Page Load(const std::string& name) {
    C3DTextureRaw raw(world.data);
    Page page;
    EXPECT_EQ(raw.LoadFromFile(Utf8ToWide(folder.File(name).c_str()).c_str()), RESULT_OK);
    EXPECT_EQ(raw.GetBitsPerPixel(), 32);
    page.width = raw.GetWidth();
    page.height = raw.GetHeight();
    page.pixels.assign(raw.GetPixels(), raw.GetPixels() + raw.GetByteCount());
    raw.Free();
    return page;
  }

  // The texture coordinates and stage-0 textures of a mesh, to show that a build left it alone.
  struct Snapshot {
    std::vector<Vector2> coordinates;
    std::vector<C3DTexture*> textures;
  };
  Snapshot Take(C3DObject* o) {
    Snapshot s = {Coordinates(o), {}};
    for (UINT g = 0; g < o->GetGroupCount(); ++g) s.textures.push_back(o->GetTexture(g, 0));
    return s;
  }
  void ExpectUnchanged(C3DObject* o, const Snapshot& before) {
    Snapshot now = Take(o);
    ExpectSame(now.coordinates, before.coordinates);
    EXPECT_EQ(now.textures, before.textures);
  }

  std::vector<Vector2> Coordinates(C3DObject* o) {
    std::vector<Vector2> t;
    for (UINT i = 0; i < o->GetVertexCount(); ++i) t.push_back(TexCoordOf(o, i));
    return t;
  }
  static void ExpectSame(const std::vector<Vector2>& a, const std::vector<Vector2>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_FLOAT_EQ(a[i].x, b[i].x) << i;
      EXPECT_FLOAT_EQ(a[i].y, b[i].y) << i;
    }
  }
  static void ExpectTexCoord(C3DObject* o, UINT i, float u, float v) {
    EXPECT_NEAR(TexCoordOf(o, i).x, u, 1e-6f) << i;
    EXPECT_NEAR(TexCoordOf(o, i).y, v, 1e-6f) << i;
  }

  // Three 256 x 256 sources of 8, 16 and 24 bits whose groups use their left halves.
  TestObject* ThreeLeftHalves() {
    Image("grey.png", 256, 256, 1, 1);
    Image("greyalpha.png", 256, 256, 2, 2);
    Image("colour.png", 256, 256, 3, 3);
    TestObject* o = Quads({{0, 0, 0.5f, 1}, {0, 0, 0.5f, 1}, {0, 0, 0.5f, 1}});
    Show(o, 0, "grey.png");
    Show(o, 1, "greyalpha.png");
    Show(o, 2, "colour.png");
    return o;
  }

  TempFolder folder;
  std::u16string prefix;
};

}  // namespace

TEST_F(Atlas, PagesThatWouldHoldAsManyPixelsAsTheSourcesAreNotMade) {
  Image("a.png", 256, 256, 3, 1);
  Image("b.png", 256, 256, 3, 2);
  // One whole texture that both groups share; two left halves side by side on a 512 x 256 page.
  struct Case {
    std::vector<UvRect> rects;
    const char* textures[2];
  } cases[] = {
      {{{0, 0, 1, 1}, {0, 0, 1, 1}}, {"a.png", "a.png"}},
      {{{0, 0, 0.5f, 1}, {0, 0, 0.5f, 1}}, {"a.png", "b.png"}},
  };
  for (const Case& c : cases) {
    TestObject* o = Quads(c.rects);
    Show(o, 0, c.textures[0]);
    Show(o, 1, c.textures[1]);
    Snapshot before = Take(o);
    EXPECT_EQ(Build(o), RESULT_OK);
    EXPECT_FALSE(Exists("page0.png"));
    ExpectUnchanged(o, before);
  }
}

TEST_F(Atlas, ThreeLeftHalvesArePackedSideBySideOnOnePage) {
  TestObject* o = ThreeLeftHalves();
  C3DTexture* grey = o->GetTexture(0, 0);
  ASSERT_EQ(Build(o), RESULT_OK);
  // Equal heights: the highest group goes first, to (0, 0), then (130, 0) and (260, 0).
  Page page = Load("page0.png");
  ASSERT_EQ(page.width, 512);
  ASSERT_EQ(page.height, 256);
  ExpectTexCoord(o, 8, 0, 0);
  ExpectTexCoord(o, 11, 128.f / 512, 1);
  ExpectTexCoord(o, 4, 130.f / 512, 0);
  ExpectTexCoord(o, 7, 258.f / 512, 1);
  ExpectTexCoord(o, 0, 260.f / 512, 0);
  ExpectTexCoord(o, 3, 388.f / 512, 1);
  // Pixels: 24 bits copied with opaque alpha, grey and alpha spread over the colour bytes.
  for (int y : {0, 77, 255}) {
    for (int x : {0, 5, 127}) {
      const BYTE* colour = page.At(x, y);
      EXPECT_EQ(colour[0], Pattern(x, y, 0, 3));
      EXPECT_EQ(colour[2], Pattern(x, y, 2, 3));
      EXPECT_EQ(colour[3], 255);
      const BYTE* greyAlpha = page.At(130 + x, y);
      EXPECT_EQ(greyAlpha[1], Pattern(x, y, 0, 2));
      EXPECT_EQ(greyAlpha[3], Pattern(x, y, 1, 2));
      const BYTE* greyOnly = page.At(260 + x, y);
      EXPECT_EQ(greyOnly[2], Pattern(x, y, 0, 1));
      EXPECT_EQ(greyOnly[3], 255);
    }
  }
  // The gaps and the rest of the page stay transparent black.
  EXPECT_EQ(page.At(128, 10)[3], 0);
  EXPECT_EQ(page.At(400, 10)[3], 0);
  // Every group shows the one page texture; the sources went back to the renderer.
  C3DTexture* shown = o->GetTexture(0, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::u16string(shown->GetName()), u"page0.png");
  EXPECT_EQ(shown->GetFlags(), 1u);
  EXPECT_EQ(shown->GetFormat(), 0x52u);
  EXPECT_EQ(o->GetTexture(1, 0), shown);
  EXPECT_EQ(o->GetTexture(2, 0), shown);
  EXPECT_EQ(shown->GetRef(), 3);
  EXPECT_EQ(renderer->GetTextureList()->Find(grey), nullptr);
}

TEST_F(Atlas, ExcludedAndUntexturedGroupsStayAsTheyWere) {
  TestObject* o = ThreeLeftHalves();
  Image("d.png", 256, 256, 4, 4);
  // Group 3 is excluded, group 4 has no texture.
  TestObject* wider = Quads({{0, 0, 0.5f, 1}, {0, 0, 0.5f, 1}, {0, 0, 0.5f, 1}, {0, 0, 1, 1}, {0.2f, 0.2f, 0.3f, 0.3f}});
  for (UINT g = 0; g < 3; ++g) wider->SetTexture(o->GetTexture(g, 0), g, 0);
  Show(wider, 3, "d.png");
  C3DTexture* d = wider->GetTexture(3, 0);
  DWORD exclusions[5][7] = {};
  exclusions[3][6] = 1;
  exclusions[0][0] = exclusions[1][5] = 1;  // other words are not read
  std::vector<Vector2> before = Coordinates(wider);
  ASSERT_EQ(Build(wider, u"page%d.png", exclusions), RESULT_OK);
  EXPECT_TRUE(Exists("page0.png"));
  EXPECT_EQ(wider->GetTexture(3, 0), d);
  EXPECT_EQ(wider->GetTexture(4, 0), nullptr);
  for (UINT i = 12; i < 20; ++i) {
    EXPECT_FLOAT_EQ(TexCoordOf(wider, i).x, before[i].x) << i;
    EXPECT_FLOAT_EQ(TexCoordOf(wider, i).y, before[i].y) << i;
  }
  ExpectTexCoord(wider, 3, 388.f / 512, 1);
}

TEST_F(Atlas, ARecordLargerThanThePageOpensAPageOfItsOwn) {
  Image("big.png", 256, 256, 3, 1);
  Image("small.png", 256, 256, 3, 2);
  // The whole of big, a 16 x 16 corner of small, and a group whose coordinates are all one point.
  TestObject* o = Quads({{0, 0, 1, 1}, {0, 0, 0.0625f, 0.0625f}, {0.25f, 0.5f, 0.25f, 0.5f}});
  Show(o, 0, "big.png");
  Show(o, 1, "small.png");
  Show(o, 2, "small.png");
  ASSERT_EQ(Build(o, u"page%d.png", nullptr, 128, 128), RESULT_OK);
  // Big opens page 1 at (0, 0) and grows it to 256 x 256; small takes the first page's corner,
  // and the point's empty place at (18, 0) still widens that page to 32.
  Page big = Load("page1.png");
  EXPECT_EQ(big.width, 256);
  EXPECT_EQ(big.height, 256);
  Page small = Load("page0.png");
  EXPECT_EQ(small.width, 32);
  EXPECT_EQ(small.height, 16);
  EXPECT_EQ(std::u16string(o->GetTexture(0, 0)->GetName()), u"page1.png");
  EXPECT_EQ(std::u16string(o->GetTexture(1, 0)->GetName()), u"page0.png");
  ExpectTexCoord(o, 3, 1, 1);
  ExpectTexCoord(o, 7, 0.5f, 1);
  EXPECT_EQ(small.At(15, 15)[1], Pattern(15, 15, 1, 2));
  EXPECT_EQ(big.At(200, 100)[0], Pattern(200, 100, 0, 1));
  // The point group covers no pixel; its coordinate stays one point on its page.
  Vector2 point = TexCoordOf(o, 8);
  for (UINT i = 9; i < 12; ++i) {
    EXPECT_FLOAT_EQ(TexCoordOf(o, i).x, point.x);
    EXPECT_FLOAT_EQ(TexCoordOf(o, i).y, point.y);
  }
}

TEST_F(Atlas, CoordinatesOutsideTheUnitSquareAreClampedForTheBoundsOnly) {
  TestObject* o = ThreeLeftHalves();
  o->Lock();
  o->SetTexCoord(1, 0.5f, -0.5f);  // group 0: v below 0
  o->SetTexCoord(0, -0.25f, 0);    // and u below 0
  o->Unlock(0);
  ASSERT_EQ(Build(o), RESULT_OK);
  // Group 0 keeps the place (260, 0): the clamped bounds are those of the other two.
  ExpectTexCoord(o, 0, (260 - 64.f) / 512, 0);
  ExpectTexCoord(o, 1, 388.f / 512, -0.5f);
}

TEST_F(Atlas, AVertexOfTwoGroupsEndsWithTheMappingOfTheLaterGroup) {
  Image("a.png", 256, 256, 3, 1);
  Image("b.png", 256, 256, 3, 2);
  Image("c.png", 256, 256, 3, 3);
  TestObject* o = Quads({{0, 0, 0.5f, 1}, {0, 0, 0.5f, 1}, {0, 0, 0.5f, 1}});
  Show(o, 0, "a.png");
  Show(o, 1, "b.png");
  Show(o, 2, "c.png");
  // Group 1 also draws vertex 3 of group 0.
  o->SetGroup(1, 3, 5, 6, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  o->Lock();
  const DWORD indices[6] = {0, 1, 2, 2, 1, 4};
  for (UINT k = 0; k < 6; ++k) o->SetIndex(6 + k, indices[k]);
  o->Unlock(0);
  ASSERT_EQ(Build(o), RESULT_OK);
  // Vertex 3 (u = 0.5, v = 1) ends on group 1's place at (130, 0).
  ExpectTexCoord(o, 3, 258.f / 512, 1);
  ExpectTexCoord(o, 0, 260.f / 512, 0);
}

TEST_F(Atlas, PageNamesTakeTheNumberFromOurOwnFormatting) {
  TestObject* o = ThreeLeftHalves();
  ASSERT_EQ(Build(o, u"atlas_%03d_100%%.png"), RESULT_OK);
  EXPECT_TRUE(Exists("atlas_000_100%.png"));
  EXPECT_EQ(std::u16string(o->GetTexture(0, 0)->GetName()), u"atlas_000_100%.png");
}

TEST_F(Atlas, BadArgumentsAreRefused) {
  TestObject* o = ThreeLeftHalves();
  Snapshot before = Take(o);
  EXPECT_EQ(o->BuildTextureAtlas(nullptr, u"p%d.png", nullptr, 512, 512), RESULT_FAIL);
  EXPECT_EQ(o->BuildTextureAtlas(prefix.c_str(), nullptr, nullptr, 512, 512), RESULT_FAIL);
  for (const WCHAR* format : {u"page.png", u"p%d_%d.png", u"p%s.png", u"p%n.png", u"p%x.png", u"p%", u"p%.5d.png"})
    EXPECT_EQ(Build(o, format), RESULT_FAIL) << std::string(format, format + std::char_traits<char16_t>::length(format));
  EXPECT_EQ(Build(o, u"p%d.png", nullptr, 0, 512), RESULT_FAIL);
  EXPECT_EQ(Build(o, u"p%d.png", nullptr, 512, 0x10000), RESULT_FAIL);
  ExpectUnchanged(o, before);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().string().rfind("p", 0) == 0, false) << entry.path();
}

TEST_F(Atlas, AnUnreadableSourceLeavesEverythingAlone) {
  TestObject* o = ThreeLeftHalves();
  std::filesystem::remove(folder.File("greyalpha.png"));
  Snapshot before = Take(o);
  EXPECT_EQ(Build(o), RESULT_FAIL);
  EXPECT_FALSE(Exists("page0.png"));
  ExpectUnchanged(o, before);
}

TEST_F(Atlas, APageThatCannotBeSavedLeavesTheMeshAlone) {
  TestObject* o = ThreeLeftHalves();
  Snapshot before = Take(o);
  std::u16string missing = prefix + u"no/such/folder/";
  EXPECT_EQ(o->BuildTextureAtlas(missing.c_str(), u"page%d.png", nullptr, 512, 512), RESULT_FAIL);
  ExpectUnchanged(o, before);
}

TEST_F(Atlas, APageThatWillNotLoadLeavesTheMeshAlone) {
  TestObject* o = ThreeLeftHalves();
  Snapshot before = Take(o);
  UINT listed = renderer->GetTextureList()->GetCount();
  renderer->failInit = TestKindBit(TEST_TEXTURE);
  EXPECT_EQ(Build(o), RESULT_FAIL);
  renderer->failInit = 0;
  ExpectUnchanged(o, before);
  EXPECT_EQ(renderer->GetTextureList()->GetCount(), listed);
}
