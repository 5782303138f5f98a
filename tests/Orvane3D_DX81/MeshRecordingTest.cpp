// The Direct3D 8 meshes and index buffers on the recording back end: buffers and vertex kinds, the
// accessors, the states each render option sets, the state block and the checks on every draw.
#include "C3DObjectIndexDX81.h"
#include "C3DObjectPrivateDX81.h"
#include "DX81TestWorld.h"

namespace {

// Builds small meshes through the engine, draws them on a recorded device, and checks the buffers
// created, the vertex bytes written and the device state in force at each draw. The fixture loads
// one world per test; Mesh makes an empty mesh, Quad a filled one, and Draw runs a callable inside
// a scene with a freshly emptied recording. A mesh has to be created, locked, filled, given its
// groups and unlocked before it can draw, and its accessors do nothing useful while it is
// unlocked. Kind flags and render options are separate sets of bits, so the same number can mean
// different things in each.
const HRESULT kFail = HRESULT(0x80000001);

class MeshRecordingTest : public DX81RecordingTest {
 protected:
  // The base goes first because Load relies on it. A failed ASSERT in SetUp makes the framework
  // skip the test body, so tests may use device without checking it.
  void SetUp() override {
    DX81RecordingTest::SetUp();
    w = &Load();
    device = w->Device();
    ASSERT_NE(device, nullptr);
  }

  // Gives null both when the engine makes nothing and when the object is of another class. The
  // mesh stays the engine's: hand it to DeleteObject rather than deleting it.
  C3DObjectPrivateDX81* Mesh(DWORD kind, DWORD options) {
    return dynamic_cast<C3DObjectPrivateDX81*>(w->engine->CreateObject(kind, options));
  }

  // A screen quad of one strip group with 16-bit indices, filled and committed.
  C3DObjectPrivateDX81* Quad(DWORD options, INT cull = 1, DWORD kind = 0x8010) {
    C3DObjectPrivateDX81* m = Mesh(kind, options);
    // A mesh whose Create failed is still returned, unlocked and unfilled, so the caller's own
    // checks are what notice it.
    if (!m || m->Create(1, 4, 4) < 0) return m;
    // Needed before the writes below, which are ignored while the mesh is unlocked.
    m->Lock();
    // Bit 0 of i picks the column and bit 1 the row, so the corners come out as (0,0), (10,0),
    // (0,10), (10,10), the zigzag order that a strip of two triangles needs.
    for (UINT i = 0; i < 4; ++i)
      m->SetVertex(i, float(i & 1) * 10, float(i >> 1) * 10, 0, 0xFF808080, float(i & 1), float(i >> 1), 0, 0, 1, 0);
    m->FillIndices();
    // After the group number come first vertex, vertex count, first index, index count, primitive
    // count, type, cull mode and an id. Four strip indices make two triangles; an id of -1 makes
    // the group draw itself.
    m->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, cull, -1);
    m->Unlock(1);
    return m;
  }

  // Draws inside a scene; the recording then holds only the draw's calls.
  template <class F>
  void Draw(F draw) {
    // A failed ASSERT here only leaves Draw, not the test that called it, so the test carries on
    // with whatever the recording holds.
    ASSERT_EQ(w->engine->BeginScene(), RESULT_OK);
    rec().calls.clear();
    draw();
    // Ends the scene on the device directly. The engine's EndScene would also present the frame.
    device->EndScene();
  }

  // The device state as it was at the last call of that name, or null when nothing was drawn. It
  // belongs to the recorded call, so read it before the next Draw empties the recording.
  const D3D8DeviceState* DrawState(const char* name = "DrawIndexedPrimitive") {
    const D3D8RecordedCall* c = rec().Last(name);
    return c ? c->state.get() : nullptr;
  }

  DX81World* w = nullptr;
  IDirect3DDevice8* device = nullptr;
};

