/*
 * Provides buffer creation, texture creation, surface copies and pixel-shader assembly on top of
 * the Direct3D 8 interfaces. A surface copy reads its source through SourcePixels, which yields
 * A8R8G8B8 colours whatever the format, and writes the destination in bands of rows that are
 * locked one at a time. When the sizes differ and a filter is asked for, Taps first works out,
 * separately for columns and rows, which source samples feed each output sample. Shader files are
 * read into memory and passed to the in-memory assembler call, whose tokens and error text come
 * back in reference-counted buffers.
 */
#include "D3DX8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "D3D8Format.h"
#include "D3D8Shaders.h"
#include "D3D8Texture.h"
#include "win32/Win32File.h"

namespace {

// Largest shader file accepted, 1048576 bytes; a file of exactly this size still passes.
constexpr long kMaxShaderFile = 1 << 20;
// About how many bytes of the destination one lock of a surface copy covers.
constexpr size_t kBandBytes = 256 * 1024;

// Starts with one reference, owned by the caller of D3DXCreateBuffer, and deletes itself when the
// count reaches zero. The private destructor rules out stack objects and direct deletes. The count
// is a plain integer, so AddRef and Release must not race between threads.
class D3DXBuffer : public ID3DXBuffer {
 public:
  explicit D3DXBuffer(size_t size) : bytes_(size, 0) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  void* GetBufferPointer() override { return bytes_.data(); }
  DWORD GetBufferSize() override { return DWORD(bytes_.size()); }

 private:
  ~D3DXBuffer() override = default;
  ULONG refs_ = 1;
  std::vector<BYTE> bytes_;
};

// Creates a buffer through D3DXCreateBuffer and fills it with a copy of data, so the caller's
// storage can go away afterwards. A size of zero skips the copy and data is not touched.
HRESULT MakeBuffer(const void* data, size_t size, ID3DXBuffer** buffer) {
  HRESULT r = D3DXCreateBuffer(DWORD(size), buffer);
  if (r < 0) return r;
  if (size) std::memcpy((*buffer)->GetBufferPointer(), data, size);
  return D3D_OK;
}

// One output sample of a resampled line: the source samples it reads and their weights.
struct Tap {
  // The weights belong to consecutive source samples: weights[k] applies to sample first + k.
  UINT first;
  std::vector<float> weights;
};

// Builds one Tap per output sample along one axis, so a two-dimensional filter needs only a list
// for columns and one for rows. Both counts must be at least 1. Triangle and box share the linear
// path when enlarging and the coverage path when reducing.
std::vector<Tap> Taps(UINT source, UINT dest, DWORD filter) {
  std::vector<Tap> taps(dest);
  double ratio = double(source) / double(dest);
  for (UINT i = 0; i < dest; ++i) {
    Tap& t = taps[i];
    if (filter == D3DX_FILTER_POINT) {
      // Takes the sample under the output sample's centre: 4 to 2 gives a ratio of 2 and picks
      // samples 1 and 3.
      UINT s = UINT((i + 0.5) * ratio);
      t.first = s < source ? s : source - 1;
      t.weights = {1.0f};
    } else if (filter == D3DX_FILTER_LINEAR || ratio <= 1.0) {
      // Aligns sample centres. Going from 2 to 4 samples, the positions are -0.25, 0.25, 0.75 and
      // 1.25: the first is held at 0, the second mixes 0.75 and 0.25, and the last uses sample 1
      // alone.
      double c = (i + 0.5) * ratio - 0.5;
      if (c < 0) c = 0;
      UINT s0 = UINT(std::floor(c));
      // The last source sample has no right-hand neighbour, so it stands alone instead of reading
      // past the edge.
      if (s0 >= source - 1) {
        t.first = source - 1;
        t.weights = {1.0f};
      } else {
        float f = float(c - s0);
        t.first = s0;
        t.weights = {1.0f - f, f};
      }
    } else {
      // Reduction: each source sample counts with the part of it that the output sample covers.
      double a = i * ratio, b = (i + 1) * ratio;
      // For 3 samples to 2, output 0 covers 0 to 1.5 and weighs samples 0 and 1 by 2/3 and 1/3;
      // output 1 covers 1.5 to 3 and weighs samples 1 and 2 by 1/3 and 2/3.
      UINT s0 = UINT(std::floor(a));
      UINT s1 = UINT(std::ceil(b));
      // Rounding in the ratio can push the last end just above source, which would add a sample
      // that does not exist.
      if (s1 > source) s1 = source;
      t.first = s0;
      for (UINT s = s0; s < s1; ++s) {
        double lo = s > a ? s : a, hi = s + 1.0 < b ? s + 1.0 : b;
        t.weights.push_back(float((hi - lo) / (b - a)));
      }
    }
  }
  return taps;
}

// The source of a surface copy, as colours: read from its lock while that is held, or, when the
// copy goes onto the same surface, from a copy of it taken first.
class SourcePixels {
 public:
  // Releases the lock on the early error returns of a surface copy, where Close is not called
  // explicitly.
  ~SourcePixels() { Close(); }

