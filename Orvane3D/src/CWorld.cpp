/*
 * Owns the shared world data and runs the engine's life cycle around it. SetParameters stores the
 * settings and opens the pack, then Load creates the selected modules, the math object and the
 * frame timer, reads the render settings and loads the modules on the window. While running,
 * OnMessage collects input flags, Resize renews the scale, Update refreshes the view matrix and
 * ClearFrameInput drops the flags that last one frame. Unload destroys the modules before the
 * objects and lists they may depend on, and must come before the destructor, which frees only the
 * data.
 */
#include "CWorld.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <new>

#include "C3DEngine.h"
#include "C3DMath.h"
#include "CEngineModule.h"
#include "CParameters.h"
#include "CRandom.h"
#include "CTimerFactor.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "win32/Win32.h"
#include "WorldAccess.h"

namespace {

// Load tests width and height separately against this value, so one of them can follow the virtual
// size while the other is given.
constexpr WORD kSameAsVirtual = 0xFFFF;

// Maps a run of consecutive key codes to consecutive indices; a single key has the same first and
// last code. F5 lies four after F1, whose index is 2, so it gets 6, and 'C' gets 75 + 2 = 77.
struct KeyRange {
  BYTE firstKey;
  BYTE lastKey;
  BYTE firstIndex;
};

// Virtual-key codes and the indices of the world's key flags; every other code gives 0.
constexpr KeyRange kKeyRanges[] = {
    {VK_ESCAPE, VK_ESCAPE, 1},       {VK_F1, VK_F12, 2},
    {VK_TAB, VK_TAB, 14},            {VK_CAPITAL, VK_CAPITAL, 15},
    {VK_SHIFT, VK_SHIFT, 16},        {VK_CONTROL, VK_CONTROL, 17},
    {VK_LWIN, VK_LWIN, 18},          {VK_SPACE, VK_SPACE, 20},
    {VK_RWIN, VK_RWIN, 22},          {VK_APPS, VK_APPS, 23},
    {VK_RETURN, VK_RETURN, 26},      {VK_BACK, VK_BACK, 27},
    {VK_INSERT, VK_INSERT, 28},      {VK_DELETE, VK_DELETE, 29},
    {VK_HOME, VK_HOME, 30},          {VK_END, VK_END, 31},
    {VK_PRIOR, VK_PRIOR, 32},        {VK_NEXT, VK_NEXT, 33},
    {VK_UP, VK_UP, 34},              {VK_RIGHT, VK_RIGHT, 35},
    {VK_DOWN, VK_DOWN, 36},          {VK_LEFT, VK_LEFT, 37},
    {VK_NUMLOCK, VK_NUMLOCK, 38},    {VK_DIVIDE, VK_DIVIDE, 39},
    {VK_MULTIPLY, VK_MULTIPLY, 40},  {VK_SUBTRACT, VK_SUBTRACT, 41},
    {VK_ADD, VK_ADD, 42},            {VK_DECIMAL, VK_DECIMAL, 44},
    {'0', '9', 45},                  {VK_NUMPAD0, VK_NUMPAD0 + 9, 55},
    {VK_OEM_102, VK_OEM_102, 66},    {VK_OEM_6, VK_OEM_6, 67},
    {VK_OEM_1, VK_OEM_1, 68},        {VK_OEM_3, VK_OEM_3, 69},
    {VK_OEM_5, VK_OEM_5, 70},        {VK_OEM_COMMA, VK_OEM_COMMA, 71},
    {VK_OEM_PERIOD, VK_OEM_PERIOD, 72}, {VK_OEM_2, VK_OEM_2, 73},
    {VK_OEM_8, VK_OEM_8, 74},        {'A', 'Z', 75},
};

// Expands the ranges at compile time into one entry per code, so a lookup is a single array read.
// The zero initialisation is what gives unlisted codes index 0, and where ranges overlap the later
// one would win.
constexpr std::array<BYTE, 256> BuildKeyTable() {
  std::array<BYTE, 256> table = {};
  for (const KeyRange& r : kKeyRanges)
    for (int key = r.firstKey; key <= r.lastKey; ++key) table[key] = BYTE(r.firstIndex + (key - r.firstKey));
  return table;
}

constexpr std::array<BYTE, 256> kKeyTable = BuildKeyTable();

// Indexed by module kind, as are the failure texts below, so the order must follow the kind
// values. The renderer has no warning because its failure ends Load.
const char16_t* const kDeviceWarnings[MODULE_KIND_COUNT] = {
    nullptr, u"No audio device was found", u"No input device was found", u"No network device was found"};

const char16_t* const kInstallFailures[MODULE_KIND_COUNT] = {
    u"# CWorld::Load failed! Can't install MODULE_3D !!!\n",
    u"# CWorld::Load failed! Can't install MODULE_AUDIO !!!\n",
    u"# CWorld::Load failed! Can't install MODULE_INPUT !!!\n",
    u"# CWorld::Load failed! Can't install MODULE_NETWORK !!!\n",
};

// The settings getters, answering their defaults when the world has no engine settings.
class SettingsReader {
 public:
  explicit SettingsReader(CParameters* parameters) : p_(parameters) {}
  BYTE Bool(const WCHAR* section, const WCHAR* key, BYTE value) {
    return p_ ? p_->GetBool(section, key, value) : value;
  }
  INT Int(const WCHAR* section, const WCHAR* key, INT value) { return p_ ? p_->GetInt(section, key, value) : value; }
  float Float(const WCHAR* section, const WCHAR* key, float value) {
    return p_ ? p_->GetFloat(section, key, value) : value;
  }
  // A R G B keys packed as A<<24 | R<<16 | G<<8 | B without masking: values above 255 spill into
  // the neighbouring component.
  DWORD Color(const WCHAR* section, const WCHAR* const keys[4], const INT defaults[4]) {
    // The conversion to DWORD comes before the shifts because 255 << 24 does not fit a signed INT.
    DWORD a = DWORD(Int(section, keys[0], defaults[0]));
    DWORD r = DWORD(Int(section, keys[1], defaults[1]));
    DWORD g = DWORD(Int(section, keys[2], defaults[2]));
    DWORD b = DWORD(Int(section, keys[3], defaults[3]));
    // The default fog colour 255, 212, 221, 238 packs to 0xFFD4DDEE.
    return (a << 24) | (r << 16) | (g << 8) | b;
  }
  // Writes the byte at pair and the one after it. Callers pass the address of a single in-use
  // field, so the byte that follows it in WorldData is set too, and the order of those fields
  // matters.
  void Pair(BYTE* pair, const WCHAR* section, const WCHAR* key, BYTE value) { pair[0] = pair[1] = Bool(section, key, value); }

