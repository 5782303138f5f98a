#include "C3DTexture.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"

C3DTexture::C3DTexture(WorldData* worldData) : m_pWorldData(worldData) {}

C3DTexture::~C3DTexture() {
  ENGINE_FREE(m_name);
  m_name = nullptr;
}

HRESULT C3DTexture::Init() { return RESULT_OK; }

HRESULT C3DTexture::Release() {
  m_width = m_height = 0;
  m_bitsPerPixel = 0;
  return RESULT_OK;
}

void C3DTexture::Spare1() {}
void C3DTexture::Apply(DWORD /*renderOptions*/, DWORD /*stage*/) {}
void C3DTexture::Bind(DWORD /*stage*/) {}
HRESULT C3DTexture::CopyFromScreen(DWORD, DWORD, DWORD, DWORD) { return RESULT_FAIL; }
void C3DTexture::Spare2(DWORD, DWORD, DWORD) {}
DWORD C3DTexture::GetPixel(float /*u*/, float /*v*/) { return 0; }

HRESULT C3DTexture::KeepName(const WCHAR* name) {
  if (!name) return RESULT_OK;
  WCHAR* copy = StrDup(WorldResourceName(m_pWorldData, name));
  if (!copy) return RESULT_OUT_OF_MEMORY;
  ENGINE_FREE(m_name);
  m_name = copy;
  return RESULT_OK;
}

HRESULT C3DTexture::Create(WORD width, WORD height, BYTE bitsPerPixel, const void* /*pixels*/, const WCHAR* name) {
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  return KeepName(name);
}

// The image decoders come with the texture file formats; until then nothing decodes.
HRESULT C3DTexture::MakeFromAddress(const void*, DWORD, const WCHAR*) { return RESULT_FAIL; }
HRESULT C3DTexture::LoadFromPacker(PackHandle*) { return RESULT_FAIL; }
HRESULT C3DTexture::LoadFromFile(const WCHAR*) { return RESULT_FAIL; }

HRESULT C3DTexture::Spare3(DWORD_PTR) { return RESULT_FAIL; }

BOOL C3DTexture::IsCreated() { return m_bitsPerPixel != 0 || m_width != 0 || m_height != 0; }

HRESULT C3DTexture::ClearSize() {
  m_width = m_height = 0;
  m_bitsPerPixel = 0;
  return RESULT_OK;
}

HRESULT C3DTexture::UpdateFromRaw(WORD, WORD, BYTE, const void*) { return RESULT_FAIL; }

INT C3DTexture::AddRef() { return ++m_refCount; }
INT C3DTexture::ReleaseRef() { return --m_refCount; }
INT C3DTexture::GetRef() { return m_refCount; }