TEST_F(MeshRecordingTest, EachVertexKindMakesItsBufferInSystemMemory) {
  // The stride follows from the format bits. 0x1D2 is position, normal, diffuse, specular and one
  // coordinate pair: 12 + 12 + 4 + 4 + 8 = 40 bytes. 0x2D2 has a second pair and needs 48; 0x42,
  // position and diffuse, needs 16. In the last row two kind bits are set and the one-texture kind
  // wins.
  struct Kind {
    DWORD flags;
    BYTE stride;
    DWORD fvf;
  };
  for (const Kind& k : {Kind{0x2, 40, 0x1D2}, Kind{0x4, 48, 0x2D2}, Kind{0x8, 16, 0x42}, Kind{0x10, 24, 0x142},
                        Kind{0x6, 40, 0x1D2}}) {
    SCOPED_TRACE(k.flags);
    rec().calls.clear();
    C3DObjectPrivateDX81* m = Mesh(k.flags, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetUsage(), 0x208u);
    ASSERT_EQ(m->Create(2, 7, 9), RESULT_OK);
    BYTE stride = 0;
    EXPECT_NE(m->GetVertexBuffer(&stride), nullptr);
    EXPECT_EQ(stride, k.stride);
    EXPECT_EQ(m->GetFvf(), k.fvf);
    const D3D8RecordedCall* vb = rec().Last("CreateVertexBuffer");
    ASSERT_NE(vb, nullptr);
    // The size is vertices times stride, so 7 vertices of 40 bytes ask for 280.
    EXPECT_EQ(vb->args, (std::vector<DWORD>{7u * k.stride, 0x208, k.fvf, D3DPOOL_SYSTEMMEM}));
    const D3D8RecordedCall* ib = rec().Last("CreateIndexBuffer");
    ASSERT_NE(ib, nullptr);
    // Nine 16-bit indices take 18 bytes. System memory matters here, since such buffers outlive a
    // device reset.
    EXPECT_EQ(ib->args, (std::vector<DWORD>{18, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM}));
    EXPECT_EQ(w->engine->DeleteObject(m), RESULT_OK);
  }
  // 32-bit indices: asked for by the kind flags.
  C3DObjectPrivateDX81* big = Mesh(0x10010, 0);
  ASSERT_EQ(big->Create(1, 3, 3), RESULT_OK);
  auto* index = dynamic_cast<C3DObjectIndex32DX81*>(big->GetObjectIndex());
  // The cast proves the index object's class, since the 32-bit kind flag must choose it.
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(rec().Last("CreateIndexBuffer")->args, (std::vector<DWORD>{12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX32, 2}));
  BYTE size = 0;
  EXPECT_EQ(big->GetIndexBuffer(&size), nullptr) << "no indices while unlocked";
  // The index size is reported even though the pointer asked for at the same time was null.
  EXPECT_EQ(size, 4);
  big->Lock();
  EXPECT_NE(big->GetIndexBuffer(&size), nullptr);
  // The value does not fit in 16 bits, so reading it back whole shows that nothing was cut off.
  big->SetIndex(2, 0x12345678);
  EXPECT_EQ(big->GetIndex(2), 0x12345678);
  big->Unlock(0);
}

