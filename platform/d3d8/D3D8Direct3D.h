// The Direct3D object: the default adapter, its display modes and capabilities, and the devices
// made on it, drawn by OpenGL or through the recorder installed when it was created.
#pragma once

#include <vector>

#include "D3D8.h"

class D3D8Recorder;

class D3D8Direct3D : public IDirect3D8 {
 public:
  explicit D3D8Direct3D(D3D8Recorder* recorder);
  // False when the display system cannot be started.
  bool Start();

  ULONG AddRef() override;
  ULONG Release() override;
  UINT GetAdapterCount() override;
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

 private:
  ~D3D8Direct3D() override;

  ULONG refs_ = 1;
  D3D8Recorder* recorder_;
  bool started_ = false;
};

// The capabilities of a device of the layer (both back ends answer the same by default).
D3DCAPS8 D3D8DefaultCaps(D3DDEVTYPE type);
