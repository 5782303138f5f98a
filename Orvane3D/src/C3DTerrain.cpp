// The generated terrain of C3DObjectPrivate::CreatePrimitive (type 8): a square patch of random
// hills whose opposite borders match in height and normal, so that patches can be laid side by
// side.
#include <cstdint>

#include "C3DObjectPrimitives.h"
#include "C3DObjectPrivate.h"
#include "CRandom.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"

namespace {

constexpr DWORD kRenderCullNone = 0x40;
constexpr DWORD kRenderCullCounterClockwise = 0x80;
constexpr DWORD kRenderCullClockwise = 0x100;

// The largest side whose (n + 1)^2 vertices and 6 n^2 indices fit a group record.
constexpr INT kLargestTerrainSide = 18918;

// Heights of the (n + 1) x (n + 1) grid; vertex (a, b) is a + (n + 1) b.
class HeightField {
 public:
  HeightField(float* heights, INT n) : m_heights(heights), m_n(n) {}

  float& At(INT a, INT b) { return m_heights[a + (m_n + 1) * b]; }

  // The field wraps round: one step before the first row or column is the last, one step past the
  // last is the first.
  float Wrapped(INT a, INT b) {
    if (a < 0) a = m_n;
    if (a > m_n) a = 0;
    if (b < 0) b = m_n;
    if (b > m_n) b = 0;
    return At(a, b);
  }

  // Heights are read as they stand, so values replaced earlier in the pass take part, and the
  // factor 0.1 over nine values lowers the land with each pass.
  void SmoothPass() {
    for (INT a = 0; a <= m_n; ++a) {
      for (INT b = 0; b <= m_n; ++b) {
        float sum = 0;
        for (INT da = -1; da <= 1; ++da)
          for (INT db = -1; db <= 1; ++db) sum += Wrapped(a + da, b + db);
        float s = 0.1f * sum;
        At(a, b) = s;
        if (b == m_n) At(a, 0) = s;
        if (a == m_n) At(0, b) = s;
        if (a == m_n && b == m_n) At(0, 0) = At(m_n, 0) = At(0, m_n) = s;
      }
    }
  }

 private:
  float* m_heights;
  INT m_n;
};

Vector3 Sum(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

HRESULT C3DObjectPrivate::CreateTerrain(TerrainParameters* p) {
  const INT n = p->cells;
  if (n < 1 || n > kLargestTerrainSide) return RESULT_FAIL;
  const UINT c = UINT(n) + 1;
  const UINT vertices = c * c;
  const UINT indices = 6 * UINT(n) * UINT(n);
  auto* heights = static_cast<float*>(ENGINE_ALLOC(size_t(vertices) * sizeof(float)));
  if (!heights) return RESULT_FAIL;
  HeightField field(heights, n);

  for (INT a = 0; a <= n; ++a)
    for (INT b = 0; b <= n; ++b)
      field.At(a, b) = double(CRandom::Next(m_pWorldData)) * (1.0 / 4294967296.0) >= 0.55 ? 100.0f : 0.0f;
  field.SmoothPass();
  field.SmoothPass();
  for (UINT t = 0; t < vertices; ++t)
    heights[t] = p->lowHeight + (p->highHeight - p->lowHeight) * (1.0f - 0.02f * heights[t]);
  if ((p->keepBorder & 0xFF) == 0) {
    for (INT k = 0; k <= n; ++k) field.At(k, 0) = field.At(k, n) = field.At(0, k) = field.At(n, k) = 0;
  }

  // The patch is loaded as a raw model would be: its one group keeps cull mode 1 unless the render
  // options force another.
  if (Create(1, vertices, indices) < 0) {
    ENGINE_FREE(heights);
    return RESULT_FAIL;
  }
  Lock();
  auto vertex = [c](INT a, INT b) { return UINT(a) + c * UINT(b); };
  UINT at = 0;
  for (INT a = 1; a <= n; ++a) {
    for (INT k = 0; k < n; ++k) {
      const UINT triangle[6] = {vertex(a - 1, k + 1), vertex(a, k), vertex(a - 1, k),
                                vertex(a, k + 1),     vertex(a, k), vertex(a - 1, k + 1)};
      for (UINT value : triangle) SetIndex(at++, value);
    }
  }
  const float cell = p->size / float(n);
  const float half = float(n) * cell * 0.5f;
  for (INT a = 0; a <= n; ++a) {
    for (INT b = 0; b <= n; ++b) {
      float u = a == 0 ? 0.0f : float(a) / float(n) * p->uScale;
      float v = b == 0 ? p->vScale : (1.0f - float(b) / float(n)) * p->vScale;
      SetVertex(vertex(a, b), float(a) * cell - half, field.At(a, b), float(b) * cell - half, 0xFFFFFFFF, u, v, 0, 0,
                0, 0xFFFFFFFF);
    }
  }
  ENGINE_FREE(heights);
  INT cull = 1;
  if (m_renderOptions & kRenderCullNone)
    cull = 0;
  else if (m_renderOptions & kRenderCullCounterClockwise)
    cull = 1;
  else if (m_renderOptions & kRenderCullClockwise)
    cull = 2;
  SetGroup(0, 0, INT(vertices), 0, INT(indices), 2 * n * n, PRIMITIVE_TRIANGLE_LIST, cull, 0);
  Unlock(1);

  Lock();
  ComputeFlatNormals();
  const C3DMath* math = WorldMath(m_pWorldData);
  auto normal = [this](UINT i) {
    Vector3 v;
    GetNormal(&v, i);
    return v;
  };
  auto setNormal = [this](UINT i, const Vector3& v) { SetNormal(i, v.x, v.y, v.z); };
  // Opposite borders take the mean of their two normals, so that neighbouring patches shade alike.
  for (int pass = 0; pass < 2; ++pass) {
    for (INT k = 0; k <= n; ++k) {
      UINT first = pass == 0 ? vertex(k, 0) : vertex(0, k);
      UINT second = pass == 0 ? vertex(k, n) : vertex(n, k);
      Vector3 mean = Sum(normal(first), normal(second));
      mean = {mean.x * 0.5f, mean.y * 0.5f, mean.z * 0.5f};
      math->Normalize(&mean, &mean);
      setNormal(first, mean);
      setNormal(second, mean);
    }
  }
  const UINT corners[4] = {vertex(0, 0), vertex(n, 0), vertex(0, n), vertex(n, n)};
  Vector3 corner = {0, 0, 0};
  for (UINT i : corners) corner = Sum(corner, normal(i));
  math->Normalize(&corner, &corner);
  for (UINT i : corners) setNormal(i, corner);
  Unlock(0);
  return RESULT_OK;
}
