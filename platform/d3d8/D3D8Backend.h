// The narrow interface between a device and what draws for it: OpenGL, or a test's back end
// installed through the test seam (D3D8TestSeam.h).
#pragma once

#include <cstddef>

#include "D3D8State.h"

class D3D8Texture;

// One draw, checked by the device: every vertex it reads lies inside the given data.
struct D3D8DrawCall {
  D3DPRIMITIVETYPE type;
  UINT primitiveCount;
  // Vertices drawn in order, or indices read when indices is not null.
  UINT elementCount;
  // Vertex 0 of the draw: index values count from here.
  const BYTE* vertices;
  UINT stride;
  DWORD fvf;
  const void* indices;
  UINT indexSize;
  // The smallest and largest vertex number the draw reads.
  UINT firstVertex;
  UINT lastVertex;
  // The indices count up one by one from firstVertex.
  bool sequential;
};

class D3D8Backend {
 public:
  virtual ~D3D8Backend() = default;

  // Both may complete the parameters: a zero size of a windowed device becomes the window's size.
  virtual HRESULT Open(D3DPRESENT_PARAMETERS* parameters) = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;

  // Rectangles in back-buffer pixels, top row 0, already clipped to the viewport.
  virtual void Clear(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR colour, float z,
                     DWORD stencil) = 0;
  virtual void Draw(const D3D8DeviceState& state, const D3D8DrawCall& draw) = 0;
  virtual HRESULT Present() = 0;
  virtual void SetGammaRamp(const D3DGAMMARAMP& ramp) = 0;

  // The area of the back buffer (inside it) as A8R8G8B8 rows, its top row first, at the pitch.
  virtual HRESULT ReadBackBuffer(const RECT& area, BYTE* pixels, UINT pitch) = 0;
  virtual HRESULT WriteBackBuffer(const BYTE* pixels, UINT pitch) = 0;

  // A texture level's host copy changed inside rect (in texels), or, where the lock had the
  // rectangle alone (D3D8Texture::Staging), that rectangle was written. A back end that then
  // holds every level may drop the host copy (D3D8Texture::DropHostCopy).
  virtual void TextureChanged(D3D8Texture* texture, UINT level, const RECT& rect) = 0;
  // Textures made for this back end start without a host copy: it holds their texels (zeros
  // until written) and takes each write as a rectangle.
  virtual bool StreamsTextures() const { return false; }
  // Reads every level of a texture whose host copy was dropped back into it (allocated).
  virtual bool ReadTexture(D3D8Texture* texture) = 0;
  virtual void TextureDestroyed(D3D8Texture* texture) = 0;

  virtual HRESULT CreatePixelShader(DWORD handle, const DWORD* tokens, size_t count) = 0;
  virtual void DeletePixelShader(DWORD handle) = 0;
};
