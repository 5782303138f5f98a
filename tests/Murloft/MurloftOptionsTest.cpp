// The options file through the world: where it lies, what goes in and comes back, the password
// kept out of it, and what a failing save leaves.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "CStreamFile.h"
#include "OptionsFile.h"
#include "OrvaneResult.h"
#include "SaveWorldFixture.h"
#include "secret/Secret.h"

namespace {

// A new SaveWorld plays the part of the next start of the game: what it knows can come only from
// the options file and the secret store. Several tests close the first world in its own block
// before they look at either.
class Options : public SaveTest {};

// Name and current slot both use index 1 rather than 0, so a field that was lost and fell back to
// zero would not pass for one that was read back.
void FillAccount(GameState* gs) {
  StrCopyTest(gs->profileNames[1], u"Player two");
  StrCopyTest(gs->login, u"login");
  StrCopyTest(gs->password, u"pass12");
  StrCopyTest(gs->email, u"a@b.c");
  gs->accountRegistered = 1;
  gs->currentSlot = 1;
}

}  // namespace

TEST_F(Options, SavedOptionsComeBackAndThePasswordStaysOutOfTheFile) {
  {
    SaveWorld world;
    world.LoadOptions(u"Murloft", u"data\\", 0, 0);
    // The managers supply the language and the brightness that are saved: 4 and 180 are expected
    // back by the second world.
    world.GiveManagers(4, 180);
    world.GetWorldData()->fullscreen = 1;
    FillAccount(world.GetGameState());
    ASSERT_EQ(world.SaveOptions(), RESULT_OK);
  }
  std::string bytes = folder.Read(SavedFile("options.sav"));
  ASSERT_EQ(bytes.size(), kOptionsFileSize);
  // The field runs from byte 238 to 261, which is 24 bytes or 12 UTF-16 units. All of it has to be
  // zero, not just its first unit, or the rest of a password could stay behind an empty text.
  for (size_t i = 238; i < 262; ++i) EXPECT_EQ(bytes[i], 0) << "password field byte " << i;
  // This looks for the single-byte form anywhere in the file. In the wide form a zero byte follows
  // each letter, and for the password field the loop above covers that.
  EXPECT_EQ(bytes.find("pass12"), std::string::npos);

  SaveWorld world;
  EXPECT_EQ(world.LoadOptions(u"Murloft", u"data\\", 0, 0), RESULT_OK);
  GameState* gs = world.GetGameState();
  EXPECT_EQ(world.GetWorldData()->fullscreen, 1);
  EXPECT_EQ(world.GetLanguage(), 4);
  EXPECT_EQ(world.GetBrightness(), 180);
  EXPECT_FLOAT_EQ(world.GetMusicVolume(), 1.0f) << "no audio module: full volume";
  EXPECT_EQ(gs->currentSlot, 1);
  EXPECT_EQ(std::u16string(gs->profileNames[1]), u"Player two");
  EXPECT_EQ(std::u16string(gs->login), u"login");
  EXPECT_EQ(std::u16string(gs->password), u"pass12") << "from the secret store";
  EXPECT_EQ(std::u16string(gs->email), u"a@b.c");
}

