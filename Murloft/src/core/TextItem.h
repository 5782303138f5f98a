// A text of the level data: a string index with the flags that say whether it is still to be used.
#pragma once

#include "win32/Win32Types.h"

constexpr INT kNoText = -1;

// Used when done is 0 and value is not -1; after use done becomes 1 unless repeat is set. In an
// objective item repeat is the clear flag: a set byte clears the world's objective.
struct TextItem {
  INT value;     // string index, -1 none
  BYTE repeat;
  DWORD spare;   // read, saved and restored; nothing else reads it
  BYTE done;
};

inline bool IsTextUsable(const TextItem& item) { return item.done == 0 && item.value != kNoText; }
// After use: done unless the text repeats.
inline void MarkTextUsed(TextItem* item) { item->done = item->repeat ? 0 : 1; }
