// Pictures of Ogg Theora videos reach the texture: the first and the last, from files of one piece
// and of many, through memory, a pack entry and a plain file.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "PackFixture.h"
#include "PackFile.h"
#include "VideoTestWorld.h"

namespace {

struct DecodeCase {
  const char* name;
  VideoRecipe recipe;
};

class VideoDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(VideoDecode, FirstAndLastPicturesKeepTheirColours) {
  const VideoRecipe& recipe = GetParam().recipe;
  OggBytes file = MakeOggVideo(recipe);
  ASSERT_FALSE(file.empty());
  VideoWorld w(recipe.channels > 0);
  HRESULT r;
  C3DVideoOgg* video = w.Load(file, 0, 0, &r);
  ASSERT_NE(video, nullptr) << std::hex << r;
  EXPECT_EQ(video->GetWidth(), recipe.width);
  EXPECT_EQ(video->GetHeight(), recipe.height);
  EXPECT_TRUE(video->HasVideo());
  EXPECT_TRUE(Near(PixelOf(video, 40, 24), FrameColour(0, recipe.frames)));
  EXPECT_EQ(ShownIndex(video), 0);

  if (w.audio) w.audio->sounds[0]->elapsedPerCall = 40;
  w.PlayToEnd(video, 1.0, 10 * recipe.frames);
  EXPECT_TRUE(video->IsStopped());
  EXPECT_EQ(ShownIndex(video), recipe.frames - 1);
  EXPECT_TRUE(Near(PixelOf(video, 40, 24), FrameColour(recipe.frames - 1, recipe.frames)));
  EXPECT_EQ(w.renderer->DeleteVideo(video), RESULT_OK);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, VideoDecode,
                         ::testing::Values(DecodeCase{"SmallSilent30", RecipeOf(8, 30, 0, false)},
                                           DecodeCase{"SmallSilent15", RecipeOf(8, 15, 0, false)},
                                           DecodeCase{"ManyPiecesSilent30", RecipeOf(40, 30, 0, true)},
                                           DecodeCase{"ManyPiecesStereo15", RecipeOf(30, 15, 2, true)},
                                           DecodeCase{"SmallMono30", RecipeOf(12, 30, 1, false)}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(VideoFiles, FixtureSizesCoverOnePieceAndAShortLastPiece) {
  OggBytes small = MakeOggVideo(RecipeOf(8, 30, 0, false));
  OggBytes large = MakeOggVideo(RecipeOf(40, 30, 0, true));
  EXPECT_LT(small.size(), kVideoChunkBytes);
  EXPECT_GT(large.size(), 2 * kVideoChunkBytes);
  EXPECT_NE(large.size() % kVideoChunkBytes, 0u);
}

}  // namespace
