// Frames through the Direct3D 8 renderer beside the same frames made with plain OpenGL calls in the
// same run: clear and present at 1024 x 768, and 400 textured, blended screen quads drawn as the
// game's screen meshes. The quads are timed stand-alone first (a run of renderer frames, then one
// of plain frames, see StandAlone.h); the paired benchmarks then time one frame of each in turn
// and report milliseconds per frame, the renderer's CPU time per quad and the ratio; the last one
// prints the stand-alone ratio.
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "../StandAlone.h"
#include "C3DEngineDX81.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "CWorld.h"
#include "ModuleRegistry.h"
#include "WorldData.h"
#include "win32/Win32Sdl.h"

namespace {

// The window size also sets the ortho matrix and viewport of the plain frames and, less kTexels,
// the wrap of QuadX and QuadY. Changing it here keeps both sides of the comparison alike.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 400;
constexpr int kTexels = 64;
// Its bytes 33, 66 and 99 are 0.2, 0.4 and 0.6 of 255, the floats GLClear passes to glClearColor,
// so the two must change together.
constexpr DWORD kClearColour = 0xFF336699;
// The options and kind flags of the game's screen meshes, and the format word of its textures.
constexpr DWORD kScreenOptions = 0x20C29;
constexpr DWORD kScreenKind = 0x28010;
constexpr DWORD kTextureFormat = 82;

using Clock = std::chrono::steady_clock;

// Processor time of the whole process, so work done on helper threads counts too, while time spent
// asleep does not.
double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Wrapping at 1024 - 64 = 960 keeps the 64-unit quad inside the window: i = 30 gives 1110 % 960 =
// 150. QuadY does the same with 704.
float QuadX(int i) { return float((i * 37) % (kWidth - kTexels)); }
float QuadY(int i) { return float((i * 53) % (kHeight - kTexels)); }
// Distinct for i from 0 to 399, so the colour changes from draw to draw. i = 1 gives 0xFF010203;
// at i = 399 the product carries into the top byte, where the OR keeps alpha at 0xFF.
DWORD QuadColour(int i) { return 0xFF000000u | DWORD(i * 0x10203); }

// The renderer's world on one window, and a plain OpenGL context on another.
struct Setup {
  SDL_Window* worldWindow = nullptr;
  SDL_Window* glWindow = nullptr;
  SDL_GLContext gl = nullptr;
  HWND hwnd = nullptr;
  CWorld* world = nullptr;
  C3DEngine* engine = nullptr;
  C3DTexture* texture = nullptr;
  std::vector<C3DObject*> quads;
  GLuint glTexture = 0;
  std::vector<BYTE> image;
  bool ok = false;

