// Pixel formats, flexible vertex formats and primitive counts as the layer understands them.
#pragma once

#include "D3D8Types.h"

// Bytes per pixel or per index of a format the layer stores; 0 for any other format.
UINT D3D8FormatBytes(D3DFORMAT format);

// The formats a texture may have: A8R8G8B8, X8R8G8B8, R5G6B5 and A8L8.
bool D3D8IsTextureFormat(D3DFORMAT format);

// The formats a back buffer may have: X8R8G8B8, A8R8G8B8 and R5G6B5.
bool D3D8IsBackBufferFormat(D3DFORMAT format);

// One pixel of a stored format to an ARGB colour and back (alpha 255 where the format has none;
// luminance is read into red, green and blue alike).
D3DCOLOR D3D8ReadPixel(D3DFORMAT format, const BYTE* pixel);
void D3D8WritePixel(D3DFORMAT format, D3DCOLOR colour, BYTE* pixel);

// Where each part of a vertex lies; -1 for a part the format does not have.
struct D3D8VertexLayout {
  UINT size;
  bool transformed;
  int normal;
  int pointSize;
  int diffuse;
  int specular;
  UINT texCoordSets;
  int texCoords[8];
};

// False for a format the layer cannot draw (blend weights, texture sizes other than 2 floats).
bool D3D8DescribeFvf(DWORD fvf, D3D8VertexLayout* layout);

// Vertices (or indices) that primitiveCount primitives of the type use; 0 for an unknown type.
UINT D3D8PrimitiveElements(D3DPRIMITIVETYPE type, UINT primitiveCount);
