// The chapter's virgin profile: the build writes it from the chapter's own world, so that it is
// exactly what the world loaded over the built pack writes for a slot never played, and a new
// story starts from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CStream.h"
#include "CStreamMemory.h"
#include "ChapterWorld.h"
#include "GameState.h"
#include "PlayTimes.h"
#include "ProfileWriter.h"
#include "RawFileHeader.h"
#include "TempFolder.h"

namespace {

constexpr const WCHAR* kVirginProfile = u"_profile.full.raw";

// The bytes of a stream from its position to its end.
std::vector<BYTE> Rest(CStream* stream) {
  std::vector<BYTE> bytes;
  BYTE byte = 0;
  while (stream->Read(&byte, 1, 1)) bytes.push_back(byte);
  return bytes;
}

// What the world writes for a slot that was never played.
std::vector<BYTE> FreshProfile(ChapterGameWorld* world) {
  std::vector<PlayTime> times(world->m_levelCount, NoPlayTime());
  ProfileSlot record{};
  record.playTime = NoPlayTime();
  record.bestTime = NoPlayTime();
  record.levelTimes = times.empty() ? nullptr : times.data();
  std::vector<BYTE> body(1 << 20);
  CStreamMemory stream(STREAM_WRITE, static_cast<void*>(body.data()), body.size());
  EXPECT_EQ(stream.Open(), RESULT_OK);
  EXPECT_EQ(world->SaveProfile(&stream, &record), RESULT_OK);
  body.resize(size_t(stream.Tell()));
  return body;
}

TEST(ChapterProfile, ThePackHoldsWhatTheChaptersFreshWorldWrites) {
  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  CStream* stream = chapter.world->OpenGameRaw(kVirginProfile, u"# \"%s\" is missing !!!\n");
  ASSERT_NE(stream, nullptr) << "no virgin profile in the pack, or its raw header is refused";
  const std::vector<BYTE> packed = Rest(stream);
  stream->Close();
  delete stream;

  const std::vector<BYTE> fresh = FreshProfile(chapter.world);
  ASSERT_GT(fresh.size(), 2u + 4 * 4);
  EXPECT_TRUE(packed == fresh) << "the virgin profile (" << packed.size() << " bytes) is not the chapter's ("
                               << fresh.size() << " bytes)";
}

// The build's writer, run again over the built data folder, gives the packed file: its raw header
// for this game, then the same profile.
TEST(ChapterProfile, TheWriterGivesThePackedFile) {
  Bytes written;
  std::string error;
  ASSERT_TRUE(BuildVirginProfile(ChapterWorld::DataFolder(), &written, &error)) << error;

  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  CStream* stream = chapter.world->OpenGameRaw(kVirginProfile, u"# \"%s\" is missing !!!\n");
  ASSERT_NE(stream, nullptr);
  const std::vector<BYTE> packed = Rest(stream);
  stream->Close();
  delete stream;

  CStreamMemory read(STREAM_READ, static_cast<const void*>(written.data()), written.size());
  ASSERT_EQ(read.Open(), RESULT_OK);
  RawFileHeader header{};
  ASSERT_EQ(ReadRawFileHeader(&read, kRawFileVersion, "Murloft", &header), RawHeaderCheck::kAccepted);
  EXPECT_TRUE(Rest(&read) == packed);
}

TEST(ChapterProfile, TheWriterFailsWithoutAPack) {
  TempFolder empty;
  Bytes written;
  std::string error;
  EXPECT_FALSE(BuildVirginProfile(empty.path() + "/", &written, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(written.empty());
}

TEST(ChapterProfile, ANewStoryStartsFromTheVirginProfile) {
  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  ChapterGameWorld* world = chapter.world;
  GameState* state = chapter.data->gameState;
  state->currentSlot = 1;
  ProfileSlot& slot = state->profileSlots[1];
  slot.playTime = PlayTime{12.0f, 3, 1};
  if (world->m_levelCount) slot.levelTimes[0] = PlayTime{5.0f, 2, 0};
  slot.dateValid = 1;

  ASSERT_EQ(world->StartNewGame(), RESULT_OK) << "the virgin profile was missing or refused";
  EXPECT_EQ(state->gameMode, kGameModeStory);
  EXPECT_EQ(world->GetNextLevel(), world->m_firstLevel) << "the story goes to the chapter's first level";
  EXPECT_TRUE(IsNoPlayTime(slot.playTime)) << "the times come from the virgin profile";
  for (DWORD level = 0; level < world->m_levelCount; ++level)
    EXPECT_TRUE(IsNoPlayTime(slot.levelTimes[level])) << "level " << level;
  EXPECT_EQ(slot.dateValid, 1) << "the slot keeps its own date";
}

}  // namespace
