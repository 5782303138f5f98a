// One frame of 400 textured, blended screen quads at 1024 x 768: drawn through the OpenGL renderer
// (one interface mesh per quad, object colour and recorded states as the interface makes them),
// and the same quads in plain immediate-mode GL with the same states. Each is timed stand-alone
// first (see StandAlone.h); the paired Ratio benchmark then draws a frame of each in turn and
// reports renderer / plain; the last one prints the stand-alone ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../../tests/Orvane3D_GL/GlWorld.h"
#include "../StandAlone.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

constexpr WORD kWidth = 1024;
constexpr WORD kHeight = 768;
constexpr int kColumns = 20;
constexpr int kRows = 20;
constexpr float kSide = 40.0f;
// Interface meshes: screen kind, 16-bit indices, object colour; lights, alpha, material, recorded
// states, stage-0 texture and object colour as render options.
constexpr DWORD kKindFlags = 0x28010;
constexpr DWORD kRenderOptions = 0x20C29;

struct Scene {
  std::unique_ptr<GlWorld> world;
  C3DTexture* texture = nullptr;
  std::vector<C3DObject*> quads;
  bool ready = false;
};

Scene& TheScene() {
  static Scene scene;
  if (scene.world) return scene;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  scene.world.reset(new GlWorld(kWidth, kHeight));
  if (!scene.world->renderer) return scene;
  C3DEngineGL* r = scene.world->renderer;
  std::vector<BYTE> pixels;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      pixels.push_back(BYTE(x * 4));
      pixels.push_back(BYTE(y * 4));
      pixels.push_back(0x80);
      pixels.push_back(BYTE(((x ^ y) & 8) ? 0xFF : 0x80));
    }
  scene.texture = r->CreateTexture(0x8, 0x40);
  if (!scene.texture || scene.texture->Create(64, 64, 32, pixels.data(), nullptr) < 0) return scene;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      float x = 12.0f + column * 50.0f;
      float y = 8.0f + row * 38.0f;
      C3DObject* quad = MakeScreenQuad(r, kKindFlags, kRenderOptions, {x, y, x + kSide, y + kSide}, 0xFFFFFFFF, 1);
      if (!quad) return scene;
      quad->SetTexture(scene.texture, 0, 0);
      quad->SetColor(0xC0FFFFFF);
      scene.quads.push_back(quad);
    }
  scene.ready = true;
  return scene;
}

void RendererFrame(Scene& s) {
  C3DEngineGL* r = s.world->renderer;
  r->BeginScene();
  for (C3DObject* quad : s.quads) quad->Render();
  glFinish();
}

void PlainFrame(Scene& s) {
  const WorldData* wd = s.world->data;
  glClearColor(0.6f, 0.6f, 0.6f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(wd->screenProjection);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glEnable(GL_ALPHA_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<C3DTextureGL*>(s.texture)->GetTextureName());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      float x = 12.0f + column * 50.0f;
      float y = 8.0f + row * 38.0f;
      glBegin(GL_TRIANGLE_STRIP);
      glTexCoord2f(0, 1);
      glVertex3f(x, y, 0);
      glTexCoord2f(1, 1);
      glVertex3f(x + kSide, y, 0);
      glTexCoord2f(0, 0);
      glVertex3f(x, y + kSide, 0);
      glTexCoord2f(1, 0);
      glVertex3f(x + kSide, y + kSide, 0);
      glEnd();
    }
  glFinish();
}

bool Ready(benchmark::State& state, Scene& s) {
  if (s.ready) return true;
  state.SkipWithError("no OpenGL renderer on this display");
  return false;
}

standalone::Cost g_rendererAlone, g_plainAlone;

void BM_RendererQuads(benchmark::State& state) {
  Scene& s = TheScene();
  if (!Ready(state, s)) return;
  standalone::Run(state, [&s] { RendererFrame(s); }, &g_rendererAlone);
  state.counters["quads"] = double(s.quads.size());
}
BENCHMARK(BM_RendererQuads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainGlQuads(benchmark::State& state) {
  Scene& s = TheScene();
  if (!Ready(state, s)) return;
  standalone::Run(state, [&s] { PlainFrame(s); }, &g_plainAlone);
}
BENCHMARK(BM_PlainGlQuads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RendererOverPlainRatio(benchmark::State& state) {
  Scene& s = TheScene();
  if (!Ready(state, s)) return;
  using Clock = std::chrono::steady_clock;
  // The driver builds its programs for each combination of states on first use: both frames are
  // drawn a few times first, so that the ratio does not depend on what ran before it.
  for (int i = 0; i < 20; ++i) {
    RendererFrame(s);
    PlainFrame(s);
  }
  double renderer = 0.0;
  double plain = 0.0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    RendererFrame(s);
    Clock::time_point middle = Clock::now();
    PlainFrame(s);
    Clock::time_point end = Clock::now();
    renderer += std::chrono::duration<double>(middle - start).count();
    plain += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["renderer_ms"] = benchmark::Counter(renderer * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["plain_ms"] = benchmark::Counter(plain * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = plain > 0.0 ? renderer / plain : 0.0;
}
BENCHMARK(BM_RendererOverPlainRatio)->Unit(benchmark::kMillisecond);

void BM_RendererOverPlainStandAloneRatio(benchmark::State& state) {
  standalone::Ratio(state, "renderer", g_rendererAlone, g_plainAlone);
}
BENCHMARK(BM_RendererOverPlainStandAloneRatio)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
