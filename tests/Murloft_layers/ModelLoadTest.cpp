// The screens' models: the two meshes a layered screen makes, a .3dx model from each source with
// its textures from each source, the localised texture names and the model set of a screen.
#include <string>
#include <vector>

#include "C3DObjectRaw.h"
#include "C3DTexture.h"
#include "CStringsManager.h"
#include "LayeredFixture.h"
#include "OrvaneStrings.h"
#include "PackFile.h"
#include "TestRenderer.h"

namespace {

// Loads .3dx models through a layered screen and tells by the width of each group's texture which
// file it came from. A counting pack lookup, put into the world data in place of the normal one,
// records which names are asked for and in what order; its log outlives a single test, so it is
// cleared right before each measured call. The naming rule and LocalizeTextures are also called
// directly, without a model file. The remaining tests cover the two meshes made by Load and
// returned by Unload, and the .obj, .col and .ani files that form a model set.
constexpr INT kFrench = 1;
constexpr INT kJapanese = 5;

// The names the pack lookup is asked for, narrowed.
std::vector<std::string>& Asked() {
  // Made on the first call and kept until the program ends, so names from earlier loads stay in it
  // until a test clears it.
  static std::vector<std::string> asked;
  return asked;
}

// Records the name and passes the question on to the real lookup, so loading behaves as it would
// without the log.
HRESULT CountingLookup(const WCHAR* name, PackHandle* pack) {
  std::string narrow;
  for (const WCHAR* c = name; *c; ++c) narrow += char(*c);
  Asked().push_back(narrow);
  return PackFindEntry(name, pack);
}

// Leaves the pack handle unset, so it suits tests that only ask whether a name exists and open
// nothing.
HRESULT EverythingExists(const WCHAR*, PackHandle*) { return RESULT_OK; }

// Compares endings, so a folder in front of the name does not matter. The size is tested first
// because the subtraction would wrap for a name shorter than the ending.
int AskedEnding(const std::string& end) {
  int n = 0;
  for (const std::string& a : Asked())
    if (a.size() >= end.size() && a.compare(a.size() - end.size(), end.size(), end) == 0) ++n;
  return n;
}

// Groups 0 and 1 show door.png, 2 wall.png, 3 a name without a dot.
constexpr const char* kTextured =
    "layer a 0 0 1 1 texture door.png list\nlayer b 0 0 1 1 texture door.png list\n"
    "layer c 0 0 1 1 texture wall.png list\nlayer d 0 0 1 1 texture sign list\n";

// Textures of distinct widths: the test renderer makes a texture as wide as its file's bytes.
std::vector<PackEntry> TexturedPack() {
  // Widths 3, 5, 2 and 4 each stand for one file: a door 5 wide is the Japanese variant, a door 3
  // wide the original. The wall has no variant.
  return {{"scene.obj.3dx", MeshBytesOf(kTextured)},
          {"door.png", Bytes(3, 1)},
          {"door.jp.png", Bytes(5, 1)},
          {"wall.png", Bytes(2, 1)},
          {"sign", Bytes(4, 1)}};
}

// Returns 0 for a group without a texture, which no file in the pack can be mistaken for.
WORD TextureWidth(C3DObject* mesh, UINT group) {
  C3DTexture* t = mesh->GetTexture(group, 0);
  return t ? t->GetWidth() : 0;
}

}  // namespace

