/*
 * Implements vertex and index buffers as thin shells over a shared core that owns the bytes,
 * checks lock ranges and counts open locks. A buffer is constructed empty, then D3D8AllocateBuffer
 * gives it zeroed memory. Construction and destruction both report to the device, which keeps
 * track of resources by pool.
 */
#include "D3D8Buffer.h"

#include <cstring>
#include <new>

#include "D3D8Device.h"

namespace {

// Far beyond any mesh of the engine; a larger request is refused rather than attempted.
constexpr UINT kMaxBufferLength = 256u << 20;

}  // namespace

D3D8BufferCore::D3D8BufferCore(D3D8Device* device, void* self, DWORD usage, D3DPOOL pool, DWORD format)
    : usage_(usage), device_(device), self_(self), pool_(pool), format_(format) {
  device_->AddResource(pool_);
}

D3D8BufferCore::~D3D8BufferCore() {
  // Only a heap block is freed, as the inline bytes are part of the object. After a failed
  // allocation bytes_ is still null, which delete[] accepts.
  if (bytes_ != inline_) delete[] bytes_;
  device_->ForgetBuffer(self_);
  device_->RemoveResource(pool_);
}

HRESULT D3D8AllocateBuffer(D3D8BufferCore* core, ID3D8Unknown* buffer, UINT length) {
  if (!core) return E_OUTOFMEMORY;
  if (length == 0 || length > kMaxBufferLength) {
    buffer->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  // Up to 128 bytes stay in the object: four vertices of 32 bytes just fit, while 129 bytes go to
  // the heap.
  BYTE* bytes = core->inline_;
  if (length > D3D8BufferCore::kInlineBytes) {
    bytes = new (std::nothrow) BYTE[length];
    if (!bytes) {
      buffer->Release();
      return E_OUTOFMEMORY;
    }
  }
  std::memset(bytes, 0, length);
  core->bytes_ = bytes;
  core->length_ = length;
  return D3D_OK;
}

HRESULT D3D8BufferCore::DeviceOf(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT D3D8BufferCore::LockBytes(const char* call, UINT offset, UINT size, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  HRESULT scripted;
  if (device_->Scripted(call, &scripted)) return scripted;
  UINT length = Length();
  if (offset >= length) return D3DERR_INVALIDCALL;
  // Subtracting avoids a sum that could wrap. With length 100 and offset 60, sizes up to 40 pass;
  // 60 + 0xFFFFFFF0 would wrap to 44 and look valid.
  if (size != 0 && size > length - offset) return D3DERR_INVALIDCALL;
  ++locks_;
  *data = bytes_ + offset;
  return D3D_OK;
}

HRESULT D3D8BufferCore::UnlockBytes() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  return D3D_OK;
}

// The cast fixes which address becomes the void pointer: the interface's, which differs from that
// of the core base.
D3D8VertexBuffer::D3D8VertexBuffer(D3D8Device* device, DWORD usage, DWORD fvf, D3DPOOL pool)
    : D3D8BufferCore(device, static_cast<IDirect3DVertexBuffer8*>(this), usage, pool, fvf) {}

ULONG D3D8VertexBuffer::Release() {
  // The count is copied out because refs_ no longer exists after the delete.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The lock flags are ignored: every lock gets the same memory with its contents kept.
HRESULT D3D8VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  return LockBytes("VertexBuffer::Lock", offset, size, data);
}

HRESULT D3D8VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = Length();
  desc->FVF = format_;
  return D3D_OK;
}

D3D8IndexBuffer::D3D8IndexBuffer(D3D8Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : D3D8BufferCore(device, static_cast<IDirect3DIndexBuffer8*>(this), usage, pool, DWORD(format)) {}

ULONG D3D8IndexBuffer::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT D3D8IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  return LockBytes("IndexBuffer::Lock", offset, size, data);
}

HRESULT D3D8IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = Format();
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = Length();
  return D3D_OK;
}
