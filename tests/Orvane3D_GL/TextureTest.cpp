// The OpenGL textures and view: uploads by depth, the orientation of images, sampling and wrap
// states of the flags and format words, the texture environment of each format word drawn on
// screen quads, updates, screen copies, and the view's matrices, viewport and scissor box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "C3DTextureRaw.h"
#include "GlWorld.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

// Makes textures through a loaded GlWorld and checks them in two ways: by the pixel a textured
// screen quad leaves in the frame, and by asking OpenGL for the state or storage that resulted.
// The fixture's Texture creates a texture and leaves the outcome in created; DrawnWith puts it on
// a new quad, clears, renders and reads one pixel back. Many queries read whatever texture is
// bound on the active unit, so a bind or an Apply has to come before them. Quads and textures made
// through the fixture are kept in its lists and deleted in TearDown.
constexpr DWORD kClear = 0xFF0000FF;
// The same bits as kDepth, kStates and kTexture0 in the state cache tests. The alpha option 0x8 is
// left out so that a case can add it.
constexpr DWORD kTextured = 0x8000 | 0x400 | 0x800;

// Reads from the texture bound on the active unit, so the caller binds first. If OpenGL refuses
// the query, value is left untouched and 0 comes back.
GLint TexParameter(GLenum name) {
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

// Also works on the bound texture. A level that was never given an image reports a width of 0,
// which is how a missing mipmap shows.
GLint LevelParameter(GLint level, GLenum name) {
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
  return value;
}

class GlTexture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(w.loadResult, RESULT_OK); }
  void TearDown() override {
    // The quads go first, since SetTexture gave them the textures deleted next.
    for (C3DObject* o : objects_) w.renderer->DeleteObject(o);
    for (C3DTexture* t : textures_) w.renderer->DeleteTexture(t, 1);
  }
  // Hands the texture back even when its Create failed, so that a test can look at what a failure
  // leaves behind. The outcome is in created, which the next call overwrites: check it before
  // making another texture.
  C3DTexture* Texture(DWORD flags, DWORD format, WORD width, WORD height, BYTE bpp, const void* pixels) {
    C3DTexture* t = w.renderer->CreateTexture(flags, format);
    if (!t) return nullptr;
    // Listed before Create runs, so a texture whose Create fails is deleted in TearDown as well.
    textures_.push_back(t);
    created = t->Create(width, height, bpp, pixels, nullptr);
    return t;
  }
  // A full-window screen quad showing the texture on stage 0, drawn over the clear colour.
  DWORD DrawnWith(C3DTexture* texture, DWORD renderOptions, DWORD vertexColor, int x = 64, int y = 48) {
    C3DObject* quad = MakeScreenQuad(w.renderer, 0x8010, renderOptions, {0, 0, 128, 96}, vertexColor);
    objects_.push_back(quad);
    quad->SetTexture(texture, 0, 0);
    // Clearing on each call keeps an earlier quad's pixel from passing for this one's. A quad that
    // draws nothing gives back the clear colour, 0x0000FF.
    w.ClearTo(kClear);
    quad->Render();
    // The mask drops the alpha byte. Here y counts from the top of the window, so row 10 is near
    // the top and row 85 near the bottom.
    return w.Pixel(x, y) & 0xFFFFFF;
  }
  GlWorld w;
  HRESULT created = 0;

 private:
  std::vector<C3DObject*> objects_;
  std::vector<C3DTexture*> textures_;
};

}  // namespace

