// A managed world for the media services' tests: the test renderer (the Direct3D 8 row unless
// another is asked for), the DirectSound engine on a pumped device when audio is wanted, game
// settings from a text, a data folder of the test's own and a main pack of given entries.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DSoundTestFaults.h"
#include "RiffBuilder.h"
#include "AudioDeviceRecord.h"
#include "CAudioEngineDX81.h"
#include "CAudioObjectDX81.h"
#include "CManagedWorld.h"
#include "CParametersStatic.h"
#include "ModuleRegistry.h"
#include "OrvaneBytes.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "PackWriter.h"
#include "TestRenderer.h"
#include "dsound/DSoundTestSeam.h"
#include "win32/Win32.h"
#include "Win32TestDoubles.h"

class CBrightnessManager;
class CMouseCursor;

inline std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A WAV file of a constant mono 16-bit level at 44,100 Hz, a tenth of a second by default.
inline std::vector<uint8_t> Tone(int16_t level, size_t frames = 4410) {
  return RiffBuilder::Wave(1, 44100, 16, RiffBuilder::Samples16(std::vector<int16_t>(frames, level)));
}

class MediaWorld : public CManagedWorld {
 public:
  HRESULT SetLaunchOptions(DWORD) override { return RESULT_OK; }
  HRESULT LoadOptions(const WCHAR*, const WCHAR*, DWORD, DWORD) override { return RESULT_FAIL; }
  HRESULT SaveOptions() override { return RESULT_FAIL; }
  HRESULT OnPointerDown(float, float, DWORD) override { return RESULT_OK; }
  HRESULT OnPointerMove(float, float, DWORD) override { return RESULT_OK; }
  HRESULT OnPointerCancel() override { return RESULT_OK; }
  HRESULT OnPointerUp(float, float, DWORD) override { return RESULT_OK; }
  HRESULT OnTwoPointerMove(float, float, float, float) override { return RESULT_OK; }
  HRESULT OnPointerWheel(float) override { return RESULT_OK; }

  // The world takes the services: it unloads and deletes them with itself.
  void GiveBrightnessManager(CBrightnessManager* manager) { m_pBrightness = manager; }
  void GiveMouseCursor(CMouseCursor* cursor) { m_pMouseCursor = cursor; }
  DWORD SourceKinds() const { return m_sourceKinds; }
};

struct MediaOptions {
  bool audio = false;
  WORD width = 1024;
  WORD height = 768;
  BYTE fullscreen = 0;
  DWORD orientation = 1;
  // The renderer row the test renderer stands for; null: Direct3D 8.
  const ModuleDescriptor* renderer = nullptr;
  std::string gameSettings;
  std::vector<PackEntry> pack;
  DWORD sourceKinds = 0x42422;
};

class MediaTest : public testing::Test {
 protected:
  void TearDown() override {
    if (world) {
      world->Unload();
      delete world;
    }
    world = nullptr;
    settings_.reset();
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      std::filesystem::remove_all(OutsideFolderName(), ignored);
    }
    DSoundTestClearFaults();
    DSoundUseManualPump(false);
    Win32TestClock().active = false;
  }

  // The world loads at once; the test fails when it does not.
  void LoadWorld(const MediaOptions& o = MediaOptions()) {
    DSoundUseManualPump(true);
    world = new MediaWorld();
    wd = world->GetWorldData();
    settingsText_ = o.gameSettings;
    settings_.reset(new CParametersStatic(settingsText_.data(), settingsText_.size()));
    wd->gameSettings = settings_.get();
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = "media_" + test;
    for (char& c : folder_) {
      if (c == '/') c = '_';
    }
    std::filesystem::create_directories(folder_);
    dataPath_ = Wide(folder_ + "/");
    world->SetIdentity(o.sourceKinds, u"MediaTest", u"MediaTest", dataPath_.c_str(), -1);

    const ModuleDescriptor* renderer = o.renderer ? o.renderer : &g_RendererDescriptors[2];
    TestRenderer::Register(wd, renderer);
    if (o.audio) {
      ModuleRegistration* r = RegisterModule(MODULE_AUDIO, wd);
      ASSERT_NE(r, nullptr);
      r->descriptor = &g_AudioDescriptors[2];
      r->create = CAudioEngineDX81::CreateModuleInstance;
      r->destroy = DestroyModuleInstance;
    }
    ASSERT_EQ(ValidPlatform(WORD(renderer->index), o.audio ? 2 : 0, 0, 0, wd), RESULT_OK);
    // The sound device needs a window handle; nothing else looks at it.
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x1000));
    ASSERT_EQ(world->Load(window, o.width, o.height, 32, o.fullscreen, 0, 0, o.orientation, dataPath_.c_str(),
                          0xFFFF, 0xFFFF),
              RESULT_OK);
    renderer_ = static_cast<TestRenderer*>(world->Get3DEngine());
    ASSERT_NE(renderer_, nullptr);
    if (o.audio) {
      audio = static_cast<CAudioEngineDX81*>(world->GetAudioEngine());
      ASSERT_NE(audio, nullptr);
      ASSERT_EQ(DSoundGetOutputKind(Device()), DSOUND_OUTPUT_MANUAL);
    }
    if (!o.pack.empty()) {
      Bytes pack;
      std::string error;
      ASSERT_TRUE(BuildPack(o.pack, kBuildScrambleKey, true, &pack, &error)) << error;
      // The world closes the pack at its Unload.
      wd->mainPack.file = std::tmpfile();
      ASSERT_NE(wd->mainPack.file, nullptr);
      std::fwrite(pack.data(), 1, pack.size(), wd->mainPack.file);
      wd->mainPack.directoryOffset = 0;
      wd->packLookup = PackFindEntry;
    }
  }

  TestRenderer* Renderer() { return renderer_; }
  IDirectSound8* Device() { return audio ? audio->GetDeviceRecord()->device : nullptr; }
  const std::u16string& DataPath() const { return dataPath_; }

  // Writes a file under the data folder (its folders made as needed); the name uses "/".
  void WriteDataFile(const std::string& name, const std::vector<uint8_t>& bytes) { WriteFile(folder_ + "/" + name, bytes); }
  // Writes a file beside the data folder.
  void WriteOutsideFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile(OutsideFolderName() + "/" + name, bytes);
  }
  std::string OutsideFolderName() const { return folder_ + "_outside"; }

  // The next frames of the mix, interleaved left and right.
  std::vector<int16_t> Mix(size_t frames) {
    std::vector<int16_t> out(2 * frames, 12345);
    EXPECT_EQ(DSoundTestMix(Device(), out.data(), frames), DS_OK);
    return out;
  }

  MediaWorld* world = nullptr;
  WorldData* wd = nullptr;
  CAudioEngineDX81* audio = nullptr;

 private:
  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  TestRenderer* renderer_ = nullptr;
  std::string settingsText_;
  std::unique_ptr<CParameters> settings_;
  std::string folder_;
  std::u16string dataPath_;
};
