// Scenes of screen quads over a cleared frame, described once and drawn through either renderer,
// with the colour arithmetic the expected pixels are worked out with and the frame comparison.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RendererWorld.h"

// A texture of the scene: an image in the engine's layout (bottom row first, R, G, B (, A)).
struct SceneTexture {
  DWORD flags;
  DWORD format;
  WORD width, height;
  BYTE bitsPerPixel;
  std::vector<BYTE> pixels;
};

// A 2 x 2 texture whose texels are all the given bytes.
SceneTexture SolidTexture(DWORD format, std::vector<BYTE> texel);

// A screen mesh (vertex kind 0x10) of one two-triangle strip over [left, right) x [top, bottom),
// texture coordinates 0..1 from the top left. Its corners in reading order wind clockwise on the
// screen; a quad with left and right exchanged winds the other way.
struct SceneQuad {
  float left, top, right, bottom;
  DWORD vertexColour = 0xFFFFFFFF;
  DWORD options = 0x400;
  DWORD meshColour = 0xFFFFFFFF;
  INT cull = 0;
  // Index of the stage-0 texture in the scene; -1 for none.
  int texture = -1;
  // Corners moved by the renderer's own texel alignment.
  bool texelAligned = false;
};

// A colour a frame must show at one pixel.
struct Probe {
  UINT x, y;
  DWORD colour;
};

struct Scene {
  std::string name;
  DWORD clear;
  std::vector<SceneTexture> textures;
  std::vector<SceneQuad> quads;
  std::vector<Probe> probes;
  // The world's ALPHA_ENABLE switch while the scene is drawn.
  BYTE alphaEnable = 1;
};

// Frames are square, of this side.
constexpr WORD kFrameSide = 64;

// Rounding of two blends and a filter apart: between the two frames, and from a worked-out colour.
constexpr int kFrameTolerance = 2;
constexpr int kProbeTolerance = 3;

constexpr DWORD kBackground = 0xFF204060;
// Render options: the mesh's states before each draw, the stage-0 texture, alpha blending, the
// mesh colour as texture factor.
constexpr DWORD kStates = 0x400;
constexpr DWORD kTextured = kStates | 0x800;
constexpr DWORD kAlpha = 0x8;
constexpr DWORD kObjectColour = 0x20000;
// The texture format words the game's data uses: alpha-carrying linear textures (82, 100) and an
// additive one (210); 18 is 82 without its alpha bit.
constexpr DWORD kFormat82 = 82;
constexpr DWORD kFormat100 = 100;
constexpr DWORD kFormat210 = 210;
constexpr DWORD kFormatWithoutAlpha = 18;

// The texel most scenes show: red 200, green 100, blue 50, half alpha; and the same opaque.
const std::vector<BYTE> kTexel = {200, 100, 50, 128};
const std::vector<BYTE> kOpaqueTexel = {200, 100, 50, 255};
constexpr DWORD kTexelColour = 0x80C86432;
constexpr DWORD kOpaqueTexelColour = 0xFFC86432;

// The quad of most scenes covers pixels [8, 40) x [8, 40); probes look inside it at (20, 20).
constexpr float kLeft = 8, kTop = 8, kRight = 40, kBottom = 40;
constexpr UINT kInside = 20;
constexpr UINT kOutside = 50;

SceneQuad MiddleQuad(DWORD options, DWORD vertexColour = 0xFFFFFFFF, int texture = -1,
                    DWORD meshColour = 0xFFFFFFFF);
// One quad over the background; the probe inside it wants `inside`, those outside the background.
Scene QuadScene(std::string name, std::vector<SceneTexture> textures, SceneQuad quad, DWORD inside);

// An 8 x 8 texture of 24 bits whose texels all differ; GridTexel(x, row) is the colour of texel x
// of image row `row` (row 0 is the bottom of the picture).
SceneTexture TexelGrid(DWORD format);
DWORD GridTexel(UINT x, UINT row);

// The frames of the scenes, drawn in order on one world of the renderer; an empty frame for a
// scene that could not be drawn (with a test failure saying why).
std::vector<Frame> DrawScenes(RendererKind kind, const std::vector<Scene>& scenes);

// Every pixel of two frames within the tolerance per channel; reports the first differences.
::testing::AssertionResult SameFrames(const Frame& direct3D8, const Frame& openGL, int tolerance);
// The probes of the scene on the frame of one renderer.
void ExpectProbes(const Scene& scene, RendererKind kind, const Frame& frame, int tolerance);

// Colour channels of 0xAARRGGBB within the tolerance, alpha left out.
bool NearRgb(DWORD a, DWORD b, int tolerance);
std::string HexColour(DWORD colour);

// Colour arithmetic on 0xAARRGGBB words, each channel rounded to 0..255 at the end.
DWORD Rgb(double red, double green, double blue);
// Per channel a x b / 255, alpha too.
DWORD Modulate(DWORD a, DWORD b);
// The colour src x alpha + dst x (1 - alpha).
DWORD Blend(DWORD src, double alpha, DWORD dst);
// The colour src x alpha + dst, each channel at most 255.
DWORD AddOver(DWORD src, double alpha, DWORD dst);
// Alpha of a colour word as 0..1.
double AlphaOf(DWORD colour);
