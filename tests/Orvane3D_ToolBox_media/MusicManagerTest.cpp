/*
 * Checks which music file is loaded, when it starts or stops, and how volume and fades reach the
 * sound buffer. The fixture fills the data folder with tones of different constant levels, so one
 * mixed sample tells which file is playing and how loud it is. The manager is built after the
 * world and its files, and released before the world. Loading a file and playing it are separate
 * steps: a test that wants to hear a new file calls Play itself, or lets the volume or a fade
 * start it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMusicManager.h"
#include "MediaFixture.h"

namespace {

const HRESULT kFail = HRESULT(0x80000001);

class MusicTest : public MediaTest {
 protected:
  // The world with audio and the given game settings; the data folder holds the default music
  // and three others.
  void LoadWith(const std::string& settings = "") {
    MediaOptions o;
    o.audio = true;
    o.gameSettings = settings;
    LoadWorld(o);
    WriteDataFile("music.wav", Tone(1000));
    WriteDataFile("levels/theme.wav", Tone(2000));
    WriteDataFile("other/theme.wav", Tone(3000));
    // Differs from levels/theme.wav in letter case alone, so the tests need a file system that
    // keeps the two apart.
    WriteDataFile("levels/Theme.wav", Tone(4000));
    WriteDataFile("levels/night.wav", Tone(5000));
  }

  // The music object sits in the audio engine's list, so it is handed back before the base class
  // unloads the world. Some tests have called Unload or TearDown already, so both have to bear a
  // second call.
  void TearDown() override {
    if (music) {
      music->Unload();
      delete music;
    }
    music = nullptr;
    MediaTest::TearDown();
  }

  void LoadMusic() {
    music = new CMusicManager(wd);
    ASSERT_EQ(music->Load(), 0);
    ASSERT_NE(Object(), nullptr);
  }

  CAudioObjectDX81* Object() { return music ? static_cast<CAudioObjectDX81*>(music->GetMusic()) : nullptr; }
  LONG BufferVolume() {
    // DirectSound volumes run from 0 downwards in hundredths of a decibel, so 1 can only mean that
    // nothing was written.
    LONG v = 1;
    EXPECT_EQ(Object()->GetBuffer()->GetVolume(&v), DS_OK);
    return v;
  }
  // The level of the first left sample of the next mix.
  int16_t Heard() { return Mix(1)[0]; }

  CMusicManager* music = nullptr;
};

TEST_F(MusicTest, LoadTakesTheDefaultMusicLoopedWithoutPlayingIt) {
  LoadWith();
  LoadMusic();
  EXPECT_EQ(std::u16string(music->GetDefaultName()), u"music.wav");
  EXPECT_EQ(Object()->GetFlags(), AUDIO_OBJECT_MUSIC);
  EXPECT_TRUE(Object()->IsLooping());
  ASSERT_NE(Object()->GetBuffer(), nullptr);
  EXPECT_FALSE(Object()->IsPlaying());
  EXPECT_EQ(Heard(), 0);
  // The fade level starts at 0 although the volume is 1, and Load applies neither as a reason to
  // play.
  EXPECT_EQ(music->GetFadeLevel(), 0.0f);
  EXPECT_EQ(music->GetVolume(), 1.0f);
}

TEST_F(MusicTest, TheDefaultNameComesFromTheGameSettings) {
  LoadWith("[MUSIC]\nMUSIC_FILE_NAME = levels\\night.wav\n");
  LoadMusic();
  EXPECT_EQ(std::u16string(music->GetDefaultName()), u"levels\\night.wav");
  Object()->Play();
  EXPECT_EQ(Heard(), 5000);
}

TEST_F(MusicTest, AMissingOrEscapingDefaultFailsTheLoad) {
  // One name that is not in the folder, one that climbs out of it and one that starts at the root.
  for (const char* name : {"nothing.wav", "../music.wav", "/music.wav"}) {
    SCOPED_TRACE(name);
    TearDown();
    LoadWith(std::string("[MUSIC]\nMUSIC_FILE_NAME = ") + name + "\n");
    music = new CMusicManager(wd);
    EXPECT_EQ(music->Load(), kFail);
  }
}

TEST_F(MediaTest, WithoutAudioThereIsNoMusic) {
  LoadWorld();
  CMusicManager music(wd);
  EXPECT_EQ(music.Load(), kFail);
  EXPECT_EQ(music.GetMusic(), nullptr);
  EXPECT_EQ(music.PlayMusic(u"music.wav", 0), kFail);
  // These three return nothing; the point is that they can be called while there is no music
  // object.
  music.SetVolume(0.5f, 1);
  music.SetFadeDirection(kMusicFadeIn);
  music.Fade(0.1f);
  EXPECT_EQ(music.Unload(), 0);
}

TEST_F(MusicTest, OnlyAnotherFilePartIsNewMusic) {
  LoadWith();
  LoadMusic();
  ASSERT_EQ(music->PlayMusic(u"levels\\theme.wav", 0), 0);
  struct Case {
    const WCHAR* name;
    BYTE flag;
    bool isNew;
  };
  // The current file part is theme.wav. Both slash and backslash end the folder part, and letter
  // case counts. An empty name without the flag means no change, with the flag it stands for the
  // default music.wav, which is another file here; null counts as new even without the flag.
  const Case cases[] = {
      {u"levels\\theme.wav", 0, false}, {u"other/theme.wav", 0, false}, {u"theme.wav", 1, false},
      {u"levels\\Theme.wav", 0, true},  {u"levels/night.wav", 0, true}, {u"", 0, false},
      {u"", 1, true},                   {nullptr, 0, true},
  };
  for (const Case& c : cases) {
    // A null name is caught first, since its length cannot be taken.
    SCOPED_TRACE(testing::Message() << (c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null")
                                    << " flag " << int(c.flag));
    EXPECT_EQ(music->IsNewMusic(c.name, c.flag), c.isNew);
  }
}

TEST_F(MusicTest, PlayMusicChangesTheFileOnlyForAnotherFilePart) {
  LoadWith();
  LoadMusic();
  ASSERT_EQ(music->PlayMusic(u"levels/theme.wav", 0), 0);
  Object()->Play();
  EXPECT_EQ(Heard(), 2000);

  // The same file part in another folder: the music goes on.
  ASSERT_EQ(music->PlayMusic(u"other/theme.wav", 0), 0);
  // A newly loaded file would be stopped, so still playing proves that nothing was loaded; the
  // same holds for the last check of this test.
  EXPECT_TRUE(Object()->IsPlaying());
  EXPECT_EQ(Heard(), 2000);
  // An empty name without the flag changes nothing either.
  ASSERT_EQ(music->PlayMusic(u"", 0), 0);
  EXPECT_EQ(Heard(), 2000);

  // Another letter case is another music; it is loaded, not started.
  ASSERT_EQ(music->PlayMusic(u"levels/Theme.wav", 0), 0);
  EXPECT_FALSE(Object()->IsPlaying());
  Object()->Play();
  EXPECT_EQ(Heard(), 4000);

  // With the flag an empty name is the default music ...
  ASSERT_EQ(music->PlayMusic(u"", 1), 0);
  Object()->Play();
  EXPECT_EQ(Heard(), 1000);
  // ... which is not loaded again when it plays already.
  ASSERT_EQ(music->PlayMusic(nullptr, 1), 0);
  EXPECT_TRUE(Object()->IsPlaying());
}

TEST_F(MusicTest, ANewMusicTakesTheStoredVolume) {
  LoadWith();
  LoadMusic();
  music->SetVolume(0.5f, 0);
  ASSERT_EQ(music->PlayMusic(u"levels/night.wav", 0), 0);
  // The volume maps linearly onto 0 to -2000: 0.5 gives -1000, which is -10 dB.
  EXPECT_EQ(BufferVolume(), -1000);
}

TEST_F(MusicTest, AMissingOrEscapingMusicFailsAndIsTriedAgain) {
  LoadWith();
  WriteOutsideFile("escape.wav", Tone(6000));
  LoadMusic();
  Object()->Play();
  // The file does exist in the folder beside the data folder, so the failure comes from the path
  // leading outside and not from a missing file.
  const std::u16string escape = u"../" + Wide(OutsideFolderName()) + u"/escape.wav";
  EXPECT_EQ(music->PlayMusic(escape.c_str(), 0), kFail);
  EXPECT_EQ(Heard(), 1000) << "a refused name leaves the music alone";

  EXPECT_EQ(music->PlayMusic(u"levels/later.wav", 0), kFail);
  // The failed name is not kept as the current music; otherwise the second PlayMusic would take it
  // for unchanged and never load it.
  EXPECT_TRUE(music->IsNewMusic(u"levels/later.wav", 0));
  WriteDataFile("levels/later.wav", Tone(7000));
  EXPECT_EQ(music->PlayMusic(u"levels/later.wav", 0), 0);
  Object()->Play();
  EXPECT_EQ(Heard(), 7000);
}

TEST_F(MusicTest, TheVolumeRuleStartsAndStopsTheMusic) {
  LoadWith();
  LoadMusic();
  music->SetVolume(1.0f, 0);
  EXPECT_TRUE(Object()->IsPlaying());
  EXPECT_EQ(Heard(), 1000);

  // Volume 0 without the stop flag keeps it playing, at -20 dB.
  music->SetVolume(0.0f, 0);
  EXPECT_TRUE(Object()->IsPlaying());
  EXPECT_EQ(BufferVolume(), -2000);
  // -20 dB is a tenth of the amplitude, so the tone of 1000 comes out near 100.
  EXPECT_NEAR(Heard(), 100, 2);

  // A negative volume is stored as 0, and the flag 1 makes silence stop the music.
  music->SetVolume(-1.0f, 1);
  EXPECT_FALSE(Object()->IsPlaying());
  EXPECT_EQ(music->GetVolume(), 0.0f);

  // A later volume plays it again from the start.
  Mix(100);
  music->SetVolume(1.0f, 0);
  EXPECT_TRUE(Object()->IsPlaying());
  EXPECT_EQ(Object()->GetPlayPosition(), 0u);
}

TEST_F(MusicTest, FadesMoveTheLevelByTheFrameFactorAndStartTheMusic) {
  LoadWith();
  LoadMusic();
  music->SetVolume(0.5f, 0);
  // Stopped by hand so that the checks in the loop show Fade itself starting it.
  Object()->Stop();
  wd->frameFactor = 2.0;
  music->SetFadeDirection(kMusicFadeIn);
  music->SetFadeLevel(0.0f);
  // Each step is 0.1 times the frame factor 2, so 0.2: the fifth call reaches 1 and the sixth
  // stays there. The object's volume is the product with the stored one, 0.5 * 0.2 = 0.1 after the
  // first call.
  const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
  for (float level : expected) {
    music->Fade(0.1f);
    EXPECT_NEAR(music->GetFadeLevel(), level, 1e-5f);
    EXPECT_TRUE(Object()->IsPlaying());
    EXPECT_NEAR(Object()->GetVolume(), 0.5f * level, 0.001f);
  }

  // A fade out that reaches 0 leaves the music playing at -20 dB.
  music->SetFadeDirection(kMusicFadeOut);
  for (int i = 0; i < 6; ++i) music->Fade(0.1f);
  EXPECT_EQ(music->GetFadeLevel(), 0.0f);
  EXPECT_TRUE(Object()->IsPlaying());
  EXPECT_EQ(BufferVolume(), -2000);
}

TEST_F(MusicTest, AFadeAtItsTargetLeavesTheMusicAlone) {
  LoadWith();
  LoadMusic();
  wd->frameFactor = 1.0;
  music->SetFadeDirection(kMusicFadeOut);
  // The level is 0 from the start, which is already the end of a fade out, so the buffer keeps
  // full volume instead of dropping to -2000.
  music->Fade(0.5f);
  EXPECT_FALSE(Object()->IsPlaying());
  EXPECT_EQ(BufferVolume(), 0);

  // Silent product: the level moves but nothing starts.
  music->SetVolume(0.0f, 1);
  music->SetFadeDirection(kMusicFadeIn);
  music->Fade(0.5f);
  EXPECT_EQ(music->GetFadeLevel(), 0.5f);
  EXPECT_FALSE(Object()->IsPlaying());
}

TEST_F(MusicTest, UnloadHandsTheMusicBack) {
  LoadWith();
  LoadMusic();
  // Counted with the music object still in the list, so handing it back leaves one less.
  const UINT before = audio->GetAudioObjects()->GetCount();
  Object()->Play();
  EXPECT_EQ(music->Unload(), 0);
  EXPECT_EQ(music->GetMusic(), nullptr);
  EXPECT_EQ(audio->GetAudioObjects()->GetCount(), before - 1);
  EXPECT_EQ(Heard(), 0);
}

}  // namespace
