#include "ChapterFlow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <tuple>

#include "C3DContainer.h"
#include "C3DEngine.h"
#include "CMenuDialog.h"
#include "CPopupText.h"
#include "DialogProbe.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredLevelKvo.h"
#include "WorldData.h"
#include "WorldMessage.h"
#include "win32/Win32.h"

namespace {

// Ticks a frame: the game's animations run at twice their pace, the flow keeps its order.
constexpr double kFrameFactor = 2.0;
// A screen is still once it holds for this many frames.
constexpr int kStillFrames = 3;
// Bounds of the waits: a flow that needs more has stopped moving.
constexpr int kMostFramesToStill = 600;
constexpr int kMostSteps = 600;
// Frames a level is played before its picture: the scene's toolbar entries fade in; a mini-game is
// looked at as it opens, before its board moves (a gallery's targets may pass over its score).
constexpr int kPlaySettleFrames = 24;
constexpr int kMiniGameSettleFrames = 4;
// Frames after a skip before the level is skipped again.
constexpr int kSkipAgainFrames = 90;
// Places on the reference screen (1024 x 768), scaled to the window the chapter plays in. Where
// the pointer rests while a screen is looked at: the lower-right corner, clear of the navigation
// buttons.
constexpr float kRestX = 1020, kRestY = 764;
// An empty place of the room (the play-through's own).
constexpr float kRoomMissX = 440, kRoomMissY = 377;
constexpr float kReferenceWidth = 1024, kReferenceHeight = 768;

bool IsPageState(ScreenState state) {
  return state == ScreenState::kWaiting || state == ScreenState::kInGameText || state == ScreenState::kObjective || state == ScreenState::kEndText ||
         state == ScreenState::kTutorial;
}

class ChapterPlayer {
 public:
  ChapterPlayer(ChapterWorld& chapter, const std::function<void(const FlowScreen&)>& visit)
      : world_(chapter.world), data_(chapter.data), engine_(chapter.world->Get3DEngine()), visit_(visit) {}

  void Play() {
    for (int step = 0; step < kMostSteps; ++step) {
      if (!WaitStill()) {
        ADD_FAILURE() << "the chapter stopped moving in state " << world_->GetScreenState() << " (pending "
                      << world_->GetPendingState() << ")";
        return;
      }
      const ScreenState state = world_->GetScreenState();
      if (IsLogoState(state)) {
        Visit("logo");
        ClickAt(512, 384);
      } else if (state == ScreenState::kMenu) {
        if (!storyDone_) {
          Visit("main_menu");
          world_->GetGameState()->currentSlot = 0;
          EXPECT_EQ(world_->StartNewGame(), RESULT_OK);
          storyStarted_ = true;
          Frame();
        } else if (!creditsDone_) {
          Visit("main_menu_after_the_story");
          world_->GoToState(ScreenState::kOpenCredits, true);
          Frame();
        } else if (!legalsDone_) {
          world_->GoToState(ScreenState::kOpenLegals, true);
          Frame();
        } else {
          return;
        }
      } else if (IsPageState(state) || state == ScreenState::kSolvedDialog) {
        Visit(state == ScreenState::kTutorial ? "tutorial" : state == ScreenState::kWaiting ? "waiting_text"
              : state == ScreenState::kSolvedDialog ? "solved" : "text");
        Key(VK_RETURN);
      } else if (state == ScreenState::kLevelPlay) {
        PlayLevel();
      } else if (state == ScreenState::kPenalty) {
        Visit("penalty");
        for (int i = 0; i < kMostFramesToStill && world_->GetScreenState() == ScreenState::kPenalty; ++i) Frame();
      } else if (state == ScreenState::kPause) {
        Visit("pause");
        world_->ResumeLevel();
        Frame();
      } else if (state == ScreenState::kOutro) {
        storyDone_ = true;
        Visit("outro");
        ClickClose();
      } else if (state == ScreenState::kCredits) {
        ShowCredits();
        creditsDone_ = true;
        ClickClose();
      } else if (state == ScreenState::kLegals) {
        Visit("legal");
        legalsDone_ = true;
        ClickClose();
      } else {
        Frame();
      }
    }
    ADD_FAILURE() << "the chapter did not end in " << kMostSteps << " steps";
  }

