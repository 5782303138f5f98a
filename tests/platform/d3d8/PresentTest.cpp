// Frames drawn straight into the window's own framebuffer when nothing needs the back buffer's
// framebuffer object: what the window holds, what a lock of the back buffer then reads, the cases
// that keep the object, and the frames that a write or a gamma ramp moves into it for a while.
#include <GL/glew.h>

#include "D3D8TestDevice.h"

namespace {

// The colours are 0xAARRGGBB with alpha FF, because the comparisons force the alpha of what they
// read to FF. kBlue has three different channels (10, 20, 30), so red and blue swapped in a
// read-back would show.
constexpr DWORD kBlue = 0xFF102030u;
constexpr DWORD kRed = 0xFFFF0000u;
constexpr DWORD kGreen = 0xFF00FF00u;

// A device on a window of the window layer's pixel format (8-bit colours, 24-bit depth, 8-bit
// stencil, no alpha), as the game's windows have it.
class WindowPresentTest : public GLDeviceTest {
 protected:
  // SDL reads the GL attributes when a window is created, so they are set before the base SetUp
  // and reset after it, which keeps them from leaking into windows made later. A failed video
  // start returns before the base SetUp runs.
  void SetUp() override {
    // Starting the video resets the attributes: it comes first.
    ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
    WindowFormat();
    GLDeviceTest::SetUp();
    SDL_GL_ResetAttributes();
  }

  // Changes SDL's global attributes, not an existing window. Callers follow the window creation
  // with SDL_GL_ResetAttributes.
  static void WindowFormat() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  }

  // Another window of the same format, as a change between window and full screen makes.
  static SDL_Window* NewWindow() {
    WindowFormat();
    // May be null; the test asserts on it. The attributes are reset either way, before the caller
    // can look at SDL_GetError.
    SDL_Window* made = SDL_CreateWindow("d3d8 test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GL_ResetAttributes();
    return made;
  }

  // The window's own colour buffer, top row first.
  std::vector<DWORD> Window() {
    std::vector<DWORD> rows(kWidth * kHeight), top(kWidth * kHeight);
    // Only the read binding changes, so a DrawTarget() call after this still reports where the
    // device draws.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL_BGRA bytes read as a little-endian DWORD give 0xAARRGGBB, the layout of the colour
    // constants.
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // glReadPixels delivers the bottom row first. Row 0 of the result therefore comes from row
    // kHeight - 1 of the read, and the last row from row 0.
    for (UINT y = 0; y < kHeight; ++y) std::memcpy(&top[y * kWidth], &rows[(kHeight - 1 - y) * kWidth], kWidth * 4);
    // The window format asks for no alpha, so the alpha read back carries no meaning. It is set to
    // FF to let whole DWORDs be compared.
    for (DWORD& p : top) p |= 0xFF000000u;
    return top;
  }

  // Framebuffer 0 is the window and a positive name is a framebuffer object. The start value -1
  // keeps a query that wrote nothing from passing for the window. The answer is the binding the
  // device's last call left behind, so it is asked right after a clear, a draw or a lock.
  GLint DrawTarget() {
    GLint target = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    return target;
  }

  // A red quad over pixels [8, 24) x [4, 12) through screen vertices, a green one over [30, 40) x
  // [20, 30) through the transform pipeline with a pixel projection, on a blue clear.
  void DrawFrame() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ScreenStates();
    ASSERT_EQ(Quad(8, 4, 24, 12, kRed), D3D_OK);
    D3DMATRIX m;
    std::memset(&m, 0, sizeof(m));
    // Maps pixels to clip space with row vectors: x = 0 gives -1 and x = kWidth gives 2 - 1 = 1.
    // The y scale is negative because screen rows count downwards: y = 0 gives 1 and y = kHeight
    // gives -1.
    m._11 = 2.0f / kWidth;
    m._22 = -2.0f / kHeight;
    m._33 = m._44 = 1.0f;
    m._41 = -1.0f;
    m._42 = 1.0f;
    device->SetTransform(D3DTS_PROJECTION, &m);
    device->SetVertexShader(kMeshFvf);
    // Direct3D 8 puts pixel centres on whole coordinates, so edges lie half a pixel before them:
    // 29.5 to 39.5 covers the centres 30 to 39, ten pixels. The strip order is top left, top
    // right, bottom left, bottom right.
    MeshVertex v[4] = {{29.5f, 19.5f, 0.5f, kGreen, 0, 0}, {39.5f, 19.5f, 0.5f, kGreen, 1, 0},
                       {29.5f, 29.5f, 0.5f, kGreen, 0, 1}, {39.5f, 29.5f, 0.5f, kGreen, 1, 1}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(MeshVertex)), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }

  // The frame above, pixel by pixel, top row first.
  static DWORD Expected(UINT x, UINT y) {
    // Ranges are half-open, as in DrawFrame: x = 23 is red, x = 24 is blue. Both functions must
    // change together.
    if (x >= 8 && x < 24 && y >= 4 && y < 12) return kRed;
    if (x >= 30 && x < 40 && y >= 20 && y < 30) return kGreen;
    return kBlue;
  }

  // Compares a top-row-first picture with Expected(), ignoring alpha. The size is asserted first
  // because the loops index by kWidth and kHeight; an empty vector from a failed read ends here.
  void ExpectFrame(const std::vector<DWORD>& frame, const char* what) {
    ASSERT_EQ(frame.size(), size_t(kWidth) * kHeight) << what;
    size_t wrong = 0;
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x) {
        if ((frame[y * kWidth + x] | 0xFF000000u) == Expected(x, y)) continue;
        // The counter rises for each wrong pixel but only the first four are printed, so a wholly
        // wrong picture does not flood the log. The total is reported below.
        if (wrong++ < 4) ADD_FAILURE() << what << ": pixel " << x << ", " << y << " is " << std::hex << frame[y * kWidth + x];
      }
    EXPECT_EQ(wrong, 0u) << what;
  }
};

// The window is read before the lock, so its picture cannot be a by-product of the lock. The
// second frame shows that neither the read nor the present changes where drawing goes.
TEST_F(WindowPresentTest, DrawsIntoTheWindowAndALockReadsTheSamePicture) {
  DrawFrame();
  EXPECT_EQ(DrawTarget(), 0) << "the frame goes straight into the window";
  ExpectFrame(Window(), "the window");
  ExpectFrame(BackBuffer(), "the locked back buffer");
  EXPECT_EQ(DrawTarget(), 0) << "a read leaves the frames in the window";
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DrawFrame();
  EXPECT_EQ(DrawTarget(), 0);
  ExpectFrame(BackBuffer(), "the next frame");
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ExpectFrame(Window(), "the presented frame");
}

TEST_F(WindowPresentTest, AReadInTheMiddleOfAFrameSeesWhatIsDrawnSoFar) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ScreenStates();
  ASSERT_EQ(Quad(8, 4, 24, 12, kRed), D3D_OK);
  std::vector<DWORD> half = BackBuffer();
  ASSERT_EQ(half.size(), size_t(kWidth) * kHeight);
  // Pixel (10, 5) lies in the red quad and (35, 25) in the place of the later green one. Upside
  // down, row 5 would hold blue, so this also checks the row order of a lock.
  EXPECT_EQ(half[5 * kWidth + 10] | 0xFF000000u, kRed);
  EXPECT_EQ(half[25 * kWidth + 35] | 0xFF000000u, kBlue) << "the green quad is not drawn yet";
  EXPECT_EQ(half[(kHeight - 1) * kWidth] | 0xFF000000u, kBlue) << "the bottom row stays the bottom row";
  EXPECT_EQ(DrawTarget(), 0);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  DrawFrame();
  ExpectFrame(Window(), "the window after the read");
  ExpectFrame(BackBuffer(), "the back buffer after the read");
  // Several frames are drawn so that a move into the object that came only a present or two after
  // the read would be noticed.
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    DrawFrame();
    EXPECT_EQ(DrawTarget(), 0) << "frame " << frame << " after the read";
  }
  ExpectFrame(Window(), "a later frame");
}

