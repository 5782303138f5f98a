// The external pack and the external parameters, and the creation of the services.
#include "CParameters.h"
#include "CStringsManager.h"
#include "OrvaneBytes.h"
#include "OrvaneFormat.h"
#include "ServicesFixture.h"
#include "SettingsEmbed.h"

namespace {

// The value 7 marks parameters that came from this text. Where a test puts the same entry in a
// second source it uses another number (3 or 9), so the version alone tells which source answered.
const std::string kExternalText = "[WEB_SCORING]\nNORMAL_MODE_VERSION = 7\n";

// Keeps two failures apart: -2 means there is no parameters object at all, -1 means the object
// exists but lacks the key. No test text uses a negative version, so neither can pass for a real
// value.
INT Version(CParameters* parameters) {
  return parameters ? parameters->GetInt(u"WEB_SCORING", u"NORMAL_MODE_VERSION", -1) : -2;
}

}  // namespace

// Runs with the kinds word 0x42422 that SetUp installs. Its raw data digit is 2, the pack kind,
// without which every load here would fail.
TEST_F(ServicesTest, ExternalParametersComeFromTheExternalPackElseTheMainPack) {
  // The main pack's copy is plain text with version 3. The main.ini entry is not read until the
  // end, where it must stay unreachable although it exists.
  UseMainPack({{"Murloft.External.ini", BytesOf("[WEB_SCORING]\nNORMAL_MODE_VERSION = 3\n")},
               {"main.ini", BytesOf(kExternalText)}});
  EXPECT_EQ(world.LoadExternalParam_FromPacker(u"Murloft.External.ini"), RESULT_OK);
  EXPECT_EQ(Version(world.GetExternalParameters()), 3) << "no external pack: the main pack";

  // This copy is scrambled while the main pack's was plain, so the loader has to accept both
  // forms. Going from 3 to 7 shows that the newly opened external pack wins over the main pack
  // still open beside it.
  UseExternalPack({{"Murloft.External.ini", ScrambleSettingsText(BytesOf(kExternalText), kBuildScrambleKey)}});
  EXPECT_EQ(world.LoadExternalParam_FromPacker(u"Murloft.External.ini"), RESULT_OK);
  EXPECT_EQ(Version(world.GetExternalParameters()), 7) << "the external pack first, descrambled with the build's key";

  // This is stricter than ReadPackParameters and OpenRawStream in mode 0, which go on to the main
  // pack after a miss in the external one.
  EXPECT_EQ(world.LoadExternalParam_FromPacker(u"main.ini"), RESULT_FAIL)
      << "an open external pack that lacks the entry does not fall back to the main pack";
  EXPECT_EQ(world.GetExternalParameters(), nullptr) << "the old parameters are gone";
}

// Of the kinds word only the raw data digit, bits 12 to 15, opens the way to the pack.
TEST_F(ServicesTest, ExternalParametersFromThePackNeedThePackKind) {
  UseMainPack({{"Murloft.External.ini", BytesOf(kExternalText)}});
  // The raw data digits here are 1 (program), 4 (file) and 0. The last word, 0x40422, has the pack
  // kind 2 for textures and models, yet the load must still fail because those digits do not
  // count.
  for (DWORD kinds : {0x01000u, 0x04000u, 0x40422u}) {
    UseSourceKinds(kinds);
    EXPECT_EQ(world.LoadExternalParam_FromPacker(u"Murloft.External.ini"), RESULT_FAIL) << std::hex << kinds;
  }
  UseSourceKinds(0x02000);
  EXPECT_EQ(world.LoadExternalParam_FromPacker(u"Murloft.External.ini"), RESULT_OK);
  // The kind is right this time and only the entry is missing. The parameters of the load just
  // before are dropped as well, so a caller must expect a null pointer after a failure.
  EXPECT_EQ(world.LoadExternalParam_FromPacker(u"missing.ini"), RESULT_FAIL);
  EXPECT_EQ(world.GetExternalParameters(), nullptr);
}

TEST_F(ServicesTest, ExternalParametersFromAProgramBlockNeedTheProgramKind) {
  StaticBlocks()[u"external"] = kExternalText;
  // Set by hand because this test opens no main pack, and UseMainPack is what otherwise installs
  // the lookup.
  wd->staticLookup = TestStaticLookup;
  // The block can already be found at this point, so the failure comes from the kind alone.
  UseSourceKinds(0x02000);
  EXPECT_EQ(world.LoadExternalParam_FromStatic(u"external"), RESULT_FAIL);
  UseSourceKinds(0x01000);
  EXPECT_EQ(world.LoadExternalParam_FromStatic(u"missing"), RESULT_FAIL);
  ASSERT_EQ(world.LoadExternalParam_FromStatic(u"external"), RESULT_OK);
  EXPECT_EQ(Version(world.GetExternalParameters()), 7);
}

