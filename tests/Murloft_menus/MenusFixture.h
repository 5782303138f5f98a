// What the menu-scene and more-page tests share: files of the tools' writers, and a game test
// world made per test from the pack entries the test gives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CStreamMemory.h"
#include "GameState.h"
#include "GameTestWorld.h"
#include "MeshWriter.h"
#include "RawWriter.h"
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

// The game test world, made when the test has said what its pack holds.
class MenusTest : public ::testing::Test {
 protected:
  void Start(const GameWorldOptions& options) {
    game.reset(new GameTestWorld(options));
    ASSERT_EQ(game->loadResult, 0);
    world = game->world;
    wd = game->data;
    state = game->state;
    renderer = game->renderer;
    wd->frameFactor = 1.0;
  }

  // The groups drawn since the last call, in order ("Place <group> ..." with placements on).
  std::vector<std::string> TakePlacements() {
    std::vector<std::string> out;
    for (const std::string& c : renderer->Calls()) {
      if (c.rfind("Place ", 0) == 0) out.push_back(c);
    }
    renderer->ClearCalls();
    return out;
  }

  std::unique_ptr<GameTestWorld> game;
  RecordingGameWorld* world = nullptr;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  TestRenderer* renderer = nullptr;
};
