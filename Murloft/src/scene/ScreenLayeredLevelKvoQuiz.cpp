// The scene's quiz (mode 7): a question and up to four answers over the darkened scene; a click
// selects an answer, the dialog's confirm button applies its outcome.
#include "CBackground.h"
#include "CGameWorld.h"
#include "CMenuDialog.h"
#include "COrvaneFont.h"
#include "CStringsManager.h"
#include "GameRandom.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MissingStrings.h"
#include "OrvaneStrings.h"
#include "ParamActionLists.h"
#include "PopupTextFormat.h"
#include "ScreenLayeredLevelKvo.h"
#include "WorldData.h"

namespace {

// The part of each text buffer that is cleared before it is filled.
constexpr size_t kClearedQuizLength = 260;
// The fade-in lasts 10 ticks.
constexpr float kQuizFadeSpeed = 0.1f;
constexpr DWORD kQuizTextFlags = kTextScreenCentreX;
constexpr DWORD kAnswerTextFlags = kTextScreenCentreX | kTextTallHitBox;
constexpr DWORD kRightAnswerColour = 0xFF00FF00;
constexpr DWORD kWrongAnswerColour = 0xFFFF0000;
// Draws of a slot's answer before the lowest unused answer is taken.
constexpr int kShuffleDrawLimit = 64;
// The value GetPressedButton gives while nothing is pressed; RunQuiz takes a different value as
// the confirmation.
constexpr INT kConfirmButtonNone = 5;

// Slot positions: x from the screen's centre in widths, y in heights (the question first).
struct SlotPlace {
  float x, y;
};
constexpr SlotPlace kQuestionPlace = {0.0f, 0.0625f};
constexpr SlotPlace kOneColumn[kQuizAnswerCount] = {
    {0.0f, 0.25f}, {0.0f, 0.40625f}, {0.0f, 0.5625f}, {0.0f, 0.71875f}};
constexpr SlotPlace kTwoColumns[kQuizAnswerCount] = {
    {-0.25f, 0.421875f}, {0.25f, 0.296875f}, {-0.25f, 0.671875f}, {0.25f, 0.546875f}};

// Replaces the top byte and keeps the lower three: 0xFF00FF00 with alpha 0x80 gives 0x8000FF00.
DWORD WithAlpha(DWORD colour, BYTE alpha) { return (colour & 0x00FFFFFF) | DWORD(alpha) << 24; }

// Clamps before the cast, because converting a float outside WORD's range is undefined; a border
// wider than the space gives a negative width, which becomes 0.
WORD WrapWidth(float width) {
  return width <= 0.0f ? WORD(0) : width >= 65535.0f ? WORD(65535) : WORD(width);
}

// The game string into the buffer: '|' made a line break, wrapped to the width and its lines
// centred, cut to the buffer.
void WrapQuizText(WorldData* wd, INT index, WCHAR* buffer, float width) {
  CGameWorld* world = GameWorldOf(wd);
  const GameState* state = wd->gameState;
  for (size_t i = 0; i < kClearedQuizLength; ++i) buffer[i] = 0;
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  const WCHAR* text = strings && index >= 0 ? strings->GetGameString(DWORD(index)) : nullptr;
  WCHAR* scratch = wd->textBuffer;
  StrCopy(scratch, kWorldTextLength, text ? text : kMissingGameString);
  const SymbolCoder coder = WorldSymbolCoder(wd);
  const WCHAR bar = coder.Coded(u'|');
  for (WCHAR* c = scratch; *c; ++c) {
    if (*c == bar) *c = 10;
  }
  if (!font) {
    StrCopy(buffer, kQuizTextLength, scratch);
    return;
  }
  const WCHAR breakChar = strings ? strings->GetBreakCharacter(strings->GetLanguage()) : coder.Coded(u' ');
  font->WordWrap(state->gameTextSize[0], state->gameTextSize[1], scratch, buffer, kQuizTextLength,
                 WrapWidth(width), breakChar, strings ? strings->GetNoBreakAfter() : nullptr,
                 strings ? strings->GetNoBreakBefore() : nullptr, 0);
  font->PadLines(buffer, kQuizTextLength, state->gameTextSize[0], state->gameTextSize[1], coder.Coded(u' '),
                 10);
}

}  // namespace

