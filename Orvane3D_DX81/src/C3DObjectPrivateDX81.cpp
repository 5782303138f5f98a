/*
 * Fills a Direct3D vertex buffer through the offsets of a vertex layout and draws it with
 * fixed-function states. Create makes the buffer, Lock opens it together with the index object,
 * and the vertex setters and getters reach the locked bytes through Member. A full render sets the
 * mesh-wide states once, then for each pass looks up a group, sets its textures and material and
 * draws its record; the raw variants leave out the options' states and the group's textures.
 * RecordStates keeps the slower-changing states in a state block that SetDrawStates replays before
 * it applies the current ones. Draw results collect in m_lastDraw.
 */
#include "C3DObjectPrivateDX81.h"

#include <cstdint>
#include <cstring>

#include "C3DEngine.h"
#include "C3DTexture.h"
#include "C3DView.h"
#include "DX81RendererState.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "d3d8/D3D8State.h"

namespace {

// Render options of a mesh.
constexpr DWORD kOptionLights = 0x1;
constexpr DWORD kOptionLighting = 0x2;
constexpr DWORD kOptionFog = 0x4;
constexpr DWORD kOptionAlpha = 0x8;
constexpr DWORD kOptionSpecular = 0x10;
constexpr DWORD kOptionMaterial = 0x20;
constexpr DWORD kOptionStateBlock = 0x400;
constexpr DWORD kOptionStage0 = 0x800;
constexpr DWORD kOptionStage1 = 0x1000;
constexpr DWORD kOptionAlphaTested = 0x2000;
constexpr DWORD kOptionWireframe = 0x4000;
constexpr DWORD kOptionDepthTest = 0x8000;
constexpr DWORD kOptionDepthWrite = 0x10000;
constexpr DWORD kOptionObjectColour = 0x20000;

constexpr DWORD kVertexUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

// Group primitive types 0 to 5.
const D3DPRIMITIVETYPE kPrimitiveTable[6] = {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLEFAN,
                                             D3DPT_LINELIST,      D3DPT_LINESTRIP,    D3DPT_POINTLIST};
// Cull values 0 to 3 of DrawPrimitives.
const D3DCULL kCullTable[4] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW, D3DCULL_CCW};

// Maps a group type to its Direct3D primitive and leaves the output alone when it answers false.
// Type -1 also means a point list, but only DrawPrimitives lets it through, since DrawRecord
// refuses negative types.
bool Primitive(INT type, D3DPRIMITIVETYPE* out) {
  if (type == -1) {
    *out = D3DPT_POINTLIST;
    return true;
  }
  if (type < 0 || type > 5) return false;
  *out = kPrimitiveTable[type];
  return true;
}

// The vertices or indices that count primitives of the type read.
int64_t ElementsOf(D3DPRIMITIVETYPE type, int64_t count) {
  // Four triangles take 12 elements as a list but 6 as a strip or fan. The 64-bit result lets
  // callers add a start position and compare with a buffer size without overflow.
  if (count <= 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLELIST: return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
  }
  return 0;
}

// A group's cull mode is a Direct3D cull value; anything else draws without culling.
DWORD GroupCull(INT cull) {
  // Direct3D numbers these values from 1 (none 1, clockwise 2, counter-clockwise 3), so a record
  // holding 0 or 7 becomes 1.
  return cull == D3DCULL_NONE || cull == D3DCULL_CW || cull == D3DCULL_CCW ? DWORD(cull) : DWORD(D3DCULL_NONE);
}

// Turns a masked option bit into a plain Direct3D BOOL: 0x8000 becomes 1, not 0x8000.
DWORD Flag(bool on) { return on ? TRUE : FALSE; }

// Sets the operation and arguments of either the colour or the alpha half of a stage. Argument 0
// matters only to operations with three inputs, so for the modulate used here the result is
// argument 1 times argument 2.
void SetStage(IDirect3DDevice8* device, DWORD stage, DWORD op, DWORD arg0, DWORD arg1, DWORD arg2, bool colour) {
  device->SetTextureStageState(stage, colour ? D3DTSS_COLOROP : D3DTSS_ALPHAOP, op);
  device->SetTextureStageState(stage, colour ? D3DTSS_COLORARG0 : D3DTSS_ALPHAARG0, arg0);
  device->SetTextureStageState(stage, colour ? D3DTSS_COLORARG1 : D3DTSS_ALPHAARG1, arg1);
  device->SetTextureStageState(stage, colour ? D3DTSS_COLORARG2 : D3DTSS_ALPHAARG2, arg2);
}

}  // namespace

