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

  if (w.audio) w.audio->sounds[0]->elapsedPerCall = 40;
  w.PlayToEnd(video, 1.0, 10 * spec.frames);
  EXPECT_TRUE(video->IsStopped());
  EXPECT_EQ(ShownIndex(video), spec.frames - 1);
  EXPECT_TRUE(Near(PixelOf(video, 40, 24), FrameColour(spec.frames - 1, spec.frames)));
  EXPECT_EQ(w.renderer->DeleteVideo(video), RESULT_OK);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, VideoDecode,
                         ::testing::Values(DecodeCase{"SmallSilent30", SpecOf(8, 30, 0, false)},
                                           DecodeCase{"SmallSilent15", SpecOf(8, 15, 0, false)},
                                           DecodeCase{"ManyPiecesSilent30", SpecOf(40, 30, 0, true)},
                                           DecodeCase{"ManyPiecesStereo15", SpecOf(30, 15, 2, true)},
                                           DecodeCase{"SmallMono30", SpecOf(12, 30, 1, false)}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(VideoFiles, FixtureSizesCoverOnePieceAndAShortLastPiece) {
  OggBytes small = MakeOggVideo(SpecOf(8, 30, 0, false));
  OggBytes large = MakeOggVideo(SpecOf(40, 30, 0, true));
  EXPECT_LT(small.size(), kVideoChunkBytes);
  EXPECT_GT(large.size(), 2 * kVideoChunkBytes);
  EXPECT_NE(large.size() % kVideoChunkBytes, 0u);
}

}  // namespace
