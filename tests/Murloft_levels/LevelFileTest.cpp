// The level-base block of a level file as the raw writer writes it and the level base reads it:
// its size, every field back in its record, the links and their sounds, the counts it adds to the
// game state, and files cut anywhere or naming more than they hold.
#include "DamagedFields.h"
#include "LevelFixture.h"

namespace {

// A parameter whose every field differs from its default.
constexpr const char* kFullParam =
    "overclick=1 zoommode=2 fixed=1 inverted=1 nomenubar=1 notoolbar=1 extrazoom=1.5 zoomratio=2.5 "
    "topstart=1 waitsound=7 waittext=11,1,99,0 background=wait.png music=music2.wav starttext=12 "
    "startshow=0x0001 starthide=2,3 startlock=4 startunlock=5 startlocktooltips=1 startunlocktooltips=2,3 "
    "timeouttext=13,0,0,1 timeoutsound=8 donetext=14 resetlocktooltips=4 resetunlocktooltips=5 "
    "resetunlockparams=0x0101 resetshow=6 resethide=7 resetlock=8 resetunlock=9,10 "
    "ambient0=10,20,3,1 ambient1=5,5,4 linksounds=21,22 ghosts=1";

// Each test gets a new world, so the parameter total in the game state starts afresh. Some tests
// read into the fixture's level 0; the others make their own levels, outside the world's list, and
// must unload them themselves.
class LevelFileTest : public LevelTest {
 protected:
  void SetUp() override { MakeWorld(); }
};

}  // namespace

TEST_F(LevelFileTest, AnEmptyParameterTakes618BytesAfterTheFirstParameterAndTheLinkCount) {
  for (int params = 0; params <= 3; ++params) {
    SCOPED_TRACE(params);
    // The layer block is also built on its own, so that its size can be subtracted and the level
    // block measured alone.
    std::string layerBlock = "layers\nlayer\n";
    for (int i = 0; i < params; ++i) layerBlock += "param\n";
    const std::vector<std::string> fields(size_t(params), "");
    const Bytes file = RawBytes(LevelDescription("layer\n", fields));
    // The 8 bytes are the first parameter and the link count, present even with no parameters.
    // With three parameters the level block takes 8 + 3 x 618 = 1862 bytes.
    EXPECT_EQ(file.size(), RawBytes(layerBlock).size() + 8 + kLevelParamBytes * size_t(params));

    TestLevel read(wd, 1);
    ByteStream s(file);
    EXPECT_EQ(read.ReadReleaseData(s.get()), RESULT_OK);
    EXPECT_EQ(read.GetParamCount(), DWORD(params));
    read.Unload();
  }
  // The total is 6 although each level was unloaded, so Unload does not take its parameters back
  // out of the count.
  EXPECT_EQ(state->paramCount, 0u + 1 + 2 + 3) << "every level adds its parameters to the game's total";
}

