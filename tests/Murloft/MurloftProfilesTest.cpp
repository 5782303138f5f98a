// The profiles through the world: a slot saved and read back whole, a refused world part, and
// saves interrupted at every write.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "CStream.h"
#include "OrvaneResult.h"
#include "PlayTimes.h"
#include "SaveWorldFixture.h"

namespace {

// The components' blocks stand in as one byte each.
class BlockWorld : public SaveWorld {
 public:
  // Makes the world ready for profiles: the options load gives it the game's name and the folders,
  // and the level times get their room. The load's result is ignored, since these tests have no
  // options file.
  BlockWorld() {
    LoadOptions(u"Murloft", nullptr, 0, 0);
    AllocateLevelTimes(0);
  }
  // The byte that stands for the blocks. A test sets it to another value before the load, so the
  // saved one can only have come from the file.
  BYTE block = 0x5A;
  bool refuseBlocks = false;
  void SetCamera(float zoom, float x) {
    m_zoom = zoom;
    m_pan[0] = x;
    // The objective text goes with the camera here because it is saved in the same world part; 12
    // is expected back after a load.
    m_objectiveText = 12;
  }
  float Zoom() const { return m_zoom; }
  float PanX() const { return m_pan[0]; }

 protected:
  HRESULT SaveProfileBlocks(CStream* stream) override {
    // Two separate writes, so a save that is made to fail at the k-th write can also fail before,
    // between or after the blocks.
    return stream->Write(&block, 1, 1) && stream->Write(&block, 1, 1) ? RESULT_OK : RESULT_FAIL;
  }
  HRESULT LoadProfileBlocks(CStream* stream, WORD) override {
    BYTE b[2];
    // A refusal stops before anything is read, and a file that is too short gives the same result.
    // In both cases block keeps its earlier value.
    if (refuseBlocks || !stream->Read(b, 1, 2)) return RESULT_FAIL;
    block = b[0];
    return RESULT_OK;
  }
};

class Profiles : public SaveTest {};

}  // namespace

TEST_F(Profiles, ASavedSlotComesBackWhole) {
  {
    BlockWorld world;
    ProfileSlot& slot = world.GetGameState()->profileSlots[1];
    slot.inUse = 1;
    // 1805 ticks are one full minute of 1800 and 5 more, so the check below covers the carried
    // part and the rest.
    AddPlayTime(&slot.playTime, 1805.0f);
    slot.tutorialFlags[2] = 1;
    world.SetCamera(2.5f, -30.0f);
    world.block = 0x33;
    ASSERT_EQ(world.SaveProfileSlot(1), RESULT_OK);
  }
  BlockWorld world;
  // Set to something other than the saved 0x33, so the check cannot pass on a value that was
  // already there.
  world.block = 0;
  ASSERT_EQ(world.OnLoadProfile(1, true), RESULT_OK);
  const ProfileSlot& slot = world.GetGameState()->profileSlots[1];
  EXPECT_EQ(slot.inUse, 1);
  EXPECT_EQ(slot.playTime.minutes, 1);
  EXPECT_FLOAT_EQ(slot.playTime.ticks, 5.0f);
  EXPECT_EQ(slot.tutorialFlags[2], 1);
  EXPECT_FLOAT_EQ(world.Zoom(), 2.5f);
  EXPECT_FLOAT_EQ(world.PanX(), -30.0f);
  EXPECT_EQ(world.GetObjectiveText(), 12);
  EXPECT_EQ(world.block, 0x33);
  EXPECT_EQ(world.OnLoadProfile(2, true), RESULT_FAIL) << "no file for slot 2";
}

