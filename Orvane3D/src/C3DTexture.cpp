#include "C3DTexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "C3DTextureRaw.h"
#include "C3DTextureRawDecoders.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "win32/Win32.h"

// Where the texels of a texture that waits for them lie: a PNG entry of a pack, read through the
// pack's own reading (below) at the entry's first data byte.
struct DeferredPicture {
  std::shared_ptr<FILE> pack;
  long offset = 0;
  DWORD size = 0;
};

namespace {

// About how many bytes of decoded rows go to the device texture at a time.
constexpr size_t kRowBandBytes = 256 * 1024;

// One reading of a pack, opened anew for the textures that wait on it, so that the lookups' own
// position in the pack stays theirs. Once open it reads the pack as it was then, whatever
// replaces or changes the file later; a pack replaced or changed since gets a reading of its
// own. Null when the reading is not of the file, as it stands, that the lookup has open.
std::shared_ptr<FILE> SharedPackReading(const WCHAR* path, FILE* lookup) {
  static std::map<std::u16string, std::weak_ptr<FILE>> readings;
  FileStamp wanted, stamp;
  if (!GetFileStamp(lookup, &wanted)) return nullptr;
  std::weak_ptr<FILE>& slot = readings[path];
  std::shared_ptr<FILE> open = slot.lock();
  if (open && GetFileStamp(open.get(), &stamp) && stamp == wanted) return open;
  FILE* file = _wfopen(path, u"rb");
  if (!file) return nullptr;
  open.reset(file, [](FILE* f) { std::fclose(f); });
  if (!GetFileStamp(file, &stamp) || stamp != wanted) return nullptr;
  slot = open;
  return open;
}

// The check of an entry before its texture waits: the picture's sides and depth, the rows seen
// and dropped.
class CheckedRows : public ImageRowSink {
 public:
  bool Begin(WORD w, WORD h, BYTE bits) override {
    width = w;
    height = h;
    bitsPerPixel = bits;
    return true;
  }
  bool Row(WORD, const BYTE*) override { return true; }

  WORD width = 0;
  WORD height = 0;
  BYTE bitsPerPixel = 0;
};

// Gathers decoded rows into bands and writes each into the texture; a picture of other sides
// or depth than the texture's is refused.
class BandWriter : public ImageRowSink {
 public:
  explicit BandWriter(C3DTexture* texture) : texture_(texture) {}

  bool Begin(WORD width, WORD height, BYTE bitsPerPixel) override {
    if (width != texture_->GetWidth() || height != texture_->GetHeight() ||
        bitsPerPixel != texture_->GetBitsPerPixel() || width == 0)
      return false;
    pitch_ = size_t(width) * (bitsPerPixel / 8);
    bandRows_ = WORD(std::min<size_t>(height, std::max<size_t>(1, kRowBandBytes / pitch_)));
    band_.reset(new (std::nothrow) BYTE[pitch_ * bandRows_]);
    outOfMemory_ = !band_;
    return band_ != nullptr;
  }
  bool Row(WORD top, const BYTE* pixels) override {
    if (held_ == 0) bandTop_ = top;
    std::memcpy(band_.get() + size_t(held_) * pitch_, pixels, pitch_);
    return ++held_ < bandRows_ || Flush();
  }
  // Writes the rows still held.
  bool Flush() {
    if (held_ == 0) return true;
    const WORD count = held_;
    held_ = 0;
    return texture_->WriteRows(bandTop_, count, band_.get(), pitch_) >= 0;
  }
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  C3DTexture* texture_;
  size_t pitch_ = 0;
  WORD bandRows_ = 0;
  WORD bandTop_ = 0;
  WORD held_ = 0;
  bool outOfMemory_ = false;
  std::unique_ptr<BYTE[]> band_;
};

}  // namespace

C3DTexture::C3DTexture(WorldData* worldData) : m_pWorldData(worldData) {}

C3DTexture::~C3DTexture() {
  ENGINE_FREE(m_name);
  m_name = nullptr;
}

HRESULT C3DTexture::Init() { return RESULT_OK; }

HRESULT C3DTexture::Release() {
  m_deferred.reset();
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
  // Texels given now replace any still waiting.
  m_deferred.reset();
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

bool C3DTexture::TakesRows() const { return false; }

HRESULT C3DTexture::CreateForRows(WORD, WORD, BYTE, const WCHAR*) { return RESULT_FAIL; }

HRESULT C3DTexture::WriteRows(WORD, WORD, const BYTE*, size_t) { return RESULT_FAIL; }

bool C3DTexture::LoadForRows(PackHandle* entry, HRESULT* result) {
  if (!TakesRows() || !entry->file) return false;
  std::unique_ptr<DeferredPicture> picture(new (std::nothrow) DeferredPicture);
  if (!picture) return false;
  picture->offset = std::ftell(entry->file);
  picture->size = entry->entrySize;
  if (picture->offset < 0) return false;
  picture->pack = SharedPackReading(entry->path, entry->file);
  if (!picture->pack || std::fseek(picture->pack.get(), picture->offset, SEEK_SET) != 0) return false;
  // The whole picture is decoded once now, so that the load answers as it would with the
  // texels; only the sides are kept.
  CheckedRows checked;
  C3DTextureRaw image(m_pWorldData);
  if (image.DecodeRows(picture->pack.get(), picture->size, entry->entryName, &checked) < 0) return false;
  if (Release() < 0) {
    *result = RESULT_FAIL;
    return true;
  }
  *result = CreateForRows(checked.width, checked.height, checked.bitsPerPixel, entry->entryName);
  if (*result < 0) return true;
  m_decodedWidth = checked.width;
  m_decodedHeight = checked.height;
  m_deferred = std::move(picture);
  return true;
}

void C3DTexture::WriteWaitingTexels() {
  if (!m_deferred) return;
  std::unique_ptr<DeferredPicture> picture = std::move(m_deferred);
  BandWriter writer(this);
  HRESULT r = RESULT_FAIL;
  if (std::fseek(picture->pack.get(), picture->offset, SEEK_SET) == 0) {
    // The texture rules passed the picture at its load; its sides are held to the texture's.
    ImageSource source = ImageSource::FromFile(picture->pack.get(), picture->size);
    r = DecodePngRows(&source, 0xFFFF, &writer);
  }
  if (r >= 0 && !writer.Flush()) r = RESULT_FAIL;
  if (writer.OutOfMemory()) r = RESULT_OUT_OF_MEMORY;
  if (r < 0 && m_pWorldData) m_pWorldData->lastResult = r;
}

HRESULT C3DTexture::LoadFromPacker(PackHandle* entry) {
  if (!entry) return RESULT_FAIL;
  HRESULT waiting;
  if (LoadForRows(entry, &waiting)) return waiting;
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
