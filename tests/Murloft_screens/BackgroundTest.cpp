// The background screens: the logo quad on wide, tall and reference screens, the first picture of
// the intro by the files found, localized files first, the logo timer, localized names, mirrored
// spinners from a seeded world, the extra background (external pack first, never loaded twice),
// releasing the logo before the unload, and the backdrops drawn.
#include <filesystem>

#include "C3DTexture.h"
#include "CBackground.h"
#include "CManagedWorld.h"
#include "CRandom.h"
#include "InterfaceProbe.h"
#include "OrvaneBytes.h"
#include "PackWriter.h"
#include "ScreensFixture.h"
#include "TempFolder.h"

namespace {

// Textures are pack entries; the test renderer makes each as wide as its bytes.
std::vector<PackEntry> Pictures(std::vector<PackEntry> more = {}) {
  // Every picture has a byte count of its own, and the tests give their extra pictures others from
  // 6 up, so a texture's width tells which file was loaded.
  std::vector<PackEntry> pack = {{"dlg_background.png", Bytes(3)},
                                 {"loading_lower_right.png", Bytes(4)},
                                 {"loading_centered.png", Bytes(5)}};
  pack.insert(pack.end(), more.begin(), more.end());
  return pack;
}

// The extra entries join the standard pictures in the pack, and the settings are the text of the
// game's settings file, in sections of key = value lines.
GameWorldOptions BackgroundWorld(WORD width = 1024, WORD height = 768, std::vector<PackEntry> more = {},
                                 const std::string& settings = "") {
  GameWorldOptions o;
  o.width = width;
  o.height = height;
  o.pack = Pictures(std::move(more));
  o.gameSettings = settings;
  return o;
}

// The loop runs one step past the last character to write the closing zero, so an empty name
// clears the slot. The name and its zero have to fit the slot's buffer.
void Name(GameState* state, int slot, const std::u16string& name) {
  for (size_t i = 0; i <= name.size(); ++i) state->introLogoNames[slot][i] = i < name.size() ? name[i] : 0;
}

// The corners of a screen-mesh group, left, top, right, bottom.
std::vector<float> Corners(C3DObject* mesh, UINT group) {
  // Each group has four vertices, with the left top corner first and the right bottom one last:
  // group 1 is read from vertices 4 and 7.
  Vector3 a, d;
  mesh->GetPosition(&a, 4 * group);
  mesh->GetPosition(&d, 4 * group + 3);
  return {a.x, a.y, d.x, d.y};
}

// Returns the draws since the last call or clear, because it empties the renderer's list each
// time. Only the group number is kept: "DrawPrimitives" and its space fill positions 0 to 14, so
// the search for the next space starts at 15 and finds the end of the first argument.
std::vector<std::string> Draws(TestRenderer* renderer) {
  std::vector<std::string> draws;
  for (const std::string& c : renderer->Calls()) {
    if (c.rfind("DrawPrimitives", 0) == 0) draws.push_back(c.substr(0, c.find(' ', 15)));
  }
  renderer->ClearCalls();
  return draws;
}

// The end of each key is the name that a logo slot holds, and the value is its file. No test packs
// gone.png, so naming that logo makes a load fail.
constexpr const char* kLogoSettings =
    "[LOGOS_INTRO]\nLOGO_TEXTURE_pub = pub.png\nLOGO_TEXTURE_dev = dev.png\nLOGO_TEXTURE_gone = gone.png\n";

}  // namespace