// The kind and the FVF must describe the same vertex: the setters write at the layout's offsets,
// while Direct3D finds the elements from the FVF.
C3DObjectPrivateDX81::C3DObjectPrivateDX81(WorldData* worldData, DWORD vertexKind, DWORD fvf)
    : C3DObjectPrivate(worldData), m_pLayout(GetVertexLayout(vertexKind)), m_fvf(fvf) {
  m_stride = m_pLayout->stride;
}

// Both helpers do nothing when Release has already run. If a state block is left, deleting it goes
// through m_pWorldData, which must still be valid here.
C3DObjectPrivateDX81::~C3DObjectPrivateDX81() {
  FreeVertexBuffer();
  DeleteStateBlock();
}

IDirect3DDevice8* C3DObjectPrivateDX81::Device() const { return DX81Device(m_pWorldData); }

void C3DObjectPrivateDX81::FreeVertexBuffer() {
  if (!m_pVertexBuffer) return;
  // The lock has to end before the reference is given up. Zeroing m_bufferVertices afterwards
  // makes Member and the draw range checks refuse every vertex until a new buffer exists.
  if (m_pLockedVertices) m_pVertexBuffer->Unlock();
  m_pVertexBuffer->Release();
  m_pVertexBuffer = nullptr;
  m_pLockedVertices = nullptr;
  m_bufferVertices = 0;
}

void C3DObjectPrivateDX81::DeleteStateBlock() {
  // Token 0 stands for no block. Clearing the token makes the next RecordStates record a new block
  // instead of capturing into a deleted one.
  if (!m_stateBlock) return;
  if (IDirect3DDevice8* device = Device()) device->DeleteStateBlock(m_stateBlock);
  m_stateBlock = 0;
}

HRESULT C3DObjectPrivateDX81::Init() {
  HRESULT r = C3DObjectPrivate::Init();
  // Create hands this to the device, and it is 0 until Init has run, so Init belongs before
  // Create.
  m_usage = kVertexUsage;
  return r;
}

HRESULT C3DObjectPrivateDX81::Release() {
  FreeVertexBuffer();
  DeleteStateBlock();
  return C3DObjectPrivate::Release() < 0 ? RESULT_FAIL : RESULT_OK;
}

void* C3DObjectPrivateDX81::GetVertexBuffer(BYTE* stride) {
  if (stride) *stride = BYTE(m_stride);
  return m_pVertexBuffer;
}

HRESULT C3DObjectPrivateDX81::Create(UINT groupCount, UINT vertexCount, UINT indexCount) {
  // When the base tables fail, the old vertex buffer and its count are still in place. A failure
  // after FreeVertexBuffer leaves the mesh with no buffer and a count of 0.
  if (C3DObjectPrivate::Create(groupCount, vertexCount, indexCount) < 0) return RESULT_FAIL;
  m_stride = m_pLayout->stride;
  FreeVertexBuffer();
  IDirect3DDevice8* device = Device();
  // Computed in 64 bits so that a large vertexCount cannot wrap to a small length and yield a
  // buffer shorter than m_bufferVertices claims. An empty mesh gets room for one vertex, because a
  // buffer of length 0 cannot be created.
  uint64_t length = uint64_t(vertexCount ? vertexCount : 1) * m_stride;
  if (!device || length > UINT32_MAX) return RESULT_FAIL;
  if (device->CreateVertexBuffer(UINT(length), m_usage, m_fvf, D3DPOOL_SYSTEMMEM, &m_pVertexBuffer) < 0) {
    m_pVertexBuffer = nullptr;
    return RESULT_FAIL;
  }
  m_bufferVertices = vertexCount;
  return RESULT_OK;
}

