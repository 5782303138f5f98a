// The generated shapes of C3DObjectPrivate::CreatePrimitive. Angles are single-precision running
// sums, so the last vertex of a closed ring lies one full turn after the first with its own
// texture coordinate.
#include <cmath>
#include <cstdint>

#include "C3DObjectPrimitives.h"
#include "C3DObjectPrivate.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Create, Lock, and every vertex zero: what a generator leaves unwritten (unknown modes and axes,
// vertices beyond the last ring) reads as zero on every vertex kind. Counts beyond the signed
// fields of a group record are refused.
HRESULT StartShape(C3DObject* o, UINT groups, uint64_t vertices, uint64_t indices) {
  // The counts arrive in 64 bits, so this test sees the real totals before the casts below narrow
  // them.
  if (vertices > INT32_MAX || indices > INT32_MAX) return RESULT_FAIL;
  if (o->Create(groups, UINT(vertices), UINT(indices)) < 0) return RESULT_FAIL;
  // Pairs with the Unlock(1) that ends each generator below. A failure above returns before the
  // lock, so the generators leave at once without unlocking.
  o->Lock();
  for (UINT i = 0; i < UINT(vertices); ++i) o->SetVertex(i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  return RESULT_OK;
}

// An unknown plane code gives a zero normal, in line with the zero rim, grid and ring positions
// written for such a code.
Vector3 AxisNormal(UINT axis) {
  switch (axis) {
    case PRIMITIVE_AXIS_XY:
      return {0, 0, -1};
    case PRIMITIVE_AXIS_YZ:
      return {1, 0, 0};
    case PRIMITIVE_AXIS_XZ:
      return {0, 1, 0};
    default:
      return {0, 0, 0};
  }
}

// The tube divides by segments - 1, so this minimum also keeps its divisor from reaching zero.
UINT AtLeastThree(UINT segments) { return segments < 3 ? 3 : segments; }

void PutVertex(C3DObject* o, UINT i, const Vector3& p, DWORD color, float u, float v, const Vector3& n,
               DWORD specular) {
  o->SetVertex(i, p.x, p.y, p.z, color, u, v, n.x, n.y, n.z, specular);
}

// Moves the caller's position on by three, so consecutive calls fill the index list without gaps.
// The order of a, b and c decides which side is the front.
void PutTriangle(C3DObject* o, UINT* position, UINT a, UINT b, UINT c) {
  o->SetIndex((*position)++, a);
  o->SetIndex((*position)++, b);
  o->SetIndex((*position)++, c);
}

}  // namespace

// The type alone decides how the untyped record is read, so the caller must pass the struct that
// belongs to it; a mismatch cannot be detected here. The record must also be writable, because the
// sphere, disc and tube generators store into it.
HRESULT C3DObjectPrivate::CreatePrimitive(UINT type, void* parameters) {
  if (!parameters) return RESULT_FAIL;
  switch (type) {
    case PRIMITIVE_SPHERE:
      return CreateSphere(static_cast<SphereParameters*>(parameters), false);
    case PRIMITIVE_HALF_SPHERE:
      return CreateSphere(static_cast<SphereParameters*>(parameters), true);
    case PRIMITIVE_DISC:
      return CreateDisc(static_cast<DiscParameters*>(parameters));
    case PRIMITIVE_GRID:
      return CreateGrid(static_cast<GridParameters*>(parameters));
    case PRIMITIVE_BOX:
      return CreateBox(static_cast<BoxParameters*>(parameters));
    case PRIMITIVE_AXES:
      return CreateAxes(static_cast<AxesParameters*>(parameters));
    case PRIMITIVE_VIEW_PYRAMID:
      return CreateViewPyramid(static_cast<ViewPyramidParameters*>(parameters));
    case PRIMITIVE_TERRAIN:
      return CreateTerrain(static_cast<TerrainParameters*>(parameters));
    case PRIMITIVE_TUBE:
      return CreateTube(static_cast<TubeParameters*>(parameters));
    case PRIMITIVE_RING_DISC:
      return CreateRingDisc(static_cast<RingDiscParameters*>(parameters));
    default:
      return RESULT_FAIL;
  }
}

