// The Direct3D 8 renderer's meshes, textures, shaders and shadows drawn through OpenGL on the
// offscreen driver, read back from the back buffer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "C3DObjectPrivateDX81.h"
#include "C3DShaderDX81.h"
#include "C3DTextureDX81.h"
#include "DX81TestWorld.h"

namespace {

// Draws small meshes with the Direct3D 8 renderer on a 64 x 64 hidden OpenGL window and compares
// single back-buffer pixels with colours worked out by hand. The fixture loads one world per test
// and hands out screen quads and textures, which a test draws and reads back between Frame and
// EndFrame. The back buffer starts each frame at kBackground, so a pixel no draw reached still
// shows that colour. Expected colours are computed in doubles from the blend arithmetic and
// compared with a small tolerance.
constexpr DWORD kBackground = 0xFF204060;
constexpr WORD kSide = 64;

// Render options of the textured screen quads: the state block and the stage-0 texture.
constexpr DWORD kTextured = 0x400 | 0x800;
// Without this bit the expected colour takes nothing from the background and ignores alpha.
constexpr DWORD kAlpha = 0x8;
constexpr DWORD kObjectColour = 0x20000;

// The shift picks the ARGB byte: 24 alpha, 16 red, 8 green, 0 blue.
int Channel(DWORD c, int shift) { return int((c >> shift) & 255); }

// Clamps before rounding, so that a sum above 255 saturates as a blend does and cannot spill into
// the next channel. Alpha is always 255, which matches Pixel, where alpha is forced to 255 too.
DWORD Rgb(double r, double g, double b) {
  auto clamp = [](double v) { return DWORD(std::lround(std::min(255.0, std::max(0.0, v)))); };
  return 0xFF000000u | (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

class DrawGLTest : public DX81GLTest {
 protected:
  // The base set-up goes first, because it selects the OpenGL back end and starts SDL video, which
  // Load needs for its window.
  void SetUp() override {
    DX81GLTest::SetUp();
    DX81WorldOptions o;
    o.width = kSide;
    o.height = kSide;
    w = &Load(o);
    ASSERT_EQ(w->loadResult, RESULT_OK);
    // Set after the load and before the first Frame, whose clear uses it.
    w->data->clearColor = kBackground;
  }

  // A screen mesh over pixels [x0, x1) x [y0, y1): its corners sit half a pixel up and left, so
  // that texel centres fall on pixel centres. One strip group with the given cull value.
  C3DObjectPrivateDX81* Quad(float x0, float y0, float x1, float y1, DWORD colour, DWORD options, INT cull = 1,
                             float offset = 0.5f) {
    auto* m = dynamic_cast<C3DObjectPrivateDX81*>(w->engine->CreateObject(0x8010, options));
    if (!m || m->Create(1, 4, 4) < 0) return m;
    m->Lock();
    const float xs[2] = {x0 - offset, x1 - offset}, ys[2] = {y0 - offset, y1 - offset};
    // Bit 0 of i picks left or right and bit 1 top or bottom, giving the strip order top-left,
    // top-right, bottom-left, bottom-right. The same bits are the texture coordinates, so v = 0 is
    // at the top.
    for (UINT i = 0; i < 4; ++i)
      m->SetVertex(i, xs[i & 1], ys[i >> 1], 0.0f, colour, float(i & 1), float(i >> 1), 0, 0, 0, 0);
    m->FillIndices();
    // Four vertices and four strip indices make two triangles that share the edge from top-right
    // to bottom-left.
    m->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, cull, -1);
    m->Unlock(1);
    return m;
  }

  // A texture of one colour (bytes R, G, B, A).
  C3DTextureDX81* Solid(DWORD format, BYTE r, BYTE g, BYTE b, BYTE a) {
    // All four texels are equal, so neither filtering nor the row order can change the sampled
    // colour.
    auto* t = dynamic_cast<C3DTextureDX81*>(w->engine->CreateTexture(1, format));
    std::vector<BYTE> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    EXPECT_EQ(t->Create(2, 2, 32, pixels.data(), nullptr), RESULT_OK);
    return t;
  }

  // ASSERT_ macros need a void function, and a failure here leaves only this helper, not the test
  // that called it.
  void Frame() { ASSERT_EQ(w->engine->BeginScene(), RESULT_OK); }
  void EndFrame() { ASSERT_EQ(w->engine->EndScene(), RESULT_OK); }

  DX81World* w = nullptr;
};

// Colours are ARGB. The mesh colour counts only with kObjectColour in the options, and then it
// takes the place of the vertex colour.
struct BlendCase {
  const char* what;
  DWORD format, options, vertexColour, meshColour;
};

TEST_F(DrawGLTest, TexturedQuadsBlendAsTheirFormatWordAndOptionsSay) {
  const BYTE r = 200, g = 100, b = 50, a = 128;
  const BlendCase cases[] = {
      {"82 opaque", 82, kTextured, 0xFFFFFFFF, 0xFFFFFFFF},
      {"82 blended", 82, kTextured | kAlpha, 0xFFFFFFFF, 0xFFFFFFFF},
      {"100 blended", 100, kTextured | kAlpha, 0xFFFFFFFF, 0xFFFFFFFF},
      {"210 additive", 210, kTextured | kAlpha, 0xFFFFFFFF, 0xFFFFFFFF},
      {"82 vertex colour", 82, kTextured, 0xFF808080, 0xFFFFFFFF},
      {"82 vertex alpha", 82, kTextured | kAlpha, 0x80FFFFFF, 0xFFFFFFFF},
      {"82 texture factor", 82, kTextured | kAlpha | kObjectColour, 0xFFFFFFFF, 0x80FF8040},
      {"100 texture factor", 100, kTextured | kAlpha | kObjectColour, 0xFFFFFFFF, 0xFFFFFFFF},
      {"210 texture factor", 210, kTextured | kAlpha | kObjectColour, 0xFFFFFFFF, 0x40FFFFFF},
  };
  const double dr = Channel(kBackground, 16), dg = Channel(kBackground, 8), db = Channel(kBackground, 0);
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.what);
    C3DTextureDX81* t = Solid(c.format, r, g, b, a);
    C3DObjectPrivateDX81* m = Quad(8, 8, 40, 40, c.vertexColour, c.options);
    m->SetColor(c.meshColour);
    m->SetTextureAll(t, 0);
    Frame();
    m->Render();
    ASSERT_EQ(m->GetLastDrawResult(), D3D_OK);
    // The source colour and alpha after the stage: texture x vertex colour, or x mesh colour.
    const DWORD factor = (c.options & kObjectColour) ? c.meshColour : c.vertexColour;
    // For "82 vertex colour" red is 200 * 128 / 255 = 100.4. The alpha is the product of both
    // alphas, scaled to 0..1.
    double sr = r * Channel(factor, 16) / 255.0, sg = g * Channel(factor, 8) / 255.0,
           sb = b * Channel(factor, 0) / 255.0, sa = a / 255.0 * Channel(factor, 24) / 255.0;
    DWORD expected;
    if (!(c.options & kAlpha)) {
      expected = Rgb(sr, sg, sb);
    } else if (c.format == 210 && (c.options & kObjectColour)) {
      // Here the alpha is doubled and capped at 1. With mesh alpha 0x40 it is 128/255 * 64/255 =
      // 0.126, doubled 0.252, so red becomes 200 * 0.252 + 32 = 82.
      sa = std::min(1.0, 2.0 * sa);
      expected = Rgb(sr * sa + dr, sg * sa + dg, sb * sa + db);
    } else if (c.format == 210) {
      // Plain addition that ignores the texel's alpha: 200 + 32, 100 + 64 and 50 + 96 give (232,
      // 164, 146).
      expected = Rgb(sr + dr, sg + dg, sb + db);
    } else {
      // Ordinary source-alpha blending, for formats 82 and 100. With alpha 128/255 = 0.502, red is
      // 200 * 0.502 + 32 * 0.498 = 116.
      expected = Rgb(sr * sa + dr * (1 - sa), sg * sa + dg * (1 - sa), sb * sa + db * (1 - sa));
    }
    EXPECT_TRUE(Near(Pixel(20, 20), expected, 4)) << std::hex << Pixel(20, 20) << " wanted " << expected;
    EXPECT_TRUE(Near(Pixel(50, 50), kBackground)) << "outside the quad";
    EndFrame();
    // The mesh lets go of the texture before either is deleted, so it never holds a deleted one.
    m->ReleaseTextures(0);
    w->engine->DeleteObject(m);
    w->engine->DeleteTexture(t, 1);
  }
}