HRESULT C3DObjectPrivateDX81::Lock() {
  // The index object is locked even when there is no vertex buffer or it is locked already. Its
  // outcome is not part of the result, which speaks for the vertex buffer only.
  if (m_pIndexInUse) m_pIndexInUse->Lock();
  if (!m_pVertexBuffer || m_pLockedVertices) return RESULT_OK;
  BYTE* data = nullptr;
  HRESULT r = m_pVertexBuffer->Lock(0, 0, &data, 0);
  if (r >= 0) m_pLockedVertices = data;
  return r;
}

HRESULT C3DObjectPrivateDX81::Unlock(BYTE commit) {
  // The base commit step comes first, while vertices and indices are still locked, because it
  // works through the same accessors and these would find nothing after the unlocks below.
  HRESULT r = C3DObjectPrivate::Unlock(commit);
  if (m_pVertexBuffer && m_pLockedVertices) m_pVertexBuffer->Unlock();
  m_pLockedVertices = nullptr;
  if (m_pIndexInUse) m_pIndexInUse->Unlock(commit);
  return r;
}

// ---- vertices ----

BYTE* C3DObjectPrivateDX81::Member(UINT i, INT offset) const {
  // A negative offset marks an element that this vertex kind does not have. With a stride of 24,
  // vertex 2 and offset 12 give byte 60. The caller must copy no more than the element's own size,
  // as only the vertex number is checked.
  if (!m_pLockedVertices || offset < 0 || i >= m_bufferVertices) return nullptr;
  return m_pLockedVertices + size_t(i) * m_stride + size_t(offset);
}

// Drops the values when Member finds no place for them, so setters can be called for elements the
// kind lacks. TakeFloats is the counterpart and fills the output with zeros in that case.
void C3DObjectPrivateDX81::PutFloats(UINT i, INT offset, const float* values, size_t count) {
  if (BYTE* at = Member(i, offset)) std::memcpy(at, values, count * sizeof(float));
}

void C3DObjectPrivateDX81::TakeFloats(UINT i, INT offset, float* values, size_t count) const {
  if (const BYTE* at = Member(i, offset))
    std::memcpy(values, at, count * sizeof(float));
  else
    std::memset(values, 0, count * sizeof(float));
}

void C3DObjectPrivateDX81::SetVertex(UINT i, float x, float y, float z, DWORD color, float u, float v, float nx,
                                     float ny, float nz, DWORD specular) {
  // Goes through the single setters, so each element is checked and skipped on its own. A kind
  // without normals still gets its position and colour.
  SetPosition(i, x, y, z);
  SetNormal(i, nx, ny, nz);
  SetVertexColor(i, color);
  SetVertexSpecular(i, specular);
  SetTexCoord(i, u, v);
  SetTexCoord2(i, u, v);
}

void C3DObjectPrivateDX81::SetPosition(UINT i, float x, float y, float z) {
  const float values[3] = {x, y, z};
  PutFloats(i, m_pLayout->position, values, 3);
}

void C3DObjectPrivateDX81::SetTexCoord(UINT i, float u, float v) {
  const float values[2] = {u, v};
  PutFloats(i, m_pLayout->texCoord, values, 2);
}

void C3DObjectPrivateDX81::SetTexCoord2(UINT i, float u, float v) {
  const float values[2] = {u, v};
  PutFloats(i, m_pLayout->texCoord2, values, 2);
}

void C3DObjectPrivateDX81::SetNormal(UINT i, float nx, float ny, float nz) {
  const float values[3] = {nx, ny, nz};
  PutFloats(i, m_pLayout->normal, values, 3);
}

void C3DObjectPrivateDX81::SetVertexColor(UINT i, DWORD argb) {
  if (BYTE* at = Member(i, m_pLayout->color)) std::memcpy(at, &argb, 4);
}

void C3DObjectPrivateDX81::SetVertexSpecular(UINT i, DWORD argb) {
  if (BYTE* at = Member(i, m_pLayout->specular)) std::memcpy(at, &argb, 4);
}

