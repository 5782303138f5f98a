// Pictures of Ogg Theora videos reach the texture: the first and the last, from files of one piece
// and of many, through memory, a pack entry and a plain file; pictures of any size show their own
// region of the coded frame, as the codec's own decoder gives it.
#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// The first picture of the file decoded by the codec's own decoder, cut to the picture region its
// header gives and turned into packed RGB rows, top first, with the conversion of the player.
struct ReferencePicture {
  int width = 0, height = 0;
  std::vector<BYTE> rgb;
};

BYTE Clamp(int v) { return BYTE(std::min(255, std::max(0, v))); }

ReferencePicture DecodeFirstPicture(const OggBytes& file) {
  ReferencePicture out;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, long(file.size()));
  std::memcpy(buffer, file.data(), file.size());
  ogg_sync_wrote(&sync, long(file.size()));
  th_info info;
  th_comment comment;
  th_info_init(&info);
  th_comment_init(&comment);
  th_setup_info* setup = nullptr;
  th_dec_ctx* decoder = nullptr;
  ogg_stream_state stream;
  bool haveStream = false, done = false;
  ogg_page page;
  while (!done && ogg_sync_pageout(&sync, &page) > 0) {
    if (!haveStream) {
      if (!ogg_page_bos(&page)) continue;
      ogg_stream_init(&stream, ogg_page_serialno(&page));
      haveStream = true;
    }
    if (ogg_page_serialno(&page) != stream.serialno) continue;
    ogg_stream_pagein(&stream, &page);
    ogg_packet packet;
    while (!done && ogg_stream_packetout(&stream, &packet) > 0) {
      if (!decoder) {
        if (th_decode_headerin(&info, &comment, &setup, &packet) > 0) continue;
        decoder = th_decode_alloc(&info, setup);
        if (!decoder) break;
      }
      if (th_decode_packetin(decoder, &packet, nullptr) != 0) continue;
      th_ycbcr_buffer planes;
      th_decode_ycbcr_out(decoder, planes);
      out.width = int(info.pic_width);
      out.height = int(info.pic_height);
      for (int r = 0; r < out.height; ++r) {
        const int y = int(info.pic_y) + r;
        for (int c = 0; c < out.width; ++c) {
          const int x = int(info.pic_x) + c;
          const int luma = planes[0].data[ptrdiff_t(y) * planes[0].stride + x];
          const int du = planes[1].data[ptrdiff_t(y >> 1) * planes[1].stride + (x >> 1)] - 128;
          const int dv = planes[2].data[ptrdiff_t(y >> 1) * planes[2].stride + (x >> 1)] - 128;
          const int k = 298 * (luma - 16);
          out.rgb.push_back(Clamp((k + 409 * dv + 128) >> 8));
          out.rgb.push_back(Clamp((k - 100 * du - 208 * dv + 128) >> 8));
          out.rgb.push_back(Clamp((k + 516 * du + 128) >> 8));
        }
      }
      done = true;
    }
  }
  if (decoder) th_decode_free(decoder);
  th_setup_free(setup);
  if (haveStream) ogg_stream_clear(&stream);
  th_comment_clear(&comment);
  th_info_clear(&info);
  ogg_sync_clear(&sync);
  return out;
}

struct PictureCase {
  int width, height, x, y;
};

// Pictures that are not whole 16 x 16 blocks, as tools write them: the video and its texture are
// the picture's size, every pixel is the codec's own decode of the picture region (no band of the
// coded frame at the right or the bottom), an odd last column and odd offsets included.
TEST(VideoPictureRegion, PicturesOfAnySizeShowTheirOwnRegion) {
  const PictureCase cases[] = {{100, 60, 0, 0}, {98, 58, 0, 0}, {98, 58, 6, 4}, {99, 57, 3, 5}};
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    VideoRecipe recipe = RecipeOf(3);
    recipe.width = c.width;
    recipe.height = c.height;
    recipe.pictureX = c.x;
    recipe.pictureY = c.y;
    OggBytes file = MakeOggVideo(recipe);
    ASSERT_FALSE(file.empty());
    ReferencePicture reference = DecodeFirstPicture(file);
    ASSERT_EQ(reference.width, c.width);
    ASSERT_EQ(reference.height, c.height);

    VideoWorld w;
    HRESULT r;
    C3DVideoOgg* video = w.Load(file, 0, 0, &r);
    ASSERT_NE(video, nullptr) << std::hex << r;
    EXPECT_EQ(video->GetWidth(), c.width);
    EXPECT_EQ(video->GetHeight(), c.height);
    ASSERT_NE(video->GetTexture(), nullptr);
    EXPECT_EQ(video->GetTexture()->GetWidth(), c.width);
    EXPECT_EQ(video->GetTexture()->GetHeight(), c.height);
    const BYTE* frame = video->GetFrameBuffer();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(std::equal(reference.rgb.begin(), reference.rgb.end(), frame));
    // The picture's last column and row are its own colour, not the frame around it.
    EXPECT_TRUE(Near(PixelOf(video, c.width - 1, c.height / 2), FrameColour(0, recipe.frames)));
    EXPECT_TRUE(Near(PixelOf(video, c.width / 2, c.height - 1), FrameColour(0, recipe.frames)));
    EXPECT_EQ(ShownIndex(video), 0);
    EXPECT_EQ(w.renderer->DeleteVideo(video), RESULT_OK);
  }
}

TEST(VideoFiles, FixtureSizesCoverOnePieceAndAShortLastPiece) {
  OggBytes small = MakeOggVideo(RecipeOf(8, 30, 0, false));
  OggBytes large = MakeOggVideo(RecipeOf(40, 30, 0, true));
  EXPECT_LT(small.size(), kVideoChunkBytes);
  EXPECT_GT(large.size(), 2 * kVideoChunkBytes);
  EXPECT_NE(large.size() % kVideoChunkBytes, 0u);
}

}  // namespace
