// Vertex and index buffers: host memory that Lock hands out and that draws read directly.
#pragma once

#include <vector>

#include "D3D8.h"

class D3D8Device;

// The bytes of a buffer and its lock count.
class D3D8BufferStore {
 public:
  // False when the length is beyond what the layer allocates for one buffer.
  bool Allocate(UINT length);
  HRESULT Lock(UINT offset, UINT size, BYTE** data);
  HRESULT Unlock();
  UINT Length() const { return UINT(bytes_.size()); }
  const BYTE* Bytes() const { return bytes_.data(); }

 private:
  std::vector<BYTE> bytes_;
  UINT locks_ = 0;
};

class D3D8VertexBuffer : public IDirect3DVertexBuffer8 {
 public:
  D3D8VertexBuffer(D3D8Device* device, DWORD usage, DWORD fvf, D3DPOOL pool);
  D3D8BufferStore& Store() { return store_; }

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  ~D3D8VertexBuffer() override;

  ULONG refs_ = 1;
  D3D8Device* device_;
  DWORD usage_;
  DWORD fvf_;
  D3DPOOL pool_;
  D3D8BufferStore store_;
};

class D3D8IndexBuffer : public IDirect3DIndexBuffer8 {
 public:
  D3D8IndexBuffer(D3D8Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  D3D8BufferStore& Store() { return store_; }
  D3DFORMAT Format() const { return format_; }

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

 private:
  ~D3D8IndexBuffer() override;

  ULONG refs_ = 1;
  D3D8Device* device_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  D3D8BufferStore store_;
};