void C3DObjectPrivateDX81::GetVertex(UINT i, Vector3* position, DWORD* color, Vector2* texCoord, Vector3* normal,
                                     DWORD* specular) {
  // An element missing from the layout leaves the caller's variable as it was, unlike the single
  // getters, which answer zeros. For an element that exists, an unlocked mesh or a vertex out of
  // range still gives zeros.
  if (position && m_pLayout->position >= 0) GetPosition(position, i);
  if (color && m_pLayout->color >= 0) *color = GetVertexColor(i);
  if (texCoord && m_pLayout->texCoord >= 0) GetTexCoord(texCoord, i);
  if (normal && m_pLayout->normal >= 0) GetNormal(normal, i);
  if (specular && m_pLayout->specular >= 0) *specular = GetVertexSpecular(i);
}

Vector3* C3DObjectPrivateDX81::GetPosition(Vector3* out, UINT i) {
  // The copy starts at x and runs on into the following members, so it relies on the vector's
  // floats lying next to each other in order.
  TakeFloats(i, m_pLayout->position, &out->x, 3);
  return out;
}

Vector2* C3DObjectPrivateDX81::GetTexCoord(Vector2* out, UINT i) {
  TakeFloats(i, m_pLayout->texCoord, &out->x, 2);
  return out;
}

Vector2* C3DObjectPrivateDX81::GetTexCoord2(Vector2* out, UINT i) {
  TakeFloats(i, m_pLayout->texCoord2, &out->x, 2);
  return out;
}

Vector3* C3DObjectPrivateDX81::GetNormal(Vector3* out, UINT i) {
  TakeFloats(i, m_pLayout->normal, &out->x, 3);
  return out;
}

DWORD C3DObjectPrivateDX81::GetVertexColor(UINT i) {
  DWORD value = 0;
  if (const BYTE* at = Member(i, m_pLayout->color)) std::memcpy(&value, at, 4);
  return value;
}

DWORD C3DObjectPrivateDX81::GetVertexSpecular(UINT i) {
  DWORD value = 0;
  if (const BYTE* at = Member(i, m_pLayout->specular)) std::memcpy(&value, at, 4);
  return value;
}

// ---- drawing ----

void C3DObjectPrivateDX81::Note(HRESULT result) {
  // A skipped or failed group stays visible through the groups drawn after it.
  if (result < 0 || m_lastDraw >= 0) m_lastDraw = result;
}

// Binds what every stream draw needs: transforms, vertex buffer and fixed-function processing.
// BeginTransform is virtual and runs before the matrix is read, which is where the screen kind
// puts its own projection. Without a matrix the device keeps the world transform it has.
void C3DObjectPrivateDX81::SetStream(IDirect3DDevice8* device) {
  BeginTransform();
  if (m_pMatrix) {
    D3DMATRIX world;
    std::memcpy(world.m, m_pMatrix->m, sizeof(world.m));
    device->SetTransform(D3DTS_WORLD, &world);
  }
  device->SetStreamSource(0, m_pVertexBuffer, m_stride);
  // In Direct3D 8 an FVF code passed here selects the fixed-function vertex pipeline, and pixel
  // shader 0 likewise returns to the texture stages.
  device->SetVertexShader(m_fvf);
  device->SetPixelShader(0);
}

// The state block goes first because it holds values from the time it was recorded; the calls
// after it replace them with the current options and world switches. Moving ApplyStates further
// down would bring stale depth, fog and specular settings back.
void C3DObjectPrivateDX81::SetDrawStates(IDirect3DDevice8* device, bool pointSize) {
  const WorldData* wd = m_pWorldData;
  const DWORD o = m_renderOptions;
  if (o & kOptionStateBlock) ApplyStates();
  device->SetRenderState(D3DRS_ZENABLE, Flag(o & kOptionDepthTest));
  // Depth writing needs both the mesh's option and the world's depth test; the recorded block
  // looks at the option alone.
  device->SetRenderState(D3DRS_ZWRITEENABLE, Flag((o & kOptionDepthWrite) && wd->depthTestInUse));
  device->SetRenderState(D3DRS_FOGENABLE, Flag((o & kOptionFog) && wd->fog.enabledInUse));
  // One switch drives both alpha test and blending, so the mesh option and the world's setting
  // must both be on for either.
  const DWORD alpha = Flag((o & kOptionAlpha) && wd->alphaInUse);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, alpha);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, alpha);
  device->SetRenderState(D3DRS_SPECULARENABLE, Flag((o & kOptionSpecular) && wd->specularInUse));
  device->SetRenderState(D3DRS_FILLMODE, (o & kOptionWireframe) || wd->wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
  // Replaces the size that the state block has just set from the world's pointSpriteMaxSize with
  // the mesh's own.
  if (pointSize && IsPointSprite()) device->SetRenderState(D3DRS_POINTSIZE, D3D8FloatState(m_pointSize));
  SetStream(device);
}

