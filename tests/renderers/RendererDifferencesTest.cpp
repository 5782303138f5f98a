// Where the two renderers draw the same scene differently by design, each must show its own
// picture, given here colour by colour: these are the cases a caller must not take one renderer's
// word for the other's.
#include <gtest/gtest.h>

#include "ParityScene.h"

namespace {

// A scene with the colours each renderer must show; the scene's own probes hold for both.
struct Difference {
  Scene scene;
  std::vector<Probe> direct3D8;
  std::vector<Probe> openGL;
};

void ExpectDifferences(const std::vector<Difference>& cases) {
  std::vector<Scene> scenes;
  for (const Difference& d : cases) scenes.push_back(d.scene);
  std::vector<Frame> direct3D8 = DrawScenes(RendererKind::kDirect3D8, scenes);
  std::vector<Frame> openGL = DrawScenes(RendererKind::kOpenGL, scenes);
  ASSERT_EQ(direct3D8.size(), cases.size());
  ASSERT_EQ(openGL.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Difference& d = cases[i];
    SCOPED_TRACE(d.scene.name);
    EXPECT_FALSE(SameFrames(direct3D8[i], openGL[i], kFrameTolerance))
        << "the renderers were expected to differ";
    ExpectProbes(d.scene, RendererKind::kDirect3D8, direct3D8[i], kProbeTolerance);
    ExpectProbes(d.scene, RendererKind::kOpenGL, openGL[i], kProbeTolerance);
    Scene own = d.scene;
    own.probes = d.direct3D8;
    ExpectProbes(own, RendererKind::kDirect3D8, direct3D8[i], kProbeTolerance);
    own.probes = d.openGL;
    ExpectProbes(own, RendererKind::kOpenGL, openGL[i], kProbeTolerance);
  }
}

// The scene's probe inside the quad moves to the renderers' own lists.
Difference Differing(Scene scene, DWORD direct3D8, DWORD openGL) {
  scene.probes.erase(scene.probes.begin());
  return {scene, {{kInside, kInside, direct3D8}}, {{kInside, kInside, openGL}}};
}

}  // namespace

TEST(RendererDifferences, ColourAndAlphaStates) {
  const DWORD vertexColour = 0xFFFF8000, meshColour = 0xFF80FFFF;
  const double a = AlphaOf(kTexelColour);
  const DWORD halfRed = 0x80FF0000;
  Scene alphaOff = QuadScene("the alpha option with ALPHA_ENABLE off, without a texture", {},
                             MiddleQuad(kStates | kAlpha, halfRed), 0);
  alphaOff.alphaEnable = 0;
  const DWORD quarterWhite = 0x40FFFFFF;
  ExpectDifferences({
      // Option 0x20000 without a texture: Direct3D 8 modulates the vertex colour by the mesh colour
      // (texture factor); the OpenGL mesh turns its colour array off and draws the mesh colour alone.
      Differing(QuadScene("the mesh colour without a texture", {},
                          MiddleQuad(kStates | kObjectColour, vertexColour, -1, meshColour), 0),
                Modulate(vertexColour, meshColour), meshColour),
      // Format bit 0x80: Direct3D 8 adds the texel whole (ONE, ONE); OpenGL adds it by its alpha
      // (SRC_ALPHA, ONE).
      Differing(QuadScene("210 with texels of half alpha", {SolidTexture(kFormat210, kTexel)},
                          MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), 0),
                AddOver(kTexelColour, 1.0, kBackground), AddOver(kTexelColour, a, kBackground)),
      // Format bit 0x80 with the texture factor: Direct3D 8 doubles the alpha (MODULATE2X).
      Differing(QuadScene("210 by a quarter-alpha texture factor", {SolidTexture(kFormat210, kOpaqueTexel)},
                          MiddleQuad(kTextured | kAlpha | kObjectColour, 0xFFFFFFFF, 0, quarterWhite), 0),
                AddOver(kOpaqueTexelColour, 2 * AlphaOf(quarterWhite), kBackground),
                AddOver(kOpaqueTexelColour, AlphaOf(quarterWhite), kBackground)),
      // Option 8 on an OpenGL mesh does not ask the world's ALPHA_ENABLE; on a Direct3D 8 mesh it
      // does. (With a texture both renderers ask it: the texture's states decide.)
      Differing(alphaOff, halfRed, Blend(halfRed, AlphaOf(halfRed), kBackground)),
      // An 8-bit texture with the alpha bit: Direct3D 8 keeps luminance with full alpha (A8L8);
      // OpenGL uploads alpha alone, under the vertex colour.
      Differing(QuadScene("8 bits with the alpha bit", {SolidTexture(kFormat82, {0x80})},
                          MiddleQuad(kTextured | kAlpha, 0xFFFFFFFF, 0), 0),
                0xFF808080, Blend(0xFFFFFFFF, 128 / 255.0, kBackground)),
  });
}

