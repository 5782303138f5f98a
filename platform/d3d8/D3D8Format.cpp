/*
 * Stateless helpers that translate pixels to and from 32-bit ARGB, turn a flexible vertex format
 * into byte offsets, and count the vertices or indices a draw consumes. Unsupported input is
 * answered with zero or false, or, when writing a pixel, by leaving the memory untouched.
 */
#include "D3D8Format.h"

#include <cstring>

// Index formats have a size here too, so a nonzero answer does not make a format usable for
// textures.
UINT D3D8FormatBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_INDEX32:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_A8L8:
    case D3DFMT_INDEX16:
      return 2;
    default:
      return 0;
  }
}

bool D3D8IsTextureFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
         format == D3DFMT_A8L8;
}

bool D3D8IsBackBufferFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5;
}

namespace {

// Adding half the divisor rounds to nearest: 16 in five bits gives (4080 + 15) / 31 = 132, and 31
// gives 255.
DWORD Expand(DWORD value, int bits) {
  DWORD max = (1u << bits) - 1;
  return (value * 255 + max / 2) / max;
}

// Undoes Expand exactly: 132 to five bits gives (4092 + 127) / 255 = 16.
DWORD Reduce(DWORD value, int bits) {
  DWORD max = (1u << bits) - 1;
  return (value * max + 127) / 255;
}

}  // namespace

D3DCOLOR D3D8ReadPixel(D3DFORMAT format, const BYTE* pixel) {
  switch (format) {
    case D3DFMT_A8R8G8B8: {
      DWORD v;
      // Copied bytewise because the pixel pointer need not be aligned for a DWORD.
      std::memcpy(&v, pixel, 4);
      return v;
    }
    case D3DFMT_X8R8G8B8: {
      DWORD v;
      std::memcpy(&v, pixel, 4);
      // The top byte carries no alpha in this format, so the pixel is made opaque whatever it
      // holds.
      return v | 0xFF000000u;
    }
    case D3DFMT_R5G6B5: {
      DWORD v = DWORD(pixel[0]) | (DWORD(pixel[1]) << 8);
      return D3DCOLOR_ARGB(255, Expand((v >> 11) & 31, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5));
    }
    case D3DFMT_A8L8:
      return D3DCOLOR_ARGB(pixel[1], pixel[0], pixel[0], pixel[0]);
    default:
      return 0;
  }
}

void D3D8WritePixel(D3DFORMAT format, D3DCOLOR colour, BYTE* pixel) {
  DWORD a = colour >> 24, r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  switch (format) {
    case D3DFMT_A8R8G8B8:
      std::memcpy(pixel, &colour, 4);
      break;
    case D3DFMT_X8R8G8B8: {
      DWORD v = colour | 0xFF000000u;
      std::memcpy(pixel, &v, 4);
      break;
    }
    case D3DFMT_R5G6B5: {
      DWORD v = (Reduce(r, 5) << 11) | (Reduce(g, 6) << 5) | Reduce(b, 5);
      pixel[0] = BYTE(v);
      pixel[1] = BYTE(v >> 8);
      break;
    }
    // The weights add up to 10000 and 5000 rounds to nearest, so greys keep their value, while
    // pure red gives 547130 / 10000 = 54.
    case D3DFMT_A8L8:
      // The luminance weights of colour television (ITU-R BT.709).
      pixel[0] = BYTE((r * 2126 + g * 7152 + b * 722 + 5000) / 10000);
      pixel[1] = BYTE(a);
      break;
    default:
      break;
  }
}

// Works on a local layout, so the caller's is untouched on failure.
bool D3D8DescribeFvf(DWORD fvf, D3D8VertexLayout* layout) {
  D3D8VertexLayout l;
  std::memset(&l, 0, sizeof(l));
  // Marks elements as absent; the zero left by memset would read as an offset.
  l.normal = l.pointSize = l.diffuse = l.specular = -1;
  for (int& t : l.texCoords) t = -1;
  // Texture coordinate sizes other than two floats live in the upper half.
  if (fvf & (0xFFFF0000u | D3DFVF_RESERVED0 | 0xF000u)) return false;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      l.size = 12;
      break;
    case D3DFVF_XYZRHW:
      l.size = 16;
      l.transformed = true;
      break;
    default:
      return false;
  }
  // The order of these steps fixes the order in memory. Position, normal and one texture set give
  // a normal at 12, coordinates at 24 and a size of 32.
  if (fvf & D3DFVF_NORMAL) {
    l.normal = int(l.size);
    l.size += 12;
  }
  if (fvf & D3DFVF_PSIZE) {
    l.pointSize = int(l.size);
    l.size += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    l.diffuse = int(l.size);
    l.size += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    l.specular = int(l.size);
    l.size += 4;
  }
  l.texCoordSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The field can hold up to 15, so this must come before the loop indexes texCoords.
  if (l.texCoordSets > 8) return false;
  for (UINT i = 0; i < l.texCoordSets; ++i) {
    l.texCoords[i] = int(l.size);
    l.size += 8;
  }
  *layout = l;
  return true;
}

UINT D3D8PrimitiveElements(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  // Without this, an empty strip would still ask for one or two vertices; four strip triangles
  // need 4 + 2 = 6.
  if (primitiveCount == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST:
      return primitiveCount;
    case D3DPT_LINELIST:
      return primitiveCount * 2;
    case D3DPT_LINESTRIP:
      return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
      return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitiveCount + 2;
    default:
      return 0;
  }
}
