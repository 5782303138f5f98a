// One frame of 2,000 particles through CParticulesBase on the test renderer (the list walk, the
// fade curves and the shared mesh set up per sprite), beside the baseline of a plain loop that
// advances the same lives and alphas in an array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../Paired.h"
#include "CParticulesBase.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "TestWorld.h"

namespace {

constexpr int kParticles = 2000;

// The particle textures are not loaded: sprites draw their quads bare.
class BenchParticles : public CParticulesBase {
 public:
  using CParticulesBase::CParticulesBase;

 protected:
  DWORD GetTextureSourceKind() override { return 0; }
};

struct ParticleFrame {
  ParticleFrame() : particles(world.data) {
    world.data->frameFactor = 1.0;
    ParticleCell cells[kParticleQuads];
    for (UINT i = 0; i < kParticleQuads; ++i) cells[i] = ParticleCell{16.0f + float(i), INT(i % 5)};
    // Without textures Create stops after the mesh: the sprites still draw from it.
    particles.SetKindMask(0);
    particles.Create(cells, 0);
    particles.SetKindMask(0xFFFFFFFF);
    for (int i = 0; i < kParticles; ++i) {
      const float at[3] = {float(i % 1024), float(i % 768), 0.0f};
      if (i % 2)
        particles.AddParticleKind4(at, 2, UINT(i % 20), DWORD(i % 4), 2.0f, true, 0xFFFFFFFF, nullptr);
      else
        particles.AddParticleKind2(at, 1, UINT(i % 20), DWORD(i % 4), 1e9f, 0xFFFFFFFF, nullptr);
    }
    ok = world.loadResult >= 0 && particles.GetMesh() && particles.GetCount() == UINT(kParticles);
  }
  ~ParticleFrame() { particles.Unload(); }

  TestWorld world;
  BenchParticles particles;
  bool ok = false;
};

void BM_ParticlesUpdate(benchmark::State& state) {
  ParticleFrame frame;
  if (!frame.ok) {
    state.SkipWithError("particles could not be set up");
    return;
  }
  for (auto _ : state) frame.particles.Update();
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticlesUpdate);

void BM_ParticlesUpdateAndDraw(benchmark::State& state) {
  ParticleFrame frame;
  if (!frame.ok) {
    state.SkipWithError("particles could not be set up");
    return;
  }
  for (auto _ : state) {
    frame.particles.Update();
    frame.particles.Render();
    // The test renderer keeps a line per draw; a frame's lines go with the frame.
    state.PauseTiming();
    frame.world.renderer->ClearCalls();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticlesUpdateAndDraw);

// The baseline: the same lives, angles and alphas advanced in a flat array.
class PlainLoop {
 public:
  PlainLoop() : items_(kParticles) {
    for (int i = 0; i < kParticles; ++i) {
      items_[size_t(i)] = Plain{1.0f, i % 2 ? 2.0f : 1e9f, 0.5f, 0.0f, 0.0f, DWORD(i % 4)};
    }
  }
  void Update() {
    const float dt = 0.033333335f;
    for (Plain& p : items_) {
      p.left -= dt;
      if (p.left < 0.0f) p.left = p.total;
      const float t = (p.total - p.left) / p.total;
      p.angle = p.start + t * p.total * 3.14159265f;
      p.alpha = ParticleFade(p.mode, t, p.alpha);
    }
    benchmark::DoNotOptimize(items_.data());
  }

 private:
  struct Plain {
    float left, total, start, angle, alpha;
    DWORD mode;
  };
  std::vector<Plain> items_;
};

void BM_PlainLoopUpdate(benchmark::State& state) {
  PlainLoop plain;
  for (auto _ : state) plain.Update();
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainLoopUpdate);

// Both in turn, on the thread's processor clock (Paired.h): "ratio" is the median over the rounds
// of the particles' update time over the plain loop's.
void BM_ParticlesUpdateOverPlainLoop(benchmark::State& state) {
  ParticleFrame frame;
  if (!frame.ok) {
    state.SkipWithError("particles could not be set up");
    return;
  }
  PlainLoop plain;
  paired::Run(state, "particles", [&] { frame.particles.Update(); }, [&] { plain.Update(); });
}
BENCHMARK(BM_ParticlesUpdateOverPlainLoop)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