TEST_F(DrawGLTest, AQuadWithoutTextureDrawsItsVertexColourByTheMeshColour) {
  // The texture option 0x800 is left out. The product per channel is 255 * 128 / 255 = 128 for
  // red, 128 * 255 / 255 = 128 for green and 0 for blue.
  C3DObjectPrivateDX81* m = Quad(0, 0, 32, 32, 0xFFFF8000, 0x400 | kObjectColour);
  m->SetColor(0xFF80FFFF);
  Frame();
  m->Render();
  EXPECT_TRUE(Near(Pixel(10, 10), Rgb(128, 128, 0), 3)) << std::hex << Pixel(10, 10);
  EndFrame();
}

TEST_F(DrawGLTest, EachCullValueCullsItsWinding) {
  struct Case {
    INT cull;
    bool clockwiseDrawn, counterClockwiseDrawn;
  };
  // Only 2 and 3 cull: 2 drops the clockwise quad, 3 the counter-clockwise one. The values 0 and
  // -1 must behave like 1 and draw both.
  const Case cases[] = {{1, true, true}, {2, false, true}, {3, true, false}, {0, true, true}, {-1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cull);
    // The strip's corners in reading order wind clockwise on the screen; left and right exchanged,
    // counter-clockwise.
    C3DObjectPrivateDX81* clockwise = Quad(4, 4, 28, 28, 0xFFFF0000, 0x400, c.cull);
    C3DObjectPrivateDX81* counter = Quad(60, 36, 36, 60, 0xFF00FF00, 0x400, c.cull);
    Frame();
    clockwise->Render();
    counter->Render();
    EXPECT_EQ(Near(Pixel(16, 16), 0xFFFF0000), c.clockwiseDrawn) << std::hex << Pixel(16, 16);
    EXPECT_EQ(Near(Pixel(48, 48), 0xFF00FF00), c.counterClockwiseDrawn) << std::hex << Pixel(48, 48);
    EndFrame();
    w->engine->DeleteObject(clockwise);
    w->engine->DeleteObject(counter);
  }
}