TEST(RendererDifferences, FormatWordsOfOtherColourOperations) {
  const DWORD grey = 0xFF808080;
  const std::vector<BYTE> red = {255, 0, 0, 255};
  const DWORD redTexel = 0xFFFF0000;
  ExpectDifferences({
      // Bit 0x100: OpenGL replaces the colour by the texel; Direct3D 8 modulates as usual.
      Differing(QuadScene("format 0x100 under grey vertices", {SolidTexture(0x100, red)},
                          MiddleQuad(kTextured, grey, 0), 0),
                Modulate(redTexel, grey), redTexel),
      // Bit 0x200: Direct3D 8 adds the texel by the complement of the vertex colour to the vertex
      // colour (MULTIPLYADD); OpenGL interpolates between the vertex colour squared and the texel.
      Differing(QuadScene("format 0x200 under grey vertices", {SolidTexture(0x200, red)},
                          MiddleQuad(kTextured, grey, 0), 0),
                Rgb(128 + 255 * 127 / 255.0, 128, 128), Rgb(255 * 0.25 + 255 * 0.5, 64, 64)),
  });
}

TEST(RendererDifferences, StatesOfMeshesWithoutOption0x400) {
  // Without option 0x400 neither renderer sets a mesh's lighting and blend states at its draw:
  // an OpenGL mesh set them when it was committed, so it draws with those of the mesh committed
  // last (here: no blending); a Direct3D 8 mesh keeps the device's (here Direct3D's defaults:
  // lighting on without lights, and ONE, ZERO blending, which draw black).
  const DWORD halfRed = 0x80FF0000, green = 0xFF00FF00, black = 0xFF000000;
  SceneQuad blended{8, 8, 40, 40, halfRed, kAlpha};
  SceneQuad opaque{44, 44, 60, 60, green, 0};
  Scene s{"a blended mesh committed before an opaque one",
          kBackground,
          {},
          {blended, opaque},
          {{kOutside + 10, kOutside + 10, kBackground}}};
  ExpectDifferences(
      {{s, {{kInside, kInside, black}, {50, 50, black}}, {{kInside, kInside, halfRed}, {50, 50, green}}}});
}

TEST(RendererDifferences, CullValueOne) {
  // Cull value 1 is D3DCULL_NONE to Direct3D 8 and culls counter-clockwise faces in the OpenGL
  // meshes (its front faces are the clockwise ones).
  const DWORD red = 0xFFFF0000, green = 0xFF00FF00;
  SceneQuad clockwise{4, 4, 28, 28, red, kStates, 0xFFFFFFFF, 1};
  SceneQuad counterClockwise{60, 36, 36, 60, green, kStates, 0xFFFFFFFF, 1};
  Scene s{"cull 1", kBackground, {}, {clockwise, counterClockwise}, {{16, 16, red}}};
  ExpectDifferences({{s, {{48, 48, green}}, {{48, 48, kBackground}}}});
}

TEST(RendererDifferences, TheSameCornersSitHalfATexelApart) {
  // Direct3D 8 puts pixel centres on whole coordinates, OpenGL on half ones: a strip with its
  // corners on whole pixels is laid texel for pixel by OpenGL, while Direct3D 8 samples between
  // four texels at each pixel (inside the strip, away from its clamped first row and column).
  Scene s{"strip on whole pixels",
          kBackground,
          {TexelGrid(kFormat82)},
          {{16, 24, 24, 32, 0xFFFFFFFF, kTextured, 0xFFFFFFFF, 0, 0, false}},
          {{16, 23, kBackground}}};
  Difference d{s, {}, {}};
  auto picture = [](UINT x, UINT y) { return GridTexel(x, 7 - y); };
  for (UINT y = 1; y < 8; ++y)
    for (UINT x = 1; x < 8; ++x) {
      d.openGL.push_back({16 + x, 24 + y, picture(x, y)});
      const DWORD corners[4] = {picture(x - 1, y - 1), picture(x, y - 1), picture(x - 1, y), picture(x, y)};
      double sum[3] = {0, 0, 0};
      for (DWORD c : corners)
        for (int k = 0; k < 3; ++k) sum[k] += double((c >> (16 - 8 * k)) & 0xFF);
      d.direct3D8.push_back({16 + x, 24 + y, Rgb(sum[0] / 4, sum[1] / 4, sum[2] / 4)});
    }
  ExpectDifferences({d});
}
