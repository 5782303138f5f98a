// A GL context through GLX on a real X display (ctest gives the program an Xvfb of its own), and
// the gamma ramp there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "GlWindow.h"
#include "XDisplayProblem.h"

namespace {

class X11Context : public ::testing::Test {
 protected:
  // SDL reads the variable when its video starts, so it is set before the first test makes a
  // window.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "x11", 1); }
  void SetUp() override {
    const std::string problem = XDisplayProblem();
    // A fatal failure in SetUp skips the test's body, so a missing display is reported as such and
    // not as a GL error.
    ASSERT_TRUE(problem.empty()) << problem;
  }
};

}  // namespace

TEST_F(X11Context, ClearsAndSwapsOnTheServer) {
  GlWindow w(96, 64);
  ASSERT_NE(w.dc(), nullptr) << SDL_GetError() << " " << XDisplayProblem();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  ShowWindow(w.window(), SW_SHOW);
  ASSERT_EQ(w.SetRendererFormat(), 1);
  HGLRC rc = wglCreateContext(w.dc());
  ASSERT_NE(rc, nullptr) << SDL_GetError();
  ASSERT_TRUE(wglMakeCurrent(w.dc(), rc));
  glViewport(0, 0, 96, 64);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(MiddlePixel(96, 64), 0x0000FFu);
  EXPECT_TRUE(SwapBuffers(w.dc()));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wglDeleteContext(rc));
}

TEST_F(X11Context, AGammaRampIsReadOnlyWhereItCanBeLoadedBack) {
  GlWindow w(32, 32);
  ASSERT_NE(w.dc(), nullptr);
  ShowWindow(w.window(), SW_SHOW);
  WORD desktop[3][256];
  BOOL readable = GetDeviceGammaRamp(GetDC(nullptr), desktop);
  WORD brighter[3][256];
  // Steps of 300 reach the limit early: 218 gives 65400, and from 219 on, where 65700 would wrap,
  // the value stays at 65535.
  for (int i = 0; i < 256; ++i) brighter[0][i] = brighter[1][i] = brighter[2][i] = WORD(std::min(0xFFFF, i * 300));
  BOOL loaded = SetDeviceGammaRamp(GetDC(nullptr), brighter);
  EXPECT_EQ(readable, loaded);
  ASSERT_NE(WglTestGammaRamp(), nullptr);
  // Entry 100 is 100 * 300, remembered whether or not the display took the ramp.
  EXPECT_EQ(WglTestGammaRamp()[100], WORD(30000));
  if (readable) {
    WORD now[3][256];
    ASSERT_TRUE(GetDeviceGammaRamp(GetDC(nullptr), now));
    EXPECT_EQ(now[1][100], brighter[1][100]);
    // The ramp belongs to the display and not to this window, so the one read at the start is put
    // back.
    EXPECT_TRUE(SetDeviceGammaRamp(GetDC(nullptr), desktop));
  }
}
