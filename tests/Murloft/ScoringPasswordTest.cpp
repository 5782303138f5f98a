// The scoring account's password in the user's secret store, as the world keeps it: what a
// start finds of a killed save, and what the log learns of a store that fails (never the
// password).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "OptionsFile.h"
#include "OrvaneResult.h"
#include "SaveWorldFixture.h"
#include "secret/Secret.h"

namespace {

class ScoringPassword : public SaveTest {
 protected:
  // A world whose log is the test's "game.log".
  void UseLog(SaveWorld* world) {
    StrCopyTest(world->GetWorldData()->logPath, Utf8ToWide(folder.File("game.log").c_str()).c_str());
  }
  std::string Log() { return std::filesystem::exists(folder.File("game.log")) ? folder.Read("game.log") : ""; }
  std::string StoreFile() const { return secrets + "/murloft-scoring-password.secret"; }
};

}  // namespace

// Each killed save of the password leaves a temporary; the next start removes them, and reads
// none of them as the password.
TEST_F(ScoringPassword, AStartRemovesTheTemporariesOfKilledSaves) {
  ASSERT_EQ(mkdir(secrets.c_str(), 0700), 0);
  const std::string temporaries[] = {"murloft-scoring-password.secret.aB3dE9.tmp",
                                     "murloft-scoring-password.secret.Qx7pLm.tmp", "user.key.k2J8sW.tmp"};
  for (const std::string& name : temporaries) {
    folder.Write("secrets/" + name, std::string(64, 'x'));
    chmod(folder.File("secrets/" + name).c_str(), 0600);
  }
  SaveWorld world;
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  EXPECT_EQ(world.GetGameState()->password[0], 0);
  for (const std::string& name : temporaries) EXPECT_FALSE(std::filesystem::exists(folder.File("secrets/" + name)));
}

// A store that cannot be written is logged with its reason; the options are saved all the same.
TEST_F(ScoringPassword, AFailingStoreIsLoggedWithItsReasonAndWithoutThePassword) {
  SaveWorld world;
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  UseLog(&world);
  world.GiveManagers(0, 10);
  ASSERT_TRUE(std::filesystem::create_directories(StoreFile()));
  StrCopyTest(world.GetGameState()->password, u"hush99");
  EXPECT_EQ(world.SaveOptions(), RESULT_OK);
  EXPECT_EQ(folder.Read(SavedFile("options.sav")).size(), kOptionsFileSize);
  const std::string log = Log();
  EXPECT_NE(log.find("password could not be stored"), std::string::npos) << log;
  EXPECT_NE(log.find(std::strerror(EISDIR)), std::string::npos) << log;
  EXPECT_EQ(log.find("hush99"), std::string::npos);
}

// A store that no longer gives the password back is said in the log; the account stays, without
// its password, for the dialog box to ask for it again.
TEST_F(ScoringPassword, ADamagedStoreIsLoggedAndLeavesTheAccountWithoutItsPassword) {
  {
    SaveWorld world;
    world.LoadOptions(u"Murloft", nullptr, 0, 0);
    world.GiveManagers(0, 10);
    GameState* gs = world.GetGameState();
    StrCopyTest(gs->login, u"login");
    StrCopyTest(gs->password, u"pass12");
    gs->accountRegistered = 1;
    ASSERT_EQ(world.SaveOptions(), RESULT_OK);
  }
  std::string sealed = folder.Read("secrets/murloft-scoring-password.secret");
  ASSERT_FALSE(sealed.empty());
  sealed[sealed.size() / 2] ^= 0x40;
  folder.Write("secrets/murloft-scoring-password.secret", sealed);
  chmod(StoreFile().c_str(), 0600);

  SaveWorld world;
  UseLog(&world);
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  const GameState* gs = world.GetGameState();
  EXPECT_EQ(gs->accountRegistered, 1);
  EXPECT_EQ(std::u16string(gs->login), u"login");
  EXPECT_EQ(gs->password[0], 0);
  const std::string log = Log();
  EXPECT_NE(log.find("scoring password could not be read"), std::string::npos) << log;
  EXPECT_EQ(log.find("pass12"), std::string::npos);
}

// Without a secret service the password is kept in a sealed file, and the log says so once, at the
// start, without the password.
TEST_F(ScoringPassword, TheFileStoreIsSaidOnceInTheLog) {
  SaveWorld world;
  UseLog(&world);
  world.LoadOptions(u"Murloft", nullptr, 0, 0);
  world.GiveManagers(0, 10);
  StrCopyTest(world.GetGameState()->password, u"pass12");
  ASSERT_EQ(world.SaveOptions(), RESULT_OK);
  EXPECT_TRUE(std::filesystem::exists(StoreFile()));
  const std::string log = Log();
  const std::string line = "no secret service answered";
  const size_t first = log.find(line);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("pass12"), std::string::npos);
}