  // Locks the rectangle (null: the whole surface) for reading. With takeCopy the pixels are
  // converted into copy_ and the lock is released before returning, so the same surface can then
  // be locked for writing.
  HRESULT Open(IDirect3DSurface8* surface, const RECT* rect, bool takeCopy, D3DCOLOR colorKey) {
    D3DSURFACE_DESC desc;
    HRESULT r = surface->GetDesc(&desc);
    if (r < 0) return r;
    RECT area = rect ? *rect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
    D3DLOCKED_RECT locked;
    r = surface->LockRect(&locked, &area, D3DLOCK_READONLY);
    if (r < 0) return r;
    // Set only once the lock has succeeded, so that Close never unlocks a surface this object did
    // not lock.
    surface_ = surface;
    width_ = UINT(area.right - area.left);
    height_ = UINT(area.bottom - area.top);
    format_ = desc.Format;
    bytes_ = D3D8FormatBytes(desc.Format);
    bits_ = static_cast<const BYTE*>(locked.pBits);
    pitch_ = size_t(locked.Pitch);
    colorKey_ = colorKey;
    if (!takeCopy) return D3D_OK;
    copy_.resize(size_t(width_) * height_);
    for (UINT y = 0; y < height_; ++y) {
      for (UINT x = 0; x < width_; ++x) copy_[size_t(y) * width_ + x] = Read(x, y);
    }
    // Close also clears bits_, which switches At from the locked memory to the copy.
    return Close();
  }

  // May be called repeatedly or without an Open; it then does nothing and succeeds. The members
  // are cleared before the unlock, so a failed unlock is not tried again by the destructor.
  HRESULT Close() {
    if (!surface_) return D3D_OK;
    IDirect3DSurface8* surface = surface_;
    surface_ = nullptr;
    bits_ = nullptr;
    return surface->UnlockRect();
  }

  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  // Coordinates are relative to the opened rectangle, not to the surface, and are not checked.
  D3DCOLOR At(UINT x, UINT y) const { return bits_ ? Read(x, y) : copy_[size_t(y) * width_ + x]; }

 private:
  D3DCOLOR Read(UINT x, UINT y) const {
    D3DCOLOR c = D3D8ReadPixel(format_, bits_ + size_t(y) * pitch_ + size_t(x) * bytes_);
    // The key is compared with all four channels, alpha included. A key of 0 turns the test off.
    return colorKey_ && c == colorKey_ ? 0 : c;
  }

  IDirect3DSurface8* surface_ = nullptr;
  const BYTE* bits_ = nullptr;
  size_t pitch_ = 0;
  UINT width_ = 0, height_ = 0, bytes_ = 4;
  D3DFORMAT format_ = D3DFMT_A8R8G8B8;
  D3DCOLOR colorKey_ = 0;
  std::vector<D3DCOLOR> copy_;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = new (std::nothrow) D3DXBuffer(size);
  return *buffer ? D3D_OK : E_OUTOFMEMORY;
}

// Adjusts the request to what the device can take before passing it to CreateTexture. The output
// is nulled before the first device call, so a failure there leaves no stale pointer.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  D3DCAPS8 caps;
  HRESULT r = device->GetDeviceCaps(&caps);
  if (r < 0) return r;
  if (width == 0 || width == D3DX_DEFAULT) width = 256;
  if (height == 0 || height == D3DX_DEFAULT) height = 256;
  // Must follow the replacement of D3DX_DEFAULT, which as the largest UINT would otherwise be cut
  // to the device limit instead of giving 256.
  if (width > caps.MaxTextureWidth) width = caps.MaxTextureWidth;
  if (height > caps.MaxTextureHeight) height = caps.MaxTextureHeight;
  if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
  // Formats without an exact match move to one that keeps their content: opaque ones to an opaque
  // format, L8 to luminance with alpha. The rest, unknown and compressed ones included, become
  // A8R8G8B8.
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_A8L8:
      break;
    case D3DFMT_R8G8B8:
      format = D3DFMT_X8R8G8B8;
      break;
    case D3DFMT_X1R5G5B5:
      format = D3DFMT_R5G6B5;
      break;
    case D3DFMT_L8:
      format = D3DFMT_A8L8;
      break;
    default:
      format = D3DFMT_A8R8G8B8;
      break;
  }
  return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

