/*
 * Runs the Direct3D 8 layer on its recording backend and checks what it logs, what it answers and
 * what state it keeps. The fixture turns the backend on, empties the shared recording and only
 * then creates the Direct3D object, so creation is logged as well. Tests steer the layer by
 * queuing results with Script or setting the adapter mode, make ordinary device calls, then look
 * them up by name with Count, Find and Last. The final test needs no device and checks the gamma
 * ramp arithmetic directly.
 */
#include <cmath>

#include "D3D8TestDevice.h"
#include "d3d8/D3D8GammaRamp.h"
#include "D3D8Recording.h"

namespace {

// A non-null handle that belongs to no real window; the tests only pass it on as the device's
// window.
HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t(0x1000)); }

D3DPRESENT_PARAMETERS Parameters(UINT w, UINT h) { return WindowedParameters(FakeWindow(), w, h); }

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3D8UseRecordingBackend(true);
    // Cleared before Direct3DCreate8, so that call is the first one in each test's recording;
    // Direct3DCreationCanBeMadeToFail counts on it.
    D3D8GetRecording().Clear();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  void TearDown() override {
    if (device) {
      // Release returns the references left, so 0 shows that the test gave back whatever it took
      // from the device. A test that never got a device leaves the pointer null and skips this.
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) d3d->Release();
    D3D8UseRecordingBackend(false);
  }
  // Stores the new device in the member that TearDown releases. Call it again only after a
  // failure: a second success would overwrite the pointer and leak the first device.
  HRESULT Create(DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DDEVTYPE type = D3DDEVTYPE_HAL) {
    D3DPRESENT_PARAMETERS p = Parameters(320, 240);
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, type, FakeWindow(), behaviour, &p, &device);
  }
  // Bound when the fixture is constructed, before SetUp runs, so it relies on D3D8GetRecording
  // returning the same object throughout.
  D3D8Recording& rec = D3D8GetRecording();
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

TEST_F(RecordingTest, AWindowedBackBufferOfUnknownFormatTakesTheDesktopsAndCapsNameTheDeviceType) {
  rec.adapterMode = D3DDISPLAYMODE{1280, 800, 75, D3DFMT_R5G6B5};
  ASSERT_EQ(Create(D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DDEVTYPE_REF), D3D_OK);
  D3DPRESENT_PARAMETERS p = Parameters(100, 100);
  // Reset replaces the unknown format in the caller's own structure, which is why p is checked
  // afterwards and not the device.
  p.BackBufferFormat = D3DFMT_UNKNOWN;
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
  D3DCAPS8 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
  // The device answers with the type it was created with, REF here, while the Direct3D object
  // answers for the type passed in, so the same caps structure now reads HAL.
  ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
}

