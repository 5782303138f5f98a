// The dialog box's side of the online scores: the web steps that start each request one frame
// after its "sending" dialog is shown. The requests themselves belong to the scoring client;
// until it is part of the game, the steps and its calls do nothing.
#include "CMenuDialog.h"

void CMenuDialog::AdvanceWebStep() {}

void CMenuDialog::ResetScoringState() {}

void CMenuDialog::StartScoreSending() {}