// Has to run before RunQuiz: it fills quizTexts (the question at 0, answer a at 1 + a) and deals
// the answers, so that m_quizOrder[k] is the answer shown in slot k. The texts stay indexed by
// answer, so swapping slots moves no text. Without a param or game state it leaves after resetting
// the selection and the fade.
void ScreenLayeredLevelKvo::PrepareQuiz() {
  m_quizSelection = kNoQuizSelection;
  m_progress = 0.0f;
  KvoParam* p = GetCurrentKvoParam();
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!p || !state) return;
  const float W = float(m_pWorldData->virtualWidth);
  WrapQuizText(m_pWorldData, p->quizQuestion, state->quizTexts[0], W - float(state->quizQuestionBorder));
  const float answerWidth = p->quizLayout == 1 ? W : W / 2.0f;
  int filled = 0;
  for (int a = 0; a < kQuizAnswerCount; ++a) {
    // -1 marks an unused answer; its buffer keeps its old content, but RunQuiz skips the answer
    // before printing.
    if (p->answers[a].text == -1) continue;
    WrapQuizText(m_pWorldData, p->answers[a].text, state->quizTexts[1 + a],
                 answerWidth - float(state->quizAnswersBorder));
    ++filled;
  }

  // Clears the previous deal, or used() would find the old answers and leave none of the four free
  // to draw.
  for (BYTE& slot : m_quizOrder) slot = kNoQuizSelection;
  auto used = [this](BYTE answer) {
    for (BYTE slot : m_quizOrder)
      if (slot == answer) return true;
    return false;
  };
  for (int k = 0; k < kQuizAnswerCount; ++k) {
    BYTE answer = BYTE(RandomChoice(m_pWorldData, kQuizAnswerCount));
    for (int draw = 1; used(answer) && draw < kShuffleDrawLimit; ++draw)
      answer = BYTE(RandomChoice(m_pWorldData, kQuizAnswerCount));
    // After the limit a search takes over, and it must succeed, as at most three answers are taken
    // before a slot is filled. With 0 and 2 taken and 2 drawn, the answer becomes 0, then 1, and
    // the loop stops.
    for (BYTE lowest = 0; used(answer); ++lowest) answer = lowest;
    m_quizOrder[k] = answer;
  }

  // The filled answers take fixed slots: one in slot 2, two in 1 and 3, three in 1, 2 and 3.
  auto isEmpty = [p, this](int slot) { return p->answers[m_quizOrder[slot]].text == -1; };
  auto swap = [this](int a, int b) { std::swap(m_quizOrder[a], m_quizOrder[b]); };
  if (filled == 1) {
    if (isEmpty(2)) {
      for (int s : {0, 1, 3}) {
        if (!isEmpty(s)) {
          swap(2, s);
          break;
        }
      }
    }
  } else if (filled == 2) {
    // With two filled, a filled slot 0 or 2 leaves an odd slot empty to move into. From slots 0
    // and 2, the first moves to 1; the second finds 1 taken and moves to 3.
    for (int s : {0, 2}) {
      if (isEmpty(s)) continue;
      if (isEmpty(1)) {
        swap(s, 1);
      } else if (isEmpty(3)) {
        swap(s, 3);
      }
    }
  } else if (filled == 3 && !isEmpty(0)) {
    for (int s : {1, 2, 3}) {
      if (isEmpty(s)) {
        swap(0, s);
        break;
      }
    }
  }
}

INT ScreenLayeredLevelKvo::UpdateTransition() {
  // frameFactor scales the step: a factor of 2 adds 0.2, so the fade ends after 5 updates.
  m_progress += float(m_pWorldData->frameFactor) * kQuizFadeSpeed;
  if (m_progress > 1.0f) m_progress = 1.0f;
  UpdatePartFades();
  return 0;
}

