// The Direct3D 8 renderer on the recording back end: device creation and its fall-backs, the
// presentation parameters of each mode, every state operation, the frame and the lost device.
#include <cfloat>
#include <cmath>

#include "C3DObjectIndexMemory.h"
#include "C3DObjectMemory.h"
#include "C3DViewDX81.h"
#include "DX81RendererState.h"
#include "DX81TestWorld.h"

namespace {

// Drives the engine against a recorded Direct3D 8 device and checks which calls it makes, with
// what arguments, and what it stores. A test queues failing results by call name, gets a world
// from the fixture's Load, runs engine methods, then reads the recorded calls back. Results queued
// for creation must be in place before Load, since Load creates the device, and they are used up
// one per call, after which the call succeeds. Tests that look at a later step empty the recording
// first, so their counts cover that step alone. kFail is the plain failure the engine answers when
// it refuses a request, distinct from its named RESULT_ codes.
const HRESULT kFail = HRESULT(0x80000001);

// A mesh in host memory that counts the display-change calls the renderer fans out to it.
class ProbeObject : public C3DObjectMemory {
 public:
  explicit ProbeObject(WorldData* worldData) : C3DObjectMemory(worldData, kObjectVertexScreen) {}
  HRESULT OnResetDevice(DWORD flag) override {
    resets.push_back(flag);
    return RESULT_OK;
  }
  HRESULT OnLostDevice(DWORD flag) override {
    losses.push_back(flag);
    return RESULT_OK;
  }
  // The flags are kept in order of arrival, so comparing with a whole vector such as {1} catches a
  // wrong flag, a missing call and a doubled call in one check.
  std::vector<DWORD> resets, losses;
};

// The index counterpart of the mesh probe. It ignores the flag and only counts, so a test can tell
// that index objects are notified once, while the mesh probe checks the flag's value.
class ProbeIndex : public C3DObjectIndexMemory {
 public:
  explicit ProbeIndex(WorldData* worldData) : C3DObjectIndexMemory(worldData) {}
  HRESULT OnResetDevice(DWORD) override {
    ++resets;
    return RESULT_OK;
  }
  HRESULT OnLostDevice(DWORD) override {
    ++losses;
    return RESULT_OK;
  }
  int resets = 0, losses = 0;
};

// Adds nothing to the shared fixture, but gives these tests a suite name of their own.
class EngineRecordingTest : public DX81RecordingTest {};

TEST_F(EngineRecordingTest, LoadCreatesTheHardwareDeviceAndPublishesItsRecord) {
  // Mode and caps are set before Load because the engine copies them into the world while it
  // creates the device. Width and height differ in both pairs, so a swapped assignment would show.
  rec().adapterMode = D3DDISPLAYMODE{1600, 900, 60, D3DFMT_X8R8G8B8};
  rec().caps.MaxTextureWidth = 2048;
  rec().caps.MaxTextureHeight = 1024;
  // Passing true keeps the calls made during loading in the recording. Tests that check device
  // creation need it, whereas after a plain Load() the recording starts empty.
  DX81World& w = Load(DX81WorldOptions(), true);
  ASSERT_EQ(w.loadResult, RESULT_OK);
  const DX81RendererState& s = w.engine->GetState();
  // These compare addresses, not contents: the world's slot must point at the engine's own record,
  // so that a device replaced or released later is seen by code that looks it up through the
  // world.
  EXPECT_EQ(w.data->moduleSlots[MODULE_3D], &s);
  EXPECT_EQ(DX81State(w.data), &s);
  EXPECT_EQ(DX81Device(w.data), s.device);
  EXPECT_EQ(s.window, FakeWindow());
  EXPECT_EQ(s.preferredBehaviour, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  EXPECT_EQ(s.behaviour, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  EXPECT_EQ(s.useReference, 0);
  EXPECT_EQ(s.fpuPreserve, 0);
  EXPECT_EQ(s.pureDevice, 0);
  EXPECT_EQ(w.data->desktopWidth, 1600);
  EXPECT_EQ(w.data->desktopHeight, 900);
  EXPECT_EQ(w.data->maxTextureWidth, 2048u);
  EXPECT_EQ(w.data->maxTextureHeight, 1024u);
  EXPECT_EQ(w.data->workingMaxTextureWidth, 2048u);
  EXPECT_EQ(w.data->workingMaxTextureHeight, 1024u);
  ASSERT_NE(dynamic_cast<C3DViewDX81*>(w.engine->GetView()), nullptr);

  ASSERT_EQ(rec().Count("Direct3DCreate8"), 1u);
  EXPECT_EQ(rec().Last("Direct3DCreate8")->args[0], 220u);
  auto attempts = rec().Find("CreateDevice");
  ASSERT_EQ(attempts.size(), 1u);
  // The arguments are adapter, device type and behaviour flags. 0x40 is the hardware vertex
  // processing bit alone, which agrees with the zero pureDevice and fpuPreserve fields above.
  EXPECT_EQ(attempts[0]->args, (std::vector<DWORD>{D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, 0x40}));
  EXPECT_EQ(rec().Count("GetDeviceCaps"), 1u);
}

// Each row makes the first `failures` attempts fail; the attempts run four per device type, the
// hardware device first.
TEST_F(EngineRecordingTest, DeviceCreationFallsBackThroughTheFourAttemptsOnEachDeviceType) {
  const DWORD kHw = D3DCREATE_HARDWARE_VERTEXPROCESSING, kMixed = D3DCREATE_MIXED_VERTEXPROCESSING,
              kSoft = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  // Hardware processing stands twice because the first two attempts use the same flags. With
  // failures = 6, attempts 0 to 5 fail, attempt 6 is on the reference device, and 6 % 4 = 2 gives
  // mixed processing.
  const std::vector<DWORD> kOrder = {kHw, kHw, kMixed, kSoft};
  for (int failures = 0; failures <= 8; ++failures) {
    SCOPED_TRACE(failures);
    // Without this the CreateDevice calls of the previous pass would be counted again by Find.
    rec().Clear();
    for (int i = 0; i < failures; ++i) rec().Script("CreateDevice", D3DERR_NOTAVAILABLE);
    DX81World& w = Load(DX81WorldOptions(), true);
    auto attempts = rec().Find("CreateDevice");
    // The successful attempt is recorded too, hence failures + 1. With eight failures both device
    // types are used up and there is no ninth call, so the count stays at 8.
    ASSERT_EQ(attempts.size(), size_t(failures == 8 ? 8 : failures + 1));
    for (size_t i = 0; i < attempts.size(); ++i) {
      EXPECT_EQ(attempts[i]->args[1], DWORD(i < 4 ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF)) << i;
      EXPECT_EQ(attempts[i]->args[2], kOrder[i % 4]) << i;
    }
    if (failures == 8) {
      EXPECT_EQ(w.loadResult, kFail);
      EXPECT_EQ(w.data->lastResult, RESULT_NOT_CREATED);
      EXPECT_EQ(w.Device(), nullptr);
    } else {
      EXPECT_EQ(w.loadResult, RESULT_OK);
      // The reference device is reached only after the four hardware-device attempts fail, so the
      // flag changes between failures = 3 and failures = 4.
      EXPECT_EQ(w.engine->GetState().useReference, failures >= 4 ? 1 : 0);
      EXPECT_EQ(w.engine->GetState().behaviour, kOrder[failures % 4]);
    }
  }
}

TEST_F(EngineRecordingTest, ADeviceThatFailsItsCooperativeLevelIsGivenBackAndTheNextAttemptRuns) {
  // CreateDevice itself succeeds here. The two queued results make the first two new devices fail
  // the check that follows creation, so the third attempt, mixed processing, is the one kept.
  rec().Script("TestCooperativeLevel", D3DERR_DEVICELOST);
  rec().Script("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
  DX81World& w = Load(DX81WorldOptions(), true);
  ASSERT_EQ(w.loadResult, RESULT_OK);
  auto attempts = rec().Find("CreateDevice");
  ASSERT_EQ(attempts.size(), 3u);
  // Shows that the fall-back came from the cooperative level check and not from a failed creation.
  for (const D3D8RecordedCall* a : attempts) EXPECT_EQ(a->result, D3D_OK);
  EXPECT_EQ(w.engine->GetState().behaviour, DWORD(D3DCREATE_MIXED_VERTEXPROCESSING));
  // The two refused devices are gone: the sanitizer's leak check would name them otherwise, and
  // the kept one is the only reference left at Unload.
}

TEST_F(EngineRecordingTest, LoadFailuresStoreTheirCodesAndTexts) {
  {
    // Each block loads a world of its own. In this one there is no Direct3D interface, so the
    // engine must stop before it tries to create a device.
    rec().Script("Direct3DCreate8", E_OUTOFMEMORY);
    DX81World& w = Load(DX81WorldOptions(), true);
    EXPECT_EQ(w.loadResult, kFail);
    EXPECT_EQ(w.data->lastResult, RESULT_NOT_CREATED);
    // Building a string compares the characters rather than the pointers, so the stored text has
    // to match exactly.
    EXPECT_EQ(std::u16string(w.data->errorText), u"No compatible DirectX 8.1 was found");
    EXPECT_EQ(rec().Count("CreateDevice"), 0u);
  }
  {
    rec().Clear();
    // The caps are a separate point of failure: Load must report it and leave no view behind.
    rec().Script("GetDeviceCaps", D3DERR_INVALIDCALL);
    DX81World& w = Load(DX81WorldOptions(), true);
    EXPECT_EQ(w.loadResult, kFail);
    EXPECT_EQ(w.engine->GetView(), nullptr);
  }
  {
    rec().Clear();
    DX81World& w = Load(DX81WorldOptions(), true);
    ASSERT_EQ(w.loadResult, RESULT_OK);
    // Cleared so that the value read below can only have been stored by the second engine's
    // refused Load.
    w.data->lastResult = 0;
    // A second engine on a world that is already loaded. Having no window is refused both in Load
    // and in SetDisplayMode, with the same code returned from each.
    C3DEngineDX81 engine(w.data);
    EXPECT_EQ(engine.Load(nullptr), RESULT_NO_MAIN_MODULE);
    EXPECT_EQ(w.data->lastResult, RESULT_NO_MAIN_MODULE);
    EXPECT_EQ(engine.SetDisplayMode(nullptr, 320, 240, 0, 32, 0), RESULT_NO_MAIN_MODULE);
  }
}

struct PresentCase {
  const char* what;
  // These three are the inputs of a row; format, swap effect and interval below are what the
  // engine must derive from them.
  BYTE fullscreen, colorDepth, verticalSync;
  D3DFORMAT format;
  D3DSWAPEFFECT swap;
  UINT interval;
};

// In a window the back buffer takes the adapter's format, so asking for 32 bits still gives R5G6B5
// here, and vertical sync is expressed by the swap effect because Direct3D 8 wants the default
// interval there. In full screen sync is expressed by the interval, and of the depths tried only
// 32 gives X8R8G8B8; 24 falls to R5G6B5.
const PresentCase kPresentCases[] = {
    {"windowed, vsync", 0, 32, 1, D3DFMT_R5G6B5, D3DSWAPEFFECT_COPY_VSYNC, D3DPRESENT_INTERVAL_DEFAULT},
    {"windowed", 0, 32, 0, D3DFMT_R5G6B5, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_DEFAULT},
    {"full screen 32, vsync", 1, 32, 1, D3DFMT_X8R8G8B8, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_ONE},
    {"full screen 16", 1, 16, 0, D3DFMT_R5G6B5, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_IMMEDIATE},
    {"full screen 24", 1, 24, 1, D3DFMT_R5G6B5, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_ONE},
};

// One set of expectations serves creation, the stored parameters and a reset, so the three cannot
// drift apart. Only format, swap effect, windowed flag, interval and size vary; the rest is fixed,
// such as one back buffer and a refresh rate of zero, which a windowed device requires.
void ExpectPresent(const D3DPRESENT_PARAMETERS& p, const PresentCase& c, UINT width, UINT height) {
  EXPECT_EQ(p.BackBufferWidth, width);
  EXPECT_EQ(p.BackBufferHeight, height);
  EXPECT_EQ(p.BackBufferFormat, c.format);
  EXPECT_EQ(p.BackBufferCount, 1u);
  EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(p.SwapEffect, c.swap);
  EXPECT_EQ(p.hDeviceWindow, FakeWindow());
  EXPECT_EQ(p.Windowed, c.fullscreen ? FALSE : TRUE);
  EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(p.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
  EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(p.FullScreen_PresentationInterval, c.interval);
}

TEST_F(EngineRecordingTest, PresentationParametersFollowTheModeAtLoadAndAtReset) {
  for (const PresentCase& c : kPresentCases) {
    SCOPED_TRACE(c.what);
    rec().Clear();
    // Set again in each pass before loading, since the windowed rows depend on the desktop format.
    rec().adapterMode.Format = D3DFMT_R5G6B5;
    DX81WorldOptions o;
    o.width = 400;
    o.height = 300;
    o.fullscreen = c.fullscreen;
    o.colorDepth = c.colorDepth;
    o.verticalSync = c.verticalSync;
    DX81World& w = Load(o, true);
    ASSERT_EQ(w.loadResult, RESULT_OK);
    ExpectPresent(DataOf<D3DPRESENT_PARAMETERS>(rec().Last("CreateDevice")), c, 400, 300);
    ExpectPresent(w.engine->GetState().presentParameters, c, 400, 300);

    // The same mode given to SetDisplayMode, at another size, resets the device with it.
    rec().calls.clear();
    // Vertical sync is not among these varying arguments, yet the rows with it still expect their
    // own swap effect or interval. The setting therefore has to be remembered from Load.
    ASSERT_EQ(w.engine->SetDisplayMode(FakeWindow(), 200, 100, c.fullscreen, c.colorDepth, 0), RESULT_OK);
    ExpectPresent(DataOf<D3DPRESENT_PARAMETERS>(rec().Last("Reset")), c, 200, 100);
    EXPECT_EQ(w.data->virtualWidth, 200);
    EXPECT_EQ(w.data->virtualHeight, 100);
    EXPECT_EQ(w.data->fullscreen, c.fullscreen);
  }
}

TEST_F(EngineRecordingTest, SetDisplayModeRetriesAFailedResetOnceTheDeviceCanBeReset) {
  DX81World& w = Load();
  // The first Reset fails, the device then answers lost and after that ready to be reset, and only
  // then is Reset tried again: two Reset calls and two cooperative level checks in all.
  rec().Script("Reset", D3DERR_DEVICELOST);
  rec().Script("TestCooperativeLevel", D3DERR_DEVICELOST);
  rec().Script("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
  EXPECT_EQ(w.engine->SetDisplayMode(FakeWindow(), 320, 240, 0, 32, 0), RESULT_OK);
  EXPECT_EQ(rec().Count("Reset"), 2u);
  EXPECT_EQ(rec().Count("TestCooperativeLevel"), 2u);
  // The viewport follows the new mode.
  D3DVIEWPORT8 v = DataOf<D3DVIEWPORT8>(rec().Last("SetViewport"));
  EXPECT_EQ(v.Width, 320u);
  EXPECT_EQ(v.Height, 240u);

  rec().calls.clear();
  // With two failures queued the single retry fails as well. The engine gives up with
  // RESULT_NOT_CREATED and must not go on to set a viewport on a device that was not reset.
  rec().Script("Reset", D3DERR_DEVICELOST);
  rec().Script("Reset", D3DERR_DEVICELOST);
  rec().Script("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
  w.data->lastResult = 0;
  EXPECT_EQ(w.engine->SetDisplayMode(FakeWindow(), 320, 240, 0, 32, 0), RESULT_NOT_CREATED);
  EXPECT_EQ(w.data->lastResult, RESULT_NOT_CREATED);
  EXPECT_EQ(rec().Count("SetViewport"), 0u);
}

TEST_F(EngineRecordingTest, DepthAndAlphaComparisonsTakeTheEightTableEntriesAndRefuseOthers) {
  DX81World& w = Load();
  // The engine's comparison index starts at 0 while Direct3D's values start at 1, so each entry
  // maps to i + 1. Index 3, for example, becomes 4, which is D3DCMP_LESSEQUAL.
  for (DWORD i = 0; i < 8; ++i) {
    ASSERT_EQ(w.engine->SetDepthFunc(i), RESULT_OK);
    EXPECT_EQ(LastRenderState(D3DRS_ZFUNC), i + 1) << i;
    ASSERT_EQ(w.engine->SetAlphaFunc(i, 0x1234), RESULT_OK);
    EXPECT_EQ(LastRenderState(D3DRS_ALPHAFUNC), i + 1) << i;
    // The alpha reference is an eight-bit quantity, so only the low byte of 0x1234 reaches the
    // device.
    EXPECT_EQ(LastRenderState(D3DRS_ALPHAREF), 0x34u) << i;
  }
  rec().calls.clear();
  // 8 is the first index past the table, and 0xFFFFFFFF is what -1 turns into. All must be refused
  // before any state is set, which the zero count below confirms.
  for (DWORD bad : {8u, 9u, 0xFFFFFFFFu}) {
    EXPECT_EQ(w.engine->SetDepthFunc(bad), kFail);
    EXPECT_EQ(w.engine->SetAlphaFunc(bad, 10), kFail);
  }
  EXPECT_EQ(rec().Count("SetRenderState"), 0u);
}

TEST_F(EngineRecordingTest, ColourMaskAndClearsSetTheirBits) {
  DX81World& w = Load();
  // Red, green, blue and alpha weigh 1, 2, 4 and 8. Green with alpha is 2 + 8 = 10. In the last
  // row 2 and 7 merely count as true, giving 1 + 4 = 5, so the raw values must not leak into the
  // mask.
  struct Mask {
    BOOL r, g, b, a;
    DWORD bits;
  };
  for (const Mask& m : {Mask{1, 1, 1, 1, 15}, Mask{1, 1, 1, 0, 7}, Mask{0, 0, 0, 0, 0}, Mask{0, 1, 0, 1, 10},
                        Mask{2, 0, 7, 0, 5}}) {
    ASSERT_EQ(w.engine->SetColorMask(m.r, m.g, m.b, m.a), RESULT_OK);
    EXPECT_EQ(LastRenderState(D3DRS_COLORWRITEENABLE), m.bits);
  }
  w.data->clearColor = 0x80112233;
  ASSERT_EQ(w.engine->ClearAll(), RESULT_OK);
  // The recorded arguments are rectangle count, flags, colour, depth and stencil. Zero rectangles
  // means the whole target, and D3D8FloatState gives the bits of the float as a DWORD. Flags 7
  // join target 1, depth 2 and stencil 4.
  EXPECT_EQ(rec().Last("Clear")->args, (std::vector<DWORD>{0, 7, 0x80112233, D3D8FloatState(1.0f), 0}));
  struct ClearCase {
    BOOL color, depth, stencil;
    DWORD flags;
  };
  // The flags add up in the same way, so colour with stencil is 1 + 4 = 5. Colour and depth values
  // are handed over even when their buffer is not being cleared.
  for (const ClearCase& c : {ClearCase{1, 0, 0, 1}, ClearCase{0, 1, 0, 2}, ClearCase{0, 0, 1, 4},
                             ClearCase{1, 0, 1, 5}, ClearCase{1, 1, 1, 7}}) {
    ASSERT_EQ(w.engine->Clear(c.color, c.depth, c.stencil), RESULT_OK);
    EXPECT_EQ(rec().Last("Clear")->args, (std::vector<DWORD>{0, c.flags, 0x80112233, D3D8FloatState(1.0f), 0}));
  }
}

TEST_F(EngineRecordingTest, LightsFollowTheWorldRecords) {
  DX81World& w = Load();
  WorldLight& point = w.data->lights[0];
  point.enabledInUse = 1;
  point.type = 1;
  point.position[0] = 3.0f;
  point.position[1] = 0.0f;
  point.position[2] = -4.0f;
  // A leftover direction, planted to show that a point light has it zeroed both in the world
  // record and in the light sent to the device.
  point.direction[0] = 7.0f;
  point.diffuse = 0.5f;
  point.specular = 0.25f;
  point.ambient = 0.125f;
  WorldLight& sun = w.data->lights[1];
  sun.enabledInUse = 1;
  sun.type = 0;
  sun.position[0] = 3.0f;
  sun.position[1] = 0.0f;
  sun.position[2] = -4.0f;
  // Here -1 stands for both lights, which is why two SetLight calls follow.
  ASSERT_EQ(w.engine->LightingInit(-1), RESULT_OK);

  auto lights = rec().Find("SetLight");
  ASSERT_EQ(lights.size(), 2u);
  D3DLIGHT8 l0 = DataOf<D3DLIGHT8>(lights[0]);
  EXPECT_EQ(lights[0]->args[0], 0u);
  EXPECT_EQ(l0.Type, D3DLIGHT_POINT);
  // The world keeps one intensity per component, which is spread over red, green and blue while
  // alpha stays 0.
  EXPECT_EQ(l0.Diffuse.r, 0.5f);
  EXPECT_EQ(l0.Diffuse.b, 0.5f);
  EXPECT_EQ(l0.Diffuse.a, 0.0f);
  EXPECT_EQ(l0.Specular.g, 0.25f);
  EXPECT_EQ(l0.Ambient.r, 0.125f);
  EXPECT_EQ(l0.Position.z, -4.0f);
  EXPECT_EQ(l0.Direction.x, 0.0f);
  EXPECT_EQ(point.direction[0], 0.0f) << "a point light's stored direction becomes zero";
  // The square root of FLT_MAX is the largest range Direct3D 8 accepts. Together with the
  // attenuation 1, 0, 0 it makes a point light that does not fade with distance.
  EXPECT_FLOAT_EQ(l0.Range, std::sqrt(FLT_MAX));
  EXPECT_EQ(l0.Attenuation0, 1.0f);
  EXPECT_EQ(l0.Attenuation1, 0.0f);
  EXPECT_EQ(l0.Attenuation2, 0.0f);
  EXPECT_EQ(l0.Falloff + l0.Theta + l0.Phi, 0.0f);

  D3DLIGHT8 l1 = DataOf<D3DLIGHT8>(lights[1]);
  // A directional light shines from its position towards the origin. The position (3, 0, -4) has
  // length 5, so the negated unit vector is (-0.6, 0, 0.8), and it is written back to the world
  // record as well.
  EXPECT_EQ(l1.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(l1.Direction.x, -0.6f);
  EXPECT_FLOAT_EQ(l1.Direction.z, 0.8f);
  EXPECT_FLOAT_EQ(sun.direction[0], -0.6f);
  EXPECT_FLOAT_EQ(sun.direction[2], 0.8f);
  EXPECT_EQ(std::memcmp(&w.engine->GetState().lights[1], &l1, sizeof(l1)), 0);

  // The direction is worked out again from the position each time.
  sun.position[0] = 0.0f;
  sun.position[2] = 2.0f;
  w.engine->LightInit(1);
  // From (0, 0, 2) the direction is (0, 0, -1). Had the stored vector been reused, z would still
  // be 0.8.
  EXPECT_FLOAT_EQ(sun.direction[2], -1.0f);

  // A disabled light is only switched off; an index beyond the two lights is refused.
  rec().calls.clear();
  point.enabledInUse = 0;
  EXPECT_EQ(w.engine->LightInit(0), RESULT_OK);
  EXPECT_EQ(rec().Count("SetLight"), 0u);
  EXPECT_EQ(rec().Last("LightEnable")->args, (std::vector<DWORD>{0, 0}));
  EXPECT_EQ(w.engine->LightInit(2), kFail);
  EXPECT_EQ(w.engine->LightInit(-1), kFail);
  // The count stays at the one call for light 0, so the refused indices never reached the device.
  // Unlike in LightingInit, -1 has no special meaning here.
  EXPECT_EQ(rec().Count("LightEnable"), 1u);
  EXPECT_EQ(w.engine->PointSpriteInit(), RESULT_OK);
}

// Columns after the caps are results: whether colour, start, end and density are sent, whether the
// world's fog switches stay on, and what tableFog holds afterwards.
struct FogCase {
  const char* what;
  DWORD rasterCaps;
  bool statesSet, fogStaysOn;
  BYTE tableFog;
};

TEST_F(EngineRecordingTest, FogStatesFollowTheDeviceCaps) {
  // The rows show the order of the checks. Without W fog the engine stops first, so no state is
  // sent and tableFog keeps its 1. With W fog but no table the values are already sent before
  // tableFog and the fog switches are cleared.
  const FogCase cases[] = {
      {"table fog with W", D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG, true, true, 1},
      {"no W fog", D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_FOGVERTEX, false, false, 1},
      {"W fog without a table", D3DPRASTERCAPS_WFOG, true, false, 0},
  };
  for (const FogCase& c : cases) {
    SCOPED_TRACE(c.what);
    rec().Clear();
    rec().caps.RasterCaps = c.rasterCaps;
    DX81World& w = Load();
    // Load ran FogingInit once already; run it again on a world that wants fog.
    w.data->fog.enabledInUse = w.data->fog.enabledConfigured = 1;
    w.data->fog.tableFog = 1;
    w.data->fog.color = 0xFF102030;
    w.data->fog.start = 10.0f;
    w.data->fog.end = 500.0f;
    w.data->fog.density = 0.5f;
    w.data->fog.fogMode = D3DFOG_LINEAR;
    // Turning fog off for want of caps is not an error, so the result is RESULT_OK in all three
    // rows.
    ASSERT_EQ(w.engine->FogingInit(), RESULT_OK);
    const DX81RendererState& s = w.engine->GetState();
    EXPECT_EQ(s.fogWCap, (c.rasterCaps & D3DPRASTERCAPS_WFOG) ? 1 : 0);
    EXPECT_EQ(s.fogZCap, (c.rasterCaps & D3DPRASTERCAPS_ZFOG) ? 1 : 0);
    EXPECT_EQ(s.fogVertexCap, (c.rasterCaps & D3DPRASTERCAPS_FOGVERTEX) ? 1 : 0);
    EXPECT_EQ(w.data->fog.enabledInUse, c.fogStaysOn ? 1 : 0);
    EXPECT_EQ(w.data->fog.enabledConfigured, c.fogStaysOn ? 1 : 0);
    EXPECT_EQ(w.data->fog.tableFog, c.tableFog);
    if (c.statesSet) {
      EXPECT_EQ(LastRenderState(D3DRS_FOGCOLOR), 0xFF102030u);
      EXPECT_EQ(LastRenderState(D3DRS_FOGSTART), D3D8FloatState(10.0f));
      EXPECT_EQ(LastRenderState(D3DRS_FOGEND), D3D8FloatState(500.0f));
      EXPECT_EQ(LastRenderState(D3DRS_FOGDENSITY), D3D8FloatState(0.5f));
    } else {
      EXPECT_EQ(rec().Count("SetRenderState"), 0u);
    }
    if (c.fogStaysOn) {
      // Vertex fog is set to none so that only the table fog is in force.
      EXPECT_EQ(LastRenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_NONE));
      EXPECT_EQ(LastRenderState(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_LINEAR));
    } else {
      EXPECT_EQ(RenderStates(D3DRS_FOGTABLEMODE).size(), 0u);
    }
  }
}

TEST_F(EngineRecordingTest, StencilShadowsNeedSevenStencilOperations) {
  // The seven operations that are required. INCRSAT is the one left out: adding it changes
  // nothing, while taking INVERT away is enough to be refused.
  const DWORD all = D3DSTENCILCAPS_DECR | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_INVERT |
                    D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_ZERO;
  struct Case {
    DWORD caps;
    HRESULT result;
  };
  for (const Case& c : {Case{all, RESULT_OK}, Case{all | D3DSTENCILCAPS_INCRSAT, RESULT_OK},
                        Case{all & ~DWORD(D3DSTENCILCAPS_INVERT), kFail}, Case{0, kFail}}) {
    rec().Clear();
    rec().caps.StencilCaps = c.caps;
    DX81World& w = Load();
    EXPECT_EQ(w.engine->CheckStencilShadowCaps(), c.result) << std::hex << c.caps;
  }
}

TEST_F(EngineRecordingTest, AFrameClearsStartsTheSceneAppliesFogLightsAndCameraThenPresents) {
  DX81WorldOptions o;
  // The four settings combine to the clear colour 0xFF102030: alpha 255, then 16, 32 and 48 in
  // hexadecimal. The Clear check below expects exactly that value.
  o.settings = "[LIGHT]\nCOLOR_CLEAR_A = 255\nCOLOR_CLEAR_R = 16\nCOLOR_CLEAR_G = 32\nCOLOR_CLEAR_B = 48\n";
  DX81World& w = Load(o);
  ASSERT_EQ(w.engine->BeginScene(), RESULT_OK);
  std::vector<std::string> names = CallNames();
  // Stops the test before the indexing below could run past a short list.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "TestCooperativeLevel");
  EXPECT_EQ(names[1], "Clear");
  EXPECT_EQ(names[2], "BeginScene");
  EXPECT_EQ(rec().Last("Clear")->args, (std::vector<DWORD>{0, 7, 0xFF102030, D3D8FloatState(1.0f), 0}));
  EXPECT_EQ(RenderStates(D3DRS_FOGCOLOR).size(), 1u);
  EXPECT_EQ(rec().Count("LightEnable"), 2u);
  auto transforms = rec().Find("SetTransform");
  // Projection is sent before view, and the two matrices are compared byte for byte with the ones
  // held by the world.
  ASSERT_EQ(transforms.size(), 2u);
  EXPECT_EQ(transforms[0]->args[0], DWORD(D3DTS_PROJECTION));
  EXPECT_EQ(transforms[1]->args[0], DWORD(D3DTS_VIEW));
  D3DMATRIX projection = DataOf<D3DMATRIX>(transforms[0]);
  EXPECT_EQ(std::memcmp(projection.m, w.data->sceneProjection, sizeof(projection.m)), 0);
  D3DMATRIX view = DataOf<D3DMATRIX>(transforms[1]);
  EXPECT_EQ(std::memcmp(view.m, w.data->viewMatrix, sizeof(view.m)), 0);

  rec().calls.clear();
  ASSERT_EQ(w.engine->EndScene(), RESULT_OK);
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"EndScene", "Present"}));
  EXPECT_EQ(rec().Last("Present")->args, (std::vector<DWORD>{0, 0}));
}

TEST_F(EngineRecordingTest, ALostDeviceSkipsFramesUntilItIsResetWithTheLastModeAndEveryResourceRebuilds) {
  DX81WorldOptions o;
  o.width = 400;
  o.height = 300;
  DX81World& w = Load(o);
  // The test never deletes either probe; the engine owns them once they are registered.
  auto* probe = new ProbeObject(w.data);
  ASSERT_EQ(w.engine->RegisterObject(probe, kObjectVertexScreen, 0), RESULT_OK);
  auto* index = new ProbeIndex(w.data);
  ASSERT_EQ(w.engine->RegisterObjectIndex(index, 4, kIndex16), RESULT_OK);

  // The 2 is how many checks will still report the device as lost. The two frames in the loop use
  // them up, and the frame after that finds a device ready to be reset.
  ASSERT_EQ(D3D8SimulateDeviceLoss(w.Device(), 2), D3D_OK);
  rec().calls.clear();
  // Lost: each frame waits and draws nothing.
  for (int frame = 0; frame < 2; ++frame) {
    EXPECT_EQ(w.engine->BeginScene(), kFail);
    EXPECT_EQ(rec().Count("Clear"), 0u);
    EXPECT_EQ(rec().Count("Reset"), 0u);
  }
  // Waiting must not notify the meshes, because nothing is released until the reset actually
  // starts.
  EXPECT_TRUE(probe->losses.empty());
  // Present fails while the device is lost.
  EXPECT_EQ(w.engine->EndScene(), kFail);
  EXPECT_EQ(rec().Last("Present")->result, D3DERR_DEVICELOST);

  // Not reset: the mode is released and set again, which reaches every mesh and index object.
  EXPECT_EQ(w.engine->BeginScene(), kFail);
  // The frame that repairs the device still answers failure, so its caller draws nothing. Each
  // object is told once of the loss and once of the reset.
  EXPECT_EQ(probe->losses, (std::vector<DWORD>{1}));
  EXPECT_EQ(probe->resets, (std::vector<DWORD>{1}));
  EXPECT_EQ(index->losses, 1);
  EXPECT_EQ(index->resets, 1);
  ASSERT_EQ(rec().Count("Reset"), 1u);
  EXPECT_EQ(rec().Last("Reset")->result, D3D_OK);
  // No size was passed in by this frame, so 400 by 300 must come from the mode remembered at Load.
  D3DPRESENT_PARAMETERS p = DataOf<D3DPRESENT_PARAMETERS>(rec().Last("Reset"));
  EXPECT_EQ(p.BackBufferWidth, 400u);
  EXPECT_EQ(p.BackBufferHeight, 300u);
  EXPECT_EQ(p.hDeviceWindow, FakeWindow());
  D3DVIEWPORT8 v = DataOf<D3DVIEWPORT8>(rec().Last("SetViewport"));
  EXPECT_EQ(v.Width, 400u);
  EXPECT_EQ(v.Height, 300u);

  // The next frame runs.
  rec().calls.clear();
  EXPECT_EQ(w.engine->BeginScene(), RESULT_OK);
  EXPECT_EQ(rec().Count("Clear"), 1u);
  EXPECT_EQ(w.engine->EndScene(), RESULT_OK);
}

TEST_F(EngineRecordingTest, HandleDeviceLostRefusesOtherResultsAndChangesNothing) {
  DX81World& w = Load();
  // Only the two lost-device codes are handled. Success is refused as well, and none of these may
  // cause a device call.
  for (HRESULT other : {RESULT_OK, kFail, D3DERR_INVALIDCALL, D3DERR_DRIVERINTERNALERROR}) {
    EXPECT_EQ(w.engine->HandleDeviceLost(other), kFail);
  }
  EXPECT_TRUE(rec().calls.empty());
  EXPECT_EQ(w.engine->HandleDeviceLost(D3DERR_DEVICELOST), RESULT_OK);
  EXPECT_TRUE(rec().calls.empty());
  // A reset that keeps failing reports the failure.
  rec().Script("Reset", D3DERR_DEVICELOST);
  rec().Script("Reset", D3DERR_DEVICELOST);
  rec().Script("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
  // The script matches the one that makes SetDisplayMode answer RESULT_NOT_CREATED, but this
  // method reports the plain failure instead.
  EXPECT_EQ(w.engine->HandleDeviceLost(D3DERR_DEVICENOTRESET), kFail);
}

// The order matters: the engine is unloaded first and the world afterwards, so the second unload
// has to cope with a view, device and interface that are already gone.
TEST_F(EngineRecordingTest, UnloadGivesBackTheViewAndTheDevice) {
  DX81World& w = Load();
  ASSERT_NE(w.Device(), nullptr);
  ASSERT_EQ(w.engine->Unload(), RESULT_OK);
  EXPECT_EQ(w.engine->GetView(), nullptr);
  EXPECT_EQ(w.Device(), nullptr);
  EXPECT_EQ(w.engine->GetState().direct3D, nullptr);
  // The world's own unload finds nothing more to give back.
  EXPECT_EQ(w.world->Unload(), RESULT_OK);
  EXPECT_EQ(w.data->moduleSlots[MODULE_3D], nullptr) << "the renderer took its record out of the world";
}

TEST_F(EngineRecordingTest, ObjectIndexTypesOtherThan16And32BitsMakeNothing) {
  DX81World& w = Load();
  // A marker value: an unknown index type answers null without touching lastResult, while an
  // unknown object kind, tried last, stores RESULT_UNKNOWN_KIND over it.
  w.data->lastResult = 0x1234;
  EXPECT_EQ(w.engine->CreateObjectIndex(10, 3), nullptr);
  EXPECT_EQ(w.engine->CreateObjectIndex(10, 0), nullptr);
  EXPECT_EQ(w.data->lastResult, 0x1234);
  EXPECT_EQ(w.engine->CreateObject(0x20000, 0), nullptr);
  EXPECT_EQ(w.data->lastResult, RESULT_UNKNOWN_KIND);
}

}  // namespace
