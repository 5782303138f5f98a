// GLSL fragment shaders through the shader-object extension: a shader draws its colour and samples
// the textures Enable binds, failing text is refused and keeps nothing, and the text is read from
// a file or a pack entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "C3DShaderGL.h"
#include "GlWorld.h"
#include "OrvaneResult.h"
#include "PackHandle.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

// Green 0.5 falls between 127 and 128 in eight bits, so comparisons with 0xFF8000 allow a
// difference of 1.
const char kOrange[] = "void main() { gl_FragColor = vec4(1.0, 0.5, 0.0, 1.0); }";
// The sample of Texture0 is multiplied by 0, so the colour comes from Texture1 alone while both
// uniforms are still used. The fixed coordinates make the quad's own texture coordinates
// irrelevant.
const char kSampleSecond[] =
    "uniform sampler2D Texture0;\n"
    "uniform sampler2D Texture1;\n"
    "void main() { gl_FragColor = texture2D(Texture1, vec2(0.5, 0.5)) + 0.0 * texture2D(Texture0, vec2(0.5)); }";
// An unclosed parenthesis, which fails when the text is compiled. The next text is valid by itself
// but has no main, which a program needs to link, so together they cover both stages.
const char kSyntaxError[] = "void main() { gl_FragColor = vec4(1.0; }";
const char kNoMain[] = "vec4 shade() { return vec4(1.0); }";

// Each test gets its own world, a shader with no text yet and a blue quad over the whole 128 by 96
// window. Blue means the fixed pipeline drew; another colour means the shader did.
class GlShader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.loadResult, RESULT_OK);
    shader = static_cast<C3DShaderGL*>(w.renderer->CreateShader(0, 0));
    ASSERT_NE(shader, nullptr);
    quad = MakeScreenQuad(w.renderer, 0x8010, 0x8400, {0, 0, 128, 96}, 0xFF0000FF);
    ASSERT_NE(quad, nullptr);
  }
  // Runs before the member w is destroyed, so the quad and the shader are deleted while the
  // renderer and its context still exist.
  void TearDown() override {
    w.renderer->DeleteObject(quad);
    w.renderer->DeleteShader(shader);
  }
  // Black is cleared first, so a quad that fails to draw shows as 0 and not as the last result.
  // Disable comes before the pixel is read, and alpha is dropped.
  DWORD DrawnThroughTheShader(C3DTexture* t0 = nullptr, C3DTexture* t1 = nullptr, C3DTexture* t2 = nullptr) {
    w.ClearTo(0xFF000000);
    shader->Enable(t0, t1, t2);
    quad->Render();
    shader->Disable();
    return w.Pixel(64, 48) & 0xFFFFFF;
  }
  GlWorld w;
  C3DShaderGL* shader = nullptr;
  C3DObject* quad = nullptr;
};

GLint CurrentProgram() {
  // Starts at -1 because 0 is a real answer: it means no program is in use.
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return program;
}

}  // namespace