// Resolves a pass in two steps: the record at position pass supplies an id, and that id picks the
// group to draw, so the ids form a draw order. If record 0 has id 2, pass 0 draws group 2. The
// sign of the id is tested before the cast, as -1 would otherwise become a huge number.
const GroupRecord* C3DObjectPrivateDX81::PassGroup(UINT pass, UINT* group) const {
  if (!m_pIndexInUse || pass >= m_groupCount) return nullptr;
  const GroupRecord* record = m_pIndexInUse->GetGroupRecord(pass);
  if (!record || record->id < 0 || UINT(record->id) >= m_groupCount) return nullptr;
  *group = UINT(record->id);
  return m_pIndexInUse->GetGroupRecord(*group);
}

void C3DObjectPrivateDX81::SetGroupStages(IDirect3DDevice8* device, UINT group, bool colourFallback) {
  const DWORD o = m_renderOptions;
  // Unbinds the texture of the group drawn before, so a group without one does not inherit it.
  device->SetTexture(0, nullptr);
  if (o & kOptionMaterial) {
    // The material is 17 floats: diffuse at 0, ambient at 4, specular at 8, emissive at 12, four
    // each, and the power at 16. A group without a material keeps the one set last on the device.
    if (const float* m = GetMaterial(group)) {
      D3DMATERIAL8 material;
      std::memcpy(&material.Diffuse, m, 4 * sizeof(float));
      std::memcpy(&material.Ambient, m + 4, 4 * sizeof(float));
      std::memcpy(&material.Specular, m + 8, 4 * sizeof(float));
      std::memcpy(&material.Emissive, m + 12, 4 * sizeof(float));
      material.Power = m[16];
      device->SetMaterial(&material);
    }
  }
  C3DTexture* stage0 = GetStageTexture(group, 0);
  if ((o & kOptionStage0) && stage0) {
    stage0->Apply(o, 0);
  } else if (colourFallback && (o & kOptionObjectColour)) {
    // With no stage 0 texture, the vertex's diffuse colour is multiplied by the texture factor,
    // which carries the object colour. A diffuse red of 1.0 and a factor red of 0.5 give 0.5. The
    // blend factors matter only if SetDrawStates has enabled blending.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetStage(device, 0, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTA_TFACTOR, false);
    SetStage(device, 0, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTA_TFACTOR, true);
  }
  C3DTexture* stage1 = GetStageTexture(group, 1);
  if ((o & kOptionStage1) && stage1) stage1->Apply(o, 1);
}

HRESULT C3DObjectPrivateDX81::DrawRecord(IDirect3DDevice8* device, const GroupRecord* r, bool cull) {
  D3DPRIMITIVETYPE type;
  // Negative fields are refused before the casts to UINT below, which would turn them into very
  // large positions and counts.
  if (!Primitive(r->primitiveType, &type) || r->primitiveType < 0 || r->primitiveCount < 0 || r->firstIndex < 0 ||
      r->firstVertex < 0 || r->vertexCount < 0)
    return RESULT_FAIL;
  // Set even for an empty group, which then counts as drawn without a device call.
  if (cull) device->SetRenderState(D3DRS_CULLMODE, GroupCull(r->cullMode));
  if (r->primitiveCount == 0) return RESULT_OK;
  if (IsPointSprite()) {
    // Point sprites are drawn straight from the vertex buffer, starting at the group's first index.
    if (int64_t(r->firstIndex) + r->primitiveCount > int64_t(m_bufferVertices)) return RESULT_FAIL;
    if (m_pIndexInUse) m_pIndexInUse->DrawGroup(r);
    return device->DrawPrimitive(D3DPT_POINTLIST, UINT(r->firstIndex), UINT(r->primitiveCount));
  }
  // Both ranges must fit. A triangle list with firstIndex 6 and 4 primitives needs indices 6 to
  // 17, so the index object must hold at least 18. The index values themselves are not checked
  // against vertexCount.
  if (!m_pIndexInUse || int64_t(r->firstVertex) + r->vertexCount > int64_t(m_bufferVertices) ||
      int64_t(r->firstIndex) + ElementsOf(type, r->primitiveCount) > int64_t(m_pIndexInUse->GetIndexCount()))
    return RESULT_FAIL;
  // Must precede the draw: it binds the index buffer with firstVertex as the base. Index values
  // are therefore relative to the group, and the minimum index passed below is 0. In a group
  // starting at vertex 100, index 3 reads vertex 103.
  m_pIndexInUse->DrawGroup(r);
  return device->DrawIndexedPrimitive(type, 0, UINT(r->vertexCount), UINT(r->firstIndex), UINT(r->primitiveCount));
}