// Builds n bands of n segments from the top pole to the bottom one. Each pole is stored as n
// vertices, so that every polar triangle has its own u. Each ring has n + 1, the last with u = 1.
// The half sphere keeps both poles but sweeps only half a turn, so it is open along its cut.
HRESULT C3DObjectPrivate::CreateSphere(SphereParameters* p, bool half) {
  // At most 255 segments keep the vertex count within 16-bit indices.
  UINT n = p->segments < 3 ? 3 : (p->segments > 255 ? 255 : p->segments);
  p->segments = n;
  // Two poles of n vertices and n - 1 rings of n + 1: n = 3 gives 3 + 2 * 4 + 3 = 14, and the
  // limit of 255 gives 65534.
  UINT vertices = n * n + 2 * n - 1;
  // Each cap takes n triangles and each of the n - 2 bands between rings takes 2n: n = 3 gives 3 +
  // 6 + 3 = 12 triangles, so 36 indices.
  UINT indices = 6 * n * (n - 1);
  // Unlock recomputes normals when either flag is set, which would replace the exact ones written
  // below, so both requests are dropped first.
  m_kindFlags &= ~(kObjectFlatNormals | kObjectSmoothNormals);
  if (StartShape(this, 1, vertices, indices) < 0) return RESULT_FAIL;

  // These helpers number the vertices in storage order. With n = 3 the top pole is 0 to 2, ring 1
  // is 3 to 6, ring 2 is 7 to 10 and the bottom pole is 11 to 13.
  auto top = [](UINT k) { return k; };
  auto ring = [n](UINT j, UINT k) { return (n + 1) * j - 1 + k; };
  auto bottom = [n](UINT k) { return n * n + n - 1 + k; };
  const float r = p->radius;
  const float fn = float(n);
  for (UINT k = 0; k < n; ++k) PutVertex(this, top(k), {0, r, 0}, p->color, float(k) / fn, 0, {0, 1, 0}, p->specular);
  // The latitude starts at the top pole and is advanced before use, so ring j lies j / n of the
  // way down. Its cosine is negative between the poles.
  float phi = kHalfPi;
  const float turn = (half ? kPi : kTwoPi) / fn;
  for (UINT j = 1; j < n; ++j) {
    phi += kPi / fn;
    float c = std::cos(phi), s = std::sin(phi);
    float theta = 0;
    for (UINT k = 0; k <= n; ++k) {
      // The half sphere turns the other way round, its normals still pointing outwards.
      float x = half ? -c * std::cos(theta) : c * std::cos(theta);
      float z = half ? -c * std::sin(theta) : c * std::sin(theta);
      // A point of the unit sphere is its own normal, so only the position is scaled by the
      // radius.
      PutVertex(this, ring(j, k), {r * x, r * s, r * z}, p->color, float(k) / fn, float(j) / fn, {x, s, z},
                p->specular);
      theta += turn;
    }
  }
  for (UINT k = 0; k < n; ++k)
    PutVertex(this, bottom(k), {0, -r, 0}, p->color, float(k) / fn, 1, {0, -1, 0}, p->specular);

  UINT at = 0;
  for (UINT k = 0; k < n; ++k) PutTriangle(this, &at, top(k), ring(1, k + 1), ring(1, k));
  // Bands between neighbouring rings, each quad cut along the diagonal from (j, k) to (j + 1, k +
  // 1). With three segments there is just one band.
  for (UINT j = 1; j + 1 < n; ++j) {
    for (UINT k = 0; k < n; ++k) {
      PutTriangle(this, &at, ring(j, k), ring(j + 1, k + 1), ring(j + 1, k));
      PutTriangle(this, &at, ring(j, k), ring(j, k + 1), ring(j + 1, k + 1));
    }
  }
  for (UINT k = 0; k < n; ++k) PutTriangle(this, &at, ring(n - 1, k), ring(n - 1, k + 1), bottom(k));
  SetGroup(0, 0, INT(vertices), 0, INT(indices), INT(indices / 3), PRIMITIVE_TRIANGLE_LIST,
           ForcedCullMode(m_renderOptions, 0), -1);
  Unlock(1);
  return RESULT_OK;
}

