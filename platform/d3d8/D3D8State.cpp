/*
 * Fills a device state with its starting values, tracks changed states as bits, and passes float
 * states through DWORD slots. The bit sets let Copy visit just the marked states instead of
 * walking both whole tables. D3D8DefaultState overwrites every field of the state it is given, so
 * it serves a used state as well as a fresh one.
 */
#include "D3D8State.h"

#include <cstring>

float D3D8StateFloat(DWORD value) {
  float f;
  // Copying the bytes keeps the bit pattern and avoids the undefined behaviour of a pointer cast:
  // 0x3F800000 reads as 1.0f, where a numeric conversion would give about 1.07 billion.
  std::memcpy(&f, &value, 4);
  return f;
}

DWORD D3D8FloatState(float value) {
  DWORD d;
  std::memcpy(&d, &value, 4);
  return d;
}

void D3D8StateChanges::MarkAll() {
  // This also sets the spare bits past the last real state, which Copy has to skip.
  std::memset(renderStates, 0xFF, sizeof(renderStates));
  std::memset(stageStates, 0xFF, sizeof(stageStates));
}

void D3D8StateChanges::Clear() {
  std::memset(renderStates, 0, sizeof(renderStates));
  std::memset(stageStates, 0, sizeof(stageStates));
}

void D3D8StateChanges::Copy(const DWORD* fromRender, const DWORD (*fromStages)[D3D8_STAGE_STATE_COUNT],
                            DWORD* toRender, DWORD (*toStages)[D3D8_STAGE_STATE_COUNT]) const {
  for (DWORD w = 0; w < kRenderWords; ++w) {
    // Clearing the lowest set bit on each turn makes the loop run once per marked state: bits 1010
    // visit 1, then 3, then stop.
    for (uint64_t bits = renderStates[w]; bits; bits &= bits - 1) {
      // Bit 5 of word 1 is state 1 x 64 + 5 = 69, the reverse of the split in MarkRender. The
      // count of trailing zeros is undefined for 0, which the loop condition rules out.
      const DWORD i = w * 64 + DWORD(__builtin_ctzll(bits));
      // After MarkAll the last word can name states beyond the arrays; without this test they
      // would be read and written out of bounds.
      if (i < D3D8_RENDER_STATE_COUNT) toRender[i] = fromRender[i];
    }
  }
  for (DWORD s = 0; s < D3D8_STAGE_COUNT; ++s) {
    for (uint32_t bits = stageStates[s]; bits; bits &= bits - 1) {
      const DWORD t = DWORD(__builtin_ctz(bits));
      if (t < D3D8_STAGE_STATE_COUNT) toStages[s][t] = fromStages[s][t];
    }
  }
}

void D3D8DefaultState(D3D8DeviceState* s, UINT width, UINT height, bool depthBuffer) {
  // Zeroing comes first, so a render state not named below starts as 0, which is also FALSE and
  // 0.0f.
  std::memset(s->renderStates, 0, sizeof(s->renderStates));
  DWORD* rs = s->renderStates;
  rs[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Float states must be stored as bit patterns; a plain 1 here would read back as a tiny denormal
  // number.
  rs[D3DRS_FOGEND] = D3D8FloatState(1.0f);
  rs[D3DRS_FOGDENSITY] = D3D8FloatState(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = D3D8FloatState(1.0f);
  rs[D3DRS_POINTSCALE_A] = D3D8FloatState(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_PATCHSEGMENTS] = D3D8FloatState(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = D3D8FloatState(64.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONORDER] = 3;
  rs[D3DRS_NORMALORDER] = 1;

  for (DWORD stage = 0; stage < D3D8_STAGE_COUNT; ++stage) {
    DWORD* ts = s->stageStates[stage];
    std::memset(ts, 0, sizeof(s->stageStates[stage]));
    // Just stage 0 draws at first: it multiplies the texture by the current colour, while its
    // alpha comes from the texture alone. The later stages start disabled.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the texture coordinate set of its own number.
    ts[D3DTSS_TEXCOORDINDEX] = stage;
    ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    ts[D3DTSS_MAXANISOTROPY] = 1;
    ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // Bindings hold no reference, so the pointer is dropped without a Release; the same goes for
    // the stream and index buffers below.
    s->textures[stage] = nullptr;
  }

  D3DMATRIX identity;
  std::memset(&identity, 0, sizeof(identity));
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  s->world = s->view = s->projection = identity;
  for (auto& m : s->textureMatrices) m = identity;
  // The viewport covers the whole back buffer and the full depth range from 0 to 1.
  s->viewport = D3DVIEWPORT8{0, 0, width, height, 0.0f, 1.0f};
  std::memset(&s->material, 0, sizeof(s->material));
  s->lights.clear();
  s->vertexShader = 0;
  s->pixelShader = 0;
  s->streamBuffer = nullptr;
  s->streamStride = 0;
  s->indexBuffer = nullptr;
  s->baseVertexIndex = 0;
  std::memset(s->pixelShaderConstants, 0, sizeof(s->pixelShaderConstants));
}
