// The room check of the demo chapter: every layer of a find-the-objects scene inside the room the
// camera scrolls over, every tooltip panel whole on the screen whether closed or slid out, at each
// window size the game opens; no wanted part marked before the player asks for a hint: no
// sparkle when a search starts, while the hint, once asked, shows one of the search's parts; and
// a tune of its own for the menus, for each room and for the story's end, each in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "C3DObject.h"
#include "CHint.h"
#include "CParticules.h"
#include "CToolbar.h"
#include "ChapterWorld.h"
#include "GameState.h"
#include "CParameters.h"
#include "InterfaceProbe.h"
#include "LayerState.h"
#include "OrvaneStrings.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldData.h"

namespace {

// What a drawing may pass an edge by: the rounding of the scaled models.
constexpr float kEdgeTolerance = 0.5f;
constexpr INT kLastSearchMode = 3;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Inside(const Box& o) const {
    return x0 >= o.x0 - kEdgeTolerance && y0 >= o.y0 - kEdgeTolerance && x1 <= o.x1 + kEdgeTolerance &&
           y1 <= o.y1 + kEdgeTolerance;
  }
};

std::string Describe(const Box& b) {
  return "(" + std::to_string(int(std::lround(b.x0))) + ", " + std::to_string(int(std::lround(b.y0))) + ") to (" +
         std::to_string(int(std::lround(b.x1))) + ", " + std::to_string(int(std::lround(b.y1))) + ")";
}

// Group i of a model about the point, or false when the model has no such group.
bool GroupAt(C3DObject* model, DWORD i, const Vector3& at, float dx, Box* box) {
  Vector3 min{}, max{};
  if (!model || model->GetGroupBoundingBox(i, &min, &max, 0) < 0) return false;
  *box = Box{at.x + dx + min.x, at.y + min.y, at.x + dx + max.x, at.y + max.y};
  return true;
}

ChapterWorldOptions Window(WORD width, WORD height) {
  ChapterWorldOptions o;
  o.width = width;
  o.height = height;
  return o;
}

// The window sizes the game opens: its own, and the 4:3 windows it shrinks to on lower screens.
struct WindowSize {
  WORD width, height;
};
constexpr WindowSize kWindowSizes[] = {{1024, 768}, {768, 576}, {640, 480}};

std::vector<ScreenLayeredLevelKvo*> Scenes(ChapterGameWorld* world) {
  std::vector<ScreenLayeredLevelKvo*> scenes;
  for (DWORD i = 0; i < world->m_levelCount; ++i) {
    ScreenLayeredLevelBase* level = world->m_pLevels[i];
    if (level && level->GetTypeCode() == kScreenTypeScene) scenes.push_back(static_cast<ScreenLayeredLevelKvo*>(level));
  }
  return scenes;
}

// The camera scrolls over a scene's picture but never past it: each layer, drawn and picked,
// stays inside the room.
TEST(ChapterRoom, EveryLayerOfTheRoomLiesInsideTheRoom) {
  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  const std::vector<ScreenLayeredLevelKvo*> scenes = Scenes(chapter.world);
  ASSERT_FALSE(scenes.empty()) << "the chapter has a room";
  for (ScreenLayeredLevelKvo* scene : scenes) {
    SCOPED_TRACE("level " + std::to_string(scene->GetScreenIndex()));
    ASSERT_GE(scene->LoadReleaseModel(), 0);
    const Box room{0, 0, scene->GetRefWidth(), scene->GetRefHeight()};
    for (DWORD i = 0; i < scene->GetLayerCount(); ++i) {
      const LayerState* layer = scene->GetLayer(i);
      Box drawn, picked;
      ASSERT_TRUE(GroupAt(scene->GetSceneObject(), i, layer->drawPos, 0, &drawn)) << "layer " << i;
      ASSERT_TRUE(GroupAt(scene->GetCollisionObject(), i, layer->pickPos, 0, &picked)) << "layer " << i;
      EXPECT_TRUE(drawn.Inside(room)) << "layer " << i << " is drawn at " << Describe(drawn) << ", out of the room";
      EXPECT_TRUE(picked.Inside(room)) << "layer " << i << " is picked at " << Describe(picked) << ", out of the room";
      // What is picked of a part shows: its pick box lies on its picture.
      if (i > 0) {
        EXPECT_TRUE(picked.Inside(drawn)) << "layer " << i << " is picked beyond its picture";
      }
    }
    scene->UnloadReleaseModel();
  }
}

// A panel is authored closed and slides out by the menubar strip's width and its own distance:
// at both ends of its slide each of its layers is whole on the virtual screen.
TEST(ChapterRoom, EveryPanelIsWholeOnTheScreenClosedAndSlidOut) {
  for (const WindowSize& size : kWindowSizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ChapterWorld chapter(Window(size.width, size.height));
    ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
    ChapterGameWorld* world = chapter.world;
    const Box screen{0, 0, float(chapter.data->virtualWidth), float(chapter.data->virtualHeight)};
    ASSERT_GT(world->m_tooltipCount, 0u);
    for (DWORD t = 0; t < world->m_tooltipCount; ++t) {
      ScreenLayeredTooltipBase* tooltip = world->m_pTooltips[t];
      ASSERT_NE(tooltip, nullptr);
      SCOPED_TRACE("tooltip " + std::to_string(t));
      const float open = world->GetMenubarWidth() + tooltip->GetSlideDistance();
      for (float offset : {0.0f, open}) {
        for (DWORD i = 0; i < tooltip->GetLayerCount(); ++i) {
          Box drawn;
          ASSERT_TRUE(GroupAt(tooltip->GetSceneObject(), i, tooltip->GetLayer(i)->drawPos, offset, &drawn));
          EXPECT_TRUE(drawn.Inside(screen)) << "layer " << i << (offset == 0.0f ? " closed" : " slid out") << " at "
                                            << Describe(drawn) << " leaves the screen " << Describe(screen);
        }
      }
    }
  }
}

