// What the menu-scene and more-page tests share: files of the tools' writers (the interface
// screens' helpers), and a game test world made per test from the pack entries the test gives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Murloft_screens/ScreensFixture.h"
#include "GameState.h"
#include "GameTestWorld.h"
#include "TestRenderer.h"
#include "WorldData.h"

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
