// Worlds loaded with the Direct3D 8 renderer for its tests: on the recording back end with a made-up
// window, or on OpenGL with a hidden SDL window of the offscreen driver; and helpers that read what
// the recording kept.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// StartVideoOnce and Near come from the layer's own test helpers.
#include "D3D8TestDevice.h"
#include "C3DEngineDX81.h"
#include "C3DStencilShadowDX81.h"
#include "DX81RendererState.h"
#include "CParametersStatic.h"
#include "CWorld.h"
#include "ModuleRegistry.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "UnwrittenPixel.h"
#include "WorldData.h"
#include "D3D8Recording.h"
#include "d3d8/D3D8State.h"
#include "win32/Win32Sdl.h"

// How a test world is loaded.
struct DX81WorldOptions {
  WORD width = 320;
  WORD height = 240;
  BYTE colorDepth = 32;
  BYTE fullscreen = 0;
  BYTE verticalSync = 0;
  // Engine settings text ("[SECTION]\nKEY = value\n"); empty: every setting at its default.
  std::string settings;
};

// A CWorld whose renderer module is the Direct3D 8 renderer, loaded on the given window.
class DX81World {
 public:
  DX81World(HWND window, const DX81WorldOptions& options) : settingsText_(options.settings) {
    world = new CWorld();
    data = world->GetWorldData();
    if (!settingsText_.empty()) {
      settings_.reset(new CParametersStatic(settingsText_.data(), settingsText_.size()));
      data->engineSettings = settings_.get();
    }
    ModuleRegistration* r = RegisterModule(MODULE_3D, data);
    if (r) {
      r->descriptor = &g_RendererDescriptors[2];
      r->create = C3DEngineDX81::CreateModuleInstance;
      r->destroy = DestroyModuleInstance;
    }
    loadResult = ValidPlatform(2, 0, 0, 0, data);
    if (loadResult >= 0)
      loadResult = world->Load(window, options.width, options.height, options.colorDepth, options.fullscreen, 0,
                               options.verticalSync, 1, u"", 0xFFFF, 0xFFFF);
    engine = static_cast<C3DEngineDX81*>(world->Get3DEngine());
  }
  ~DX81World() {
    world->Unload();
    delete world;
  }
  DX81World(const DX81World&) = delete;
  DX81World& operator=(const DX81World&) = delete;

  IDirect3DDevice8* Device() const { return engine ? engine->GetState().device : nullptr; }

  CWorld* world;
  WorldData* data;
  C3DEngineDX81* engine = nullptr;
  HRESULT loadResult;

 private:
  std::string settingsText_;
  std::unique_ptr<CParametersStatic> settings_;
};

inline HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t(0x1000)); }

// A device's back buffer as ARGB colours, top row first, with its size; empty when it cannot be
// read.
inline std::vector<DWORD> ReadBackBuffer(IDirect3DDevice8* device, UINT* width = nullptr, UINT* height = nullptr) {
  std::vector<DWORD> pixels;
  IDirect3DSurface8* surface = nullptr;
  if (!device || device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) < 0) return pixels;
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  D3DLOCKED_RECT locked;
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    pixels.resize(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[size_t(y) * desc.Width], static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch,
                  size_t(desc.Width) * 4);
    surface->UnlockRect();
  }
  surface->Release();
  if (width) *width = desc.Width;
  if (height) *height = desc.Height;
  return pixels;
}

