/*
 * Gives a tooltip panel its type code and the neutral answers of the base: no param records, no
 * layer for a part, no completed collection. A derived kind overrides them.
 */
#include "ScreenLayeredTooltipBase.h"

#include "OrvaneResult.h"

ScreenLayeredTooltipBase::ScreenLayeredTooltipBase(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredBase(worldData, screenIndex) {
  m_typeCode = kScreenTypeTooltipBase;
}

ScreenLayeredTooltipBase::~ScreenLayeredTooltipBase() = default;

HRESULT ScreenLayeredTooltipBase::AllocateParamRecords() { return RESULT_FAIL; }

ParamRecord* ScreenLayeredTooltipBase::GetParamRecord(DWORD) { return nullptr; }

INT ScreenLayeredTooltipBase::TogglePart(INT, INT, bool) { return -1; }

bool ScreenLayeredTooltipBase::CheckCompletion() { return false; }