TEST_F(LevelFileTest, EveryFieldReadsBackIntoItsRecord) {
  // Parameter 0 keeps the defaults and parameter 1 sets every field, so a value read into the
  // wrong record would show. The two links are needed for the two link sounds.
  ASSERT_EQ(ReadLevel(LevelDescription("layer\nlayer\n", {"", kFullParam}, "level current=1",
                                       "link 0 3\nlink 1 4\n")),
            RESULT_OK);
  EXPECT_EQ(level->GetCurrentParam(), 1u);
  ASSERT_EQ(level->GetLinkCount(), 2u);
  EXPECT_EQ(level->GetLink(1)->arrowLayer, 1u);
  EXPECT_EQ(level->GetLink(1)->targetLevel, 4u);
  // An index equal to the count gives null and not a stray record.
  EXPECT_EQ(level->GetLink(2), nullptr);

  const LevelParam* p = level->GetLevelParam(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->overClickIgnored, 1);
  EXPECT_EQ(p->zoomMode, 2);
  // Four flags, each written as 1, are checked by their sum.
  EXPECT_EQ(p->cameraFixed + p->panInverted + p->menubarSuppressed + p->toolbarSuppressed, 4);
  EXPECT_EQ(p->extraZoom, 1.5f);
  EXPECT_EQ(p->zoomRatio, 2.5f);
  EXPECT_EQ(p->startsAtPositiveEnd, 1);
  EXPECT_EQ(p->waitingSound, 7);
  // A text is written as value, repeat, spare and done, so waittext=11,1,99,0 fills the first
  // three fields checked here. The spare number is kept as read.
  EXPECT_EQ(p->waitingText.value, 11);
  EXPECT_EQ(p->waitingText.repeat, 1);
  EXPECT_EQ(p->waitingText.spare, 99u);
  EXPECT_STREQ(p->waitingBackground, "wait.png");
  EXPECT_STREQ(p->musicFile, "music2.wav");
  EXPECT_EQ(p->startText.value, 12);
  EXPECT_EQ(p->entryObjective.value, 0) << "the objectives are not in the file";
  EXPECT_EQ(p->startShowObjects->GetElement(0), 1u);
  EXPECT_EQ(p->startHideObjects->GetCount(), 2);
  EXPECT_EQ(p->startLockObjects->GetElement(0), 4u);
  EXPECT_EQ(p->startUnlockObjects->GetElement(0), 5u);
  EXPECT_EQ(p->startLockTooltips->GetElement(0), 1u);
  EXPECT_EQ(p->startUnlockTooltips->GetElement(1), 3u);
  // The done flag is the fourth number of timeouttext=13,0,0,1.
  EXPECT_EQ(p->timeOutText.done, 1);
  EXPECT_EQ(p->timeOutSound, 8);
  EXPECT_EQ(p->doneText.value, 14);
  EXPECT_EQ(p->resetLockTooltips->GetElement(0), 4u);
  EXPECT_EQ(p->resetUnlockTooltips->GetElement(0), 5u);
  // The element is stored whole, 0x101; it is split into level 1 and parameter 1 when the list is
  // applied.
  EXPECT_EQ(p->resetUnlockParams->GetElement(0), 0x101u);
  EXPECT_EQ(p->resetShowObjects->GetElement(0), 6u);
  EXPECT_EQ(p->resetHideObjects->GetElement(0), 7u);
  EXPECT_EQ(p->resetLockObjects->GetElement(0), 8u);
  EXPECT_EQ(p->resetUnlockObjects->GetElement(1), 10u);
  // An ambient sound is written as shortest delay, longest delay, sound and once. The second one,
  // 5,5,4, leaves out the last number, which then reads as 0.
  EXPECT_EQ(p->ambient[0].minTicks, 10.0f);
  EXPECT_EQ(p->ambient[0].maxTicks, 20.0f);
  EXPECT_EQ(p->ambient[0].sound, 3);
  EXPECT_EQ(p->ambient[0].once, 1);
  EXPECT_EQ(p->ambient[1].sound, 4);
  EXPECT_EQ(p->ambient[1].once, 0);
  ASSERT_NE(p->linkSounds, nullptr);
  // There is one sound for each link of the level, in link order, so the array must not be indexed
  // past the link count.
  EXPECT_EQ(p->linkSounds[0], 21);
  EXPECT_EQ(p->linkSounds[1], 22);
  EXPECT_EQ(p->ghostsInFreeMode, 1);

  // Defaults differ by field: a sound is kNoSoundIndex, a text is -1, and a list is an object with
  // no elements, so its count can be asked without a null check.
  const LevelParam* first = level->GetLevelParam(0);
  EXPECT_EQ(first->waitingSound, kNoSoundIndex);
  EXPECT_EQ(first->startText.value, -1);
  EXPECT_EQ(first->startShowObjects->GetCount(), 0) << "an empty list is still made";
  EXPECT_EQ(first->linkSounds[0], kNoSoundIndex);
  EXPECT_EQ(level->GetLevelParam(2), nullptr);
}

TEST_F(LevelFileTest, ALevelWithoutLinksReadsNoLinkSounds) {
  ASSERT_EQ(ReadLevel(LevelDescription("layer\n", {"", ""})), RESULT_OK);
  EXPECT_EQ(level->GetLinkCount(), 0u);
  // With no links there is no array at all, so code that uses the link sounds has to check the
  // link count or the pointer first.
  EXPECT_EQ(level->GetLevelParam(0)->linkSounds, nullptr);
  EXPECT_EQ(level->GetLevelParam(1)->linkSounds, nullptr);
}