// A triangle fan: vertex 0 is the tip, at the centre of the texture, and s + 1 rim vertices
// follow. For s = 4 they stand at 90, 180, 270, 360 and 450 degrees; the fifth repeats the first
// position so that the fan closes.
HRESULT C3DObjectPrivate::CreateDisc(DiscParameters* p) {
  UINT s = AtLeastThree(p->segments);
  p->segments = s;
  // Added in 64 bits, so that a huge segment count is refused by StartShape instead of wrapping
  // round to a tiny shape.
  uint64_t count = uint64_t(s) + 2;
  m_kindFlags &= ~(kObjectFlatNormals | kObjectSmoothNormals);
  if (StartShape(this, 1, count, count) < 0) return RESULT_FAIL;
  FillIndices();
  const Vector3 normal = AxisNormal(p->axis);
  const float h = p->height * 0.5f;
  const float rho = p->size * 0.5f;
  PutVertex(this, 0, {0, h, 0}, p->color, 0.5f, 0.5f, normal, p->specular);
  float a = 0;
  for (UINT i = 1; i <= s + 1; ++i) {
    a += kTwoPi / float(s);
    Vector3 position = {0, 0, 0};
    if (p->axis == PRIMITIVE_AXIS_XY)
      position = {rho * std::sin(a), rho * std::cos(a), -h};
    else if (p->axis == PRIMITIVE_AXIS_YZ)
      position = {-h, rho * std::cos(a), rho * std::sin(a)};
    else if (p->axis == PRIMITIVE_AXIS_XZ)
      position = {rho * std::sin(a), -h, rho * std::cos(a)};
    float u = 0, v = 0;
    if (p->textureMode == 0 || p->textureMode == 1) {
      // Taking a quarter turn off the angle keeps the texture upright. With scales of 1, an angle
      // of 90 degrees gives (1, 0.5) and 360 degrees gives (0.5, 0).
      u = p->uScale * 0.5f * std::cos(a - kHalfPi) + 0.5f;
      v = p->vScale * 0.5f * std::sin(a - kHalfPi) + 0.5f;
    }
    PutVertex(this, i, position, p->color, u, v, normal, p->specular);
  }
  SetGroup(0, 0, INT(count), 0, INT(count), INT(s), PRIMITIVE_TRIANGLE_FAN, ForcedCullMode(m_renderOptions, 0), -1);
  Unlock(1);
  return RESULT_OK;
}