 private:
  CParameters* p_;
};

// The setting names of one light. The intensity and material arrays run diffuse, specular,
// ambient; ReadLight and LightDefaults use the same positions, so a change of order must be made
// in all three.
struct LightKeys {
  const WCHAR* enable;
  const WCHAR* type;
  const WCHAR* position[3];
  const WCHAR* intensity[3];
  const WCHAR* material[3];
};

const LightKeys kLightKeys[2] = {
    {u"LIGHT_1_ENABLE", u"LIGHT_1_TYPE", {u"LIGHT_1_POS_X", u"LIGHT_1_POS_Y", u"LIGHT_1_POS_Z"},
     {u"LIGHT_1_DIFFUSE", u"LIGHT_1_SPECULAR", u"LIGHT_1_AMBIENT"},
     {u"MATERIAL_1_DIFFUSE", u"MATERIAL_1_SPECULAR", u"MATERIAL_1_AMBIENT"}},
    {u"LIGHT_2_ENABLE", u"LIGHT_2_TYPE", {u"LIGHT_2_POS_X", u"LIGHT_2_POS_Y", u"LIGHT_2_POS_Z"},
     {u"LIGHT_2_DIFFUSE", u"LIGHT_2_SPECULAR", u"LIGHT_2_AMBIENT"},
     {u"MATERIAL_2_DIFFUSE", u"MATERIAL_2_SPECULAR", u"MATERIAL_2_AMBIENT"}},
};

struct LightDefaults {
  float position[3];
  float intensity[3];
  float material[3];
};

// The entries pair by index with kLightKeys. The two lights differ in position and in the specular
// material, 12 for the first and 1 for the second.
const LightDefaults kLightDefaults[2] = {
    {{-5000.0f, 0.0f, -2000.0f}, {1.0f, 0.6f, 0.3f}, {1.0f, 12.0f, 1.0f}},
    {{-10000.0f, 8000.0f, -10000.0f}, {1.0f, 0.6f, 0.3f}, {1.0f, 1.0f, 1.0f}},
};

// Fills one light from the LIGHT section, falling back key by key, so a settings file may override
// a single coordinate and keep the other defaults. Both lights start enabled with type 1 when
// nothing is set.
void ReadLight(SettingsReader& s, WorldLight* light, const LightKeys& keys, const LightDefaults& defaults) {
  const WCHAR* section = u"LIGHT";
  light->enabledInUse = light->enabledConfigured = s.Bool(section, keys.enable, 1);
  light->type = s.Int(section, keys.type, 1);
  for (int i = 0; i < 3; ++i) light->position[i] = s.Float(section, keys.position[i], defaults.position[i]);
  light->diffuse = s.Float(section, keys.intensity[0], defaults.intensity[0]);
  light->specular = s.Float(section, keys.intensity[1], defaults.intensity[1]);
  light->ambient = s.Float(section, keys.intensity[2], defaults.intensity[2]);
  light->materialDiffuse = s.Float(section, keys.material[0], defaults.material[0]);
  light->materialSpecular = s.Float(section, keys.material[1], defaults.material[1]);
  light->materialAmbient = s.Float(section, keys.material[2], defaults.material[2]);
}

}  // namespace

