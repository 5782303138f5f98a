// A settings reader over a pack entry, read whole when the reader is made and descrambled with
// the key. A missing or short entry leaves an empty text: every getter then gives its default.
#pragma once

#include "CParametersStatic.h"
#include "PackHandle.h"

class CParametersPacker : public CParametersStatic {
 public:
  CParametersPacker(const WCHAR* entryName, PackLookupFunction lookup, PackHandle* pack, DWORD key);
  ~CParametersPacker() override;

 private:
  BYTE* m_buffer = nullptr;
};