// Nothing draws the eye to a wanted part until the player asks for it: entering each search of
// each stage of a room starts no particle, not a sparkle, over its parts; the hint asked for then
// shows one of the parts the search wants.
TEST(ChapterRoom, NoWantedPartIsMarkedBeforeAHintIsAsked) {
  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  ChapterGameWorld* world = chapter.world;
  CParticules* particles = world->GetParticules();
  CHint* hint = world->GetHint();
  CToolbar* toolbar = world->GetToolbar();
  ASSERT_TRUE(particles && hint && toolbar);
  chapter.data->frameFactor = 1.0;
  const std::vector<ScreenLayeredLevelKvo*> scenes = Scenes(world);
  ASSERT_FALSE(scenes.empty());
  for (ScreenLayeredLevelKvo* scene : scenes) {
    ASSERT_GE(scene->LoadReleaseModel(), 0);
    for (DWORD param = 0; param < scene->GetParamCount(); ++param) {
      ASSERT_TRUE(scene->SetCurrentParam(param));
      // The stage entered as the world enters it, then each of its searches in turn.
      const ModeFollowUp followUp = scene->GetModeFollowUp();
      ASSERT_EQ(scene->EndMode(1, &followUp), RESULT_OK);
      std::vector<INT> modes = {INT(scene->GetMode())};
      for (INT m = 0; m <= kLastSearchMode; ++m) modes.push_back(m);
      for (INT mode : modes) {
        if (mode != INT(scene->GetMode()) && scene->EnterMode(mode) < 0) continue;
        if (INT(scene->GetMode()) > kLastSearchMode) continue;
        SCOPED_TRACE("level " + std::to_string(scene->GetScreenIndex()) + " param " + std::to_string(param) +
                     " search " + std::to_string(mode));
        std::vector<DWORD> wanted;
        for (DWORD i = 0; i < scene->GetLayerCount(); ++i)
          if (scene->GetLayer(i)->kind == DWORD(mode) && scene->IsPartWanted(i)) wanted.push_back(i);
        if (wanted.empty()) continue;
        EXPECT_EQ(particles->GetCount(), 0u) << "something marks the search's parts from its start";
        // The bar shows its names or pictures after their fade in.
        for (int frame = 0; frame < 60; ++frame) toolbar->Update();
        hint->StopHint();
        scene->OfferNextStar();
        EXPECT_NE(Probe(hint).GetSpriteState(), HintSpriteState::kIdle) << "the hint shows nothing";
        const float* at = Probe(hint).GetSpritePosition();
        bool onAPart = false;
        for (DWORD i : wanted) {
          const Vector3& p = scene->GetLayer(i)->drawPos;
          onAPart = onAPart || (at[0] == p.x && at[1] == p.y);
        }
        EXPECT_TRUE(onAPart) << "the hint at (" << at[0] << ", " << at[1] << ") shows none of the search's parts";
        hint->StopHint();
      }
    }
    scene->UnloadReleaseModel();
  }
}

// The menus play the default music, the outro scene the tune the settings name for the story's
// end, and each room the tune its params name: three tunes, none of them another's, each a file
// of the data folder.
TEST(ChapterRoom, TheMenusEachRoomAndTheStorysEndPlayATuneOfTheirOwn) {
  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  CParameters* settings = chapter.data->gameSettings;
  ASSERT_NE(settings, nullptr);
  auto setting = [&](const WCHAR* key, const WCHAR* fallback) {
    WCHAR value[kWorldPathLength] = {};
    settings->GetString(u"MUSIC", key, fallback, value, kWorldPathLength);
    char narrow[kWorldPathLength] = {};
    WideToNarrow(value, narrow, sizeof narrow);
    return std::string(narrow);
  };
  const std::string menus = setting(u"MUSIC_FILE_NAME", u"music.wav");
  const std::string outro = setting(u"OUTRO_MUSIC_FILE_NAME", u"");
  EXPECT_FALSE(outro.empty()) << "the story's end names no tune of its own";
  EXPECT_NE(outro, menus) << "the story's end plays the menus' tune";
  std::set<std::string> files = {menus, outro};
  for (ScreenLayeredLevelKvo* scene : Scenes(chapter.world)) {
    for (DWORD param = 0; param < scene->GetParamCount(); ++param) {
      SCOPED_TRACE("level " + std::to_string(scene->GetScreenIndex()) + " param " + std::to_string(param));
      const std::string music = scene->GetLevelParam(param)->musicFile;
      EXPECT_FALSE(music.empty()) << "the room plays the menus' tune";
      EXPECT_NE(music, menus);
      EXPECT_NE(music, outro);
      files.insert(music);
    }
  }
  for (const std::string& file : files) {
    if (file.empty()) continue;
    EXPECT_TRUE(std::filesystem::is_regular_file(ChapterWorld::DataFolder() + file)) << file << " is not in the data folder";
  }
}

}  // namespace
