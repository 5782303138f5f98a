/*
 * Owns a screen's label array and hands out records and positions by index, with out-of-range
 * indices refused.
 */
#include "ScreenLayeredLabels.h"

#include "OrvaneMemory.h"

ScreenLayeredLabels::ScreenLayeredLabels(WorldData* worldData, WORD screenIndex)
    : m_pWorldData(worldData), m_screenIndex(screenIndex) {}

ScreenLayeredLabels::~ScreenLayeredLabels() {
  // The array must come from the engine's allocator, as it is released with ENGINE_FREE.
  if (m_pLabels) ENGINE_FREE(m_pLabels);
}

const LabelRecord* ScreenLayeredLabels::GetLabel(INT index) const {
  return index >= 0 && DWORD(index) < m_labelCount && m_pLabels ? &m_pLabels[index] : nullptr;
}

bool ScreenLayeredLabels::GetLabelPosition(Vector3* out, INT label) const {
  const LabelRecord* record = GetLabel(label);
  // On failure the output keeps its old value.
  if (!record || !out) return false;
  *out = Vector3{record->x, record->y, record->z};
  return true;
}

void ScreenLayeredLabels::RenderProgress(INT, float) {}