TEST(ModelLoad, LocalizedNamesPutTheLanguageCodeBeforeTheLastDot) {
  struct Case {
    const WCHAR* name;
    INT language;
    // Counts the terminating null: "door.fr.png" has 11 characters, so 12 is enough and 11 is
    // refused.
    size_t capacity;
    const WCHAR* out;  // null: refused
  };
  // Languages 0 to 11 have a code, and -1 and 12 lie just outside. In "pics/a.b.tga" only the last
  // dot counts, giving "pics/a.b.en.tga".
  const Case cases[] = {
      {u"door.png", kFrench, 260, u"door.fr.png"},
      {u"door.png", kJapanese, 260, u"door.jp.png"},
      {u"pics/a.b.tga", 0, 260, u"pics/a.b.en.tga"},
      {u".png", 11, 260, u".sv.png"},
      {u"door", 0, 260, nullptr},
      {u"door.png", 12, 260, nullptr},
      {u"door.png", -1, 260, nullptr},
      {u"door.png", kFrench, 12, u"door.fr.png"},
      {u"door.png", kFrench, 11, nullptr},
  };
  for (const Case& c : cases) {
    // The buffer has 260 places in each case; the smaller capacities are only what the function is
    // told.
    WCHAR out[260] = u"untouched";
    HRESULT r = CScreenBase::MakeLocalizedFileName(c.name, c.language, out, c.capacity);
    SCOPED_TRACE(std::to_string(c.language));
    if (!c.out) {
      EXPECT_EQ(r, RESULT_FAIL);
      continue;
    }
    ASSERT_EQ(r, RESULT_OK);
    EXPECT_EQ(std::u16string(out), std::u16string(c.out));
  }
}

TEST(ModelLoad, TexturesOfTheSceneMeshTakeTheirLanguageVariantWhenThePackHasOne) {
  GameWorldOptions o;
  o.pack = TexturedPack();
  GameTestWorld w(o);
  ASSERT_EQ(w.loadResult, RESULT_OK);
  w.world->GetStringsManager()->SetLanguage(kJapanese);
  w.data->packLookup = CountingLookup;
  TestLayeredScreen screen(w.data, 0);
  ASSERT_EQ(screen.Load(), RESULT_OK);
  // Cleared after Load, so that only the lookups of the model and its textures are counted.
  Asked().clear();
  ASSERT_EQ(screen.LoadObjectFile(screen.GetSceneObject(), u"scene.obj.3dx"), RESULT_OK);
  C3DObject* scene = screen.GetSceneObject();
  EXPECT_EQ(TextureWidth(scene, 0), 5) << "door.jp.png";
  EXPECT_EQ(TextureWidth(scene, 1), 5);
  EXPECT_EQ(TextureWidth(scene, 2), 2) << "no wall.jp.png: wall.png";
  EXPECT_EQ(TextureWidth(scene, 3), 4) << "a name without a dot is not localised";
  // Groups 0 and 1 are neighbours with the same name and share one test; loading then asks for the
  // variant once per group, 1 + 2 = 3.
  EXPECT_EQ(AskedEnding("door.jp.png"), 3) << "one existence test for the two doors, then each group's texture";
  EXPECT_EQ(AskedEnding("wall.jp.png"), 1);

  // The localisation alone asks once for each run of one name.
  C3DObjectRaw raw(w.data);
  ASSERT_EQ(raw.AddGroups(4, PRIMITIVE_TRIANGLE_LIST, 0, 0, 0, 0, nullptr), RESULT_OK);
  for (UINT g = 0; g < 4; ++g) raw.SetGroupTexture(g, g == 2 ? "wall.png" : "door.png", 1, 82);
  Asked().clear();
  screen.LocalizeTextures(&raw);
  // The names run door, door, wall, door. Only the name just before is remembered, so the last
  // door is asked for again after the wall.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"door.jp.png", "wall.jp.png", "door.jp.png"}));
  EXPECT_STREQ(raw.GetData()->textureNames[3], "door.jp.png");
  EXPECT_STREQ(raw.GetData()->textureNames[2], "wall.png");
  raw.Release();

  // The collision mesh's options neither localise nor load textures.
  Asked().clear();
  // The same file as for the scene mesh, so the different outcome comes from the options of the
  // mesh and not from the model.
  ASSERT_EQ(screen.LoadObjectFile(screen.GetCollisionObject(), u"scene.obj.3dx"), RESULT_OK);
  EXPECT_EQ(Asked(), std::vector<std::string>{"scene.obj.3dx"});
  EXPECT_EQ(screen.GetCollisionObject()->GetTexture(0, 0), nullptr);
  screen.Unload();
}

