#include "CToolbar.h"

CToolbar::CToolbar(WorldData* worldData) : m_pWorldData(worldData) {}

CToolbar::~CToolbar() = default;

float CToolbar::GetMenubarWidth() { return 0.0f; }

float CToolbar::GetBarHeight() { return 0.0f; }
