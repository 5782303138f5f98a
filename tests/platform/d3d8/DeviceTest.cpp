/*
 * Exercises a Direct3D 8 device from outside, through the return codes of its calls and the pixels
 * read back afterwards. Tests on the `GLDeviceTest` fixture share its device, window and
 * `parameters`, while the plain tests build and release their own window and objects. Each fixture
 * test starts by putting the device in a known state, often a clear to one colour, and then checks
 * what one change did. A test that resets the device with success copies the accepted values into
 * `parameters`, so that the fixture keeps describing the back buffer now in use. Out-parameters
 * are often preloaded with a value that a correct call must overwrite.
 */
#include <GL/glew.h>

#include <vector>

#include "D3D8TestDevice.h"

#include "D3D8Recording.h"

// A version one above `D3D_SDK_VERSION` gives no object at all, so callers have to test the
// pointer before using it. The matching version gives an object that answers questions about the
// display before a device exists.
TEST(Direct3D, RefusesAnotherSdkVersionAndReportsTheDesktop) {
  ASSERT_TRUE(StartVideoOnce());
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
  EXPECT_GT(mode.Width, 0u);
  EXPECT_GT(mode.Height, 0u);
  // The desktop is reported either as 32 bits without alpha or as 16 bits; a format with alpha
  // would fail here.
  EXPECT_TRUE(mode.Format == D3DFMT_X8R8G8B8 || mode.Format == D3DFMT_R5G6B5);
  EXPECT_GE(d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT), 1u);
  // Adapter 0 is the default one, and index 1 is already out of range.
  EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
  D3DCAPS8 caps;
  // The caps are asked for the reference type and must echo it in `DeviceType`, so the answer
  // follows the argument instead of being fixed to the hardware type.
  ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, &caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
  EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_WFOG);
  // The low eight bits stand for the eight stencil operations, all of which must be offered.
  EXPECT_EQ(caps.StencilCaps & 0xFF, 0xFFu);
  // A count of 0 shows that the queries above left no reference behind.
  EXPECT_EQ(d3d->Release(), 0u);
}

// Several calls here fail with `D3DERR_INVALIDCALL` although the window has no OpenGL either,
// which alone would give `D3DERR_NOTAVAILABLE`. The arguments are therefore judged before a
// context is tried, and the two codes must not be swapped.
TEST(Direct3D, CreateDeviceChecksItsArguments) {
  ASSERT_TRUE(StartVideoOnce());
  // Made without `SDL_WINDOW_OPENGL`, so no context can be created on it.
  SDL_Window* plain = SDL_CreateWindow("no gl", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
  HWND noGl = Win32WrapSdlWindow(plain);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  // A non-null start value makes the null check below meaningful: the failing call has to write
  // null itself.
  IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
  D3DPRESENT_PARAMETERS p = WindowedParameters(noGl, 32, 32);
  // Exactly one kind of vertex processing must be asked for.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, noGl,
                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  // A behaviour flag that names no kind of vertex processing is as wrong as naming two.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, noGl, D3DCREATE_FPU_PRESERVE, &p, &device), D3DERR_INVALIDCALL);
  // A window that cannot hold an OpenGL context, and no window at all.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, noGl, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_NOTAVAILABLE);
  // The device window may stand in for the focus window, so both have to be null for the call to
  // have no window.
  p.hDeviceWindow = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_INVALIDCALL);
  // A windowed device keeps the default presentation interval.
  p = WindowedParameters(noGl, 32, 32);
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, noGl, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_INVALIDCALL);
  d3d->Release();
  // The wrapper goes before the SDL window it refers to.
  Win32ReleaseWrappedWindow(noGl);
  SDL_DestroyWindow(plain);
}

TEST_F(GLDeviceTest, ClearFillsTheBackBufferWithTheColour) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF2040C0u, 1.0f, 0),
            D3D_OK);
  std::vector<DWORD> pixels = BackBuffer();
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
  // The alpha byte is forced to FF before comparing, so the result does not depend on whether the
  // back buffer stores alpha.
  for (DWORD p : pixels) ASSERT_EQ(p | 0xFF000000u, 0xFF2040C0u);
}

