// A game world for the interface components' tests: the test renderer, the DirectSound engine on a
// pumped device when audio is wanted, game settings and external parameters from texts, a game
// state, textures as blocks found by the static lookup, and a font that records what it prints.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CAudioEngineDX81.h"
#include "CMurloftWorld.h"
#include "COrvaneFont.h"
#include "CParametersStatic.h"
#include "CSoundsManager.h"
#include "CStreamMemory.h"
#include "GameState.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "SoundFiles.h"
#include "TempFolder.h"
#include "TestRenderer.h"
#include "WorldData.h"
#include "DSoundTestFaults.h"
#include "dsound/DSoundTestSeam.h"

// Texture files as blocks in the program: the test renderer makes a texture as wide as the block.
struct TextureBlocks {
  static std::map<std::u16string, std::vector<BYTE>>& Blocks() {
    static std::map<std::u16string, std::vector<BYTE>> blocks;
    return blocks;
  }
  static HRESULT Lookup(const WCHAR* name, StaticLookupResult* result) {
    auto it = Blocks().find(name);
    if (it == Blocks().end()) return RESULT_FAIL;
    result->address = it->second.data();
    result->size = DWORD(it->second.size());
    return RESULT_OK;
  }
  static void Add(const std::u16string& name, size_t width = 4) {
    Blocks()[name] = std::vector<BYTE>(width, 0x7F);
  }
};

// One text the font was asked to print.
struct PrintedText {
  std::u16string text;
  float x, y, z;
  DWORD flags;
  DWORD color;
  float sx, sy;
};

// Records every Print and draws nothing.
class RecordingFont : public COrvaneFont {
 public:
  explicit RecordingFont(WorldData* worldData) : COrvaneFont(worldData) {}
  Vector3 Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD color, float sx, float sy,
                const Vector2*, const void*, DWORD) override {
    printed.push_back(PrintedText{text, position->x, position->y, position->z, flags, color, sx, sy});
    return Vector3{0.0f, 0.0f, 0.0f};
  }
  std::vector<PrintedText> printed;
};

// The game world with the game's own loading left out: the tests give it the services they need.
class InterfaceWorld : public CMurloftWorld {
 public:
  HRESULT LoadWorld(DWORD) override { return RESULT_OK; }
  HRESULT UnloadWorld() override { return RESULT_OK; }
  // The world takes each and deletes it with itself.
  void GiveFont(COrvaneFont* font) { m_pFont = font; }
  // The sounds manager the world's Load made goes first.
  void GiveSounds(CSoundsManager* sounds) {
    if (m_pSounds && m_pSounds != sounds) {
      m_pSounds->Unload();
      delete m_pSounds;
    }
    m_pSounds = sounds;
  }
  void GiveExternalParameters(CParameters* parameters) { m_pExternalParameters = parameters; }
  void SetFontType(INT type) { m_fontType = type; }
};

struct InterfaceOptions {
  bool audio = false;
  std::string gameSettings;
  std::string externalParameters;
  // Names of sound files under the data folder, in list order; each is written as a short tone
  // unless it starts with "missing".
  std::vector<std::string> sounds;
};

class InterfaceTest : public testing::Test {
 protected:
  void TearDown() override {
    if (world) {
      world->Unload();
      delete world;
    }
    world = nullptr;
    state = nullptr;
    TextureBlocks::Blocks().clear();
    DSoundTestClearFaults();
    DSoundUseManualPump(false);
  }

