// The level's sounds on a sound device the test pumps: what PreloadSounds loads (and that nothing
// starts), the two ambient channels over the frames, a play-once channel again after a profile
// load, the link sound's marking, the end of the story, the music of the menu scenes and of the
// levels, and the sound-by-index forms.
#include <random>

#include "CAudioObject.h"
#include "CMusicManager.h"
#include "CRandom.h"
#include "CSoundsManager.h"
#include "GameSounds.h"
#include "LevelFixture.h"
#include "OrvaneStrings.h"
#include "SoundFiles.h"

namespace {

// Sounds 0 to 4 of the list; 5 is named but its file is missing.
const std::vector<std::string> kSounds = {"s0.wav", "s1.wav", "s2.wav", "s3.wav", "s4.wav", "missing.wav"};

// Fixture for a level in a world with sound. Make builds the world and reads the level, and the
// tests then move the ambient channels by hand with Frames and look at what plays and at each
// sound's state.
class LevelSoundsTest : public LevelTest {
 protected:
  void Make(const std::vector<std::string>& params, const std::string& links = "") {
    LevelWorldOptions o;
    o.audio = true;
    o.sounds = kSounds;
    MakeWorld(o);
    sounds = world->GetSoundsManager();
    ASSERT_NE(sounds, nullptr);
    // The missing file still counts as an entry, so the indices used in the tests match the
    // positions in kSounds.
    ASSERT_EQ(sounds->GetCount(), kSounds.size());
    ASSERT_EQ(ReadLevel(LevelDescription("layer\nlayer\n", params, "level", links)), RESULT_OK);
  }
  CAudioObject* Sound(WORD i) { return sounds->GetSound(i); }
  bool Playing(WORD i) { return Sound(i)->IsPlaying(); }
  // Frames of one tick each.
  void Frames(int n) {
    // Only the ambient channels advance here, so elapsed time equals the number of calls: after
    // Frames(10) a fresh channel stands at 10.
    for (int i = 0; i < n; ++i) level->UpdateAmbientSounds();
  }

  // Filled in by Make. The test of the menu scenes builds its worlds itself and must not use this
  // pointer.
  CSoundsManager* sounds = nullptr;
};

}  // namespace

TEST_F(LevelSoundsTest, PreloadingLoadsEachSoundOnceAndStartsNone) {
  // The time-out names sound 0, the channels 1 and 2, and the first link 3. Nothing names sound 4,
  // so it must stay unloaded.
  Make({"timeoutsound=0 ambient0=5,9,1,1 ambient1=5,9,2 linksounds=3,65535"}, "link 0 1\nlink 1 2\n");
  level->PreloadSounds();
  for (WORD i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sounds->GetState(i), kSoundWanted);
    EXPECT_FALSE(Playing(i));
  }
  EXPECT_EQ(sounds->GetState(4), kSoundNotLoaded);
  EXPECT_TRUE(Sound(1)->IsLooping()) << "a play-once ambient sound is loaded with its once byte";
  EXPECT_FALSE(Sound(2)->IsLooping());
  EXPECT_FALSE(Sound(0)->IsLooping());
}

TEST_F(LevelSoundsTest, BonusReplayPreloadsAndPlaysNothing) {
  Make({"timeoutsound=0 ambient0=1,1,1"});
  state->gameMode = kGameModeBonusReplay;
  level->PreloadSounds();
  EXPECT_EQ(sounds->GetState(0), kSoundNotLoaded);
  EXPECT_EQ(sounds->GetState(1), kSoundNotLoaded);
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  // With both bounds at 1 the channel would be due on the second frame of a story. Here even its
  // elapsed time stays at 0, so the channel does not run at all.
  Frames(5);
  EXPECT_FALSE(Playing(1));
  EXPECT_EQ(level->GetAmbientTimer(0).elapsed, 0.0f);
}

TEST_F(LevelSoundsTest, AChannelWithEqualBoundsPlaysOnceEvenWithoutItsOnceByte) {
  Make({"ambient0=10,10,1"});
  level->PreloadSounds();
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  EXPECT_EQ(level->GetAmbientTimer(0).threshold, 10.0f);
  // Ten ticks only reach the threshold of 10 and the comparison is strict, so the eleventh tick is
  // the one that plays.
  Frames(10);
  EXPECT_FALSE(Playing(1)) << "it plays once the elapsed time exceeds the threshold";
  Frames(1);
  EXPECT_TRUE(Playing(1));
  EXPECT_EQ(level->GetLevelParam(0)->ambient[0].done, 1);
  // The sound is stopped so that a second start would be seen. Forty more ticks are several times
  // the interval.
  Sound(1)->Stop();
  Frames(40);
  EXPECT_FALSE(Playing(1));
}

