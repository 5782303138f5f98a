/*
 * Draws nothing and reports no extra background, whatever flags or alpha arrive.
 */
#include "CBackground.h"

void CBackground::Render(bool, bool, bool, bool) {}

void CBackground::RenderFade(BYTE) {}

bool CBackground::HasExtraBackgroundName() { return false; }