HRESULT C3DObjectPrivate::CreateGrid(GridParameters* p) {
  const UINT nx = p->columns, ny = p->rows;
  if (nx == 0 || ny == 0 || nx > INT32_MAX || ny > INT32_MAX) return RESULT_FAIL;
  uint64_t vertices = (uint64_t(nx) + 1) * (uint64_t(ny) + 1);
  // This product can wrap for extreme sizes, but only where the vertex count, which cannot wrap
  // under the caps above, is already too large for StartShape.
  uint64_t indices = 6 * uint64_t(nx) * ny;
  m_kindFlags &= ~(kObjectFlatNormals | kObjectSmoothNormals);
  if (StartShape(this, 1, vertices, indices) < 0) return RESULT_FAIL;

  // Vertices are stored row by row, nx + 1 to a row: with two columns, at(1, 1) is 4.
  auto at = [nx](UINT i, UINT j) { return i + (nx + 1) * j; };
  const Vector3 normal = AxisNormal(p->axis);
  const float cw = p->width / float(nx), cd = p->depth / float(ny);
  const float hw = float(nx) * cw * 0.5f, hd = float(ny) * cd * 0.5f;
  for (UINT j = 0; j <= ny; ++j) {
    for (UINT i = 0; i <= nx; ++i) {
      // Centres the grid on the origin: a width of 4 in two columns gives a = -2, 0 and 2. b falls
      // as j rises, so row 0 lies on the positive side.
      float a = float(i) * cw - hw, b = hd - float(j) * cd;
      Vector3 position = {0, 0, 0};
      if (p->axis == PRIMITIVE_AXIS_XY)
        position = {a, b, 0};
      else if (p->axis == PRIMITIVE_AXIS_YZ)
        position = {0, b, a};
      else if (p->axis == PRIMITIVE_AXIS_XZ)
        position = {a, 0, b};
      // Rows are measured in columns too: a grid that is not square does not reach v = 1.
      PutVertex(this, at(i, j), position, p->color, float(i) / float(nx) * p->uScale,
                float(j) / float(nx) * p->vScale, normal, p->specular);
    }
  }
  UINT position = 0;
  // Each cell becomes two triangles that share a diagonal. With two columns and one row, the first
  // cell yields 3, 0, 1 and 3, 1, 4.
  for (UINT i = 0; i < nx; ++i) {
    for (UINT j = 0; j < ny; ++j) {
      PutTriangle(this, &position, at(i, j + 1), at(i, j), at(i + 1, j));
      PutTriangle(this, &position, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
    }
  }
  SetGroup(0, 0, INT(vertices), 0, INT(indices), INT(indices / 3), PRIMITIVE_TRIANGLE_LIST,
           ForcedCullMode(m_renderOptions, 0), -1);
  Unlock(1);
  return RESULT_OK;
}

namespace {

// One box vertex: the signs of the three half sizes and the texture pair, A or B for each of u, v.
struct BoxCorner {
  // "-++" means (-halfX, halfY, halfZ), and the pair "BA" takes u from textureB and v from
  // textureA. Both arrays have one more place for the string's terminator.
  char signs[4];
  char texture[3];
};

// Modes 0 and 1 share the outward positions (faces +Z, -Z, +X, -X, -Y, +Y) and differ in texture.
const BoxCorner kOutwardMode0[24] = {
    {"-++", "BA"}, {"--+", "BB"}, {"+++", "AA"}, {"+-+", "AB"}, {"++-", "BA"}, {"+--", "BB"},
    {"-+-", "AA"}, {"---", "AB"}, {"+++", "BA"}, {"+-+", "BB"}, {"++-", "AA"}, {"+--", "AB"},
    {"-++", "AA"}, {"-+-", "BA"}, {"--+", "AB"}, {"---", "BB"}, {"--+", "AB"}, {"---", "AA"},
    {"+-+", "BB"}, {"+--", "BA"}, {"-++", "AA"}, {"+++", "BA"}, {"-+-", "AB"}, {"++-", "BB"},
};
const char kOutwardMode1Texture[24][3] = {
    "AB", "AA", "BB", "BA", "BA", "BB", "AA", "AB", "AA", "BA", "AB", "BB",
    "BA", "BB", "AA", "AB", "AA", "BA", "AB", "BB", "AB", "AA", "BB", "BA",
};
// One normal for each run of four corners, so the faces must stay in the same order as in the
// corner tables.
const Vector3 kOutwardNormals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};

// Mode 2 faces inwards, for a surrounding sky: faces +X, -X, +Z, -Z, -Y, +Y.
const BoxCorner kInward[24] = {
    {"++-", "BA"}, {"+--", "BB"}, {"+++", "AA"}, {"+-+", "AB"}, {"-++", "BA"}, {"--+", "BB"},
    {"-+-", "AA"}, {"---", "AB"}, {"+++", "BA"}, {"+-+", "BB"}, {"-++", "AA"}, {"--+", "AB"},
    {"++-", "AA"}, {"-+-", "BA"}, {"+--", "AB"}, {"---", "BB"}, {"+--", "AA"}, {"---", "BA"},
    {"+-+", "AB"}, {"--+", "BB"}, {"++-", "AA"}, {"+++", "BA"}, {"-+-", "AB"}, {"-++", "BB"},
};
const Vector3 kInwardNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}};