  // The world loads at once; the test fails when it does not.
  void LoadWorld(const InterfaceOptions& o = InterfaceOptions()) {
    DSoundUseManualPump(true);
    world = new InterfaceWorld();
    wd = world->GetWorldData();
    gameText_ = o.gameSettings;
    gameSettings_.reset(new CParametersStatic(gameText_.data(), gameText_.size()));
    wd->gameSettings = gameSettings_.get();
    dataPath_ = Utf8ToWide((folder_.path() + "/").c_str());
    // Textures from blocks of the program, raw data from the pack.
    world->SetIdentity(0x42421, u"InterfaceTest", u"Murloft", dataPath_.c_str(), -1);
    TestRenderer::Register(wd);
    if (o.audio) {
      ModuleRegistration* r = RegisterModule(MODULE_AUDIO, wd);
      ASSERT_NE(r, nullptr);
      r->descriptor = &g_AudioDescriptors[2];
      r->create = CAudioEngineDX81::CreateModuleInstance;
      r->destroy = DestroyModuleInstance;
    }
    ASSERT_EQ(ValidPlatform(2, o.audio ? 2 : 0, 0, 0, wd), RESULT_OK);
    // The sound device needs a window handle; nothing else looks at it.
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x1000));
    ASSERT_EQ(world->Load(window, 1024, 768, 32, 0, 0, 0, 1, dataPath_.c_str(), 0xFFFF, 0xFFFF), RESULT_OK);
    renderer = static_cast<TestRenderer*>(world->Get3DEngine());
    ASSERT_NE(renderer, nullptr);
    wd->staticLookup = &TextureBlocks::Lookup;
    wd->frameFactor = 1.0;

    // The world's own game state, with the values the game's load gives it at the reference size.
    state = wd->gameState;
    ASSERT_NE(state, nullptr);
    state->scaleX = state->scaleY = state->meanScale = state->fontScale = 1.0f;
    state->gameTextSize[0] = state->gameTextSize[1] = 30.0f;
    state->gameTextColor = 0xFFFFFFFF;

    font = new RecordingFont(wd);
    world->GiveFont(font);
    if (!o.externalParameters.empty()) {
      externalText_ = o.externalParameters;
      world->GiveExternalParameters(new CParametersStatic(externalText_.data(), externalText_.size()));
    }
    if (o.audio) {
      audio = static_cast<CAudioEngineDX81*>(world->GetAudioEngine());
      ASSERT_NE(audio, nullptr);
      ASSERT_EQ(DSoundGetOutputKind(Device()), DSOUND_OUTPUT_MANUAL);
      soundList_ = SoundListBytes(o.sounds);
      for (const std::string& name : o.sounds) {
        if (name.rfind("missing", 0) != 0) folder_.Write(name, Tone(8000));
      }
      sounds = new CSoundsManager(wd, 0x42422, [this](const WCHAR*, DWORD) -> CStream* {
        CStream* s =
            new CStreamMemory(STREAM_READ, static_cast<const void*>(soundList_.data()), soundList_.size());
        s->Open();
        return s;
      });
      world->GiveSounds(sounds);
      ASSERT_EQ(sounds->Load(), RESULT_OK);
      ASSERT_EQ(sounds->OnRawSounds(u""), RESULT_OK);
    }
  }

  IDirectSound8* Device() { return audio ? audio->GetDeviceRecord()->device : nullptr; }

  // The next frames of the mix, interleaved left and right.
  std::vector<int16_t> Mix(size_t frames) {
    std::vector<int16_t> out(2 * frames, 12345);
    EXPECT_EQ(DSoundTestMix(Device(), out.data(), frames), DS_OK);
    return out;
  }
  static bool Silent(const std::vector<int16_t>& samples) {
    for (int16_t s : samples) {
      if (s != 0) return false;
    }
    return true;
  }

  // The draws the renderer recorded since the last call.
  std::vector<std::string> TakeDraws() {
    std::vector<std::string> draws;
    for (const std::string& c : renderer->Calls()) {
      if (c.rfind("DrawPrimitives", 0) == 0) draws.push_back(c);
    }
    renderer->ClearCalls();
    return draws;
  }

  InterfaceWorld* world = nullptr;
  WorldData* wd = nullptr;
  TestRenderer* renderer = nullptr;
  GameState* state = nullptr;
  RecordingFont* font = nullptr;
  CAudioEngineDX81* audio = nullptr;
  CSoundsManager* sounds = nullptr;

 private:
  TempFolder folder_;
  std::u16string dataPath_;
  std::string gameText_;
  std::string externalText_;
  std::unique_ptr<CParameters> gameSettings_;
  std::vector<uint8_t> soundList_;
};