 private:
  void Frame() {
    data_->focused = 1;
    data_->minimised = 0;
    data_->frameFactor = kFrameFactor;
    ChapterWorld::ClearPrints();
    world_->Update();
    if (engine_->BeginScene() >= 0) {
      world_->Render();
      engine_->EndScene();
    }
    world_->ClearFrameInput();
  }

  void Send(UINT message, WPARAM w, WORD x, WORD y) {
    WorldMessage m = {nullptr, message, w, LPARAM(DWORD(x) | (DWORD(y) << 16)), {0, 0, 0}};
    world_->OnMessage(&m);
  }
  void Key(WPARAM key) {
    Send(WM_KEYDOWN, key, 0, 0);
    Send(WM_KEYUP, key, 0, 0);
    Frame();
  }
  // A click at a place of the reference screen.
  // The navigation's close button, where the chapter's settings put it.
  void ClickClose() {
    ClickAt(SettingFloat(data_->gameSettings, u"MENU_DIALOG", u"NAV_CLOSE_BUTTON_POS_X", 944.0f),
            SettingFloat(data_->gameSettings, u"MENU_DIALOG", u"NAV_CLOSE_BUTTON_POS_Y", 688.0f));
  }

  void ClickAt(float x, float y) {
    Click(WORD(x * data_->virtualWidth / kReferenceWidth), WORD(y * data_->virtualHeight / kReferenceHeight));
  }
  void Click(WORD x, WORD y) {
    Send(WM_MOUSEMOVE, 0, x, y);
    Send(WM_LBUTTONDOWN, 1, x, y);
    Send(WM_LBUTTONUP, 0, x, y);
    Frame();
  }

  bool Settled() const {
    if (world_->GetPendingState() != kNoPendingState || world_->IsCrossFading()) return false;
    CPopupText* popups[] = {world_->GetWaitingPopup(), world_->GetInGamePopup(), world_->GetObjectivePopup(),
                            world_->GetTutorialPopup()};
    if (IsPageState(world_->GetScreenState())) {
      for (CPopupText* popup : popups)
        if (popup && !popup->IsIdle() && popup->GetState() != PopupState::kShown) return false;
    }
    return true;
  }

  bool WaitStill() {
    ScreenState state = world_->GetScreenState();
    int still = 0;
    for (int i = 0; i < kMostFramesToStill; ++i) {
      Frame();
      if (world_->GetScreenState() != state) {
        state = world_->GetScreenState();
        still = 0;
      } else if (Settled() && ++still >= kStillFrames) {
        return true;
      }
    }
    return false;
  }

  void Visit(const std::string& what) {
    Send(WM_MOUSEMOVE, 0, WORD(kRestX * data_->virtualWidth / kReferenceWidth),
         WORD(kRestY * data_->virtualHeight / kReferenceHeight));
    FlowScreen screen;
    char order[8];
    std::snprintf(order, sizeof(order), "%03d", count_++);
    const INT level = world_->GetCurrentLevel();
    const bool inStory = storyStarted_ && !storyDone_ && level >= 0;
    screen.name = std::string(order) + (inStory ? "_level" + std::to_string(level) : "") + "_" + what;
    screen.state = world_->GetScreenState();
    screen.level = inStory ? level : -1;
    ScreenLayeredLevelBase* current = world_->GetLevel(level);
    screen.mode = current && screen.state == ScreenState::kLevelPlay ? INT(current->GetMode()) : -1;
    ChapterGameWorld* world = world_;
    screen.draw = [world] { world->Render(); };
    visit_(screen);
  }

