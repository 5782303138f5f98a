// The generated terrain of C3DObjectPrivate::CreatePrimitive (type 8): a square patch of random
// hills whose opposite borders match in height and normal, so that patches can be laid side by
// side.
#include <new>

#include "C3DObjectPrimitives.h"
#include "C3DObjectPrivate.h"
#include "C3DObjectRaw.h"
#include "CRandom.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"

namespace {

// The largest side whose (n + 1)^2 vertices and 6 n^2 indices fit a group record.
constexpr INT kLargestTerrainSide = 18918;

// The raw model the patch is built in lives only for the call.
struct RawModel {
  explicit RawModel(WorldData* worldData) : raw(new (std::nothrow) C3DObjectRaw(worldData)) {}
  ~RawModel() {
    if (raw) raw->Release();
    delete raw;
  }
  C3DObjectRaw* raw;
};

// The heights of the (n + 1) x (n + 1) grid, read and written in the raw model's positions;
// vertex (a, b) is a + (n + 1) b.
class HeightField {
 public:
  HeightField(float* positions, INT n) : m_positions(positions), m_n(n) {}

  float& At(INT a, INT b) { return m_positions[3 * size_t(a + (m_n + 1) * b) + 1]; }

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
  float* m_positions;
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
  RawModel model(m_pWorldData);
  if (!model.raw || model.raw->Create(1, vertices, indices) < 0) return RESULT_FAIL;
  C3DObjectRawData* d = model.raw->GetData();
  HeightField field(d->positions, n);
  auto vertex = [c](INT a, INT b) { return UINT(a) + c * UINT(b); };

  const float cell = p->size / float(n);
  const float half = float(n) * cell * 0.5f;
  for (INT a = 0; a <= n; ++a) {
    for (INT b = 0; b <= n; ++b) {
      const UINT t = vertex(a, b);
      d->positions[3 * size_t(t)] = float(a) * cell - half;
      d->positions[3 * size_t(t) + 2] = float(b) * cell - half;
      field.At(a, b) = double(CRandom::Next(m_pWorldData)) * (1.0 / 4294967296.0) >= 0.55 ? 100.0f : 0.0f;
      d->texCoords[2 * size_t(t)] = a == 0 ? 0.0f : float(a) / float(n) * p->uScale;
      d->texCoords[2 * size_t(t) + 1] = b == 0 ? p->vScale : (1.0f - float(b) / float(n)) * p->vScale;
      d->colors[t] = 0xFFFFFFFF;
      d->speculars[t] = 0xFFFFFFFF;
    }
  }
  field.SmoothPass();
  field.SmoothPass();
  for (INT a = 0; a <= n; ++a)
    for (INT b = 0; b <= n; ++b)
      field.At(a, b) = p->lowHeight + (p->highHeight - p->lowHeight) * (1.0f - 0.02f * field.At(a, b));
  UINT at = 0;
  for (INT a = 1; a <= n; ++a) {
    for (INT k = 0; k < n; ++k) {
      const UINT triangle[6] = {vertex(a - 1, k + 1), vertex(a, k), vertex(a - 1, k),
                                vertex(a, k + 1),     vertex(a, k), vertex(a - 1, k + 1)};
      for (UINT value : triangle) d->indices[at++] = value;
    }
  }
  if ((p->keepBorder & 0xFF) == 0) {
    for (INT k = 0; k <= n; ++k) field.At(k, 0) = field.At(k, n) = field.At(0, k) = field.At(n, k) = 0;
  }
  // The record's material stays the default one: white diffuse and ambient, power 20.
  d->groups[0] = {0, 0, 0, INT(vertices), 0, INT(indices), 2 * n * n, PRIMITIVE_TRIANGLE_LIST, 1};
  if (LoadFromRaw(model.raw, nullptr, nullptr, nullptr) < 0) return RESULT_FAIL;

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
