// The toolbar on the game test world: its textures in the pack, object names in the English game
// strings, a font whose glyphs all advance by the horizontal text size (a text of n characters at
// size 30 is 30n wide and 30 high) and records what it prints, a find-the-objects level whose
// silhouette model the mesh writer builds, and particles that count their bursts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "C3DEngine.h"
#include "C3DObject.h"
#include "CInertiaPosition.h"
#include "COrvaneFont.h"
#include "CParticules.h"
#include "CScreenBase.h"
#include "CToolbar.h"
#include "FontRecords.h"
#include "GameState.h"
#include "LayeredFixture.h"
#include "ScreenLayeredLevelBase.h"
#include "TestRenderer.h"
#include "WorldData.h"
#include "win32/Win32.h"

// Game strings 2 to 9: the objects' names.
constexpr INT kKey = 2;        // "Key"
constexpr INT kLamp = 3;       // "Lamp"
constexpr INT kUmbrella = 4;   // "Umbrella"
constexpr INT kLongName = 5;   // 40 characters
constexpr INT kRoomWide = 6;   // 31 characters: as wide as the room with START_X 15
constexpr INT kJustWider = 7;  // 32 characters
constexpr INT kTenA = 8;       // 10 characters
constexpr INT kTwentyB = 9;    // 20 characters

// The sizes the toolbar reads from the names of the strip's and the switch front's textures.
constexpr const char* kSizedNames =
    "[MENUBAR]\nMENUBAR_TEXTURE_FILE_NAME = menubar.64x1024.png\n"
    "[SWITCH]\nSWITCH_TEXTURE_FRONT_FILE_NAME = switch_front.128x64.png\n";

// One text the font was asked to print.
struct PrintedText {
  std::u16string text;
  float x, y;
  DWORD flags;
  DWORD color;
  float sx, sy;
};

class FixedAdvanceFont : public COrvaneFont {
 public:
  explicit FixedAdvanceFont(WorldData* worldData) : COrvaneFont(worldData) {
    std::vector<BYTE> file;
    AppendFontWord(&file, kGlyphFileVersion);
    for (DWORD k = 0; k < kGlyphFileRecords; ++k) AppendFontRect(&file, FontRect{0.0f, 0.0f, 0.1f, 0.1f});
    AppendFontMetrics(&file, FontMetrics{10, {0, 0, 0}, 100.0f, 100.0f});
    EXPECT_EQ(Create(kFontScreenMesh, kFontDefaultCapacity), 0);
    EXPECT_EQ(MakeGlyphDataFromAddress(file.data(), DWORD(file.size())), 0);
  }
  Vector3 Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD color, float sx, float sy,
                const Vector2*, const void*, DWORD) override {
    printed.push_back(PrintedText{text, position->x, position->y, flags, color, sx, sy});
    return Vector3{0.0f, 0.0f, 0.0f};
  }
  std::vector<PrintedText> printed;
};

// A find-the-objects level (or another kind) whose silhouette model the test gives.
class SilhouetteScene : public ScreenLayeredLevelBase {
 public:
  SilhouetteScene(WorldData* worldData, DWORD typeCode) : ScreenLayeredLevelBase(worldData, 0) {
    m_typeCode = typeCode;
  }
  HRESULT AllocateParamRecords() override { return AllocateLevelParams(sizeof(LevelParam)); }
  C3DObject* GetSilhouetteObject() const override { return silhouette; }
  using CScreenBase::LoadObjectFile;
  C3DObject* silhouette = nullptr;
};

// One upward burst as the toolbar asked for it.
struct Burst {
  float x, y, z;
  UINT texture, quad;
  DWORD fade;
  float life;
  DWORD color;
  Matrix4* parent;
};

class CountingParticules : public CParticules {
 public:
  using CParticules::CParticules;
  HRESULT ExplosionUp(const float* p, UINT texture, UINT quad, DWORD fade, float life, DWORD color,
                      Matrix4* parent) override {
    bursts.push_back(Burst{p[0], p[1], p[2], texture, quad, fade, life, color, parent});
    return 0;
  }
  std::vector<Burst> bursts;
};

struct ToolbarOptions {
  std::string settings = kSizedNames;
  // Level 0 of the world: none (0), or a level of that type code with the silhouette model below.
  DWORD levelType = 0;
  // Mesh-writer layers of the silhouette model (".sil.3dx" in the pack).
  std::string silhouette = "layer a -20 -10 40 20\nlayer b -15 -15 30 30\n";
  // Textures left out of the pack.
  std::vector<std::string> missing;
};

