// A device on a hidden SDL window for the OpenGL tests of the layer, with helpers that read the
// back buffer and draw screen quads.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "UnwrittenPixel.h"
#include "d3d8/D3D8.h"
#include "win32/Win32Sdl.h"

// A pre-transformed vertex (D3DFVF_XYZRHW | DIFFUSE | TEX1).
struct ScreenVertex {
  // Members must stay in the order that the vertex format fixes: position, rhw, diffuse colour,
  // texture coordinates. The size, 16 + 4 + 8 = 28 bytes, is passed as the stride when drawing.
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The engine's screen-mesh vertex (D3DFVF_XYZ | DIFFUSE | TEX1, 0x142).
struct MeshVertex {
  // Has no rhw, so the device transforms this position; the vertex takes 12 + 4 + 8 = 24 bytes.
  float x, y, z;
  DWORD colour;
  float u, v;
};
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

inline D3DPRESENT_PARAMETERS WindowedParameters(HWND window, UINT width, UINT height) {
  D3DPRESENT_PARAMETERS p;
  // Zeroing first gives every field not set below a defined value, such as no multisampling.
  std::memset(&p, 0, sizeof(p));
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  // BackBuffer() locks the back buffer, and that lock is refused without this flag.
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  return p;
}

// Screen-space states: no lighting, no depth, no culling, the vertex colour alone.
inline void SetScreenStates(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // SELECTARG1 passes the first argument through, so a bound texture has no effect on colour or,
  // below, on alpha.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  // Direct3D 8 takes a vertex format code here in place of a shader handle, which selects the
  // fixed-function pipeline.
  device->SetVertexShader(kScreenFvf);
}

// A quad covering pixels [x0, x1) x [y0, y1), texture coordinates 0..1, as a two-triangle strip.
inline HRESULT DrawScreenQuad(IDirect3DDevice8* device, float x0, float y0, float x1, float y1, DWORD colour) {
  // Direct3D 8 puts pixel centres at whole coordinates, hence the shift by half a pixel. With x0 =
  // 0 and x1 = 64 the quad runs from -0.5 to 63.5 and covers centres 0 to 63.
  ScreenVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 0.0f},
                       {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 0.0f},
                       {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 1.0f},
                       {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 1.0f}};
  return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
}

// SDL's video, started once for the whole test program.
inline bool StartVideoOnce() {
  // The static initialiser runs on the first call; later calls return the same result, even if it
  // was a failure.
  static bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  return started;
}

class GLDeviceTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 48;

  void SetUp() override {
    ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
    sdl = SDL_CreateWindow("d3d8 test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    window = Win32WrapSdlWindow(sdl);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    parameters = WindowedParameters(window, kWidth, kHeight);
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &parameters, &device),
              D3D_OK);
    // Gives each test a known starting colour, so pixels that no drawing reached can be told
    // apart.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kUnwrittenPixel, 1.0f, 0);
  }

  void TearDown() override {
    // SetUp stops at its first failed assertion, so any of these pointers may still be null here.
    // The order runs backwards through creation: device, Direct3D object, window wrapper, window.
    if (device) {
      // A count above 0 means that a test kept a surface, texture or other reference that holds
      // the device.
      EXPECT_EQ(device->Release(), 0u) << "references left on the device";
    }
    if (d3d) d3d->Release();
    Win32ReleaseWrappedWindow(window);
    if (sdl) SDL_DestroyWindow(sdl);
  }

  // The whole back buffer as ARGB colours, top row first.
  std::vector<DWORD> BackBuffer() {
    std::vector<DWORD> pixels;
    IDirect3DSurface8* surface = nullptr;
    // Failure codes are negative; the caller then gets an empty vector.
    if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) < 0) return pixels;
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      pixels.resize(size_t(desc.Width) * desc.Height);
      for (UINT y = 0; y < desc.Height; ++y) {
        // Copies row by row because Pitch, the distance in bytes between rows, may be larger than
        // Width * 4.
        std::memcpy(&pixels[size_t(y) * desc.Width], static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch,
                    desc.Width * 4);
      }
      surface->UnlockRect();
    }
    surface->Release();
    return pixels;
  }

  // Reads the whole buffer for one pixel, so a test that needs many should call BackBuffer() once.
  DWORD Pixel(UINT x, UINT y) {
    std::vector<DWORD> all = BackBuffer();
    if (all.empty()) {
      return 0xDEADBEEFu;
    }
    // Alpha is forced to 255 because the X8 format does not define it. The index relies on
    // parameters matching the current buffer, so a test that resets the device must update
    // parameters as well.
    return all[size_t(y) * parameters.BackBufferWidth + x] | 0xFF000000u;
  }

  void ScreenStates() { SetScreenStates(device); }

  HRESULT Quad(float x0, float y0, float x1, float y1, DWORD colour) {
    return DrawScreenQuad(device, x0, y0, x1, y1, colour);
  }

  SDL_Window* sdl = nullptr;
  HWND window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS parameters;
};

// Colours within a small distance per channel.
inline bool Near(DWORD a, DWORD b, int tolerance = 2) {
  // Compares all four bytes, alpha included. The tolerance is inclusive: 0xBF against 0xC1 differs
  // by 2 and passes by default.
  for (int shift = 0; shift < 32; shift += 8) {
    int d = int((a >> shift) & 255) - int((b >> shift) & 255);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}