TEST_F(Options, ALegacyPasswordInTheFileMovesToTheStore) {
  OptionsFile legacy{};
  legacy.language = 1;
  legacy.brightness = 90;
  StrCopyTest(legacy.password, u"oldpass");
  // No world has saved here yet, so the folder has to be made before the file can be written
  // directly.
  std::filesystem::create_directories(folder.File("Murloft Murloft"));
  {
    std::u16string path = folder.WideFile(SavedFile("options.sav"));
    CStreamFile out(STREAM_WRITE, path.c_str());
    ASSERT_EQ(out.Open(), RESULT_OK);
    // The file is written from the structure itself, without the world, because the world's own
    // save would leave the password out.
    ASSERT_TRUE(WriteOptionsFile(&out, legacy));
    ASSERT_EQ(out.Close(), RESULT_OK);
  }
  {
    SaveWorld world;
    ASSERT_EQ(world.LoadOptions(u"Murloft", nullptr, 0, 0), RESULT_OK);
    // Loading accepts the password from the file; it is the next save that moves it, so the file
    // changes only then.
    EXPECT_EQ(std::u16string(world.GetGameState()->password), u"oldpass");
    world.GiveManagers(1, 90);
    ASSERT_EQ(world.SaveOptions(), RESULT_OK);
  }
  // The search begins at byte 238, and finding two zero bytes right there means the first UTF-16
  // unit of the field is the terminator: the password has gone from the file.
  EXPECT_EQ(folder.Read(SavedFile("options.sav")).find(std::string("\0\0", 2), 238), 238u);
  DATA_BLOB stored{};
  ASSERT_TRUE(SecretLoadW(kPasswordSecretName, &stored));
  // Seven letters of two bytes each make 14, so the secret is stored without a terminator and the
  // reader has to add one.
  EXPECT_EQ(stored.cbData, 14u);
  // The loaded blob belongs to the caller, who has to free it.
  LocalFree(stored.pbData);
  SaveWorld world;
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  // The file no longer holds the password, so this world can have it only from the store.
  EXPECT_EQ(std::u16string(world.GetGameState()->password), u"oldpass");
}

TEST_F(Options, AFailingStoreIsLoggedWithoutThePasswordAndTheOptionsAreSaved) {
  std::string log = folder.File("game.log");
  // A key folder that is a plain file cannot be opened.
  folder.Write("secrets", std::string("not a folder"));
  SaveWorld world;
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  StrCopyTest(world.GetWorldData()->logPath, Utf8ToWide(log.c_str()).c_str());
  world.GiveManagers(0, 10);
  StrCopyTest(world.GetGameState()->password, u"hush99");
  // A store that cannot be opened costs the player the saved password only; the other options must
  // still reach the disk, so the save reports success.
  EXPECT_EQ(world.SaveOptions(), RESULT_OK);
  EXPECT_EQ(folder.Read(SavedFile("options.sav")).size(), kOptionsFileSize);
  std::string text = folder.Read("game.log");
  EXPECT_NE(text.find("password could not be stored"), std::string::npos) << text;
  EXPECT_EQ(text.find("hush99"), std::string::npos);
}

TEST_F(Options, WithoutAUsableHomeNothingIsWritten) {
  // Both places are unusable: a data folder has to be an absolute path, and the root folder is not
  // taken as a home. With neither there is no save path at all.
  variables.Set("XDG_DATA_HOME", "relative/data");
  variables.Set("HOME", "/");
  SaveWorld world;
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  world.GiveManagers(0, 10);
  EXPECT_EQ(world.SaveOptions(), RESULT_FAIL);
  WCHAR path[260];
  EXPECT_EQ(world.MakeSavePath(u"options.sav", false, path, 260, u"Murloft"), RESULT_FAIL);
  // Guards against a path built from the root folder, which is where a home of "/" would lead if
  // it were accepted.
  EXPECT_FALSE(std::filesystem::exists("/Murloft Murloft"));
  // Only the home is mended. The data folder variable is still relative and is passed over, so the
  // path falls back to .local/share under the home.
  variables.Set("HOME", folder.path().c_str());
  ASSERT_EQ(world.MakeSavePath(u"options.sav", true, path, 260, u"Murloft"), RESULT_OK);
  EXPECT_EQ(WideToUtf8(path), folder.path() + "/.local/share/Murloft Murloft/Murloft.v2.5.options.sav");
  EXPECT_TRUE(std::filesystem::is_directory(folder.File(".local/share/Murloft Murloft")));
}

TEST_F(Options, TheDeveloperFileIsReadFromTheDataFolder) {
  // The length is given because the text holds zero bytes: built without it, the string would end
  // at the first of them and the file would be too short.
  folder.Write("prefetch.params", std::string("\x02\x01\x01\x00\x00\x00", 6));
  // The slash is added because the folder's path has none at its end and the data folder is
  // expected with one.
  std::u16string data = Utf8ToWide((folder.path() + "/").c_str());
  SaveWorld world;
  world.LoadOptions(u"Murloft", data.c_str(), 0, 0);
  GameState* gs = world.GetGameState();
  EXPECT_EQ(gs->developer, 1);
  EXPECT_EQ(gs->webScoring, 1);
  EXPECT_EQ(gs->links, 0);
  EXPECT_EQ(gs->overlay, 1);
  EXPECT_EQ(world.GetForceMultiPageFont(), 0);
  EXPECT_EQ(std::u16string(gs->rawFolderPrefix), u"_raw.full.Win32/");
}

