#include "D3D8Buffer.h"

#include "D3D8Device.h"

namespace {

// Far beyond any mesh of the engine; a larger request is refused rather than attempted.
constexpr UINT kMaxBufferLength = 256u << 20;

}  // namespace

bool D3D8BufferStore::Allocate(UINT length) {
  if (length == 0 || length > kMaxBufferLength) return false;
  bytes_.assign(length, 0);
  return true;
}

HRESULT D3D8BufferStore::Lock(UINT offset, UINT size, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  UINT length = Length();
  if (offset >= length) return D3DERR_INVALIDCALL;
  if (size != 0 && size > length - offset) return D3DERR_INVALIDCALL;
  ++locks_;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT D3D8BufferStore::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  return D3D_OK;
}

D3D8VertexBuffer::D3D8VertexBuffer(D3D8Device* device, DWORD usage, DWORD fvf, D3DPOOL pool)
    : device_(device), usage_(usage), fvf_(fvf), pool_(pool) {
  device_->AddResource(pool_);
}

D3D8VertexBuffer::~D3D8VertexBuffer() {
  device_->ForgetVertexBuffer(this);
  device_->RemoveResource(pool_);
}

ULONG D3D8VertexBuffer::AddRef() { return ++refs_; }

ULONG D3D8VertexBuffer::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT D3D8VertexBuffer::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT D3D8VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  HRESULT scripted;
  if (device_->Scripted("VertexBuffer::Lock", &scripted)) {
    if (data) *data = nullptr;
    return scripted;
  }
  return store_.Lock(offset, size, data);
}

HRESULT D3D8VertexBuffer::Unlock() { return store_.Unlock(); }

HRESULT D3D8VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = store_.Length();
  desc->FVF = fvf_;
  return D3D_OK;
}

D3D8IndexBuffer::D3D8IndexBuffer(D3D8Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : device_(device), usage_(usage), format_(format), pool_(pool) {
  device_->AddResource(pool_);
}

D3D8IndexBuffer::~D3D8IndexBuffer() {
  device_->ForgetIndexBuffer(this);
  device_->RemoveResource(pool_);
}

ULONG D3D8IndexBuffer::AddRef() { return ++refs_; }

ULONG D3D8IndexBuffer::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT D3D8IndexBuffer::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT D3D8IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  HRESULT scripted;
  if (device_->Scripted("IndexBuffer::Lock", &scripted)) {
    if (data) *data = nullptr;
    return scripted;
  }
  return store_.Lock(offset, size, data);
}

HRESULT D3D8IndexBuffer::Unlock() { return store_.Unlock(); }

HRESULT D3D8IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = store_.Length();
  return D3D_OK;
}
