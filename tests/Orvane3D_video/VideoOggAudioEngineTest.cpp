// A video with sound over the real audio engine on a pumped sound device, which offers its sound
// objects to videos itself: the sound goes through
// the streaming ring, and the ring's play clock paces the pictures as the mixer consumes it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PumpedDevice.h"
#include "CAudioEngineDX81.h"
#include "CAudioObject.h"
#include "VideoTestWorld.h"

namespace {

class VideoOverAudioEngine : public testing::Test {
 protected:
  void SetUp() override {
    DSoundUseManualPump(true);
    engine_ = new CAudioEngineDX81(world_.data);
    ASSERT_EQ(engine_->Load(FakeWindow()), 0);
    world_.world->SetAudioEngine(engine_);
  }
  void TearDown() override {
    world_.world->SetAudioEngine(nullptr);
    engine_->Unload();
    delete engine_;
    DSoundUseManualPump(false);
  }
  // Mixes one frame's worth (1/30 s) and answers the mix's root mean square.
  double MixFrame() {
    std::vector<int16_t> out(2 * DSOUND_MIX_RATE / 30);
    EXPECT_EQ(DSoundTestMix(engine_->GetDeviceRecord()->device, out.data(), out.size() / 2), DS_OK);
    double sum = 0;
    for (int16_t s : out) sum += double(s) * s;
    return std::sqrt(sum / double(out.size()));
  }

  VideoWorld world_;
  CAudioEngineDX81* engine_ = nullptr;
};

TEST_F(VideoOverAudioEngine, TheRingsClockPacesThePicturesToTheEnd) {
  const VideoRecipe recipe = RecipeOf(60, 30, 2, true);  // two seconds
  OggBytes file = MakeOggVideo(recipe);
  C3DVideoOgg* video = world_.Load(file);
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(video->HasSound());
  ASSERT_EQ(engine_->GetAudioObjects()->GetCount(), 1u);

  int steps = 0;
  int last = 0;
  double loudest = 0;
  while (!video->IsStopped() && steps < 200) {
    world_.Step(video, 0.0);  // only the sound's clock moves the pictures
    if (!video->IsStopped()) last = ShownIndex(video);
    if (steps == 30) {
      EXPECT_NEAR(last, 30, 2) << "one second mixed";
    }
    loudest = std::max(loudest, MixFrame());
    ++steps;
  }
  EXPECT_TRUE(video->IsStopped());
  EXPECT_EQ(last, recipe.frames - 1);
  EXPECT_NEAR(steps, 62, 4);
  EXPECT_GT(loudest, 1000.0);
  world_.renderer->DeleteVideo(video);
  EXPECT_EQ(engine_->GetAudioObjects()->GetCount(), 0u);
}

}  // namespace
