// The lines of the legal page as they are laid out, kept in the order they are drawn. The list
// owns its records: removing them frees them, and so does the list's end.
#pragma once

#include "FIFOList.h"
#include "PageTextFile.h"
#include "win32/Win32Types.h"

struct LegalLine {
  BYTE link;                       // the line opens its address when clicked
  float width, height;             // the laid-out size
  DWORD measure;                   // the third value of the font's measurement
  WCHAR text[kPageTextLength];     // word-wrapped, always ended
  WCHAR address[kPageTextLength];  // the web address of a link line, always ended
};

class LegalLines : public FIFOList {
 public:
  LegalLines() = default;
  ~LegalLines() override;

  // A zeroed record appended at the tail; null when out of memory.
  LegalLine* Append();
  // Frees every record until the list is empty.
  void Clear();
};
