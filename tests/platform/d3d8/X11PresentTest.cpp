// A full-screen device on a real X display (ctest gives the program an Xvfb of its own, 1280 x 1024,
// without a window manager): the display mode cannot change and SDL reports the screen's size,
// while the window keeps the size of the back buffer. The frame is drawn at the window's own size.
#include <GL/glew.h>

#include "D3D8TestDevice.h"
#include "XDisplayProblem.h"

namespace {

constexpr UINT kSide = 24;

TEST(X11Present, AFullScreenFrameFillsTheWindowUnscaled) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const std::string problem = XDisplayProblem();
  ASSERT_TRUE(problem.empty()) << problem;
  ASSERT_TRUE(StartVideoOnce()) << SDL_GetError();
  const UINT width = 1024, height = 768;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* sdl = SDL_CreateWindow("full screen", 0, 0, int(width), int(height), SDL_WINDOW_OPENGL);
  ASSERT_NE(sdl, nullptr) << SDL_GetError();
  HWND window = Win32WrapSdlWindow(sdl);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, width, height);
  p.Windowed = FALSE;
  p.Flags = 0;
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);

  // Blue, with a red square in the bottom right corner of the back buffer.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
  D3DRECT corner{LONG(width - kSide), LONG(height - kSide), LONG(width), LONG(height)};
  device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);

  // The window's own back buffer holds the frame about to be shown.
  std::vector<DWORD> shown(size_t(width) * height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, shown.data());
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // OpenGL's rows run bottom up: the corner is at the start of the rows read.
  auto at = [&](UINT x, UINT y) { return shown[size_t(height - 1 - y) * width + x] | 0xFF000000u; };
  EXPECT_EQ(at(width - 1, height - 1), 0xFFFF0000u);
  EXPECT_EQ(at(width - kSide, height - kSide), 0xFFFF0000u);
  EXPECT_EQ(at(width - kSide - 1, height - kSide - 1), 0xFF102030u);
  EXPECT_EQ(at(0, 0), 0xFF102030u);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  Win32ReleaseWrappedWindow(window);
  SDL_DestroyWindow(sdl);
}

}  // namespace
