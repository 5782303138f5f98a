/*
 * Creates texture levels, hands out their memory for locks, and passes written rectangles to the
 * device at unlock. A lock takes one of two paths: into the host copy of the level, or into a
 * staging buffer for the rectangle alone when the texture has no host copy and the old texels are
 * known or not needed. If neither serves, the texels are first read back into a new host copy.
 * Allocate must succeed before levels are used, and a level takes one lock at a time. Surfaces add
 * no storage: they forward to their texture or to the device's back buffer.
 */
#include "D3D8Texture.h"

#include <cstring>
#include <new>

#include "D3D8Device.h"
#include "D3D8Format.h"

namespace {

constexpr UINT kMaxTextureSide = 4096;

}  // namespace

bool D3D8LockArea(const RECT* rect, UINT width, UINT height, RECT* area) {
  if (!rect) {
    *area = RECT{0, 0, LONG(width), LONG(height)};
    return true;
  }
  // Right and bottom lie outside the rectangle: at width 64, right may be 64 but left at most 63.
  // Empty and inverted rectangles are refused, so an accepted area has at least one texel.
  if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
      rect->right > LONG(width) || rect->bottom > LONG(height)) {
    return false;
  }
  *area = *rect;
  return true;
}

D3D8Surface::D3D8Surface(D3D8Texture* texture, UINT level) : texture_(texture), level_(level) {}

D3D8Surface::D3D8Surface(D3D8Device* device) : device_(device) {}

// A surface has no count of its own, so holding one keeps its whole texture or device alive.
ULONG D3D8Surface::AddRef() { return texture_ ? texture_->AddRef() : device_->AddRef(); }

ULONG D3D8Surface::Release() { return texture_ ? texture_->Release() : device_->Release(); }

HRESULT D3D8Surface::GetDevice(IDirect3DDevice8** device) {
  if (texture_) return texture_->GetDevice(device);
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT D3D8Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (texture_) return texture_->GetLevelDesc(level_, desc);
  return device_->GetBackBufferDesc(desc);
}

HRESULT D3D8Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (texture_) return texture_->LockRect(level_, locked, rect, flags);
  return device_->LockBackBuffer(locked, rect, flags);
}

HRESULT D3D8Surface::UnlockRect() {
  if (texture_) return texture_->UnlockRect(level_);
  return device_->UnlockBackBuffer();
}

D3D8Texture::D3D8Texture(D3D8Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : device_(device), usage_(usage), format_(format), pool_(pool) {
  device_->AddResource(pool_);
}

D3D8Texture::~D3D8Texture() {
  // The device gets this pointer while the object still exists, so it can drop its uses of the
  // texture before the memory goes.
  device_->ForgetTexture(this);
  device_->RemoveResource(pool_);
}

bool D3D8Texture::Allocate(UINT width, UINT height, UINT levels) {
  if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) return false;
  UINT full = 1;
  // Counts the levels down to 1 x 1, halving each side but never below 1: 8 x 2, 4 x 1, 2 x 1 and
  // 1 x 1 make 4.
  for (UINT w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++full;
  // Zero asks for the full chain; more levels than that are refused.
  if (levels == 0) levels = full;
  if (levels > full) return false;
  UINT bytes = D3D8FormatBytes(format_);
  // A back end that takes the texels a rectangle at a time holds them from the first: no level
  // needs its whole size in host memory while it is written.
  hostCopy_ = !(pool_ != D3DPOOL_SYSTEMMEM && device_->StreamsTextures());
  levels_.resize(levels);
  UINT w = width, h = height;
  for (UINT i = 0; i < levels; ++i) {
    Level& l = levels_[i];
    l.width = w;
    l.height = h;
    l.pitch = w * bytes;
    if (hostCopy_) l.bytes.assign(size_t(l.pitch) * h, 0);
    l.untouchedFrom = 0;
    l.opaqueRows = 0;
    l.definedRows = 0;
    l.locked = false;
    l.lockFlags = 0;
    l.lockRect = RECT{0, 0, 0, 0};
    l.surface.reset(new D3D8Surface(this, i));
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return true;
}

void D3D8Texture::DropHostCopy() {
  if (keepsCopy_ || !hostCopy_) return;
  for (Level& l : levels_) {
    // A caller may still hold a pointer into the bytes of a locked level, so one lock keeps the
    // copy of all levels.
    if (l.locked) return;
  }
  // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
  for (Level& l : levels_) std::vector<BYTE>().swap(l.bytes);
  hostCopy_ = false;
}

ULONG D3D8Texture::AddRef() { return ++refs_; }

ULONG D3D8Texture::Release() {
  // The count is saved first because refs_ no longer exists after the delete.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT D3D8Texture::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT D3D8Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= Levels()) return D3DERR_INVALIDCALL;
  const Level& l = levels_[level];
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = l.pitch * l.height;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = l.width;
  desc->Height = l.height;
  return D3D_OK;
}

HRESULT D3D8Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= Levels()) return D3DERR_INVALIDCALL;
  // The caller's reference is counted on the texture; the level goes on owning the surface object.
  AddRef();
  *surface = levels_[level].surface.get();
  return D3D_OK;
}