TEST_F(GlTexture, UploadsByBitsPerPixel) {
  struct Case {
    BYTE bpp;
    DWORD format;
    std::vector<BYTE> texel;
    DWORD shown;  // replaced by the texel, blended by its alpha over the clear colour
  };
  // A single luminance byte spreads to all three channels, 0x40 to 0x404040. In the alpha cases
  // 0x80 is 128 / 255, about 0.502: red keeps 255 * 0.502 = 128 (0x80) and the blue behind it 255
  // * 0.498 = 127 (0x7F), which gives 0x80007F.
  const Case cases[] = {
      {8, 0x100, {0x80}, 0x808080},
      {16, 0x100, {0x40, 0xFF}, 0x404040},
      {24, 0x100, {0x10, 0x20, 0x30}, 0x102030},
      {32, 0x100, {0x10, 0x20, 0x30, 0xFF}, 0x102030},
      // Alpha only: the vertex colour stays, the texel's alpha blends it over the blue clear colour.
      {8, 0x40, {0x80}, 0x80007F},
      {32, 0x140, {0xFF, 0x00, 0x00, 0x80}, 0x80007F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bits, format " + std::to_string(c.format));
    std::vector<BYTE> image = SolidImage(2, 2, c.texel);
    C3DTexture* t = Texture(0x8, c.format, 2, 2, c.bpp, image.data());
    ASSERT_EQ(created, RESULT_OK);
    EXPECT_EQ(t->GetBitsPerPixel(), c.bpp);
    EXPECT_EQ(t->GetWidth(), 2);
    // The alpha option and the red vertex colour are the same for each case, so the format word
    // alone decides whether they show: 0x100 replaces the red, while the 8-bit texture of format
    // 0x40 has no colour of its own and lets it through.
    DWORD shown = DrawnWith(t, kTextured | 0x8, 0xFFFF0000);
    EXPECT_TRUE(Near(shown, c.shown)) << Hex(shown);
  }
  std::vector<BYTE> alpha = SolidImage(2, 2, {0x80});
  C3DTexture* t = Texture(0x8, 0x40, 2, 2, 8, alpha.data());
  // The level queries below read the bound texture, so this one is bound by hand.
  glBindTexture(GL_TEXTURE_2D, static_cast<C3DTextureGL*>(t)->GetTextureName());
  // Eight bits with 0x100 came out grey above; with 0x40 the same byte must be stored as alpha,
  // with no luminance bits.
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_ALPHA8);
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_LUMINANCE_SIZE), 0);

  // 12 bits is none of the depths uploaded above: Create must fail and leave the name at 0, with
  // no OpenGL texture behind it.
  C3DTexture* bad = Texture(0x8, 0, 2, 2, 12, alpha.data());
  EXPECT_EQ(created, RESULT_FAIL);
  EXPECT_EQ(static_cast<C3DTextureGL*>(bad)->GetTextureName(), 0u);
  // Mipmaps of an empty image cannot be built: the texture is given back.
  C3DTexture* empty = Texture(0, 0, 0, 0, 24, alpha.data());
  EXPECT_EQ(created, RESULT_FAIL);
  EXPECT_EQ(static_cast<C3DTextureGL*>(empty)->GetTextureName(), 0u);
  EXPECT_FALSE(empty->IsCreated());
}

TEST_F(GlTexture, TheFirstImageRowIsTheBottomOfThePicture) {
  // Two rows: red first (the bottom), blue last (the top).
  const BYTE rows[] = {255, 0, 0, 0, 0, 255};
  // The bits 0x1 and 0x8 in the format select nearest sampling both ways, so the two texels fill
  // half the window each without mixing. A row is 3 bytes with no padding; read at OpenGL's
  // default alignment of 4, the second row would start one byte too late.
  C3DTexture* t = Texture(0x8, 0x109, 1, 2, 24, rows);
  ASSERT_EQ(created, RESULT_OK);
  EXPECT_EQ(DrawnWith(t, kTextured, 0xFFFFFFFF, 64, 10), 0x0000FFu) << "top";
  // Reads the frame that the DrawnWith call above left behind.
  EXPECT_EQ(w.Pixel(64, 85) & 0xFFFFFF, 0xFF0000u) << "bottom";
}