TEST(ModelLoad, AVariantTooLongForTheNameFieldKeepsTheOriginal) {
  GameTestWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // With each variant reported as present, length is the only reason left to keep an original
  // name.
  w.data->packLookup = EverythingExists;
  TestLayeredScreen screen(w.data, 0);
  C3DObjectRaw raw(w.data);
  ASSERT_EQ(raw.AddGroups(2, PRIMITIVE_TRIANGLE_LIST, 0, 0, 0, 0, nullptr), RESULT_OK);
  // With the terminating null, the first variant needs 259 places and the second 261; the name
  // field has room for the first but not the second.
  const std::string fits = std::string(251, 'a') + ".png";   // 255 bytes, 258 localised
  const std::string longer = std::string(253, 'b') + ".png"; // 257 bytes, 260 localised
  raw.SetGroupTexture(0, fits.c_str(), 1, 82);
  raw.SetGroupTexture(1, longer.c_str(), 1, 82);
  screen.LocalizeTextures(&raw);
  EXPECT_EQ(std::string(raw.GetData()->textureNames[0]), std::string(251, 'a') + ".en.png");
  EXPECT_EQ(std::string(raw.GetData()->textureNames[1]), longer);
  raw.Release();
}

TEST(ModelLoad, ModelsAndTexturesFromEverySource) {
  const Bytes model = MeshBytesOf("layer a 0 0 1 1 texture door.png list\n");
  struct Case {
    const char* what;
    // As the cases show, the lowest hex digit picks the source of textures and the next one that
    // of models: 1 is memory, 2 the pack, 4 a file. The upper digits stay the same throughout.
    DWORD sourceKinds;
  };
  const Case cases[] = {
      {"pack, pack", 0x42422},
      {"memory model, pack texture", 0x42412},
      {"file model, file texture", 0x42444},
      {"pack model, memory texture", 0x42421},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorldOptions o;
    o.sourceKinds = c.sourceKinds;
    o.pack = {{"m.3dx", model}, {"door.png", Bytes(3, 1)}};
    GameTestWorld w(o);
    ASSERT_EQ(w.loadResult, RESULT_OK);
    // The static blocks are shared by the whole program, so they are emptied before use and again
    // at the end of each case.
    GameStaticBlocks().clear();
    GameStaticBlocks()[u"m.3dx"] = std::string(model.begin(), model.end());
    GameStaticBlocks()[u"door.png"] = "abc";
    // Memory, pack and disk all hold the same model and a door texture of three bytes, so each
    // case expects a width of 3.
    w.WriteDataFile("m.3dx", model);
    w.WriteDataFile("door.png", Bytes(3, 1));
    TestLayeredScreen screen(w.data, 0);
    ASSERT_EQ(screen.Load(), RESULT_OK);
    EXPECT_EQ(screen.LoadObjectFile(screen.GetSceneObject(), u"m.3dx"), RESULT_OK);
    EXPECT_EQ(TextureWidth(screen.GetSceneObject(), 0), 3);
    EXPECT_EQ(screen.LoadObjectFile(screen.GetSceneObject(), u"missing.3dx"), RESULT_FAIL);
    screen.Unload();
    GameStaticBlocks().clear();
  }
}

TEST(ModelLoad, AMissingTextureFailsTheModelWithItsName) {
  GameWorldOptions o;
  o.pack = {{"m.3dx", MeshBytesOf("layer a 0 0 1 1 texture gone.png list\n")}};
  GameTestWorld w(o);
  ASSERT_EQ(w.loadResult, RESULT_OK);
  TestLayeredScreen screen(w.data, 0);
  ASSERT_EQ(screen.Load(), RESULT_OK);
  // The model itself is in the pack; the load fails because a texture of the scene mesh cannot be
  // found.
  EXPECT_EQ(screen.LoadObjectFile(screen.GetSceneObject(), u"m.3dx"), RESULT_FAIL);
  EXPECT_EQ(std::u16string(w.data->errorText), u"Missing file: gone.png");
  screen.Unload();
}

