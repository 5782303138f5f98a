// Loading a 20,000-triangle .3dx mesh (a 100 x 100 grid with every vertex section) from memory,
// beside a plain memcpy of the same bytes; the load reports its time as a ratio to the copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "C3DObjectRaw.h"
#include "C3DObjectRawBuffer.h"
#include "WorldData.h"

namespace {

constexpr UINT kCells = 100;
constexpr DWORD kSections = k3dxVertexSections | k3dxMaterial | k3dxGroupName | k3dxTextureName |
                            k3dxTextureFlags | k3dxTextureFormat;

// Builds the grid in memory and writes it out as .3dx bytes, so that both benchmarks work on the
// same image without touching the disk.
std::vector<BYTE> GridImage(WorldData* world) {
  C3DObjectRaw raw(world);
  // 100 cells need 101 vertices a side: 10,201 vertices, and 60,000 indices at two triangles per
  // cell.
  const UINT side = kCells + 1;
  const UINT vertices = side * side, indices = kCells * kCells * 6;
  raw.Create(1, vertices, indices);
  C3DObjectRawData* d = raw.GetData();
  for (UINT y = 0; y < side; ++y) {
    for (UINT x = 0; x < side; ++x) {
      UINT i = y * side + x;
      d->positions[3 * i] = float(x);
      d->positions[3 * i + 1] = float(y);
      d->normals[3 * i + 2] = 1.0f;
      d->colors[i] = 0xFFFFFFFF;
      d->texCoords[2 * i] = float(x) / kCells;
      d->texCoords[2 * i + 1] = float(y) / kCells;
    }
  }
  UINT k = 0;
  for (UINT y = 0; y < kCells; ++y) {
    for (UINT x = 0; x < kCells; ++x) {
      // a and b are neighbours in one row, c and e lie right above them in the next. The first
      // cell has 0, 1, 101 and 102, giving triangles 0, 1, 101 and 1, 102, 101, both wound the
      // same way.
      UINT a = y * side + x, b = a + 1, c = a + side, e = c + 1;
      const UINT corners[6] = {a, b, c, b, e, c};
      for (UINT corner : corners) d->indices[k++] = corner;
    }
  }
  // A single group spans the whole grid, with 10,201 vertices, 60,000 indices and 20,000
  // triangles.
  d->groups[0] = {0, 0, 0, INT(vertices), 0, INT(indices), INT(indices / 3), 1, 1};
  d->indexWidth = 1;
  std::strcpy(d->textureNames[0], "grid.png");
  C3DObjectRawBuffer buffer;
  raw.Write3dx(&buffer, kSections);
  // The bytes are copied out because buffer ends with this function.
  return std::vector<BYTE>(buffer.Bytes(), buffer.Bytes() + buffer.Size());
}


void BM_MemcpyGridBytes(benchmark::State& state) {
  std::unique_ptr<WorldData> world(new WorldData());
  std::vector<BYTE> image = GridImage(world.get());
  std::vector<BYTE> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy as dead
    // work.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_MemcpyGridBytes)->Unit(benchmark::kMicrosecond);

// Last, so that its ratio closes the report.
void BM_LoadGrid3dx(benchmark::State& state) {
  std::unique_ptr<WorldData> world(new WorldData());
  std::vector<BYTE> image = GridImage(world.get());
  C3DObjectRaw raw(world.get());
  // The benchmark's own timing cannot be read back here, so a separate clock spans the loop to
  // provide the load side of the ratio.
  auto loadStart = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // One object takes every load, so from the second round on it already holds a mesh when the
    // load begins.
    if (raw.LoadFromAddress(image.data(), DWORD(image.size()), u"grid.3dx") < 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(raw.GetData());
  }
  double loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
  // The copy of the same bytes, timed over as many rounds, as the baseline of the ratio.
  std::vector<BYTE> copy(image.size());
  auto start = std::chrono::steady_clock::now();
  // Equal round counts let the totals be divided directly: 0.5 s of loads against 0.1 s of copies
  // over 1000 rounds reports copy_us 100 and load_to_copy 5.
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  double copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
  state.counters["bytes"] = double(image.size());
  state.counters["copy_us"] = copySeconds * 1e6 / double(state.iterations());
  state.counters["load_to_copy"] = copySeconds > 0 ? loadSeconds / copySeconds : 0.0;
}
BENCHMARK(BM_LoadGrid3dx)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
