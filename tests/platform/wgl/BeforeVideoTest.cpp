// Context calls made before any window started the video (a renderer unloaded after a failed
// load does this): a program of its own, so that no other test has started it first.
#include <gtest/gtest.h>

#include <SDL.h>

#include "wgl/Wgl.h"

TEST(BeforeVideo, ReleasingTheCurrentContextSucceedsWithNoneCurrent) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "nothing to start the video for";
}
