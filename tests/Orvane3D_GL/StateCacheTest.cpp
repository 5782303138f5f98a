// The OpenGL renderer sends only the states that change: what its objects want still reaches the
// context before every draw, after the defaults of an earlier object, after code that set the
// context itself (a texture made, another program's calls between frames).
#include <gtest/gtest.h>

#include "GlWorld.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

constexpr DWORD kScreenKind = 0x8010;
constexpr DWORD kDepth = 0x8000;
constexpr DWORD kStates = 0x400;
constexpr DWORD kTexture0 = 0x800;
constexpr DWORD kAlpha = 0x8;
constexpr DWORD kClear = 0xFF0000FF;
constexpr DWORD kReplace = 0x100;

class GlStateCache : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(w.loadResult, RESULT_OK); }
  void TearDown() override {
    for (C3DObject* o : objects_) w.renderer->DeleteObject(o);
    for (C3DTexture* t : textures_) w.renderer->DeleteTexture(t, 1);
  }
  C3DObject* Quad(DWORD options, DWORD color, const QuadCorners& at = {0, 0, 128, 96}) {
    C3DObject* quad = MakeScreenQuad(w.renderer, kScreenKind, options, at, color);
    if (quad) objects_.push_back(quad);
    return quad;
  }
  // A 2 x 2 texture of one opaque colour (bytes red, green, blue), shown as it is.
  C3DTexture* Solid(BYTE red, BYTE green, BYTE blue) {
    C3DTexture* t = w.renderer->CreateTexture(0x8, kReplace);
    if (!t) return nullptr;
    textures_.push_back(t);
    std::vector<BYTE> image = SolidImage(2, 2, {red, green, blue});
    return t->Create(2, 2, 24, image.data(), nullptr) < 0 ? nullptr : t;
  }
  DWORD Middle() const { return w.Pixel(64, 48) & 0xFFFFFF; }

  GlWorld w;
  std::vector<C3DTexture*> textures_;

 private:
  std::vector<C3DObject*> objects_;
};

TEST_F(GlStateCache, AnObjectWithoutStatesDrawsWithTheDefaultsAnEarlierOneLeft) {
  // Without the depth options the states switch the depth test off; the defaults after the draw
  // switch it on again, which the next object's draw must find.
  C3DObject* withStates = Quad(kStates, 0xFF00FF00);
  C3DObject* plain = Quad(kDepth, 0xFFFF0000);
  ASSERT_NE(withStates, nullptr);
  ASSERT_NE(plain, nullptr);
  w.ClearTo(kClear);
  withStates->Render();
  EXPECT_EQ(Middle(), 0x00FF00u);
  plain->Render();
  EXPECT_EQ(Middle(), 0xFF0000u);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint function = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &function);
  EXPECT_EQ(function, GL_LESS);
  // Drawn again at the same depth, a quad fails the depth test the defaults switched on.
  C3DObject* again = Quad(kDepth, 0xFFFFFFFF);
  again->Render();
  EXPECT_EQ(Middle(), 0xFF0000u) << "a second quad at the same depth is hidden";
  // A frame of objects with states and the same states draws each of them.
  w.ClearTo(kClear);
  for (DWORD color : {0xFF102030u, 0xFF405060u, 0xFF708090u}) {
    C3DObject* quad = Quad(kStates, color);
    quad->Render();
    EXPECT_EQ(Middle(), color & 0xFFFFFF) << Hex(color);
  }
}

TEST_F(GlStateCache, ATextureMadeBetweenTwoDrawsLeavesTheNextOneItsOwnTexture) {
  C3DTexture* red = Solid(0xFF, 0x00, 0x00);
  ASSERT_NE(red, nullptr);
  C3DObject* quad = Quad(kDepth | kStates | kTexture0, 0xFFFFFFFF);
  ASSERT_NE(quad, nullptr);
  quad->SetTexture(red, 0, 0);
  w.ClearTo(kClear);
  quad->Render();
  EXPECT_EQ(Middle(), 0xFF0000u);
  // Making a texture binds it.
  ASSERT_NE(Solid(0x00, 0xFF, 0x00), nullptr);
  w.ClearTo(kClear);
  quad->Render();
  EXPECT_EQ(Middle(), 0xFF0000u) << "the quad's own texture, not the one made last";
}

TEST_F(GlStateCache, StatesSetByOtherCodeBetweenFramesAreSetAgain) {
  struct Case {
    const char* name;
    void (*other)();
  };
  const Case cases[] = {
      {"blending off", [] { glDisable(GL_BLEND); }},
      {"another blend", [] { glBlendFunc(GL_ONE, GL_ZERO); }},
      {"texturing off", [] { glDisable(GL_TEXTURE_2D); }},
      {"another texture", [] { glBindTexture(GL_TEXTURE_2D, 0); }},
      {"wireframe", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
  };
  // Half-transparent red texels over the blue clear colour.
  C3DTexture* texture = w.renderer->CreateTexture(0x8, 0x140);
  ASSERT_NE(texture, nullptr);
  textures_.push_back(texture);
  std::vector<BYTE> image = SolidImage(2, 2, {0xFF, 0x00, 0x00, 0x80});
  ASSERT_EQ(texture->Create(2, 2, 32, image.data(), nullptr), RESULT_OK);
  C3DObject* quad = Quad(kDepth | kStates | kTexture0 | kAlpha, 0xFFFFFFFF);
  ASSERT_NE(quad, nullptr);
  quad->SetTexture(texture, 0, 0);
  w.data->clearColor = kClear;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(w.renderer->BeginScene(), RESULT_OK);
    quad->Render();
    const DWORD first = Middle();
    EXPECT_TRUE(Near(first, 0x80007Fu)) << Hex(first);
    c.other();
    ASSERT_EQ(w.renderer->BeginScene(), RESULT_OK);
    quad->Render();
    EXPECT_EQ(Middle(), first);
  }
}

}  // namespace
