/*
 * Draws described scenes with a chosen renderer and checks the resulting pixels against another
 * renderer's frame or against computed colours. DrawScenes loads one renderer and passes it
 * through the scenes in order; for each, textures and quads are made, drawn, read back and
 * deleted. The colour helpers work out by arithmetic what a probe should find, in 8-bit channels
 * with alpha on top, then red, green and blue. A failed scene is reported to the test and leaves
 * an empty frame, so the frames stay in step with the scenes.
 */
#include "ParityScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

constexpr DWORD kScreenKind = 0x8010;

int Channel(DWORD c, int shift) { return int((c >> shift) & 0xFF); }

C3DObject* MakeQuad(C3DEngine* engine, const SceneQuad& q, float alignment) {
  C3DObject* quad = engine->CreateObject(kScreenKind, q.options);
  if (!quad) return nullptr;
  if (quad->Create(1, 4, 4) < 0) return quad;
  const float shift = q.texelAligned ? alignment : 0.0f;
  const float xs[2] = {q.left + shift, q.right + shift};
  const float ys[2] = {q.top + shift, q.bottom + shift};
  quad->Lock();
  // Bit 0 of i picks left or right and bit 1 top or bottom: 0 is top left, 1 top right, 2 bottom
  // left, 3 bottom right. In this order the four vertices form a strip of 2 triangles.
  for (UINT i = 0; i < 4; ++i)
    quad->SetVertex(i, xs[i & 1], ys[i >> 1], 0.0f, q.vertexColour, float(i & 1), float(i >> 1), 0, 0, -1, 0);
  quad->FillIndexRange(0, 4);
  quad->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, q.cull, -1);
  quad->Unlock(1);
  quad->SetColor(q.meshColour);
  return quad;
}

// Draws one scene and reads its frame; every resource it made is deleted again.
Frame DrawScene(RendererWorld& w, const Scene& scene) {
  C3DEngine* engine = w.Engine();
  WorldData* data = w.Data();
  std::vector<C3DTexture*> textures;
  std::vector<C3DObject*> quads;
  Frame frame;
  bool made = true;
  for (const SceneTexture& t : scene.textures) {
    C3DTexture* texture = engine->CreateTexture(t.flags, t.format);
    // A null texture is stored too, so that the indices in the quads keep matching; the clean-up
    // skips it.
    textures.push_back(texture);
    if (!texture || texture->Create(t.width, t.height, t.bitsPerPixel, t.pixels.data(), nullptr) < 0)
      made = false;
  }
  for (const SceneQuad& q : scene.quads) {
    C3DObject* quad = made ? MakeQuad(engine, q, w.TexelAlignment()) : nullptr;
    if (!quad) {
      made = false;
      break;
    }
    quads.push_back(quad);
    // A negative or too large index leaves the quad without a texture.
    if (q.texture >= 0 && size_t(q.texture) < textures.size())
      quad->SetTextureAll(textures[size_t(q.texture)], 0);
  }
  if (!made)
    ADD_FAILURE() << RendererName(w.Kind()) << ": the textures or meshes of " << scene.name
                  << " could not be made";

  // The renderer's data is shared by all scenes of a run, so the flag is put back after drawing.
  const BYTE alphaEnable = data->alphaInUse;
  data->alphaInUse = scene.alphaEnable;
  data->clearColor = scene.clear;
  if (made && engine->BeginScene() >= 0) {
    for (C3DObject* quad : quads) quad->Render();
    frame = w.ReadFrame();
    engine->EndScene();
  }
  data->alphaInUse = alphaEnable;

  // The quads let go of their textures before the textures are deleted below.
  for (C3DObject* quad : quads) {
    quad->ReleaseTextures(0);
    engine->DeleteObject(quad);
  }
  for (C3DTexture* texture : textures)
    if (texture) engine->DeleteTexture(texture, 1);
  // Only when everything was made, since a failure to make it has already been reported.
  if (made && frame.pixels.empty())
    ADD_FAILURE() << RendererName(w.Kind()) << ": no frame for " << scene.name;
  return frame;
}

}  // namespace

SceneTexture SolidTexture(DWORD format, std::vector<BYTE> texel) {
  // The texel's size sets the depth: 4 bytes give 32 bits, and the four copies fill 2 by 2 texels
  // with 16 bytes.
  SceneTexture t{1, format, 2, 2, BYTE(texel.size() * 8), {}};
  for (int i = 0; i < 4; ++i) t.pixels.insert(t.pixels.end(), texel.begin(), texel.end());
  return t;
}

std::vector<Frame> DrawScenes(RendererKind kind, const std::vector<Scene>& scenes) {
  std::vector<Frame> frames;
  std::unique_ptr<RendererWorld> w = RendererWorld::Load(kind, kFrameSide, kFrameSide);
  if (w->LoadResult() < 0 || !w->Engine()) {
    ADD_FAILURE() << RendererName(kind) << " did not load: " << HexColour(DWORD(w->LoadResult()));
    // One empty frame for each scene, so a caller can still index the result by scene.
    frames.resize(scenes.size());
    return frames;
  }
  for (const Scene& scene : scenes) frames.push_back(DrawScene(*w, scene));
  return frames;
}