// Modulating gives 255 * 128 / 255 = 128, so 0x800000. Interpolating by a half-grey takes about
// half of texel and vertex colour: red (255 + 128) / 2 = 191 (0xBF), green and blue 128 / 2 = 64
// (0x40). Blending then scales the modulated red by the alpha 0x80, 128 * 0.502 = 64 (0x40); the
// blue behind keeps 127 with alpha blending and all 255 with additive blending.
TEST_F(GlTexture, FormatWordsOnScreenQuads) {
  struct Case {
    const char* what;
    DWORD format;
    // Blending needs both the option 0x8 and the format bit 0x40. The last two cases give one
    // without the other and must draw opaque.
    DWORD options;
    BYTE alpha;
    DWORD shown;
  };
  // A red texel under a half-grey vertex colour, over the blue clear colour.
  const Case cases[] = {
      {"modulate", 0, kTextured, 0xFF, 0x800000},
      {"replace", 0x100, kTextured, 0xFF, 0xFF0000},
      {"interpolate by the vertex colour", 0x200, kTextured, 0xFF, 0xBF4040},
      {"alpha blending", 0x40, kTextured | 0x8, 0x80, 0x40007F},
      {"additive blending", 0xC0, kTextured | 0x8, 0x80, 0x4000FF},
      {"alpha texture without the alpha option", 0x40, kTextured, 0x80, 0x800000},
      {"alpha option without an alpha texture", 0, kTextured | 0x8, 0x80, 0x800000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> image = SolidImage(2, 2, {0xFF, 0x00, 0x00, c.alpha});
    C3DTexture* t = Texture(0x8, c.format, 2, 2, 32, image.data());
    ASSERT_EQ(created, RESULT_OK);
    DWORD shown = DrawnWith(t, c.options, 0xFF808080);
    EXPECT_TRUE(Near(shown, c.shown)) << Hex(shown);
  }
  // The world's ALPHA_ENABLE switch takes part.
  w.data->alphaInUse = 0;
  std::vector<BYTE> image = SolidImage(2, 2, {0xFF, 0x00, 0x00, 0x80});
  C3DTexture* t = Texture(0x8, 0x40, 2, 2, 32, image.data());
  // Texel, format and options are those that blended to 0x40007F above; with the switch at 0 the
  // quad is opaque. The switch needs no resetting, because each test gets a GlWorld of its own.
  EXPECT_TRUE(Near(DrawnWith(t, kTextured | 0x8, 0xFF808080), 0x800000u));
}

// Flag 0x2 repeats along S and 0x4 along T. In the format, 0x1 makes the minifying filter nearest,
// 0x4 asks for mipmaps and 0x8 makes the magnifying filter nearest; 0x400 together with 0x4 stays
// at plain linear. With flag 0x8 there is a single level, and 0x4 must fall back to a filter
// without mipmaps, since OpenGL treats a texture with a mipmap filter and missing levels as
// incomplete and does not sample it.
TEST_F(GlTexture, SamplingAndWrapFromTheFlagsAndFormatWords) {
  struct Case {
    DWORD flags;
    DWORD format;
    GLint wrapS, wrapT, minFilter, magFilter;
    // The 4 x 4 image halves to a width of 2 at level 1; 0 means that the level does not exist.
    GLint secondLevelWidth;
  };
  const Case cases[] = {
      {0x0, 0x0, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR, 2},
      {0x2, 0x1, GL_REPEAT, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_LINEAR, 2},
      {0x4, 0x2, GL_CLAMP_TO_EDGE, GL_REPEAT, GL_LINEAR, GL_LINEAR, 2},
      {0x6, 0x4, GL_REPEAT, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 2},
      {0x0, 0x404, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR, 2},
      {0x0, 0x8, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_NEAREST, 2},
      // One level: a filter without mipmaps, whatever the format asks for.
      {0x8, 0x4, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR, 0},
      {0x8, 0x5, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_LINEAR, 0},
  };
  std::vector<BYTE> image = SolidImage(4, 4, {1, 2, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " / " + std::to_string(c.format));
    C3DTexture* t = Texture(c.flags, c.format, 4, 4, 24, image.data());
    ASSERT_EQ(created, RESULT_OK);
    glBindTexture(GL_TEXTURE_2D, static_cast<C3DTextureGL*>(t)->GetTextureName());
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), c.wrapS);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), c.wrapT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
    EXPECT_EQ(LevelParameter(1, GL_TEXTURE_WIDTH), c.secondLevelWidth) << "every level is built without flag 8";
  }
}