TEST_F(DrawGLTest, AStripLandsTexelForPixelOnTheHalfPixelGrid) {
  // 8 x 8 texels, each of its own colour; the image is stored bottom row first.
  std::vector<BYTE> pixels;
  // Neighbouring texels differ by 30 in red or green, far above the tolerance of 1, so a shift by
  // one texel or a filtered mix fails. The largest value, 7 * 30 + 10 = 220, still fits a byte.
  auto texel = [](UINT x, UINT row) { return std::vector<BYTE>{BYTE(x * 30 + 10), BYTE(row * 30 + 10), BYTE(x ^ row) }; };
  for (UINT row = 0; row < 8; ++row)
    for (UINT x = 0; x < 8; ++x) {
      std::vector<BYTE> t = texel(x, row);
      pixels.insert(pixels.end(), t.begin(), t.end());
    }
  for (DWORD format : {DWORD(0x9), DWORD(82)}) {
    SCOPED_TRACE(format);
    auto* t = dynamic_cast<C3DTextureDX81*>(w->engine->CreateTexture(0, format));
    ASSERT_EQ(t->Create(8, 8, 24, pixels.data(), nullptr), RESULT_OK);
    C3DObjectPrivateDX81* m = Quad(16, 24, 24, 32, 0xFFFFFFFF, kTextured);
    m->SetTextureAll(t, 0);
    Frame();
    m->Render();
    UINT width = 0;
    std::vector<DWORD> back = BackBuffer(&width);
    ASSERT_EQ(width, kSide);
    for (UINT y = 0; y < 8; ++y)
      for (UINT x = 0; x < 8; ++x) {
        // The top screen row shows the last stored row: pixel (16, 24) must be texel(0, 7), which
        // is (10, 220, 7).
        std::vector<BYTE> want = texel(x, 7 - y);
        DWORD got = back[size_t(24 + y) * width + 16 + x] | 0xFF000000u;
        EXPECT_TRUE(Near(got, Rgb(want[0], want[1], want[2]), 1)) << x << "," << y << " " << std::hex << got;
      }
    // The quad owns columns 16 to 23 and rows 24 to 31. These two neighbours catch one that is a
    // pixel too large or shifted.
    EXPECT_TRUE(Near(back[size_t(23) * width + 16] | 0xFF000000u, kBackground)) << "the row above";
    EXPECT_TRUE(Near(back[size_t(24) * width + 24] | 0xFF000000u, kBackground)) << "the column after";
    EndFrame();
    m->ReleaseTextures(0);
    w->engine->DeleteObject(m);
    w->engine->DeleteTexture(t, 1);
  }
}