TEST_F(MeshRecordingTest, AFailingBufferFailsCreate) {
  C3DObjectPrivateDX81* m = Mesh(0x10, 0);
  // The queued failure is used up by the first Create. The next Create gets past the vertex buffer
  // and fails at the index buffer, and the third succeeds, so a mesh can be created again after
  // either failure.
  rec().Script("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(m->Create(1, 4, 4), kFail);
  EXPECT_EQ(m->GetVertexBuffer(nullptr), nullptr);
  rec().Script("CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(m->Create(1, 4, 4), kFail);
  EXPECT_EQ(m->Create(1, 4, 4), RESULT_OK);
}

TEST_F(MeshRecordingTest, VerticesAreWrittenWhereTheKindHasThemAndOnlyWhileLocked) {
  C3DObjectPrivateDX81* two = Mesh(0x4, 0);
  ASSERT_EQ(two->Create(1, 2, 3), RESULT_OK);
  // Unlocked: nothing is written and everything reads as zero.
  two->SetVertex(0, 1, 2, 3, 0xFF112233, 0.5f, 0.25f, 0, 1, 0, 0xFF445566);
  // Starts away from zero, so reading 0 proves the getter wrote to it even though the mesh is
  // unlocked.
  Vector3 p = {9, 9, 9};
  EXPECT_EQ(two->GetPosition(&p, 0)->x, 0.0f);
  EXPECT_EQ(two->GetVertexColor(0), 0u);
  EXPECT_EQ(two->GetIndex(0), -1);

  two->Lock();
  ASSERT_TRUE(two->IsLocked());
  two->SetVertex(0, 1, 2, 3, 0xFF112233, 0.5f, 0.25f, 0, 1, 0, 0xFF445566);
  // SetVertex takes one coordinate pair and writes it to both sets. SetTexCoord2 afterwards must
  // change the second set and leave the first alone.
  Vector2 t1, t2;
  EXPECT_EQ(two->GetTexCoord(&t1, 0)->x, 0.5f);
  EXPECT_EQ(two->GetTexCoord2(&t2, 0)->y, 0.25f) << "the second set takes the coordinates too";
  two->SetTexCoord2(0, 0.75f, 1.0f);
  EXPECT_EQ(two->GetTexCoord(&t1, 0)->x, 0.5f);
  EXPECT_EQ(two->GetTexCoord2(&t2, 0)->x, 0.75f);
  Vector3 n;
  EXPECT_EQ(two->GetNormal(&n, 0)->y, 1.0f);
  EXPECT_EQ(two->GetVertexSpecular(0), 0xFF445566u);
  // The bytes sit where the device format puts them.
  BYTE* bytes = nullptr;
  // The buffer is fetched now but locked by the test only after the mesh has been unlocked, so
  // that the two locks do not overlap.
  auto* vb = static_cast<IDirect3DVertexBuffer8*>(two->GetVertexBuffer(nullptr));
  two->SetIndex(1, 0x10002);
  EXPECT_EQ(two->GetIndex(1), 2) << "16-bit indices keep the low bits";
  // Outside the buffer: ignored, zeros and -1.
  two->SetVertexColor(2, 0xFFFFFFFF);
  // The mesh has 2 vertices and 3 indices, so vertex 2 and index 3 are the first ones outside.
  // Reading them gives the same answers as an unlocked mesh does.
  EXPECT_EQ(two->GetVertexColor(2), 0u);
  two->SetIndex(3, 7);
  EXPECT_EQ(two->GetIndex(3), -1);
  two->Unlock(0);
  ASSERT_EQ(vb->Lock(0, 0, &bytes, D3DLOCK_READONLY), D3D_OK);
  float x;
  DWORD colour;
  float u2;
  // In this 48-byte vertex the position starts at 0, the normal at 12, diffuse at 24, specular at
  // 28 and the two coordinate pairs at 32 and 40. The copies avoid reading floats through a byte
  // pointer.
  std::memcpy(&x, bytes + 0, 4);
  std::memcpy(&colour, bytes + 24, 4);
  std::memcpy(&u2, bytes + 40, 4);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(colour, 0xFF112233u);
  EXPECT_EQ(u2, 0.75f);
  vb->Unlock();

  // A point sprite has only a position and a colour.
  C3DObjectPrivateDX81* sprite = Mesh(0x8, 0);
  ASSERT_EQ(sprite->Create(1, 1, 1), RESULT_OK);
  sprite->Lock();
  sprite->SetVertex(0, 4, 5, 6, 0xFF0000FF, 0.5f, 0.5f, 1, 0, 0, 0xFFFFFFFF);
  // Odd starting values show that members this kind does not have are left untouched rather than
  // set to zero.
  Vector3 pos = {0, 0, 0}, normal = {7, 7, 7};
  DWORD c = 0, s = 0x99;
  Vector2 uv = {3, 3};
  sprite->GetVertex(0, &pos, &c, &uv, &normal, &s);
  EXPECT_EQ(pos.z, 6.0f);
  EXPECT_EQ(c, 0xFF0000FFu);
  EXPECT_EQ(uv.x, 3.0f);
  EXPECT_EQ(normal.x, 7.0f);
  EXPECT_EQ(s, 0x99u);
  // Every output is optional; a null pointer just skips that member.
  sprite->GetVertex(0, nullptr, nullptr, nullptr, nullptr, nullptr);
  sprite->Unlock(0);
  BYTE stride = 0;
  sprite->GetVertexBuffer(&stride);
  EXPECT_EQ(stride, 16);
}

TEST_F(MeshRecordingTest, UnlockComputesNormalsWhileTheBufferIsStillLocked) {
  // As a kind flag 0x4000 asks for normals to be computed at Unlock; as a render option the same
  // number means wireframe. The flag is dropped once the work is done, as the check after Unlock
  // shows.
  C3DObjectPrivateDX81* m = Mesh(0x2 | 0x4000, 0);
  ASSERT_EQ(m->Create(1, 3, 3), RESULT_OK);
  m->Lock();
  // The triangle lies in the plane z = 0, so its normal points along z. The check takes the
  // absolute value because the sign depends on the winding.
  m->SetPosition(0, 0, 0, 0);
  m->SetPosition(1, 1, 0, 0);
  m->SetPosition(2, 0, 1, 0);
  m->FillIndices();
  m->SetGroup(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  ASSERT_EQ(m->Unlock(1), RESULT_OK);
  EXPECT_FALSE(m->IsLocked());
  EXPECT_EQ(m->GetKindFlags() & 0x4000, 0u);
  // Locked again because GetNormal would read zeros from an unlocked mesh.
  m->Lock();
  Vector3 n;
  m->GetNormal(&n, 1);
  EXPECT_FLOAT_EQ(std::fabs(n.z), 1.0f);
  m->Unlock(0);
}

// One row pairs an option mask with the single device state it must produce at the draw.
struct OptionCase {
  const char* what;
  DWORD options;
  D3DRENDERSTATETYPE state;
  DWORD expected;
};

TEST_F(MeshRecordingTest, EachRenderOptionSetsItsStateForTheDraw) {
  // 0x8 stands twice because the alpha option switches on both testing and blending. Rows with
  // options 0 check that a state is actively turned off rather than left as it was.
  const OptionCase cases[] = {
      {"depth test", 0x8000, D3DRS_ZENABLE, TRUE},
      {"no depth test", 0, D3DRS_ZENABLE, FALSE},
      {"depth writes", 0x10000, D3DRS_ZWRITEENABLE, TRUE},
      {"no depth writes", 0, D3DRS_ZWRITEENABLE, FALSE},
      {"fog", 0x4, D3DRS_FOGENABLE, TRUE},
      {"alpha test", 0x8, D3DRS_ALPHATESTENABLE, TRUE},
      {"alpha blend", 0x8, D3DRS_ALPHABLENDENABLE, TRUE},
      {"no alpha", 0, D3DRS_ALPHABLENDENABLE, FALSE},
      {"specular", 0x10, D3DRS_SPECULARENABLE, TRUE},
      {"wireframe", 0x4000, D3DRS_FILLMODE, D3DFILL_WIREFRAME},
      {"solid", 0, D3DRS_FILLMODE, D3DFILL_SOLID},
  };
  // The fog option works only while the world's own fog switch is on too.
  w->data->fog.enabledInUse = 1;
  w->data->fog.color = 0;
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    C3DObjectPrivateDX81* m = Quad(c.options);
    ASSERT_NE(m, nullptr);
    Draw([&] { m->Render(); });
    EXPECT_EQ(m->GetLastDrawResult(), D3D_OK);
    // Taken from the device at the moment of drawing, so a state counts however it was set.
    const D3D8DeviceState* s = DrawState();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->renderStates[c.state], c.expected);
    // A fixed-function draw passes the vertex format as the shader handle: 0x142 is position,
    // diffuse and one coordinate pair, which also explains the stride of 24.
    EXPECT_EQ(s->vertexShader, 0x142u);
    EXPECT_EQ(s->pixelShader, 0u);
    EXPECT_EQ(s->streamStride, 24u);
    EXPECT_EQ(w->engine->DeleteObject(m), RESULT_OK);
  }
}

TEST_F(MeshRecordingTest, TheWorldSwitchesTurnOptionsOff) {
  C3DObjectPrivateDX81* m = Quad(0x8 | 0x10 | 0x4 | 0x10000);
  // The switches change after the mesh has been built, so they must be read at each draw. An
  // option takes effect only if the world allows it, and with depth testing off even the depth
  // write option is ignored. Wireframe works the other way round: the world turns it on without
  // the mesh asking.
  w->data->alphaInUse = 0;
  w->data->specularInUse = 0;
  w->data->fog.enabledInUse = 0;
  w->data->depthTestInUse = 0;
  w->data->wireframe = 1;
  Draw([&] { m->Render(); });
  const D3D8DeviceState* s = DrawState();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->renderStates[D3DRS_ALPHABLENDENABLE], 0u);
  EXPECT_EQ(s->renderStates[D3DRS_ALPHATESTENABLE], 0u);
  EXPECT_EQ(s->renderStates[D3DRS_SPECULARENABLE], 0u);
  EXPECT_EQ(s->renderStates[D3DRS_FOGENABLE], 0u);
  EXPECT_EQ(s->renderStates[D3DRS_ZWRITEENABLE], 0u);
  EXPECT_EQ(s->renderStates[D3DRS_FILLMODE], DWORD(D3DFILL_WIREFRAME)) << "the world's wireframe switch";
}