class ToolbarTest : public testing::Test {
 protected:
  void TearDown() override {
    if (world) {
      world->m_pToolbar = nullptr;
      world->m_pParticules = nullptr;
      // The scene is the test's: the world's list forgets it before the world's release.
      for (DWORD i = 0; world->m_pLevels && i < world->m_levelCount; ++i) world->m_pLevels[i] = nullptr;
    }
    if (toolbar) toolbar->Unload();
    toolbar.reset();
    if (scene && scene->silhouette && game) game->renderer->DeleteObject(scene->silhouette);
    scene.reset();
    particles.reset();
    game.reset();
    world = nullptr;
    wd = nullptr;
    state = nullptr;
    renderer = nullptr;
    font = nullptr;
  }

  // The world, the level and the toolbar; the toolbar's Load result.
  HRESULT Make(const ToolbarOptions& o = ToolbarOptions()) {
    GameWorldOptions w;
    const char* textures[] = {"toolbar_up_left.png",     "toolbar_up.png",     "toolbar_up_right.png",
                              "toolbar_left.png",        "toolbar_body.png",   "toolbar_right.png",
                              "toolbar_bottom_left.png", "toolbar_bottom.png", "toolbar_bottom_right.png",
                              "menubar.64x1024.png",     "menubar.png",        "switch_front.128x64.png",
                              "switch_front.png",        "switch_back.png",    "buttons.ingame.png",
                              "buttons.modes.png"};
    for (const char* name : textures) {
      bool left = false;
      for (const std::string& m : o.missing) left = left || m == name;
      if (!left) w.pack.push_back({name, Bytes(4, 1)});
    }
    if (o.levelType) w.pack.push_back({"_raw.full.Win32/_level_0.sil.3dx", MeshBytesOf(o.silhouette)});
    w.gameSettings = o.settings;
    w.strings = {u"Murloft",
                 u"Murloft",
                 u"Key",
                 u"Lamp",
                 u"Umbrella",
                 std::u16string(40, u'L'),
                 std::u16string(31, u'R'),
                 std::u16string(32, u'W'),
                 std::u16string(10, u'A'),
                 std::u16string(20, u'B')};
    game.reset(new GameTestWorld(w));
    EXPECT_EQ(game->loadResult, 0);
    wd = game->data;
    state = game->state;
    world = game->world;
    renderer = game->renderer;
    wd->frameFactor = 1.0;
    font = new FixedAdvanceFont(wd);
    world->m_pFont = font;

    if (o.levelType) {
      scene.reset(new SilhouetteScene(wd, o.levelType));
      world->m_levelCount = 1;
      world->m_pLevels = new ScreenLayeredLevelBase* [1] { scene.get() };
      world->m_pLevelTypeCodes = new DWORD[1]{o.levelType};
      scene->silhouette = renderer->CreateObject(0x8010, 0xC29);
      EXPECT_NE(scene->silhouette, nullptr);
      EXPECT_EQ(scene->LoadObjectFile(scene->silhouette, u"_raw.full.Win32/_level_0.sil.3dx"), 0);
    }
    particles.reset(new CountingParticules(wd));
    world->m_pParticules = particles.get();
    toolbar.reset(new CToolbar(wd));
    world->m_pToolbar = toolbar.get();
    return toolbar->Load();
  }

  // n updates of one tick.
  void Updates(int n) {
    for (int i = 0; i < n; ++i) toolbar->Update();
  }

  // The entry of the key, or null.
  const ToolbarItem* Entry(INT key) const {
    for (DWORD i = 0; i < toolbar->GetItemCount(); ++i) {
      if (toolbar->GetItem(i)->key == key) return toolbar->GetItem(i);
    }
    return nullptr;
  }

  // The keys of the list, in order.
  std::vector<INT> Keys() const {
    std::vector<INT> keys;
    for (DWORD i = 0; i < toolbar->GetItemCount(); ++i) keys.push_back(toolbar->GetItem(i)->key);
    return keys;
  }

  // The texts RenderItems prints, taken from the font.
  std::vector<PrintedText> RenderedTexts() {
    font->printed.clear();
    toolbar->RenderItems();
    return font->printed;
  }

  // The renderer's calls that begin with the prefix since the last call, then forgotten.
  std::vector<std::string> TakeCalls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : renderer->Calls()) {
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    renderer->ClearCalls();
    return out;
  }

  std::unique_ptr<GameTestWorld> game;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  RecordingGameWorld* world = nullptr;
  TestRenderer* renderer = nullptr;
  FixedAdvanceFont* font = nullptr;  // the world's
  std::unique_ptr<SilhouetteScene> scene;
  std::unique_ptr<CountingParticules> particles;
  std::unique_ptr<CToolbar> toolbar;
};

// Updates of f32 steps of speed from 0 until the sum passes 1, or from 1 until it falls below 0.
inline int StepsUp(float speed) {
  int n = 0;
  for (float p = 0.0f; !(p > 1.0f); p += speed) ++n;
  return n;
}
inline int StepsDown(float speed) {
  int n = 0;
  for (float p = 1.0f; !(p < 0.0f); p -= speed) ++n;
  return n;
}