float Signed(char sign, float value) { return sign == '-' ? -value : value; }

}  // namespace

// Each face is a group of its own with four vertices drawn as a strip, because faces that meet
// share positions but not normals. A mode above 2 writes no corners: the six groups exist, but
// their vertices stay zero.
HRESULT C3DObjectPrivate::CreateBox(BoxParameters* p) {
  m_kindFlags &= ~(kObjectFlatNormals | kObjectSmoothNormals);
  if (StartShape(this, 6, 24, 24) < 0) return RESULT_FAIL;
  // Indices count from the first vertex of their group, so every face repeats 0 to 3. Face 2
  // reaches vertices 8 to 11 because its group starts at vertex 8.
  for (UINT i = 0; i < 24; ++i) SetIndex(i, i % 4);
  const INT cull = ForcedCullMode(m_renderOptions, 0);
  for (UINT g = 0; g < 6; ++g) SetGroup(g, INT(4 * g), 4, INT(4 * g), 4, 2, PRIMITIVE_TRIANGLE_STRIP, cull, -1);
  if (p->mode <= 2) {
    const BoxCorner* corners = p->mode == 2 ? kInward : kOutwardMode0;
    const Vector3* normals = p->mode == 2 ? kInwardNormals : kOutwardNormals;
    for (UINT i = 0; i < 24; ++i) {
      const BoxCorner& c = corners[i];
      const char* texture = p->mode == 1 ? kOutwardMode1Texture[i] : c.texture;
      float u = texture[0] == 'A' ? p->textureA : p->textureB;
      float v = texture[1] == 'A' ? p->textureA : p->textureB;
      Vector3 position = {Signed(c.signs[0], p->halfX), Signed(c.signs[1], p->halfY), Signed(c.signs[2], p->halfZ)};
      PutVertex(this, i, position, p->color, u, v, normals[i / 4], p->specular);
    }
  }
  Unlock(1);
  return RESULT_OK;
}

// The origin is stored three times because a vertex holds a single colour and each line has its
// own.
HRESULT C3DObjectPrivate::CreateAxes(AxesParameters* p) {
  if (StartShape(this, 1, 6, 6) < 0) return RESULT_FAIL;
  FillIndices();
  const Vector3 none = {0, 0, 0};
  const float l = p->length;
  PutVertex(this, 0, none, p->colorX, 0, 0, none, 0);
  PutVertex(this, 1, {l, 0, 0}, p->colorX, 0, 0, none, 0);
  PutVertex(this, 2, none, p->colorY, 0, 0, none, 0);
  PutVertex(this, 3, {0, l, 0}, p->colorY, 0, 0, none, 0);
  PutVertex(this, 4, none, p->colorZ, 0, 0, none, 0);
  PutVertex(this, 5, {0, 0, l}, p->colorZ, 0, 0, none, 0);
  SetGroup(0, 0, 6, 0, 6, 3, PRIMITIVE_LINE_LIST, -1, -1);
  Unlock(1);
  return RESULT_OK;
}

