// The game test world the screens' tests stand on: what its load fills for the screens, the pack it
// builds, and the recording of the world's operations.
#include <gtest/gtest.h>

#include <string>

#include "CStringsManager.h"
#include "GameState.h"
#include "GameTestWorld.h"
#include "GameWorldAccess.h"
#include "TestRenderer.h"
#include "TextItem.h"

TEST(GameTestWorld, LoadsTheGameWorldWithItsStateStringsAndPack) {
  GameWorldOptions o;
  o.width = 512;
  o.height = 384;
  // These take indices 0 to 2, so the first string of the common file lands at 3; adding one here
  // moves it.
  o.strings = {u"Murloft", u"Title", u"Found it"};
  o.pack = {{"_raw.full.Win32/probe.bin", Bytes{1, 2, 3}}};
  o.gameSettings = "[MAIN_FONT]\nGAME_FONT_SIZE_WIDTH = 40\n";
  GameTestWorld w(o);
  ASSERT_EQ(w.loadResult, RESULT_OK);
  ASSERT_NE(w.renderer, nullptr);
  ASSERT_NE(w.state, nullptr);
  EXPECT_EQ(w.data->gameState, w.state);
  EXPECT_EQ(GameWorldOf(w.data), w.world);
  EXPECT_EQ(std::u16string(w.state->rawFolderPrefix), u"_raw.full.Win32/");
  EXPECT_FLOAT_EQ(w.state->scaleX, 0.5f);
  // The width of 512 gives a scale of 0.5, which turns the configured 40 into 20.
  EXPECT_FLOAT_EQ(w.state->gameTextSize[0], 20.0f);
  EXPECT_FLOAT_EQ(w.state->gameTextSize[1], 15.0f);
  // The background size is not scaled down with the 384-high back buffer.
  EXPECT_FLOAT_EQ(w.state->backgroundTextureSize[1], 768.0f);
  EXPECT_EQ(w.state->layerCount, 0u);
  ASSERT_NE(w.world->GetStringsManager(), nullptr);
  EXPECT_EQ(std::u16string(w.world->GetStringsManager()->GetString(2)), u"Found it");
  EXPECT_EQ(std::u16string(w.world->GetStringsManager()->GetString(3)), u"OK") << "the common file follows";
  // The lookup also leaves the found entry's size in mainPack, so it has to run before entrySize
  // is read.
  EXPECT_GE(w.data->packLookup(u"_raw.full.Win32/probe.bin", &w.data->mainPack), 0);
  EXPECT_EQ(w.data->mainPack.entrySize, 3u);
}

TEST(GameTestWorld, RecordsTheWorldOperationsAndAnswersAsAsked) {
  GameTestWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  RecordingGameWorld& world = *w.world;
  // Answers are keyed by the operation's name without arguments; one with no entry, like
  // SelectParam below, returns RESULT_OK.
  world.answers["SelectLevel"] = RESULT_FAIL;
  EXPECT_EQ(world.SelectLevel(4), RESULT_FAIL);
  EXPECT_EQ(world.SelectParam(1), RESULT_OK);
  TextItem objective{12, 1, 0, 0};
  world.SetObjectiveText(&objective);
  Vector3 point{10.5f, 20.0f, 0.0f};
  world.AutoCenterOn(&point, -1.0f);
  world.LockTooltip(2);
  // ComputeFitZoom returns this preset value and does not work it out from the sizes passed in.
  world.fitZoom = 0.75f;
  EXPECT_FLOAT_EQ(world.ComputeFitZoom(2048, 768, true, false), 0.75f);
  world.OpenUrl(u"https://example.org/");
  // Calls are kept in order with their arguments, including the SelectLevel that was told to fail;
  // bools are written as 1 and 0.
  EXPECT_EQ(world.calls, (std::vector<std::string>{"SelectLevel 4", "SelectParam 1", "SetObjectiveText 12 1",
                                                    "AutoCenterOn 10.5 20 0 -1", "LockTooltip 2",
                                                    "ComputeFitZoom 2048 768 1 0", "OpenUrl https://example.org/"}));
  EXPECT_EQ(world.CountCalls("SelectLevel"), 1);
  // The whole operation name must match: two recorded calls begin with "Select", yet none is
  // counted.
  EXPECT_EQ(world.CountCalls("Select"), 0);
  world.m_currentLevel = 3;
  EXPECT_EQ(world.GetCurrentLevel(), 3);
}
