#include "ChapterWorld.h"

#include <cstdlib>

#include "C3DEngineDX81.h"
#include "CAudioEngineDX81.h"
#include "CParametersEmbedded.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "DSoundTestFaults.h"
#include "GlWorld.h"
#include "ModuleRegistry.h"
#include "OrvaneBytes.h"
#include "OrvaneStrings.h"
#include "PackFile.h"
#include "ScreenLayeredBase.h"
#include "TestRenderer.h"
#include "WorldData.h"
#include "dsound/DSoundTestSeam.h"
#include "win32/Win32File.h"
#include "murloft_settings.h"

namespace {

constexpr WORD kOpenGLDescriptor = 4;
constexpr WORD kDirect3D8Descriptor = 2;
constexpr WORD kAudioDescriptor = 2;
constexpr INT kWin32Platform = 0;
bool g_recordStrings = false;

std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text) out += char(*text < 0x80 ? *text : '?');
  return out;
}

HRESULT RecordingPackLookup(const WCHAR* name, PackHandle* pack) {
  const HRESULT result = PackFindEntry(name, pack);
  ChapterWorld::Asks().push_back(PackAsk{Narrow(name), result >= 0});
  return result;
}

void RecordStringUse(DWORD index) {
  if (g_recordStrings) ChapterWorld::StringUses().insert(index);
}

}  // namespace

std::vector<PackAsk>& ChapterWorld::Asks() {
  static std::vector<PackAsk> asks;
  return asks;
}

std::set<DWORD>& ChapterWorld::StringUses() {
  static std::set<DWORD> uses;
  return uses;
}

void ChapterWorld::RecordStrings(bool on) { g_recordStrings = on; }

std::string ChapterWorld::DataFolder() {
  const char* folder = std::getenv("ORVANE_DEMO_DATA");
  std::string path = folder ? folder : "Data_full_Win32";
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

ChapterWorld::ChapterWorld(const ChapterWorldOptions& o) {
  Asks().clear();
  StringUses().clear();
  SetStringUseRecorder(RecordStringUse);
  g_recordStrings = true;
  // Options and profiles are read from (and would be written to) the user's data folder: here an
  // empty one of the test's own.
  if (const char* home = std::getenv("XDG_DATA_HOME")) {
    hadDataHome_ = true;
    savedDataHome_ = home;
  }
  setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);

  world = new ChapterGameWorld();
  data = world->GetWorldData();
  engineSettings_.reset(new CParametersEmbedded(murloft_settings::kEngineSettings,
                                                murloft_settings::kEngineSettingsSize, kBuildScrambleKey));
  gameSettings_.reset(new CParametersEmbedded(murloft_settings::kGameSettings, murloft_settings::kGameSettingsSize,
                                              kBuildScrambleKey));
  const std::u16string dataPath = Utf8ToWide(DataFolder().c_str());
  world->Configure(u"Murloft", dataPath.c_str(), 0, 0);
  // As the program sets the world up: the multi-page font, the Win32 row of the platform table.
  world->SetForceMultiPageFont(1);
  world->SetPlatformIndex(kWin32Platform);
  const std::u16string pack = dataPath + u"Murloft_full_Win32.pak";
  if (world->SetParameters(engineSettings_.get(), gameSettings_.get(), nullptr, pack.c_str(), 0, RecordingPackLookup,
                           nullptr) < 0)
    return;

  WORD renderer = kDirect3D8Descriptor;
  if (o.openGL || o.direct3D8) {
    // A real renderer on an offscreen window.
    if (o.openGL) renderer = kOpenGLDescriptor;
    window_.reset(new GlTestWindow(o.width, o.height));
    ModuleRegistration* r = RegisterModule(MODULE_3D, data);
    if (!r) return;
    r->descriptor = &g_RendererDescriptors[renderer];
    r->create = o.openGL ? &C3DEngineGL::CreateModuleInstance : &C3DEngineDX81::CreateModuleInstance;
    r->destroy = &DestroyModuleInstance;
  } else {
    TestRenderer::Register(data);
  }
  if (o.audio) {
    DSoundUseManualPump(true);
    manualPump_ = true;
    ModuleRegistration* r = RegisterModule(MODULE_AUDIO, data);
    if (!r) return;
    r->descriptor = &g_AudioDescriptors[kAudioDescriptor];
    r->create = CAudioEngineDX81::CreateModuleInstance;
    r->destroy = DestroyModuleInstance;
  }
  loadResult = ValidPlatform(renderer, o.audio ? kAudioDescriptor : 0, 0, 0, data);
  if (loadResult < 0) return;
  // The sound device needs a window handle; nothing else looks at it without a real renderer.
  HWND window = window_ ? window_->handle() : reinterpret_cast<HWND>(uintptr_t(0x1000));
  loadResult = world->Load(window, o.width, o.height, 32, 0, 0, 0, 1, dataPath.c_str(), 0xFFFF, 0xFFFF);
}

ChapterWorld::~ChapterWorld() {
  world->Unload();
  delete world;
  window_.reset();
  SetStringUseRecorder(nullptr);
  g_recordStrings = false;
  if (manualPump_) {
    DSoundTestClearFaults();
    DSoundUseManualPump(false);
  }
  if (hadDataHome_) {
    setenv("XDG_DATA_HOME", savedDataHome_.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

HRESULT ChapterWorld::ReadRaw(const WCHAR* suffix, ScreenLayeredBase* screen) {
  CStream* stream = world->OpenGameRaw(suffix, u"# raw \"%s\" is missing !!!\n");
  if (!stream) return RESULT_FAIL;
  const HRESULT result = screen->ReadReleaseData(stream);
  stream->Close();
  delete stream;
  return result;
}
