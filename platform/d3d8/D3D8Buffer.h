// Vertex and index buffers: host memory that Lock hands out and that draws read directly.
#pragma once

#include <typeinfo>

#include "D3D8.h"

class D3D8Device;

// What both kinds of buffer are made of: the bytes, the lock count, the reference count, the
// format and the device they belong to. A draw reads the buffer's first bytes, its length, format
// and bytes: small buffers (a screen quad's four vertices and its indices) keep their bytes in the
// object itself, right after those, so that a draw of a mesh not drawn for a while finds them
// together instead of in a second block somewhere else on the heap. Both kinds of buffer start a
// cache line: what a draw reads before the bytes is the first line, the bytes the next two.
class D3D8BufferCore {
 public:
  static constexpr UINT kInlineBytes = 128;

  // self: the buffer's interface, under which the device knows it. format: the vertex format of a
  // vertex buffer, the index format of an index buffer.
  D3D8BufferCore(D3D8Device* device, void* self, DWORD usage, D3DPOOL pool, DWORD format);
  ~D3D8BufferCore();
  D3D8BufferCore(const D3D8BufferCore&) = delete;
  D3D8BufferCore& operator=(const D3D8BufferCore&) = delete;

  UINT Length() const { return length_; }
  const BYTE* Bytes() const { return bytes_; }

 protected:
  HRESULT DeviceOf(IDirect3DDevice8** device);
  HRESULT LockBytes(const char* call, UINT offset, UINT size, BYTE** data);
  HRESULT UnlockBytes();

  ULONG refs_ = 1;
  DWORD usage_;
  D3D8Device* device_;
  void* self_;
  D3DPOOL pool_;
  const DWORD format_;

 private:
  friend HRESULT D3D8AllocateBuffer(D3D8BufferCore* core, ID3D8Unknown* buffer, UINT length);
  UINT length_ = 0;
  UINT locks_ = 0;
  // inline_, or a block of the heap that the buffer owns.
  BYTE* bytes_ = nullptr;
  BYTE inline_[kInlineBytes];
};

// Gives a new buffer (null when it could not be made) its bytes; on failure the buffer is
// released and the answer says why.
HRESULT D3D8AllocateBuffer(D3D8BufferCore* core, ID3D8Unknown* buffer, UINT length);

class alignas(64) D3D8VertexBuffer final : public IDirect3DVertexBuffer8, public D3D8BufferCore {
 public:
  D3D8VertexBuffer(D3D8Device* device, DWORD usage, DWORD fvf, D3DPOOL pool);

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override { return DeviceOf(device); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override { return UnlockBytes(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  ~D3D8VertexBuffer() override = default;
};

class alignas(64) D3D8IndexBuffer final : public IDirect3DIndexBuffer8, public D3D8BufferCore {
 public:
  D3D8IndexBuffer(D3D8Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  D3DFORMAT Format() const { return D3DFORMAT(format_); }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override { return DeviceOf(device); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override { return UnlockBytes(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

 private:
  ~D3D8IndexBuffer() override = default;
};

// The buffer behind an interface, or null when it is none of this layer's. Both kinds are final:
// an object of the exact type is one.
inline D3D8VertexBuffer* D3D8AsVertexBuffer(IDirect3DVertexBuffer8* buffer) {
  return buffer && typeid(*buffer) == typeid(D3D8VertexBuffer) ? static_cast<D3D8VertexBuffer*>(buffer) : nullptr;
}
inline D3D8IndexBuffer* D3D8AsIndexBuffer(IDirect3DIndexBuffer8* buffer) {
  return buffer && typeid(*buffer) == typeid(D3D8IndexBuffer) ? static_cast<D3D8IndexBuffer*>(buffer) : nullptr;
}