TEST(Background, TheLogoQuadKeepsTheReferenceShapeOnWideTallAndReferenceScreens) {
  struct Case {
    WORD width, height;
    float halfWidth, halfHeight;
  } cases[] = {
      {1366, 768, 683.0f, 512.25f},
      {768, 1024, 384.0f, 512.0f},
      {1024, 768, 512.0f, 384.0f},
  };
  // At 1366 x 768 the half width is 683, and three quarters of that is 512.25, more than the
  // screen's half height of 384, so the quad runs over the top and bottom. In the other two cases
  // the expected quad is the screen itself.
  for (const Case& c : cases) {
    GameTestWorld w(BackgroundWorld(c.width, c.height));
    ASSERT_EQ(w.loadResult, 0);
    CBackground b(w.data);
    ASSERT_EQ(b.Load(), 0) << c.width;
    C3DObject* mesh = Probe(&b).GetScreenMesh();
    ASSERT_EQ(mesh->GetGroupCount(), kBackgroundGroupCount);
    for (UINT g : {kBackgroundLogoGroup, kBackgroundExtraGroup})
      EXPECT_EQ(Corners(mesh, g),
                (std::vector<float>{-c.halfWidth, -c.halfHeight, c.halfWidth, c.halfHeight}))
          << c.width << " group " << g;
    // The remaining groups fill the screen exactly, whatever its shape.
    const float w2 = c.width / 2.0f, h2 = c.height / 2.0f;
    for (UINT g : {kBackgroundAbuseGroup, kBackgroundBlackGroup, 4u})
      EXPECT_EQ(Corners(mesh, g), (std::vector<float>{-w2, -h2, w2, h2})) << c.width << " group " << g;
    // The corners are laid out about the origin, so the matrix has to move the mesh to the middle
    // of the screen.
    EXPECT_EQ(mesh->GetMatrix()->m[12], w2);
    EXPECT_EQ(mesh->GetMatrix()->m[13], h2);
    // The spinners at their settings, scaled.
    C3DObject* spinners = Probe(&b).GetSpinnerMesh();
    const GameState* gs = w.state;
    Vector3 corner;
    spinners->GetPosition(&corner, 0);
    // The centre is scaled by each axis but the half size of 64 by the mean scale, so the spinner
    // stays square on any screen. With all scales at 1 the corner is at 844,588.
    EXPECT_FLOAT_EQ(corner.x, 908.0f * gs->scaleX - 64.0f * gs->meanScale) << c.width;
    EXPECT_FLOAT_EQ(corner.y, 652.0f * gs->scaleY - 64.0f * gs->meanScale) << c.width;
    // Vertex 7 is the right bottom corner of the second spinner, which is centred at 512 with a
    // half size of 128.
    spinners->GetPosition(&corner, 7);
    EXPECT_FLOAT_EQ(corner.x, 512.0f * gs->scaleX + 128.0f * gs->meanScale) << c.width;
  }
}

TEST(Background, TheFirstPictureIsASplashScreenElseTheFirstNamedLogo) {
  struct Case {
    const char* what;
    bool splash1, splash2;
    std::vector<std::u16string> names;
    HRESULT load;
    INT current;
    WORD width;  // of the logo texture
  } cases[] = {
      {"both splash screens", true, true, {u"pub", u"dev"}, 0, 0, 11},
      {"only the second", false, true, {u"pub", u"dev"}, 0, 1, 12},
      {"logos in slots 2 and 3", false, false, {u"", u"", u"dev", u"pub"}, 0, 2, 7},
      {"nothing to show", false, false, {}, 0, kNoLogo, 0},
      {"a named logo without its file", false, false, {u"pub", u"gone"}, RESULT_FAIL, kNoLogo, 0},
  };
  // The splash screens count as logos 0 and 1 and win over the names. Without them the first slot
  // with a name is taken, as in the third row, where slots 0 and 1 are empty and slot 2 gives
  // dev.png, 7 wide. In the last row pub.png is there and gone.png is not, and the load still
  // fails: one named logo without its file is enough.
  for (const Case& c : cases) {
    GameTestWorld w(
        BackgroundWorld(1024, 768, {{"pub.png", Bytes(6)}, {"dev.png", Bytes(7)}}, kLogoSettings));
    ASSERT_EQ(w.loadResult, 0);
    // Splash screens are files in the data folder and not pack entries, so they are written after
    // the world exists and before Load looks for them.
    if (c.splash1) w.WriteDataFile("splashscreen_1_1024x768.jpg", Bytes(11));
    if (c.splash2) w.WriteDataFile("splashscreen_2_1024x768.jpg", Bytes(12));
    for (size_t i = 0; i < c.names.size(); ++i) Name(w.state, int(i), c.names[i]);
    CBackground b(w.data);
    EXPECT_EQ(b.Load(), c.load) << c.what;
    EXPECT_EQ(b.IsSplashPresent(1), c.splash1) << c.what;
    EXPECT_EQ(b.IsSplashPresent(2), c.splash2) << c.what;
    EXPECT_EQ(b.GetCurrentLogo(), c.current) << c.what;
    // After a failed load there is no texture to ask. With nothing to show, the load succeeds and
    // the texture has width 0.
    if (c.load == 0) {
      EXPECT_EQ(Probe(&b).GetLogoTexture()->GetWidth(), c.width) << c.what;
    }
  }
}