// A fan from the tip to the far rim, with z measured from the near distance: near 1 and far 100
// put the tip at z = -1 and the rim at z = 99.
HRESULT C3DObjectPrivate::CreateViewPyramid(ViewPyramidParameters* p) {
  const UINT s = p->sides;
  if (s == 0) return RESULT_FAIL;
  uint64_t count = uint64_t(s) + 2;
  if (StartShape(this, 1, count, count) < 0) return RESULT_FAIL;
  FillIndices();
  const Vector3 none = {0, 0, 0};
  const float depth = p->farDistance - p->nearDistance;
  PutVertex(this, 0, {0, 0, -p->nearDistance}, p->tipColor, 0, 0, none, 0);
  if (s == 4) {
    // Four sides frame the screen: the rim follows the virtual screen's aspect.
    static const double kCorners[5] = {2.356194496154785, 3.9269909858703613, 5.4977874755859375,
                                       7.0685834884643555, 8.63938045501709};
    const float h = std::tan(p->angle) * p->farDistance;
    // Without world data, or with a virtual height of 0, the aspect falls back to 1 instead of
    // dividing by zero.
    const float aspect = m_pWorldData && m_pWorldData->virtualHeight
                             ? float(m_pWorldData->virtualWidth) / float(m_pWorldData->virtualHeight)
                             : 1.0f;
    // The angles lie a quarter turn apart, so the fifth vertex returns to the first corner and
    // closes the fan.
    for (UINT k = 1; k <= 5; ++k) {
      double a = kCorners[k - 1];
      PutVertex(this, k, {h * float(std::cos(a)), aspect * h * float(std::sin(a)), depth}, p->rimColor, 0, 0, none,
                0);
    }
  } else {
    const float rho = p->angle * p->farDistance * 0.5f;
    float theta = 0;
    for (UINT k = 1; k <= s + 1; ++k) {
      theta += kTwoPi / float(s);
      float b = theta + kHalfPi;
      PutVertex(this, k, {rho * std::cos(b), rho * std::sin(b), depth}, p->rimColor, 0, 0, none, 0);
    }
  }
  SetGroup(0, 0, INT(count), 0, INT(count), INT(s), PRIMITIVE_TRIANGLE_FAN, -1, -1);
  Unlock(1);
  return RESULT_OK;
}

// A strip of top and bottom pairs without end caps. Segments count pairs, not sides: five stand at
// 0, 90, 180, 270 and 360 degrees and make four sides. The minimum of three makes two sides lying
// flat against each other.
HRESULT C3DObjectPrivate::CreateTube(TubeParameters* p) {
  p->forcedOne = 1;
  const UINT s = AtLeastThree(p->segments);
  p->segments = s;
  uint64_t count = 2 * uint64_t(s);
  if (StartShape(this, 1, count, count) < 0) return RESULT_FAIL;
  FillIndices();
  const float rt = p->topDiameter * 0.5f, rb = p->bottomDiameter * 0.5f, h = p->height * 0.5f;
  // Every vertex gets this one normal. The normal flags are not cleared in this generator, so if
  // one is still set at Unlock, computed normals can take its place.
  const Vector3 normal = {0, 1, 0};
  for (UINT i = 0; i < s; ++i) {
    // Computed afresh for every pair, so that the last pair closes the tube at a full turn.
    float alpha = float(i) * kTwoPi / float(s - 1);
    float sa = std::sin(alpha), ca = std::cos(alpha);
    Vector3 top = {0, 0, 0}, bottom = {0, 0, 0};
    if (p->axis == 0 || p->axis == 1) {
      top = {rt * sa, h, rt * ca};
      bottom = {rb * sa, -h, rb * ca};
    } else if (p->axis == 2) {
      top = {rt * ca, rt * sa, h};
      bottom = {rb * ca, rb * sa, -h};
    }
    float topU = 0, topV = 0, bottomU = 0, bottomV = 0;
    if (p->textureMode == 0) {
      // u runs from uScale at the first pair down to 0 at the last, where the tube closes.
      topU = bottomU = (1.0f - float(i) / float(s - 1)) * p->uScale;
      bottomV = p->vScale;
    } else if (p->textureMode == 1) {
      topU = 1;
    }
    PutVertex(this, 2 * i, top, p->color, topU, topV, normal, p->specular);
    PutVertex(this, 2 * i + 1, bottom, p->color, bottomU, bottomV, normal, p->specular);
  }
  // A strip has two triangles fewer than vertices: 2s - 2, which is two for each of the s - 1
  // sides.
  SetGroup(0, 0, INT(count), 0, INT(count), INT(count - 2), PRIMITIVE_TRIANGLE_STRIP,
           ForcedCullMode(m_renderOptions, 0), -1);
  Unlock(1);
  return RESULT_OK;
}

