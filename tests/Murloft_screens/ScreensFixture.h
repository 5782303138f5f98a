// The interface screens' tests: tooltip panels built from raw-writer and mesh-writer descriptions
// on the game test world, recording their sounds, with the world's level and tooltip lists set by
// the test; and the helpers the background, marker, border and flashlight tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "C3DObject.h"
#include "CParamActionListBase.h"
#include "CStreamMemory.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameTestWorld.h"
#include "MeshWriter.h"
#include "RawWriter.h"
#include "ScreenLayeredTooltipInventory.h"
#include "ScreenLayeredTooltipSimple.h"
#include "TestRenderer.h"
#include "WorldData.h"

// The bytes a raw-writer description gives; an empty result fails the test.
inline Bytes RawOf(const std::string& text) {
  RawWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Parse(text, &error)) << error;
  return writer.GetBytes();
}

inline Bytes MeshOf(const std::string& text) {
  MeshWriter writer;
  std::string error;
  Bytes bytes;
  EXPECT_TRUE(writer.Parse(text, &error) && writer.MeshBytes(&bytes, &error)) << error;
  return bytes;
}

inline Bytes AnimationsOf(const std::string& text) {
  MeshWriter writer;
  std::string error;
  Bytes bytes;
  EXPECT_TRUE(writer.Parse(text, &error) && writer.AnimationBytes(&bytes, &error)) << error;
  return bytes;
}

// A read stream over bytes the caller keeps.
class BytesStream {
 public:
  explicit BytesStream(const Bytes& bytes)
      : stream_(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size()) {
    stream_.Open();
  }
  explicit BytesStream(Bytes&&) = delete;
  CStream* get() { return &stream_; }

 private:
  CStreamMemory stream_;
};

// What a write stream holds once it is closed.
class WrittenStream {
 public:
  WrittenStream() : stream_(STREAM_WRITE, buffer_, sizeof buffer_) { stream_.Open(); }
  CStream* get() { return &stream_; }
  Bytes Bytes_() { return Bytes(buffer_, buffer_ + size_t(stream_.Tell())); }

 private:
  unsigned char buffer_[1 << 16];
  CStreamMemory stream_;
};

// A panel of either kind whose sounds are recorded instead of played ("kNoSoundIndex" is never
// recorded, as it never sounds).
template <class Kind>
class Recorded : public Kind {
 public:
  Recorded(WorldData* worldData, WORD index) : Kind(worldData, index) {}
  std::vector<WORD> played;
  std::vector<WORD> loaded;
  using Kind::m_progress;
  using Kind::m_state;

 protected:
  void PlayScreenSound(WORD index) override {
    if (index != kNoSoundIndex) played.push_back(index);
  }
  void LoadScreenSound(WORD index) override {
    if (index != kNoSoundIndex) loaded.push_back(index);
  }
};
using SimplePanel = Recorded<ScreenLayeredTooltipSimple>;
using InventoryPanel = Recorded<ScreenLayeredTooltipInventory>;