TEST_F(LevelSoundsTest, AChannelDrawsItsIntervalsBetweenItsBoundsAndSkipsAPlayingSound) {
  Make({"ambient0=2,2,1 ambient1=5,15,2"});
  level->PreloadSounds();
  // The test seeds its own generator with the same number and repeats the draws of the level. This
  // relies on CRandom giving the same sequence as std::mt19937 and on one draw per channel in
  // channel order, even for channel 0 with its equal bounds.
  CRandom::Seed(wd, 11);
  std::mt19937 r(11);
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  r();  // channel 0's threshold
  // Dividing by 2 to the power 32 maps the draw to the range from 0 up to but not including 1. A
  // value of 0.25 gives a threshold of 7.5, and int(7.5) + 1 = 8 is the first tick count above it.
  const double u = double(r()) / 4294967296.0;
  const float threshold = float(5.0f + u * (15.0f - 5.0f));
  EXPECT_EQ(level->GetAmbientTimer(1).threshold, threshold);
  const int frames = int(threshold) + 1;
  Frames(frames);
  EXPECT_TRUE(Playing(2));
  EXPECT_EQ(level->GetLevelParam(0)->ambient[1].done, 0) << "it plays again";
  EXPECT_EQ(level->GetAmbientTimer(1).elapsed, 0.0f);
  EXPECT_GE(level->GetAmbientTimer(1).threshold, 5.0f);
  EXPECT_LE(level->GetAmbientTimer(1).threshold, 15.0f);

  sounds->SetVolume(0.0f);
  Sound(2)->Stop();
  // The threshold is at most 15 and the elapsed time was 0, so within 16 ticks the channel comes
  // due whatever was drawn.
  Frames(16);
  EXPECT_FALSE(Playing(2)) << "nothing plays at volume 0";
}

TEST_F(LevelSoundsTest, APlayOnceChannelPlaysAgainAtOnceAfterAReset) {
  Make({"ambient0=3,6,1,1 ambient1=1,1,2"});
  level->PreloadSounds();
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  // Seven ticks exceed the upper bound of 6, so channel 0 has played whatever interval it drew.
  // Both channels are done now, channel 0 through its once byte and channel 1 through its equal
  // bounds.
  Frames(7);
  LevelParam* p = level->GetLevelParam(0);
  ASSERT_EQ(p->ambient[0].done, 1);
  ASSERT_EQ(p->ambient[1].done, 1);
  Sound(1)->Stop();
  Sound(2)->Stop();
  level->ResetAmbientSounds();
  EXPECT_EQ(p->ambient[0].done, 0);
  EXPECT_EQ(level->GetAmbientTimer(0).threshold, 0.0f);
  EXPECT_EQ(p->ambient[1].done, 1) << "only channels with the once byte start again";
  // The reset left channel 0 with a threshold of 0, which a single tick exceeds.
  Frames(1);
  EXPECT_TRUE(Playing(1));
  EXPECT_FALSE(Playing(2));
}

TEST_F(LevelSoundsTest, ALinkSoundIsMarkedWantedAndPlayedAndTheStoryEndStopsTheAmbientSounds) {
  Make({"ambient0=1,1,1 ambient1=1,1,2 linksounds=3"}, "link 1 7\n");
  level->PreloadSounds();
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  Frames(2);
  ASSERT_TRUE(Playing(1) && Playing(2));
  // The purge takes the wanted mark from sound 3, so the mark seen after FollowLink must come from
  // the link. The first entry of linksounds belongs to the first link, whatever layer that link is
  // on.
  sounds->Purge();
  ASSERT_EQ(sounds->GetState(3), kSoundNotWanted);
  TakeCalls();
  ASSERT_EQ(level->FollowLink(1), RESULT_OK);
  EXPECT_EQ(sounds->GetState(3), kSoundWanted);
  EXPECT_TRUE(Playing(3));
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SelectLevel 7"});

  level->FinishGame();
  EXPECT_FALSE(Playing(1) || Playing(2));
  EXPECT_EQ(sounds->GetState(1), kSoundWanted) << "kept at the next purge";
  EXPECT_EQ(sounds->GetState(2), kSoundWanted);
  EXPECT_TRUE(Playing(3)) << "other sounds go on";
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"FinishGame 0"});
}

TEST_F(LevelSoundsTest, SoundsByIndexPlayTheEntryOrEntryZeroAndMarkOnlyInTheMarkingForm) {
  Make({""});
  ASSERT_EQ(LoadGameSound(wd, 0), RESULT_OK);
  ASSERT_EQ(LoadGameSound(wd, 1), RESULT_OK);
  // Both sounds lose their mark here, so a wanted state afterwards shows which form has set it.
  sounds->Purge();
  EXPECT_TRUE(PlayGameSound(wd, 1, SoundForm::kPlain));
  EXPECT_EQ(sounds->GetState(1), kSoundNotWanted) << "the plain form does not mark";
  EXPECT_TRUE(PlayGameSound(wd, 40, SoundForm::kMarking)) << "past the list: entry 0";
  EXPECT_TRUE(Playing(0));
  EXPECT_EQ(sounds->GetState(0), kSoundWanted);
  MarkGameSound(wd, 1);
  EXPECT_EQ(sounds->GetState(1), kSoundWanted);
  MarkGameSound(wd, 4);
  EXPECT_EQ(sounds->GetState(4), kSoundNotLoaded) << "only a loaded sound is marked";
  // Unlike an index past the list, the no-sound index does not fall back to entry 0: nothing plays
  // and there is no object.
  EXPECT_FALSE(PlayGameSound(wd, kNoSoundIndex, SoundForm::kPlain));
  EXPECT_EQ(GameSoundObject(wd, kNoSoundIndex), nullptr);
  EXPECT_EQ(GameSoundObject(wd, 40), Sound(0));
}