// Draws the quiz and reads its input. RESULT_OK is returned in the frame where a click selects an
// answer or the confirm button is pressed, RESULT_FAIL otherwise. The confirm button is handled
// first, so one click can't both confirm and change the selection.
HRESULT ScreenLayeredLevelKvo::RunQuiz() {
  KvoParam* p = GetCurrentKvoParam();
  CGameWorld* world = GameWorldOf(m_pWorldData);
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!p || !world || !state) return RESULT_FAIL;
  const float progress = m_progress < 0.0f ? 0.0f : m_progress > 1.0f ? 1.0f : m_progress;
  BYTE alpha = BYTE(progress * 255.0f);
  if (alpha < 1) alpha = 1;
  if (CBackground* background = world->GetBackground()) background->RenderFade(alpha);

  const float W = float(m_pWorldData->virtualWidth);
  const float H = float(m_pWorldData->virtualHeight);
  // 0 means the pointer is off the slot; slots left unprinted keep it and so can't be clicked.
  float hover[kQuizAnswerCount] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (COrvaneFont* font = world->GetFont()) {
    const Vector3 question = {kQuestionPlace.x * W, kQuestionPlace.y * H, 0.0f};
    font->Print(state->quizTexts[0], &question, kQuizTextFlags, WithAlpha(state->gameTextColor, alpha),
                state->gameTextSize[0], state->gameTextSize[1], nullptr, nullptr, 0);
    const SlotPlace* places = p->quizLayout == 1 ? kOneColumn : kTwoColumns;
    const Vector2 pointer = {m_pWorldData->pointerPosition[0], m_pWorldData->pointerPosition[1]};
    const bool overlay = DeveloperSwitch(3);
    for (int k = 0; k < kQuizAnswerCount; ++k) {
      const BYTE a = m_quizOrder[k];
      if (a >= kQuizAnswerCount || p->answers[a].text == -1) continue;
      DWORD colour = WithAlpha(a == m_quizSelection ? state->quizTextColor : state->gameTextColor, alpha);
      if (overlay && a != m_quizSelection)
        colour = p->answers[a].right ? kRightAnswerColour : kWrongAnswerColour;
      const Vector3 at = {places[k].x * W, places[k].y * H, 0.0f};
      const Vector3 printed =
          font->Print(state->quizTexts[1 + a], &at, kAnswerTextFlags, colour, state->gameTextSize[0],
                      state->gameTextSize[1], &pointer, nullptr, 0);
      // The z of Print's result is the hit test for the pointer passed in; nonzero makes the slot
      // clickable below.
      hover[k] = printed.z;
    }
  }

  CMenuDialog* dialog = world->GetMenuDialog();
  // The confirm button needs a selection to appear, and until it is pressed a click on another
  // answer still changes the selection.
  if (m_quizSelection != kNoQuizSelection && dialog) {
    dialog->HideButtons();
    dialog->ShowButtons(false, true, false, false);
    dialog->UpdateButtons();
    dialog->RenderButtons();
    if (dialog->GetPressedButton() != kConfirmButtonNone) {
      dialog->ReplaySound();
      AnswerQuiz();
      return RESULT_OK;
    }
  }
  if (m_pWorldData->buttonsReleased[0]) {
    for (int k = 0; k < kQuizAnswerCount; ++k) {
      if (hover[k] == 0.0f) continue;
      // Turns the slot back into an answer index, which the colours above and AnswerQuiz expect.
      m_quizSelection = m_quizOrder[k];
      if (dialog) dialog->ReplaySound();
      return RESULT_OK;
    }
  }
  return RESULT_FAIL;
}

// Applies the right or wrong outcome of the selected answer; a -1 or a null list means that part
// of the outcome is absent. The range test has to come before the selection indexes answers.
HRESULT ScreenLayeredLevelKvo::AnswerQuiz() {
  KvoParam* p = GetCurrentKvoParam();
  if (m_quizSelection >= kQuizAnswerCount || !p) return RESULT_FAIL;
  const QuizAnswer& answer = p->answers[m_quizSelection];
  const QuizOutcome& o = answer.right ? answer.rightOutcome : answer.wrongOutcome;
  if (o.text != -1) PushPopupText(o.text);
  if (o.addinTooltips) o.addinTooltips->Apply(INT(m_screenIndex));
  CParamActionListBase* lists[4] = {o.showObjects, o.hideObjects, o.lockObjects, o.unlockObjects};
  for (CParamActionListBase* list : lists) {
    if (list) list->Apply(-1);
  }
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // A level takes precedence: with both set, the param is ignored. A negative result from
  // SelectLevel, or no world, finishes the game.
  if (o.level != -1) {
    if (!world || world->SelectLevel(o.level) < 0) FinishGame();
  } else if (o.param != -1 && world) {
    world->SelectParam(o.param);
  }
  // o still refers to the param that was current on entry, even if SelectParam has just chosen
  // another.
  if (o.unlockParams) o.unlockParams->Apply(-1);
  CheckTooltipCompletion();
  PlayGameSound(m_pWorldData, o.sound, SoundForm::kPlain);
  return RESULT_OK;
}
