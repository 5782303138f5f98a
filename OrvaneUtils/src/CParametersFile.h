// A settings reader over a plain file, read whole when the reader is made and descrambled with
// the key. A missing or short file leaves an empty text: every getter then gives its default.
#pragma once

#include "CParametersStatic.h"

class CParametersFile : public CParametersStatic {
 public:
  CParametersFile(const WCHAR* path, DWORD key);
  ~CParametersFile() override;

 private:
  BYTE* m_buffer = nullptr;
};
