// The private record of the Direct3D 8 renderer, published in the world data so that every
// Direct3D 8 mesh, texture, shader, shadow and view reaches the device through it.
#pragma once

#include "d3d8/D3D8.h"
#include "win32/Win32Types.h"

struct WorldData;

struct DX81RendererState {
  HWND window;
  BYTE fpuPreserve;
  BYTE pureDevice;
  DWORD preferredBehaviour;
  DWORD behaviour;
  BYTE useReference;
  IDirect3D8* direct3D;
  D3DDISPLAYMODE desktopMode;
  D3DPRESENT_PARAMETERS presentParameters;
  D3DCAPS8 caps;
  IDirect3DDevice8* device;
  D3DLIGHT8 lights[2];
  BYTE fogTableUsable;
  BYTE fogVertexCap;
  BYTE fogWCap;
  BYTE fogZCap;
};

// The record the renderer published in the world, or null when no Direct3D 8 renderer exists.
DX81RendererState* DX81State(const WorldData* worldData);
// The renderer's device, or null before Load and after Unload.
IDirect3DDevice8* DX81Device(const WorldData* worldData);
