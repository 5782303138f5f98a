// The world's side of level play for the scene's play-through tests: the level entry, frames in
// the world's order (the game step, the update, the particles, the toolbar while no text waits;
// the drawing, the in-game popup's texts and the quiz), the parameter switch the world carries
// out, and clicks where the parts were drawn, handed to the scene's own pointer operations.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CWorld.h"
#include "QuizDoubles.h"
#include "SceneFixture.h"
#include "ScreensProbe.h"
#include "win32/Win32Keyboard.h"

class ScenePlayFixture : public SceneTest {
 protected:
  // The world of the options with the quiz's font and dialog, the level refused past the last one,
  // and the draws recorded.
  void MakePlayWorld(const SceneWorldOptions& o) {
    MakeWorld(o);
    font = new QuizFont(wd);
    world->m_pFont = font;
    dialog.reset(new QuizDialog(wd));
    world->m_pMenuDialog = dialog.get();
    ASSERT_EQ(dialog->CreateButtons(0), RESULT_OK);
    // The level past the last one is refused: the story ends there.
    world->answers["SelectLevel"] = RESULT_FAIL;
    game->renderer->recordPlacements = true;
  }
  void TearDown() override {
    if (world) world->m_pMenuDialog = nullptr;
    dialog.reset();
    SceneTest::TearDown();
  }

  // The level entry: its models when not loaded, the restart of its mode, the snapshot, the sounds.
  void EnterLevel() {
    if (!scene->IsModelLoaded()) {
      ASSERT_EQ(scene->LoadReleaseModel(), RESULT_OK);
    }
    const ModeFollowUp followUp = scene->GetModeFollowUp();
    ASSERT_EQ(scene->EndMode(1, &followUp), RESULT_OK);
    scene->SnapshotLayerFlags();
    scene->PreloadSounds();
  }

  // One frame of level play; false once the scene asked the world to leave it.
  bool WorldFrame() {
    world->m_tooltipsBusy = 0;
    const INT busy = scene->UpdateGame();
    scene->Update();
    scene->UpdateAmbientSounds();
    particles->Update();
    scene->UpdateStarFade();
    if (scene->PeekPopupText() == -1) toolbar->Update();
    game->renderer->ClearCalls();
    scene->Render();
    ReadPlacements();
    bool textShown = false;
    if (busy == 0 && world->m_tooltipsBusy == 0) {
      for (INT t : PoppedTexts()) {
        texts.push_back(t);
        textShown = true;
      }
      if (!textShown && INT(scene->GetMode()) == kSceneModeQuiz) scene->RunQuiz();
    }
    world->m_levelBusy = busy;
    wd->buttonsReleased[0] = 0;
    wd->keysPressed[WorldKeyIndex(VK_RETURN)] = 0;
    return HandleFlow();
  }

  // The world's side of a switch the scene asked for: a param of the level is entered through
  // the loading states (the level left, reset, the param made current and entered again).
  bool HandleFlow() {
    for (const std::string& call : TakeWorldCalls()) {
      if (call.rfind("SelectParam ", 0) == 0) {
        flow.push_back(call);
        scene->OnLeaveParam();
        scene->ResetParam();
        for (INT t : PoppedTexts()) texts.push_back(t);
        EXPECT_TRUE(scene->SetCurrentParam(DWORD(std::stoi(call.substr(12)))));
        EnterLevel();
      } else if (call.rfind("SelectLevel ", 0) == 0 || call.rfind("FinishGame ", 0) == 0) {
        flow.push_back(call);
      }
    }
    return !(flow.size() && flow.back().rfind("FinishGame", 0) == 0);
  }

  // Where each scene group was drawn last.
  void ReadPlacements() {
    for (const std::string& c : game->renderer->Calls()) {
      if (c.rfind("Place ", 0) != 0 || c.find("0x28010/0x20C29") == std::string::npos) continue;
      const DWORD group = DWORD(std::stoul(c.substr(6)));
      float x, y;
      std::sscanf(c.c_str() + c.find(" at ") + 4, "%f %f", &x, &y);
      drawn[group] = {x, y};
    }
  }

  // A click of the player on a part where it was drawn: press, release, the scene's OnClick.
  HRESULT ClickPart(DWORD layer) {
    EXPECT_TRUE(drawn.count(layer)) << layer;
    const std::pair<float, float> at = drawn[layer];
    wd->pressPosition[0] = wd->pointerPosition[0] = at.first;
    wd->pressPosition[1] = wd->pointerPosition[1] = at.second;
    scene->OnMouseDown(at.first, at.second);
    wd->buttonsReleased[0] = 1;
    return scene->OnClick(at.first, at.second);
  }

  // The player picks the quiz's answer where its slot shows it (layout 1 one column, else two)
  // once the quiz has faded in, and confirms it with the confirm key.
  void AnswerTheQuiz(BYTE answer, DWORD layout) {
    for (int i = 0; i < 12; ++i) WorldFrame();
    EXPECT_EQ(Probe(scene.get()).GetQuizProgress(), 1.0f);
    int slot = -1;
    for (int k = 0; k < 4; ++k)
      if (Probe(scene.get()).GetQuizOrder()[k] == answer) slot = k;
    ASSERT_GE(slot, 0);
    const float oneColumn[4][2] = {{0, 0.25f}, {0, 0.40625f}, {0, 0.5625f}, {0, 0.71875f}};
    const float twoColumns[4][2] = {
        {-0.25f, 0.421875f}, {0.25f, 0.296875f}, {-0.25f, 0.671875f}, {0.25f, 0.546875f}};
    const float* place = layout == 1 ? oneColumn[slot] : twoColumns[slot];
    wd->pressPosition[0] = wd->pointerPosition[0] = 512.0f + place[0] * 1024.0f;
    wd->pressPosition[1] = wd->pointerPosition[1] = place[1] * 768.0f + 5.0f;
    wd->buttonsReleased[0] = 1;
    WorldFrame();
    ASSERT_EQ(Probe(scene.get()).GetQuizSelection(), answer);
    wd->keysPressed[WorldKeyIndex(VK_RETURN)] = 1;
    WorldFrame();
  }

  // Frames until the toolbar has shown its list (or the mode changed), then every wanted part the
  // toolbar shows is clicked; frames until the mode moves on.
  void PlaySearch() {
    const DWORD mode = scene->GetMode();
    for (int i = 0; i < 5; ++i) WorldFrame();
    std::vector<DWORD> wanted;
    for (DWORD l = 0; l < scene->GetLayerCount(); ++l) {
      const LayerState* layer = Layer(l);
      if (layer->kind == mode && scene->IsPartWanted(l) && toolbar->IsObjectShown(INT(layer->id), 0, WORD(l)))
        wanted.push_back(l);
    }
    EXPECT_FALSE(wanted.empty());
    for (DWORD l : wanted) {
      EXPECT_EQ(ClickPart(l), RESULT_OK) << l;
      EXPECT_TRUE(Layer(l)->flags & LAYER_ARMED) << l;
      WorldFrame();
    }
    EXPECT_EQ(toolbar->GetRemainingCount(), 0) << "the list is done";
    const size_t asked = flow.size();
    for (int i = 0; i < 120 && scene->GetMode() == mode && flow.size() == asked; ++i) WorldFrame();
  }

  QuizFont* font = nullptr;
  std::unique_ptr<QuizDialog> dialog;
  std::map<DWORD, std::pair<float, float>> drawn;
  std::vector<INT> texts;
  std::vector<std::string> flow;
};