TEST_F(Profiles, ARefusedWorldPartLeavesTheSlotNotStartedAndNoGame) {
  {
    BlockWorld world;
    world.GetGameState()->profileSlots[0].inUse = 1;
    ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK);
  }
  BlockWorld world;
  // A story is under way before the load, so that the check below shows the failed load ending it
  // and not merely finding no game.
  world.GetGameState()->gameMode = kGameModeStory;
  world.refuseBlocks = true;
  EXPECT_EQ(world.OnLoadProfile(0, true), RESULT_FAIL);
  // The slot's own part was read before the world part was refused. Its inUse must be taken back,
  // or the slot would look started with only half of its data loaded.
  EXPECT_EQ(world.GetGameState()->profileSlots[0].inUse, 0);
  EXPECT_EQ(world.GetGameState()->gameMode, kGameModeNone);
  world.EraseProfileSlot(0, 0);
  EXPECT_EQ(folder.Read(SavedFile("profile_full_0.sav")).size(), 0u) << "erased: empty";
  EXPECT_EQ(world.OnLoadProfile(0, false), RESULT_FAIL) << "an empty file fails at its version";
}

TEST_F(Profiles, EverySaveThatFailsPartWayLeavesTheOldFileWhole) {
  {
    BlockWorld world;
    world.GetGameState()->profileSlots[0].inUse = 1;
    ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK);
  }
  const std::string old = folder.Read(SavedFile("profile_full_0.sav"));
  int k = 1;
  for (; k < 1000; ++k) {
    // Each round has a new world, so nothing a failed save left in memory can reach the next one.
    BlockWorld world;
    world.GetGameState()->profileSlots[0].inUse = 1;
    // The camera differs from the first save's, so the finished save at the end must give other
    // bytes than the old file.
    world.SetCamera(4.0f, 1.0f);
    world.fault = FaultyStream::kDiskFull;
    world.failingWrite = k;
    // The first k beyond the save's last write lets it succeed and ends the loop; for each smaller
    // k the old file must be whole and the temporary gone.
    if (world.SaveProfileSlot(0) == RESULT_OK) break;
    EXPECT_EQ(folder.Read(SavedFile("profile_full_0.sav")), old) << "write " << k;
    EXPECT_FALSE(std::filesystem::exists(folder.File(SavedFile("profile_full_0.sav.tmp")))) << k;
  }
  EXPECT_GT(k, 20);
  EXPECT_NE(folder.Read(SavedFile("profile_full_0.sav")), old);
}

TEST_F(Profiles, AFailedSaveOrEraseIsLoggedWithItsReasonAndLeavesTheOldFile) {
  BlockWorld world;
  StrCopyTest(world.GetWorldData()->logPath, Utf8ToWide(folder.File("game.log").c_str()).c_str());
  world.GetGameState()->profileSlots[0].inUse = 1;
  ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK);
  const std::string old = folder.Read(SavedFile("profile_full_0.sav"));
  const std::string path = folder.File(SavedFile("profile_full_0.sav"));
  // A folder in the temporary's place stops both calls below before they write anything.
  std::filesystem::create_directory(path + ".tmp");
  world.SetCamera(3.0f, 2.0f);
  EXPECT_EQ(world.SaveProfileSlot(0), RESULT_FAIL);
  // An erase goes through a temporary file just as a save does, so it fails for the same reason
  // and leaves the old profile in place.
  world.EraseProfileSlot(0, 1);
  EXPECT_EQ(folder.Read(SavedFile("profile_full_0.sav")), old);
  std::filesystem::remove(path + ".tmp");
  world.fault = FaultyStream::kDiskFull;
  // With the folder gone the temporary can be opened, and the save now fails at its second write.
  world.failingWrite = 2;
  EXPECT_EQ(world.SaveProfileSlot(0), RESULT_FAIL);

  const std::string text = folder.Read("game.log");
  // The save and the erase share this ending; only the method's name before it differs, so each is
  // looked for on its own.
  const std::string reason = std::string("\"") + path + "\" was not written: " + std::strerror(EISDIR) + "\n";
  EXPECT_NE(text.find("# CMurloftWorld::SaveProfileSlot failed! " + reason), std::string::npos) << text;
  EXPECT_NE(text.find("# CMurloftWorld::EraseProfileSlot failed! " + reason), std::string::npos) << text;
  EXPECT_NE(text.find("# CMurloftWorld::SaveProfileSlot failed! \"" + path + "\" was not written: " +
                      std::strerror(EOVERFLOW)),
            std::string::npos)
      << text;
}
