// Device contexts, pixel formats, GL contexts, palettes and the gamma ramp on SDL's offscreen
// driver, in the order the OpenGL renderer uses them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>

#include "GlWindow.h"

namespace {

const int kWidth = 64;
const int kHeight = 48;

}  // namespace

TEST(PixelFormat, TheRenderersRequestGetsTheOneFormat) {
  GlWindow w(kWidth, kHeight);
  ASSERT_NE(w.window(), nullptr) << SDL_GetError();
  ASSERT_NE(w.dc(), nullptr);
  EXPECT_EQ(GetDC(w.window()), w.dc()) << "one context per window";
  EXPECT_EQ(ReleaseDC(w.window(), w.dc()), 1);
  EXPECT_EQ(WindowFromDC(w.dc()), w.window());
  // 0 means that no format has been set on this context yet.
  EXPECT_EQ(GetPixelFormat(w.dc()), 0);

  PIXELFORMATDESCRIPTOR asked = RendererFormat();
  int format = ChoosePixelFormat(w.dc(), &asked);
  EXPECT_EQ(format, 1);
  EXPECT_TRUE(SetPixelFormat(w.dc(), format, &asked));
  EXPECT_TRUE(SetPixelFormat(w.dc(), format, &asked)) << "the same format again";
  // Index 2 does not exist, and the refused call leaves format 1 in place, as the next check
  // shows.
  EXPECT_FALSE(SetPixelFormat(w.dc(), 2, &asked));
  EXPECT_EQ(GetPixelFormat(w.dc()), 1);

  PIXELFORMATDESCRIPTOR got{};
  EXPECT_EQ(DescribePixelFormat(w.dc(), format, sizeof got, &got), 1);
  EXPECT_EQ(got.nSize, 40);
  EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(got.dwFlags & PFD_NEED_PALETTE, 0u) << "no palette for the renderer to build";
  EXPECT_TRUE(got.dwFlags & PFD_SUPPORT_OPENGL);
  EXPECT_TRUE(got.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_EQ(got.cColorBits, 32);
  // Red sits in bits 16 to 23 of the 32-bit pixel.
  EXPECT_EQ(got.cRedShift, 16);
  EXPECT_EQ(got.cDepthBits, 24);
  EXPECT_EQ(got.cStencilBits, 8);
  // The return value is the number of formats, so it can be asked for without a record to fill.
  EXPECT_EQ(DescribePixelFormat(w.dc(), 1, 0, nullptr), 1) << "the count alone";
  EXPECT_EQ(DescribePixelFormat(w.dc(), 2, sizeof got, &got), 0);
  EXPECT_EQ(DescribePixelFormat(w.dc(), 1, 10, &got), 0) << "a record too small";
  EXPECT_FALSE(SetPixelFormat(GetDC(nullptr), 1, &asked)) << "the screen takes no format";
  EXPECT_EQ(ChoosePixelFormat(w.dc(), nullptr), 0);
}

TEST(RenderContext, ClearsAndSwapsAndFollowsTheWindowThroughARecreation) {
  GlWindow first(kWidth, kHeight);
  ASSERT_NE(first.dc(), nullptr) << SDL_GetError();
  // A window needs its pixel format before a context can be made for it, so this first try must
  // fail with the matching error code.
  EXPECT_EQ(wglCreateContext(first.dc()), nullptr) << "no pixel format yet";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PIXEL_FORMAT));
  ASSERT_EQ(first.SetRendererFormat(), 1);

  HGLRC rc = wglCreateContext(first.dc());
  ASSERT_NE(rc, nullptr) << SDL_GetError();
  // Both views are checked, the layer's and SDL's own, since making a context in SDL can also make
  // it current.
  EXPECT_EQ(wglGetCurrentContext(), nullptr) << "creating does not make current";
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  ASSERT_TRUE(wglMakeCurrent(first.dc(), rc));
  EXPECT_EQ(wglGetCurrentContext(), rc);
  EXPECT_EQ(wglGetCurrentDC(), first.dc());
  // glGetString gives null when no context is current, so this shows that the driver has one too.
  ASSERT_NE(glGetString(GL_VERSION), nullptr);

  // The fixed-function pipeline is there: a compatibility context.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_POINT_SMOOTH);
  // In a core context these calls would leave an error behind.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  EXPECT_GE(maxTexture, 64);

  glViewport(0, 0, kWidth, kHeight);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The pixel is read before the swap, because the back buffer's contents are undefined after it.
  EXPECT_EQ(MiddlePixel(kWidth, kHeight), 0xFF0000u);
  EXPECT_TRUE(SwapBuffers(first.dc()));
  // The window really has the buffers its one format describes.
  const PIXELFORMATDESCRIPTOR described = WglWindowPixelFormat();
  // The driver's own bit counts are compared with the descriptor, so a format that is only claimed
  // would show here.
  GLint bits[4] = {};
  glGetIntegerv(GL_RED_BITS, &bits[0]);
  glGetIntegerv(GL_BLUE_BITS, &bits[1]);
  glGetIntegerv(GL_DEPTH_BITS, &bits[2]);
  glGetIntegerv(GL_STENCIL_BITS, &bits[3]);
  EXPECT_EQ(bits[0], described.cRedBits);
  EXPECT_EQ(bits[1], described.cBlueBits);
  EXPECT_EQ(bits[2], described.cDepthBits);
  EXPECT_EQ(bits[3], described.cStencilBits);

  EXPECT_NE(wglGetProcAddress("glActiveTextureARB"), nullptr);
  auto swapInterval = reinterpret_cast<BOOL (*)(int)>(wglGetProcAddress("wglSwapIntervalEXT"));
  ASSERT_NE(swapInterval, nullptr);
  // With interval 0 a swap does not wait for the screen's refresh.
  swapInterval(0);
  EXPECT_NE(wglGetProcAddress("wglGetExtensionsStringARB"), nullptr);

  // The full-screen toggle: the old window goes, the same context draws on the new one.
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  {
    // The new window needs the same pixel format before the old context can be made current on it.
    GlWindow second(kWidth, kHeight);
    ASSERT_EQ(second.SetRendererFormat(), 1);
    ASSERT_TRUE(wglMakeCurrent(second.dc(), rc));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(MiddlePixel(kWidth, kHeight), 0x00FF00u);
    EXPECT_TRUE(SwapBuffers(second.dc()));
    // The handles are kept to check that they are dead once the window is destroyed.
    HDC gone = second.dc();
    HWND window = second.window();
    DestroyWindow(window);
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "a context current on a window that goes lets go";
    EXPECT_EQ(WindowFromDC(gone), nullptr);
    EXPECT_FALSE(SwapBuffers(gone));
  }
  // The context outlives the window it was last current on, so it is deleted on its own. Its
  // handle is then unknown: a second delete and a new make-current both fail.
  EXPECT_TRUE(wglDeleteContext(rc));
  EXPECT_FALSE(wglDeleteContext(rc));
  EXPECT_FALSE(wglMakeCurrent(first.dc(), rc));
}

