/*
 * Both renderers are wrapped behind one interface here, and Load picks the class. Each constructor
 * opens a window and loads a world; a failure is not thrown but left in LoadResult. Without an
 * engine ReadFrame returns an empty frame, so callers check for that. Both ReadFrame methods
 * convert their API's pixels to one layout, so frames can be compared word for word.
 */
#include "RendererWorld.h"

#include <cstring>

#include "C3DEngineDX81.h"
#include "CWorld.h"
#include "DX81RendererState.h"
#include "GlWorld.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "UnwrittenPixel.h"
#include "WorldData.h"
#include "d3d8/D3D8.h"

namespace {

constexpr WORD kDirect3D8Descriptor = 2;

// The Direct3D 8 renderer on a frameless window of the window layer, as the OpenGL tests' world
// has it.
class Direct3D8World : public RendererWorld {
 public:
  // Takes ownership of the world passed in. The steps run on only while the result is not
  // negative, so the first failing code stays in loadResult_ and engine_ stays null.
  Direct3D8World(WORD width, WORD height, CWorld* world)
      : window_(width, height), world_(world ? world : new CWorld()) {
    WorldData* data = world_->GetWorldData();
    ModuleRegistration* r = RegisterModule(MODULE_3D, data);
    if (r) {
      r->descriptor = &g_RendererDescriptors[kDirect3D8Descriptor];
      r->create = &C3DEngineDX81::CreateModuleInstance;
      r->destroy = &DestroyModuleInstance;
    }
    loadResult_ = ValidPlatform(kDirect3D8Descriptor, 0, 0, 0, data);
    if (loadResult_ >= 0)
      loadResult_ = world_->Load(window_.handle(), width, height, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF);
    if (loadResult_ >= 0) engine_ = static_cast<C3DEngineDX81*>(world_->Get3DEngine());
    // D3DCLEAR_TARGET limits this to colour; the depth and stencil arguments are ignored.
    if (IDirect3DDevice8* device = engine_ ? engine_->GetState().device : nullptr)
      device->Clear(0, nullptr, D3DCLEAR_TARGET, kUnwrittenPixel, 1.0f, 0);
  }
  // The world goes in the destructor body because members are destroyed after it, so the window
  // outlives the renderer drawing on it.
  ~Direct3D8World() override {
    world_->Unload();
    delete world_;
  }

  RendererKind Kind() const override { return RendererKind::kDirect3D8; }
  HRESULT LoadResult() const override { return loadResult_; }
  WorldData* Data() const override { return world_->GetWorldData(); }
  C3DEngine* Engine() const override { return engine_; }
  // An 8-texel strip from 16 to 24 moves to 15.5 to 23.5; pixel 16 then samples at 0.5 / 8, the
  // centre of texel 0.
  float TexelAlignment() const override { return -0.5f; }

  Frame ReadFrame() const override {
    Frame frame;
    IDirect3DDevice8* device = engine_ ? engine_->GetState().device : nullptr;
    IDirect3DSurface8* surface = nullptr;
    // A successful GetBackBuffer adds a reference, which the Release below must give back even
    // when the lock fails.
    if (!device || device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) < 0) return frame;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (surface->GetDesc(&desc) == D3D_OK &&
        surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      frame.width = desc.Width;
      frame.height = desc.Height;
      frame.pixels.resize(size_t(desc.Width) * desc.Height);
      for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by Pitch, which can be larger than width x 4.
        const BYTE* row = static_cast<const BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
          DWORD argb;
          std::memcpy(&argb, row + size_t(x) * 4, 4);
          frame.pixels[size_t(y) * desc.Width + x] = argb | 0xFF000000u;
        }
      }
      surface->UnlockRect();
    }
    surface->Release();
    return frame;
  }

 private:
  GlTestWindow window_;
  CWorld* world_;
  HRESULT loadResult_;
  C3DEngineDX81* engine_ = nullptr;
};

class OpenGLWorld : public RendererWorld {
 public:
  OpenGLWorld(WORD width, WORD height) : world_(width, height) {}

  RendererKind Kind() const override { return RendererKind::kOpenGL; }
  HRESULT LoadResult() const override { return world_.loadResult; }
  WorldData* Data() const override { return world_.data; }
  C3DEngine* Engine() const override { return world_.renderer; }
  float TexelAlignment() const override { return 0.0f; }

  Frame ReadFrame() const override {
    Frame frame;
    if (!world_.renderer) return frame;
    const UINT width = world_.width, height = world_.height;
    std::vector<BYTE> rgba(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // An error left unfetched by an earlier GL call also ends up here and empties the frame.
    if (glGetError() != GL_NO_ERROR) return frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(size_t(width) * height);
    // OpenGL's rows run bottom up.
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        // With height 64, y = 0 reads GL row 63. Bytes 200, 100, 50 become 0xFFC86432.
        const BYTE* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
        frame.pixels[size_t(y) * width + x] = 0xFF000000u | (DWORD(p[0]) << 16) | (DWORD(p[1]) << 8) | p[2];
      }
    return frame;
  }

 private:
  GlWorld world_;
};

}  // namespace

const char* RendererName(RendererKind kind) {
  return kind == RendererKind::kDirect3D8 ? "Direct3D 8" : "OpenGL";
}

DWORD Frame::At(UINT x, UINT y) const {
  // The marker's alpha is 0xDE, so it can't equal a pixel from ReadFrame, whose alpha is 0xFF.
  if (x >= width || y >= height) return 0xDEADBEEFu;
  return pixels[size_t(y) * width + x];
}

std::unique_ptr<RendererWorld> RendererWorld::Load(RendererKind kind, WORD width, WORD height, CWorld* world) {
  if (kind == RendererKind::kDirect3D8) return std::make_unique<Direct3D8World>(width, height, world);
  // The OpenGL world has no use for it, but ownership has already passed here.
  delete world;
  return std::make_unique<OpenGLWorld>(width, height);
}
