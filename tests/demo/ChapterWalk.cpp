#include "ChapterWalk.h"

#include <gtest/gtest.h>

#include <memory>

#include "CScreenLayeredMenu.h"
#include "OrvaneFormat.h"
#include "GameState.h"
#include "ScreenFactory.h"
#include "ScreenLayeredLevelKvo.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredTooltipBase.h"

namespace {

// The mode every level but the scene is entered in.
constexpr INT kLevelIntroMode = 14;

// A menu scene as the world makes it: loaded, its raw file read, its models loaded.
struct MenuScene {
  MenuScene(ChapterWorld& chapter, DWORD index)
      : menu(chapter.world->GetScreenFactory()->CreateMenu(chapter.data, index)) {
    if (!menu || menu->Load() < 0) return;
    WCHAR suffix[32];
    FormatString(suffix, 32, u"_menu_%d.raw", int(index));
    ready = chapter.ReadRaw(suffix, menu.get()) >= 0 && menu->LoadReleaseModel() >= 0;
  }
  ~MenuScene() {
    if (menu) menu->Unload();
  }
  std::unique_ptr<CScreenLayeredMenu> menu;
  bool ready = false;
};

ChapterScreen MakeScreen(const std::string& name, ScreenLayeredBase* layers, std::function<void()> draw) {
  ChapterScreen screen;
  screen.name = name;
  screen.layers = layers;
  screen.draw = std::move(draw);
  return screen;
}

// Enters a level as the world does when play starts on it: the scene restarts its first mode, the
// other kinds enter their intro mode; the camera shows the level fitted to the screen, as every
// level of the chapter fills it.
void EnterLevel(ChapterWorld& chapter, ScreenLayeredLevelBase* level) {
  GameState* state = chapter.data->gameState;
  WorldMath(chapter.data)->Identity(AsMatrix(state->sceneMatrix));
  WorldMath(chapter.data)->Identity(AsMatrix(state->interfaceMatrix));
  if (level->GetTypeCode() == kScreenTypeScene) {
    auto* scene = static_cast<ScreenLayeredLevelKvo*>(level);
    const ModeFollowUp followUp = scene->GetModeFollowUp();
    EXPECT_EQ(scene->EndMode(1, &followUp), RESULT_OK);
  } else {
    EXPECT_EQ(level->EnterMode(kLevelIntroMode), RESULT_OK);
  }
  level->SnapshotLayerFlags();
}

}  // namespace

void WalkChapter(ChapterWorld& chapter, const std::function<void(const ChapterScreen&)>& visit) {
  ChapterGameWorld* world = chapter.world;
  for (DWORD i = 0; i < 2; ++i) {
    MenuScene scene(chapter, i);
    const std::string name = "menu_" + std::to_string(i);
    if (!scene.ready) {
      ADD_FAILURE() << name << " could not be made ready";
      continue;
    }
    CScreenLayeredMenu* menu = scene.menu.get();
    // The intro is seen behind the main menu, the outro in its final view.
    visit(MakeScreen(name, menu, [menu, i] {
      menu->Update();
      menu->RenderAtCamera(i == 0, false);
    }));
  }
  for (DWORD i = 0; i < world->m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = world->m_pTooltips[i];
    const std::string name = "tooltip_" + std::to_string(i);
    if (!tooltip) {
      ADD_FAILURE() << name << " was not made";
      continue;
    }
    for (DWORD k = 0; k < tooltip->GetItemCount(); ++k) {
      const TooltipItem* item = tooltip->GetItem(k);
      if (item && item->layer != kNoItemLayer) tooltip->TogglePart(item->level, item->part, false);
    }
    tooltip->CheckCompletion();
    ChapterScreen screen = MakeScreen(name, tooltip, [tooltip] {
      tooltip->Update();
      tooltip->Render();
    });
    screen.texts = tooltip->GetPendingTexts();
    visit(screen);
  }
  for (DWORD i = 0; i < world->m_levelCount; ++i) {
    ScreenLayeredLevelBase* level = world->m_pLevels[i];
    const std::string name = "level_" + std::to_string(i);
    if (!level || level->LoadReleaseModel() < 0) {
      ADD_FAILURE() << name << " could not load its models";
      continue;
    }
    EnterLevel(chapter, level);
    visit(MakeScreen(name, level, [level] {
      level->Update();
      level->Render();
    }));
    level->UnloadReleaseModel();
  }
}
