// The Direct3D 8 renderer: the renderer interface over our Direct3D 8 layer. It owns the Direct3D
// object, the device, its presentation parameters and caps, recovers a lost device, and makes the
// Direct3D 8 kinds of meshes, index buffers, textures, shaders and stencil shadows.
#pragma once

#include "C3DEngine.h"

struct IDirect3DDevice8;

// Kept out of this header so that the Direct3D 8 layer stays out of the renderer's users.
struct DX81RendererState;

class C3DEngineDX81 : public C3DEngine {
 public:
  // The private record is made zeroed and published in the world; see HasState.
  explicit C3DEngineDX81(WorldData* worldData);
  // Gives back what Unload left and takes the private record out of the world.
  ~C3DEngineDX81() override;

  // The registry's create function (renderer descriptor 2, "DX81"); null when memory runs out.
  static CBaseObject* CreateModuleInstance(WorldData* worldData);

  HRESULT Load(HWND__* window) override;
  HRESULT Unload() override;
  HRESULT SetDisplayMode(HWND__* window, WORD width, WORD height, BYTE fullscreen, BYTE colorDepth,
                         DWORD flag) override;
  HRESULT ReleaseDisplayMode(DWORD flag) override;
  // Lights 0 and 1 only; any other index is refused with 0x80000001.
  HRESULT LightInit(INT index) override;
  HRESULT PointSpriteInit() override;
  HRESULT FogingInit() override;
  // Comparison indices 0 to 7; any other is refused with 0x80000001 and sets nothing.
  HRESULT SetDepthFunc(DWORD comparison) override;
  HRESULT SetAlphaFunc(DWORD comparison, DWORD reference) override;
  HRESULT SetColorMask(BOOL red, BOOL green, BOOL blue, BOOL alpha) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT ClearAll() override;
  HRESULT Clear(BOOL color, BOOL depth, BOOL stencil) override;
  C3DObject* CreateObject(DWORD kindFlags, DWORD renderOptions) override;
  HRESULT DeleteObject(C3DObject* object) override;
  C3DObjectIndex* CreateObjectIndex(UINT count, INT type) override;
  HRESULT DeleteObjectIndex(C3DObjectIndex* index) override;
  C3DTexture* CreateTexture(DWORD flags, DWORD format) override;
  HRESULT DeleteTexture(C3DTexture* texture, BYTE force) override;
  C3DShader* CreateShader(DWORD flags, DWORD option) override;
  HRESULT DeleteShader(C3DShader* shader) override;
  C3DStencilShadow* CreateStencilShadow(UINT casterCount, DWORD shadowColor) override;
  HRESULT DeleteStencilShadow(C3DStencilShadow* shadow) override;
  HRESULT CheckStencilShadowCaps() override;
  // A lost device: waits 100 ms and answers 0 (the frame is skipped); a device that can be reset is
  // reset to the last mode through ReleaseDisplayMode and SetDisplayMode; any other result 0x80000001.
  virtual HRESULT HandleDeviceLost(HRESULT deviceResult);

  // False only when the private record could not be allocated.
  bool HasState() const { return m_pState != nullptr; }
  const DX81RendererState& GetState() const { return *m_pState; }

 private:
  // The presentation parameters of a mode; the colour depth picks the full-screen format.
  void FillPresentParameters(WORD width, WORD height, BYTE fullscreen, BYTE colorDepth);
  // The four attempts on one device type; true when one of them gave a usable device.
  bool CreateDeviceOn(DWORD deviceType);
  bool TryCreateDevice(DWORD deviceType, DWORD behaviour);
  HRESULT Stored(HRESULT result);
  // A factory's new resource; a null one leaves 0x80000002 in the world.
  template <class T>
  T* Allocated(T* resource);
  void ReleaseDevice();
  IDirect3DDevice8* Device() const;

  DX81RendererState* m_pState;
};