// The recording back end for the whole test; every test starts with an empty recording and the
// layer's default adapter mode and caps.
class DX81RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3D8UseRecordingBackend(true);
    rec().Clear();
  }
  void TearDown() override {
    world_.reset();
    D3D8UseRecordingBackend(false);
  }
  static D3D8Recording& rec() { return D3D8GetRecording(); }

  // Loads a world on the made-up window; the recording is then emptied unless keepCalls.
  DX81World& Load(const DX81WorldOptions& options = DX81WorldOptions(), bool keepCalls = false) {
    world_.reset(new DX81World(FakeWindow(), options));
    if (!keepCalls) rec().calls.clear();
    return *world_;
  }

  // The values the calls set for one render state, in call order.
  static std::vector<DWORD> RenderStates(D3DRENDERSTATETYPE state) {
    std::vector<DWORD> values;
    for (const D3D8RecordedCall* c : rec().Find("SetRenderState"))
      if (c->args[0] == DWORD(state)) values.push_back(c->args[1]);
    return values;
  }
  // The last value set for a render state; 0xDEADBEEF when none was set.
  static DWORD LastRenderState(D3DRENDERSTATETYPE state) {
    std::vector<DWORD> v = RenderStates(state);
    return v.empty() ? 0xDEADBEEFu : v.back();
  }
  static DWORD LastStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0xDEADBEEFu;
    for (const D3D8RecordedCall* c : rec().Find("SetTextureStageState"))
      if (c->args[0] == stage && c->args[1] == DWORD(type)) value = c->args[2];
    return value;
  }
  // The names of the recorded calls, in order.
  static std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const D3D8RecordedCall& c : rec().calls) names.push_back(c.name);
    return names;
  }
  template <class T>
  static T DataOf(const D3D8RecordedCall* call) {
    T value;
    std::memset(&value, 0, sizeof(value));
    if (call && call->data.size() >= sizeof(value)) std::memcpy(&value, call->data.data(), sizeof(value));
    return value;
  }

  std::unique_ptr<DX81World> world_;
};

// A world on a hidden OpenGL window of the offscreen driver, drawn by the OpenGL back end.
class DX81GLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3D8UseRecordingBackend(false);
    ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
  }
  void TearDown() override {
    world_.reset();
    if (window_) Win32ReleaseWrappedWindow(window_);
    if (sdl_) SDL_DestroyWindow(sdl_);
  }

  DX81World& Load(const DX81WorldOptions& options = DX81WorldOptions()) {
    sdl_ = SDL_CreateWindow("dx81 test", 0, 0, options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    EXPECT_NE(sdl_, nullptr) << SDL_GetError();
    window_ = Win32WrapSdlWindow(sdl_);
    world_.reset(new DX81World(window_, options));
    if (IDirect3DDevice8* device = world_->Device()) device->Clear(0, nullptr, D3DCLEAR_TARGET, kUnwrittenPixel, 1.0f, 0);
    return *world_;
  }

  // The back buffer as ARGB colours, top row first; empty when it cannot be read.
  std::vector<DWORD> BackBuffer(UINT* width = nullptr, UINT* height = nullptr) {
    return ReadBackBuffer(world_ ? world_->Device() : nullptr, width, height);
  }

  // One back-buffer pixel as an opaque RGB colour.
  DWORD Pixel(UINT x, UINT y) {
    UINT w = 0, h = 0;
    std::vector<DWORD> all = BackBuffer(&w, &h);
    if (all.empty() || x >= w || y >= h) return 0xDEADBEEFu;
    return all[size_t(y) * w + x] | 0xFF000000u;
  }

  SDL_Window* sdl_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<DX81World> world_;
};

// A shadow whose volumes the test writes itself.
class VolumeShadow : public C3DStencilShadowDX81 {
 public:
  using C3DStencilShadowDX81::C3DStencilShadowDX81;
  // Volumes of `sides` and `caps` points (12 at most), the side points given or made up.
  void Fill(UINT index, UINT sides, UINT caps, const Vector3* sidePoints = nullptr) {
    ShadowCaster& c = m_pCasters[index];
    c.vertexCapacity = 12;
    c.sideVertices = static_cast<Vector3*>(ENGINE_CALLOC(12, sizeof(Vector3)));
    c.capVertices = static_cast<Vector3*>(ENGINE_CALLOC(12, sizeof(Vector3)));
    for (UINT i = 0; i < 12; ++i) c.sideVertices[i] = c.capVertices[i] = Vector3{float(i), 1.0f, 2.0f};
    for (UINT i = 0; sidePoints && i < sides; ++i) c.sideVertices[i] = sidePoints[i];
    c.sideVertexCount = sides;
    c.capVertexCount = caps;
  }
  void Unfill(UINT index) {
    ShadowCaster& c = m_pCasters[index];
    ENGINE_FREE(c.sideVertices);
    ENGINE_FREE(c.capVertices);
    c.sideVertices = c.capVertices = nullptr;
    c.vertexCapacity = c.sideVertexCount = c.capVertexCount = 0;
  }
  void ShowConstruction() { m_showConstruct = true; }
};