TEST_F(MeshRecordingTest, GroupCullModesAreDirect3DValuesAndAnyOtherDrawsWithoutCulling) {
  struct Case {
    INT cull;
    DWORD expected;
  };
  // 1, 2 and 3 go to the device unchanged as none, clockwise and counter-clockwise. Anything
  // outside that range, including negative and very large values, becomes D3DCULL_NONE.
  for (const Case& c : {Case{1, D3DCULL_NONE}, Case{2, D3DCULL_CW}, Case{3, D3DCULL_CCW}, Case{0, D3DCULL_NONE},
                        Case{-1, D3DCULL_NONE}, Case{4, D3DCULL_NONE}, Case{0x7FFFFFFF, D3DCULL_NONE}}) {
    SCOPED_TRACE(c.cull);
    C3DObjectPrivateDX81* m = Quad(0, c.cull);
    Draw([&] { m->Render(); });
    ASSERT_NE(DrawState(), nullptr);
    EXPECT_EQ(DrawState()->renderStates[D3DRS_CULLMODE], c.expected);
    // RenderRaw sets the cull mode of each group as well, unlike RenderGroupRaw, which leaves that
    // state alone.
    Draw([&] { m->RenderRaw(); });
    ASSERT_NE(DrawState(), nullptr);
    EXPECT_EQ(DrawState()->renderStates[D3DRS_CULLMODE], c.expected);
    w->engine->DeleteObject(m);
  }
}

