/*
 * Checks numbers read from screen files and reports the refused ones. The checks log nothing
 * themselves; a reader passes their reason or FieldRefusal to RefuseField, which logs it and
 * returns the failure code for the reader to pass on.
 */
#include "LevelFieldLimits.h"

#include <cmath>

#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "WorldData.h"

bool IsFiniteNumber(float value) { return std::isfinite(value); }

bool IsModelCoordinate(float value) { return std::isfinite(value) && std::fabs(value) <= kMaxModelCoordinate; }

bool AreModelCoordinates(const float* values, UINT count) {
  for (UINT i = 0; i < count; ++i) {
    if (!IsModelCoordinate(values[i])) return false;
  }
  return true;
}

const char* BoardBoxRefusal(const float* box) {
  if (!AreModelCoordinates(box, 4)) return "has an edge that is not a finite number within 1e6 of 0";
  // Equal edges are refused too: left 10 and right 10 enclose nothing.
  if (!(box[2] > box[0]) || !(box[3] > box[1])) return "has no area (right must pass left, bottom top)";
  return nullptr;
}

FieldRefusal BoardSideRefusal(const char* field, UINT count) {
  // 1 and 64 pass, 0 and 65 do not. The empty refusal tests false.
  if (count >= 1 && count <= kMaxBoardSide) return FieldRefusal{};
  return FieldRefusal{field, "is not 1 to 64 cells"};
}

HRESULT RefuseField(const WorldData* wd, const FieldPlace& place, const char* field, const char* reason) {
  const WCHAR* log = wd ? wd->logPath : nullptr;
  // A null record means the field belongs to the screen itself, and the index is then ignored.
  if (place.record) {
    LogMessage(log, 1, u"# %hs failed! %hs %d, %hs %d: %hs %hs\n", place.reader, place.screenKind,
               INT(place.screen), place.record, INT(place.index), field, reason);
  } else {
    LogMessage(log, 1, u"# %hs failed! %hs %d: %hs %hs\n", place.reader, place.screenKind, INT(place.screen), field,
               reason);
  }
  return RESULT_FAIL;
}

HRESULT RefuseField(const WorldData* wd, const FieldPlace& place, const FieldRefusal& refusal) {
  return RefuseField(wd, place, refusal.field, refusal.reason);
}
