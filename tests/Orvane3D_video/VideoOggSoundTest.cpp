// Videos with a Vorbis stream: the sound is streamed to the audio module's sound in one-second
// blocks kept ahead of playing, the pictures follow the sound's clock, and sounds that cannot be
// played leave the video silent and paced by the frame factor.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "OrvaneResult.h"
#include "VideoTestWorld.h"

namespace {

DWORD TotalFrames(const FakeVideoSound* sound) {
  return std::accumulate(sound->blocks.begin(), sound->blocks.end(), DWORD(0));
}

// The root mean square of one channel's samples over frames [first, last).
double Rms(const FakeVideoSound* sound, int channel, size_t first, size_t last) {
  double sum = 0;
  size_t n = 0;
  for (size_t f = first; f < last && f * sound->channels < sound->samples.size(); ++f, ++n) {
    double s = sound->samples[f * sound->channels + size_t(channel)];
    sum += s * s;
  }
  return n ? std::sqrt(sum / double(n)) : 0.0;
}

TEST(VideoSound, TwoSecondsAreQueuedBeforeTheSoundPlays) {
  OggBytes file = MakeOggVideo(RecipeOf(60, 30, 2));
  VideoWorld w(true);
  ASSERT_NE(w.audio, nullptr);
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(video->HasSound());
  ASSERT_EQ(w.audio->sounds.size(), 1u);
  FakeVideoSound* sound = w.audio->sounds[0];
  EXPECT_EQ(video->GetAudioObject(), sound);
  EXPECT_EQ(sound->makes, 1);
  EXPECT_EQ(sound->channels, 2u);
  EXPECT_EQ(sound->rate, 22050u);
  EXPECT_EQ(sound->makeFrames, 22050u);
  EXPECT_EQ(sound->blocks, (std::vector<DWORD>{22050}));
  EXPECT_EQ(sound->plays, 0);

  w.Step(video, 1.0);
  EXPECT_EQ(sound->blocks, (std::vector<DWORD>{22050, 22050}));
  EXPECT_EQ(sound->plays, 1);
  EXPECT_TRUE(sound->IsPlaying());
  w.Step(video, 1.0);
  EXPECT_EQ(sound->plays, 1);
  EXPECT_EQ(sound->blocks.size(), 2u) << "the next block waits until a second has played";
  w.renderer->DeleteVideo(video);
  EXPECT_TRUE(w.audio->sounds.empty());
  EXPECT_EQ(w.audio->deleted, 1);
}

TEST(VideoSound, PicturesFollowTheSoundClockNotTheFrameFactor) {
  OggBytes file = MakeOggVideo(RecipeOf(90, 30, 2));
  VideoWorld w(true);
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  FakeVideoSound* sound = w.audio->sounds[0];
  sound->elapsedPerCall = 100;
  w.Step(video, 0.0);  // starts the sound; no time has played yet
  for (int i = 0; i < 10; ++i) w.Step(video, 0.0);
  // One second has played: the picture on screen is the one displayed from 1,000 ms.
  EXPECT_EQ(ShownIndex(video), 30);
  // Frame factors do not move pictures while the sound does not advance.
  sound->elapsedPerCall = 0;
  for (int i = 0; i < 5; ++i) w.Step(video, 3.0);
  EXPECT_EQ(ShownIndex(video), 30);
  // A third block was queued once a second had played.
  EXPECT_EQ(sound->blocks.size(), 3u);
  w.renderer->DeleteVideo(video);
}

TEST(VideoSound, EverySampleReachesTheSoundAndTheVideoStopsItAtTheEnd) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    VideoRecipe recipe = RecipeOf(75, 30, channels, true);  // 2.5 s over many pieces
    OggBytes file = MakeOggVideo(recipe);
    VideoWorld w(true);
    C3DVideoOgg* video = w.Load(file);
    ASSERT_NE(video, nullptr);
    FakeVideoSound* sound = w.audio->sounds[0];
    sound->elapsedPerCall = 50;
    w.PlayToEnd(video, 1.0, 200);
    EXPECT_TRUE(video->IsStopped());
    EXPECT_EQ(ShownIndex(video), recipe.frames - 1);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_GE(sound->stops, 1);
    // Two whole seconds and the last half second, then seconds of silence while pictures remain.
    ASSERT_GE(sound->blocks.size(), 3u);
    EXPECT_EQ(std::vector<DWORD>(sound->blocks.begin(), sound->blocks.begin() + 3),
              (std::vector<DWORD>{22050, 22050, 11025}));
    for (size_t b = 3; b < sound->blocks.size(); ++b) EXPECT_EQ(sound->blocks[b], 22050u);
    const size_t soundFrames = 55125;
    for (int c = 0; c < channels; ++c) EXPECT_EQ(Rms(sound, c, soundFrames, TotalFrames(sound)), 0.0);
    // Each channel holds its sine tone.
    const double expectedRms = kToneAmplitude * 32767 / std::sqrt(2.0);
    for (int c = 0; c < channels; ++c) {
      EXPECT_NEAR(Rms(sound, c, 0, soundFrames), expectedRms, expectedRms * 0.15) << c;
    }
    w.renderer->DeleteVideo(video);
  }
}

