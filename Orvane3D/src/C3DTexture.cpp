#include "C3DTexture.h"

#include "C3DTextureRaw.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "WorldAccess.h"
#include "WorldData.h"

C3DTexture::C3DTexture(WorldData* worldData) : m_pWorldData(worldData) {}

C3DTexture::~C3DTexture() {
  ENGINE_FREE(m_name);
  m_name = nullptr;
}

HRESULT C3DTexture::Init() { return RESULT_OK; }

HRESULT C3DTexture::Release() {
  m_width = m_height = 0;
  m_decodedWidth = m_decodedHeight = 0;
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
  if (!copy) {
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  ENGINE_FREE(m_name);
  m_name = copy;
  return RESULT_OK;
}

HRESULT C3DTexture::Create(WORD width, WORD height, BYTE bitsPerPixel, const void* /*pixels*/,
                           const WCHAR* name) {
  m_width = m_decodedWidth = width;
  m_height = m_decodedHeight = height;
  m_bitsPerPixel = bitsPerPixel;
  return KeepName(name);
}

namespace {

// The decoded image lives only through one load; its pixels go with it however the load ends.
class ScopedImage {
 public:
  explicit ScopedImage(WorldData* worldData) : image(worldData) {}
  ~ScopedImage() { image.Free(); }
  ScopedImage(const ScopedImage&) = delete;
  ScopedImage& operator=(const ScopedImage&) = delete;

  C3DTextureRaw image;
};

}  // namespace

HRESULT C3DTexture::CreateFromImage(C3DTextureRaw* image, HRESULT decoded, const WCHAR* name) {
  // The decoder leaves its own code in the world; the caller learns only whether memory ran out.
  if (decoded < 0) return decoded == RESULT_OUT_OF_MEMORY ? RESULT_OUT_OF_MEMORY : RESULT_FAIL;
  // A texture can be loaded again: what it held goes first.
  if (Release() < 0) return RESULT_FAIL;
  HRESULT created = Create(image->GetWidth(), image->GetHeight(), image->GetBitsPerPixel(), image->GetPixels(), name);
  if (created < 0) return created;
  // What addresses the picture by its pixels (the pick masks) needs the file's size, not the
  // reduced one.
  m_decodedWidth = image->GetDecodedWidth();
  m_decodedHeight = image->GetDecodedHeight();
  return created;
}

HRESULT C3DTexture::MakeFromAddress(const void* address, DWORD size, const WCHAR* name) {
  ScopedImage scope(m_pWorldData);
  return CreateFromImage(&scope.image, scope.image.LoadFromMemory(address, size, name), name);
}

HRESULT C3DTexture::LoadFromPacker(PackHandle* entry) {
  if (!entry) return RESULT_FAIL;
  ScopedImage scope(m_pWorldData);
  return CreateFromImage(&scope.image, scope.image.LoadFromPacker(entry), entry->entryName);
}

HRESULT C3DTexture::LoadFromFile(const WCHAR* path) {
  if (!path) return RESULT_FAIL;
  ScopedImage scope(m_pWorldData);
  return CreateFromImage(&scope.image, scope.image.LoadFromFile(path), path);
}

HRESULT C3DTexture::Spare3(DWORD_PTR) { return RESULT_FAIL; }

BOOL C3DTexture::IsCreated() { return m_bitsPerPixel != 0 || m_width != 0 || m_height != 0; }

HRESULT C3DTexture::ClearSize() {
  m_width = m_height = 0;
  m_decodedWidth = m_decodedHeight = 0;
  m_bitsPerPixel = 0;
  return RESULT_OK;
}

HRESULT C3DTexture::UpdateFromRaw(WORD, WORD, BYTE, const void*) { return RESULT_FAIL; }

INT C3DTexture::AddRef() { return ++m_refCount; }
INT C3DTexture::ReleaseRef() { return --m_refCount; }
INT C3DTexture::GetRef() { return m_refCount; }
