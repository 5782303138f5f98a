/*
 * Checks settings compiled into the program as scrambled byte blocks, both how the blocks are
 * generated and what the built-in ones hold. The stored blocks are opened by CParametersEmbedded
 * with kBuildScrambleKey, the key they must have been scrambled with, and then read by section and
 * key. The generator's source and header text is checked by searching for fragments. Reads pass a
 * fallback that differs from the expected value, so a key answered by its fallback fails the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "CParametersEmbedded.h"
#include "OrvaneBytes.h"
#include "SettingsEmbed.h"
#include "murloft_settings.h"
#include "test_tools_settings.h"

namespace {

// The string is built from the buffer up to its first zero, so it outlives the local array. With
// the empty fallback, a missing name shows up as a mismatch against the expected text.
std::u16string GetText(CParameters& p, const char16_t* section, const char16_t* key) {
  WCHAR out[260];
  p.GetString(section, key, u"", out, 260);
  return out;
}

}  // namespace

TEST(EmbedSettings, GeneratedBlocksAreScrambledWithTheBuildKey) {
  // The first four bytes are readable without the key: they hold the size of the whole block,
  // little-endian, and must agree with the generated size constant.
  EXPECT_EQ(ReadLE32(test_tools_settings::kEngineSettings), test_tools_settings::kEngineSettingsSize);
  EXPECT_EQ(ReadLE32(test_tools_settings::kGameSettings), test_tools_settings::kGameSettingsSize);
  // Scrambled: the section names are not readable in the stored block.
  std::string stored(reinterpret_cast<const char*>(test_tools_settings::kEngineSettings),
                     test_tools_settings::kEngineSettingsSize);
  // The string was built with an explicit size because a zero byte in the block would otherwise
  // end it early and leave the rest unsearched.
  EXPECT_EQ(stored.find("WORLD"), std::string::npos);

  CParametersEmbedded engine(test_tools_settings::kEngineSettings, test_tools_settings::kEngineSettingsSize,
                             kBuildScrambleKey);
  EXPECT_EQ(engine.GetShort(u"WORLD", u"WIDTH", 0), 640);
  EXPECT_EQ(engine.GetShort(u"WORLD", u"HEIGHT", 0), 480);
  CParametersEmbedded game(test_tools_settings::kGameSettings, test_tools_settings::kGameSettingsSize,
                           kBuildScrambleKey);
  EXPECT_EQ(GetText(game, u"PATH", u"APP_NAME"), u"Tests");
}

TEST(EmbedSettings, GeneratedSourceHoldsTheBlocks) {
  // Two characters of text make a block of 7 bytes, since the four size bytes are counted in as
  // well. The same 7 reappears below as the bytes 0x07, 0x00, 0x00, 0x00 and as
  // kEngineSettingsSize.
  Bytes block = ScrambleSettingsText(Bytes{'a', 'b'}, 0x01020304u);
  ASSERT_EQ(block.size(), 7u);
  // The empty second block stands for the game settings, which must still get a size constant, of
  // 0.
  std::string source = SettingsSourceText("ns", "ns.h", block, Bytes{});
  EXPECT_NE(source.find("#include \"ns.h\""), std::string::npos);
  EXPECT_NE(source.find("namespace ns {"), std::string::npos);
  EXPECT_NE(source.find("0x07, 0x00, 0x00, 0x00,"), std::string::npos);
  EXPECT_NE(source.find("kEngineSettingsSize = 7;"), std::string::npos);
  EXPECT_NE(source.find("kGameSettingsSize = 0;"), std::string::npos);
  EXPECT_NE(SettingsHeaderText("ns").find("extern const unsigned int kGameSettingsSize;"), std::string::npos);
}

// One row type serves both tables below: expected is a double, which holds the whole numbers
// exactly and is cast to float or INT at the comparison.
struct DemoKey {
  const char16_t* section;
  const char16_t* key;
  double expected;
};

TEST(DemoSettings, EngineSettingsHoldTheLaunchAndRenderDefaults) {
  CParametersEmbedded engine(murloft_settings::kEngineSettings, murloft_settings::kEngineSettingsSize,
                             kBuildScrambleKey);
  engine.SetSectionCache(1);
  EXPECT_EQ(engine.GetShort(u"WORLD", u"WIDTH", 0), 1024);
  EXPECT_EQ(engine.GetShort(u"WORLD", u"HEIGHT", 0), 768);
  EXPECT_EQ(engine.GetByte(u"WORLD", u"COLOR_DEPTH", 0), 32);
  // The fallback 9 is neither 0 nor 1, so a switch that is really set to 0, such as RESIZABLE, can
  // be told from one that is absent.
  EXPECT_EQ(engine.GetBool(u"WORLD", u"FULLSCREEN", 9), 1);
  EXPECT_EQ(engine.GetBool(u"WORLD", u"V_SYNC_ENABLE", 9), 1);
  EXPECT_EQ(engine.GetBool(u"WORLD", u"RESIZABLE", 9), 0);
  EXPECT_EQ(engine.GetInt(u"WORLD", u"FRAME_TIMER", 9), 0);
  EXPECT_EQ(engine.GetInt(u"WORLD", u"SLEEP_TIMER", 9), 0);
  const DemoKey floats[] = {
      {u"FOG", u"FOG_START", 1000.0},           {u"FOG", u"FOG_END", 2000.0},
      {u"CAMERA", u"VIEW_FAR_DISTANCE", 20000.0}, {u"CAMERA", u"VIEW_NEAR_DISTANCE_SCREEN", -1000.0},
      {u"CAMERA", u"VIEW_DEG_FIELD", 45.0},      {u"LIGHT", u"LIGHT_1_POS_X", -5000.0},
      {u"LIGHT", u"MATERIAL_1_SPECULAR", 12.0},  {u"LIGHT", u"LIGHT_2_POS_Y", 8000.0},
      {u"POINT_SPRITE", u"MAX_SIZE", 100.0},     {u"POINT_SPRITE", u"ATTENUATION_2", 0.00001},
  };
  // The fallback -12345 matches no row. EXPECT_FLOAT_EQ allows a few units in the last place,
  // which matters for values such as 0.00001 that have no exact binary form.
  for (const DemoKey& k : floats) {
    EXPECT_FLOAT_EQ(engine.GetFloat(k.section, k.key, -12345.0f), float(k.expected));
  }
  const DemoKey ints[] = {
      {u"FOG", u"FOG_COLOR_A", 255},       {u"FOG", u"FOG_COLOR_B", 238},
      {u"LIGHT", u"COLOR_CLEAR_R", 20},   {u"LIGHT", u"AMBIENT_COLOR_G", 127},
      {u"WIREFRAME", u"WIREFRAME_COLOR_G", 150}, {u"TEXT", u"COLOR_TEXT_B", 255},
      {u"GAMMA_CORRECTION", u"GAMMA_INITIAL", 128}, {u"LIGHT", u"LIGHT_2_TYPE", 1},
  };
  // Here -1 can serve as the fallback, as the table holds no negative number.
  for (const DemoKey& k : ints) EXPECT_EQ(engine.GetInt(k.section, k.key, -1), INT(k.expected));
  EXPECT_EQ(engine.GetBool(u"STENCIL_SHADOW", u"STENCIL_SHADOW", 9), 1);
  EXPECT_EQ(engine.GetBool(u"GAMMA_CORRECTION", u"GAMMA_CORRECTION_ENABLE", 9), 0);
}

TEST(DemoSettings, GameSettingsNameTheApplication) {
  CParametersEmbedded game(murloft_settings::kGameSettings, murloft_settings::kGameSettingsSize,
                           kBuildScrambleKey);
  // The demo's own name, unlike the "Tests" of the test block, shows that the two generated
  // headers keep their settings apart by namespace.
  EXPECT_EQ(GetText(game, u"PATH", u"APP_NAME"), u"Murloft");
  EXPECT_EQ(game.GetInt(u"CAMERA", u"DEFAULT_WIN32_WIDTH", 0), 1024);
  EXPECT_EQ(game.GetInt(u"CAMERA", u"DEFAULT_WIN32_HEIGHT", 0), 768);
  EXPECT_EQ(game.GetBool(u"CAMERA", u"DEFAULT_WIN32_FULLSCREEN", 9), 1);
}

// The mini-games' SOLVE and SKIP charge in a player's minutes, as their tutorial pages say: the
// charges stand in the section the game reads them from (a play-through gets short ones from
// settings of its own).
TEST(DemoSettings, MiniGameChargesTakeAPlayersMinutes) {
  CParametersEmbedded game(murloft_settings::kGameSettings, murloft_settings::kGameSettingsSize,
                           kBuildScrambleKey);
  // Exact comparison works here because 1.0 and 3.0 have exact float forms; a fraction such as 0.1
  // would call for EXPECT_FLOAT_EQ. The negative fallback cannot pass for a charge.
  EXPECT_EQ(game.GetFloat(u"MINI_GAMES", u"SOLVE_CHARGE_MINUTES", -1.0f), 1.0f);
  EXPECT_EQ(game.GetFloat(u"MINI_GAMES", u"SKIP_CHARGE_MINUTES", -1.0f), 3.0f);
  EXPECT_EQ(game.GetInt(u"MINI_GAMES", u"ON_BUTTON_PARTICULE_INDEX", 0), 1);
}