TEST(LevelSoundsEmpty, AnEmptySoundListHasNoEntryZero) {
  GameWorldOptions o;
  o.audio = true;
  GameTestWorld w(o);
  ASSERT_EQ(w.loadResult, RESULT_OK);
  EXPECT_EQ(GameSoundObject(w.data, 3), nullptr);
  EXPECT_FALSE(PlayGameSound(w.data, 3, SoundForm::kPlain));
  EXPECT_FALSE(PlayGameSound(w.data, 0, SoundForm::kMarking));
  // There is nothing to compare after this call. It only has to return when the list is empty.
  MarkGameSound(w.data, 0);
}

// The intro's menu scene plays the default music, the outro's the tune the settings name for the
// story's end (the default one when they name none), each from a full fade.
TEST_F(LevelSoundsTest, TheOutroScenePlaysTheMusicTheSettingsNameForItAndTheIntroTheDefaultOne) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "an outro music named" : "none named");
    // Each pass needs a world of its own, because the settings text is handed over when the world
    // is made.
    Release();
    LevelWorldOptions o;
    o.audio = true;
    o.sounds = kSounds;
    if (named) o.gameSettings = "[MUSIC]\nOUTRO_MUSIC_FILE_NAME = end.wav\n";
    MakeWorld(o);
    ASSERT_EQ(ReadLevel(LevelDescription("layer\nlayer\n", {""}, "level")), RESULT_OK);
    // Both files exist in both passes, so the default tune in the second pass is due to the
    // setting that is left out and not to a missing file.
    game->WriteDataFile("music.wav", Tone(4000));
    game->WriteDataFile("end.wav", Tone(2000));
    ASSERT_EQ(world->LoadMusicManager(), RESULT_OK);
    CMusicManager* music = world->GetMusicManager();
    auto current = [&] { return std::u16string(GetFileName(music->GetMusic()->GetName())); };
    world->ActivateOutroMenu();
    EXPECT_EQ(current(), named ? u"end.wav" : u"music.wav");
    EXPECT_EQ(music->GetFadeDirection(), kMusicFadeIn);
    EXPECT_TRUE(music->GetMusic()->IsPlaying());
    world->ActivateIntroMenu();
    EXPECT_EQ(current(), u"music.wav");
    EXPECT_TRUE(music->GetMusic()->IsPlaying());
  }
}

TEST_F(LevelSoundsTest, EachModeStartsTheParametersMusicFromAFullFadeAndAStateLoadStartsItAgain) {
  // The second parameter keeps the music in the story and takes the default one in bonus replay.
  Make({"music=music2.wav", ""});
  game->WriteDataFile("music.wav", Tone(4000));
  game->WriteDataFile("music2.wav", Tone(2000));
  ASSERT_EQ(world->LoadMusicManager(), RESULT_OK);
  CMusicManager* music = world->GetMusicManager();
  auto current = [&] { return std::u16string(GetFileName(music->GetMusic()->GetName())); };
  ASSERT_EQ(current(), u"music.wav");
  // Loading the manager selects the default music but does not start it, so the playing state
  // checked next comes from EnterMode.
  EXPECT_FALSE(music->GetMusic()->IsPlaying());

  ASSERT_EQ(level->EnterMode(3), RESULT_OK);
  EXPECT_EQ(current(), u"music2.wav");
  EXPECT_EQ(music->GetFadeDirection(), kMusicFadeIn);
  EXPECT_EQ(music->GetFadeLevel(), 1.0f);
  EXPECT_TRUE(music->GetMusic()->IsPlaying());

  ASSERT_TRUE(level->SetCurrentParam(1));
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  EXPECT_EQ(current(), u"music2.wav") << "an empty name keeps the music in the story";
  state->gameMode = kGameModeBonusReplay;
  ASSERT_EQ(level->EnterMode(kLevelModeIntro), RESULT_OK);
  EXPECT_EQ(current(), u"music.wav") << "and is the default music in bonus replay";

  // The music started last is the default one from the bonus replay. It is stopped and its fade
  // set to 0 before the load, so the name, the fade level and the playing state checked at the end
  // must come from LoadState.
  state->gameMode = kGameModeStory;
  ASSERT_TRUE(level->SetCurrentParam(0));
  C3DObjectRawBuffer out;
  ASSERT_EQ(level->SaveState(&out), RESULT_OK);
  const Bytes block = Written(out);
  music->GetMusic()->Stop();
  music->SetFadeLevel(0.0f);
  ByteStream in(block);
  ASSERT_EQ(level->LoadState(in.get(), 0), RESULT_OK);
  EXPECT_EQ(current(), u"music2.wav");
  EXPECT_EQ(music->GetFadeLevel(), 1.0f);
  EXPECT_TRUE(music->GetMusic()->IsPlaying());
}