TEST_F(MeshRecordingTest, ObjectColourWithoutATextureModulatesTheVertexColourByTheFactor) {
  // The object colour travels as the texture factor. With no texture at stage 0 the vertex colour
  // takes the texture's place, so the pixel is diffuse times factor for colour and alpha alike.
  C3DObjectPrivateDX81* m = Quad(0x20000);
  m->SetColor(0x80FF0000);
  Draw([&] { m->Render(); });
  const D3D8DeviceState* s = DrawState();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->renderStates[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(s->renderStates[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(s->stageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(s->stageStates[0][D3DTSS_COLORARG1], D3DTA_DIFFUSE);
  EXPECT_EQ(s->stageStates[0][D3DTSS_COLORARG2], D3DTA_TFACTOR);
  EXPECT_EQ(s->stageStates[0][D3DTSS_ALPHAARG1], D3DTA_DIFFUSE);
  EXPECT_EQ(s->stageStates[0][D3DTSS_ALPHAARG2], D3DTA_TFACTOR);
  EXPECT_EQ(s->textures[0], nullptr);
}

TEST_F(MeshRecordingTest, StateBlockOptionAppliesTheBlockAndTheMeshColour) {
  // 0x400 makes the draw apply the recorded block instead of relying on separate state calls
  // alone.
  C3DObjectPrivateDX81* m = Quad(0x400 | 0x2 | 0x20000 | 0x800);
  ASSERT_NE(m->GetStateBlock(), 0u);
  // Colour and lighting change after Quad has recorded the block, so the draw must set both on top
  // of it; values taken from the block alone would be stale.
  m->SetColor(0x40302010);
  w->data->lightingInUse = 1;
  Draw([&] { m->Render(); });
  ASSERT_EQ(rec().Count("ApplyStateBlock"), 1u);
  EXPECT_EQ(rec().Last("ApplyStateBlock")->args[0], m->GetStateBlock());
  const D3D8DeviceState* s = DrawState();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->renderStates[D3DRS_TEXTUREFACTOR], 0x40302010u);
  EXPECT_EQ(s->renderStates[D3DRS_LIGHTING], 1u);
  EXPECT_EQ(s->stageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE)) << "from the block";
  EXPECT_EQ(s->renderStates[D3DRS_NORMALIZENORMALS], 1u);
  // Without a stage-0 texture the object colour falls back to the vertex colour.
  EXPECT_EQ(s->stageStates[0][D3DTSS_COLORARG1], D3DTA_DIFFUSE);
  EXPECT_EQ(s->stageStates[0][D3DTSS_COLORARG2], D3DTA_TFACTOR);
}

TEST_F(MeshRecordingTest, MaterialsGoToTheDeviceWithTheMaterialOption) {
  C3DObjectPrivateDX81* m = Quad(0x20);
  // Sixteenths are exact in binary, so plain equality works. The layout is diffuse 0 to 3, ambient
  // 4 to 7, specular 8 to 11, emissive 12 to 15 and power at 16. Each checked member therefore
  // names its own slot: emissive blue is 14 / 16 and power 16 / 16 = 1.
  float material[kMaterialFloats];
  for (int k = 0; k < kMaterialFloats; ++k) material[k] = float(k) / 16.0f;
  m->SetMaterial(0, material);
  Draw([&] { m->Render(); });
  const D3D8RecordedCall* set = rec().Last("SetMaterial");
  ASSERT_NE(set, nullptr);
  D3DMATERIAL8 got = DataOf<D3DMATERIAL8>(set);
  EXPECT_EQ(got.Diffuse.g, 1.0f / 16.0f);
  EXPECT_EQ(got.Ambient.r, 4.0f / 16.0f);
  EXPECT_EQ(got.Specular.a, 11.0f / 16.0f);
  EXPECT_EQ(got.Emissive.b, 14.0f / 16.0f);
  EXPECT_EQ(got.Power, 1.0f);
  EXPECT_EQ(DrawState()->material.Power, 1.0f);

  C3DObjectPrivateDX81* plain = Quad(0);
  Draw([&] { plain->Render(); });
  EXPECT_EQ(rec().Count("SetMaterial"), 0u);
}

TEST_F(MeshRecordingTest, RecordingTwiceCapturesTheSameBlockWithTheStatesSetOnTheDevice) {
  C3DObjectPrivateDX81* m = Quad(0x8000 | 0x20 | 0x2000 | 0x1 | 0x2);
  const DWORD block = m->GetStateBlock();
  ASSERT_NE(block, 0u);
  rec().calls.clear();
  // With a block already present, RecordStates sets the states on the device itself and captures
  // them into the same handle. No new block is begun, and inStateBlock is false for those calls.
  ASSERT_EQ(m->RecordStates(), RESULT_OK);
  EXPECT_EQ(rec().Count("BeginStateBlock"), 0u);
  ASSERT_EQ(rec().Count("CaptureStateBlock"), 1u);
  EXPECT_EQ(rec().Last("CaptureStateBlock")->args[0], block);
  EXPECT_EQ(m->GetStateBlock(), block);
  EXPECT_FALSE(rec().Last("SetRenderState")->inStateBlock);

  // What the block holds, read back after applying it.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  device->ApplyStateBlock(block);
  DWORD v = 0;
  auto state = [&](D3DRENDERSTATETYPE s) {
    device->GetRenderState(s, &v);
    return v;
  };
  EXPECT_EQ(state(D3DRS_ZFUNC), DWORD(D3DCMP_LESS));
  EXPECT_EQ(state(D3DRS_ZENABLE), 1u);
  // The options include the depth test but not depth writes, so the block holds one on and the
  // other off.
  EXPECT_EQ(state(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(state(D3DRS_DIFFUSEMATERIALSOURCE), DWORD(D3DMCS_COLOR1));
  EXPECT_EQ(state(D3DRS_SPECULARMATERIALSOURCE), DWORD(D3DMCS_COLOR2));
  EXPECT_EQ(state(D3DRS_EMISSIVEMATERIALSOURCE), DWORD(D3DMCS_MATERIAL));
  EXPECT_EQ(state(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(state(D3DRS_ALPHAFUNC), DWORD(D3DCMP_NOTEQUAL));
  EXPECT_EQ(state(D3DRS_ALPHAREF), 1u);
  EXPECT_EQ(state(D3DRS_AMBIENT), w->data->ambientColor);
  EXPECT_EQ(state(D3DRS_NORMALIZENORMALS), 1u);
  EXPECT_EQ(state(D3DRS_COLORVERTEX), 1u);
  BOOL on = FALSE;
  device->GetLightEnable(0, &on);
  EXPECT_EQ(on, w->data->lights[0].enabledInUse ? TRUE : FALSE);
  // The world fills only lights 0 and 1, yet the block has to keep index 2 switched off as well.
  device->GetLightEnable(2, &on);
  EXPECT_EQ(on, FALSE);
  DWORD op = 0;
  device->GetTextureStageState(0, D3DTSS_COLORARG1, &op);
  EXPECT_EQ(op, D3DTA_TEXTURE);
  device->GetTextureStageState(1, D3DTSS_ADDRESSU, &op);
  EXPECT_EQ(op, DWORD(D3DTADDRESS_WRAP));

  // Without the material option every source is the second colour.
  C3DObjectPrivateDX81* plain = Quad(0);
  // Replaces the first mesh's values on the same device, so the differences below come from the
  // options alone.
  device->ApplyStateBlock(plain->GetStateBlock());
  EXPECT_EQ(state(D3DRS_DIFFUSEMATERIALSOURCE), DWORD(D3DMCS_COLOR2));
  EXPECT_EQ(state(D3DRS_AMBIENTMATERIALSOURCE), DWORD(D3DMCS_COLOR2));
  EXPECT_EQ(state(D3DRS_ALPHAFUNC), DWORD(D3DCMP_ALWAYS));
}

TEST_F(MeshRecordingTest, PointSpritesDrawStraightFromTheBufferWithTheirSize) {
  C3DObjectPrivateDX81* m = Mesh(0x8, 0x400);
  ASSERT_EQ(m->Create(1, 6, 6), RESULT_OK);
  m->Lock();
  for (UINT i = 0; i < 6; ++i) m->SetVertex(i, float(i), 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
  m->FillIndices();
  // The group starts at index 2 and has four points, so the draw covers 2 to 5 and ends exactly at
  // the six-vertex buffer's end.
  m->SetGroup(0, 0, 6, 2, 4, 4, PRIMITIVE_POINT_LIST, 1, -1);
  m->Unlock(1);
  m->SetPointSize(0.5f);
  Draw([&] { m->Render(); });
  EXPECT_EQ(rec().Count("DrawIndexedPrimitive"), 0u);
  const D3D8RecordedCall* draw = rec().Last("DrawPrimitive");
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->args, (std::vector<DWORD>{D3DPT_POINTLIST, 2, 4}));
  // The size is scaled by 100 on its way to the device: 0.5 becomes 50, against a maximum of 100.
  EXPECT_EQ(draw->state->renderStates[D3DRS_POINTSIZE], D3D8FloatState(50.0f));
  EXPECT_EQ(draw->state->renderStates[D3DRS_POINTSPRITEENABLE], 1u) << "from the state block";
  EXPECT_EQ(draw->state->renderStates[D3DRS_SHADEMODE], DWORD(D3DSHADE_FLAT));
  EXPECT_EQ(draw->state->renderStates[D3DRS_POINTSIZE_MAX], D3D8FloatState(100.0f));
  EXPECT_EQ(draw->state->stageStates[0][D3DTSS_COLORARG2], D3DTA_TFACTOR);
  // Points beyond the buffer are refused.
  m->SetGroup(0, 0, 6, 4, 4, 4, PRIMITIVE_POINT_LIST, 1, -1);
  Draw([&] { m->Render(); });
  EXPECT_EQ(rec().Count("DrawPrimitive"), 0u);
  // Starting at 4 with four points would end at 8, past the six vertices, so the draw is refused
  // before it reaches the device.
  EXPECT_EQ(m->GetLastDrawResult(), kFail);
}

TEST_F(MeshRecordingTest, APassDrawsTheGroupItsRecordNames) {
  C3DObjectPrivateDX81* m = Mesh(0x10, 0);
  ASSERT_EQ(m->Create(2, 8, 8), RESULT_OK);
  m->Lock();
  // The inner call's return value is where the outer one starts, so the two ranges lie end to end
  // in the index buffer.
  m->FillIndexRange(m->FillIndexRange(0, 4), 4);
  // The last argument makes group 0 stand for group 1. Drawing group 0 therefore uses group 1's
  // list, its indices from 4 on and its clockwise culling, none of which group 0 has itself.
  m->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, 1);
  m->SetGroup(1, 4, 4, 4, 4, 1, PRIMITIVE_TRIANGLE_LIST, 2, -1);
  m->Unlock(1);
  Draw([&] { m->RenderGroup(0); });
  const D3D8RecordedCall* draw = rec().Last("DrawIndexedPrimitive");
  ASSERT_NE(draw, nullptr);
  // Vertices count from the base vertex, hence a minimum index of 0 with a base of 4. The
  // remaining numbers are 4 vertices, start index 4 and one triangle.
  EXPECT_EQ(draw->args, (std::vector<DWORD>{D3DPT_TRIANGLELIST, 0, 4, 4, 1}));
  EXPECT_EQ(draw->state->baseVertexIndex, 4u);
  EXPECT_EQ(draw->state->renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CW));
  EXPECT_EQ(m->GetLastDrawResult(), D3D_OK);

  // The raw draw keeps the cull state as it was.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Draw([&] { m->RenderGroupRaw(0); });
  ASSERT_NE(DrawState(), nullptr);
  EXPECT_EQ(DrawState()->renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
  EXPECT_EQ(rec().Count("SetRenderState"), 0u);
}

// Groups whose id, primitive type or ranges lie outside the mesh draw nothing and answer
// 0x80000001; the other groups of the mesh still draw.
TEST_F(MeshRecordingTest, GroupsOutsideTheTablesOrBuffersAreSkipped) {
  struct Case {
    const char* what;
    INT firstVertex, vertexCount, firstIndex, indexCount, primitives, type, id;
  };
  // The mesh has 4 vertices and 6 indices. Four vertices from 2 would reach 6, and four indices
  // from 3 would reach 7, so both ranges run off the end.
  const Case cases[] = {
      {"id beyond the table", 0, 4, 0, 4, 2, 0, 5},
      {"primitive type 6", 0, 4, 0, 4, 2, 6, -1},
      {"negative primitive type", 0, 4, 0, 4, 2, -1, -1},
      {"vertices beyond the buffer", 2, 4, 0, 4, 2, 0, -1},
      {"negative first vertex", -1, 4, 0, 4, 2, 0, -1},
      {"indices beyond the buffer", 0, 4, 3, 4, 2, 0, -1},
      {"more primitives than indices", 0, 4, 4, 4, 3, 1, -1},
      {"negative primitive count", 0, 4, 0, 4, -2, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C3DObjectPrivateDX81* m = Mesh(0x10, 0);
    ASSERT_EQ(m->Create(2, 4, 6), RESULT_OK);
    m->Lock();
    m->FillIndices();
    m->SetGroup(0, c.firstVertex, c.vertexCount, c.firstIndex, c.indexCount, c.primitives, c.type, 1, c.id);
    // A sound group after the faulty one, to show that Render goes on past a group it has to skip.
    m->SetGroup(1, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
    m->Unlock(0);
    Draw([&] { m->RenderGroup(0); });
    EXPECT_EQ(m->GetLastDrawResult(), kFail);
    EXPECT_EQ(rec().Count("DrawIndexedPrimitive"), 0u);
    Draw([&] { m->Render(); });
    // The failure of group 0 is kept although group 1 was drawn after it, so the caller still
    // learns that something was left out.
    EXPECT_EQ(m->GetLastDrawResult(), kFail);
    EXPECT_EQ(rec().Count("DrawIndexedPrimitive"), 1u) << "the good group";
    Draw([&] { m->RenderRaw(); });
    EXPECT_EQ(m->GetLastDrawResult(), kFail);
    EXPECT_EQ(rec().Count("DrawIndexedPrimitive"), 1u);
    Draw([&] { m->BeginGroup(0); });
    // BeginGroup looks only at the id, so the rows with a bad type or range pass here and are
    // caught when the drawing is done.
    EXPECT_EQ(m->GetLastDrawResult(), c.id == 5 ? kFail : RESULT_OK);
    w->engine->DeleteObject(m);
  }
  C3DObjectPrivateDX81* m = Quad(0);
  Draw([&] { m->RenderGroup(1); });
  EXPECT_EQ(m->GetLastDrawResult(), kFail) << "a pass beyond the table";
  // The pass number is checked before anything is sent, so a refused pass leaves the device states
  // alone.
  EXPECT_EQ(rec().Count("SetRenderState"), 0u);
  EXPECT_EQ(rec().Count("DrawIndexedPrimitive"), 0u);
}

TEST_F(MeshRecordingTest, BeginGroupThenDrawGroupDrawsFromTheStreamWithTheCullTable) {
  C3DObjectPrivateDX81* m = Quad(0x8000, 3);
  m->SetColor(0xFF00FF00);
  Draw([&] {
    m->BeginGroup(0);
    m->DrawGroup(0);
  });
  EXPECT_EQ(rec().Last("SetIndices")->args, (std::vector<DWORD>{1, 0}));
  const D3D8RecordedCall* draw = rec().Last("DrawPrimitive");
  ASSERT_NE(draw, nullptr);
  // This path draws vertices straight from the stream, so the arguments are a first vertex and a
  // primitive count, with no index range.
  EXPECT_EQ(draw->args, (std::vector<DWORD>{D3DPT_TRIANGLESTRIP, 0, 2}));
  EXPECT_EQ(draw->state->renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW)) << "cull table entry 3";
  EXPECT_EQ(draw->state->renderStates[D3DRS_TEXTUREFACTOR], 0xFF00FF00u);
  EXPECT_EQ(draw->state->renderStates[D3DRS_ZENABLE], 1u);

  // DrawPrimitives looks both numbers up in its own tables. Type -1 draws points here, though a
  // group with that type is refused. Cull values run from -1 to 3 and do not match Direct3D's: 1
  // gives counter-clockwise here, while Render takes 1 as no culling.
  struct Case {
    INT type, cull;
    bool drawn;
    D3DPRIMITIVETYPE primitive;
    DWORD cullMode;
  };
  const Case cases[] = {
      {-1, 0, true, D3DPT_POINTLIST, D3DCULL_NONE}, {0, 1, true, D3DPT_TRIANGLESTRIP, D3DCULL_CCW},
      {0, 2, true, D3DPT_TRIANGLESTRIP, D3DCULL_CW}, {4, -1, true, D3DPT_LINESTRIP, D3DCULL_CCW},
      {6, 0, false, D3DPT_POINTLIST, 0},             {-2, 0, false, D3DPT_POINTLIST, 0},
      {0, 4, false, D3DPT_POINTLIST, 0},             {0, -2, false, D3DPT_POINTLIST, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.cull);
    Draw([&] {
      m->BeginGroup(0);
      // Drops the calls made by BeginGroup, so the zero count below concerns DrawPrimitives alone.
      rec().calls.clear();
      m->DrawPrimitives(0, 0, 2, c.type, c.cull);
    });
    const D3D8RecordedCall* d = rec().Last("DrawPrimitive");
    if (!c.drawn) {
      EXPECT_EQ(d, nullptr);
      EXPECT_EQ(m->GetLastDrawResult(), kFail);
      // Type and cull value are both checked before the cull state is written, so a refused draw
      // changes nothing.
      EXPECT_EQ(rec().Count("SetRenderState"), 0u);
      continue;
    }
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->args[0], DWORD(c.primitive));
    EXPECT_EQ(d->state->renderStates[D3DRS_CULLMODE], c.cullMode);
  }
  // A range beyond the buffer.
  Draw([&] {
    m->BeginGroup(0);
    rec().calls.clear();
    // Two strip triangles from vertex 2 need vertices 2 to 5, but the quad has only four.
    m->DrawPrimitives(0, 2, 2, 0, 0);
  });
  EXPECT_EQ(rec().Count("DrawPrimitive"), 0u);
  EXPECT_EQ(m->GetLastDrawResult(), kFail);
}

TEST_F(MeshRecordingTest, ScreenMeshesUseTheScreenCameraAndTheOthersTheSceneCamera) {
  // The two cameras get different first elements, so a single matrix entry tells which projection
  // a draw used.
  w->data->screenProjection[0] = 0.25f;
  w->data->sceneProjection[0] = 0.5f;
  C3DObjectPrivateDX81* screen = Quad(0);
  C3DObjectPrivateDX81* lit = Quad(0, 1, 0x8002);
  Draw([&] { screen->Render(); });
  EXPECT_EQ(DrawState()->projection._11, 0.25f);
  Draw([&] { lit->Render(); });
  EXPECT_EQ(DrawState()->projection._11, 0.5f);
  EXPECT_EQ(DrawState()->vertexShader, 0x1D2u);
  // The mesh's matrix is the world transform.
  Vector3 move = {3, 4, 5};
  lit->SetTranslation(&move);
  Draw([&] { lit->Render(); });
  // Direct3D keeps the translation in the fourth row of the matrix, so x is _41 and z is _43.
  EXPECT_EQ(DrawState()->world._41, 3.0f);
  EXPECT_EQ(DrawState()->world._43, 5.0f);
}

TEST_F(MeshRecordingTest, ADisplayChangeDropsTheStateBlockAndRecordsANewOne) {
  C3DObjectPrivateDX81* m = Quad(0x400);
  ASSERT_NE(m->GetStateBlock(), 0u);
  rec().calls.clear();
  // Direct3D 8 state blocks do not survive a reset, so they must be dropped before the mode is set
  // again. The mesh's buffers live in system memory and can stay.
  ASSERT_EQ(w->engine->ReleaseDisplayMode(1), RESULT_OK);
  EXPECT_EQ(m->GetStateBlock(), 0u);
  EXPECT_EQ(rec().Count("DeleteStateBlock"), 1u);
  ASSERT_EQ(w->engine->SetDisplayMode(FakeWindow(), 320, 240, 0, 32, 1), RESULT_OK);
  EXPECT_NE(m->GetStateBlock(), 0u);
  // One EndStateBlock shows that a new block was recorded; capturing would need a handle, and the
  // old one is gone.
  EXPECT_EQ(rec().Count("EndStateBlock"), 1u);
  // The buffers survive: the mesh still draws.
  Draw([&] { m->Render(); });
  EXPECT_EQ(m->GetLastDrawResult(), D3D_OK);
}

TEST_F(MeshRecordingTest, DeletingMeshesAndIndexObjectsGivesBackTheirBuffers) {
  C3DObjectPrivateDX81* m = Quad(0x400);
  ASSERT_NE(m->GetObjectIndex(), nullptr);
  EXPECT_EQ(w->engine->DeleteObject(m), RESULT_OK);
  // Both lists are empty after one call, so deleting the mesh also takes away the index object
  // that was created for it.
  EXPECT_EQ(w->engine->GetObjectList()->GetFirst(), nullptr);
  EXPECT_EQ(w->engine->GetObjectIndexList()->GetFirst(), nullptr);
  EXPECT_EQ(rec().Count("DeleteStateBlock"), 1u);
  EXPECT_EQ(w->engine->DeleteObject(nullptr), kFail);

  // An index object made on its own has no mesh to delete it, so it needs its own
  // DeleteObjectIndex.
  C3DObjectIndex* loose = w->engine->CreateObjectIndex(4, kIndex32);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetType(), kIndex32);
  EXPECT_EQ(loose->Create(1, 4), RESULT_OK);
  EXPECT_EQ(w->engine->DeleteObjectIndex(loose), RESULT_OK);
  // Nothing is left on the device: Unload would name it.
  ASSERT_EQ(w->engine->Unload(), RESULT_OK);
}

}  // namespace