// The right and bottom edges of a rectangle are exclusive. {4, 2, 10, 6} fills columns 4 to 9 and
// rows 2 to 5, so (9, 5) is the last pixel inside, while (10, 5) and (9, 6) keep the black of the
// first clear.
TEST_F(GLDeviceTest, ClearOfRectanglesStaysInsideThemAndTheViewport) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  D3DRECT r = {4, 2, 10, 6};
  ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(4, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(9, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(10, 5), 0xFF000000u);
  EXPECT_EQ(Pixel(9, 6), 0xFF000000u);
  EXPECT_EQ(Pixel(3, 2), 0xFF000000u);
  // With no rectangles a clear is bounded by the viewport: 8 x 8 pixels from (20, 10) end at (27,
  // 17).
  D3DVIEWPORT8 v = {20, 10, 8, 8, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&v), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
  EXPECT_EQ(Pixel(20, 10), 0xFF00FF00u);
  EXPECT_EQ(Pixel(27, 17), 0xFF00FF00u);
  EXPECT_EQ(Pixel(28, 17), 0xFF000000u);
  EXPECT_EQ(Pixel(19, 10), 0xFF000000u);
}

TEST_F(GLDeviceTest, ClearRefusesBadArguments) {
  // A count of 1 without an array is refused, as is a flag outside target, depth and stencil on
  // the next line.
  EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Clear(0, nullptr, 0x10, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// Scenes do not nest, an end needs a begin, and a present inside an open scene is refused. The
// refused calls leave the scene as it was, since the `EndScene` after them still succeeds.
TEST_F(GLDeviceTest, SceneBracketsAndPresent) {
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // The presented picture stays in the back buffer.
  EXPECT_EQ(Pixel(0, 0), 0xFF102030u);
}

TEST_F(GLDeviceTest, ResetChangesTheBackBufferSizeAndRestoresDefaultStates) {
  // Moves a state off its default, so that the read after the reset can tell whether defaults were
  // restored.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, 40, 30);
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  parameters = p;
  // 7 is neither TRUE nor FALSE, so a read that wrote nothing would be noticed.
  DWORD value = 7;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 0u);
  D3DVIEWPORT8 v;
  device->GetViewport(&v);
  EXPECT_EQ(v.Width, 40u);
  EXPECT_EQ(v.Height, 30u);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFFu, 1.0f, 0), D3D_OK);
  std::vector<DWORD> pixels = BackBuffer();
  ASSERT_EQ(pixels.size(), 40u * 30u);
  // The last pixel is (39, 29); finding the clear colour there shows that the new viewport and
  // buffer both reach the new corner.
  EXPECT_EQ(pixels.back() | 0xFF000000u, 0xFF00FFFFu);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // A windowed device of size 0 takes the window's size.
  p = WindowedParameters(window, 0, 0);
  // The size found is written back into `p`, which is why `p` can be checked and then stored.
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(p.BackBufferWidth, kWidth);
  EXPECT_EQ(p.BackBufferHeight, kHeight);
  parameters = p;
}

// A resource in the default pool blocks a reset for as long as it is held. The refused reset
// leaves the device usable, as the same call succeeds once the buffer is released.
TEST_F(GLDeviceTest, ResetWaitsForTheReleaseOfDefaultPoolResources) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(96, 0, kScreenFvf, D3DPOOL_DEFAULT, &buffer), D3D_OK);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, 32, 32);
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
  buffer->Release();
  EXPECT_EQ(device->Reset(&p), D3D_OK);
  parameters = p;
}

TEST_F(GLDeviceTest, SimulatedLossAnswersLostThenNotResetUntilReset) {
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // The 2 is the number of `TestCooperativeLevel` calls that answer lost. The calls below use them
  // up one by one, and the third answers not reset; the `Present` and `Reset` in between do not
  // count.
  ASSERT_EQ(D3D8SimulateDeviceLoss(device, 2), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p = parameters;
  // A reset is refused while the device is still lost, and is accepted only after the level has
  // become not reset.
  EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Clears and draws do nothing meanwhile, and say so with success.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
  // `Present` keeps answering lost even when the cooperative level has moved on to not reset.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GLDeviceTest, ViewportOutsideTheTargetFailsAndDepthsOutsideZeroToOneBecomeTheFullRange) {
  // One column more than the target is wide, the smallest viewport that does not fit.
  D3DVIEWPORT8 v = {0, 0, kWidth + 1, kHeight, 0.0f, 1.0f};
  EXPECT_EQ(device->SetViewport(&v), D3DERR_INVALIDCALL);
  // Only the far depth lies outside 0 to 1, yet the pair is replaced together: 1 and 20000 become
  // 0 and 1.
  v = {2, 3, 10, 10, 1.0f, 20000.0f};
  ASSERT_EQ(device->SetViewport(&v), D3D_OK);
  D3DVIEWPORT8 got;
  device->GetViewport(&got);
  EXPECT_EQ(got.X, 2u);
  EXPECT_EQ(got.Y, 3u);
  EXPECT_EQ(got.MinZ, 0.0f);
  EXPECT_EQ(got.MaxZ, 1.0f);
  v.MinZ = 0.25f;
  v.MaxZ = 0.75f;
  device->SetViewport(&v);
  device->GetViewport(&got);
  EXPECT_EQ(got.MinZ, 0.25f);
  EXPECT_EQ(got.MaxZ, 0.75f);
  // A NaN compares false with every number, so a range check written only as "below 0 or above 1"
  // would let it through. It has to count as outside, and it takes the valid 0.75 beside it along.
  v.MinZ = std::nanf("");
  device->SetViewport(&v);
  device->GetViewport(&got);
  EXPECT_EQ(got.MinZ, 0.0f);
  EXPECT_EQ(got.MaxZ, 1.0f);
}

TEST_F(GLDeviceTest, StateBlocksRecordWithoutApplyingThenApplyAndCapture) {
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->LightEnable(3, TRUE);
  // While a block is being recorded, reads still answer with the device's own values.
  DWORD value = 0;
  device->GetRenderState(D3DRS_ZFUNC, &value);
  EXPECT_EQ(value, DWORD(D3DCMP_LESSEQUAL)) << "recording must not change the device";
  DWORD token = 0;
  ASSERT_EQ(device->EndStateBlock(&token), D3D_OK);
  ASSERT_NE(token, 0u);
  BOOL enabled = TRUE;
  // Light 3 was enabled only in the recording, so the device does not know it yet and the query
  // fails. Applying the block creates it, after which the same query succeeds.
  EXPECT_EQ(device->GetLightEnable(3, &enabled), D3DERR_INVALIDCALL);

  device->SetRenderState(D3DRS_ALPHAREF, 9);
  ASSERT_EQ(device->ApplyStateBlock(token), D3D_OK);
  device->GetRenderState(D3DRS_ZFUNC, &value);
  EXPECT_EQ(value, DWORD(D3DCMP_GREATER));
  device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_ADD));
  device->GetRenderState(D3DRS_ALPHAREF, &value);
  EXPECT_EQ(value, 9u) << "a state outside the block is left alone";
  ASSERT_EQ(device->GetLightEnable(3, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);

  // Capture takes the device's current values of the recorded states only.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL);
  // `D3DRS_ALPHAREF` is not among the recorded states, so the capture must pass over this 20. The
  // later apply then leaves the 30 set after it.
  device->SetRenderState(D3DRS_ALPHAREF, 20);
  ASSERT_EQ(device->CaptureStateBlock(token), D3D_OK);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_ALPHAREF, 30);
  device->ApplyStateBlock(token);
  device->GetRenderState(D3DRS_ZFUNC, &value);
  EXPECT_EQ(value, DWORD(D3DCMP_EQUAL));
  device->GetRenderState(D3DRS_ALPHAREF, &value);
  EXPECT_EQ(value, 30u);

  EXPECT_EQ(device->DeleteStateBlock(token), D3D_OK);
  // A deleted token is dead for applying and for deleting again, and an end without a begin is
  // refused too.
  EXPECT_EQ(device->ApplyStateBlock(token), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DeleteStateBlock(token), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->EndStateBlock(&token), D3DERR_INVALIDCALL);
}

TEST_F(GLDeviceTest, StateBlocksOfTheSameStatesEachApplyTheirOwnValues) {
  // Five states recorded by each block; the second differs from the first in two values, the
  // third in all five, the fourth is made after the first is gone.
  const D3DRENDERSTATETYPE render[3] = {D3DRS_ZFUNC, D3DRS_TEXTUREFACTOR, D3DRS_ALPHAREF};
  // Entries 0 to 2 are render states, 3 is the colour operation of stage 1 and 4 the first alpha
  // argument of stage 0. `held` reads them back in the same order, so its result compares directly
  // with the array recorded.
  auto record = [&](const DWORD (&v)[5]) {
    device->BeginStateBlock();
    for (int i = 0; i < 3; ++i) device->SetRenderState(render[i], v[i]);
    device->SetTextureStageState(1, D3DTSS_COLOROP, v[3]);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, v[4]);
    DWORD token = 0;
    EXPECT_EQ(device->EndStateBlock(&token), D3D_OK);
    return token;
  };
  auto held = [&]() {
    std::vector<DWORD> v(5);
    for (int i = 0; i < 3; ++i) device->GetRenderState(render[i], &v[i]);
    device->GetTextureStageState(1, D3DTSS_COLOROP, &v[3]);
    device->GetTextureStageState(0, D3DTSS_ALPHAARG1, &v[4]);
    return v;
  };
  const DWORD a[5] = {D3DCMP_GREATER, 0xFF112233u, 7, D3DTOP_ADD, D3DTA_TFACTOR};
  const DWORD b[5] = {D3DCMP_GREATER, 0xFF445566u, 7, D3DTOP_ADD, D3DTA_DIFFUSE};
  const DWORD c[5] = {D3DCMP_EQUAL, 0xFF778899u, 9, D3DTOP_SUBTRACT, D3DTA_CURRENT};
  const DWORD tokenA = record(a), tokenB = record(b), tokenC = record(c);
  // The second pass applies the first block right after the third, a change of all five values
  // that the first pass does not contain.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& block : {std::make_pair(tokenA, a), std::make_pair(tokenB, b), std::make_pair(tokenC, c)}) {
      ASSERT_EQ(device->ApplyStateBlock(block.first), D3D_OK);
      EXPECT_EQ(held(), std::vector<DWORD>(block.second, block.second + 5)) << "block " << block.first;
    }
  }
  // A capture gives one block new values and leaves the others as they were.
  device->ApplyStateBlock(tokenB);
  // Block B is in force here, so the capture gives A these two new values and B's for the other
  // three. That is why A ends up with `D3DTA_DIFFUSE` where it was recorded with `D3DTA_TFACTOR`.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFABCDEFu);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  ASSERT_EQ(device->CaptureStateBlock(tokenA), D3D_OK);
  device->ApplyStateBlock(tokenB);
  EXPECT_EQ(held(), std::vector<DWORD>(b, b + 5));
  device->ApplyStateBlock(tokenA);
  EXPECT_EQ(held(), (std::vector<DWORD>{D3DCMP_GREATER, 0xFFABCDEFu, 7, D3DTOP_MODULATE, D3DTA_DIFFUSE}));
  // The first block gone, the others and a new one keep their own values.
  ASSERT_EQ(device->DeleteStateBlock(tokenA), D3D_OK);
  // Differs from the deleted block in the texture factor alone, so leftovers of that block would
  // show up as one wrong value.
  const DWORD d[5] = {D3DCMP_GREATER, 0xFF000001u, 7, D3DTOP_ADD, D3DTA_TFACTOR};
  const DWORD tokenD = record(d);
  for (const auto& block : {std::make_pair(tokenB, b), std::make_pair(tokenC, c), std::make_pair(tokenD, d)}) {
    ASSERT_EQ(device->ApplyStateBlock(block.first), D3D_OK);
    EXPECT_EQ(held(), std::vector<DWORD>(block.second, block.second + 5)) << "block " << block.first;
  }
  for (DWORD token : {tokenB, tokenC, tokenD}) device->DeleteStateBlock(token);
}