TEST(ModelLoad, TheScreenMakesItsTwoMeshesAndGivesThemBack) {
  GameTestWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // The world may already hold objects of its own, so the test compares with this count instead of
  // with 0.
  const int before = w.renderer->Live(TEST_OBJECT);
  TestLayeredScreen screen(w.data, 3);
  EXPECT_EQ(screen.GetTypeCode(), kScreenTypeLayered);
  EXPECT_EQ(screen.GetScreenIndex(), 3);
  // The values a screen has before it reads a file; ReadReleaseData replaces them.
  EXPECT_EQ(screen.GetHeaderByte(), 1);
  EXPECT_EQ(screen.GetRefWidth(), 1024.0f) << "the game state's background texture size";
  EXPECT_EQ(screen.GetRefHeight(), 768.0f);
  ASSERT_EQ(screen.Load(), RESULT_OK);
  ASSERT_NE(screen.GetSceneObject(), nullptr);
  EXPECT_EQ(screen.GetSceneObject()->GetKindFlags(), 0x28010u);
  EXPECT_EQ(screen.GetSceneObject()->GetRenderOptions(), 0x20C29u);
  // The two meshes get different render options, and these decide whether LoadObjectFile deals
  // with textures.
  EXPECT_EQ(screen.GetCollisionObject()->GetRenderOptions(), 0x24429u);
  EXPECT_EQ(w.renderer->Live(TEST_OBJECT), before + 2);
  EXPECT_EQ(screen.Unload(), RESULT_OK);
  EXPECT_EQ(screen.GetSceneObject(), nullptr);
  EXPECT_EQ(w.renderer->Live(TEST_OBJECT), before);

  // This world is never loaded and so has no renderer to make the meshes with; Load has to report
  // that as a failure.
  CMurloftWorld unloaded;
  TestLayeredScreen noRenderer(unloaded.GetWorldData(), 0);
  EXPECT_EQ(noRenderer.Load(), RESULT_FAIL);
}

TEST(ModelLoad, TheModelSetOfAScreenNeedsItsAnimationFileInThePack) {
  const std::string stem = "_raw.full.Win32/_level_0";
  GameWorldOptions o;
  // Level 0 has all three files. Level 1 lacks only its .ani.3dx, so that is the one thing that
  // can make its load fail.
  o.pack = {{stem + ".obj.3dx", MeshBytesOf(LayerQuads(2))},
            {stem + ".col.3dx", MeshBytesOf(LayerQuads(2))},
            {stem + ".ani.3dx", AnimationBytesOf(LayerQuads(2))},
            {"_raw.full.Win32/_level_1.obj.3dx", MeshBytesOf(LayerQuads(2))},
            {"_raw.full.Win32/_level_1.col.3dx", MeshBytesOf(LayerQuads(2))}};
  GameTestWorld w(o);
  ASSERT_EQ(w.loadResult, RESULT_OK);
  LoadedScreen s(w.data, DefaultLayers(2));
  ASSERT_EQ(s.screen.LoadReleaseModel(), RESULT_OK);
  EXPECT_EQ(s.screen.IsModelLoaded(), 1);
  EXPECT_EQ(s.screen.GetSceneObject()->GetGroupCount(), 2u);
  EXPECT_EQ(s.screen.GetCollisionObject()->GetGroupCount(), 2u);
  EXPECT_EQ(s.screen.UnloadReleaseModel(), RESULT_OK);
  EXPECT_EQ(s.screen.IsModelLoaded(), 0);

  LoadedScreen other(w.data, DefaultLayers(2));
  // The stem can be changed this late because it is read only when LoadReleaseModel runs.
  other.screen.stem = u"_raw.full.Win32/_level_1";
  EXPECT_EQ(other.screen.LoadReleaseModel(), RESULT_FAIL) << "no .ani.3dx in the pack";
  // The .obj and .col files of this level exist, yet a set that is not complete does not count as
  // loaded.
  EXPECT_EQ(other.screen.IsModelLoaded(), 0);
}
