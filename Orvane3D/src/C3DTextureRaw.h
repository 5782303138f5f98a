// An image in main memory (bits per pixel, sides and a pixel buffer whose first row is the bottom
// of the picture) and the decoding of TGA, PNG, JPEG and ".raw" texture files into it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "CBaseObject.h"
#include "PackHandle.h"
#include "win32/Win32Types.h"

struct WorldData;
struct DecodedImage;
class ImageSource;
class ImageRowSink;

// The size of a ".raw" image: 256 x 256 pixels of three bytes.
constexpr DWORD kRawImageSide = 256;
constexpr DWORD kRawImageBytes = kRawImageSide * kRawImageSide * 3;

// The largest side that the renderers here make a texture of (OpenGL drivers commonly stop at
// 16384, the Direct3D 8 layer at 4096). A larger picture could never be drawn, so its pixels are
// never decoded; a device that reports more raises the limit.
constexpr DWORD kImageSideLimit = 16384;

class C3DTextureRaw : public CBaseObject {
 public:
  explicit C3DTextureRaw(WorldData* worldData) : m_worldData(worldData) {}
  // Leaves the pixels alone: Free releases them.
  ~C3DTextureRaw() override = default;

  virtual HRESULT Init();
  virtual HRESULT Free();
  // Copies width x height x bits/8 bytes from pixels; 0x80000002 when memory runs out.
  virtual HRESULT CreateCopy(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels);
  // Takes the caller's buffer without copying it; callers that keep their buffer delete the
  // image without Free.
  virtual HRESULT Attach(WORD width, WORD height, BYTE bitsPerPixel, void* pixels);
  // The format follows the name's extension (".tga", ".png", ".jpg", ".raw").
  virtual HRESULT LoadFromMemory(const void* address, DWORD size, const WCHAR* name);
  // Decodes the entry at which the pack lookup left the pack, never reading past its data size.
  virtual HRESULT LoadFromPacker(PackHandle* pack);
  // 0x8100000b when the file does not open.
  virtual HRESULT LoadFromFile(const WCHAR* path);
  // Writes a ".png" file, the first buffer row as its top row, through a temporary file renamed
  // into place; 0x8500000b when the file cannot be written.
  virtual HRESULT SaveAsPng(const WCHAR* path);

  // For a texture that takes its texels a band at a time: decodes a PNG picture of `size` bytes
  // from the file's current position a row at a time into the sink, when the texture rules
  // leave it as it stands (sides as the power-of-two rule wants them, nothing to reduce). Any
  // other picture, name or failure gives 0x80000001 (0x80000002 when memory ran out) and leaves
  // the world's result code alone: the whole decoding then says what it is. Nothing is kept here.
  HRESULT DecodeRows(FILE* file, DWORD size, const WCHAR* name, ImageRowSink* sink);

  BYTE GetBitsPerPixel() const { return m_bitsPerPixel; }
  WORD GetWidth() const { return m_width; }
  WORD GetHeight() const { return m_height; }
  // The sides the image had as it was decoded or given, before any reduction.
  WORD GetDecodedWidth() const { return m_decodedWidth; }
  WORD GetDecodedHeight() const { return m_decodedHeight; }
  BYTE* GetPixels() const { return m_pixels; }
  // width x height x bits/8, computed in 64 bits.
  unsigned long long GetByteCount() const;

 private:
  // Runs the decoder named by the extension, then the power-of-two rule and the reduction.
  // notPowerOfTwo is the code of the source kind for sides that break the rule.
  HRESULT Load(ImageSource* source, const WCHAR* name, HRESULT notPowerOfTwo);
  HRESULT Decode(ImageSource* source, const WCHAR* name);
  // The largest side a decoder accepts: what the renderers hold, or more when the device says so.
  DWORD SideLimit() const;
  // Shrinks the image by the world's texture size shift and device maxima.
  HRESULT Reduce(const WCHAR* name);
  // The sides Reduce would give a picture of these sides; the same sides when it leaves it alone.
  void ReducedSides(uint64_t width, uint64_t height, uint64_t* newWidth, uint64_t* newHeight) const;
  // Whether the power-of-two rule lets a picture of these sides through.
  bool SidesAllowed(uint64_t width, uint64_t height) const;
  void Store(const DecodedImage& image);
  // Forgets the pixels, freeing them when the image allocated them.
  void Release();
  // Release, and the sides and depth back to 0.
  void Clear();
  HRESULT Report(HRESULT result);

  WorldData* m_worldData;
  BYTE m_bitsPerPixel = 0;
  WORD m_width = 0;
  WORD m_height = 0;
  WORD m_decodedWidth = 0;
  WORD m_decodedHeight = 0;
  BYTE* m_pixels = nullptr;
  // False after Attach: a new image then leaves the caller's buffer alone.
  bool m_ownsPixels = false;
};