TEST(Background, LocalizedFilesComeFirstAndTheShownLogoIsNotAskedAgain) {
  GameTestWorld w(BackgroundWorld(
      1024, 768, {{"pub.png", Bytes(6)}, {"pub.en.png", Bytes(9)}, {"dev.png", Bytes(7)}}, kLogoSettings));
  ASSERT_EQ(w.loadResult, 0);
  w.WriteDataFile("splashscreen_2_1024x768.jpg", Bytes(12));
  w.WriteDataFile("splashscreen_2_1024x768.en.jpg", Bytes(13));
  // Both slots have names, yet the second splash screen is expected first. Widths 12 and 13 tell
  // its plain file from the localized one, and 6 and 9 do the same for the logo in slot 0.
  Name(w.state, 0, u"pub");
  Name(w.state, 1, u"dev");
  w.state->zoomStepCount = 1;
  CBackground b(w.data);
  ASSERT_EQ(b.Load(), 0);
  EXPECT_EQ(b.GetCurrentLogo(), 1);
  EXPECT_EQ(Probe(&b).GetLogoTexture()->GetWidth(), 13) << "the localized splash screen";
  EXPECT_EQ(w.data->textureSizeShift, 0u) << "the screen reduction is reset after the load";
  // The first argument is the logo's slot, the second the number of the splash screen to take, or
  // 0 for the named logo.
  EXPECT_EQ(b.ShowLogo(1, 2), RESULT_FAIL) << "the logo on show";
  EXPECT_EQ(b.ShowLogo(0, 0), 0);
  EXPECT_EQ(Probe(&b).GetLogoTexture()->GetWidth(), 9) << "the localized logo";
  EXPECT_EQ(b.ShowLogo(3, 0), RESULT_FAIL) << "a logo without a name or splash";
  EXPECT_EQ(b.GetCurrentLogo(), 0);
  // Only the second splash screen was written. Unlike the refusal above, which leaves logo 0
  // current, this call changes the current logo before its load fails.
  EXPECT_EQ(b.ShowLogo(3, 1), RESULT_FAIL) << "a missing splash fails its load";
  EXPECT_EQ(b.GetCurrentLogo(), 3) << "but becomes the current logo";
}

TEST(Background, TheLogoTimerEndsOnTheTickThatPassesTheDuration) {
  GameTestWorld w(BackgroundWorld());
  ASSERT_EQ(w.loadResult, 0);
  // At a factor of 1 each update counts as one tick. Tick 90 only reaches the duration of 90, and
  // tick 91 is the first to pass it.
  w.data->frameFactor = 1.0;
  CBackground b(w.data);
  ASSERT_EQ(b.Load(), 0);
  EXPECT_EQ(Probe(&b).GetLogoDuration(), 90.0f);
  for (int tick = 1; tick <= 90; ++tick) ASSERT_EQ(b.UpdateLogoTimer(), 0) << tick;
  EXPECT_EQ(b.UpdateLogoTimer(), 1) << "tick 91";
  // Reporting the end also sets the timer back to 0 for the next logo.
  EXPECT_EQ(Probe(&b).GetLogoTimer(), 0.0f);
  // IsLogoTimeOver only asks, so it gives the same answer twice, and UpdateLogoTimer can still
  // report the end afterwards.
  b.SkipLogo();
  EXPECT_TRUE(b.IsLogoTimeOver()) << "a skipped logo is over at the next step";
  EXPECT_TRUE(b.IsLogoTimeOver()) << "and stays over: the timer is not restarted";
  EXPECT_EQ(b.UpdateLogoTimer(), 1);
}

TEST(Background, LocalizedNamesTakeTheCodeBeforeTheLastExtension) {
  struct Case {
    const char16_t* name;
    INT language;
    HRESULT result;
    const char16_t* out;
  } cases[] = {
      {u"bubble.png", 1, 0, u"bubble.fr.png"},
      {u"a.b.png", 0, 0, u"a.b.en.png"},
      {u"logo.jpg", 11, 0, u"logo.sv.jpg"},
      {u"noextension", 0, RESULT_FAIL, nullptr},
      {u"x.0123456789012345678901234567890", 0, RESULT_FAIL, nullptr},
      {u"x.012345678901234567890123456789", 0, 0, u"x.en.012345678901234567890123456789"},
      {u"x.png", 12, RESULT_FAIL, nullptr},
  };
  // The code goes before the last dot, so a.b.png becomes a.b.en.png, and a name without a dot
  // fails. An extension of 30 characters is still accepted and one of 31 is not. Language 11 is
  // the last with a code, so 12 fails.
  for (const Case& c : cases) {
    WCHAR out[64] = {};
    EXPECT_EQ(CBackground::MakeLocalizedFileName(c.name, c.language, out, 64), c.result) << c.language;
    if (c.out) {
      EXPECT_EQ(std::u16string(out), std::u16string(c.out));
    }
  }
  // The name has 11 characters and needs a closing zero. A buffer of 10 makes the call fail
  // instead of cutting the name short.
  WCHAR small[10];
  EXPECT_EQ(CBackground::MakeLocalizedFileName(u"door.png", 0, small, 10), RESULT_FAIL)
      << "door.en.png needs 12";
}