HRESULT D3D8Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  locked->pBits = nullptr;
  locked->Pitch = 0;
  HRESULT scripted;
  if (device_->Scripted("Texture::LockRect", &scripted)) return scripted;
  if (level >= Levels()) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  RECT area;
  if (l.locked || !D3D8LockArea(rect, l.width, l.height, &area)) return D3DERR_INVALIDCALL;
  const UINT texel = D3D8FormatBytes(format_);
  // What the rectangle holds now is known without reading it back: zeros in rows never written,
  // or nothing the caller reads, as it overwrites them all.
  const bool known = (flags & D3DLOCK_DISCARD) || UINT(area.top) >= l.untouchedFrom;
  // With untouchedFrom at 16, a write lock of rows 16 to 32 is staged, but one of rows 8 to 24
  // needs a read-back unless it discards. A read-only lock is never staged.
  if (!hostCopy_ && !(flags & D3DLOCK_READONLY) && known) {
    // Staged rows are packed at the rectangle's width, not the level's: 10 texels of 4 bytes give
    // a pitch of 40.
    const UINT pitch = UINT(area.right - area.left) * texel;
    const size_t size = size_t(pitch) * UINT(area.bottom - area.top);
    l.staging.reset(new (std::nothrow) BYTE[size]);
    if (!l.staging) return E_OUTOFMEMORY;
    // Rows never written read as zeros; an overwritten rectangle is not read.
    if (!(flags & D3DLOCK_DISCARD)) std::memset(l.staging.get(), 0, size);
    l.locked = true;
    l.lockFlags = flags;
    l.lockRect = area;
    locked->Pitch = INT(pitch);
    locked->pBits = l.staging.get();
    return D3D_OK;
  }
  if (!hostCopy_) {
    // hostCopy_ speaks for the whole texture, so every level gets its memory before the read, even
    // though one level is locked. A failed read frees them all and leaves the level unlocked.
    for (Level& each : levels_) each.bytes.assign(size_t(each.pitch) * each.height, 0);
    if (!device_->ReadTexture(this)) {
      for (Level& each : levels_) std::vector<BYTE>().swap(each.bytes);
      return D3DERR_INVALIDCALL;
    }
    hostCopy_ = true;
    // From here on DropHostCopy does nothing, which spares later locks another read-back.
    keepsCopy_ = true;
  }
  l.locked = true;
  l.lockFlags = flags;
  l.lockRect = area;
  locked->Pitch = INT(l.pitch);
  // With 64 texels of 4 bytes the pitch is 256, so a rectangle at left 3, top 2 starts at byte 2 x
  // 256 + 3 x 4 = 524.
  locked->pBits = l.bytes.data() + size_t(area.top) * l.pitch + size_t(area.left) * texel;
  return D3D_OK;
}

HRESULT D3D8Texture::UnlockRect(UINT level) {
  if (level >= Levels() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  l.locked = false;
  if (!(l.lockFlags & D3DLOCK_READONLY)) {
    // The device must be told before the staging buffer is freed below, as the written texels of a
    // staged lock exist nowhere else. untouchedFrom also still has its value from before this
    // write.
    device_->TextureChanged(this, level, l.lockRect);
    // The mark only moves down: writing rows 16 to 24 first sets it to 24, so rows 0 to 16 count
    // as touched too and are no longer assumed to be zeros.
    if (UINT(l.lockRect.bottom) > l.untouchedFrom) l.untouchedFrom = UINT(l.lockRect.bottom);
  }
  l.staging.reset();
  HRESULT scripted;
  if (device_->Scripted("Texture::UnlockRect", &scripted)) return scripted;
  return D3D_OK;
}
