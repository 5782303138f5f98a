#include "CToolbar.h"

CToolbar::CToolbar(WorldData* worldData) : m_pWorldData(worldData) {}

CToolbar::~CToolbar() = default;


// ---- The scene's operations, neutral until the bar is built ----

HRESULT CToolbar::SetMode(DWORD) { return 0; }
void CToolbar::AddObject(INT, WORD, WORD, const float*, bool) {}
bool CToolbar::RemoveObject(INT, WORD, WORD, bool) { return false; }
void CToolbar::HighlightObject(INT, WORD, WORD) {}
bool CToolbar::IsObjectShown(INT, WORD, WORD) { return false; }
INT CToolbar::GetRemainingCount() { return 0; }
bool CToolbar::IsEmpty(bool) { return true; }
void CToolbar::Clear() {}
void CToolbar::ResetScroll() {}
void CToolbar::SetVisibleSlots(DWORD) {}
void CToolbar::SetSpeedFactor(float) {}
void CToolbar::SetCentered(bool) {}
void CToolbar::SetBarVisible(bool) {}
DWORD CToolbar::GetLiveCount() { return 0; }
void CToolbar::RenderBackground() {}
void CToolbar::RenderFrame() {}
void CToolbar::RenderCenteredText(DWORD) {}
void CToolbar::RenderSwitchAt(float, bool) {}
void CToolbar::RenderTexts() {}
void CToolbar::RenderButton0(const Vector3*) {}
void CToolbar::RenderButton1(const Vector3*) {}
void CToolbar::RenderButton2(const Vector3*) {}
void CToolbar::RenderButton3(const Vector3*) {}
void CToolbar::RenderButton4(const Vector3*) {}