TEST(Background, RandomizedSpinnersFollowTheWorldsDraws) {
  // Only the big spinner's flag is turned off; the small one is left at its default, which is
  // random.
  GameTestWorld w(BackgroundWorld(1024, 768, {}, "[LOADING]\nLOADING_BIG_ENABLE_RANDOM = 0\n"));
  ASSERT_EQ(w.loadResult, 0);
  CBackground b(w.data);
  ASSERT_EQ(b.Load(), 0);
  EXPECT_TRUE(Probe(&b).IsSmallSpinnerRandom());
  EXPECT_FALSE(Probe(&b).IsBigSpinnerRandom());
  C3DObject* spinners = Probe(&b).GetSpinnerMesh();
  for (DWORD seed : {1u, 2u, 3u, 4u, 5u}) {
    CRandom::Seed(w.data, seed);
    // The test makes the draws first and then seeds again, so it knows what the background will
    // get. The upper half of the range means mirrored, and the second draw must still be the next
    // one after RandomizeLoading, which proves that it drew once.
    const bool mirrored = CRandom::Next(w.data) >= 0x80000000u;
    const DWORD after = CRandom::Next(w.data);
    CRandom::Seed(w.data, seed);
    b.RandomizeLoading();
    EXPECT_EQ(CRandom::Next(w.data), after) << "one draw: the big spinner's flag is off";
    for (UINT v = 0; v < 8; ++v) {
      Vector2 uv;
      spinners->GetTexCoord(&uv, v);
      // Bit 0 of the vertex number means right and bit 1 means bottom. Vertices 0 to 3 are the
      // small spinner, and mirroring turns only their u round: vertex 1 goes from 1 to 0.
      const float right = (v & 1) ? 1.0f : 0.0f;
      EXPECT_EQ(uv.x, v < 4 && mirrored ? 1.0f - right : right) << seed << " vertex " << v;
      EXPECT_EQ(uv.y, (v & 2) ? 1.0f : 0.0f);
    }
  }
}

TEST(Background, TheExtraBackgroundComesFromTheExternalPackFirstAndIsNotLoadedTwice) {
  GameTestWorld w(BackgroundWorld(1024, 768, {{"level/back.png", Bytes(8)}, {"level/other.png", Bytes(10)}}));
  ASSERT_EQ(w.loadResult, 0);
  Bytes external;
  std::string error;
  // Both packs hold level/back.png, with 14 bytes here and 8 in the main pack, so the width shows
  // which one was used.
  ASSERT_TRUE(BuildPack({{"level/back.png", Bytes(14)}, {"level/empty.png", Bytes()}}, kBuildScrambleKey,
                        true, &external, &error))
      << error;
  w.WriteDataFile("external.pak", external);
  auto* world = static_cast<CManagedWorld*>(w.world);
  const std::u16string path = w.DataPath() + u"external.pak";
  ASSERT_EQ(world->SetExternalPacker(path.c_str(), 0, nullptr), 0);
  CBackground b(w.data);
  ASSERT_EQ(b.Load(), 0);
  EXPECT_FALSE(b.HasExtraBackgroundName());

  ASSERT_EQ(b.Load_ExtraBackground(u"level/back.png"), 0);
  EXPECT_EQ(Probe(&b).GetExtraBackgroundTexture()->GetWidth(), 14) << "the external pack's picture";
  EXPECT_TRUE(b.HasExtraBackgroundName());
  // With the external pack gone, a reload would take the main pack's picture: the same name is
  // not loaded again.
  ASSERT_EQ(world->SetExternalPacker(nullptr, 0, nullptr), 0);
  EXPECT_EQ(b.Load_ExtraBackground(u"level/back.png"), 0);
  EXPECT_EQ(Probe(&b).GetExtraBackgroundTexture()->GetWidth(), 14);
  EXPECT_EQ(b.Load_ExtraBackground(u"level/other.png"), 0);
  EXPECT_EQ(Probe(&b).GetExtraBackgroundTexture()->GetWidth(), 10) << "the main pack otherwise";

  // A failed load also drops the name, so the picture loaded before no longer counts as present.
  EXPECT_EQ(b.Load_ExtraBackground(u"level/missing.png"), RESULT_FAIL);
  EXPECT_FALSE(b.HasExtraBackgroundName());
  ASSERT_EQ(world->SetExternalPacker(path.c_str(), 0, nullptr), 0);
  EXPECT_EQ(b.Load_ExtraBackground(u"level/empty.png"), RESULT_FAIL)
      << "held by the external pack but not a picture";
  // The entry was found but is empty, and the error text reports it in the same words as a missing
  // file.
  EXPECT_EQ(std::u16string(w.data->errorText), u"Missing file: level/empty.png");
  ASSERT_EQ(world->SetExternalPacker(nullptr, 0, nullptr), 0);
}