TEST_F(RecordingTest, ScriptedAnswersDriveTheDeviceCreationAttempts) {
  // Queued results are used up in order, one per call. The first two Create calls take these two,
  // and the third finds none left and succeeds.
  rec.Script("CreateDevice", D3DERR_NOTAVAILABLE);
  rec.Script("CreateDevice", D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(Create(D3DCREATE_MIXED_VERTEXPROCESSING), D3DERR_INVALIDCALL);
  ASSERT_EQ(Create(D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DDEVTYPE_REF), D3D_OK);
  EXPECT_EQ(rec.Count("CreateDevice"), 3u) << "refused attempts are recorded too";
  DWORD software = 0;
  device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software);
  // Software vertex processing at creation shows up as an initial render state of 1, without any
  // SetRenderState call.
  EXPECT_EQ(software, 1u);

  rec.Script("TestCooperativeLevel", D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // The single queued loss was spent by the call before, so the device answers normally again.
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  rec.Script("Present", D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  rec.Script("Reset", D3DERR_INVALIDCALL);
  D3DPRESENT_PARAMETERS p = Parameters(64, 64);
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Reset(&p), D3D_OK);
}

TEST_F(RecordingTest, Direct3DCreationCanBeMadeToFail) {
  rec.Script("Direct3DCreate8", E_OUTOFMEMORY);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
  // One call from SetUp and the refused one here.
  EXPECT_EQ(rec.Count("Direct3DCreate8"), 2u);
}

// A draw keeps the device state it was made with and the vertices it reads; one outside a scene
// is refused.
TEST_F(RecordingTest, ADrawKeepsTheStateOfTheDeviceAndTheVerticesItReads) {
  ASSERT_EQ(Create(), D3D_OK);
  // Drops the calls logged during creation, leaving only those the test makes itself.
  rec.calls.clear();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  D3DMATRIX world;
  std::memset(&world, 0, sizeof(world));
  world._11 = world._22 = world._33 = world._44 = 2.0f;
  device->SetTransform(D3DTS_WORLD, &world);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(3 * 16, D3DUSAGE_WRITEONLY, 0x42, D3DPOOL_SYSTEMMEM, &vb), D3D_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  // Each byte holds its own offset, so 48 recorded bytes ending in 47 match the buffer's 3
  // vertices of 16 bytes.
  for (int i = 0; i < 48; ++i) data[i] = BYTE(i);
  vb->Unlock();
  device->SetVertexShader(0x42);
  device->SetStreamSource(0, vb, 16);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "outside a scene";
  device->BeginScene();
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  device->EndScene();
  // Changed after the draw on purpose: the recorded state must still read 1, which it would not if
  // the record referred to the device's live state.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

  auto draws = rec.Find("DrawPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0]->result, D3DERR_INVALIDCALL);
  // Index 0 is the draw refused outside the scene, which is recorded with its error; the accepted
  // one follows it.
  const D3D8RecordedCall* draw = draws[1];
  EXPECT_EQ(draw->args, (std::vector<DWORD>{D3DPT_TRIANGLELIST, 0, 1}));
  ASSERT_EQ(draw->data.size(), 48u);
  EXPECT_EQ(draw->data[47], 47);
  ASSERT_NE(draw->state, nullptr);
  EXPECT_EQ(draw->state->renderStates[D3DRS_ALPHABLENDENABLE], 1u) << "as it was at the draw";
  EXPECT_EQ(draw->state->stageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE2X));
  EXPECT_EQ(draw->state->world._11, 2.0f);
  EXPECT_EQ(draw->state->vertexShader, 0x42u);
  vb->Release();
}

// Clears reach only the viewport of the recording back buffer, which reads back as the device's
// back buffer does.
TEST_F(RecordingTest, ClearsFillTheViewportOfTheRecordedBackBuffer) {
  ASSERT_EQ(Create(), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566u, 1.0f, 0);
  // Covers columns and rows 0 to 9. The clear before it ran with the viewport of the new device,
  // which spans the whole back buffer.
  D3DVIEWPORT8 corner{0, 0, 10, 10, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&corner), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233u, 1.0f, 0);
  IDirect3DSurface8* target = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&target), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  DWORD inside, outside;
  // Pixel (9, 9) is the last inside the viewport and (10, 10) the first diagonally outside it.
  // Rows are stepped by Pitch, since it need not equal width times 4.
  std::memcpy(&inside, static_cast<const BYTE*>(locked.pBits) + 9 * locked.Pitch + 9 * 4, 4);
  std::memcpy(&outside, static_cast<const BYTE*>(locked.pBits) + 10 * locked.Pitch + 10 * 4, 4);
  EXPECT_EQ(inside, 0xFF112233u);
  EXPECT_EQ(outside, 0xFF445566u);
  target->UnlockRect();
  target->Release();
}

TEST_F(RecordingTest, IndexedDrawsKeepTheirIndicesAndStateBlockCallsAreMarked) {
  ASSERT_EQ(Create(), D3D_OK);
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(6 * 24, 0x208, 0x142, D3DPOOL_SYSTEMMEM, &vb), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(4 * 4, D3DUSAGE_DYNAMIC, D3DFMT_INDEX32, D3DPOOL_SYSTEMMEM, &ib), D3D_OK);
  BYTE* data = nullptr;
  ib->Lock(0, 0, &data, 0);
  DWORD indices[4] = {0, 1, 2, 3};
  std::memcpy(data, indices, sizeof(indices));
  ib->Unlock();
  // Until EndStateBlock, state calls go into the block and leave the device alone. Lighting is on
  // by default, so the 0 checked at the draw comes from ApplyStateBlock.
  device->BeginStateBlock();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  DWORD block = 0;
  device->EndStateBlock(&block);
  EXPECT_TRUE(rec.Last("SetRenderState")->inStateBlock);
  device->ApplyStateBlock(block);
  device->SetVertexShader(0x142);
  device->SetStreamSource(0, vb, 24);
  device->SetIndices(ib, 2);
  device->BeginScene();
  // A strip of 2 triangles reads 2 + 2 = 4 indices of 4 bytes, 16 in all. With base vertex 2,
  // indices 0 to 3 reach vertices 2 to 5, so 4 * 24 = 96 bytes are kept, up to the end of the
  // 6-vertex buffer.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2), D3D_OK);
  device->EndScene();
  const D3D8RecordedCall* draw = rec.Last("DrawIndexedPrimitive");
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->indices.size(), 16u);
  EXPECT_EQ(draw->data.size(), 4u * 24u) << "vertices from the base vertex to the last one used";
  EXPECT_EQ(draw->state->renderStates[D3DRS_LIGHTING], 0u);
  EXPECT_EQ(draw->state->baseVertexIndex, 2u);
  device->DeleteStateBlock(block);
  vb->Release();
  ib->Release();
}

