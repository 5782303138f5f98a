// The same scenes of screen quads drawn through the Direct3D 8 renderer and the OpenGL renderer
// give the same frames, pixel for pixel within rounding, so that either renderer can stand for the
// other: clears, vertex colours and alpha, textures of each format word the game uses under each
// colour and alpha mode and the texture factor, the cull values on which the renderers agree, and
// a strip of texels laid pixel for pixel.
#include <gtest/gtest.h>

#include "ParityScene.h"

namespace {

// Draws the scenes through both renderers, one world after the other, and compares the frames.
void ExpectSameFrames(const std::vector<Scene>& scenes) {
  std::vector<Frame> direct3D8 = DrawScenes(RendererKind::kDirect3D8, scenes);
  std::vector<Frame> openGL = DrawScenes(RendererKind::kOpenGL, scenes);
  ASSERT_EQ(direct3D8.size(), scenes.size());
  ASSERT_EQ(openGL.size(), scenes.size());
  for (size_t i = 0; i < scenes.size(); ++i) {
    SCOPED_TRACE(scenes[i].name);
    EXPECT_TRUE(SameFrames(direct3D8[i], openGL[i], kFrameTolerance));
    ExpectProbes(scenes[i], RendererKind::kDirect3D8, direct3D8[i], kProbeTolerance);
    ExpectProbes(scenes[i], RendererKind::kOpenGL, openGL[i], kProbeTolerance);
  }
}

}  // namespace

TEST(PixelParity, ClearsToTheWorldColour) {
  std::vector<Scene> scenes;
  // The clear colour's alpha does not reach the picture.
  for (DWORD clear : {kBackground, 0xFFFFFFFFu, 0xFF000000u, 0x00969696u, 0x80FF8001u}) {
    Scene s{"clear " + HexColour(clear), clear, {}, {}, {}};
    s.probes = {{0, 0, clear}, {kFrameSide - 1, kFrameSide - 1, clear}, {31, 17, clear}};
    scenes.push_back(s);
  }
  ExpectSameFrames(scenes);
}

TEST(PixelParity, VertexColoursAndAlpha) {
  const DWORD halfRed = 0x80FF0000;
  ExpectSameFrames({
      QuadScene("vertex colour", {}, MiddleQuad(kStates, 0xFFFF8000), 0xFFFF8000),
      QuadScene("vertex alpha blended", {}, MiddleQuad(kStates | kAlpha, halfRed),
                Blend(halfRed, AlphaOf(halfRed), kBackground)),
      QuadScene("vertex alpha without the alpha option", {}, MiddleQuad(kStates, halfRed), halfRed),
      QuadScene("transparent vertices", {}, MiddleQuad(kStates | kAlpha, 0x00FFFFFF), kBackground),
  });
}

TEST(PixelParity, TexturesOfEachFormatWordInEachColourAndAlphaMode) {
  const double a = AlphaOf(kTexelColour);
  const DWORD grey = 0xFF808080;
  const DWORD halfWhite = 0x80FFFFFF;
  const DWORD meshColour = 0x80FF8040;
  const DWORD textureByMesh = Modulate(kTexelColour, meshColour);
  std::vector<Scene> scenes = {
      QuadScene("82 opaque", {SolidTexture(kFormat82, kOpaqueTexel)}, MiddleQuad(kTextured, 0xFFFFFFFF, 0),
                kOpaqueTexelColour),
      QuadScene("82 without the alpha option", {SolidTexture(kFormat82, kTexel)},
                MiddleQuad(kTextured, 0xFFFFFFFF, 0), kOpaqueTexelColour),
      QuadScene("82 blended", {SolidTexture(kFormat82, kTexel)},
                MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), Blend(kTexelColour, a, kBackground)),
      QuadScene("100 blended", {SolidTexture(kFormat100, kTexel)},
                MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), Blend(kTexelColour, a, kBackground)),
      QuadScene("210 additive", {SolidTexture(kFormat210, kOpaqueTexel)},
                MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), AddOver(kOpaqueTexelColour, 1.0, kBackground)),
      QuadScene("210 without the alpha option", {SolidTexture(kFormat210, kTexel)},
                MiddleQuad(kTextured, 0xFFFFFFFF, 0), kOpaqueTexelColour),
      QuadScene("a texture without alpha under the alpha option", {SolidTexture(kFormatWithoutAlpha, kTexel)},
                MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), kOpaqueTexelColour),
      QuadScene("82 by the vertex colour", {SolidTexture(kFormat82, kOpaqueTexel)},
                MiddleQuad(kTextured, grey, 0), Modulate(kOpaqueTexelColour, grey)),
      QuadScene("82 by the vertex alpha", {SolidTexture(kFormat82, kTexel)},
                MiddleQuad(kTextured | kAlpha, halfWhite, 0),
                Blend(kTexelColour, a * AlphaOf(halfWhite), kBackground)),
      QuadScene("82 by the texture factor", {SolidTexture(kFormat82, kTexel)},
                MiddleQuad(kTextured | kAlpha | kObjectColour, 0xFFFFFFFF, 0, meshColour),
                Blend(textureByMesh, AlphaOf(textureByMesh), kBackground)),
      // The texture factor stands in for the vertex colour.
      QuadScene("100 by a white texture factor over grey vertices", {SolidTexture(kFormat100, kTexel)},
                MiddleQuad(kTextured | kAlpha | kObjectColour, grey, 0), Blend(kTexelColour, a, kBackground)),
      QuadScene("210 by an opaque texture factor", {SolidTexture(kFormat210, kOpaqueTexel)},
                MiddleQuad(kTextured | kAlpha | kObjectColour, 0xFFFFFFFF, 0, 0xFFFFFFFF),
                AddOver(kOpaqueTexelColour, 1.0, kBackground)),
  };
  // ALPHA_ENABLE off: a texture that carries alpha is drawn opaque.
  Scene off = QuadScene("82 with ALPHA_ENABLE off", {SolidTexture(kFormat82, kTexel)},
                        MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), kOpaqueTexelColour);
  off.alphaEnable = 0;
  scenes.push_back(off);
  ExpectSameFrames(scenes);
}