// Full screen in a mode of another shape than the desktop's: the renderer's frames go into a
// picture of the client's size, which the swap shows scaled onto the desktop between black bars,
// the renderer's own state left as it was; back in the desktop's mode they go straight to the
// window again.
TEST(RenderContext, AScaledWindowsFramesAreShownOnTheWholeDesktop) {
  // Half the width by a quarter of the height gives a shape twice as wide as the desktop's. A 1024
  // by 768 desktop gives a 512 by 192 mode, which doubles to 1024 by 384 and leaves 192 rows above
  // and below. The checks keep both divided sizes above zero.
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(w, 8);
  ASSERT_GT(h, 8);
  DEVMODEW mode{};
  mode.dmSize = 212;
  // Only the fields named here count; the rest of the record stays zero.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = DWORD(w / 2);
  mode.dmPelsHeight = DWORD(h / 4);
  ASSERT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ScaledGl";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND popup = CreateWindowExW(0, u"ScaledGl", u"gl", 0x96080000, 0, 0, w / 2, h / 4, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  HDC dc = GetDC(popup);
  PIXELFORMATDESCRIPTOR p = RendererFormat();
  ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &p), &p));
  HGLRC rc = wglCreateContext(dc);
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(wglMakeCurrent(dc, rc));
  // GLEW loads its entry points through the current context, so this has to come after
  // wglMakeCurrent; glBindFramebuffer is a null pointer until then.
  glewInit();
  ASSERT_NE(glBindFramebuffer, nullptr);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  // Framebuffer 0 is the window's own, so any other number means drawing goes elsewhere.
  EXPECT_NE(bound, 0) << "the frames go into the picture";

  glViewport(0, 0, w / 2, h / 4);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(MiddlePixel(w / 2, h / 4), 0xFF0000u);
  EXPECT_TRUE(SwapBuffers(dc));
  // The swap works in the renderer's own context. If it left black as the clear colour, the red
  // part would read 0 here.
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 1.0f) << "the renderer's clear colour is its own again";
  // (The offscreen driver keeps the window's drawable at its first size: what the swap shows on
  // the desktop is read back on a real X server in the Direct3D 8 layer's full-screen test, which
  // shares the picture's place with this one.)
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_NE(bound, 0) << "the next frame goes into the picture again";
  // A null mode brings the desktop's own mode back. The binding is checked after one more swap,
  // not straight after the change.
  ASSERT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_TRUE(SwapBuffers(dc));
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0) << "back in a window, the frames go to it";
  // The context goes first, then the window, then its class, which cannot be unregistered while a
  // window of it exists.
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wglDeleteContext(rc));
  ReleaseDC(popup, dc);
  DestroyWindow(popup);
  UnregisterClassW(u"ScaledGl", nullptr);
}