// An action list that notes "<name> <target>" in the log where it is applied.
class RecordingList : public CParamActionListBase {
 public:
  RecordingList(std::vector<std::string>* log, const char* name)
      : CParamActionListBase(nullptr), log_(log), name_(name) {}
  HRESULT Apply(INT target) override {
    log_->push_back(name_ + " " + std::to_string(target));
    return 0;
  }
  UINT GetElementWidth() const override { return 2; }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// The panel model of the tests: layer 0 the background (0..200 x 0..300), layers 1 and 2 items
// (20..70 and 100..150 x 20..70), layer 3 the tab (200..240 x 0..80), all list quads, for the
// scene and the collision mesh alike.
constexpr const char* kPanelMesh =
    "layer bg 0 0 200 300 list\n"
    "layer a 20 20 50 50 list\n"
    "layer b 100 20 50 50 list\n"
    "layer tab 200 0 40 80 list\n";
// Its layer block (the raw file after its header): kinds BG, CO, CO, BT; the items hidden until
// they are collected.
constexpr const char* kPanelLayers =
    "layers\n"
    "layer kind=BG flags=visible|active\n"
    "layer kind=CO flags=active\n"
    "layer kind=CO flags=active\n"
    "layer kind=BT flags=visible|active\n"
    "param\n";

// The world's pack with the panel model for tooltips 0 to 7.
inline GameWorldOptions PanelWorld(WORD width = 1024, WORD height = 768) {
  GameWorldOptions o;
  o.width = width;
  o.height = height;
  const Bytes mesh = MeshOf(kPanelMesh);
  const Bytes animations = AnimationsOf(kPanelMesh);
  for (int i = 0; i < 8; ++i) {
    const std::string stem = "_raw.full.Win32/_tooltip_" + std::to_string(i);
    o.pack.push_back({stem + ".obj.3dx", mesh});
    o.pack.push_back({stem + ".ani.3dx", animations});
    o.pack.push_back({stem + ".col.3dx", mesh});
  }
  return o;
}

// The game test world with tooltip panels in its list and levels of the test's codes. The panels
// and lists leave the world before it is unloaded.
class PanelWorld_ {
 public:
  explicit PanelWorld_(const GameWorldOptions& options = PanelWorld()) : game(options) {
    world = game.world;
    wd = game.data;
    wd->frameFactor = 1.0;
  }
  ~PanelWorld_() {
    world->m_pTooltips = nullptr;
    world->m_pTooltipTypeCodes = nullptr;
    world->m_tooltipCount = 0;
    world->m_pLevels = nullptr;
    world->m_pLevelTypeCodes = nullptr;
    world->m_levelCount = 0;
    world->m_currentLevel = kNoLevel;
    world->m_pHint = nullptr;
    world->m_pParticules = nullptr;
    for (auto& t : panels_) t->Unload();
    panels_.clear();
  }

  // The levels' type codes and the current one (kNoLevel: none).
  void SetLevels(const std::vector<DWORD>& codes, INT current) {
    levelCodes_ = codes;
    levels_.assign(codes.size(), nullptr);
    world->m_pLevels = levels_.data();
    world->m_pLevelTypeCodes = levelCodes_.data();
    world->m_levelCount = DWORD(codes.size());
    world->m_currentLevel = current;
  }

  // A panel of the kind with the next index: loaded, read from the description (after the panel
  // layers unless layers are given) and its model loaded; appended to the world's list. Null (and
  // a failed expectation) when a step fails.
  template <class Panel>
  Panel* Add(const std::string& data, const std::string& layers = kPanelLayers) {
    auto* panel = new Panel(wd, WORD(panels_.size()));
    panels_.emplace_back(panel);
    bytes_.push_back(RawOf(layers + data));
    EXPECT_EQ(panel->Load(), 0);
    BytesStream s(bytes_.back());
    HRESULT read = panel->ReadReleaseData(s.get());
    EXPECT_EQ(read, 0) << data;
    EXPECT_EQ(panel->LoadReleaseModel(), 0);
    pointers_.push_back(panel);
    codes_.push_back(panel->GetTypeCode());
    world->m_pTooltips = pointers_.data();
    world->m_pTooltipTypeCodes = codes_.data();
    world->m_tooltipCount = DWORD(pointers_.size());
    return read < 0 ? nullptr : panel;
  }

  // The press and the current pointer point of the frame.
  void Pointer(float pressX, float pressY, float x, float y) {
    wd->pressPosition[0] = pressX;
    wd->pressPosition[1] = pressY;
    wd->pointerPosition[0] = x;
    wd->pointerPosition[1] = y;
  }
  void Click(float x, float y) { Pointer(x, y, x, y); }

  // The world's recorded calls since the last call, starting with the prefix.
  std::vector<std::string> Take(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : world->calls) {
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    world->calls.clear();
    return out;
  }

  GameTestWorld game;
  RecordingGameWorld* world;
  WorldData* wd;

 private:
  std::vector<std::unique_ptr<ScreenLayeredTooltipBase>> panels_;
  std::vector<Bytes> bytes_;
  std::vector<ScreenLayeredTooltipBase*> pointers_;
  std::vector<DWORD> codes_;
  std::vector<ScreenLayeredLevelBase*> levels_;
  std::vector<DWORD> levelCodes_;
};