// WPARAM is wider than the table's 256 entries, so larger values are answered with 0 instead of
// being looked up. Index 0 is therefore shared by all unmapped keys.
BYTE WorldKeyIndex(WPARAM virtualKey) { return virtualKey < kKeyTable.size() ? kKeyTable[virtualKey] : 0; }

// Allocates the zeroed world data itself and ignores the argument. If the allocation fails the
// constructor returns early with m_pWorldData null, so the pointer has to be checked before other
// methods are called, as they read through it at once.
CWorld::CWorld(WorldData*) {
  m_pWorldData = static_cast<WorldData*>(ENGINE_CALLOC(1, sizeof(WorldData)));
  if (!m_pWorldData) return;
  WorldData* wd = m_pWorldData;
  wd->namePrefixLength = -1;
  // Load multiplies the real size by these factors, so they must start at 1; a zero left from the
  // allocation would make the size 0.
  wd->scaleX = wd->scaleY = wd->scaleZ = 1.0f;
  wd->systemCursorFullscreen = wd->systemCursorWindowed = 1;
  wd->version = 0x30000;
  wd->world = this;
}

// Frees only the data block. Unload reads that block to destroy the modules, so it has to run
// earlier.
CWorld::~CWorld() {
  ENGINE_FREE(m_pWorldData);
  m_pWorldData = nullptr;
}

void CWorld::SetErrorText(const WCHAR* text) { StrCopy(m_pWorldData->errorText, kWorldPathLength, text); }

// Stores the settings and callbacks and makes sure a main pack is open. It can be called again: a
// null log path keeps the earlier one, and a null pack path or lookup leaves an already open pack
// in use. It fails only when no pack file is open at the end.
HRESULT CWorld::SetParameters(CParameters* engineSettings, CParameters* gameSettings,
                              StaticLookupFunction staticLookup, const WCHAR* packPath, DWORD directoryOffset,
                              PackLookupFunction packLookup, const WCHAR* logPath) {
  WorldData* wd = m_pWorldData;
  wd->engineSettings = engineSettings;
  wd->gameSettings = gameSettings;
  wd->staticLookup = staticLookup;
  wd->packLookup = packLookup;
  if (logPath) StrCopy(wd->logPath, kWorldPathLength, logPath);

  PackHandle& pack = wd->mainPack;
  if (packPath && packLookup) {
    // An unchanged path keeps the open file and its index key; only a different path closes the
    // old file and opens the new one.
    if (StrCompare(packPath, pack.path) != RESULT_OK) {
      if (pack.file) std::fclose(pack.file);
      pack.file = _wfopen(packPath, u"rb");
      // A file opened anew gets a directory index of its own from the lookup.
      pack.indexKey = 0;
      StrCopy(pack.path, kWorldPathLength, packPath);
    }
    // Set even when the file was kept, so the same pack can be given a new directory offset.
    pack.directoryOffset = directoryOffset;
  }
  if (!pack.file) {
    LogMessage(wd->logPath, 0, u"# CWorld::SetParameters failed! (\"%s\")\n", packPath ? packPath : u"");
    FormatString(wd->errorText, kWorldPathLength, u"Missing file: %s", packPath ? packPath : u"");
    wd->lastResult = RESULT_PACK_MISSING;
    return RESULT_PACK_MISSING;
  }
  return RESULT_OK;
}

