// Frames through the Direct3D 8 layer beside the same frames made with plain OpenGL calls in
// the same run: clear and present at 1024 x 768, and 400 textured, blended screen quads, also
// after a screen capture (a read of the back buffer, as the cross-fade takes its screenshot).
// Each benchmark times both in turn and reports their milliseconds per frame and the ratio.
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "d3d8/D3D8.h"
#include "win32/Win32Sdl.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Both sides draw this many quads with one draw call apiece, so the figure weighs the cost of
// state changes and calls more than that of filling pixels.
constexpr int kQuads = 400;

// Both sides read this layout: the layer through the vertex code 0x142, plain OpenGL through
// pointers to the fields with this struct's size as stride. A change to the fields has to be
// followed in both.
struct Vertex {
  float x, y, z;
  DWORD colour;
  float u, v;
};

using Clock = std::chrono::steady_clock;

// The layer's device on one window, and a plain OpenGL context on another.
struct Setup {
  SDL_Window* layerWindow = nullptr;
  SDL_Window* glWindow = nullptr;
  SDL_GLContext gl = nullptr;
  HWND hwnd = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DVertexBuffer8* vertices = nullptr;
  IDirect3DIndexBuffer8* indices = nullptr;
  GLuint glTexture = 0;
  std::vector<Vertex> quad;
  // Set on the constructor's last line, so an early return leaves it false and the benchmarks skip
  // instead of touching null pointers.
  bool ok = false;

  Setup() {
    // Without a display SDL is pointed at its offscreen driver. The last argument 0 keeps a driver
    // the user has already chosen, and the variable has to be set before SDL starts its video
    // part.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    // Both windows in the pixel format of the game's windows (8-bit colours, 24-bit depth, 8-bit stencil).
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    layerWindow = SDL_CreateWindow("layer", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    glWindow = SDL_CreateWindow("gl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!layerWindow || !glWindow) return;
    hwnd = Win32WrapSdlWindow(layerWindow);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) return;
    D3DPRESENT_PARAMETERS p;
    std::memset(&p, 0, sizeof(p));
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    // CaptureScreen locks the back buffer, which Direct3D 8 allows only when the device was
    // created with this flag.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) < 0) return;

    // One 64 x 64 texture, one quad's vertices and indices, as a screen mesh of the engine has.
    std::vector<DWORD> texels(64 * 64);
    // The product wraps at 32 bits and the shift leaves 24 of them for the colour, so the alpha
    // byte stays 0x80 and each texel is about half transparent. For i = 1 the product is
    // 0x9E3779B1 and the texel 0x809E3779.
    for (int i = 0; i < 64 * 64; ++i) texels[i] = 0x80000000u | DWORD(i * 2654435761u >> 8);
    device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    std::memcpy(locked.pBits, texels.data(), texels.size() * 4);
    texture->UnlockRect(0);
    // The corners run top left, top right, bottom left, bottom right, so the strip 0, 1, 2, 3
    // makes two triangles that share the diagonal. The vector stays a member because GLQuads draws
    // straight from its memory.
    quad = {{0, 0, 0, 0xFFFFFFFFu, 0, 0}, {64, 0, 0, 0xFFFFFFFFu, 1, 0}, {0, 64, 0, 0xFFFFFFFFu, 0, 1},
            {64, 64, 0, 0xFFFFFFFFu, 1, 1}};
    device->CreateVertexBuffer(4 * sizeof(Vertex), 0x208, 0x142, D3DPOOL_SYSTEMMEM, &vertices);
    BYTE* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, quad.data(), 4 * sizeof(Vertex));
    vertices->Unlock();
    device->CreateIndexBuffer(4 * 2, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &indices);
    indices->Lock(0, 0, &data, 0);
    WORD strip[4] = {0, 1, 2, 3};
    std::memcpy(data, strip, sizeof(strip));
    indices->Unlock();

    gl = SDL_GL_CreateContext(glWindow);
    if (!gl) return;
    SDL_GL_MakeCurrent(glWindow, gl);
    // Buffer swaps must not wait for the screen's refresh, or the plain frame's time would be that
    // of the display. The setting applies to the current context, hence after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(0);
    // GLEW reads this flag inside glewInit, so it has to be set first; glewInit in turn needs a
    // current context.
    glewExperimental = GL_TRUE;
    glewInit();
    glGenTextures(1, &glTexture);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    // GL_BGRA with unsigned bytes matches the memory order of a little-endian 0xAARRGGBB value, so
    // both textures are filled from the same texels without conversion.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    // OpenGL's default minifying filter expects mipmaps. With only level 0 uploaded the texture
    // would be incomplete and would not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ok = true;
  }

