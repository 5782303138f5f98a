/*
 * Behaves as if no bar were on screen: it has no size, counts as collapsed and takes no pointer
 * input.
 */
#include "CToolbar.h"

#include "OrvaneResult.h"

CToolbar::CToolbar(WorldData* worldData) : m_pWorldData(worldData) {}

CToolbar::~CToolbar() = default;

float CToolbar::GetMenubarWidth() { return 0.0f; }

float CToolbar::GetBarHeight() { return 0.0f; }

HRESULT CToolbar::OnPointerDown(float, float) { return RESULT_FAIL; }

HRESULT CToolbar::OnPointerMove(float, float, const float*) { return RESULT_FAIL; }

HRESULT CToolbar::OnPointerUp(float, float) { return RESULT_FAIL; }

HRESULT CToolbar::OnClick() { return RESULT_FAIL; }

HRESULT CToolbar::HitTest(float, float) { return RESULT_FAIL; }

bool CToolbar::IsCollapsed() { return true; }

bool CToolbar::IsPressed() { return false; }

void CToolbar::SetShown(bool, bool, bool) {}

// Answers success, unlike the pointer calls, so a caller that checks the result does not see a
// mode change as failed.
HRESULT CToolbar::SetMode(DWORD) { return RESULT_OK; }