void C3DObjectPrivateDX81::Render() {
  IDirect3DDevice8* device = Device();
  // Starts from success so that Note can keep a failure of any group; a later good draw does not
  // hide it.
  m_lastDraw = RESULT_OK;
  if (!device) {
    m_lastDraw = RESULT_FAIL;
    return;
  }
  SetDrawStates(device, true);
  for (UINT pass = 0; pass < m_groupCount; ++pass) {
    UINT group = 0;
    const GroupRecord* r = PassGroup(pass, &group);
    // One bad pass is noted and skipped, and the remaining groups are still drawn.
    if (!r) {
      Note(RESULT_FAIL);
      continue;
    }
    SetGroupStages(device, group, true);
    Note(DrawRecord(device, r, true));
  }
}

void C3DObjectPrivateDX81::RenderGroup(UINT pass) {
  IDirect3DDevice8* device = Device();
  UINT group = 0;
  const GroupRecord* r = PassGroup(pass, &group);
  // Failure is stored up front so that the early return below already reports it.
  m_lastDraw = RESULT_FAIL;
  if (!device || !r) return;
  SetDrawStates(device, true);
  SetGroupStages(device, group, true);
  m_lastDraw = DrawRecord(device, r, true);
}

void C3DObjectPrivateDX81::RenderRaw() {
  IDirect3DDevice8* device = Device();
  m_lastDraw = RESULT_OK;
  if (!device) {
    m_lastDraw = RESULT_FAIL;
    return;
  }
  // Sets only transforms, stream and FVF, so the caller's render states, textures and material
  // stay in force. The cull mode is the exception, as each record still sets its own.
  SetStream(device);
  for (UINT pass = 0; pass < m_groupCount; ++pass) {
    UINT group = 0;
    const GroupRecord* r = PassGroup(pass, &group);
    Note(r ? DrawRecord(device, r, true) : RESULT_FAIL);
  }
}

void C3DObjectPrivateDX81::RenderGroupRaw(UINT pass) {
  IDirect3DDevice8* device = Device();
  UINT group = 0;
  const GroupRecord* r = PassGroup(pass, &group);
  m_lastDraw = RESULT_FAIL;
  if (!device || !r) return;
  SetStream(device);
  // Unlike RenderRaw, this leaves the caller's cull mode alone.
  m_lastDraw = DrawRecord(device, r, false);
}

void C3DObjectPrivateDX81::BeginGroup(UINT pass) {
  IDirect3DDevice8* device = Device();
  UINT group = 0;
  const GroupRecord* r = PassGroup(pass, &group);
  m_lastDraw = RESULT_FAIL;
  if (!device || !r) return;
  // The point size is left out because DrawPrimitives sets it for each draw. A result of success
  // here means that the group is ready, not that anything was drawn.
  SetDrawStates(device, false);
  SetGroupStages(device, group, false);
  if (m_pIndexInUse) m_pIndexInUse->DrawGroup(r);
  m_lastDraw = RESULT_OK;
}

void C3DObjectPrivateDX81::DrawGroup(UINT pass) {
  UINT group = 0;
  const GroupRecord* r = PassGroup(pass, &group);
  if (!r) {
    m_lastDraw = RESULT_FAIL;
    return;
  }
  // Neither this nor DrawPrimitives binds the stream or the group's textures, so BeginGroup must
  // have run for this mesh with no other mesh bound since.
  DrawPrimitives(INT(group), r->firstIndex, r->primitiveCount, r->primitiveType, r->cullMode);
}

