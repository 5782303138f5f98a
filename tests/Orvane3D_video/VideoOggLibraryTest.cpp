// The decoder's library is loaded when the renderer makes the first video and not before: a run
// that plays no video never maps it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "OrvaneResult.h"
#include "VideoTestWorld.h"

namespace {

// Whether this process has the decoder's library mapped, without loading it.
bool DecoderMapped() {
  void* library = dlopen("libtheora.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

// The only test of its program: nothing else here may load a video first.
TEST(VideoLibrary, TheFirstVideoLoadsTheDecoderAndPlaysThroughIt) {
  const OggBytes file = MakeOggVideo(VideoRecipe());
  VideoWorld w;
  EXPECT_FALSE(DecoderMapped());
  C3DVideo* video = w.renderer->CreateVideo(0, 0);
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(DecoderMapped());
  ASSERT_EQ(video->LoadFromAddress(file.data(), DWORD(file.size()), u"clip"), RESULT_OK);
  EXPECT_TRUE(video->HasVideo());
  video->Update();
  EXPECT_NE(video->GetTexture(), nullptr);
  EXPECT_EQ(w.renderer->DeleteVideo(video), RESULT_OK);
}

}  // namespace