HRESULT C3DObjectPrivate::CreateRingDisc(RingDiscParameters* p) {
  const UINT n = p->segments, m = p->rings;
  if (n == 0 || m == 0 || n > INT32_MAX || m > INT32_MAX) return RESULT_FAIL;
  uint64_t vertices = uint64_t(n) * (uint64_t(m) + 1) + 1;
  // The innermost ring needs n triangles to the centre and each further ring 2n: eight segments
  // and three rings give 8 * 5 = 40.
  uint64_t triangles = uint64_t(n) * (2 * uint64_t(m) - 1);
  if (StartShape(this, 1, vertices, 3 * triangles) < 0) return RESULT_FAIL;

  // Rings count from 1, after the centre vertex. They have no repeated seam vertex; j = n wraps to
  // the start instead, so with n = 8 both at(2, 0) and at(2, 8) are 9.
  auto at = [n](UINT k, UINT j) { return 1 + (k - 1) * n + (j == n ? 0 : j); };
  const Vector3 normal = AxisNormal(p->axis);
  const float diameter = p->diameter;
  PutVertex(this, 0, {0, 0, 0}, p->color, 0.5f, 0.5f, normal, p->specular);
  float d = diameter / float(m);
  float power = 1;
  for (UINT k = 1; k <= m; ++k) {
    if (k > 1) {
      // Each ring covers the share given by ratio of what is left to the full diameter. Diameter
      // 8, four rings and ratio 0.5 give 2, 5, 6.5 and 7.25; power falls to 0.125, so the last
      // ring sinks by 0.875 of the depth.
      d += (diameter - d) * p->ratio;
      power *= p->ratio;
    }
    // The outer rings sink by the depth offset against the plane's normal, for every plane.
    const float z = p->depth - p->depth * power;
    // The texture radius follows the ring's share of the diameter, so uneven ring spacing does not
    // stretch the image. A zero diameter maps every ring to the texture's centre.
    const float q = diameter != 0 ? d / diameter : 0;
    const float half = d * 0.5f;
    float theta = 0;
    for (UINT j = 0; j < n; ++j) {
      theta += kTwoPi / float(n);
      float st = std::sin(theta), ct = std::cos(theta);
      Vector3 position = {0, 0, 0};
      if (p->axis == PRIMITIVE_AXIS_XY)
        position = {half * st, half * ct, z};
      else if (p->axis == PRIMITIVE_AXIS_YZ)
        position = {-z, half * ct, half * st};
      else if (p->axis == PRIMITIVE_AXIS_XZ)
        position = {half * st, -z, half * ct};
      PutVertex(this, at(k, j), position, p->color, q * 0.5f * std::cos(theta - kHalfPi) + 0.5f,
                q * 0.5f * std::sin(theta - kHalfPi) + 0.5f, normal, p->specular);
    }
  }
  UINT position = 0;
  for (UINT j = 0; j < n; ++j) PutTriangle(this, &position, 0, at(1, j), at(1, j + 1));
  for (UINT k = 2; k <= m; ++k) {
    for (UINT j = 0; j < n; ++j) {
      // Two triangles fill each quad between ring k - 1 and ring k, sharing the edge from at(k -
      // 1, j) to at(k, j + 1).
      PutTriangle(this, &position, at(k - 1, j), at(k, j), at(k, j + 1));
      PutTriangle(this, &position, at(k - 1, j + 1), at(k - 1, j), at(k, j + 1));
    }
  }
  SetGroup(0, 0, INT(vertices), 0, INT(3 * triangles), INT(triangles), PRIMITIVE_TRIANGLE_LIST,
           ForcedCullMode(m_renderOptions, 0), -1);
  Unlock(1);
  return RESULT_OK;
}