  // The constructor can stop at several points, so each pointer is tested. What the device made is
  // released before the device, and the device before the object that created it.
  ~Setup() {
    if (texture) texture->Release();
    if (vertices) vertices->Release();
    if (indices) indices->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
    if (gl) SDL_GL_DeleteContext(gl);
  }

  // Direct3D multiplies row vectors from the left, so the offset sits in the fourth row, not the
  // fourth column.
  D3DMATRIX Translation(float x, float y) {
    D3DMATRIX m;
    std::memset(&m, 0, sizeof(m));
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._41 = x;
    m._42 = y;
    return m;
  }

  void LayerClearPresent() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699u, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }

  void GLClearSwap() {
    SDL_GL_MakeCurrent(glWindow, gl);
    // The same colour as the layer's 0xFF336699: 0x33 is 51, and 51 / 255 = 0.2; 0x66 gives 0.4
    // and 0x99 gives 0.6.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(glWindow);
  }

  void LayerQuads() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699u, 1.0f, 0);
    device->BeginScene();
    D3DMATRIX projection;
    std::memset(&projection, 0, sizeof(projection));
    // Maps pixels to clip space with the origin at the top left: x = 1024 gives 2 - 1 = 1, y = 0
    // gives 1 and y = 768 gives -2 + 1 = -1. The glOrtho call in GLQuads does the same for x and
    // y.
    projection._11 = 2.0f / kWidth;
    projection._22 = -2.0f / kHeight;
    projection._33 = 1.0f;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    projection._44 = 1.0f;
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // The second factor is the constant colour set for each quad, not the vertex colour, so colour
    // and alpha are texture times constant. GLQuads builds the same product with GL_COMBINE.
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetVertexShader(0x142);
    for (int i = 0; i < kQuads; ++i) {
      // The remainders keep each 64-pixel quad wholly on the screen: x is at most 959 and y at
      // most 703. Quad 30 lands at 1110 % 960 = 150 and 1590 % 704 = 182. GLQuads must use the
      // same formula to cover the same pixels.
      D3DMATRIX world = Translation(float((i * 37) % (kWidth - 64)), float((i * 53) % (kHeight - 64)));
      device->SetTransform(D3DTS_WORLD, &world);
      // Quad 1 gets 0xFF010203. From i = 255 on the product runs past 24 bits, but the OR with
      // 0xFF000000 keeps the alpha at 255, so the blend depends on the texture's alpha alone.
      device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | DWORD(i * 0x10203));
      // Texture, stream and indices are set again for each quad though they do not change, so the
      // layer's handling of repeated settings is part of the measured time.
      device->SetTexture(0, texture);
      device->SetStreamSource(0, vertices, sizeof(Vertex));
      device->SetIndices(indices, 0);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }

  void GLQuads() {
    // Both sides run on one thread, which has one current context at a time, so the plain frame
    // selects its own before any OpenGL call.
    SDL_GL_MakeCurrent(glWindow, gl);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &quad[0].x);
    // GL_BGRA in place of a component count makes OpenGL read the packed colour in the byte order
    // Direct3D uses.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &quad[0].colour);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &quad[0].u);
    static const GLushort strip[4] = {0, 1, 2, 3};
    // The loop's glLoadIdentity acts on the selected matrix; without this switch it would wipe the
    // projection set above.
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < kQuads; ++i) {
      glLoadIdentity();
      glTranslatef(float((i * 37) % (kWidth - 64)), float((i * 53) % (kHeight - 64)), 0.0f);
      DWORD f = 0xFF000000u | DWORD(i * 0x10203);
      // Splits the packed colour into red, green, blue and a fixed alpha of 1, the equivalent of
      // the layer's texture factor.
      GLfloat factor[4] = {((f >> 16) & 255) / 255.0f, ((f >> 8) & 255) / 255.0f, (f & 255) / 255.0f, 1.0f};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
      glBindTexture(GL_TEXTURE_2D, glTexture);
      glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, strip);
    }
    SDL_GL_SwapWindow(glWindow);
  }
};

