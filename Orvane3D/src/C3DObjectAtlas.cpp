// The texture atlas of C3DObjectPrivate.
#include "C3DObjectPrivate.h"
#include "OrvaneResult.h"

HRESULT C3DObjectPrivate::BuildTextureAtlas(const WCHAR*, const WCHAR*, const void*, UINT, UINT) {
  return RESULT_FAIL;
}