// Works in three ways: a straight copy between two surfaces locks both band by band, a filtered
// one keeps the source locked throughout, and a copy within one surface works from a snapshot. An
// error part way leaves the bands already written in place.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* destSurface, const PALETTEENTRY*, const RECT* destRect,
                                   IDirect3DSurface8* srcSurface, const PALETTEENTRY*, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey) {
  if (!destSurface || !srcSurface) return D3DERR_INVALIDCALL;
  // Has to come before the filter kind is extracted: the low byte of D3DX_DEFAULT is 0xFF, which
  // the range check would reject.
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
  // Only the low byte picks the filter; the mirror and dither flags above it have no effect here.
  DWORD kind = filter & 0xFF;
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return D3DERR_INVALIDCALL;

  D3DSURFACE_DESC sourceDesc;
  HRESULT r = srcSurface->GetDesc(&sourceDesc);
  if (r < 0) return r;
  RECT from;
  if (!D3D8LockArea(srcRect, sourceDesc.Width, sourceDesc.Height, &from)) return D3DERR_INVALIDCALL;
  const UINT sw = UINT(from.right - from.left), sh = UINT(from.bottom - from.top);

  D3DSURFACE_DESC desc;
  r = destSurface->GetDesc(&desc);
  if (r < 0) return r;
  RECT area = destRect ? *destRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
  // Rejecting empty rectangles also keeps dw and dh above zero, which the divisions in Taps and in
  // the band size rely on.
  if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom) return D3DERR_INVALIDCALL;
  UINT dw = UINT(area.right - area.left), dh = UINT(area.bottom - area.top);
  UINT bytes = D3D8FormatBytes(desc.Format);
  // With equal sizes every filter would reproduce the source samples, so the plain copy serves
  // them all.
  const bool copy = kind == D3DX_FILTER_NONE || (dw == sw && dh == sh);
  // A surface copied onto itself is read whole first. A straight copy from another surface reads
  // the source's rows of each band as it writes them (a back buffer is then never read out
  // whole); a filtered one reads the source as it is written.
  const bool banded = copy && srcSurface != destSurface;
  SourcePixels source;
  if (!banded) {
    r = source.Open(srcSurface, &from, srcSurface == destSurface, colorKey);
    if (r < 0) return r;
  }
  std::vector<Tap> columns, rows;
  if (!copy) {
    columns = Taps(sw, dw, kind);
    rows = Taps(sh, dh, kind);
  }
  // Every texel of the rectangle is written, a band of rows at a time: the destination needs
  // nothing read back and no copy of its whole surface.
  const UINT bandRows = std::max<UINT>(1, UINT(kBandBytes / (size_t(dw) * std::max<UINT>(bytes, 1))));
  for (UINT top = 0; top < dh; top += bandRows) {
    const UINT bottom = std::min(top + bandRows, dh);
    const RECT band = {area.left, LONG(area.top + top), area.right, LONG(area.top + bottom)};
    SourcePixels bandSource;
    // An unscaled copy may be taller than its source; bands wholly below the source rows need no
    // source lock and are filled with zero.
    if (banded && top < sh) {
      const RECT part = {from.left, LONG(from.top + top), from.right, LONG(from.top + std::min(bottom, sh))};
      r = bandSource.Open(srcSurface, &part, false, colorKey);
      if (r < 0) return r;
    }
    // Where the rows read come from, and the band's first row in them.
    const SourcePixels& in = banded ? bandSource : source;
    // At counts rows from the top of what was opened, so a banded copy subtracts the band's start
    // while a whole source subtracts nothing.
    const UINT first = banded ? top : 0;
    D3DLOCKED_RECT locked;
    r = destSurface->LockRect(&locked, &band, D3DLOCK_DISCARD);
    if (r < 0) return r;
    auto put = [&](UINT x, UINT y, D3DCOLOR c) {
      D3D8WritePixel(desc.Format, c,
                     static_cast<BYTE*>(locked.pBits) + size_t(y - top) * locked.Pitch + x * bytes);
    };
    for (UINT y = top; y < bottom; ++y) {
      if (copy) {
        for (UINT x = 0; x < dw; ++x) put(x, y, (x < sw && y < sh) ? in.At(x, y - first) : 0);
        continue;
      }
      const Tap& ty = rows[y];
      for (UINT x = 0; x < dw; ++x) {
        const Tap& tx = columns[x];
        float sum[4] = {0, 0, 0, 0};
        for (size_t j = 0; j < ty.weights.size(); ++j) {
          for (size_t i = 0; i < tx.weights.size(); ++i) {
            // The two axes are independent, so a pixel's weight is its row weight times its column
            // weight.
            float w = ty.weights[j] * tx.weights[i];
            D3DCOLOR c = source.At(UINT(tx.first + i), UINT(ty.first + j));
            sum[0] += w * float(c >> 24);
            sum[1] += w * float((c >> 16) & 255);
            sum[2] += w * float((c >> 8) & 255);
            sum[3] += w * float(c & 255);
          }
        }
        DWORD ch[4];
        for (int k = 0; k < 4; ++k) {
          // Adding a half rounds to nearest: 127.5 becomes 128. The limits catch sums that float
          // error carries just outside 0 to 255.
          float v = sum[k] + 0.5f;
          ch[k] = v <= 0 ? 0 : (v >= 255 ? 255 : DWORD(v));
        }
        put(x, y, D3DCOLOR_ARGB(ch[0], ch[1], ch[2], ch[3]));
      }
    }
    r = destSurface->UnlockRect();
    if (r < 0) return r;
    // Succeeds without doing anything when this band opened no source.
    r = bandSource.Close();
    if (r < 0) return r;
  }
  return source.Close();
}