TEST_F(LevelFileTest, AFileCutAnywhereFailsAndWhatWasMadeGoesWithUnload) {
  // Both parameters are full, so the cuts also fall inside the lists and link sounds of the second
  // one, when the first is already complete.
  const Bytes file =
      RawBytes(LevelDescription("layer\nlayer\n", {kFullParam, kFullParam}, "level", "link 0 3\nlink 1 4\n"));
  // The full length is left out, since that file is whole; every shorter one has to fail, down to
  // the empty file.
  for (size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    const Bytes cut(file.begin(), file.begin() + long(length));
    TestLevel read(wd, 1);
    ByteStream s(cut);
    ASSERT_EQ(read.ReadReleaseData(s.get()), RESULT_FAIL);
    // The lists and link sounds made before the cut are freed here; the leak checker watches.
    read.Unload();
  }
}

TEST_F(LevelFileTest, CountsAndIndicesTheFileCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::string description;
  };
  // With two parameters the valid first ones are 0 and 1, so 2 is just past the end. In the last
  // case one link is written but two are announced, so the reader needs more bytes than the file
  // has.
  const Case cases[] = {
      {"a first parameter past the parameters", LevelDescription("layer\n", {"", ""}, "level current=2")},
      {"more links than bytes", LevelDescription("layer\n", {""}, "level links=100000000")},
      {"more links than written", LevelDescription("layer\n", {""}, "level links=2", "link 0 1\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new level for each case, so nothing left from one refused file can affect the next.
    TestLevel read(wd, 1);
    const Bytes file = RawBytes(c.description);
    ByteStream s(file);
    EXPECT_EQ(read.ReadReleaseData(s.get()), RESULT_FAIL);
    read.Unload();
  }
}

TEST_F(LevelFileTest, CameraAndAmbientNumbersThatAreNotFiniteAreRefusedAndNamed) {
  // The expected text names the level, the parameter and the field. The last case expects no text:
  // 3e38 is still below the largest float, about 3.4e38, so large but finite numbers must be
  // accepted.
  const std::vector<DamagedField> cases = {
      {"an extra zoom of infinity", LevelDescription("layer\n", {"", "extrazoom=" + kDamage}),
       "level 1, param 1: extraZoom", kInfinity},
      {"a zoom ratio not a number", LevelDescription("layer\n", {"zoomratio=" + kDamage}),
       "level 1, param 0: zoomRatio is not a finite number", kNaN},
      {"an ambient sound's shortest delay of infinity", LevelDescription("layer\n", {"ambient0=" + kDamage + ",20,3"}),
       "level 1, param 0: an ambient sound's delay", kInfinity},
      {"an ambient sound's longest delay of minus infinity",
       LevelDescription("layer\n", {"ambient1=1," + kDamage + ",3"}), "level 1, param 0: an ambient sound's delay",
       -kInfinity},
      {"the largest finite numbers", LevelDescription("layer\n", {"extrazoom=3e38 zoomratio=-3e38 ambient0=0,3e38,3"}),
       ""},
  };
  ExpectFieldRefusals(cases, [this] { return wd; }, [this](const Bytes& file) {
    // Index 1 is what makes the messages above begin with level 1.
    TestLevel read(wd, 1);
    ByteStream s(file);
    // The result is kept until after Unload, so the level is released whether the file was read or
    // refused.
    const HRESULT r = read.ReadReleaseData(s.get());
    read.Unload();
    return r;
  });
}

TEST_F(LevelFileTest, TheLevelBaseAloneKeepsNoRecords) {
  // Adds nothing but the constructors, so AllocateParamRecords, which TestLevel overrides to make
  // its records, stays as the base has it.
  struct BareLevel : ScreenLayeredLevelBase {
    using ScreenLayeredLevelBase::ScreenLayeredLevelBase;
  } bare(wd, 2);
  EXPECT_EQ(bare.GetTypeCode(), kScreenTypeLevelBase);
  // The description is a sound one that TestLevel reads without error, so the failure below comes
  // from the level kind and not from the file.
  const Bytes file = RawBytes(LevelDescription("layer\n", {""}));
  ByteStream s(file);
  EXPECT_EQ(bare.ReadReleaseData(s.get()), RESULT_FAIL);
  // Null even for index 0, although the file holds one parameter.
  EXPECT_EQ(bare.GetParamRecord(0), nullptr);
  bare.Unload();
}