TEST_F(RecordingTest, SimulatedLossWorksOnRecordingDevicesToo) {
  ASSERT_EQ(Create(), D3D_OK);
  // With a count of 1, one poll reports the device lost; the next reports that it can be reset,
  // and a successful Reset ends the loss.
  D3D8SimulateDeviceLoss(device, 1);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS p = Parameters(320, 240);
  EXPECT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // Polls answered by the simulation are logged like the others.
  EXPECT_EQ(rec.Count("TestCooperativeLevel"), 3u);
}

TEST_F(RecordingTest, ADeviceStartsWithTheIdentityRampAndKeepsTheOneSet) {
  ASSERT_EQ(Create(), D3D_OK);
  D3DGAMMARAMP back;
  device->GetGammaRamp(&back);
  // Samples 0, 51, 102 and so on to 255. Multiplying by 257 stretches a byte over the full 16
  // bits: 51 gives 13107 and 255 gives 65535.
  for (int i = 0; i < 256; i += 51) EXPECT_EQ(back.green[i], WORD(i * 257)) << i;
  D3DGAMMARAMP ramp;
  // This ramp has every red entry at 65535, unlike the identity, so reading it back proves that it
  // was stored.
  D3D8BuildGammaRamp(128, 127, 0, 0, &ramp);
  device->SetGammaRamp(0, &ramp);
  device->GetGammaRamp(&back);
  EXPECT_EQ(std::memcmp(&back, &ramp, sizeof(ramp)), 0);
}

TEST(GammaRamp, ComputedInDoubleAndClamped) {
  D3DGAMMARAMP ramp;
  // The defaults are nearly linear.
  D3D8BuildGammaRamp(128, 0, 0, 0, &ramp);
  // About 0.994, so entry 128 comes to roughly 33024 where the straight line has 32896, well
  // within the 400 allowed below. The loop compares exactly, so the builder must use the same
  // double arithmetic and truncate.
  double e = std::log(128.0 / 255.0) / std::log(0.5);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ramp.red[i], WORD(65535.0 * std::pow(i / 255.0, e))) << i;
  EXPECT_EQ(ramp.red[255], 65535);
  EXPECT_NEAR(ramp.green[128], 128 * 257, 400);
  // A sum of 255 gives an exponent of 0: every entry is full.
  D3D8BuildGammaRamp(128, 127, 0, 0, &ramp);
  // Entry 0 is full too, because pow(0, 0) is 1.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ramp.red[i], 65535) << i;
  // The 127 was added to red alone. Green keeps the sum 128 and a positive exponent, so its entry
  // 0 stays 0.
  EXPECT_EQ(ramp.green[0], 0);
  // A sum beyond 255 gives a negative exponent: entries above 65535 are held there.
  D3D8BuildGammaRamp(255, 255, 255, 255, &ramp);
  // The sum 510 gives an exponent of -1. Entry 0 is then infinite, and entry 100 would be 2.55 *
  // 65535, about 167114.
  EXPECT_EQ(ramp.blue[0], 65535);
  EXPECT_EQ(ramp.blue[100], 65535);
  // A negative sum has no logarithm: not a number, so 0.
  D3D8BuildGammaRamp(-10, 0, 0, 0, &ramp);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ramp.red[i], 0) << i;
  D3D8BuildGammaRamp(std::nan(""), 0, 0, 0, &ramp);
  EXPECT_EQ(ramp.green[200], 0);
}

}  // namespace
