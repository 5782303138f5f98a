/*
 * A back end that keeps its back buffer in memory, one DWORD per pixel. Draws and texture changes
 * leave it alone; clears and WriteBackBuffer change it, and ReadBackBuffer copies it out. Open or
 * Reset must come first, as they give the buffer its size.
 */
#include "D3D8RecordingBackend.h"

#include <cstring>
#include <vector>

namespace {

class D3D8RecordingBackend : public D3D8Backend {
 public:
  HRESULT Open(D3DPRESENT_PARAMETERS* parameters) override { return Reset(parameters); }

  // The chosen size is written back into the caller's parameters. Old pixels are dropped and the
  // new ones start at 0.
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override {
    // No window to measure: a windowed device of size 0 gets the smallest usual mode.
    if (parameters->BackBufferWidth == 0) parameters->BackBufferWidth = 640;
    if (parameters->BackBufferHeight == 0) parameters->BackBufferHeight = 480;
    width_ = parameters->BackBufferWidth;
    height_ = parameters->BackBufferHeight;
    pixels_.assign(size_t(width_) * height_, 0);
    return D3D_OK;
  }

  // Fills just the rectangles listed, so a count of 0 changes nothing. x2 and y2 are exclusive,
  // and nothing is clipped: the rectangles must lie inside the buffer.
  void Clear(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR colour, float, DWORD) override {
    if (!(flags & D3DCLEAR_TARGET)) return;
    for (DWORD i = 0; i < count; ++i) {
      for (LONG y = rects[i].y1; y < rects[i].y2; ++y) {
        for (LONG x = rects[i].x1; x < rects[i].x2; ++x) pixels_[size_t(y) * width_ + x] = colour;
      }
    }
  }

  void Draw(const D3D8DeviceState&, const D3D8DrawCall&) override {}
  HRESULT Present() override { return D3D_OK; }
  void SetGammaRamp(const D3DGAMMARAMP&) override {}

  // The area's top left pixel lands at the start of pixels. An area 10 wide copies 40 bytes a row,
  // and the pitch may be larger.
  HRESULT ReadBackBuffer(const RECT& area, BYTE* pixels, UINT pitch) override {
    const size_t across = size_t(area.right - area.left) * 4;
    for (LONG y = area.top; y < area.bottom; ++y)
      std::memcpy(pixels + size_t(y - area.top) * pitch, &pixels_[size_t(y) * width_ + size_t(area.left)], across);
    return D3D_OK;
  }

  HRESULT WriteBackBuffer(const BYTE* pixels, UINT pitch) override {
    for (UINT y = 0; y < height_; ++y) std::memcpy(&pixels_[size_t(y) * width_], pixels + size_t(y) * pitch, width_ * 4);
    return D3D_OK;
  }

  void TextureChanged(D3D8Texture*, UINT, const RECT&) override {}
  bool ReadTexture(D3D8Texture*) override { return false; }
  void TextureDestroyed(D3D8Texture*) override {}
  HRESULT CreatePixelShader(DWORD, const DWORD*, size_t) override { return D3D_OK; }
  void DeletePixelShader(DWORD) override {}

 private:
  UINT width_ = 0;
  UINT height_ = 0;
  std::vector<DWORD> pixels_;
};

}  // namespace

std::unique_ptr<D3D8Backend> D3D8CreateRecordingBackend() {
  return std::unique_ptr<D3D8Backend>(new D3D8RecordingBackend);
}