TEST_F(GlTexture, AppliedStates) {
  std::vector<BYTE> image = SolidImage(2, 2, {1, 2, 3, 4});
  // The five textures differ in the format word alone, so any difference in the states set comes
  // from it.
  C3DTexture* alpha = Texture(0x8, 0x40, 2, 2, 32, image.data());
  C3DTexture* additive = Texture(0x8, 0xC0, 2, 2, 32, image.data());
  C3DTexture* replace = Texture(0x8, 0x100, 2, 2, 32, image.data());
  C3DTexture* interpolate = Texture(0x8, 0x200, 2, 2, 32, image.data());
  C3DTexture* planes = Texture(0x8, 0x400, 2, 2, 32, image.data());

  // Stage 1 comes first because unit 0 is active by default and would prove nothing. Apply leaves
  // the stage's unit active, and the enable, binding and environment queries that follow are per
  // unit, so they read stage 1.
  alpha->Apply(0x8, 1);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  GLint value = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE1) << "the stage's unit";
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(GLuint(value), static_cast<C3DTextureGL*>(alpha)->GetTextureName());
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_MODULATE);
  // Blending belongs to the whole context, not to a unit, so applying on stage 0 without the
  // option must switch off what stage 1 switched on.
  alpha->Apply(0x0, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "without the alpha option";

  // Additive differs from alpha blending in the destination factor: GL_ONE keeps the whole of what
  // lies behind.
  additive->Apply(0x8, 0);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE);
  replace->Apply(0x8, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "a texture without alpha";
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_REPLACE);
  interpolate->Apply(0, 0);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_COMBINE);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &value);
  EXPECT_EQ(value, GL_INTERPOLATE);
  // The third source of GL_INTERPOLATE is the weight; taking it from the primary colour is what
  // mixes by the vertex colour in the drawn case.
  glGetTexEnviv(GL_TEXTURE_ENV, GL_SRC2_RGB, &value);
  EXPECT_EQ(value, GL_PRIMARY_COLOR);

  glMatrixMode(GL_MODELVIEW);
  planes->Apply(0, 0);
  for (GLenum generation : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
    EXPECT_TRUE(glIsEnabled(generation));
  glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &value);
  EXPECT_EQ(value, GL_EYE_LINEAR);
  // Left on, generation would override the texture coordinates of the next object drawn on this
  // stage.
  replace->Apply(0, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << "generation off for the other formats";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTexture, UpdateFromRawReplacesThePixels) {
  std::vector<BYTE> red = SolidImage(4, 4, {255, 0, 0});
  std::vector<BYTE> green = SolidImage(4, 4, {0, 255, 0});
  C3DTexture* t = Texture(0x8, 0x100, 4, 4, 24, red.data());
  ASSERT_EQ(created, RESULT_OK);
  EXPECT_EQ(DrawnWith(t, kTextured, 0xFFFFFFFF), 0xFF0000u);
  EXPECT_EQ(t->UpdateFromRaw(4, 4, 24, green.data()), RESULT_OK);
  EXPECT_EQ(DrawnWith(t, kTextured, 0xFFFFFFFF), 0x00FF00u);
  // An oversized image, an unsupported depth and null pixels must be turned down before they reach
  // OpenGL, or the error check at the end would find a flag raised.
  EXPECT_EQ(t->UpdateFromRaw(8, 4, 24, green.data()), RESULT_FAIL) << "larger than the texture";
  EXPECT_EQ(t->UpdateFromRaw(4, 4, 12, green.data()), RESULT_FAIL);
  EXPECT_EQ(t->UpdateFromRaw(4, 4, 24, nullptr), RESULT_FAIL);
  EXPECT_EQ(t->GetPixel(0.5f, 0.5f), 0u) << "no texel read back here";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTexture, ScreenCopiesRiseToPowersOfTwo) {
  std::vector<BYTE> black = SolidImage(4, 4, {0, 0, 0});
  C3DTexture* t = Texture(0x8, 0x100, 4, 4, 24, black.data());
  ASSERT_EQ(created, RESULT_OK);
  w.ClearTo(0xFF336699);
  // The 128 x 96 window gives a 128 x 128 texture: the width is a power of two already, and the
  // height goes up to the next one.
  EXPECT_EQ(t->CopyFromScreen(0, 1, 0, 0), RESULT_OK);
  GLuint name = static_cast<C3DTextureGL*>(t)->GetTextureName();
  glBindTexture(GL_TEXTURE_2D, name);
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), 128);
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_HEIGHT), 128) << "96 rows rise to 128";
  std::vector<BYTE> texels(128 * 128 * 3);
  // Alignment 1 packs the rows read back, so 128 * 128 * 3 bytes are exactly enough.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  // The first texel is the lower left corner, which lies inside the window; the 96 window rows
  // cannot fill the upper 32 of the texture. Clear colour 0x336699 arrives as the bytes red,
  // green, blue.
  EXPECT_EQ(texels[0], 0x33);
  EXPECT_EQ(texels[1], 0x66);
  EXPECT_EQ(texels[2], 0x99);

  w.ClearTo(0xFF808080);
  EXPECT_EQ(t->CopyFromScreen(1, 0, 0, 0), RESULT_OK) << "the texture's own size, as a sub-image";
  // Nothing is bound again here: this read and the level queries after it count on the copied
  // texture still being the bound one.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels[0], 0x80);
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), 128) << "a sub-image keeps the size";
  // With the third argument set, the copy is stored as luminance, which the size of 8 bits
  // confirms.
  EXPECT_EQ(t->CopyFromScreen(0, 1, 1, 0), RESULT_OK);
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_LUMINANCE_SIZE), 8);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTexture, ReleaseDeletesTheGlTexture) {
  std::vector<BYTE> image = SolidImage(2, 2, {1, 2, 3});
  C3DTexture* t = Texture(0x8, 0, 2, 2, 24, image.data());
  GLuint name = static_cast<C3DTextureGL*>(t)->GetTextureName();
  ASSERT_NE(name, 0u);
  EXPECT_TRUE(glIsTexture(name));
  ASSERT_EQ(t->Create(2, 2, 24, image.data(), nullptr), RESULT_OK);
  // OpenGL may hand the freed name out again for the new texture, so a living name is a leak just
  // when it differs from the current one.
  EXPECT_FALSE(glIsTexture(name) && name != static_cast<C3DTextureGL*>(t)->GetTextureName())
      << "made again, the old texture goes";
  name = static_cast<C3DTextureGL*>(t)->GetTextureName();
  // Release empties the object without deleting it; TearDown still does that.
  EXPECT_EQ(t->Release(), RESULT_OK);
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(static_cast<C3DTextureGL*>(t)->GetTextureName(), 0u);
  EXPECT_FALSE(t->IsCreated());
}

