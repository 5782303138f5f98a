// Building a terrain patch beside a baseline that writes the same mesh from ready heights and
// rebuilds its flat normals: what the generation itself adds should stay a constant share as the
// patch grows, since everything but the normals is linear in the vertex count.
#include <benchmark/benchmark.h>

#include "C3DObjectPrimitives.h"
#include "C3DObjectPrivate.h"
#include "TestWorld.h"

namespace {

TestWorld& World() {
  static TestWorld world;
  return world;
}

C3DObject* NewMesh() { return World().renderer->CreateObject(kObjectVertexLit, 0); }

void TerrainBuild(benchmark::State& state) {
  C3DObject* mesh = NewMesh();
  TerrainParameters p = {100, INT(state.range(0)), 0, 10, 1, 0, 0, 1, 1};
  for (auto _ : state) benchmark::DoNotOptimize(mesh->CreatePrimitive(PRIMITIVE_TERRAIN, &p));
  state.SetItemsProcessed(state.iterations() * (state.range(0) + 1) * (state.range(0) + 1));
  World().renderer->DeleteObject(mesh);
}

void PlainGridWithFlatNormals(benchmark::State& state) {
  C3DObject* mesh = NewMesh();
  const UINT n = UINT(state.range(0)), c = n + 1;
  for (auto _ : state) {
    mesh->Create(1, c * c, 6 * n * n);
    mesh->Lock();
    UINT at = 0;
    for (UINT a = 1; a <= n; ++a) {
      for (UINT k = 0; k < n; ++k) {
        const UINT v[6] = {a - 1 + c * (k + 1), a + c * k, a - 1 + c * k, a + c * (k + 1), a + c * k, a - 1 + c * (k + 1)};
        for (UINT value : v) mesh->SetIndex(at++, value);
      }
    }
    for (UINT a = 0; a < c; ++a)
      for (UINT b = 0; b < c; ++b) mesh->SetVertex(a + c * b, float(a), float((a * b) % 7), float(b), 0, 0, 0, 0, 0, 0, 0);
    mesh->SetGroup(0, 0, INT(c * c), 0, INT(6 * n * n), INT(2 * n * n), PRIMITIVE_TRIANGLE_LIST, 1, 0);
    mesh->Unlock(1);
    mesh->Lock();
    mesh->ComputeFlatNormals();
    mesh->Unlock(0);
  }
  state.SetItemsProcessed(state.iterations() * c * c);
  World().renderer->DeleteObject(mesh);
}

}  // namespace

BENCHMARK(TerrainBuild)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(PlainGridWithFlatNormals)->Arg(32)->Arg(128)->Arg(256);

BENCHMARK_MAIN();