TEST_F(WindowPresentTest, AWrittenLockMovesOneFrameIntoTheObject) {
  constexpr DWORD kYellow = 0xFFFFFF00u;
  DrawFrame();
  ASSERT_EQ(DrawTarget(), 0);
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
  RECT area{40, 30, 50, 40};
  D3DLOCKED_RECT locked;
  // No D3DLOCK_READONLY, so the lock counts as a write. With a rectangle, pBits points at pixel
  // (40, 30), and rows are Pitch bytes apart, which need not be 10 * 4.
  ASSERT_EQ(surface->LockRect(&locked, &area, 0), D3D_OK);
  for (int y = 0; y < 10; ++y) {
    DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 10; ++x) row[x] = kYellow;
  }
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  surface->Release();
  EXPECT_NE(DrawTarget(), 0) << "the written frame goes on in the object";
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  std::vector<DWORD> shown = Window();
  for (UINT y = 0; y < kHeight; ++y)
    for (UINT x = 0; x < kWidth; ++x) {
      // The yellow square only touches the green quad at a corner, so nothing drawn earlier may be
      // lost: all the rest must still match Expected(). Window() has already set the alpha, hence
      // the plain comparison.
      DWORD expected = (x >= 40 && x < 50 && y >= 30 && y < 40) ? kYellow : Expected(x, y);
      ASSERT_EQ(shown[y * kWidth + x], expected) << "pixel " << x << ", " << y;
    }

  DrawFrame();
  EXPECT_EQ(DrawTarget(), 0) << "the frame after the present is drawn in the window again";
  ExpectFrame(Window(), "the next frame");
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Depth has to travel with the frame. Red is drawn at depth 0.2 in the object, and a later quad at
// 0.5 in the window is tested with LESS against what the object left behind.
TEST_F(WindowPresentTest, DepthDrawnInTheObjectOutlivesTheReturnToTheWindow) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ScreenStates();
  // Set after ScreenStates so that nothing it sets can override them. They stay in force for the
  // second scene, which sets no states of its own.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  // A write moves this frame into the object; the red quad then writes its depth there.
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
  D3DLOCKED_RECT locked;
  // Nothing is written through the pointer; locking without the read-only flag is enough to move
  // the frame.
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  surface->Release();
  ASSERT_NE(DrawTarget(), 0);
  ScreenVertex near[4] = {{7.5f, 3.5f, 0.2f, 1, kRed, 0, 0}, {23.5f, 3.5f, 0.2f, 1, kRed, 0, 0},
                          {7.5f, 11.5f, 0.2f, 1, kRed, 0, 0}, {23.5f, 11.5f, 0.2f, 1, kRed, 0, 0}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, near, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // Back in the window, without a depth clear: a farther quad over the same place stays hidden.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  ASSERT_EQ(DrawTarget(), 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // Covers pixels [4, 30) x [2, 16), a margin around the red quad's [8, 24) x [4, 12), so one draw
  // meets both the stored 0.2 and the cleared 1.0.
  ScreenVertex far[4] = {{3.5f, 1.5f, 0.5f, 1, kGreen, 0, 0}, {29.5f, 1.5f, 0.5f, 1, kGreen, 0, 0},
                         {3.5f, 15.5f, 0.5f, 1, kGreen, 0, 0}, {29.5f, 15.5f, 0.5f, 1, kGreen, 0, 0}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  std::vector<DWORD> shown = Window();
  // Pixel (15, 8) lies in both quads: 0.5 < 0.2 fails and the blue of the new clear stays. Pixel
  // (5, 2) lies only in the far one: 0.5 < 1.0 passes and it turns green.
  EXPECT_EQ(shown[8 * kWidth + 15], kBlue) << "behind the depth of the frame before";
  EXPECT_EQ(shown[2 * kWidth + 5], kGreen) << "where the frame before wrote no depth";
}

// The window stores its bottom row first, so rectangles have to be turned over, and mirroring in y
// also reverses windings. The test builds the picture of DrawFrame from a cleared rectangle and
// culled triangles to catch either being missed.
TEST_F(WindowPresentTest, ClearedRectanglesAndCulledWindingsAsInTheObject) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  // Left, top, right, bottom, with right and bottom excluded: the same pixels as the red quad in
  // Expected().
  D3DRECT area{8, 4, 24, 12};
  device->Clear(1, &area, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ScreenStates();
  // Counter-clockwise on the screen: culled by the default cull mode.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  ScreenVertex ccw[3] = {{29.5f, 19.5f, 0.5f, 1, kRed, 0, 0}, {29.5f, 29.5f, 0.5f, 1, kRed, 0, 0},
                         {39.5f, 19.5f, 0.5f, 1, kRed, 0, 0}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex));
  // A list rather than a strip, with both triangles clockwise on the screen. Were the culling
  // reversed, these would vanish and the red triangle would show instead.
  ScreenVertex cw[6] = {{29.5f, 19.5f, 0.5f, 1, kGreen, 0, 0}, {39.5f, 19.5f, 0.5f, 1, kGreen, 0, 0},
                        {29.5f, 29.5f, 0.5f, 1, kGreen, 0, 0}, {39.5f, 19.5f, 0.5f, 1, kGreen, 0, 0},
                        {39.5f, 29.5f, 0.5f, 1, kGreen, 0, 0}, {29.5f, 29.5f, 0.5f, 1, kGreen, 0, 0}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, cw, sizeof(ScreenVertex));
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(DrawTarget(), 0);
  ExpectFrame(Window(), "the window");
}