TEST(Background, AReleasedLogoIsNotDeletedTwiceAndCannotBeShownAgain) {
  GameTestWorld w(BackgroundWorld(1024, 768, {{"pub.png", Bytes(6)}}, kLogoSettings));
  ASSERT_EQ(w.loadResult, 0);
  Name(w.state, 0, u"pub");
  TestRenderer* renderer = w.renderer;
  // The world has textures of its own, so the counts are taken relative to this one.
  const int before = renderer->Live(TEST_TEXTURE);
  {
    CBackground b(w.data);
    ASSERT_EQ(b.Load(), 0);
    EXPECT_EQ(renderer->Live(TEST_TEXTURE), before + 3 + 2) << "three textures and the two spinners'";
    b.ReleaseLogo();
    EXPECT_EQ(Probe(&b).GetLogoTexture(), nullptr);
    EXPECT_EQ(renderer->Live(TEST_TEXTURE), before + 4);
    b.ReleaseLogo();
    // The logo still has its name and its file, but once released it is refused.
    EXPECT_EQ(b.ShowLogo(0, 0), RESULT_FAIL);
    EXPECT_EQ(b.Unload(), 0);
    EXPECT_EQ(renderer->Live(TEST_TEXTURE), before);
    EXPECT_EQ(b.Unload(), 0);
  }
  EXPECT_EQ(renderer->Live(TEST_TEXTURE), before);
}

TEST(Background, TheBackdropsDrawTheirGroupsInTheirColours) {
  GameTestWorld w(BackgroundWorld(1024, 768, {{"level/back.png", Bytes(8)}},
                                  "[ABUSE]\nABUSE_COLOR_A = 128\nABUSE_COLOR_G = 511\n"));
  ASSERT_EQ(w.loadResult, 0);
  CBackground b(w.data);
  ASSERT_EQ(b.Load(), 0);
  // 128 is 0x80, and 511 is 0x1FF, which is cut to 0xFF. Red and blue are not in the settings and
  // keep their defaults of 0xFF and 0.
  EXPECT_EQ(Probe(&b).GetAbuseColor(), 0x80FFFF00u) << "the low 8 bits of each";
  TestRenderer* r = w.renderer;
  r->ClearCalls();
  b.RenderAbuse();
  EXPECT_EQ(Draws(r), std::vector<std::string>{"DrawPrimitives 1"});
  EXPECT_EQ(Probe(&b).GetScreenMesh()->GetColor(), 0x80FFFF00u);
  // The argument becomes the alpha over black, so 128 gives 0x80000000.
  b.RenderFade(128);
  EXPECT_EQ(Draws(r), std::vector<std::string>{"DrawPrimitives 3"});
  EXPECT_EQ(Probe(&b).GetScreenMesh()->GetColor(), 0x80000000u);
  b.RenderLogo();
  EXPECT_EQ(Draws(r), std::vector<std::string>{"DrawPrimitives 0"});
  // Draws gives a group number without its mesh, so the 1 here does not by itself mean the abuse
  // group.
  b.RenderLoadingScreen();
  EXPECT_EQ(Draws(r), (std::vector<std::string>{"DrawPrimitives 3", "DrawPrimitives 1"}));
  EXPECT_EQ(Probe(&b).GetScreenMesh()->GetColor(), 0xFF000000u);
  b.Render(true, true, true, true);
  EXPECT_EQ(Draws(r), (std::vector<std::string>{"DrawPrimitives 3", "DrawPrimitives 0", "DrawPrimitives 1"}))
      << "no extra background loaded yet";
  ASSERT_EQ(b.Load_ExtraBackground(u"level/back.png"), 0);
  // The two flags set here bring group 2, the extra picture, and group 1. The black group and the
  // logo belong to the two flags left off.
  b.Render(false, true, false, true);
  EXPECT_EQ(Draws(r), (std::vector<std::string>{"DrawPrimitives 2", "DrawPrimitives 1"}));
  b.Render(false, false, false, false);
  EXPECT_TRUE(Draws(r).empty());
}
