/*
 * Draws the shadow of one caster at a time through the stencil buffer. Init makes the darkening
 * quad; Render draws the caster's volume twice with colour and depth writes off, then blends the
 * quad over the pixels whose count is not 0. The quad lives in a managed vertex buffer, while
 * volume points go straight from the caster's arrays to the device. m_quadWidth and m_quadHeight
 * remember the size last written, so that Render rewrites the quad when the display size has
 * changed.
 */
#include "C3DStencilShadowDX81.h"

#include <cstring>

#include "DX81RendererState.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

// A pre-transformed vertex of the darkening quad.
struct QuadVertex {
  float x, y, z, rhw;
  DWORD colour;
};
static_assert(sizeof(QuadVertex) == 20, "the quad's vertex format has 20 bytes");

constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
// Volume points are bare positions, three packed floats of 4 bytes, so they lie 12 bytes apart.
constexpr UINT kVolumeStride = 3 * sizeof(float);

// Triangles of a list of points, no more than the list was sized for.
UINT TrianglesOf(UINT count, UINT capacity) { return (count < capacity ? count : capacity) / 3; }

void DrawTriangles(IDirect3DDevice8* device, const Vector3* points, UINT count, UINT capacity) {
  // A count of 100 with a capacity of 90 draws 30 triangles; a count of 10 draws 3 and leaves the
  // last point out.
  UINT triangles = TrianglesOf(count, capacity);
  if (points && triangles) device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, points, kVolumeStride);
}

void SelectFactor(IDirect3DDevice8* device) {
  // The texture factor alone gives the colour; disabling stage 1 ends the chain there, whatever an
  // earlier draw left in it.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

}  // namespace

C3DStencilShadowDX81::C3DStencilShadowDX81(WorldData* worldData) : C3DStencilShadow(worldData) {}

C3DStencilShadowDX81::~C3DStencilShadowDX81() { FreeQuad(); }

void C3DStencilShadowDX81::FreeQuad() {
  if (m_pQuad) m_pQuad->Release();
  m_pQuad = nullptr;
}

HRESULT C3DStencilShadowDX81::WriteQuad(WORD width, WORD height) {
  BYTE* data = nullptr;
  if (!m_pQuad || m_pQuad->Lock(0, 0, &data, 0) < 0) return RESULT_FAIL;
  // The order bottom left, top left, bottom right, top right makes a strip whose first triangle
  // runs clockwise on the screen, so D3DCULL_CCW keeps it.
  const float w = float(width), h = float(height);
  // An rhw of 1 keeps the quad at its screen positions; 0 would put it at infinity.
  const QuadVertex quad[4] = {{0.0f, h, 0.0f, 1.0f, 0xFF000000},
                              {0.0f, 0.0f, 0.0f, 1.0f, 0xFF000000},
                              {w, h, 0.0f, 1.0f, 0xFF000000},
                              {w, 0.0f, 0.0f, 1.0f, 0xFF000000}};
  std::memcpy(data, quad, sizeof(quad));
  m_pQuad->Unlock();
  // Noted only after a successful write: after a failed lock a changed size still differs, and the
  // next Render tries again.
  m_quadWidth = width;
  m_quadHeight = height;
  return RESULT_OK;
}

HRESULT C3DStencilShadowDX81::Init(UINT casterCount, DWORD shadowColor) {
  HRESULT r = C3DStencilShadow::Init(casterCount, shadowColor);
  if (r < 0) return r;
  // A second Init would otherwise lose the reference to the first quad.
  FreeQuad();
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  if (!device ||
      device->CreateVertexBuffer(4 * sizeof(QuadVertex), D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_MANAGED, &m_pQuad) < 0) {
    m_pQuad = nullptr;
    return RESULT_FAIL;
  }
  return WriteQuad(m_pWorldData->virtualWidth, m_pWorldData->virtualHeight);
}

HRESULT C3DStencilShadowDX81::Free() {
  FreeQuad();
  return C3DStencilShadow::Free();
}

void C3DStencilShadowDX81::DrawVolume(IDirect3DDevice8* device, const ShadowCaster* caster) {
  // In Direct3D 8 a vertex format passed here selects fixed-function vertices of that layout.
  device->SetVertexShader(D3DFVF_XYZ);
  DrawTriangles(device, caster->sideVertices, caster->sideVertexCount, caster->vertexCapacity);
  if (caster->capVertexCount != 0)
    DrawTriangles(device, caster->capVertices, caster->capVertexCount, caster->vertexCapacity);
}

void C3DStencilShadowDX81::Render(UINT index) {
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  const ShadowCaster* caster = GetCaster(index);
  if (!device || !caster || caster->sideVertexCount == 0) return;

  D3DMATRIX model;
  std::memcpy(model.m, m_modelMatrix.m, sizeof(model.m));
  device->SetTransform(D3DTS_WORLD, &model);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // With colour writes off here and depth writes off above, the volume changes nothing but the
  // stencil buffer. The depth test stays on because it decides which faces are counted.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_STENCILREF, 1);

  // A surface inside the volume lets the front face pass and hides the back one, giving 1; a
  // surface behind both gives 1 - 1 = 0. Front faces go first because D3DSTENCILOP_DECRSAT stops
  // at 0: a back face drawn first would leave 0, and the front face would then make it 1, a false
  // shadow.
  const struct {
    DWORD pass;
    DWORD cull;
  } passes[2] = {{D3DSTENCILOP_INCR, D3DCULL_CCW}, {D3DSTENCILOP_DECRSAT, D3DCULL_CW}};
  for (const auto& p : passes) {
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILPASS, p.pass);
    device->SetRenderState(D3DRS_CULLMODE, p.cull);
    DrawVolume(device, caster);
  }

  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_shadowColor);
  SelectFactor(device);
  // The source is multiplied by the frame and the frame's own term is dropped: a shadow channel of
  // 128 turns a frame value of 200 into about 100.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_STENCILREF, 0);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  if (m_quadWidth != m_pWorldData->virtualWidth || m_quadHeight != m_pWorldData->virtualHeight)
    WriteQuad(m_pWorldData->virtualWidth, m_pWorldData->virtualHeight);
  device->SetVertexShader(kQuadFvf);
  // DrawPrimitiveUP leaves stream 0 unset, so the quad's buffer has to be bound after the volume
  // draws.
  device->SetStreamSource(0, m_pQuad, sizeof(QuadVertex));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  // Depth writes come back only after the quad, which lies at depth 0 and would otherwise write
  // over the scene's depth.
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);

  // Draws the same triangles as white wire with both faces visible, then returns the fill mode to
  // solid for later draws.
  if (m_showConstruct) {
    SelectFactor(device);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device->SetVertexShader(D3DFVF_XYZ);
    DrawTriangles(device, caster->sideVertices, caster->sideVertexCount, caster->vertexCapacity);
    DrawTriangles(device, caster->capVertices, caster->capVertexCount, caster->vertexCapacity);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  }
}