void C3DObjectPrivateDX81::DrawPrimitives(INT, INT firstVertex, INT primitiveCount, INT type, INT cull) {
  IDirect3DDevice8* device = Device();
  D3DPRIMITIVETYPE primitive;
  m_lastDraw = RESULT_FAIL;
  // Everything is checked before a device state changes. A strip of 10 triangles from vertex 4
  // needs 12 vertices, so the buffer must hold at least 16.
  if (!device || !Primitive(type, &primitive) || cull < -1 || cull > 3 || firstVertex < 0 || primitiveCount < 0 ||
      int64_t(firstVertex) + ElementsOf(primitive, primitiveCount) > int64_t(m_bufferVertices))
    return;
  if (IsPointSprite()) device->SetRenderState(D3DRS_POINTSIZE, D3D8FloatState(m_pointSize));
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_color);
  // The argument is a position in kCullTable, not a Direct3D value: 2 gives clockwise, while 1, 3
  // and -1 all give counter-clockwise culling.
  device->SetRenderState(D3DRS_CULLMODE, cull == -1 ? DWORD(D3DCULL_CCW) : DWORD(kCullTable[cull]));
  m_lastDraw = primitiveCount == 0 ? RESULT_OK : device->DrawPrimitive(primitive, UINT(firstVertex), UINT(primitiveCount));
}

// ---- states ----

HRESULT C3DObjectPrivateDX81::RecordStates() {
  IDirect3DDevice8* device = Device();
  if (!device) return RESULT_OK;
  const WorldData* wd = m_pWorldData;
  const DWORD o = m_renderOptions;
  // Decides what the calls below do. While a block is being recorded, they go into the block and
  // not to the device. When a block exists, they change the device itself, and the capture at the
  // end copies those values into the block.
  const bool recording = m_stateBlock == 0;
  if (recording && device->BeginStateBlock() < 0) return RESULT_OK;

  // Puts both stages into a known state first, since the block would otherwise say nothing about
  // settings left by another mesh. Stage 1 stays disabled here; a group's second texture is
  // applied later by SetGroupStages.
  for (DWORD s = 0; s < 2; ++s) {
    device->SetTexture(s, nullptr);
    device->LightEnable(s, FALSE);
    device->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    for (D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAARG0,
                                         D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2})
      device->SetTextureStageState(s, arg, D3DTA_CURRENT);
    device->SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTextureStageState(s, D3DTSS_ADDRESSW, D3DTADDRESS_WRAP);
    device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, 0);
  }

  // Stage 0 multiplies the texture by the vertex's diffuse colour. With the object colour on, the
  // texture factor takes the first place and is multiplied by the texture if stage 0 is in use,
  // otherwise by the diffuse colour.
  DWORD arg1 = D3DTA_TEXTURE, arg2 = D3DTA_DIFFUSE;
  if (o & kOptionObjectColour) {
    arg1 = D3DTA_TFACTOR;
    arg2 = (o & kOptionStage0) ? D3DTA_TEXTURE : D3DTA_DIFFUSE;
  }
  SetStage(device, 0, D3DTOP_MODULATE, D3DTA_CURRENT, arg1, arg2, true);
  SetStage(device, 0, D3DTOP_MODULATE, D3DTA_CURRENT, arg1, arg2, false);

  device->LightEnable(0, Flag((o & kOptionLights) && wd->lights[0].enabledInUse));
  device->LightEnable(1, Flag((o & kOptionLights) && wd->lights[1].enabledInUse));
  device->LightEnable(2, FALSE);

  device->SetRenderState(D3DRS_FOGENABLE, Flag((o & kOptionFog) && wd->fog.enabledInUse));
  device->SetRenderState(D3DRS_LIGHTING, Flag((o & kOptionLighting) && wd->lightingInUse));
  device->SetRenderState(D3DRS_SPECULARENABLE, Flag((o & kOptionSpecular) && wd->specularInUse));
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  device->SetRenderState(D3DRS_ZENABLE, Flag(o & kOptionDepthTest));
  device->SetRenderState(D3DRS_ZWRITEENABLE, Flag(o & kOptionDepthWrite));
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_color);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  device->SetRenderState(D3DRS_CLIPPING, TRUE);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  device->SetRenderState(D3DRS_AMBIENT, wd->ambientColor);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);

  // The vertex's first colour feeds diffuse and ambient and its second feeds specular, so of the
  // material's colours only emissive is named as a source. These choices take effect because
  // D3DRS_COLORVERTEX is switched on below.
  if (o & kOptionMaterial) {
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  } else {
    for (D3DRENDERSTATETYPE source : {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE,
                                      D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE})
      device->SetRenderState(source, D3DMCS_COLOR2);
  }
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);

  if (o & kOptionAlphaTested) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
  }

  // Has to follow the general settings, because it overrides the lighting, shading and sprite
  // switches made above. Point sprites carry no normals, so lighting is turned off for them.
  if (IsPointSprite()) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSIZE, D3D8FloatState(wd->pointSpriteMaxSize));
    device->SetRenderState(D3DRS_POINTSIZE_MIN, D3D8FloatState(0.0f));
    // Limits the drawn size: a mesh point size of 150 comes out no larger than 100. With scaling
    // disabled, the size is in pixels and does not shrink with distance, and the three scale
    // factors have no effect.
    device->SetRenderState(D3DRS_POINTSIZE_MAX, D3D8FloatState(100.0f));
    device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSCALE_A, D3D8FloatState(1.0f));
    device->SetRenderState(D3DRS_POINTSCALE_B, D3D8FloatState(0.0f));
    device->SetRenderState(D3DRS_POINTSCALE_C, D3D8FloatState(0.0f));
  }

  if (recording) {
    DWORD token = 0;
    // If ending the block fails, the token stays 0, and the next call records from the start.
    if (device->EndStateBlock(&token) >= 0) m_stateBlock = token;
  } else {
    device->CaptureStateBlock(m_stateBlock);
  }
  return RESULT_OK;
}

