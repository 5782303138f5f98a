// A settings reader over a block stored in the program: the block is copied and descrambled with
// the key (see CParametersStatic::Descramble).
#pragma once

#include "CParametersStatic.h"

class CParametersEmbedded : public CParametersStatic {
 public:
  CParametersEmbedded(const void* block, size_t length, DWORD key);
  ~CParametersEmbedded() override;

 private:
  BYTE* m_buffer = nullptr;
};
