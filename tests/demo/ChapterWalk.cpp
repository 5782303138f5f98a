#include "ChapterWalk.h"

#include <gtest/gtest.h>

#include "CMenuDialog.h"
#include "CScreenLayeredMenu.h"
#include "GameState.h"
#include "MenuDialogTables.h"
#include "OrvaneFormat.h"
#include "ScreenFactory.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredTooltipBase.h"
#include "ScreensProbe.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// The mode every level but the scene is entered in.
constexpr INT kLevelIntroMode = 14;

// The dialog box's pages, every kind it builds.
const INT kDialogKinds[] = {kKindMainMenu, kKindPause, kKindExtras, kKindLeave, kKindOptions, kKindPlayOptions,
                            kKindProfiles, kKindEraseProfile, kKindEmpty, kKindRestartStory, kKindProfileName,
                            kKindLogin, kKindPassword, kKindEmail, kKindCreateAccount, kKindSendScores,
                            kKindForgetAccount, kKindOnlineScores, kKindSendingScores, kKindSendingAccount,
                            kKindScoresSent, kKindScoresRefused, kKindAccountAccepted, kKindAccountAcceptedAgain,
                            kKindLoginRefused, kKindEmailRefused, kKindConnectionFailure, kKindUnreadFile,
                            kKindUnreadSave, kKindLanguages};

ChapterScreen MakeScreen(const std::string& name, ScreenLayeredBase* layers, std::function<void()> draw) {
  ChapterScreen screen;
  screen.name = name;
  screen.layers = layers;
  screen.draw = std::move(draw);
  return screen;
}

// Enters a level as the world does when play starts on it: the scene restarts its first mode, the
// other kinds enter their intro mode; the camera shows the scene fitted to the screen, as the
// chapter's room fills it, and a mini-game as the world places it beside the menu bar.
void EnterLevel(ChapterWorld& chapter, DWORD index, ScreenLayeredLevelBase* level) {
  GameState* state = chapter.data->gameState;
  WorldMath(chapter.data)->Identity(AsMatrix(state->sceneMatrix));
  WorldMath(chapter.data)->Identity(AsMatrix(state->interfaceMatrix));
  if (level->GetTypeCode() == kScreenTypeScene) {
    auto* scene = static_cast<ScreenLayeredLevelKvo*>(level);
    const ModeFollowUp followUp = scene->GetModeFollowUp();
    EXPECT_EQ(scene->EndMode(1, &followUp), RESULT_OK);
  } else {
    EXPECT_EQ(level->EnterMode(kLevelIntroMode), RESULT_OK);
    chapter.world->m_currentLevel = INT(index);
    chapter.world->m_screenState = ScreenState::kLevelPlay;
    chapter.world->ApplyCamera();
  }
  level->SnapshotLayerFlags();
}

}  // namespace

void WalkChapter(ChapterWorld& chapter, const std::function<void(const ChapterScreen&)>& visit) {
  ChapterGameWorld* world = chapter.world;
  CScreenLayeredMenu* menus[2] = {world->GetIntroMenu(), world->GetOutroMenu()};
  for (DWORD i = 0; i < 2; ++i) {
    CScreenLayeredMenu* menu = menus[i];
    const std::string name = "menu_" + std::to_string(i);
    // The world loads a menu scene's models when the scene comes on.
    if (!menu || (!menu->IsModelLoaded() && menu->LoadReleaseModel() < 0)) {
      ADD_FAILURE() << name << " could not be made ready";
      continue;
    }
    // The intro is seen behind the main menu, the outro in its final view.
    visit(MakeScreen(name, menu, [menu, i] {
      menu->Update();
      menu->RenderAtCamera(i == 0, false);
    }));
  }
  // Every page of the dialog box, over the intro scene as the main menu shows them.
  CMenuDialog* dialog = world->GetMenuDialog();
  if (!dialog) ADD_FAILURE() << "the world made no dialog box";
  for (INT kind : kDialogKinds) {
    if (!dialog) break;
    const std::string name = "dialog_" + std::to_string(kind);
    // The pages that tell of a file not read name one as long as a profile's.
    if (kind == kKindUnreadFile || kind == kKindUnreadSave)
      dialog->ShowUnreadFile(kind, u"Murloft Murloft/Murloft.v2.5.profile_full_0.sav");
    if (dialog->BuildDialog(kind) < 0) {
      ADD_FAILURE() << name << " could not be built";
      continue;
    }
    CScreenLayeredMenu* intro = menus[0];
    visit(MakeScreen(name, nullptr, [dialog, intro] {
      if (intro && intro->IsModelLoaded()) intro->RenderAtCamera(true, true);
      dialog->Update();
      dialog->Render();
    }));
  }
  for (DWORD i = 0; i < world->m_tooltipCount; ++i) {
    ScreenLayeredTooltipBase* tooltip = world->m_pTooltips[i];
    const std::string name = "tooltip_" + std::to_string(i);
    if (!tooltip) {
      ADD_FAILURE() << name << " was not made";
      continue;
    }
    // A panel locked until its level has use for it is shown as it is then: unlocked.
    if (tooltip->IsLocked()) tooltip->Unlock();
    for (DWORD k = 0; k < tooltip->GetItemCount(); ++k) {
      const TooltipItem* item = tooltip->GetItem(k);
      if (item && item->layer != kNoItemLayer) tooltip->TogglePart(item->level, item->part, false);
    }
    tooltip->CheckCompletion();
    ChapterScreen screen = MakeScreen(name, tooltip, [tooltip] {
      tooltip->Update();
      tooltip->Render();
    });
    screen.texts = Probe(tooltip).GetPendingTexts();
    visit(screen);
  }
  for (DWORD i = 0; i < world->m_levelCount; ++i) {
    ScreenLayeredLevelBase* level = world->m_pLevels[i];
    const std::string name = "level_" + std::to_string(i);
    if (!level || level->LoadReleaseModel() < 0) {
      ADD_FAILURE() << name << " could not load its models";
      continue;
    }
    const INT current = world->m_currentLevel;
    const ScreenState screenState = world->m_screenState;
    EnterLevel(chapter, i, level);
    visit(MakeScreen(name, level, [level] {
      level->Update();
      level->Render();
    }));
    level->UnloadReleaseModel();
    world->m_currentLevel = current;
    world->m_screenState = screenState;
  }
}
