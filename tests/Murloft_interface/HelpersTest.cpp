// The helpers the interface shares: sizes in file names, the text callback on the main font, and
// the game's sounds by index on a pumped sound device.
#include <random>
#include <string>

#include "CAudioObject.h"
#include "CRandom.h"
#include "DrawContainerTextCallback.h"
#include "GameRandom.h"
#include "GameSounds.h"
#include "InterfaceFixture.h"
#include "ParseSizeFromFileName.h"

namespace {

TEST(ParseSizeFromFileName, ReadsTheSizeBeforeTheExtension) {
  struct Case {
    std::u16string name;
    INT width, height;
  };
  const Case cases[] = {
      {u"menubar.256x64.png", 256, 64},
      {u"switch_front.64x128.png", 64, 128},
      {u"logo.platform.12x34.jpg", 12, 34},
      {u"a.b.7x9extra.png", 7, 9},   // what follows the height is not read
      {u"menubar.png", -1, -1},      // no size
      {u"menubar", -1, -1},          // no dot at all
      {u"menubar.x64.png", -1, -1},  // a number missing
      {u"menubar.256x.png", -1, -1},
      {u"menubar.256-64.png", -1, -1},
      {u"menubar.-2x64.png", -1, -1},  // no sign: a size is never negative
      {u"m.99999999999x1.png", -1, -1},
      {u"", -1, -1},
      // The low byte of each character counts, as in an 8-bit name: U+0132 is read as '2'.
      {std::u16string(u"m.\u01322x4.png"), 22, 4},
  };
  for (const Case& c : cases) {
    const SizePair pair = ParseSizeFromFileName(c.name.c_str());
    EXPECT_EQ(pair.width, c.width) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(pair.height, c.height) << std::string(c.name.begin(), c.name.end());
  }
  EXPECT_EQ(ParseSizeFromFileName(nullptr).width, -1);
}

TEST(ParseSizeFromFileName, RefusesNamesPastItsLimit) {
  const std::u16string tail = u".256x64.png";
  std::u16string atLimit = std::u16string(kSizedNameLimit - tail.size(), u'n') + tail;
  ASSERT_EQ(atLimit.size(), 259u);
  EXPECT_EQ(ParseSizeFromFileName(atLimit.c_str()).width, 256);
  const std::u16string over = u"n" + atLimit;
  const SizePair pair = ParseSizeFromFileName(over.c_str());
  EXPECT_EQ(pair.width, -1);
  EXPECT_EQ(pair.height, -1);
}

TEST(GameRandom, UnitsStayBelowOneAndChoicesBelowTheirCount) {
  WorldData wd = {};
  CRandom::Seed(&wd, 77);
  std::mt19937 reference(77);
  for (int i = 0; i < 1000; ++i) {
    const double u = RandomUnit(&wd);
    EXPECT_EQ(u, double(reference()) / 4294967296.0);
    EXPECT_LT(u, 1.0);
    EXPECT_LT(RandomChoice(&wd, 7), 7u);
    reference();
  }
  EXPECT_EQ(RandomChoice(&wd, 0), 0u);
}

class Helpers : public InterfaceTest {};

TEST_F(Helpers, TextCallbackPrintsWithTheWorldsFont) {
  LoadWorld();
  const float position[3] = {10.0f, 20.0f, 0.5f};
  const float scale[2] = {12.0f, 14.0f};
  DrawContainerTextCallback(position, 0xFF00FF00, scale, 0x103, u"abc", static_cast<CWorld*>(world));
  ASSERT_EQ(font->printed.size(), 1u);
  const PrintedText& p = font->printed[0];
  EXPECT_EQ(p.text, u"abc");
  EXPECT_EQ(p.x, 10.0f);
  EXPECT_EQ(p.y, 20.0f);
  EXPECT_EQ(p.z, 0.5f);
  EXPECT_EQ(p.flags, 0x103u);
  EXPECT_EQ(p.color, 0xFF00FF00u);
  EXPECT_EQ(p.sx, 12.0f);
  EXPECT_EQ(p.sy, 14.0f);
  // Without a world or a text nothing is drawn.
  DrawContainerTextCallback(position, 0, scale, 0, u"abc", nullptr);
  DrawContainerTextCallback(position, 0, scale, 0, nullptr, static_cast<CWorld*>(world));
  EXPECT_EQ(font->printed.size(), 1u);
}

class Sounds : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceOptions o;
    o.audio = true;
    o.sounds = {"hint.wav", "missing.wav"};
    LoadWorld(o);
  }
};

TEST_F(Sounds, LoadingNeverPlaysAndPlayingIsHeardOnce) {
  EXPECT_EQ(LoadGameSound(wd, 0), RESULT_OK);
  EXPECT_EQ(sounds->GetState(0), kSoundWanted);
  EXPECT_FALSE(sounds->GetSound(0)->IsPlaying());
  EXPECT_TRUE(Silent(Mix(512)));

  EXPECT_TRUE(PlayGameSound(wd, 0));
  EXPECT_FALSE(Silent(Mix(2205)));
  // The tone lasts 4,410 frames and does not loop.
  Mix(2205 + 64);
  EXPECT_TRUE(Silent(Mix(4410)));
}

TEST_F(Sounds, NothingPlaysWithoutASoundOrAtVolumeZero) {
  EXPECT_EQ(LoadGameSound(wd, kNoSoundIndex), RESULT_OK);
  EXPECT_FALSE(PlayGameSound(wd, kNoSoundIndex));
  EXPECT_EQ(LoadGameSound(wd, 1), RESULT_FAIL) << "its file is missing";
  EXPECT_FALSE(PlayGameSound(wd, 1));
  EXPECT_EQ(LoadGameSound(wd, 9), RESULT_FAIL) << "past the list";
  EXPECT_FALSE(PlayGameSound(wd, 9)) << "no stand-in sound when the load fails";
  sounds->SetVolume(0.0f);
  EXPECT_FALSE(PlayGameSound(wd, 0));
  EXPECT_TRUE(Silent(Mix(4410)));
}

TEST_F(Helpers, WithoutAudioNothingLoadsOrPlays) {
  LoadWorld();
  EXPECT_EQ(LoadGameSound(wd, 0), RESULT_OK);
  EXPECT_FALSE(PlayGameSound(wd, 0));
}

}  // namespace
