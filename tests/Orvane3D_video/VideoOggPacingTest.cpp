// Silent videos follow the world's frame factor: a picture every 30 / fps ticks whatever the rate,
// late pictures skipped after a long frame, and the loop option playing the data again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VideoTestWorld.h"

namespace {

// The frame factor times the number of frames is 30 ticks in each case, as in 60 x 0.5 or 120 x
// 0.25.
struct RateCase {
  int fpsNumerator, fpsDenominator;
  double frameFactor;
  int frames;  // of that frame factor: one second in all
};

// Runs the test below once for each rate and frame factor in the list after it.
class VideoRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(VideoRate, OneSecondOfTicksShowsOneSecondOfPictures) {
  const RateCase& c = GetParam();
  VideoWorld w;
  // Fifty pictures are more than the fastest rate shows in a second, so the video cannot end
  // during the count.
  VideoRecipe recipe = RecipeOf(50, c.fpsNumerator);
  recipe.fpsDenominator = c.fpsDenominator;
  OggBytes file = MakeOggVideo(recipe);
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  EXPECT_DOUBLE_EQ(video->GetFrameRate(), double(c.fpsNumerator) / c.fpsDenominator);
  ASSERT_EQ(ShownIndex(video), 0);
  // Forgets the upload of picture 0 made by the load, so that only pictures reached by stepping
  // are counted.
  w.renderer->ClearCalls();
  for (int i = 0; i < c.frames; ++i) w.Step(video, c.frameFactor);
  // At 24 pictures a second one lasts 30 / 24 = 1.25 ticks, so 30 ticks lead to picture 24. A rate
  // of 48 / 2 must come out the same.
  const int expected = c.fpsNumerator / c.fpsDenominator;
  EXPECT_EQ(ShownIndex(video), expected);
  // No picture was skipped on the way: each one reached the texture.
  EXPECT_EQ(w.renderer->CountCalls("TextureUpdate"), expected);
  w.renderer->DeleteVideo(video);
}

// The frame factors are all powers of two, so adding them up brings no rounding error into the
// total.
INSTANTIATE_TEST_SUITE_P(Rates, VideoRate,
                         ::testing::Values(RateCase{30, 1, 1.0, 30}, RateCase{15, 1, 1.0, 30},
                                           RateCase{24, 1, 1.0, 30}, RateCase{10, 1, 1.0, 30},
                                           RateCase{30, 1, 0.5, 60}, RateCase{15, 1, 2.0, 15},
                                           RateCase{48, 2, 0.25, 120}));

TEST(VideoPacing, AtThirtyFramesPerSecondEachTickWantsOnePicture) {
  VideoWorld w;
  OggBytes file = MakeOggVideo(RecipeOf(10));
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  for (int i = 1; i <= 5; ++i) {
    w.Step(video, 1.0);
    EXPECT_EQ(ShownIndex(video), i);
    // A factor of zero stands for a frame in which no time passed. The next round then shows that
    // it cost nothing: one tick still moves one picture on.
    w.Step(video, 0.0);
    EXPECT_EQ(ShownIndex(video), i) << "no time passed, no new picture";
  }
  w.renderer->DeleteVideo(video);
}

TEST(VideoPacing, ALongFrameSkipsThePicturesItMissed) {
  VideoWorld w;
  OggBytes file = MakeOggVideo(RecipeOf(40));
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  w.renderer->ClearCalls();
  w.Step(video, 10.0);
  EXPECT_EQ(ShownIndex(video), 10);
  // Pictures 1 to 9 never reach the texture; only picture 10 is uploaded.
  EXPECT_EQ(w.renderer->CountCalls("TextureUpdate"), 1);
  w.Step(video, 1.0);
  // The following tick gives picture 11, so the long frame was counted in full and nothing is
  // caught up later.
  EXPECT_EQ(ShownIndex(video), 11);
  w.renderer->DeleteVideo(video);
}

// The frame index shown at every step until the video stops or the steps run out.
std::vector<int> Play(VideoWorld* w, C3DVideoOgg* video, int steps) {
  std::vector<int> shown = {ShownIndex(video)};
  for (int i = 0; i < steps && !video->IsStopped(); ++i) {
    w->Step(video, 1.0);
    shown.push_back(ShownIndex(video));
  }
  return shown;
}

TEST(VideoPacing, WithoutTheLoopOptionTheVideoStopsAfterItsLastPicture) {
  VideoWorld w;
  OggBytes file = MakeOggVideo(RecipeOf(6));
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  std::vector<int> shown = Play(&w, video, 20);
  EXPECT_TRUE(video->IsStopped());
  // The step after picture 5 finds no more data and stops the video, which is why 5 appears twice.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 5}));
  w.Step(video, 1.0);
  EXPECT_EQ(ShownIndex(video), 5);
  w.renderer->DeleteVideo(video);
}

TEST(VideoPacing, TheLoopOptionPlaysTheVideoAgainFromItsFirstPicture) {
  for (bool manyPieces : {false, true}) {
    SCOPED_TRACE(manyPieces ? "many pieces" : "one piece");
    VideoWorld w;
    const int frames = manyPieces ? 30 : 6;
    OggBytes file = MakeOggVideo(RecipeOf(frames, 30, 0, manyPieces));
    C3DVideoOgg* video = w.Load(file, 0, kVideoLoop);
    ASSERT_NE(video, nullptr);
    // Twice the frame count in steps ends on the first picture of the third pass: six frames give
    // 0 to 5 twice and then 0, with no picture held at the turn.
    std::vector<int> shown = Play(&w, video, 2 * frames);
    EXPECT_FALSE(video->IsStopped());
    // Each pass shows every picture in order, the next pass following at once.
    std::vector<int> expected;
    for (int p = 0; p < 2; ++p) {
      for (int i = 0; i < frames; ++i) expected.push_back(i);
    }
    expected.push_back(0);
    EXPECT_EQ(shown, expected);
    // The colour shows that picture 0 is decoded properly again after the return to the start.
    EXPECT_TRUE(Near(PixelOf(video, 40, 24), FrameColour(0, frames)));
    w.renderer->DeleteVideo(video);
  }
}

TEST(VideoPacing, AStoppedVideoDecodesNothingMore) {
  VideoWorld w;
  OggBytes file = MakeOggVideo(RecipeOf(10));
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  w.Step(video, 1.0);
  video->Stop();
  EXPECT_TRUE(video->IsStopped());
  w.renderer->ClearCalls();
  // Five ticks would move a running video from picture 1 to picture 6.
  w.Step(video, 5.0);
  EXPECT_EQ(w.renderer->CountCalls("TextureUpdate"), 0);
  EXPECT_EQ(ShownIndex(video), 1);
  w.renderer->DeleteVideo(video);
}

}  // namespace