bool NearRgb(DWORD a, DWORD b, int tolerance) {
  // Stops before bit 24, so alpha is not compared. The limit is inclusive: with tolerance 2, 100
  // and 102 are near and 100 and 103 are not.
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}

std::string HexColour(DWORD colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", colour);
  return text;
}

::testing::AssertionResult SameFrames(const Frame& direct3D8, const Frame& openGL, int tolerance) {
  // Checked first, because two empty frames have no pixel that differs and would pass as equal.
  if (direct3D8.pixels.empty() || openGL.pixels.empty())
    return ::testing::AssertionFailure() << "a frame is missing";
  if (direct3D8.width != openGL.width || direct3D8.height != openGL.height)
    return ::testing::AssertionFailure() << "sizes differ";
  size_t differing = 0;
  std::string first;
  for (UINT y = 0; y < direct3D8.height; ++y)
    for (UINT x = 0; x < direct3D8.width; ++x) {
      DWORD a = direct3D8.At(x, y), b = openGL.At(x, y);
      if (NearRgb(a, b, tolerance)) continue;
      // Every differing pixel is counted, but only the first 8 are spelled out.
      if (differing++ < 8)
        first += "\n  (" + std::to_string(x) + ", " + std::to_string(y) + "): Direct3D 8 " + HexColour(a) +
                 ", OpenGL " + HexColour(b);
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, first:" << first;
}

void ExpectProbes(const Scene& scene, RendererKind kind, const Frame& frame, int tolerance) {
  for (const Probe& p : scene.probes) {
    DWORD got = frame.At(p.x, p.y);
    EXPECT_TRUE(NearRgb(got, p.colour, tolerance))
        << scene.name << ", " << RendererName(kind) << " at (" << p.x << ", " << p.y
        << "): " << HexColour(got) << ", wanted " << HexColour(p.colour);
  }
}

DWORD Rgb(double red, double green, double blue) {
  // Limits first, then rounds: 300 becomes 255, -5 becomes 0 and 127.5 becomes 128. The result is
  // always opaque.
  auto clamp = [](double v) { return DWORD(std::lround(std::min(255.0, std::max(0.0, v)))); };
  return 0xFF000000u | (clamp(red) << 16) | (clamp(green) << 8) | clamp(blue);
}

// Multiplies all four channels, alpha included, with 255 as one: 128 by 128 gives 64.25, rounded
// to 64, and 255 leaves the other factor as it was.
DWORD Modulate(DWORD a, DWORD b) {
  DWORD out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= DWORD(std::lround(Channel(a, shift) * Channel(b, shift) / 255.0)) << shift;
  return out;
}

// Mixes by the alpha passed in, not the one inside src: 200 over 100 at 0.5 gives 150.
DWORD Blend(DWORD src, double alpha, DWORD dst) {
  return Rgb(Channel(src, 16) * alpha + Channel(dst, 16) * (1 - alpha),
             Channel(src, 8) * alpha + Channel(dst, 8) * (1 - alpha),
             Channel(src, 0) * alpha + Channel(dst, 0) * (1 - alpha));
}

// The destination keeps its full weight, so sums can pass the top: 200 at 0.5 over 200 makes 300,
// which Rgb cuts to 255.
DWORD AddOver(DWORD src, double alpha, DWORD dst) {
  return Rgb(Channel(src, 16) * alpha + Channel(dst, 16), Channel(src, 8) * alpha + Channel(dst, 8),
             Channel(src, 0) * alpha + Channel(dst, 0));
}

double AlphaOf(DWORD colour) { return Channel(colour, 24) / 255.0; }

SceneQuad MiddleQuad(DWORD options, DWORD vertexColour, int texture, DWORD meshColour) {
  SceneQuad q{kLeft, kTop, kRight, kBottom};
  q.options = options;
  q.vertexColour = vertexColour;
  q.texture = texture;
  q.meshColour = meshColour;
  return q;
}

Scene QuadScene(std::string name, std::vector<SceneTexture> textures, SceneQuad quad, DWORD inside) {
  Scene s{std::move(name), kBackground, std::move(textures), {quad}, {}};
  // The third probe sits on the column at kRight, which must still show the background: the right
  // edge is not part of the quad.
  s.probes = {
      {kInside, kInside, inside}, {kOutside, kOutside, kBackground}, {UINT(kRight), kInside, kBackground}};
  return s;
}

// Red tells the column and green the row, so a shifted or flipped texel shows up. For indices 0 to
// 7 the largest value is 7 * 30 + 10 = 220, and nothing is clamped.
DWORD GridTexel(UINT x, UINT row) { return Rgb(x * 30 + 10, row * 30 + 10, (x ^ row) * 20); }

SceneTexture TexelGrid(DWORD format) {
  SceneTexture t{0, format, 8, 8, 24, {}};
  for (UINT row = 0; row < 8; ++row)
    for (UINT x = 0; x < 8; ++x) {
      DWORD c = GridTexel(x, row);
      // Three bytes a texel, red first, row by row: 192 bytes in all.
      t.pixels.insert(t.pixels.end(), {BYTE(c >> 16), BYTE(c >> 8), BYTE(c)});
    }
  return t;
}