TEST_F(DrawGLTest, AWireFrameMeshDrawsItsEdgesOnly) {
  // Offset 0 instead of half a pixel: Direct3D 8 puts pixel centres at whole coordinates, so the
  // edges x = 10 and y = 10 run through the pixels read below.
  C3DObjectPrivateDX81* m = Quad(10, 10, 50, 50, 0xFFFFFF00, 0x400 | 0x4000, 1, 0.0f);
  Frame();
  m->Render();
  UINT width = 0;
  std::vector<DWORD> back = BackBuffer(&width);
  auto at = [&](UINT x, UINT y) { return back[size_t(y) * width + x] | 0xFF000000u; };
  EXPECT_TRUE(Near(at(30, 10), 0xFFFFFF00)) << std::hex << at(30, 10);
  EXPECT_TRUE(Near(at(10, 30), 0xFFFFFF00)) << std::hex << at(10, 30);
  int filled = 0;
  // Stays four pixels inside the outline. The strip's shared edge runs from (50, 10) to (10, 50),
  // where x + y = 60, so pixels within 2 of that sum are skipped.
  for (UINT y = 14; y < 46; ++y)
    for (UINT x = 14; x < 46; ++x)
      if (std::abs(int(x + y) - 60) > 2 && !Near(at(x, y), kBackground)) ++filled;
  EXPECT_EQ(filled, 0) << "the inside away from the strip's diagonal stays clear";
  EndFrame();
}

TEST_F(DrawGLTest, AShaderAssembledFromTextDrawsItsColour) {
  auto* shader = dynamic_cast<C3DShaderDX81*>(w->engine->CreateShader(0, 0));
  // Writes constant green whatever the vertex colour, while the quad is red, so the pixel tells
  // which of the two was drawn.
  const char text[] = "ps.1.1\ndef c0, 0.0, 1.0, 0.0, 1.0\nmov r0, c0\n";
  ASSERT_EQ(shader->CreateFromAddress(text, DWORD(std::strlen(text)), nullptr), RESULT_OK);
  C3DObjectPrivateDX81* m = Quad(0, 0, 32, 32, 0xFFFF0000, 0x400);
  Frame();
  m->BeginGroup(0);
  // Enabled after the group's set-up and before its draw, so that it is in force for that draw.
  shader->Enable(nullptr, nullptr, nullptr);
  m->DrawGroup(0);
  EXPECT_EQ(m->GetLastDrawResult(), D3D_OK);
  EXPECT_TRUE(Near(Pixel(16, 16), 0xFF00FF00)) << std::hex << Pixel(16, 16);
  shader->Disable();
  m->Render();
  EXPECT_TRUE(Near(Pixel(16, 16), 0xFFFF0000)) << "the mesh's own draw removes any shader";
  EndFrame();
  const char unknown[] = "ps.1.1\ntexkill t9, t9, t9\nnonsense r0\n";
  EXPECT_EQ(shader->CreateFromAddress(unknown, DWORD(std::strlen(unknown)), nullptr), HRESULT(0x80000001));
  // The first text assembled, yet the handle must be 0 now: a failed assembly may not leave the
  // earlier shader in place.
  EXPECT_EQ(shader->GetHandle(), 0u);
}

