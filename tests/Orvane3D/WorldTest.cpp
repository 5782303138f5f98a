/*
 * Drives CWorld through its life: construction, module loading, settings, pack files, input
 * messages, resizing and unloading. Scripted modules registered in place of real ones log each
 * step into one shared list, so the tests can compare the exact order and make a chosen step fail.
 * Most results are read from the WorldData block the world owns. Input tests send messages to a
 * world that was never loaded, so no input module takes the keys, and they count mouse captures
 * through replaced window functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "C3DEngine.h"
#include "CEngineModule.h"
#include "CParametersStatic.h"
#include "CWorld.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "TestWorld.h"
#include "win32/Win32.h"
#include "WorldData.h"
#include "win32/Win32File.h"

// The window layer's mouse capture, watched.
namespace {
int g_captures = 0;
int g_releases = 0;
}  // namespace
// Defined here at global scope so the world's calls link to these counters. The null result means
// no window held the capture before.
HWND__* SetCapture(HWND__*) {
  ++g_captures;
  return nullptr;
}
BOOL ReleaseCapture() {
  ++g_releases;
  return TRUE;
}

namespace {

// ---- modules that log their life into one sequence ----

const char* const kKindNames[MODULE_KIND_COUNT] = {"3D", "audio", "input", "network"};

// Shared record and plan for one test. The arrays are indexed by module kind, and the failure
// flags must be set before Load because the modules consult them while being created and loaded.
struct ModuleScript {
  std::vector<std::string> events;
  bool failCreate[MODULE_KIND_COUNT] = {};
  bool failLoad[MODULE_KIND_COUNT] = {};
  void Log(int kind, const char* what) { events.push_back(std::string(kKindNames[kind]) + " " + what); }
};
// Create functions receive just the data block, so the modules find their script through this
// pointer. It is valid from SetUp to TearDown.
ModuleScript* g_script = nullptr;

// Stands for the audio, input and network modules. Logging from the constructor and destructor
// shows when the object itself appears and goes, separately from Load and Unload.
class ScriptedModule : public CEngineModule {
 public:
  explicit ScriptedModule(int kind) : kind_(kind) { g_script->Log(kind_, "create"); }
  ~ScriptedModule() override { g_script->Log(kind_, "destroyed"); }
  HRESULT Load(HWND__*) override {
    g_script->Log(kind_, "Load");
    return g_script->failLoad[kind_] ? RESULT_FAIL : RESULT_OK;
  }
  HRESULT Unload() override {
    g_script->Log(kind_, "Unload");
    return RESULT_OK;
  }

 private:
  int kind_;
};

// The 3D slot needs a full renderer, so this adds logging to TestRenderer and leaves its behaviour
// alone. The load failure is copied into loadResult at construction; setting the flag after
// creation has no effect.
class ScriptedRenderer : public TestRenderer {
 public:
  explicit ScriptedRenderer(WorldData* wd) : TestRenderer(wd) {
    g_script->Log(MODULE_3D, "create");
    if (g_script->failLoad[MODULE_3D]) loadResult = RESULT_FAIL;
  }
  ~ScriptedRenderer() override { g_script->Log(MODULE_3D, "destroyed"); }
  HRESULT Load(HWND__* window) override {
    g_script->Log(MODULE_3D, "Load");
    return TestRenderer::Load(window);
  }
  HRESULT Unload() override {
    g_script->Log(MODULE_3D, "Unload");
    return TestRenderer::Unload();
  }
};

// The kind is a template argument because the create signature has no room for it: each instance
// is a separate function. A scripted creation failure returns null before anything is built, so it
// leaves no event.
template <int Kind>
CBaseObject* CreateScripted(WorldData* wd) {
  if (g_script->failCreate[Kind]) return nullptr;
  if (Kind == MODULE_3D) return new ScriptedRenderer(wd);
  return new ScriptedModule(Kind);
}

const ModuleDescriptor kInputRow = {0, u"IN", u"Test input", 0x10000, 0x4000000};

// Registers all four module kinds on a fresh world, so a test only has to set failure flags, call
// Load and compare the events. The wd pointer is borrowed from the world and must not be used
// after it.
class WorldLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    g_script = &script;
    wd = world.GetWorldData();
    Add(MODULE_3D, &g_RendererDescriptors[2], CreateScripted<MODULE_3D>);
    Add(MODULE_AUDIO, &g_AudioDescriptors[2], CreateScripted<MODULE_AUDIO>);
    Add(MODULE_INPUT, &kInputRow, CreateScripted<MODULE_INPUT>);
    Add(MODULE_NETWORK, &g_NetworkDescriptors[1], CreateScripted<MODULE_NETWORK>);
  }
  void TearDown() override {
    // Unload has to come first: module destructors still log through g_script.
    world.Unload();
    g_script = nullptr;
  }
  // Fills one registration with its descriptor and its create and destroy functions. It returns
  // void because ASSERT_NE needs that; a failed assertion leaves Add but not the test.
  void Add(int kind, const ModuleDescriptor* d, ModuleCreateFunction create) {
    ModuleRegistration* r = RegisterModule(kind, wd);
    ASSERT_NE(r, nullptr);
    r->descriptor = d;
    r->create = create;
    r->destroy = DestroyModuleInstance;
  }
  // Selects the platform, then loads. The selection numbers agree with the rows registered in
  // SetUp: 2 for 3D, 2 for audio, 0 for input and 1 for network. 0xFFFF as real width and height
  // means none was asked for, so the real size comes from the virtual 1024 x 768.
  HRESULT Load() {
    EXPECT_EQ(ValidPlatform(2, 2, 0, 1, wd), RESULT_OK);
    return world.Load(nullptr, 1024, 768, 32, 1, 0, 1, 1, u"Data\\", 0xFFFF, 0xFFFF);
  }
  std::u16string ErrorText() const { return wd->errorText; }

  ModuleScript script;
  CWorld world;
  WorldData* wd = nullptr;
};

// Each module is unloaded and destroyed before the next one is touched, in the order of creation.
const std::vector<std::string> kUnloadAll = {"3D Unload",    "3D destroyed",      "audio Unload",
                                             "audio destroyed", "input Unload",   "input destroyed",
                                             "network Unload",  "network destroyed"};

}  // namespace

TEST(World, ConstructionPreparesTheDataBlock) {
  CWorld world;
  WorldData* wd = world.GetWorldData();
  ASSERT_NE(wd, nullptr);
  EXPECT_EQ(wd->world, &world);
  EXPECT_EQ(wd->version, 0x30000u);
  EXPECT_EQ(wd->namePrefixLength, -1);
  EXPECT_EQ(wd->scaleX, 1.0f);
  EXPECT_EQ(wd->scaleY, 1.0f);
  EXPECT_EQ(wd->scaleZ, 1.0f);
  EXPECT_EQ(wd->systemCursorFullscreen, 1);
  EXPECT_EQ(wd->systemCursorWindowed, 1);
  EXPECT_EQ(wd->renderState, 0);
  EXPECT_EQ(world.Get3DEngine(), nullptr);
  // Updating a world that has no renderer is allowed and does nothing that fails.
  EXPECT_EQ(world.Update(), RESULT_OK);
}

// Creation and loading are two separate passes: all four modules exist before the first one is
// loaded.
TEST_F(WorldLoad, CreatesThenLoadsTheModulesAndUnloadsThemInOrder) {
  ASSERT_EQ(Load(), RESULT_OK);
  EXPECT_EQ(script.events, (std::vector<std::string>{"3D create", "audio create", "input create", "network create",
                                                     "3D Load", "audio Load", "input Load", "network Load"}));
  EXPECT_NE(world.GetAudioEngine(), nullptr);
  EXPECT_NE(world.GetInputEngine(), nullptr);
  EXPECT_NE(world.GetNetworkEngine(), nullptr);
  EXPECT_EQ(wd->renderState, 1);
  EXPECT_NE(wd->math, nullptr);
  EXPECT_NE(wd->timerFactor, nullptr);
  EXPECT_EQ(wd->randomIndex, 624);  // seeded
  EXPECT_EQ(wd->realWidth, 1024);
  EXPECT_EQ(wd->realHeight, 768);
  EXPECT_EQ(ErrorText(), u"");

  // Dropping the load events lets the unload sequence be compared on its own.
  script.events.clear();
  EXPECT_EQ(world.Unload(), RESULT_OK);
  EXPECT_EQ(script.events, kUnloadAll);
  EXPECT_EQ(world.Get3DEngine(), nullptr);
  EXPECT_EQ(wd->math, nullptr);
  EXPECT_EQ(wd->timerFactor, nullptr);
  // A second Unload finds nothing left.
  script.events.clear();
  EXPECT_EQ(world.Unload(), RESULT_OK);
  EXPECT_TRUE(script.events.empty());
}

class WorldLoadWarning : public WorldLoad, public ::testing::WithParamInterface<int> {};

TEST_P(WorldLoadWarning, ADeviceModuleThatFailsToLoadIsAWarning) {
  // Indexed by module kind. The 3D entry stays empty because a renderer that fails to load stops
  // the load and gives no warning.
  const std::u16string warnings[] = {u"", u"No audio device was found", u"No input device was found",
                                     u"No network device was found"};
  int kind = GetParam();
  script.failLoad[kind] = true;
  ASSERT_EQ(Load(), RESULT_OK);
  EXPECT_EQ(ErrorText(), warnings[kind]);
  std::string name = kKindNames[kind];
  // The module that failed is unloaded and destroyed at once; the ones after it still load.
  auto at = std::find(script.events.begin(), script.events.end(), name + " Load");
  ASSERT_NE(at, script.events.end());
  // Two more events must exist before at + 1 and at + 2 may be read.
  ASSERT_LT(at + 2, script.events.end());
  EXPECT_EQ(*(at + 1), name + " Unload");
  EXPECT_EQ(*(at + 2), name + " destroyed");
  // The network module loads last, so when it is the failing one the log ends with its
  // destruction.
  EXPECT_EQ(script.events.back(), kind == MODULE_NETWORK ? "network destroyed" : "network Load");
  // The null in front keeps the indices equal to the module kinds; the loop starts after it. Only
  // the failed kind may have a null pointer.
  CEngineModule* modules[] = {nullptr, world.GetAudioEngine(), world.GetInputEngine(), world.GetNetworkEngine()};
  for (int k = MODULE_AUDIO; k < MODULE_KIND_COUNT; ++k) EXPECT_EQ(modules[k] == nullptr, k == kind) << k;
}

INSTANTIATE_TEST_SUITE_P(EachDeviceModule, WorldLoadWarning,
                         ::testing::Values(int(MODULE_AUDIO), int(MODULE_INPUT), int(MODULE_NETWORK)));

TEST_F(WorldLoad, AnInputModuleOwnsTheKeyboard) {
  ASSERT_EQ(Load(), RESULT_OK);
  ASSERT_NE(world.GetInputEngine(), nullptr);
  // With an input module loaded the world leaves key messages alone, so neither the key state nor
  // the count changes. The mouse move is still handled: MAKELONG(3, 4) carries x in the low word
  // and y in the high word.
  WorldMessage key = {nullptr, WM_KEYDOWN, 'A', 0, {0, 0, 0}};
  WorldMessage move = {nullptr, WM_MOUSEMOVE, 0, MAKELONG(3, 4), {0, 0, 0}};
  world.OnMessage(&key);
  world.OnMessage(&move);
  EXPECT_EQ(wd->keysDown[75], 0);
  EXPECT_EQ(wd->pressedCount, 0);
  EXPECT_EQ(wd->pointerPosition[1], 4.0f);
}

TEST_F(WorldLoad, AModuleThatCannotBeCreatedIsFatal) {
  script.failCreate[MODULE_NETWORK] = true;
  EXPECT_EQ(Load(), RESULT_FAIL);
  // The network module is created last, and its failure ends the creation pass, so no Load was
  // reached.
  EXPECT_EQ(script.events, (std::vector<std::string>{"3D create", "audio create", "input create"}));
  // Unload destroys what exists, never loaded or not.
  script.events.clear();
  EXPECT_EQ(world.Unload(), RESULT_OK);
  EXPECT_EQ(script.events, (std::vector<std::string>{"3D Unload", "3D destroyed", "audio Unload", "audio destroyed",
                                                     "input Unload", "input destroyed"}));
}

TEST_F(WorldLoad, ARendererThatCannotBeCreatedIsOutOfMemory) {
  script.failCreate[MODULE_3D] = true;
  // The renderer is created first, so nothing else exists when its creation fails. The other kinds
  // report RESULT_FAIL in the same situation.
  EXPECT_EQ(Load(), RESULT_OUT_OF_MEMORY);
  EXPECT_EQ(wd->lastResult, RESULT_OUT_OF_MEMORY);
  EXPECT_TRUE(script.events.empty());
}

TEST_F(WorldLoad, ARendererThatFailsToLoadIsFatal) {
  script.failLoad[MODULE_3D] = true;
  EXPECT_EQ(Load(), RESULT_FAIL);
  // A failed renderer is not unloaded on the spot and no other module is loaded. TearDown's Unload
  // removes all four.
  EXPECT_EQ(script.events.back(), "3D Load");
}

TEST(World, NoRendererSelectedIsReported) {
  CWorld world;
  WorldData* wd = world.GetWorldData();
  // Nothing was registered or selected. The code is both returned and kept in lastResult, with a
  // message, and Unload still succeeds on such a world.
  EXPECT_EQ(world.Load(nullptr, 800, 600, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), HRESULT(0x80000006));
  EXPECT_EQ(std::u16string(wd->errorText), u"The main module is not correctly registered");
  EXPECT_EQ(wd->lastResult, HRESULT(0x80000006));
  EXPECT_EQ(world.Unload(), RESULT_OK);
}

TEST(World, RendererStartsWithTheFogPointSpritesLightsAndView) {
  TestWorld t;
  ASSERT_EQ(t.loadResult, RESULT_OK);
  // The order is part of the check: fog, point sprites and both lights are set up before the view
  // is applied, and the viewport comes last.
  EXPECT_EQ(t.renderer->Calls(),
            (std::vector<std::string>{"Load", "FogingInit", "PointSpriteInit", "LightInit 0", "LightInit 1",
                                      "ApplyView", "SetViewport 0 0 1024 768"}));
}

TEST(World, FailingRendererSetUpFailsTheLoad) {
  struct FogFails : TestRenderer {
    using TestRenderer::TestRenderer;
    HRESULT FogingInit() override { return RESULT_FAIL; }
  };
  CWorld world;
  WorldData* wd = world.GetWorldData();
  ModuleRegistration* r = RegisterModule(MODULE_3D, wd);
  r->descriptor = &g_RendererDescriptors[2];
  // The return type is spelled out so the lambda yields a CBaseObject pointer like the other
  // create functions. It captures nothing, as it gets the data block as its argument.
  r->create = [](WorldData* d) -> CBaseObject* { return new FogFails(d); };
  r->destroy = DestroyModuleInstance;
  ASSERT_EQ(ValidPlatform(2, 0, 0, 0, wd), RESULT_OK);
  EXPECT_EQ(world.Load(nullptr, 800, 600, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), RESULT_FAIL);
  // The renderer remains after the failed load, so it is released explicitly.
  world.Unload();
}

TEST(World, RealSizeIsScaledAndTheViewportFollows) {
  struct Case {
    WORD realWidth, realHeight, expectedWidth, expectedHeight;
  };
  // The scales are 1.5 and 1.25. Without a requested size the virtual one is scaled: 1024 * 1.5 =
  // 1536 and 768 * 1.25 = 960. A requested 800 x 600 becomes 1200 x 750.
  for (const Case& c : {Case{0xFFFF, 0xFFFF, 1536, 960}, Case{800, 600, 1200, 750}}) {
    CWorld world;
    WorldData* wd = world.GetWorldData();
    // Set before Load, which reads the scales to work out the real size and the viewport.
    wd->scaleX = 1.5f;
    wd->scaleY = 1.25f;
    TestRenderer::Register(wd);
    ASSERT_EQ(ValidPlatform(2, 0, 0, 0, wd), RESULT_OK);
    ASSERT_EQ(world.Load(nullptr, 1024, 768, 16, 0, 1, 0, 1, u"", c.realWidth, c.realHeight), RESULT_OK);
    EXPECT_EQ(wd->realWidth, c.expectedWidth);
    EXPECT_EQ(wd->realHeight, c.expectedHeight);
    EXPECT_EQ(wd->colorDepth, 16);
    EXPECT_EQ(wd->resizable, 1);
    auto* renderer = static_cast<TestRenderer*>(world.Get3DEngine());
    // The viewport is the virtual size scaled, whatever real size was asked.
    EXPECT_EQ(renderer->Calls().back(), "SetViewport 0 0 1536 960");
    world.Unload();
  }
}

// ---- settings ----

namespace {

// Holds settings text together with its reader. The reader is built from the buffer of text_, and
// members are initialised in declaration order, so text_ has to stay declared first. Worlds keep
// the pointer from get, so a Settings object must outlive the world that uses it.
struct Settings {
  explicit Settings(const std::string& text) : text_(text), reader_(text_.data(), text_.size()) {}
  CParameters* get() { return &reader_; }
  std::string text_;
  CParametersStatic reader_;
};

}  // namespace

TEST(WorldSettings, DefaultsWhenTheSettingsSayNothing) {
  // The one group present holds none of the values checked below, so each of them must come from a
  // default.
  Settings settings("[WORLD]\nWIDTH = 640\n");
  TestWorld t(settings.get());
  ASSERT_EQ(t.loadResult, RESULT_OK);
  WorldData* wd = t.data;
  EXPECT_EQ(wd->fog.enabledInUse, 1);
  EXPECT_EQ(wd->fog.enabledConfigured, 1);
  EXPECT_EQ(wd->fog.start, 1000.0f);
  EXPECT_EQ(wd->fog.end, 2000.0f);
  EXPECT_EQ(wd->fog.density, 1.0f);
  EXPECT_EQ(wd->fog.color, 0xFFD4DDEEu);
  EXPECT_EQ(wd->nearDistance, 1.0f);
  EXPECT_EQ(wd->farDistance, 20000.0f);
  EXPECT_EQ(wd->screenNearDistance, -1000.0f);
  EXPECT_EQ(wd->screenFarDistance, 1000.0f);
  EXPECT_EQ(wd->fieldOfView, 45.0f);
  EXPECT_EQ(wd->lights[0].type, 1);
  EXPECT_EQ(wd->lights[0].position[0], -5000.0f);
  EXPECT_EQ(wd->lights[0].position[2], -2000.0f);
  EXPECT_EQ(wd->lights[0].specular, 0.6f);
  EXPECT_EQ(wd->lights[0].materialSpecular, 12.0f);
  EXPECT_EQ(wd->lights[1].position[1], 8000.0f);
  EXPECT_EQ(wd->lights[1].materialSpecular, 1.0f);
  EXPECT_EQ(wd->clearColor, 0x00969696u);
  EXPECT_EQ(wd->ambientColor, 0x007F7F7Fu);
  EXPECT_EQ(wd->wireframeColor, 0x00009600u);
  EXPECT_EQ(wd->textColor, 0x0000FFFFu);
  EXPECT_EQ(wd->wireframe, 0);
  EXPECT_EQ(wd->text, 0);
  EXPECT_EQ(wd->gammaInitial, 128);
  EXPECT_EQ(wd->pointSpriteMaxSize, 100.0f);
  EXPECT_EQ(wd->pointSpriteAttenuation[2], 0.00001f);
  // Four flags in one check: the sum is 4 when each of them is 1.
  EXPECT_EQ(wd->lightingInUse + wd->lightingConfigured + wd->specularInUse + wd->alphaInUse, 4);
  EXPECT_EQ(wd->stencilShadowInUse, 1);
  EXPECT_EQ(wd->depthTestInUse, 1);
  EXPECT_EQ(wd->depthTestConfigured, 1);
  // The renderers' fog fields are set after the copy was taken.
  EXPECT_EQ(wd->fog.tableFog, 1);
  EXPECT_EQ(wd->fog.fogMode, 0u);
  EXPECT_EQ(wd->fog.thirdFlag, 1);
  EXPECT_EQ(wd->savedFog.tableFog, 0);
  EXPECT_EQ(wd->savedFog.color, wd->fog.color);
  EXPECT_EQ(wd->savedLights[1].position[0], wd->lights[1].position[0]);
}

// Gives each group some keys and leaves others out, so values that are read and defaults that
// remain are checked side by side.
TEST(WorldSettings, ReadsEveryGroupAndLetsColourKeysSpill) {
  Settings settings(
      "[FOG]\nFOG_ENABLE = 0\nFOG_START = 10.5\nFOG_COLOR_A = 1\nFOG_COLOR_R = 2\nFOG_COLOR_G = 3\nFOG_COLOR_B = 4\n"
      "[CAMERA]\nVIEW_DEG_FIELD = 60\nVIEW_FAR_DISTANCE = 500\n"
      "[LIGHT]\nLIGHT_2_ENABLE = 0\nLIGHT_2_TYPE = 3\nLIGHT_1_POS_Y = 12.25\n"
      "COLOR_CLEAR_A = 0\nCOLOR_CLEAR_R = 256\nCOLOR_CLEAR_G = 0\nCOLOR_CLEAR_B = 300\n"
      "SPECULAR_ENABLE = 0\n"
      "[WIREFRAME]\nRENDER_WIREFRAME_ENABLE = 1\n"
      "[TEXT]\nTEXT_ENABLE = 1\nCOLOR_TEXT_A = 255\n"
      "[GAMMA_CORRECTION]\nGAMMA_CORRECTION_ENABLE = 1\nGAMMA_CORRECT_RED = -4\n"
      "[POINT_SPRITE]\nMIN_SIZE = 2\nMAX_SIZE = 10\n"
      "[STENCIL_SHADOW]\nSTENCIL_SHADOW = 0\n");
  TestWorld t(settings.get());
  ASSERT_EQ(t.loadResult, RESULT_OK);
  WorldData* wd = t.data;
  EXPECT_EQ(wd->fog.enabledInUse, 0);
  EXPECT_EQ(wd->fog.start, 10.5f);
  // The four keys are packed as alpha, red, green, blue from the top byte down: 1, 2, 3, 4 gives
  // 0x01020304.
  EXPECT_EQ(wd->fog.color, 0x01020304u);
  EXPECT_EQ(wd->fieldOfView, 60.0f);
  EXPECT_EQ(wd->farDistance, 500.0f);
  // Keys count lights from 1 and the array from 0, so LIGHT_2 fills lights[1].
  EXPECT_EQ(wd->lights[1].enabledInUse, 0);
  EXPECT_EQ(wd->lights[1].type, 3);
  EXPECT_EQ(wd->lights[0].position[1], 12.25f);
  // 256 << 16 reaches the alpha byte and 300 the green one.
  EXPECT_EQ(wd->clearColor, (256u << 16) | 300u);
  EXPECT_EQ(wd->clearColor, 0x0100012Cu);
  EXPECT_EQ(wd->specularInUse, 0);
  EXPECT_EQ(wd->specularConfigured, 0);
  EXPECT_EQ(wd->wireframe, 1);
  EXPECT_EQ(wd->text, 1);
  // Only alpha was given. It replaces the top byte of the default 0x0000FFFF and the other three
  // bytes remain.
  EXPECT_EQ(wd->textColor, 0xFF00FFFFu);
  EXPECT_EQ(wd->gammaRed, -4);
  EXPECT_EQ(wd->pointSpriteMinSize, 2.0f);
  EXPECT_EQ(wd->stencilShadowInUse, 0);
  EXPECT_EQ(wd->depthTestInUse, 1);
  // Enabling gamma correction makes the load pass it to the renderer, exactly once.
  EXPECT_EQ(t.renderer->CountCalls("ApplyGamma"), 1);
}

// ---- SetParameters ----

namespace {

// Finds nothing. The tests need it because SetParameters opens a pack only when it is given a
// lookup, and its address shows that the pointer was stored.
HRESULT NoLookup(const WCHAR*, PackHandle*) { return RESULT_FAIL; }

}  // namespace

TEST(WorldParameters, AMissingPackIsReported) {
  CWorld world;
  WorldData* wd = world.GetWorldData();
  const WCHAR* path = u"/nonexistent-folder/Murloft_full_Win32.pak";
  EXPECT_EQ(world.SetParameters(nullptr, nullptr, nullptr, path, 0, NoLookup, u"/tmp/x.log"), HRESULT(0x8400000B));
  EXPECT_EQ(std::u16string(wd->errorText), u"Missing file: /nonexistent-folder/Murloft_full_Win32.pak");
  EXPECT_EQ(wd->lastResult, HRESULT(0x8400000B));
  // The log path and the lookup are stored even though the call fails.
  EXPECT_EQ(std::u16string(wd->logPath), u"/tmp/x.log");
  EXPECT_EQ(wd->packLookup, &NoLookup);
  // Without a lookup no pack is opened at all.
  EXPECT_EQ(world.SetParameters(nullptr, nullptr, nullptr, path, 0, nullptr, nullptr), HRESULT(0x8400000B));
}

TEST(WorldParameters, KeepsTheReadersAndOpensThePackUntilUnload) {
  std::string file = (std::filesystem::temp_directory_path() / "world_test_pack.pak").string();
  {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Four bytes are enough: the directory offset of 16 used below lies past the end of the file
    // and is still accepted and stored.
    std::fputs("pack", f);
    std::fclose(f);
  }
  std::u16string path = Utf8ToWide(file.c_str());
  // Declared before the world, so they are destroyed after it; the world keeps bare pointers to
  // both readers.
  Settings engine("[A]\n"), game("[B]\n");
  CWorld world;
  WorldData* wd = world.GetWorldData();
  ASSERT_EQ(world.SetParameters(engine.get(), game.get(), nullptr, path.c_str(), 16, NoLookup, nullptr), RESULT_OK);
  EXPECT_EQ(wd->engineSettings, engine.get());
  EXPECT_EQ(wd->gameSettings, game.get());
  ASSERT_NE(wd->mainPack.file, nullptr);
  EXPECT_EQ(wd->mainPack.directoryOffset, 16u);
  EXPECT_EQ(std::u16string(wd->mainPack.path), path);
  // The same path again keeps the open file.
  FILE* open = wd->mainPack.file;
  EXPECT_EQ(world.SetParameters(engine.get(), game.get(), nullptr, path.c_str(), 0, NoLookup, nullptr), RESULT_OK);
  EXPECT_EQ(wd->mainPack.file, open);
  EXPECT_EQ(world.Unload(), RESULT_OK);
  // Unload closes the pack, and the file is deleted only afterwards because Windows normally
  // refuses to delete an open file.
  EXPECT_EQ(wd->mainPack.file, nullptr);
  std::filesystem::remove(file);
}

TEST(WorldParameters, APackOpenedAnewIsIndexedAnew) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string first = (folder / "world_test_first.pak").string();
  const std::string second = (folder / "world_test_second.pak").string();
  for (const std::string& file : {first, second}) {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("pack", f);
    std::fclose(f);
  }
  Settings engine("[A]\n"), game("[B]\n");
  CWorld world;
  WorldData* wd = world.GetWorldData();
  std::u16string path = Utf8ToWide(first.c_str());
  ASSERT_EQ(world.SetParameters(engine.get(), game.get(), nullptr, path.c_str(), 0, NoLookup, nullptr), RESULT_OK);
  // The lookup keeps the index of the directory it read under this key.
  wd->mainPack.indexKey = 5;
  ASSERT_EQ(world.SetParameters(engine.get(), game.get(), nullptr, path.c_str(), 0, NoLookup, nullptr), RESULT_OK);
  EXPECT_EQ(wd->mainPack.indexKey, 5u) << "the same file stays open with its index";
  path = Utf8ToWide(second.c_str());
  ASSERT_EQ(world.SetParameters(engine.get(), game.get(), nullptr, path.c_str(), 0, NoLookup, nullptr), RESULT_OK);
  // Opening a different path resets the key to 0, which makes the lookup read the directory of the
  // new file.
  EXPECT_EQ(wd->mainPack.indexKey, 0u) << "another file is not answered from the old one's index";
  EXPECT_EQ(world.Unload(), RESULT_OK);
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

// ---- input ----

namespace {

// Feeds window messages to a world without loaded modules. The capture counters are globals shared
// by all tests, so SetUp clears them.
class WorldInput : public ::testing::Test {
 protected:
  void SetUp() override {
    g_captures = g_releases = 0;
    wd = world.GetWorldData();
  }
  // The window handle is made up; the replaced SetCapture ignores it. The result says nothing
  // about whether a message was used: handled keys and unknown messages both give RESULT_FAIL.
  HRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    WorldMessage m = {reinterpret_cast<HWND__*>(0x1234), message, wParam, lParam, {0, 0, 0}};
    return world.OnMessage(&m);
  }
  CWorld world;
  WorldData* wd = nullptr;
};

}  // namespace

TEST_F(WorldInput, KeyTableMapsVirtualKeysToIndices) {
  struct Case {
    WPARAM key;
    BYTE index;
  };
  // Runs of keys map to runs of indices: F1 to F12 give 2 to 13, digits 45 to 54, number pad
  // digits 55 to 64 and letters 75 to 100. Index 0 means no mapping; the last entries show that
  // codes above 0xFF get it too instead of reading past the table.
  const Case cases[] = {
      {VK_ESCAPE, 1}, {VK_F1, 2},      {VK_F12, 13},   {VK_TAB, 14},       {VK_CAPITAL, 15}, {VK_SHIFT, 16},
      {VK_CONTROL, 17}, {VK_LWIN, 18}, {VK_SPACE, 20}, {VK_RWIN, 22},     {VK_APPS, 23},    {VK_RETURN, 26},
      {VK_BACK, 27},  {VK_INSERT, 28}, {VK_DELETE, 29}, {VK_HOME, 30},    {VK_END, 31},     {VK_PRIOR, 32},
      {VK_NEXT, 33},  {VK_UP, 34},     {VK_RIGHT, 35}, {VK_DOWN, 36},     {VK_LEFT, 37},    {VK_NUMLOCK, 38},
      {VK_DIVIDE, 39}, {VK_MULTIPLY, 40}, {VK_SUBTRACT, 41}, {VK_ADD, 42}, {VK_DECIMAL, 44}, {'0', 45},
      {'9', 54},      {VK_NUMPAD0, 55}, {0x69, 64},     {VK_OEM_102, 66},  {VK_OEM_6, 67},   {VK_OEM_1, 68},
      {VK_OEM_3, 69}, {VK_OEM_5, 70},  {VK_OEM_COMMA, 71}, {VK_OEM_PERIOD, 72}, {VK_OEM_2, 73}, {VK_OEM_8, 74},
      {'A', 75},      {'Z', 100},      {0x13, 0},      {0xFF, 0},         {0x100 + 'A', 0}, {WPARAM(-1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WorldKeyIndex(c.key), c.index) << "key " << c.key;
}

TEST_F(WorldInput, KeyEdgesOverAFrame) {
  EXPECT_EQ(Send(WM_KEYDOWN, 'A'), RESULT_FAIL);
  EXPECT_EQ(Send(WM_KEYDOWN, 'A'), RESULT_FAIL);  // auto-repeat counts again
  EXPECT_EQ(wd->keysDown[75], 1);
  // The edge is a flag and stays 1, while pressedCount counts messages and reaches 2.
  EXPECT_EQ(wd->keysPressed[75], 1);
  EXPECT_EQ(wd->pressedCount, 2);
  EXPECT_EQ(Send(WM_KEYUP, 'A'), RESULT_FAIL);
  EXPECT_EQ(wd->keysDown[75], 0);
  EXPECT_EQ(wd->keysReleased[75], 1);
  EXPECT_EQ(wd->releasedCount, 1);

  // Held when the focus came: seen only going up.
  Send(WM_KEYUP, VK_SHIFT);
  // The key was not marked as down, so there is no release edge, but the message is still counted.
  EXPECT_EQ(wd->keysReleased[16], 0);
  EXPECT_EQ(wd->releasedCount, 2);

  // Only the low 16 bits are kept: 0x10041 becomes 0x0041.
  Send(WM_CHAR, 0x10041);
  EXPECT_EQ(wd->lastCharacter, 0x0041);

  // A code beyond the table lands on index 0 and nowhere else.
  Send(WM_KEYDOWN, 0x1000 + 'A');
  EXPECT_EQ(wd->keysDown[0], 1);
  EXPECT_EQ(wd->keysDown[75], 0);

  Send(WM_KEYDOWN, 'B');
  // Ends a frame: edges, counts and the last character are cleared, while the held state must
  // survive or keys would seem to be let go.
  world.ClearFrameInput();
  EXPECT_EQ(wd->keysDown[76], 1);  // still held
  EXPECT_EQ(wd->keysPressed[76], 0);
  EXPECT_EQ(wd->keysReleased[75], 0);
  EXPECT_EQ(wd->pressedCount, 0);
  EXPECT_EQ(wd->releasedCount, 0);
  EXPECT_EQ(wd->lastCharacter, 0);
}

TEST_F(WorldInput, PointerFollowsMovesAndLeftPressesOnly) {
  Send(WM_MOUSEMOVE, 0, MAKELONG(100, 200));
  EXPECT_EQ(wd->pointerPosition[0], 100.0f);
  EXPECT_EQ(wd->pointerPosition[1], 200.0f);

  // Middle and right presses set their own flags, at indices 1 and 2, but leave both stored
  // positions alone.
  Send(WM_RBUTTONDOWN, 0, MAKELONG(5, 6));
  Send(WM_MBUTTONDOWN, 0, MAKELONG(7, 8));
  EXPECT_EQ(wd->pointerPosition[0], 100.0f);
  EXPECT_EQ(wd->pressPosition[0], 0.0f);
  EXPECT_EQ(wd->buttonsDown[1], 1);
  EXPECT_EQ(wd->buttonsDown[2], 1);
  EXPECT_EQ(wd->buttonsPressed[1], 1);
  EXPECT_EQ(wd->buttonsPressed[2], 1);

  Send(WM_LBUTTONDOWN, 0, MAKELONG(30, 40));
  EXPECT_EQ(wd->pointerPosition[0], 30.0f);
  EXPECT_EQ(wd->pressPosition[0], 30.0f);
  EXPECT_EQ(wd->pressPosition[1], 40.0f);
  EXPECT_EQ(wd->buttonsDown[0], 1);
  EXPECT_EQ(wd->buttonsPressed[0], 1);
  // Each press captures the mouse, including those made while another button is held.
  EXPECT_EQ(g_captures, 3);

  // A captured mouse outside the window reports negative coordinates as large unsigned ones.
  Send(WM_MOUSEMOVE, 0, MAKELONG(-5, -10));
  // The coordinate is read as an unsigned 16-bit word: -5 becomes 65536 - 5 = 65531 and -10
  // becomes 65526.
  EXPECT_EQ(wd->pointerPosition[0], 65531.0f);
  EXPECT_EQ(wd->pointerPosition[1], 65526.0f);
  EXPECT_EQ(wd->pressPosition[0], 30.0f);
}

TEST_F(WorldInput, CaptureIsReleasedWithTheLastButton) {
  Send(WM_LBUTTONDOWN);
  Send(WM_RBUTTONDOWN);
  Send(WM_LBUTTONUP);
  EXPECT_EQ(g_releases, 0);  // the right button still holds it
  EXPECT_EQ(wd->buttonsReleased[0], 1);
  EXPECT_EQ(wd->buttonsDown[0], 0);
  Send(WM_RBUTTONUP);
  EXPECT_EQ(g_releases, 1);
  EXPECT_EQ(wd->buttonsReleased[2], 1);

  world.ClearFrameInput();
  // Released without having been pressed: no edge.
  Send(WM_MBUTTONUP);
  EXPECT_EQ(wd->buttonsReleased[1], 0);
  // The capture is released whenever a button goes up and none remains down, even if that button
  // was never seen going down.
  EXPECT_EQ(g_releases, 2);
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(wd->buttonsPressed[b], 0);
    EXPECT_EQ(wd->buttonsDown[b], 0);
  }
  EXPECT_EQ(Send(0x9999), RESULT_FAIL);
}

// ---- Resize ----

TEST(WorldResize, ScalesTheRealSizeAndAppliesTheViewport) {
  TestWorld t(nullptr, 800, 600);
  ASSERT_EQ(t.loadResult, RESULT_OK);
  t.renderer->ClearCalls();
  // Scales are the new size over the virtual size: 1200 / 800 and 900 / 600 are both 1.5. With
  // false as the last argument the values are stored but the renderer is not called.
  EXPECT_EQ(t.world->Resize(1200, 900, false), RESULT_OK);
  EXPECT_EQ(t.data->scaleX, 1.5f);
  EXPECT_EQ(t.data->scaleY, 1.5f);
  EXPECT_EQ(t.data->realWidth, 1200);
  EXPECT_TRUE(t.renderer->Calls().empty());
  EXPECT_EQ(t.world->Resize(400, 450, true), RESULT_OK);
  // 400 / 800 = 0.5 and 450 / 600 = 0.75: the scale is measured from the virtual size again, not
  // from the previous real size.
  EXPECT_EQ(t.data->scaleX, 0.5f);
  EXPECT_EQ(t.data->scaleY, 0.75f);
  EXPECT_EQ(t.renderer->Calls(), (std::vector<std::string>{"SetViewport 0 0 400 450"}));
  EXPECT_EQ(t.data->renderState, 1);
}

// A zero virtual size would be a zero divisor and a zero real size would give a zero scale, so
// either one leaves the scales and renderState untouched. Without a Load, the first usable resize
// moves renderState from 0 to 2, whereas a loaded world stays at 1.
TEST(WorldResize, ZeroSizesAreIgnoredAndTheFirstResizeAllowsDrawing) {
  CWorld world;
  WorldData* wd = world.GetWorldData();
  EXPECT_EQ(world.Resize(640, 480, true), RESULT_OK);  // no virtual size yet
  EXPECT_EQ(wd->scaleX, 1.0f);
  EXPECT_EQ(wd->renderState, 0);
  wd->virtualWidth = 800;
  wd->virtualHeight = 600;
  EXPECT_EQ(world.Resize(0, 480, true), RESULT_OK);
  EXPECT_EQ(wd->scaleX, 1.0f);
  EXPECT_EQ(wd->renderState, 0);
  EXPECT_EQ(world.Resize(400, 300, true), RESULT_OK);
  EXPECT_EQ(wd->scaleX, 0.5f);
  EXPECT_EQ(wd->scaleZ, 1.0f);
  EXPECT_EQ(wd->renderState, 2);
}
