#include "C3DShader.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "WorldAccess.h"

C3DShader::C3DShader(WorldData* worldData) : m_pWorldData(worldData) {}

C3DShader::~C3DShader() {
  ENGINE_FREE(m_name);
  m_name = nullptr;
}

HRESULT C3DShader::Init() { return RESULT_OK; }

HRESULT C3DShader::Release() {
  ENGINE_FREE(m_name);
  m_name = nullptr;
  return RESULT_OK;
}

void C3DShader::Spare1() {}
void C3DShader::Prepare(DWORD, DWORD) {}
void C3DShader::Enable(C3DTexture*, C3DTexture*, C3DTexture*) {}
void C3DShader::Disable() {}

HRESULT C3DShader::KeepName(const WCHAR* name) {
  if (!name) return RESULT_OK;
  WCHAR* copy = StrDup(name);
  if (!copy) return RESULT_OUT_OF_MEMORY;
  ENGINE_FREE(m_name);
  m_name = copy;
  return RESULT_OK;
}

HRESULT C3DShader::CreateFromAddress(const void*, DWORD, const WCHAR* name) {
  return KeepName(name ? GetFileName(name) : nullptr);
}

HRESULT C3DShader::CreateFromPacker(PackHandle* entry) { return KeepName(entry ? entry->entryName : nullptr); }

HRESULT C3DShader::CreateFromFile(const WCHAR* path) {
  return KeepName(path ? WorldResourceName(m_pWorldData, path) : nullptr);
}

HRESULT C3DShader::Spare2(DWORD_PTR) { return RESULT_FAIL; }