// The kinds word stays at 0x42422, whose raw data digit names the pack and not a file. Loading
// from a file therefore does not depend on the kind, unlike the pack and program loads.
TEST_F(ServicesTest, ExternalParametersFromAFileAreEmptyWhenItIsMissing) {
  folder.Write("external.ini", ScrambleSettingsText(BytesOf(kExternalText), kBuildScrambleKey));
  EXPECT_EQ(world.LoadExternalParam_FromFile(folder.WideFile("external.ini").c_str()), RESULT_OK);
  EXPECT_EQ(Version(world.GetExternalParameters()), 7);
  // A missing file still returns RESULT_OK, so the result cannot tell a caller whether the file
  // was there. The -1 below, rather than -2, shows that a parameters object was made.
  EXPECT_EQ(world.LoadExternalParam_FromFile(folder.WideFile("missing.ini").c_str()), RESULT_OK);
  EXPECT_EQ(Version(world.GetExternalParameters()), -1) << "an empty reader: every key at its default";
}

TEST_F(ServicesTest, TheExternalPackTakesAGivenFileAndReplacesTheOldOne) {
  // With no entries in the main pack, a hit below can only come from an external pack.
  UseMainPack({});
  UseExternalPack({{"a.raw", BytesOf("one")}});
  FILE* given = std::tmpfile();
  ASSERT_NE(given, nullptr);
  Bytes pack = MakePack({{"b.raw", BytesOf("two")}});
  // The file is neither rewound nor closed here: the world has to position it for its own reads
  // and owns it from the next call on.
  std::fwrite(pack.data(), 1, pack.size(), given);
  EXPECT_EQ(world.SetExternalPacker(u"given.pak", 0, given), RESULT_OK);
  // The world keeps the very handle it was given. No file named given.pak is written, so the name
  // is only recorded and not opened.
  EXPECT_EQ(world.GetExternalPack()->file, given);
  EXPECT_EQ(std::u16string(world.GetExternalPack()->path), u"given.pak");
  EXPECT_EQ(world.OpenRawStream(u"a.raw", kRawStreamExternalOnly), nullptr) << "the first pack is closed";
  EXPECT_EQ(Contents(world.OpenRawStream(u"b.raw", kRawStreamExternalOnly)), "two");
  // The world's Unload closes the given file as its own.
}

TEST_F(ServicesTest, StringsManagerIsReplacedByEveryLoad) {
  EXPECT_EQ(world.GetStringsManager(), nullptr);
  ASSERT_EQ(world.LoadStringsManager(), RESULT_OK);
  CStringsManager* first = world.GetStringsManager();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWorldData(), wd);
  ASSERT_EQ(world.LoadStringsManager(), RESULT_OK);
  // The new pointer is not compared with first, which dangles by now: the allocator may hand out
  // the same address again, so a comparison would prove nothing.
  EXPECT_NE(world.GetStringsManager(), nullptr);
  // The first one was unloaded and deleted: the sanitizer reports it otherwise.
}

// Without audio the loads report success but leave the managers null, so code that uses a manager
// must test the pointer and not the result.
TEST_F(ServicesTest, SoundAndMusicManagersNeedAnAudioModule) {
  ASSERT_EQ(world.GetAudioEngine(), nullptr);
  EXPECT_EQ(world.LoadSoundsManager(), RESULT_OK);
  EXPECT_EQ(world.GetSoundsManager(), nullptr);
  EXPECT_EQ(world.LoadMusicManager(), RESULT_OK);
  EXPECT_EQ(world.GetMusicManager(), nullptr);
}

// Unlike the sound and music loads, a missing input module is reported as a failure.
TEST_F(ServicesTest, InputHandlesNeedAnInputModule) {
  EXPECT_EQ(world.OpenInputHandle1(), RESULT_FAIL);
  EXPECT_EQ(world.OpenInputHandle2(), RESULT_FAIL);
}

TEST_F(ServicesTest, PackParameterFilesComeFromEitherPack) {
  const std::string moreGames = "[MORE_GAMES]\nENABLE_MORE_GAMES = 1\n";
  // The Partners entry is in both packs with versions 7 and 9, while MoreGames is in the main pack
  // only and scrambled. One test thus covers both the order of the packs and the fallback.
  UseMainPack({{"Murloft.MoreGames.Win32.ini", ScrambleSettingsText(BytesOf(moreGames), kBuildScrambleKey)},
               {"Murloft.Partners.Win32.ini", BytesOf(kExternalText)}});
  UseExternalPack({{"Murloft.Partners.Win32.ini", BytesOf("[WEB_SCORING]\nNORMAL_MODE_VERSION = 9\n")}});
  WCHAR name[64];
  // The formatted name has to equal the pack entry, here Murloft.MoreGames.Win32.ini, or the
  // lookup misses.
  FormatString(name, 64, kMoreGamesParametersFormat, u"Win32");
  CParameters* fromMain = world.ReadPackParameters(name);
  ASSERT_NE(fromMain, nullptr) << "the main pack serves what the external pack lacks";
  EXPECT_EQ(fromMain->GetBool(u"MORE_GAMES", u"ENABLE_MORE_GAMES", 0), 1);
  // The caller owns what ReadPackParameters returns and must delete it, unlike the object behind
  // GetExternalParameters, which the world keeps.
  delete fromMain;
  FormatString(name, 64, kPartnersParametersFormat, u"Win32");
  CParameters* fromExternal = world.ReadPackParameters(name);
  EXPECT_EQ(Version(fromExternal), 9) << "the external pack first";
  delete fromExternal;
  EXPECT_EQ(world.ReadPackParameters(u"Murloft.Missing.ini"), nullptr);
  EXPECT_EQ(world.ReadPackParameters(nullptr), nullptr);
}