// Unloads the module while it is still whole, then gives it to the destroy function registered for
// its kind, or deletes it when there is none. The entry in selectedModules must therefore still be
// valid. A null module is accepted, which lets Unload pass every kind.
void CWorld::DestroyModule(int kind, CEngineModule* module) {
  if (!module) return;
  module->Unload();
  ModuleDestroyFunction destroy = m_pWorldData->selectedModules[kind].destroy;
  if (destroy)
    destroy(module);
  else
    delete module;
}

// Copies the render settings into the world data, with a default for each key. Load calls it
// before the renderer is loaded, so the values are in place for that and for the fog, point sprite
// and lighting steps after it.
void CWorld::ReadRenderSettings() {
  WorldData* wd = m_pWorldData;
  SettingsReader s(wd->engineSettings);

  WorldFog& fog = wd->fog;
  // The in-use and configured values start equal; keeping both lets the one in use change without
  // losing the configured choice.
  fog.enabledInUse = fog.enabledConfigured = s.Bool(u"FOG", u"FOG_ENABLE", 1);
  fog.start = s.Float(u"FOG", u"FOG_START", 1000.0f);
  fog.end = s.Float(u"FOG", u"FOG_END", 2000.0f);
  fog.density = s.Float(u"FOG", u"FOG_DENSITY", 1.0f);
  static const WCHAR* const kFogColor[4] = {u"FOG_COLOR_A", u"FOG_COLOR_R", u"FOG_COLOR_G", u"FOG_COLOR_B"};
  static const INT kFogColorDefault[4] = {255, 212, 221, 238};
  fog.color = s.Color(u"FOG", kFogColor, kFogColorDefault);
  // Taken before tableFog, fogMode and thirdFlag are set further down, so the copy holds the
  // earlier values of those three.
  wd->savedFog = fog;

  wd->nearDistance = s.Float(u"CAMERA", u"VIEW_NEAR_DISTANCE", 1.0f);
  wd->farDistance = s.Float(u"CAMERA", u"VIEW_FAR_DISTANCE", 20000.0f);
  // The screen projection is orthographic, so its near distance may be negative and depth 0 lies
  // in the middle of the default range. The perspective near distance above has to stay greater
  // than 0.
  wd->screenNearDistance = s.Float(u"CAMERA", u"VIEW_NEAR_DISTANCE_SCREEN", -1000.0f);
  wd->screenFarDistance = s.Float(u"CAMERA", u"VIEW_FAR_DISTANCE_SCREEN", 1000.0f);
  wd->fieldOfView = s.Float(u"CAMERA", u"VIEW_DEG_FIELD", 45.0f);

  for (int i = 0; i < 2; ++i) {
    ReadLight(s, &wd->lights[i], kLightKeys[i], kLightDefaults[i]);
    wd->savedLights[i] = wd->lights[i];
  }
  s.Pair(&wd->lightingInUse, u"LIGHT", u"LIGHTING_ENABLE", 1);
  static const WCHAR* const kClear[4] = {u"COLOR_CLEAR_A", u"COLOR_CLEAR_R", u"COLOR_CLEAR_G", u"COLOR_CLEAR_B"};
  static const INT kClearDefault[4] = {0, 150, 150, 150};
  // The default 0, 150, 150, 150 packs to 0x00969696, a mid grey with alpha 0.
  wd->clearColor = s.Color(u"LIGHT", kClear, kClearDefault);
  static const WCHAR* const kAmbient[4] = {u"AMBIENT_COLOR_A", u"AMBIENT_COLOR_R", u"AMBIENT_COLOR_G",
                                           u"AMBIENT_COLOR_B"};
  static const INT kAmbientDefault[4] = {0, 127, 127, 127};
  wd->ambientColor = s.Color(u"LIGHT", kAmbient, kAmbientDefault);
  s.Pair(&wd->specularInUse, u"LIGHT", u"SPECULAR_ENABLE", 1);
  s.Pair(&wd->alphaInUse, u"LIGHT", u"ALPHA_ENABLE", 1);

  wd->wireframe = s.Bool(u"WIREFRAME", u"RENDER_WIREFRAME_ENABLE", 0);
  static const WCHAR* const kWire[4] = {u"WIREFRAME_COLOR_A", u"WIREFRAME_COLOR_R", u"WIREFRAME_COLOR_G",
                                        u"WIREFRAME_COLOR_B"};
  static const INT kWireDefault[4] = {0, 0, 150, 0};
  wd->wireframeColor = s.Color(u"WIREFRAME", kWire, kWireDefault);

  wd->text = s.Bool(u"TEXT", u"TEXT_ENABLE", 0);
  static const WCHAR* const kText[4] = {u"COLOR_TEXT_A", u"COLOR_TEXT_R", u"COLOR_TEXT_G", u"COLOR_TEXT_B"};
  static const INT kTextDefault[4] = {0, 0, 255, 255};
  wd->textColor = s.Color(u"TEXT", kText, kTextDefault);

  wd->gammaInitial = s.Int(u"GAMMA_CORRECTION", u"GAMMA_INITIAL", 128);
  wd->gammaRed = s.Int(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_RED", 0);
  wd->gammaGreen = s.Int(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_GREEN", 0);
  wd->gammaBlue = s.Int(u"GAMMA_CORRECTION", u"GAMMA_CORRECT_BLUE", 0);

  wd->pointSpriteMinSize = s.Float(u"POINT_SPRITE", u"MIN_SIZE", 0.0f);
  wd->pointSpriteMaxSize = s.Float(u"POINT_SPRITE", u"MAX_SIZE", 100.0f);
  wd->pointSpriteAttenuation[0] = s.Float(u"POINT_SPRITE", u"ATTENUATION_0", 1.0f);
  wd->pointSpriteAttenuation[1] = s.Float(u"POINT_SPRITE", u"ATTENUATION_1", 0.0f);
  wd->pointSpriteAttenuation[2] = s.Float(u"POINT_SPRITE", u"ATTENUATION_2", 0.00001f);
  fog.tableFog = 1;
  fog.fogMode = 0;
  fog.thirdFlag = 1;

  s.Pair(&wd->stencilShadowInUse, u"STENCIL_SHADOW", u"STENCIL_SHADOW", 1);
  // Depth testing has no settings key and starts switched on.
  wd->depthTestInUse = wd->depthTestConfigured = 1;
}

// Works in stages: record the sizes, create every module, create the math object and timer, read
// the settings, load the modules, then set up the view. A failure returns at once without undoing
// earlier stages; releasing what they made is left to Unload.
HRESULT CWorld::Load(HWND__* window, WORD virtualWidth, WORD virtualHeight, BYTE colorDepth, BYTE fullscreen,
                     BYTE resizable, BYTE verticalSync, DWORD screenOrientation, const WCHAR* /*dataPath*/,
                     WORD realWidth, WORD realHeight) {
  WorldData* wd = m_pWorldData;
  wd->virtualWidth = virtualWidth;
  wd->virtualHeight = virtualHeight;
  if (realWidth == kSameAsVirtual) realWidth = virtualWidth;
  if (realHeight == kSameAsVirtual) realHeight = virtualHeight;
  // Scaled by the current factors and rounded down: a real width of 801 with scaleX 0.5 becomes
  // 400. The factors are 1 until Resize changes them.
  wd->realWidth = WORD(std::floor(float(realWidth) * wd->scaleX));
  wd->realHeight = WORD(std::floor(float(realHeight) * wd->scaleY));
  wd->fullscreen = fullscreen;
  wd->resizable = resizable;
  wd->verticalSync = verticalSync;
  wd->colorDepth = colorDepth;
  wd->screenOrientation = screenOrientation;
  wd->windowRecreating = 0;
  wd->renderState = 1;
  wd->window = window;
  // The bracketed ratios are height over width, so 1024x768 logs 0.75; a width of 0 logs 0.00
  // instead of being divided by.
  LogMessage(wd->logPath, 0,
             u"# Resolutions: virtual (%dx%d:%d [%.02f]) / real (%dx%d [%.02f]) / factor (%.02f x %.02f) / "
             u"resizable=%d / vsync=%d\n",
             int(virtualWidth), int(virtualHeight), int(colorDepth),
             virtualWidth ? double(virtualHeight) / double(virtualWidth) : 0.0, int(wd->realWidth),
             int(wd->realHeight), wd->realWidth ? double(wd->realHeight) / double(wd->realWidth) : 0.0,
             double(wd->scaleX), double(wd->scaleY), int(resizable), int(verticalSync));

  // The renderer is the one module that must be registered; the loop below skips the other kinds
  // when they have no descriptor.
  const ModuleRegistration& renderer = wd->selectedModules[MODULE_3D];
  if (!renderer.descriptor) {
    SetErrorText(u"The main module is not correctly registered");
    LogMessage(wd->logPath, 0, u"# CWorld::Load failed! %s\n", wd->errorText);
    wd->lastResult = RESULT_NO_MAIN_MODULE;
    return RESULT_NO_MAIN_MODULE;
  }
  m_p3DEngine = renderer.create ? static_cast<C3DEngine*>(renderer.create(wd)) : nullptr;
  if (!m_p3DEngine) {
    LogMessage(wd->logPath, 0, kInstallFailures[MODULE_3D]);
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }

  // Holds the addresses of the member pointers, so the loops below can both fill and clear the
  // members by kind. The renderer's slot is null and is not used, as both loops start at
  // MODULE_AUDIO.
  CEngineModule** modules[MODULE_KIND_COUNT] = {nullptr, &m_pAudioEngine, &m_pInputEngine, &m_pNetworkEngine};
  for (int kind = MODULE_AUDIO; kind < MODULE_KIND_COUNT; ++kind) {
    const ModuleRegistration& r = wd->selectedModules[kind];
    if (!r.descriptor) continue;
    *modules[kind] = r.create ? static_cast<CEngineModule*>(r.create(wd)) : nullptr;
    // A registered module that cannot be created ends the load, whereas one that is created but
    // finds no device is merely dropped later.
    if (!*modules[kind]) {
      LogMessage(wd->logPath, 0, kInstallFailures[kind]);
      return RESULT_FAIL;
    }
  }

  m_pMath = new (std::nothrow) C3DMath();
  if (!m_pMath) {
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  wd->math = m_pMath;
  m_pTimerFactor = new (std::nothrow) CTimerFactor(wd);
  if (!m_pTimerFactor) {
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  wd->timerFactor = m_pTimerFactor;
  // Failure results have the top bit set and so are negative as an HRESULT, which is what the
  // tests against 0 rely on.
  if (m_pTimerFactor->Start() < 0) {
    LogMessage(wd->logPath, 0, u"# CWorld::Load failed! m_pTimerFactor failed !!!\n");
    return RESULT_FAIL;
  }

  // Gives all matrices a defined value before any module loads. The final projections are built
  // only near the end, when the view receives its orientation.
  m_pMath->Identity(AsMatrix(wd->sceneProjection));
  m_pMath->Identity(AsMatrix(wd->screenProjection));
  m_pMath->Identity(AsMatrix(wd->cameraMatrix));
  for (int i = 0; i < 16; ++i) wd->viewMatrix[i] = wd->cameraMatrix[i];
  m_pMath->Invert(AsMatrix(wd->viewMatrix));

  ReadRenderSettings();

  if (m_p3DEngine->Load(window) < 0) {
    LogMessage(wd->logPath, 0, u"# CWorld::Load failed! m_p3DEngine failed !!!\n");
    return RESULT_FAIL;
  }
  for (int kind = MODULE_AUDIO; kind < MODULE_KIND_COUNT; ++kind) {
    // A reference to the member itself, so clearing it below also clears the world's own pointer.
    CEngineModule*& module = *modules[kind];
    if (!module || module->Load(window) >= 0) continue;
    // A missing device is a warning: the program runs without that module.
    SetErrorText(kDeviceWarnings[kind]);
    LogMessage(wd->logPath, 0, u"# CWorld::Load warning! %s\n", wd->errorText);
    // This calls Unload on a module whose Load has just failed, so a module's Unload must cope
    // with a partly finished Load.
    DestroyModule(kind, module);
    // Clearing the pointer also changes behaviour: without an input module OnMessage reads the
    // keyboard from the window messages.
    module = nullptr;
  }

  // The fog, point sprite and lighting steps run on a renderer that is already loaded, and unlike
  // a missing audio, input or network device a failure here ends the load.
  if (m_p3DEngine->FogingInit() < 0) {
    LogMessage(wd->logPath, 0, u"# CWorld::Load failed! m_p3DEngine->FogingInit failed !!!\n");
    return RESULT_FAIL;
  }
  if (m_p3DEngine->PointSpriteInit() < 0) {
    LogMessage(wd->logPath, 0, u"# CWorld::Load failed! m_p3DEngine->PointSpriteInit failed !!!\n");
    return RESULT_FAIL;
  }
  if (m_p3DEngine->LightingInit(-1) < 0) {
    LogMessage(wd->logPath, 0, u"# CWorld::Load failed! m_p3DEngine->LightingInit failed !!!\n");
    return RESULT_FAIL;
  }

  C3DView* view = m_p3DEngine->GetView();
  SettingsReader s(wd->engineSettings);
  if (view && s.Bool(u"GAMMA_CORRECTION", u"GAMMA_CORRECTION_ENABLE", 0)) view->ApplyGamma();

  m_pMath->Identity(AsMatrix(wd->screenViewMatrix));
  if (view) {
    view->ResetView();
    // Stores the angle and rebuilds the projections. For a quarter turn it also exchanges the real
    // size, so 1920x1080 becomes 1080x1920 in the world data.
    view->SetOrientationAngle(screenOrientation);
    // The viewport comes from the virtual size times the scale, not from the real size that the
    // call above may have exchanged.
    view->SetViewport(0, 0, WORD(std::floor(float(virtualWidth) * wd->scaleX)),
                      WORD(std::floor(float(virtualHeight) * wd->scaleY)));
  }
  // Seed 0 takes the seed from the tick count; a repeatable sequence needs a fixed seed other than
  // 0.
  CRandom::Seed(wd, 0);
  return RESULT_OK;
}

// Destroys the modules first, while the math object, the timer and the module lists still exist.
// Each pointer is cleared as its object goes, so a second call finds none of them to destroy
// again.
HRESULT CWorld::Unload() {
  WorldData* wd = m_pWorldData;
  DestroyModule(MODULE_3D, m_p3DEngine);
  m_p3DEngine = nullptr;
  DestroyModule(MODULE_AUDIO, m_pAudioEngine);
  m_pAudioEngine = nullptr;
  DestroyModule(MODULE_INPUT, m_pInputEngine);
  m_pInputEngine = nullptr;
  DestroyModule(MODULE_NETWORK, m_pNetworkEngine);
  m_pNetworkEngine = nullptr;

  // Closed only when a pack lookup is set, the same condition under which SetParameters opens the
  // file.
  if (wd->packLookup && wd->mainPack.file) {
    std::fclose(wd->mainPack.file);
    wd->mainPack.file = nullptr;
  }
  delete m_pTimerFactor;
  m_pTimerFactor = nullptr;
  wd->timerFactor = nullptr;
  delete m_pMath;
  m_pMath = nullptr;
  wd->math = nullptr;
  // Comes after the modules are gone, because DestroyModule takes the destroy functions from
  // selectedModules.
  FreeModuleLists(wd);
  return RESULT_OK;
}

// Turns window messages into input state. The down flags last until the release, while the pressed
// and released flags stay until ClearFrameInput. The answer is RESULT_FAIL for every message,
// handled or not, so it does not tell the caller whether anything changed.
HRESULT CWorld::OnMessage(WorldMessage* message) {
  if (!message) return RESULT_FAIL;
  WorldData* wd = m_pWorldData;
  enum { kLeft = 0, kMiddle = 1, kRight = 2 };
  auto pointerFromMessage = [wd, message]() {
    wd->pointerPosition[0] = float(LOWORD(message->lParam));
    wd->pointerPosition[1] = float(HIWORD(message->lParam));
  };
  auto pressButton = [wd, message](int button) {
    // With the capture the window still gets the button's release when the pointer has left it;
    // otherwise the down flag could stay set.
    SetCapture(message->window);
    wd->buttonsDown[button] = 1;
    wd->buttonsPressed[button] = 1;
  };
  auto releaseButton = [wd](int button) {
    // The capture stays while another button is still held.
    if (!wd->buttonsDown[(button + 1) % 3] && !wd->buttonsDown[(button + 2) % 3]) ReleaseCapture();
    // Only a release whose press was seen sets the flag. In the test above, adding 1 and 2 modulo
    // 3 gives the other two buttons: for the right one, 2, these are 0 and 1.
    if (wd->buttonsDown[button]) wd->buttonsReleased[button] = 1;
    wd->buttonsDown[button] = 0;
  };

  // An input module, when one exists, owns the keyboard; the mouse is always read here.
  bool keyboard = m_pInputEngine == nullptr;
  switch (message->message) {
    case WM_KEYDOWN: {
      if (!keyboard) break;
      BYTE index = WorldKeyIndex(message->wParam);
      wd->keysDown[index] = 1;
      // Windows repeats WM_KEYDOWN while a key is held, so the pressed flag comes back in later
      // frames and the count rises with each repeat.
      wd->keysPressed[index] = 1;
      ++wd->pressedCount;
      break;
    }
    case WM_KEYUP: {
      if (!keyboard) break;
      BYTE index = WorldKeyIndex(message->wParam);
      // A key seen only going up (held when the focus came) counts but leaves no released flag.
      if (wd->keysDown[index]) wd->keysReleased[index] = 1;
      wd->keysDown[index] = 0;
      ++wd->releasedCount;
      break;
    }
    case WM_CHAR:
      // Keeps only the newest character: two that arrive before ClearFrameInput leave the second.
      if (keyboard) wd->lastCharacter = WORD(message->wParam);
      break;
    case WM_MOUSEMOVE:
      pointerFromMessage();
      break;
    case WM_LBUTTONDOWN:
      pressButton(kLeft);
      // Must run before the copy below, or the press position would be that of the previous mouse
      // message. Only the left button records a press position.
      pointerFromMessage();
      wd->pressPosition[0] = wd->pointerPosition[0];
      wd->pressPosition[1] = wd->pointerPosition[1];
      break;
    case WM_LBUTTONUP:
      releaseButton(kLeft);
      break;
    case WM_MBUTTONDOWN:
      pressButton(kMiddle);
      break;
    case WM_MBUTTONUP:
      releaseButton(kMiddle);
      break;
    case WM_RBUTTONDOWN:
      pressButton(kRight);
      break;
    case WM_RBUTTONUP:
      releaseButton(kRight);
      break;
    default:
      break;
  }
  return RESULT_FAIL;
}

// Records the new real size and derives the scale from it: 1600x900 over a virtual 800x600 gives
// 2.0 and 1.5. The virtual size stays, so game coordinates keep their range. With apply false the
// viewport is left alone.
HRESULT CWorld::Resize(WORD realWidth, WORD realHeight, bool apply) {
  WorldData* wd = m_pWorldData;
  // A minimised window reports a zero size; there is nothing to scale to.
  if (realWidth == 0 || realHeight == 0 || wd->virtualWidth == 0 || wd->virtualHeight == 0) return RESULT_OK;
  wd->realWidth = realWidth;
  wd->realHeight = realHeight;
  wd->scaleX = float(realWidth) / float(wd->virtualWidth);
  wd->scaleY = float(realHeight) / float(wd->virtualHeight);
  wd->scaleZ = 1.0f;
  if (apply && m_p3DEngine && m_p3DEngine->GetView()) m_p3DEngine->GetView()->SetViewport(0, 0, realWidth, realHeight);
  // Only state 0 moves on to 2; the 1 set by Load stays as it is.
  if (wd->renderState == 0) wd->renderState = 2;
  return RESULT_OK;
}

// Rebuilds the view matrix from the camera matrix, so a camera change takes effect at the next
// call. The answer is RESULT_OK even when there is no renderer or the camera matrix cannot be
// inverted.
HRESULT CWorld::Update() {
  if (m_p3DEngine && m_p3DEngine->GetView()) m_p3DEngine->GetView()->UpdateView();
  return RESULT_OK;
}

void CWorld::Render() {}

// Resets what belongs to one frame and leaves the down flags and pointer positions, which must
// outlast it. Call it after the frame has read its input and before the next messages are handled;
// clearing earlier would lose presses nobody has seen.
void CWorld::ClearFrameInput() {
  WorldData* wd = m_pWorldData;
  for (int i = 0; i < kWorldKeyCount; ++i) wd->keysReleased[i] = wd->keysPressed[i] = 0;
  wd->releasedCount = 0;
  wd->pressedCount = 0;
  wd->lastCharacter = 0;
  for (int i = 0; i < 3; ++i) wd->buttonsReleased[i] = wd->buttonsPressed[i] = 0;
}