// Built on the first call and shared by the benchmarks of the process. A setup that failed is not
// tried again.
Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// Reads the whole back buffer once, as a screenshot does.
bool CaptureScreen(Setup& s) {
  IDirect3DSurface8* surface = nullptr;
  if (s.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) < 0) return false;
  D3DLOCKED_RECT locked;
  bool read = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK;
  if (read) surface->UnlockRect();
  // GetBackBuffer adds a reference, which is given back whether or not the lock succeeded.
  surface->Release();
  return read;
}

// Times one layer frame and one plain frame per iteration on the wall clock, so waiting for the
// driver counts too. The benchmark's own time per iteration covers both frames; the counters tell
// them apart.
template <typename Layer, typename Plain>
void Compare(benchmark::State& state, Layer layer, Plain plain) {
  Setup& s = TheSetup();
  if (!s.ok) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  double layerSeconds = 0, glSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    layer(s);
    // Drawing commands may still be queued when the calls return. Waiting here charges them to the
    // side that issued them, provided the layer leaves its own context current.
    glFinish();
    auto t1 = Clock::now();
    plain(s);
    glFinish();
    auto t2 = Clock::now();
    layerSeconds += std::chrono::duration<double>(t1 - t0).count();
    glSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = double(state.iterations());
  state.counters["layer_ms"] = 1000.0 * layerSeconds / n;
  state.counters["gl_ms"] = 1000.0 * glSeconds / n;
  state.counters["layer_fps"] = n / layerSeconds;
  state.counters["gl_fps"] = n / glSeconds;
  // A ratio of the summed times, not a mean of per-frame ratios: 3 ms against 2 ms per frame gives
  // 1.5, and above 1 the layer is the slower.
  state.counters["ratio"] = layerSeconds / glSeconds;
}

void BM_ClearPresent(benchmark::State& state) {
  Compare(state, [](Setup& s) { s.LayerClearPresent(); }, [](Setup& s) { s.GLClearSwap(); });
}
BENCHMARK(BM_ClearPresent)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TexturedBlendedQuads(benchmark::State& state) {
  Compare(state, [](Setup& s) { s.LayerQuads(); }, [](Setup& s) { s.GLQuads(); });
}
BENCHMARK(BM_TexturedBlendedQuads)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same quads in the frames that follow one screen capture.
void BM_TexturedBlendedQuadsAfterACapture(benchmark::State& state) {
  Setup& s = TheSetup();
  // Compare makes this check as well, but the frame and the capture below already need the device.
  if (!s.ok) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  // Puts a drawn frame through the device before the capture. The library may call this function
  // several times while it settles the iteration count, and each call captures anew, outside the
  // timed loop.
  s.LayerQuads();
  if (!CaptureScreen(s)) {
    state.SkipWithError("the back buffer cannot be read");
    return;
  }
  Compare(state, [](Setup& s) { s.LayerQuads(); }, [](Setup& s) { s.GLQuads(); });
}
BENCHMARK(BM_TexturedBlendedQuadsAfterACapture)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