  // Leaves ok false on an early return, and the benchmarks then skip. The pointers start null so
  // that the destructor can tell how far this got.
  Setup() {
    // With no X display SDL draws offscreen; the last argument 0 keeps a driver already chosen in
    // the environment.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    // Both windows in the pixel format of the game's windows (8-bit colours, 24-bit depth, 8-bit stencil).
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    worldWindow = SDL_CreateWindow("dx81", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    glWindow = SDL_CreateWindow("gl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!worldWindow || !glWindow) return;
    hwnd = Win32WrapSdlWindow(worldWindow);

    world = new CWorld();
    WorldData* wd = world->GetWorldData();
    ModuleRegistration* r = RegisterModule(MODULE_3D, wd);
    if (!r) return;
    // The registration is filled in before Load, after which Get3DEngine hands out the engine.
    r->descriptor = &g_RendererDescriptors[2];
    r->create = C3DEngineDX81::CreateModuleInstance;
    r->destroy = DestroyModuleInstance;
    if (ValidPlatform(2, 0, 0, 0, wd) < 0) return;
    if (world->Load(hwnd, kWidth, kHeight, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF) < 0) return;
    engine = world->Get3DEngine();
    wd->clearColor = kClearColour;

    // One 64 x 64 texture with alpha, shared by 400 screen quads of 64 x 64 units.
    image.resize(size_t(kTexels) * kTexels * 4);
    // Repeatable noise from bits 24 to 31 of the product: i = 1 gives 0x9E, i = 2 gives 0x3C.
    for (size_t i = 0; i < image.size(); ++i) image[i] = BYTE((i * 2654435761u) >> 24);
    // Overwrites the fourth byte of every texel with alpha 128, about one half, so blending has to
    // mix in what lies behind.
    for (size_t i = 3; i < image.size(); i += 4) image[i] = 128;
    texture = engine->CreateTexture(1, kTextureFormat);
    if (!texture || texture->Create(kTexels, kTexels, 32, image.data(), nullptr) < 0) return;
    for (int i = 0; i < kQuads; ++i) {
      C3DObject* m = engine->CreateObject(kScreenKind, kScreenOptions);
      if (!m || m->Create(1, 4, 4) < 0) return;
      m->Lock();
      // Bit 0 of v picks the right side and bit 1 the bottom: v = 3 lands at (63.5, 63.5) with
      // texture coordinates (1, 1). Direct3D 8 puts pixel centres on whole coordinates, hence the
      // half-unit shift, which the OpenGL corners do not need.
      for (UINT v = 0; v < 4; ++v)
        m->SetVertex(v, float(v & 1) * kTexels - 0.5f, float(v >> 1) * kTexels - 0.5f, 0.0f, 0xFFFFFFFF,
                     float(v & 1), float(v >> 1), 0, 0, 0, 0);
      m->FillIndices();
      // Four vertices and four indices for two triangles, the counts of a strip.
      m->SetGroup(0, 0, 4, 0, 4, 2, 0, 1, -1);
      m->Unlock(1);
      m->SetTextureAll(texture, 0);
      m->SetColor(QuadColour(i));
      Vector3 at = {QuadX(i), QuadY(i), 0.0f};
      m->SetTranslation(&at);
      quads.push_back(m);
    }

    gl = SDL_GL_CreateContext(glWindow);
    if (!gl) return;
    SDL_GL_MakeCurrent(glWindow, gl);
    // Acts on the current context, so it follows SDL_GL_MakeCurrent. With a swap interval the
    // plain frames could wait for the display and their time would measure its refresh.
    SDL_GL_SetSwapInterval(0);
    // Must be set before glewInit, which in turn needs a current context to load its entry points.
    glewExperimental = GL_TRUE;
    glewInit();
    glGenTextures(1, &glTexture);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexels, kTexels, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    // Only level 0 is uploaded; the default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ok = true;
  }

  // Tears down in reverse dependency: the quads let go of the shared texture before it is deleted,
  // the engine's objects go before the world unloads, and the window wrapper outlasts the world
  // loaded on it.
  ~Setup() {
    if (gl) {
      // Texture names belong to a context, so this one must be current for the delete to reach
      // glTexture.
      SDL_GL_MakeCurrent(glWindow, gl);
      if (glTexture) glDeleteTextures(1, &glTexture);
      SDL_GL_DeleteContext(gl);
    }
    if (engine) {
      for (C3DObject* m : quads) {
        m->ReleaseTextures(0);
        engine->DeleteObject(m);
      }
      if (texture) engine->DeleteTexture(texture, 1);
    }
    if (world) {
      world->Unload();
      delete world;
    }
    if (hwnd) Win32ReleaseWrappedWindow(hwnd);
  }

  void RendererClearPresent() {
    if (engine->BeginScene() >= 0) engine->EndScene();
  }

  void RendererQuads() {
    // A negative result means the scene did not open, so neither the draws nor EndScene follow.
    if (engine->BeginScene() < 0) return;
    for (C3DObject* m : quads) m->Render();
    engine->EndScene();
  }

  void GLClear() {
    // The renderer's frames run in between on another window, so the plain context is made current
    // again before any GL call.
    SDL_GL_MakeCurrent(glWindow, gl);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.2f, 0.4f, 0.6f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  void GLClearSwap() {
    GLClear();
    SDL_GL_SwapWindow(glWindow);
  }

  // The same quads with what a hand-written OpenGL renderer would do for each: its matrix, its
  // colour as the texture factor, its texture and its draw.
  void GLQuads() {
    GLClear();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top and bottom are swapped to make y grow downwards from the top left corner, one unit per
    // pixel, so QuadX and QuadY serve both sides.
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    // Colour and alpha both become texture times constant. The constant's alpha is 1, so the
    // texture's 128 / 255 alone decides the blend.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);
    static const GLfloat corners[8] = {0, 0, kTexels, 0, 0, kTexels, kTexels, kTexels};
    static const GLfloat uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    // Selected before the loop so that glLoadIdentity resets the quad's translation and leaves the
    // projection alone.
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < kQuads; ++i) {
      glLoadIdentity();
      glTranslatef(QuadX(i), QuadY(i), 0.0f);
      DWORD f = QuadColour(i);
      GLfloat factor[4] = {((f >> 16) & 255) / 255.0f, ((f >> 8) & 255) / 255.0f, (f & 255) / 255.0f, 1.0f};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
      glBindTexture(GL_TEXTURE_2D, glTexture);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    SDL_GL_SwapWindow(glWindow);
  }
};

// Built once, on the first call, and shared by the benchmarks; callers fetch it ahead of their
// timed loops.
Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// Times the two frames back to back within an iteration, so a drift in machine speed touches both.
// Pass quads as 0 when there is no per-quad figure to report.
template <typename Renderer, typename Plain>
void Compare(benchmark::State& state, int quads, Renderer renderer, Plain plain) {
  Setup& s = TheSetup();
  if (!s.ok) {
    state.SkipWithError("no OpenGL context or no renderer");
    return;
  }
  double rendererSeconds = 0, rendererCpu = 0, glSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    double c0 = ProcessSeconds();
    renderer(s);
    double c1 = ProcessSeconds();
    // Charges the renderer for its queued drawing, which would otherwise run into the plain
    // frame's time. The processor reading c1 is taken earlier and leaves this wait out.
    glFinish();
    auto t1 = Clock::now();
    plain(s);
    glFinish();
    auto t2 = Clock::now();
    rendererSeconds += std::chrono::duration<double>(t1 - t0).count();
    rendererCpu += c1 - c0;
    glSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = double(state.iterations());
  state.counters["dx81_ms"] = 1000.0 * rendererSeconds / n;
  state.counters["gl_ms"] = 1000.0 * glSeconds / n;
  state.counters["dx81_fps"] = n / rendererSeconds;
  state.counters["gl_fps"] = n / glSeconds;
  state.counters["ratio"] = rendererSeconds / glSeconds;
  // Example: 0.8 s of processor time over 100 frames of 400 quads is 20 microseconds per quad.
  if (quads > 0) state.counters["dx81_cpu_us_per_quad"] = 1e6 * rendererCpu / n / quads;
}

// Filled by the two stand-alone benchmarks and read by the ratio benchmark, which therefore has to
// be registered after them.
standalone::Cost g_rendererAlone, g_plainAlone;

// Frames of one kind alone, each finished before the next.
template <typename Frame>
void Alone(benchmark::State& state, Frame frame, standalone::Cost* cost) {
  Setup& s = TheSetup();
  if (!s.ok) {
    state.SkipWithError("no OpenGL context or no renderer");
    return;
  }
  // glFinish sits inside the timed callback, so a frame's cost includes the drawing it queued.
  standalone::Run(
      state,
      [&s, frame] {
        frame(s);
        glFinish();
      },
      cost);
}

void BM_TexturedBlendedQuadsRendererAlone(benchmark::State& state) {
  Alone(state, [](Setup& s) { s.RendererQuads(); }, &g_rendererAlone);
}
BENCHMARK(BM_TexturedBlendedQuadsRendererAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TexturedBlendedQuadsPlainAlone(benchmark::State& state) {
  Alone(state, [](Setup& s) { s.GLQuads(); }, &g_plainAlone);
}
BENCHMARK(BM_TexturedBlendedQuadsPlainAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ClearPresent(benchmark::State& state) {
  Compare(state, 0, [](Setup& s) { s.RendererClearPresent(); }, [](Setup& s) { s.GLClearSwap(); });
}
BENCHMARK(BM_ClearPresent)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TexturedBlendedQuads(benchmark::State& state) {
  Compare(state, kQuads, [](Setup& s) { s.RendererQuads(); }, [](Setup& s) { s.GLQuads(); });
}
BENCHMARK(BM_TexturedBlendedQuads)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TexturedBlendedQuadsStandAloneRatio(benchmark::State& state) {
  standalone::Ratio(state, "dx81", g_rendererAlone, g_plainAlone);
}
// One iteration is enough, as the costs were measured earlier.
BENCHMARK(BM_TexturedBlendedQuadsStandAloneRatio)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