// Clears the outputs before checking the arguments, so they are null on every failure except for
// an error text. The flags are ignored and constants stays null.
HRESULT D3DXAssembleShader(const void* srcData, UINT srcDataLength, DWORD, ID3DXBuffer** constants,
                           ID3DXBuffer** compiledShader, ID3DXBuffer** compilationErrors) {
  if (constants) *constants = nullptr;
  if (compiledShader) *compiledShader = nullptr;
  if (compilationErrors) *compilationErrors = nullptr;
  if (!srcData || !compiledShader) return D3DERR_INVALIDCALL;
  std::vector<DWORD> tokens;
  std::string errors;
  HRESULT r = AssemblePixelShaderText(static_cast<const char*>(srcData), srcDataLength, &tokens, &errors);
  // The size includes the terminating zero, so the buffer can be read as a C string. It is filled
  // before the result is tested, because failures are when it matters.
  if (compilationErrors && !errors.empty()) MakeBuffer(errors.c_str(), errors.size() + 1, compilationErrors);
  if (r < 0 || tokens.empty()) return D3DXERR_INVALIDDATA;
  return MakeBuffer(tokens.data(), tokens.size() * sizeof(DWORD), compiledShader);
}

// Reads the file in chunks and hands the text to D3DXAssembleShader. An empty file gets that far
// too and fails there, for want of a version line.
HRESULT D3DXAssembleShaderFromFileW(const WCHAR* srcFile, DWORD flags, ID3DXBuffer** constants,
                                    ID3DXBuffer** compiledShader, ID3DXBuffer** compilationErrors) {
  if (constants) *constants = nullptr;
  if (compiledShader) *compiledShader = nullptr;
  if (compilationErrors) *compilationErrors = nullptr;
  if (!srcFile || !compiledShader) return D3DERR_INVALIDCALL;
  FILE* f = _wfopen(srcFile, u"rb");
  if (!f) return D3DERR_NOTFOUND;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) {
    // Tested before appending, so the text never grows beyond the limit.
    if (text.size() + n > size_t(kMaxShaderFile)) {
      std::fclose(f);
      return D3DXERR_INVALIDDATA;
    }
    text.append(chunk, n);
  }
  // fread returns 0 both at the end and on an error; the stream has to be asked which it was
  // before it is closed.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return D3DXERR_INVALIDDATA;
  return D3DXAssembleShader(text.data(), UINT(text.size()), flags, constants, compiledShader, compilationErrors);
}
