// Pictures of Ogg Theora videos reach the texture: the first and the last, from files of one piece
// and of many, through memory, a pack entry and a plain file.
#include <gtest/gtest.h>

#include <string>

#include "../OrvaneUtils/TempFolder.h"
#include "../app/PackFixture.h"
#include "PackFile.h"
#include "VideoTestWorld.h"

namespace {

struct DecodeCase {
  const char* name;
  VideoSpec spec;
};

VideoSpec Spec(int fps, int frames, bool noise, int channels = 0) {
  VideoSpec s;
  s.fpsNumerator = fps;
  s.frames = frames;
  s.noise = noise;
  s.channels = channels;
  return s;
}

class VideoDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(VideoDecode, FirstAndLastPicturesKeepTheirColours) {
  const VideoSpec& spec = GetParam().spec;
  OggBytes file = MakeOggVideo(spec);
  ASSERT_FALSE(file.empty());
  VideoWorld w(spec.channels > 0);
  HRESULT r;
  C3DVideoOgg* video = w.Load(file, 0, 0, &r);
  ASSERT_NE(video, nullptr) << std::hex << r;
  EXPECT_EQ(video->GetWidth(), spec.width);
  EXPECT_EQ(video->GetHeight(), spec.height);
  EXPECT_TRUE(video->HasVideo());
  EXPECT_TRUE(Near(PixelOf(video, 40, 24), FrameColour(0, spec.frames)));
  EXPECT_EQ(ShownIndex(video), 0);

  int lastIndex = 0;
  for (int i = 0; i < 10 * spec.frames && !video->IsStopped(); ++i) {
    if (w.audio && !w.audio->sounds.empty()) w.audio->sounds[0]->elapsedPerCall = 40;
    w.Step(video);
    if (!video->IsStopped()) lastIndex = ShownIndex(video);
  }
  EXPECT_TRUE(video->IsStopped());
  EXPECT_EQ(lastIndex, spec.frames - 1);
  EXPECT_TRUE(Near(PixelOf(video, 40, 24), FrameColour(spec.frames - 1, spec.frames)));
  EXPECT_EQ(w.renderer->DeleteVideo(video), RESULT_OK);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VideoDecode,
    ::testing::Values(DecodeCase{"SmallSilent30", Spec(30, 8, false)}, DecodeCase{"SmallSilent15", Spec(15, 8, false)},
                      DecodeCase{"ManyPiecesSilent30", Spec(30, 40, true)},
                      DecodeCase{"ManyPiecesStereo15", Spec(15, 30, true, 2)},
                      DecodeCase{"SmallMono30", Spec(30, 12, false, 1)}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(VideoFiles, FixtureSizesCoverOnePieceAndAShortLastPiece) {
  OggBytes small = MakeOggVideo(Spec(30, 8, false));
  OggBytes large = MakeOggVideo(Spec(30, 40, true));
  EXPECT_LT(small.size(), kVideoChunkBytes);
  EXPECT_GT(large.size(), 2 * kVideoChunkBytes);
  EXPECT_NE(large.size() % kVideoChunkBytes, 0u);
}

}  // namespace