void C3DObjectPrivateDX81::ApplyStates() {
  IDirect3DDevice8* device = Device();
  if (!device) return;
  if (m_stateBlock) device->ApplyStateBlock(m_stateBlock);
  // Set after the block, which holds the colour from when it was recorded, so a change of m_color
  // shows without recording again.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_color);
}

HRESULT C3DObjectPrivateDX81::OnResetDevice(DWORD) {
  // OnLostDevice has normally cleared the token by now, so this records a new block. The vertex
  // buffer needs no such step, as system-memory resources survive a device reset.
  RecordStates();
  return RESULT_OK;
}

HRESULT C3DObjectPrivateDX81::OnLostDevice(DWORD) {
  // Direct3D 8 requires state blocks to be deleted before the device is reset.
  DeleteStateBlock();
  return RESULT_OK;
}

// ---- kinds ----

C3DObjectNormalDX81::C3DObjectNormalDX81(WorldData* worldData)
    : C3DObjectPrivateDX81(worldData, kObjectVertexLit,
                           D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1) {}

// By this FVF a vertex takes 12 + 12 + 4 + 4 + 16 = 48 bytes, the last 16 being two coordinate
// pairs, and the layout's stride has to agree.
C3DObjectMultiTexturesDX81::C3DObjectMultiTexturesDX81(WorldData* worldData)
    : C3DObjectPrivateDX81(worldData, kObjectVertexTwoTexture,
                           D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2) {}

// Position and diffuse colour only, 16 bytes a vertex by the FVF.
C3DObjectPointSpriteDX81::C3DObjectPointSpriteDX81(WorldData* worldData)
    : C3DObjectPrivateDX81(worldData, kObjectVertexPointSprite, D3DFVF_XYZ | D3DFVF_DIFFUSE) {}

C3DObjectScreenDX81::C3DObjectScreenDX81(WorldData* worldData)
    : C3DObjectPrivateDX81(worldData, kObjectVertexScreen, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1) {}

// SetStream calls this before it binds the vertex buffer, so each draw path through SetStream gets
// the view's projection. Without an engine or a view the device's current projection stays, and
// the answer is still success.
HRESULT C3DObjectScreenDX81::BeginTransform() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (engine && engine->GetView()) engine->GetView()->ApplyProjection();
  return RESULT_OK;
}