// What keeps the frames in the framebuffer object from the start.
struct KeepsTheObject {
  // The name labels failures through SCOPED_TRACE. The change is applied to parameters that
  // otherwise match the window, so each case differs from it in one respect.
  const char* name;
  void (*change)(D3DPRESENT_PARAMETERS* p);
};

TEST_F(WindowPresentTest, CasesThatNeedTheObject) {
  const KeepsTheObject cases[] = {
      {"a back buffer of another size", [](D3DPRESENT_PARAMETERS* p) { p->BackBufferWidth = 32; }},
      {"an alpha channel the window lacks", [](D3DPRESENT_PARAMETERS* p) { p->BackBufferFormat = D3DFMT_A8R8G8B8; }},
  };
  for (const KeepsTheObject& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS p = WindowedParameters(window, kWidth, kHeight);
    c.change(&p);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    parameters = p;
    // A clear is enough to make the device bind its target. DrawFrame would not do, as its picture
    // assumes a back buffer kWidth wide.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    EXPECT_NE(DrawTarget(), 0);
  }
  // Back to the window's own size and format: straight into the window again.
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, kWidth, kHeight);
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  parameters = p;
  DrawFrame();
  EXPECT_EQ(DrawTarget(), 0);
  ExpectFrame(Window(), "the window");
}