TEST(Palette, KeptAndSelectedButNotOnTheScreen) {
  GlWindow w(kWidth, kHeight);
  ASSERT_NE(w.dc(), nullptr);
  PALETTEENTRY system[8];
  // The nines tell an entry that was cleared from one that was never written.
  for (PALETTEENTRY& e : system) e = PALETTEENTRY{9, 9, 9, 9};
  EXPECT_EQ(GetSystemPaletteEntries(w.dc(), 0, 8, system), 0u);
  EXPECT_EQ(system[7].peRed, 0) << "cleared: the screen has no system palette";

  // LOGPALETTE already holds one entry, so four colours need room for three more. The byte array
  // must be aligned by hand for the cast.
  alignas(LOGPALETTE) unsigned char block[sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)];
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block);
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  const PALETTEENTRY colours[4] = {{0, 0, 0, PC_NOCOLLAPSE}, {255, 0, 0, PC_NOCOLLAPSE}, {0, 255, 0, PC_NOCOLLAPSE},
                                   {0, 0, 255, PC_NOCOLLAPSE}};
  for (int i = 0; i < 4; ++i) lp->palPalEntry[i] = colours[i];
  HPALETTE p = CreatePalette(lp);
  ASSERT_NE(p, nullptr);
  // Asking for no entries gives the palette's size.
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 4u);
  PALETTEENTRY back[4];
  // Four entries are asked for from index 2 of 4, so just the last two, green and blue, come back.
  EXPECT_EQ(GetPaletteEntries(p, 2, 4, back), 2u);
  EXPECT_EQ(back[0].peGreen, 255);
  EXPECT_EQ(back[1].peBlue, 255);

  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  // Each selection returns the palette that was there before: first the stock one, then p.
  EXPECT_EQ(SelectPalette(w.dc(), p, FALSE), stock);
  EXPECT_EQ(RealizePalette(w.dc()), 0u);
  EXPECT_EQ(SelectPalette(w.dc(), stock, FALSE), p);
  EXPECT_TRUE(DeleteObject(p));
  EXPECT_FALSE(DeleteObject(p));
  EXPECT_EQ(SelectPalette(w.dc(), p, FALSE), nullptr) << "a deleted palette is unknown";

  // The same block was accepted with 0x300, so the version alone causes the refusal.
  lp->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(lp), nullptr);
}

TEST(GammaRamp, WithoutRampSupportBothCallsFailAndTheRampIsKept) {
  WORD ramp[3][256];
  // Each step adds 328 and the top is clamped: 199 gives 65272, while 200 would give 65600 and
  // wrap to 64 in a WORD.
  for (int i = 0; i < 256; ++i) ramp[0][i] = ramp[1][i] = ramp[2][i] = WORD(std::min(0xFFFF, i * (200 + 128)));
  EXPECT_FALSE(SetDeviceGammaRamp(GetDC(nullptr), ramp)) << "no window: nothing to load it through";
  // The refused ramp is still remembered. It is read as one flat array, so 256 + 100 is entry 100
  // of the second colour.
  ASSERT_NE(WglTestGammaRamp(), nullptr);
  EXPECT_EQ(WglTestGammaRamp()[255], 0xFFFF);
  EXPECT_EQ(WglTestGammaRamp()[256 + 100], WORD(100 * 328));

  GlWindow w(kWidth, kHeight);
  ASSERT_NE(w.dc(), nullptr);
  WORD read[3][256];
  BOOL readable = GetDeviceGammaRamp(GetDC(nullptr), read);
  BOOL loadable = SetDeviceGammaRamp(GetDC(nullptr), ramp);
  EXPECT_EQ(readable, loadable) << "a ramp is read only where it can be loaded back";
  EXPECT_FALSE(readable) << "the offscreen driver has no gamma ramp";
  EXPECT_FALSE(SetDeviceGammaRamp(GetDC(nullptr), nullptr));
}
