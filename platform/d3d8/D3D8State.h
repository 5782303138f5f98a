// Everything a Direct3D 8 device remembers between calls: the states that draws read and that
// state blocks record, apply and capture.
#pragma once

#include <cstdint>
#include <map>

#include "D3D8.h"

struct D3D8LightSlot {
  D3DLIGHT8 light;
  bool enabled;
};

struct D3D8DeviceState {
  // The device does not own what it binds: a resource that goes away unbinds itself. (First: a
  // state block's values are read from here when it is applied.)
  IDirect3DBaseTexture8* textures[D3D8_STAGE_COUNT];
  DWORD renderStates[D3D8_RENDER_STATE_COUNT];
  DWORD stageStates[D3D8_STAGE_COUNT][D3D8_STAGE_STATE_COUNT];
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

// The render and stage states of a device written with a value other than the one they held since
// its last draw (a state may since be back at its old value). A back end compares these alone with
// what it sent for the last draw: every other state still holds the value of that draw.
struct D3D8StateChanges {
  static constexpr DWORD kRenderWords = (D3D8_RENDER_STATE_COUNT + 63) / 64;
  uint64_t renderStates[kRenderWords];
  // Per stage, bit t for stage state t.
  uint32_t stageStates[D3D8_STAGE_COUNT];
  static_assert(D3D8_STAGE_STATE_COUNT <= 32, "a stage's states are one bit each of a 32-bit word");

  void MarkRender(DWORD state) { renderStates[state >> 6] |= uint64_t(1) << (state & 63); }
  void MarkStage(DWORD stage, DWORD type) { stageStates[stage] |= uint32_t(1) << type; }
  bool Render(DWORD state) const { return (renderStates[state >> 6] >> (state & 63)) & 1; }
  bool Stage(DWORD stage, DWORD type) const { return (stageStates[stage] >> type) & 1; }
  void MarkAll();
  void Clear();
  // Gives the states marked here their values from the first two arrays in the last two.
  void Copy(const DWORD* fromRender, const DWORD (*fromStages)[D3D8_STAGE_STATE_COUNT], DWORD* toRender,
            DWORD (*toStages)[D3D8_STAGE_STATE_COUNT]) const;
};

// The state of a new device (and of a device after Reset), for a back buffer of this size.
void D3D8DefaultState(D3D8DeviceState* state, UINT width, UINT height, bool depthBuffer);

// Reads a float render state such as D3DRS_FOGSTART or D3DRS_POINTSIZE.
float D3D8StateFloat(DWORD value);
DWORD D3D8FloatState(float value);
