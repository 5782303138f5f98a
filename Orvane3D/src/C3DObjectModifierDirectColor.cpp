/*
 * Blends two ARGB keys one byte at a time, so no channel carries into another; without keys the
 * colour is 0, though Advance still runs.
 */
#include "C3DObjectModifierDirectColor.h"

C3DObjectModifierDirectColor::C3DObjectModifierDirectColor(WorldData* worldData)
    : C3DObjectModifierScalar(worldData, MODIFIER_DIRECT_COLOR) {}

DWORD C3DObjectModifierDirectColor::Apply() {
  float p = Advance();
  if (!m_pKeys || m_keyCount == 0) return 0;
  UINT a, b;
  InterpolationKeys(&a, &b);
  DWORD from = ColorKeys()[a].color, to = ColorKeys()[b].color;
  DWORD result = 0;
  // The signed difference lets a byte fall as well as rise: 200 towards 100 at p 0.25 gives 175.
  for (int shift = 24; shift >= 0; shift -= 8) {
    int start = int((from >> shift) & 0xFF);
    int difference = int((to >> shift) & 0xFF) - start;
    INT byte = TruncateToInt(p * float(difference) + float(start));
    result |= DWORD(byte & 0xFF) << shift;
  }
  return result;
}