TEST_F(GLDeviceTest, StateBlockForgetsATextureReleasedMeanwhile) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  device->BeginStateBlock();
  device->SetTexture(0, texture);
  DWORD token = 0;
  device->EndStateBlock(&token);
  device->SetTexture(0, texture);
  // The count reaches 0 although the texture is bound and recorded in a block: neither use shows
  // in the count the caller sees. The device must drop the texture from both places, or the apply
  // below would bind a dead pointer.
  EXPECT_EQ(texture->Release(), 0u);
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  device->ApplyStateBlock(token);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  device->DeleteStateBlock(token);
}

TEST_F(GLDeviceTest, ResourcesHoldTheDeviceUntilReleased) {
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &indices), D3D_OK);
  device->AddRef();
  // One reference belongs to the fixture and one to the index buffer. The `AddRef` makes three and
  // this release goes back to two.
  EXPECT_EQ(device->Release(), 2u);
  IDirect3DDevice8* owner = nullptr;
  ASSERT_EQ(indices->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device);
  // `GetDevice` added a reference for the caller, which has to be given back.
  owner->Release();
  EXPECT_EQ(indices->Release(), 0u);
}

TEST_F(GLDeviceTest, FullScreenDeviceAndBackToAWindow) {
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, kWidth, kHeight);
  p.Windowed = FALSE;
  p.BackBufferFormat = D3DFMT_R5G6B5;
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  parameters = p;
  D3DDISPLAYMODE mode;
  ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
  EXPECT_EQ(mode.Width, kWidth);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF8000u, 1.0f, 0);
  // A 16-bit back buffer reads back in its own layout.
  IDirect3DSurface8* target = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Two bytes a pixel with no padding between rows.
  EXPECT_EQ(locked.Pitch, INT(kWidth * 2));
  WORD first;
  std::memcpy(&first, locked.pBits, 2);
  // Orange FF8000 packed as 5-6-5: red 255 >> 3 = 31 gives F800, green 128 >> 2 = 32 gives 0400,
  // and blue is 0, together FC00.
  EXPECT_EQ(first, 0xFC00);
  target->UnlockRect();
  target->Release();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // A full-screen mode needs its size.
  p.BackBufferWidth = 0;
  // A windowed device would take a zero width from its window; a full-screen one refuses it.
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
  p = WindowedParameters(window, kWidth, kHeight);
  p.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  parameters = p;
  EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GLDeviceTest, GammaRampChangesThePresentedPictureOnly) {
  D3DGAMMARAMP ramp;
  for (int i = 0; i < 256; ++i) {
    ramp.red[i] = 65535;
    // 257 x 255 = 65535, so this ramp leaves green as it is, while red is always full and blue
    // always zero. The cleared 204060 is therefore shown as FF4000.
    ramp.green[i] = WORD(i * 257);
    ramp.blue[i] = 0;
  }
  device->SetGammaRamp(0, &ramp);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(Pixel(0, 0), 0xFF204060u) << "the back buffer keeps its colours";
  // The window shows the corrected picture (the offscreen driver keeps it after the swap).
  std::vector<DWORD> shown(kWidth * kHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, shown.data());
  // The centre is sampled because it has the same colour whichever way up the rows are stored.
  DWORD centre = shown[(kHeight / 2) * kWidth + kWidth / 2] | 0xFF000000u;
  EXPECT_TRUE(Near(centre, 0xFFFF4000u, 2)) << std::hex << centre;
  // The test bound a framebuffer behind the device's back, and presenting must still work after
  // that.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(GLDevice, WindowDestroyedBeforeTheDeviceIsReleased) {
  // The program's shutdown destroys the window first and releases the renderer's device later.
  ASSERT_TRUE(StartVideoOnce());
  SDL_Window* sdl = SDL_CreateWindow("gone", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  HWND window = Win32WrapSdlWindow(sdl);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, 32, 32);
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  device->BeginScene();
  device->SetTexture(0, texture);
  device->SetVertexShader(kScreenFvf);
  ScreenVertex v[3] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFFu, 1, 0}, {0, 8, 0, 1, 0xFFFFFFFFu, 0, 1}};
  // Draws with the texture before the window goes, so the device has really used its context by
  // then.
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex));
  device->EndScene();
  Win32ReleaseWrappedWindow(window);
  SDL_DestroyWindow(sdl);
  // With its window gone the device keeps answering success, and releasing the texture, the device
  // and the interface in that order still brings each count to 0.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
}