  // A level's screen in play: looked at once per param and mode, then passed by the skip command;
  // the room's first search also shows the pause and the penalty, its quiz is answered.
  void PlayLevel() {
    ScreenLayeredLevelBase* level = world_->GetLevel(world_->GetCurrentLevel());
    if (!level) return;
    const bool scene = level->GetTypeCode() == kScreenTypeScene;
    for (int i = 0; i < (scene ? kPlaySettleFrames : kMiniGameSettleFrames); ++i) {
      Frame();
      if (world_->GetScreenState() != ScreenState::kLevelPlay || world_->GetPendingState() != kNoPendingState) return;
    }
    const auto key = std::make_tuple(world_->GetCurrentLevel(), level->GetCurrentParam(), level->GetMode());
    if (!looked_.count(key)) {
      looked_.insert(key);
      Visit("play");
    }
    if (scene && !pauseShown_) {
      pauseShown_ = true;
      world_->PauseGame();
      Frame();
      return;
    }
    if (scene && !penaltyShown_) {
      penaltyShown_ = true;
      ClickAt(kRoomMissX, kRoomMissY);
      ClickAt(kRoomMissX, kRoomMissY);
      return;
    }
    if (scene && level->GetMode() == DWORD(kSceneModeQuiz)) {
      AnswerQuiz(static_cast<ScreenLayeredLevelKvo*>(level));
      return;
    }
    if (!skipped_.count(key) || idle_ >= kSkipAgainFrames) {
      skipped_.insert(key);
      idle_ = 0;
      if (scene) {
        world_->SkipCurrentStep();
        Frame();
      } else {
        ClickSkipButton();
      }
      return;
    }
    idle_ += scene ? kPlaySettleFrames : kMiniGameSettleFrames;
  }

  // A mini-game's SKIP button, where the dialog box placed it, once it shows its charged face.
  void ClickSkipButton() {
    CMenuDialog* dialog = world_->GetMenuDialog();
    C3DContainer* buttons = dialog ? Probe(dialog).GetScreenButtonContainer() : nullptr;
    C3DContainer* skip = buttons ? buttons->FindById(kScreenSkip) : nullptr;
    if (!skip || !skip->IsVisible()) {
      Frame();
      return;
    }
    float at[3] = {0.0f, 0.0f, 0.0f};
    skip->GetPosition(at);
    Click(WORD(at[0]), WORD(at[1]));
  }

  // A wrong answer first, then the right one: each clicked where the quiz prints it, then
  // confirmed.
  void AnswerQuiz(ScreenLayeredLevelKvo* scene) {
    KvoParam* param = scene->GetCurrentKvoParam();
    const GameState* state = world_->GetGameState();
    if (!param || !state) return;
    const bool right = wrongAnswered_;
    for (int a = 0; a < kQuizAnswerCount; ++a) {
      if (param->answers[a].text == kNoText || bool(param->answers[a].right) != right) continue;
      for (const PrintedLine& line : ChapterWorld::Prints()) {
        if (line.source != state->quizTexts[1 + a]) continue;
        Click(WORD((line.x0 + line.x1) / 2), WORD((line.y0 + line.y1) / 2));
        Key(VK_RETURN);
        wrongAnswered_ = true;
        return;
      }
    }
    ADD_FAILURE() << "no " << (right ? "right" : "wrong") << " answer printed by the quiz";
    Frame();
  }

  // The credits as they scroll up: three places of the text.
  void ShowCredits() {
    const float height = float(data_->virtualHeight);
    int i = 0;
    for (float top : {0.55f, 0.0f, -0.55f}) {
      world_->m_creditsScroll = top * height;
      world_->m_creditsRestart = false;
      Visit("credits_" + std::to_string(i++));
    }
  }

  ChapterGameWorld* world_;
  WorldData* data_;
  C3DEngine* engine_;
  const std::function<void(const FlowScreen&)>& visit_;
  int count_ = 0;
  bool storyStarted_ = false;
  bool storyDone_ = false;
  bool creditsDone_ = false;
  bool legalsDone_ = false;
  bool pauseShown_ = false;
  bool penaltyShown_ = false;
  bool wrongAnswered_ = false;
  int idle_ = 0;
  std::set<std::tuple<INT, DWORD, DWORD>> looked_;
  std::set<std::tuple<INT, DWORD, DWORD>> skipped_;
};

}  // namespace

void PlayChapter(ChapterWorld& chapter, const std::function<void(const FlowScreen&)>& visit) {
  ASSERT_NE(chapter.world->Get3DEngine(), nullptr);
  // The mini-games' SOLVE and SKIP charge at once for the flow: a player's minutes would be
  // thousands of frames.
  GameState* state = chapter.world->GetGameState();
  ASSERT_NE(state, nullptr);
  state->solveCharge = state->skipCharge = 0.0f;
  ChapterPlayer(chapter, visit).Play();
}