TEST_F(GlShader, AShaderDrawsItsColour) {
  // The length leaves out the terminating zero of the array. The name is given with a folder, of
  // which only the part after the backslash is kept.
  ASSERT_EQ(shader->CreateFromAddress(kOrange, sizeof kOrange - 1, u"fx\\orange.fsh"), RESULT_OK);
  EXPECT_NE(shader->GetProgram(), 0u);
  EXPECT_NE(shader->GetShaderObject(), 0u);
  EXPECT_EQ(std::u16string(shader->GetName()), u"orange.fsh");
  EXPECT_TRUE(Near(DrawnThroughTheShader(), 0xFF8000u, 1));
  EXPECT_EQ(CurrentProgram(), 0) << "Disable removes the program";
  w.ClearTo(0xFF000000);
  quad->Render();
  EXPECT_EQ(w.Pixel(64, 48) & 0xFFFFFF, 0x0000FFu) << "the fixed pipeline again";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlShader, FailingTextIsRefusedAndKeepsNothing) {
  // The empty text goes the same way as the two broken ones: the call fails and both GL names stay
  // 0, so the quad is drawn in its own blue.
  for (const char* text : {kSyntaxError, kNoMain, ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(shader->CreateFromAddress(text, DWORD(std::strlen(text)), u"bad.fsh"), RESULT_FAIL);
    EXPECT_EQ(shader->GetProgram(), 0u);
    EXPECT_EQ(shader->GetShaderObject(), 0u);
    // Enabling a refused shader does nothing.
    EXPECT_EQ(DrawnThroughTheShader(), 0x0000FFu);
  }
  EXPECT_EQ(shader->CreateFromAddress(nullptr, 10, u"none.fsh"), RESULT_FAIL);
  ASSERT_EQ(shader->CreateFromAddress(kOrange, sizeof kOrange - 1, u"orange.fsh"), RESULT_OK);
  EXPECT_TRUE(Near(DrawnThroughTheShader(), 0xFF8000u, 1)) << "the same shader takes good text afterwards";
  // The GL name is remembered because GetProgram no longer gives it after the next call. A failed
  // create does not fall back to the earlier shader: a caller that needs it must load its text
  // again.
  unsigned program = shader->GetProgram();
  EXPECT_EQ(shader->CreateFromAddress(kSyntaxError, sizeof kSyntaxError - 1, u"bad.fsh"), RESULT_FAIL);
  EXPECT_FALSE(glIsProgram(program)) << "the earlier objects went first";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlShader, EnableBindsTheTexturesGivenOnTheirUnits) {
  C3DTexture* black = w.renderer->CreateTexture(0, 0x8);
  C3DTexture* green = w.renderer->CreateTexture(0, 0x8);
  C3DTexture* red = w.renderer->CreateTexture(0, 0x8);
  std::vector<BYTE> pixels = SolidImage(2, 2, {0, 0, 0});
  ASSERT_EQ(black->Create(2, 2, 24, pixels.data(), nullptr), RESULT_OK);
  pixels = SolidImage(2, 2, {0, 255, 0});
  ASSERT_EQ(green->Create(2, 2, 24, pixels.data(), nullptr), RESULT_OK);
  pixels = SolidImage(2, 2, {255, 0, 0});
  ASSERT_EQ(red->Create(2, 2, 24, pixels.data(), nullptr), RESULT_OK);
  ASSERT_EQ(shader->CreateFromAddress(kSampleSecond, sizeof kSampleSecond - 1, u"second.fsh"), RESULT_OK);

  // Each texture has a different colour, so the result names the unit sampled: green can only come
  // from the second argument.
  EXPECT_EQ(DrawnThroughTheShader(black, green, red), 0x00FF00u) << "Texture1 samples unit 1";
  // A null second texture leaves unit 1 as it was.
  EXPECT_EQ(DrawnThroughTheShader(red, nullptr, black), 0x00FF00u);
  GLint unit = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  EXPECT_EQ(unit, GL_TEXTURE0) << "unit 0 is applied last";
  // glIsEnabled(GL_TEXTURE_2D) answers for the active unit only, so the third unit is selected for
  // the question and unit 0 is selected again before drawing.
  glActiveTexture(GL_TEXTURE2);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "Disable switched the third unit off";
  glActiveTexture(GL_TEXTURE0);
  w.ClearTo(0xFF000000);
  quad->Render();
  EXPECT_EQ(w.Pixel(64, 48) & 0xFFFFFF, 0x0000FFu) << "nothing of the shader's textures stays";
  for (C3DTexture* t : {black, green, red}) EXPECT_EQ(w.renderer->DeleteTexture(t, 1), RESULT_OK);
}

TEST_F(GlShader, PrepareCopiesTheScreenOnlyForAShader) {
  C3DTexture* target = w.renderer->CreateTexture(0, 0x8);
  std::vector<BYTE> pixels = SolidImage(4, 4, {0, 0, 0});
  ASSERT_EQ(target->Create(4, 4, 24, pixels.data(), nullptr), RESULT_OK);
  // The level query reads whichever texture is bound, so the target is bound by hand before its
  // width is asked for.
  glBindTexture(GL_TEXTURE_2D, static_cast<C3DTextureGL*>(target)->GetTextureName());
  shader->Prepare(target, 0);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 4) << "no shader yet";
  ASSERT_EQ(shader->CreateFromAddress(kOrange, sizeof kOrange - 1, nullptr), RESULT_OK);
  // With a program present, the same call replaces the 4 by 4 image by a copy of the screen, so
  // the width becomes 128. The null name given to the create call is accepted.
  shader->Prepare(target, 0);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 128) << "the screen's size";
  EXPECT_EQ(w.renderer->DeleteTexture(target, 1), RESULT_OK);
}

TEST_F(GlShader, TextFromAFileOrAPackEntry) {
  auto folder = std::filesystem::temp_directory_path() / "gl_shader_test";
  std::filesystem::create_directories(folder);
  std::string path = (folder / "orange.fsh").string();
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // The shader text is put between two pieces of other text, as an entry inside a pack. Here start
  // is 11, the length of the words before it.
  std::fputs("junk before", file);
  long start = std::ftell(file);
  std::fwrite(kOrange, 1, sizeof kOrange - 1, file);
  std::fputs("junk after", file);
  std::fclose(file);

  std::string text = (folder / "plain.fsh").string();
  file = std::fopen(text.c_str(), "wb");
  std::fwrite(kOrange, 1, sizeof kOrange - 1, file);
  std::fclose(file);
  std::u16string wide = Utf8ToWide(text.c_str());
  ASSERT_EQ(shader->CreateFromFile(wide.c_str()), RESULT_OK);
  EXPECT_TRUE(Near(DrawnThroughTheShader(), 0xFF8000u, 1));

  std::u16string missing = Utf8ToWide((folder / "missing.fsh").string().c_str());
  EXPECT_EQ(shader->CreateFromFile(missing.c_str()), RESULT_OPEN_FAILED);
  EXPECT_EQ(w.data->lastResult, RESULT_OPEN_FAILED);
  // A file that cannot be opened also costs the shader its earlier program; the old one does not
  // stay in use.
  EXPECT_EQ(shader->GetProgram(), 0u);

  PackHandle pack = {};
  pack.file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(pack.file, nullptr);
  // The entry is read from the file's current position, so the handle must stand at its first
  // byte; entrySize then sets how much is read.
  std::fseek(pack.file, start, SEEK_SET);
  pack.entrySize = DWORD(sizeof kOrange - 1);
  // The sizeof of the literal counts its terminating zero, so the name is copied complete.
  std::memcpy(pack.entryName, u"orange.fsh", sizeof u"orange.fsh");
  ASSERT_EQ(shader->CreateFromPacker(&pack), RESULT_OK) << "read no further than the entry";
  EXPECT_TRUE(Near(DrawnThroughTheShader(), 0xFF8000u, 1));
  // Only 4 bytes remain after this position, far fewer than entrySize, so the read comes up short.
  // The pack file stays open across both calls and is closed by the test.
  std::fseek(pack.file, -4, SEEK_END);
  EXPECT_EQ(shader->CreateFromPacker(&pack), RESULT_FAIL) << "an entry cut short";
  std::fclose(pack.file);
  std::filesystem::remove_all(folder);
}