TEST(VideoSound, AfterAShorterSoundTheRingIsKeptSilentUntilThePicturesEnd) {
  VideoRecipe recipe = RecipeOf(90, 30, 1);  // three seconds of pictures
  recipe.soundSeconds = 0.75;
  OggBytes file = MakeOggVideo(recipe);
  VideoWorld w(true);
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  FakeVideoSound* sound = w.audio->sounds[0];
  sound->elapsedPerCall = 100;
  w.PlayToEnd(video, 0.0, 100);
  EXPECT_TRUE(video->IsStopped());
  EXPECT_EQ(ShownIndex(video), 89);
  const DWORD soundFrames = DWORD(std::lround(recipe.soundSeconds * recipe.rate));
  ASSERT_GE(sound->blocks.size(), 3u);
  EXPECT_EQ(sound->blocks[0], soundFrames);  // the whole sound, shorter than a second
  for (size_t b = 1; b < sound->blocks.size(); ++b) EXPECT_EQ(sound->blocks[b], 22050u);
  EXPECT_GT(Rms(sound, 0, 0, soundFrames), 1000.0);
  EXPECT_EQ(Rms(sound, 0, soundFrames, TotalFrames(sound)), 0.0);
  w.renderer->DeleteVideo(video);
}

TEST(VideoSound, ALoopedVideoWithSoundPlaysItsPicturesAndSoundAgain) {
  VideoRecipe recipe = RecipeOf(20, 20, 2);  // one second
  OggBytes file = MakeOggVideo(recipe);
  VideoWorld w(true);
  C3DVideoOgg* video = w.Load(file, 0, kVideoLoop);
  ASSERT_NE(video, nullptr);
  FakeVideoSound* sound = w.audio->sounds[0];
  sound->elapsedPerCall = 25;
  std::vector<int> shown;
  for (int i = 0; i < 100; ++i) {
    w.Step(video, 1.0);
    if (shown.empty() || shown.back() != ShownIndex(video)) shown.push_back(ShownIndex(video));
  }
  EXPECT_FALSE(video->IsStopped());
  // 2.5 s of sound clock: two whole passes and the start of a third.
  std::vector<int> expected;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 20; ++i) expected.push_back(i);
  }
  for (int i = 0; i < 10; ++i) expected.push_back(i);
  ASSERT_GE(shown.size(), expected.size());
  shown.resize(expected.size());
  EXPECT_EQ(shown, expected);
  // Every pass hands over its second of sound.
  EXPECT_GE(TotalFrames(sound), 3u * 22050);
  EXPECT_EQ(sound->stops, 0);
  w.renderer->DeleteVideo(video);
}

TEST(VideoSound, WithoutAnAudioModuleAStereoVideoPlaysSilentByTheFrameFactor) {
  OggBytes file = MakeOggVideo(RecipeOf(60, 30, 2));
  VideoWorld w(false);
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  EXPECT_FALSE(video->HasSound());
  EXPECT_EQ(video->GetAudioObject(), nullptr);
  for (int i = 0; i < 30; ++i) w.Step(video, 1.0);
  EXPECT_EQ(ShownIndex(video), 30);
  w.renderer->DeleteVideo(video);
}

TEST(VideoSound, SixChannelsAreDroppedAndTheVideoPlaysSilent) {
  OggBytes file = MakeOggVideo(RecipeOf(30, 30, 6));
  ASSERT_FALSE(file.empty());
  VideoWorld w(true);
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  EXPECT_FALSE(video->HasSound());
  EXPECT_EQ(w.audio->created, 0);
  for (int i = 0; i < 15; ++i) w.Step(video, 1.0);
  EXPECT_EQ(ShownIndex(video), 15);
  w.renderer->DeleteVideo(video);
}

TEST(VideoSound, ASoundThatCannotBeMadeFailsTheLoadAndIsHandedBack) {
  OggBytes file = MakeOggVideo(RecipeOf(10, 30, 1));
  for (bool failCreate : {true, false}) {
    SCOPED_TRACE(failCreate ? "no sound object" : "no ring");
    VideoWorld w(true);
    w.audio->failCreate = failCreate;
    w.audio->makeResult = RESULT_FAIL;
    HRESULT r = 0;
    EXPECT_EQ(w.Load(file, 0, 0, &r), nullptr);
    EXPECT_EQ(r, RESULT_FAIL);
    EXPECT_TRUE(w.audio->sounds.empty());
    EXPECT_EQ(w.audio->deleted, w.audio->created);
    EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
  }
}

TEST(VideoSound, StoppingTheVideoStopsItsSound) {
  OggBytes file = MakeOggVideo(RecipeOf(30, 30, 2));
  VideoWorld w(true);
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  w.Step(video, 1.0);
  FakeVideoSound* sound = w.audio->sounds[0];
  ASSERT_TRUE(sound->IsPlaying());
  video->Stop();
  EXPECT_TRUE(video->IsStopped());
  EXPECT_FALSE(sound->IsPlaying());
  w.Step(video, 1.0);
  EXPECT_FALSE(sound->IsPlaying());
  w.renderer->DeleteVideo(video);
}

}  // namespace