TEST_F(DrawGLTest, TexturesCopyTheScreenAndReadTheirTexels) {
  // The texture starts black, so reading the background colour afterwards proves that the copy
  // happened.
  const BYTE pixels[16 * 16 * 3] = {0};
  auto* t = dynamic_cast<C3DTextureDX81*>(w->engine->CreateTexture(0, 82));
  ASSERT_EQ(t->Create(16, 16, 24, pixels, nullptr), RESULT_OK);
  Frame();
  ASSERT_EQ(t->CopyFromScreen(0, 0, 0, 0), RESULT_OK);
  EXPECT_TRUE(Near(t->GetPixel(0.5f, 0.5f), kBackground)) << std::hex << t->GetPixel(0.5f, 0.5f);
  EndFrame();
  // A frame of a video replaces the texels.
  std::vector<BYTE> frame(16 * 16 * 3, 0);
  for (size_t i = 0; i < frame.size(); i += 3) frame[i] = 255;
  ASSERT_EQ(t->UpdateFromRaw(16, 16, 24, frame.data()), RESULT_OK);
  // Compared exactly: 24-bit input carries no alpha, and the texel must read back opaque.
  EXPECT_EQ(t->GetPixel(0.1f, 0.9f), 0xFFFF0000u);
}

TEST_F(DrawGLTest, AShadowVolumeDarkensWhatItCovers) {
  auto* shadow = new VolumeShadow(w->data);
  ASSERT_EQ(w->engine->RegisterStencilShadow(shadow, 1, 0x80808080), RESULT_OK);
  // One triangle facing the viewer over the top-left corner, in clip space.
  const Vector3 triangle[3] = {{-1.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {-1.0f, -1.0f, 0.5f}};
  // Three side points and no caps. On the 64 x 64 target the corners fall at (0, 0), (32, 0) and
  // (0, 64); in row 8 the slanted edge is at x = 28, so pixel 4 is covered and pixel 40 is not.
  shadow->Fill(0, 3, 0, triangle);
  ASSERT_EQ(w->engine->CheckStencilShadowCaps(), RESULT_OK);
  Frame();
  D3DMATRIX identity;
  std::memset(&identity, 0, sizeof(identity));
  // With identity view and projection the volume's points reach clip space unchanged.
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  w->Device()->SetTransform(D3DTS_VIEW, &identity);
  w->Device()->SetTransform(D3DTS_PROJECTION, &identity);
  shadow->Render(0);
  // The shadow colour's 0x80 scales each channel by 128/255, taking the background (32, 64, 96) to
  // about (16, 32, 48).
  const DWORD darkened = Rgb(Channel(kBackground, 16) * 128 / 255.0, Channel(kBackground, 8) * 128 / 255.0,
                             Channel(kBackground, 0) * 128 / 255.0);
  EXPECT_TRUE(Near(Pixel(4, 8), darkened, 3)) << std::hex << Pixel(4, 8);
  EXPECT_TRUE(Near(Pixel(56, 56), kBackground)) << std::hex << Pixel(56, 56);
  EXPECT_TRUE(Near(Pixel(40, 8), kBackground)) << "right of the triangle";
  EndFrame();
  // Frees the point arrays that Fill allocated and clears the caster's pointers and counts before
  // the world is unloaded in TearDown.
  shadow->Unfill(0);
}

}  // namespace
