// The limits the numbers of a screen file keep so that the screen can be drawn and played, and the
// log line that names a field a reader refuses.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

// Positions and sizes in model units stay within a thousand reference screens of the origin: past
// that the camera's transforms lose the board, or overflow.
constexpr float kMaxModelCoordinate = 1.0e6f;
// Cells or tiles along one side of a mini-game's board, atlas or grid.
constexpr UINT kMaxBoardSide = 64;

// The reasons of the log line for the two checks below.
constexpr const char* kNotFinite = "is not a finite number";
constexpr const char* kNotModelCoordinate = "is not a finite number within 1e6 of 0";

bool IsFiniteNumber(float value);
// Finite and within kMaxModelCoordinate of 0.
bool IsModelCoordinate(float value);
bool AreModelCoordinates(const float* values, UINT count);

// A board's rectangle (left, top, right, bottom in model units): null when it is one, else why not.
const char* BoardBoxRefusal(const float* box);

// A field a reader refuses and why; none when field is null.
struct FieldRefusal {
  const char* field = nullptr;
  const char* reason = nullptr;
  explicit operator bool() const { return field != nullptr; }
};

// A board's, atlas's or grid's side of count cells: refused unless 1 to kMaxBoardSide.
FieldRefusal BoardSideRefusal(const char* field, UINT count);

// Where a refused field lies: the reader ("ScreenLayeredLevelMatch3::ReadReleaseData"), what the
// screen is ("level", "screen") and its number, and the record the field belongs to ("param", 2),
// when it belongs to one.
struct FieldPlace {
  const char* reader;
  const char* screenKind;
  DWORD screen;
  const char* record;
  DWORD index;
};

// Logs "# <reader> failed! <screen kind> <n>[, <record> <i>]: <field> <reason>" and answers
// 0x80000001.
HRESULT RefuseField(const WorldData* wd, const FieldPlace& place, const char* field, const char* reason);
HRESULT RefuseField(const WorldData* wd, const FieldPlace& place, const FieldRefusal& refusal);
