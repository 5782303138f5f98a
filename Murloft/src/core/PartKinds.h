// The fourteen part kinds of the layers (the layer kind numbers 0 to 13) with their two-letter tags
// and the names of their lists. The search modes 0 to 3 are the kinds 0 to 3, so a mode is also
// the kind of the parts it asks for; the world forms its time-attack keys and its developer line
// with the tags.
#pragma once

#include "win32/Win32Types.h"

constexpr DWORD kPartKindCount = 14;

// The kinds the find-the-objects scene gives a rule to.
constexpr DWORD kPartKindExtra = 0;
constexpr DWORD kPartKindMain = 1;
constexpr DWORD kPartKindCollection = 2;
constexpr DWORD kPartKindBonus = 3;
constexpr DWORD kPartKindButton = 4;
constexpr DWORD kPartKindEffect = 5;
constexpr DWORD kPartKindArrow = 6;
constexpr DWORD kPartKindQuiz = 7;
constexpr DWORD kPartKindGhost = 8;
constexpr DWORD kPartKindItem = 9;
constexpr DWORD kPartKindSound = 10;
constexpr DWORD kPartKindBackground = 11;
constexpr DWORD kPartKindForeground = 12;
constexpr DWORD kPartKindInterface = 13;

// One row: NUL-padded 8-bit texts; id equals the row number and the kind.
struct PartKind {
  char tag[4];
  INT id;
  char listName[32];
  char onListName[32];
};

extern const PartKind kPartKinds[kPartKindCount];

// The tag of a kind ("XO" ... "IO"); "" for a number outside the table.
const char* PartKindTag(DWORD kind);