namespace {

// Runs the save in a child process that ends at the k-th write; true when it ended there.
template <typename Save>
bool KilledAt(int k, Save save) {
  // The child is a copy of the test process and shares its folder on disk, so whatever it leaves
  // half written is what the parent then finds, while the parent's own memory stays untouched.
  pid_t child = fork();
  if (child == 0) {
    save(k);
    // Reached only if the save came to its end without being stopped; 3 tells that apart from the
    // 0 of a stopped one. _exit also keeps the copy from running the test program's exit handlers
    // and from writing its buffered output a second time.
    _exit(3);
  }
  int status = 0;
  // Waiting comes before any look at the files, so the child can no longer be writing to them.
  waitpid(child, &status, 0);
  // The exit code means something only after a normal exit. A child that crashed on a signal
  // therefore gives false as well, and the caller's assertion stops the test.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(Options, EveryInterruptedSaveLeavesTheOldFileWhole) {
  {
    SaveWorld world;
    world.LoadOptions(u"Murloft", nullptr, 0, 0);
    world.GiveManagers(2, 50);
    ASSERT_EQ(world.SaveOptions(), RESULT_OK);
  }
  const std::string old = folder.Read(SavedFile("options.sav"));
  // Language 5 and brightness 250 differ from the 2 and 50 of the first save, so a file that had
  // been replaced by even part of the new one could not compare equal to the old.
  auto saveWith = [](FaultyStream::Fault fault, int k) {
    SaveWorld world;
    world.LoadOptions(u"Murloft", nullptr, 0, 0);
    world.GiveManagers(5, 250);
    world.fault = fault;
    world.failingWrite = k;
    return world.SaveOptions();
  };
  int k = 1;
  // k is the number of the write that fails. It grows until the save has no k-th write left to
  // fail, and the save then succeeds and ends the loop. The 1000 is only a stop for a save that
  // would not succeed at all.
  for (; k < 1000; ++k) {
    if (saveWith(FaultyStream::kDiskFull, k) == RESULT_OK) break;
    EXPECT_EQ(folder.Read(SavedFile("options.sav")), old) << "disk full at write " << k;
    // Checked before the killed save runs: a save that fails has to clear its temporary away
    // itself, while a killed one has no chance to.
    EXPECT_FALSE(std::filesystem::exists(folder.File(SavedFile("options.sav.tmp")))) << k;
    ASSERT_TRUE(KilledAt(k, [&](int at) { saveWith(FaultyStream::kKilled, at); })) << k;
    EXPECT_EQ(folder.Read(SavedFile("options.sav")), old) << "killed at write " << k;
    // A further start after the kill must still read the old options, here language 2. Its load
    // also clears the temporary the killed child left.
    SaveWorld reader;
    EXPECT_EQ(reader.LoadOptions(u"Murloft", nullptr, 0, 0), RESULT_OK) << k;
    EXPECT_EQ(reader.GetLanguage(), 2) << k;
  }
  EXPECT_GT(k, 10) << "the options are written field by field";
  EXPECT_NE(folder.Read(SavedFile("options.sav")), old) << "the save without a fault replaced the file";
  EXPECT_FALSE(std::filesystem::exists(folder.File(SavedFile("options.sav.tmp")))) << "the stale temporary is gone";
}

TEST_F(Options, AFailedSaveIsLoggedWithItsReasonAndLeavesTheOldFile) {
  SaveWorld world;
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  StrCopyTest(world.GetWorldData()->logPath, Utf8ToWide(folder.File("game.log").c_str()).c_str());
  world.GiveManagers(3, 40);
  ASSERT_EQ(world.SaveOptions(), RESULT_OK);
  const std::string old = folder.Read(SavedFile("options.sav"));
  StrCopyTest(world.GetGameState()->password, u"hush99");
  // The language is changed after the good save, so the failed ones would have written other bytes
  // and the comparison with the old file means something.
  world.GetStringsManager()->SetAvailable(6, 1);
  world.GetStringsManager()->SetLanguage(6);
  const std::string path = folder.File(SavedFile("options.sav"));

  // No temporary file can be made where a folder stands in its place.
  std::filesystem::create_directory(path + ".tmp");
  EXPECT_EQ(world.SaveOptions(), RESULT_FAIL);
  // The folder has to go again, or the second save would fail at the same point and not get as far
  // as its writes.
  std::filesystem::remove(path + ".tmp");
  // A disk that fills up during the save.
  world.fault = FaultyStream::kDiskFull;
  // The fourth write fails, so the temporary file is open and partly written when the save gives
  // up.
  world.failingWrite = 4;
  EXPECT_EQ(world.SaveOptions(), RESULT_FAIL);
  EXPECT_EQ(folder.Read(SavedFile("options.sav")), old);

  const std::string text = folder.Read("game.log");
  const std::string line = "# CMurloftWorld::SaveOptions failed! \"" + path + "\" was not written: ";
  // The reason's text is taken from strerror, so the check follows the platform's wording. The two
  // failures differ in it: EISDIR for the folder in the way, EOVERFLOW for the simulated full
  // disk.
  EXPECT_NE(text.find(line + std::strerror(EISDIR) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find(line + std::strerror(EOVERFLOW) + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("hush99"), std::string::npos);
}

TEST_F(Options, TemporariesLeftByKilledSavesGoAtTheNextStartAndAreNeverRead) {
  {
    SaveWorld world;
    world.LoadOptions(u"Murloft", nullptr, 0, 0);
    world.GiveManagers(7, 99);
    // Room for the level times is made before a profile is saved, and again below before one is
    // loaded.
    world.AllocateLevelTimes(0);
    world.GetGameState()->profileSlots[1].inUse = 1;
    ASSERT_EQ(world.SaveOptions(), RESULT_OK);
    ASSERT_EQ(world.SaveProfileSlot(1), RESULT_OK);
  }
  // Whole files under the temporaries' names, as a save killed just before its rename leaves them.
  for (const char* name : {"options.sav", "profile_full_1.sav"}) {
    const std::string saved = folder.File(SavedFile(name));
    // Renamed, not copied: the real names are now missing, and only the temporaries could supply
    // the data.
    std::filesystem::rename(saved, saved + ".tmp");
  }
  folder.Write(SavedFile("profile_full_2.sav.tmp"), std::string("cut short"));
  std::string log = folder.File("game.log");

  SaveWorld world;
  // The log path is set before the options are loaded, because that load is the start that clears
  // the temporaries and writes about them.
  StrCopyTest(world.GetWorldData()->logPath, Utf8ToWide(log.c_str()).c_str());
  // The temporary is complete and could be read, yet the load must fail: a save counts only once
  // its file has its final name.
  EXPECT_EQ(world.LoadOptions(u"Murloft", nullptr, 0, 0), RESULT_FAIL) << "no options file";
  EXPECT_EQ(world.GetLanguage(), kNoLanguage);
  world.AllocateLevelTimes(0);
  EXPECT_EQ(world.OnLoadProfile(1, false), RESULT_FAIL) << "no profile file";
  EXPECT_EQ(world.GetGameState()->profileSlots[1].inUse, 0);
  for (const char* name : {"options.sav.tmp", "profile_full_1.sav.tmp", "profile_full_2.sav.tmp"})
    EXPECT_FALSE(std::filesystem::exists(folder.File(SavedFile(name)))) << name;
  const std::string text = folder.Read("game.log");
  // Slot 2 is not loaded anywhere in this test, so the line about its file can come only from the
  // clearing at the start.
  EXPECT_NE(text.find(SavedFile("profile_full_2.sav") + "\" was cut short"), std::string::npos) << text;
}