TEST_F(GlTexture, ATextureFileLoadsThroughTheEngine) {
  auto folder = std::filesystem::temp_directory_path() / "gl_texture_test";
  std::filesystem::create_directories(folder);
  std::string path = (folder / "green.png").string();
  C3DTextureRaw image(w.data);
  std::vector<BYTE> green = SolidImage(4, 4, {0, 255, 0});
  ASSERT_EQ(image.CreateCopy(4, 4, 24, green.data()), RESULT_OK);
  std::u16string wide = Utf8ToWide(path.c_str());
  ASSERT_EQ(image.SaveAsPng(wide.c_str()), RESULT_OK);
  image.Free();

  // This texture does not come from the fixture's Texture and is not in its list, so the test
  // deletes it itself.
  C3DTexture* t = w.renderer->LoadTextureFromFile(0x1, 0x100, wide.c_str());
  ASSERT_NE(t, nullptr);
  EXPECT_NE(static_cast<C3DTextureGL*>(t)->GetTextureName(), 0u);
  EXPECT_EQ(DrawnWith(t, kTextured, 0xFFFFFFFF), 0x00FF00u);
  EXPECT_EQ(w.renderer->DeleteTexture(t, 1), RESULT_OK);
  std::filesystem::remove_all(folder);
}

TEST_F(GlTexture, ViewMatricesViewportAndScissor) {
  C3DView* view = w.renderer->GetView();
  ASSERT_NE(view, nullptr);
  float m[16];
  // ApplyView and ApplyProjection both load the projection matrix, the first from sceneProjection
  // and the second from screenProjection, and leave GL_PROJECTION as the matrix mode.
  view->ApplyView();
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], w.data->sceneProjection[i]) << i;
  view->ApplyProjection();
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], w.data->screenProjection[i]) << i;
  GLint value = 0;
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_PROJECTION);
  EXPECT_EQ(view->ApplyGamma(), RESULT_OK);

  EXPECT_EQ(view->SetViewport(4, 8, 60, 40), RESULT_OK);
  GLint box[4];
  glGetIntegerv(GL_VIEWPORT, box);
  EXPECT_EQ(box[0], 4);
  // The viewport's y is passed on as given, counted from the bottom, while SetScissor below turns
  // its y round.
  EXPECT_EQ(box[1], 8);
  EXPECT_EQ(box[2], 60);
  EXPECT_EQ(box[3], 40);
  // Back to the whole surface, for the pixel checks further down.
  view->SetViewport(0, 0, 128, 96);

  // y counts from the top of the display: on a 768-high display the top 50 rows are 718 to 767.
  WORD height = w.data->virtualHeight;
  w.data->virtualHeight = 768;
  EXPECT_EQ(view->SetScissor(0, 0, 100, 50), RESULT_OK);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  // 768 - 0 - 50 = 718, as OpenGL counts the box from the bottom.
  EXPECT_EQ(box[1], 718);
  EXPECT_EQ(box[2], 100);
  EXPECT_EQ(box[3], 50);
  w.data->virtualHeight = height;

  // The box above lies outside this surface: with it still set, the clear below would reach nothing.
  EXPECT_EQ(view->DisableScissor(), RESULT_OK);
  w.ClearTo(0xFF000000);
  EXPECT_EQ(w.Pixel(100, 80) & 0xFFFFFF, 0u);
  view->SetScissor(0, 0, 64, 48);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  // A clear obeys the scissor box, so white reaches the top left quarter and the rest keeps the
  // black of the clear before.
  w.ClearTo(0xFFFFFFFF);
  EXPECT_EQ(w.Pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu) << "the top left quarter";
  EXPECT_EQ(w.Pixel(100, 80) & 0xFFFFFF, 0u);
  EXPECT_EQ(view->DisableScissor(), RESULT_OK);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}
