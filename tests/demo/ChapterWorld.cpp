/*
 * Brings up a real game world for a test and records what it asks for and prints. The constructor
 * installs the recorders, redirects the user's data folder, configures the world, registers the
 * renderer and audio modules, and only then loads. It stops at the first failing step, which
 * leaves loadResult negative for the test to check. The records, the recorders and the environment
 * variable belong to the whole process, so only one ChapterWorld should be alive at a time; the
 * destructor takes the recorders out and puts the variable back.
 */
#include "ChapterWorld.h"

#include <algorithm>
#include <cstdlib>

#include "C3DEngineDX81.h"
#include "CAudioEngineDX81.h"
#include "COrvaneFont.h"
#include "CParametersEmbedded.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "DSoundTestFaults.h"
#include "DX81RendererState.h"
#include "GlWorld.h"
#include "ModuleRegistry.h"
#include "OrvaneBytes.h"
#include "OrvaneStrings.h"
#include "PackFile.h"
#include "ScreenLayeredBase.h"
#include "TestRenderer.h"
#include "WorldData.h"
#include "d3d8/D3D8.h"
#include "dsound/DSoundTestSeam.h"
#include "wgl/OpenGL.h"
#include "win32/Win32File.h"
#include "murloft_settings.h"

namespace {

// Rows of g_RendererDescriptors and g_AudioDescriptors. The same numbers go to ValidPlatform, so
// the platform that is checked matches the modules that were registered.
constexpr WORD kOpenGLDescriptor = 4;
constexpr WORD kDirect3D8Descriptor = 2;
constexpr WORD kAudioDescriptor = 2;
constexpr INT kWin32Platform = 0;
bool g_recordStrings = false;
bool g_textsShown = true;

// Each UTF-16 unit gives one char, with '?' for anything outside ASCII, so the length is kept;
// null gives an empty string.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text) out += char(*text < 0x80 ? *text : '?');
  return out;
}

// Failed lookups are recorded too, with found false, and the world gets the result unchanged.
HRESULT RecordingPackLookup(const WCHAR* name, PackHandle* pack) {
  const HRESULT result = PackFindEntry(name, pack);
  ChapterWorld::Asks().push_back(PackAsk{Narrow(name), result >= 0});
  return result;
}

void RecordStringUse(DWORD index) {
  if (g_recordStrings) ChapterWorld::StringUses().insert(index);
}

// A text's box: the print's, through the matrix it is drawn with (kTextMatrix: 16 floats, the
// translation in the last row).
bool RecordPrint(const FontPrint& printed) {
  float x0 = printed.at.x, y0 = printed.at.y;
  float x1 = x0 + printed.size.x, y1 = y0 + printed.size.y;
  if ((printed.flags & kTextMatrix) && printed.extra) {
    // Points are row vectors, so x' = x*m[0] + y*m[4] + m[12]. Two opposite corners are mapped and
    // then sorted, because a mirroring matrix swaps them: x from 10 to 30 with m[0] = -1, m[4] = 0
    // and m[12] = 100 gives 90 and 70, stored as x0 = 70, x1 = 90.
    const float* m = static_cast<const float*>(printed.extra);
    auto tx = [m](float x, float y) { return x * m[0] + y * m[4] + m[12]; };
    auto ty = [m](float x, float y) { return x * m[1] + y * m[5] + m[13]; };
    const float ax = tx(x0, y0), ay = ty(x0, y0), bx = tx(x1, y1), by = ty(x1, y1);
    x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
  }
  ChapterWorld::Prints().push_back(PrintedLine{std::u16string(printed.text), printed.text, x0, y0, x1, y1,
                                               printed.color, printed.flags});
  // The line is stored before this answer is given, so hidden texts are still listed.
  return g_textsShown;
}

}  // namespace

// The list is a function's static, not a member: it can still be read after the world is
// destroyed, and the next constructor empties it.
std::vector<PackAsk>& ChapterWorld::Asks() {
  static std::vector<PackAsk> asks;
  return asks;
}

std::set<DWORD>& ChapterWorld::StringUses() {
  static std::set<DWORD> uses;
  return uses;
}

void ChapterWorld::RecordStrings(bool on) { g_recordStrings = on; }

std::vector<PrintedLine>& ChapterWorld::Prints() {
  static std::vector<PrintedLine> prints;
  return prints;
}

void ChapterWorld::ShowTexts(bool shown) { g_textsShown = shown; }