// The copy swap effects promise that the back buffer survives a present, while an OpenGL swap may
// leave the window's back buffer undefined. The picture is therefore checked after one present,
// and again after a second with nothing drawn between.
TEST_F(WindowPresentTest, ABackBufferKeptOverThePresentIsDrawnInTheWindowToo) {
  for (D3DSWAPEFFECT effect : {D3DSWAPEFFECT_COPY, D3DSWAPEFFECT_COPY_VSYNC}) {
    SCOPED_TRACE(effect);
    D3DPRESENT_PARAMETERS p = WindowedParameters(window, kWidth, kHeight);
    p.SwapEffect = effect;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    parameters = p;
    DrawFrame();
    EXPECT_EQ(DrawTarget(), 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ExpectFrame(BackBuffer(), "the back buffer after the present");
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ExpectFrame(Window(), "the window after a present with nothing drawn");
    EXPECT_EQ(DrawTarget(), 0);
  }
}

TEST_F(WindowPresentTest, AGammaRampMovesTheFrameIntoTheObjectWithWhatIsDrawn) {
  DrawFrame();
  ASSERT_EQ(DrawTarget(), 0);
  D3DGAMMARAMP ramp;
  // An inverting ramp: 0 maps to 65535 and 255 to 65535 - 255 * 257 = 0. It is set after drawing,
  // so the finished pixels have to move too.
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(65535 - i * 257);
  device->SetGammaRamp(0, &ramp);
  EXPECT_NE(DrawTarget(), 0);
  // The lock returns the colours as drawn, not inverted: the ramp applies to what is shown, not to
  // the back buffer's contents.
  ExpectFrame(BackBuffer(), "the back buffer");
}

TEST_F(WindowPresentTest, ALinearGammaRampAgainTakesTheNextFrameBackIntoTheWindow) {
  D3DGAMMARAMP ramp;
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(65535 - i * 257);
  device->SetGammaRamp(0, &ramp);
  DrawFrame();
  EXPECT_NE(DrawTarget(), 0);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DrawFrame();
  EXPECT_NE(DrawTarget(), 0) << "every frame under the ramp goes through the object";
  // The identity ramp: 255 * 257 = 65535. It arrives while a frame is in the object, so the window
  // is expected only after the next present.
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 257);
  device->SetGammaRamp(0, &ramp);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DrawFrame();
  EXPECT_EQ(DrawTarget(), 0);
  ExpectFrame(Window(), "the window");
}

TEST_F(WindowPresentTest, AResetOntoAReCreatedWindowDrawsThereWithTheTexturesKept) {
  constexpr DWORD kYellow = 0xFFFFFF00u;
  IDirect3DTexture8* texture = nullptr;
  // Managed textures survive a Reset, which is why this one can be held across all the resets
  // below.
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  *static_cast<DWORD*>(locked.pBits) = kYellow;
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  DrawFrame();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // The old window goes before the reset (as when the mode changes) or only after it.
  for (bool destroyedFirst : {true, false}) {
    SCOPED_TRACE(destroyedFirst ? "old window destroyed first" : "old window destroyed after the reset");
    // Kept because the fixture's sdl and window are about to be replaced, and the old pair still
    // has to be released: the wrapper first, then the SDL window.
    SDL_Window* old = sdl;
    HWND oldWindow = window;
    if (destroyedFirst) {
      Win32ReleaseWrappedWindow(oldWindow);
      SDL_DestroyWindow(old);
    }
    sdl = NewWindow();
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    window = Win32WrapSdlWindow(sdl);
    parameters = WindowedParameters(window, kWidth, kHeight);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK) << SDL_GetError();
    if (!destroyedFirst) {
      Win32ReleaseWrappedWindow(oldWindow);
      SDL_DestroyWindow(old);
    }
    // DrawTarget() answers 0 for whichever window is current, so this check is what ties the 0
    // below to the new window.
    ASSERT_EQ(SDL_GL_GetCurrentWindow(), sdl);

    DrawFrame();
    EXPECT_EQ(DrawTarget(), 0) << "the frame goes straight into the new window";
    ExpectFrame(Window(), "the new window");
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  // A texture made on the first window still draws.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ScreenStates();
  device->SetTexture(0, texture);
  // The quad itself is red, so yellow in the centre can only come from the texture.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  ASSERT_EQ(Quad(0, 0, kWidth, kHeight, kRed), D3D_OK);
  device->SetTexture(0, nullptr);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  // at() throws on an empty vector, so a failed lock fails the test instead of reading out of
  // bounds.
  EXPECT_EQ(BackBuffer().at(size_t(kHeight / 2) * kWidth + kWidth / 2) | 0xFF000000u, kYellow);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // A back buffer of another size on the new window is drawn in the object and shown.
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, 32, kHeight);
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  parameters = p;
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
  EXPECT_NE(DrawTarget(), 0);
  EXPECT_EQ(BackBuffer().at(5) | 0xFF000000u, kGreen);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Release returns the remaining count. Zero shows that the device holds no reference after
  // SetTexture(0, nullptr) and the resets.
  EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace
