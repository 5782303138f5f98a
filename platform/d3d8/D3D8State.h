// Everything a Direct3D 8 device remembers between calls: the states that draws read and that
// state blocks record, apply and capture.
#pragma once

#include <map>

#include "D3D8.h"

struct D3D8LightSlot {
  D3DLIGHT8 light;
  bool enabled;
};

struct D3D8DeviceState {
  DWORD renderStates[D3D8_RENDER_STATE_COUNT];
  DWORD stageStates[D3D8_STAGE_COUNT][D3D8_STAGE_STATE_COUNT];
  // The device does not own what it binds: a resource that goes away unbinds itself.
  IDirect3DBaseTexture8* textures[D3D8_STAGE_COUNT];
  D3DMATRIX world;
  D3DMATRIX view;
  D3DMATRIX projection;
  D3DMATRIX textureMatrices[D3D8_STAGE_COUNT];
  D3DVIEWPORT8 viewport;
  D3DMATERIAL8 material;
  std::map<DWORD, D3D8LightSlot> lights;
  DWORD vertexShader;
  DWORD pixelShader;
  IDirect3DVertexBuffer8* streamBuffer;
  UINT streamStride;
  IDirect3DIndexBuffer8* indexBuffer;
  UINT baseVertexIndex;
  float pixelShaderConstants[8][4];
};

// The state of a new device (and of a device after Reset), for a back buffer of this size.
void D3D8DefaultState(D3D8DeviceState* state, UINT width, UINT height, bool depthBuffer);

// Reads a float render state such as D3DRS_FOGSTART or D3DRS_POINTSIZE.
float D3D8StateFloat(DWORD value);
DWORD D3D8FloatState(float value);