std::string ChapterWorld::DataFolder() {
  const char* folder = std::getenv("ORVANE_DEMO_DATA");
  std::string path = folder ? folder : "Data_full_Win32";
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

ChapterWorld::ChapterWorld(const ChapterWorldOptions& o) {
  // The records are emptied and the recorders set before the world exists, so what it asks for
  // while loading is counted as well.
  Asks().clear();
  StringUses().clear();
  SetStringUseRecorder(RecordStringUse);
  g_recordStrings = true;
  Prints().clear();
  g_textsShown = true;
  SetTextPrintRecorder(RecordPrint);
  // Options and profiles are read from (and would be written to) the user's data folder: here an
  // empty one of the test's own.
  if (const char* home = std::getenv("XDG_DATA_HOME")) {
    // The value is copied before setenv, which may invalidate the pointer getenv returned. The
    // flag tells a variable that was unset from one that was set but empty, so that the destructor
    // can restore either.
    hadDataHome_ = true;
    savedDataHome_ = home;
  }
  setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);

  world = new ChapterGameWorld();
  data = world->GetWorldData();
  // The world is handed plain pointers to both settings objects. As members they are destroyed
  // after the destructor's body, and so after the world.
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

  // The test renderer goes by the Direct3D 8 number too; only the OpenGL option changes it.
  WORD renderer = kDirect3D8Descriptor;
  if (o.openGL || o.direct3D8) {
    // A real renderer on an offscreen window.
    if (o.openGL) renderer = kOpenGLDescriptor;
    // OpenGL wins when both options are set. ReadFrame picks its way of reading the pixels by this
    // flag.
    direct3D8_ = !o.openGL;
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
    // Noted at once, so that the destructor switches the manual pump off even if a later step
    // returns early.
    manualPump_ = true;
    ModuleRegistration* r = RegisterModule(MODULE_AUDIO, data);
    if (!r) return;
    r->descriptor = &g_AudioDescriptors[kAudioDescriptor];
    r->create = CAudioEngineDX81::CreateModuleInstance;
    r->destroy = DestroyModuleInstance;
  }
  // The modules must be registered by now. A negative answer stays in loadResult and Load is not
  // tried.
  loadResult = ValidPlatform(renderer, o.audio ? kAudioDescriptor : 0, 0, 0, data);
  if (loadResult < 0) return;
  // The sound device needs a window handle; nothing else looks at it without a real renderer.
  HWND window = window_ ? window_->handle() : reinterpret_cast<HWND>(uintptr_t(0x1000));
  loadResult = world->Load(window, o.width, o.height, 32, 0, 0, 0, 1, dataPath.c_str(), 0xFFFF, 0xFFFF);
}

ChapterWorld::~ChapterWorld() {
  world->Unload();
  delete world;
  // The window goes after the world, whose renderer was created on it.
  window_.reset();
  SetStringUseRecorder(nullptr);
  g_recordStrings = false;
  SetTextPrintRecorder(nullptr);
  // The printed lines keep pointers to the game's own text buffers, so they are dropped with the
  // world; the lookups and string indices are plain copies and stay.
  Prints().clear();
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

std::vector<BYTE> ChapterWorld::ReadFrame() const {
  const WORD width = data->virtualWidth, height = data->virtualHeight;
  std::vector<BYTE> rgb(size_t(width) * height * 3);
  // OpenGL's rows are flipped while copying: at a height of 768, output row 0 comes from row 767.
  if (!direct3D8_) {
    std::vector<BYTE> rgba(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows run bottom up.
    for (size_t y = 0; y < height; ++y)
      for (size_t x = 0; x < width; ++x)
        for (size_t c = 0; c < 3; ++c) rgb[(y * width + x) * 3 + c] = rgba[((height - 1 - y) * width + x) * 4 + c];
    return rgb;
  }
  auto* engine = static_cast<C3DEngineDX81*>(world->Get3DEngine());
  IDirect3DDevice8* device = engine ? engine->GetState().device : nullptr;
  IDirect3DSurface8* surface = nullptr;
  if (!device || device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) < 0) return {};
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  bool read = false;
  // The size is compared before locking because the loops below run over the virtual size and
  // would leave a smaller surface.
  if (surface->GetDesc(&desc) == D3D_OK && desc.Width == width && desc.Height == height &&
      surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    for (size_t y = 0; y < height; ++y) {
      // Rows are found by the pitch, which may be larger than width * 4.
      const BYTE* row = static_cast<const BYTE*>(locked.pBits) + y * size_t(locked.Pitch);
      for (size_t x = 0; x < width; ++x) {
        // X8R8G8B8: blue, green, red in memory order.
        rgb[(y * width + x) * 3] = row[x * 4 + 2];
        rgb[(y * width + x) * 3 + 1] = row[x * 4 + 1];
        rgb[(y * width + x) * 3 + 2] = row[x * 4];
      }
    }
    surface->UnlockRect();
    read = true;
  }
  // GetBackBuffer added a reference, given back here whether or not the pixels could be read.
  surface->Release();
  if (!read) return {};
  return rgb;
}

// The opened stream is ours to close and delete, also when the screen fails to read it. A missing
// file gives RESULT_FAIL and leaves the screen untouched.
HRESULT ChapterWorld::ReadRaw(const WCHAR* suffix, ScreenLayeredBase* screen) {
  CStream* stream = world->OpenGameRaw(suffix, u"# raw \"%s\" is missing !!!\n");
  if (!stream) return RESULT_FAIL;
  const HRESULT result = screen->ReadReleaseData(stream);
  stream->Close();
  delete stream;
  return result;
}