TEST(PixelParity, TexturesOfEachDepth) {
  const DWORD luminanceAlpha = 0x80404040;
  ExpectSameFrames({
      QuadScene("8 bits of luminance", {SolidTexture(kFormatWithoutAlpha, {0x80})},
                MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), 0xFF808080),
      QuadScene("16 bits of luminance and alpha", {SolidTexture(kFormat82, {0x40, 0x80})},
                MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0),
                Blend(luminanceAlpha, AlphaOf(luminanceAlpha), kBackground)),
      QuadScene("24 bits", {SolidTexture(kFormat82, {200, 100, 50})},
                MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), kOpaqueTexelColour),
      QuadScene("32 bits", {SolidTexture(kFormat82, kTexel)}, MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0),
                Blend(kTexelColour, AlphaOf(kTexelColour), kBackground)),
  });
}

TEST(PixelParity, DepthTestAndWrites) {
  // Screen quads lie at depth 0: one with depth writes keeps a second at the same depth out.
  const DWORD red = 0xFFFF0000, green = 0xFF00FF00;
  const DWORD depth = 0x8000, depthWrites = 0x10000;
  SceneQuad first{8, 8, 40, 40, red, kStates | depth | depthWrites};
  SceneQuad second{24, 24, 56, 56, green, kStates | depth | depthWrites};
  SceneQuad untested{24, 24, 56, 56, green, kStates | depthWrites};
  ExpectSameFrames({
      {"depth-tested quads",
       kBackground,
       {},
       {first, second},
       {{16, 16, red}, {30, 30, red}, {50, 50, green}}},
      {"a quad without the depth test", kBackground, {}, {first, untested}, {{16, 16, red}, {30, 30, green}}},
  });
}

TEST(PixelParity, CullValuesOnWhichTheRenderersAgree) {
  // 0 and -1 draw both windings, 2 culls clockwise quads, 3 counter-clockwise ones. (Value 1 is
  // where the renderers part: see the differences test.)
  struct Case {
    INT cull;
    bool clockwiseDrawn, counterClockwiseDrawn;
  };
  const Case cases[] = {{0, true, true}, {-1, true, true}, {2, false, true}, {3, true, false}};
  const DWORD red = 0xFFFF0000, green = 0xFF00FF00;
  std::vector<Scene> scenes;
  for (const Case& c : cases) {
    SceneQuad clockwise{4, 4, 28, 28, red, kStates, 0xFFFFFFFF, c.cull};
    SceneQuad counterClockwise{60, 36, 36, 60, green, kStates, 0xFFFFFFFF, c.cull};
    Scene s{"cull " + std::to_string(c.cull), kBackground, {}, {clockwise, counterClockwise}, {}};
    s.probes = {{16, 16, c.clockwiseDrawn ? red : kBackground},
                {48, 48, c.counterClockwiseDrawn ? green : kBackground}};
    scenes.push_back(s);
  }
  ExpectSameFrames(scenes);
}

TEST(PixelParity, AStripLandsTexelForPixel) {
  // 8 x 8 texels, each of its own colour, stored bottom row first; the strip covers pixels
  // [16, 24) x [24, 32) with its corners on each renderer's texel alignment.
  std::vector<Scene> scenes;
  // Point sampling (format bits 1 and 8) and the linear filters of 82.
  for (DWORD format : {DWORD(0x9), kFormat82}) {
    SceneTexture texels = TexelGrid(format);
    SceneQuad strip{16, 24, 24, 32, 0xFFFFFFFF, kTextured, 0xFFFFFFFF, 0, 0, true};
    Scene s{"strip of format " + std::to_string(format), kBackground, {texels}, {strip}, {}};
    for (UINT y = 0; y < 8; ++y)
      for (UINT x = 0; x < 8; ++x) s.probes.push_back({16 + x, 24 + y, GridTexel(x, 7 - y)});
    s.probes.push_back({16, 23, kBackground});
    s.probes.push_back({24, 24, kBackground});
    s.probes.push_back({15, 31, kBackground});
    s.probes.push_back({23, 32, kBackground});
    scenes.push_back(s);
  }
  ExpectSameFrames(scenes);
}
