// The dialog box's side of the online scores: the web steps that start each request one frame
// after its "sending" dialog is shown and poll it while the dialog goes on being drawn, and the
// resets of the scoring client's request state.
#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "CMenuDialog.h"
#include "CScreenshot.h"
#include "CWebScoring.h"
#include "GameState.h"

namespace {

enum WebStep : DWORD {
  kWebIdle = 0,
  kWebAccountAsked = 1,
  kWebAccountShown = 2,
  kWebAccountSent = 3,
  kWebScoresAsked = 4,
  kWebScoresShown = 5,
  kWebScoreSent = 6,
};

}  // namespace

CWebScoring* CMenuDialog::Scoring() const {
  CGameWorld* world = World();
  return world ? world->GetWebScoring() : nullptr;
}

void CMenuDialog::FailWebStep() {
  m_webStep = kWebIdle;
  OpenKind(kKindConnectionFailure);
}

void CMenuDialog::AdvanceWebStep() {
  if (m_webStep == kWebIdle) return;
  CManagedWorld* world = Managed();
  CScreenshot* screenshot = world ? world->GetScreenshot() : nullptr;
  if (screenshot && screenshot->GetAlpha() != 0.0f) return;
  CWebScoring* scoring = Scoring();
  if (!world || !world->GetNetworkEngine() || !scoring) {
    FailWebStep();
    return;
  }
  if (scoring->GetRequestState() != kRequestIdle) {
    // The answer, or the failure, moves the step on; the next step waits for the next frame.
    scoring->PollRequest();
    return;
  }

  switch (m_webStep) {
    case kWebAccountAsked:
      m_webStep = kWebAccountShown;
      break;
    case kWebAccountShown:
      m_webStep = kWebAccountSent;
      if (scoring->SendUser() < 0) FailWebStep();
      break;
    case kWebScoresAsked:
      m_webStep = kWebScoresShown;
      break;
    case kWebScoresShown:
      m_webStep = kWebScoreSent;
      if (scoring->GetQueueLength() == 0) {
        // Nothing is left to send: the steps end with the online scores page.
        scoring->ResetState();
        m_webStep = kWebIdle;
        OpenKind(kKindOnlineScores);
      } else if (scoring->SendNextScore() < 0) {
        FailWebStep();
      }
      break;
    default:
      // Steps 3 and 6 once the request was dropped: the next pass starts them anew.
      break;
  }
}

void CMenuDialog::ResetScoringState() {
  if (CWebScoring* scoring = Scoring()) scoring->ResetState();
}

void CMenuDialog::StartScoreSending() {
  const GameState* gs = State();
  if (gs && gs->accountRegistered && !gs->password[0]) {
    // The password could not be read back (a damaged secret store): it is asked for again, and
    // the account request it leads to comes back here through the send-scores question.
    if (CWebScoring* scoring = Scoring()) scoring->ResetState();
    m_webStep = kWebIdle;
    OpenKind(kKindPassword);
    return;
  }
  if (CWebScoring* scoring = Scoring()) {
    scoring->ResetState();
    scoring->BuildScoreQueue();
  }
  m_webStep = kWebScoresAsked;
  OpenKind(kKindSendingScores);
}
