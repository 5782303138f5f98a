/*
 * Tests the D3DX helpers and back-buffer locks against a real device. Most tests paint the back
 * buffer with Clear rectangles, copy it into a texture through Capture, and compare texels read
 * back by Level0 with colours worked out by hand. Others lock or copy surfaces directly, or check
 * the codes returned for bad arguments. Every surface and texture obtained must be released, since
 * the fixture's TearDown expects the device's reference count to reach 0. A test that resets the
 * device also stores the new parameters in the fixture.
 */
#include "D3D8TestDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "d3d8/D3D8Texture.h"
#include "d3d8/D3DX8.h"

namespace {

class D3DXTest : public GLDeviceTest {
 protected:
  // The back buffer: left half red, right half blue, with a green pixel at (1, 1).
  void PaintBackBuffer() {
    // Order matters: the red half overwrites part of the blue, and the green dot part of the red.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    D3DRECT left = {0, 0, LONG(kWidth / 2), LONG(kHeight)};
    device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    // Right and bottom edges are exclusive, so this rectangle is one pixel.
    D3DRECT dot = {1, 1, 2, 2};
    device->Clear(1, &dot, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
  }

  // Gives one DWORD per texel, top row first. A8L8 is widened to ARGB, R5G6B5 is kept as its raw
  // 16 bits, and other formats are copied as four bytes, so this suits 32-bit formats besides
  // those two.
  std::vector<DWORD> Level0(IDirect3DTexture8* t) {
    D3DSURFACE_DESC desc;
    t->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    std::vector<DWORD> out;
    if (t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) < 0) return out;
    out.resize(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
      for (UINT x = 0; x < desc.Width; ++x) {
        const BYTE* p = static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch;
        if (desc.Format == D3DFMT_A8L8) {
          // An A8L8 texel stores luminance in its low byte and alpha in the next; luminance is
          // repeated into red, green and blue.
          out[size_t(y) * desc.Width + x] = D3DCOLOR_ARGB(p[x * 2 + 1], p[x * 2], p[x * 2], p[x * 2]);
        } else if (desc.Format == D3DFMT_R5G6B5) {
          WORD v;
          std::memcpy(&v, p + x * 2, 2);
          out[size_t(y) * desc.Width + x] = v;
        } else {
          std::memcpy(&out[size_t(y) * desc.Width + x], p + x * 4, 4);
        }
      }
    }
    t->UnlockRect(0);
    return out;
  }

  // Copies the back buffer into a new texture of the given size and format.
  std::vector<DWORD> Capture(UINT w, UINT h, D3DFORMAT format, DWORD filter, D3DCOLOR key = 0) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(D3DXCreateTexture(device, w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    // ASSERT macros cannot be used in a function that returns a value, so a failed creation is
    // handled by returning an empty vector.
    if (!t) return {};
    IDirect3DSurface8* target = nullptr;
    IDirect3DSurface8* level = nullptr;
    EXPECT_EQ(device->GetRenderTarget(&target), D3D_OK);
    EXPECT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, target, nullptr, nullptr, filter, key), D3D_OK);
    // Both surfaces are released before the texture, so that its own Release can reach the 0
    // expected below.
    level->Release();
    target->Release();
    std::vector<DWORD> pixels = Level0(t);
    EXPECT_EQ(t->Release(), 0u);
    return pixels;
  }
};

TEST_F(D3DXTest, CreateTextureFillsInDefaultsAndNearestFormats) {
  IDirect3DTexture8* t = nullptr;
  // Neither a width of 0 nor a default height is an error: both become 256. The default level
  // count gives a full chain, 256, 128 and so on down to 1, which is 9 levels. The 24-bit format
  // is replaced by X8R8G8B8.
  ASSERT_EQ(D3DXCreateTexture(device, 0, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DSURFACE_DESC desc;
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 256u);
  EXPECT_EQ(desc.Height, 256u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(t->GetLevelCount(), 9u);
  t->Release();
  // An oversized width is reduced to the 4096 expected below instead of being refused.
  ASSERT_EQ(D3DXCreateTexture(device, 100000, 8, 1, 0, D3DFMT_A8L8, D3DPOOL_MANAGED, &t), D3D_OK);
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 4096u);
  EXPECT_EQ(t->GetLevelCount(), 1u);
  t->Release();
  EXPECT_EQ(D3DXCreateTexture(nullptr, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
}

TEST_F(D3DXTest, BackBufferCopiedAtItsSize) {
  PaintBackBuffer();
  // At equal sizes, even a triangle filter with dithering must reproduce these pure colours
  // exactly.
  std::vector<DWORD> p = Capture(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER);
  ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
  EXPECT_EQ(p[0], 0xFFFF0000u);
  EXPECT_EQ(p[kWidth + 1], 0xFF00FF00u) << "the top row of the back buffer is the top row of the texture";
  // Columns 31 and 32 lie on either side of the edge, so a shift by one pixel would show.
  EXPECT_EQ(p[kWidth / 2 - 1], 0xFFFF0000u);
  EXPECT_EQ(p[kWidth / 2], 0xFF0000FFu);
  EXPECT_EQ(p.back(), 0xFF0000FFu);
}

TEST_F(D3DXTest, BackBufferScaledDownAveragesAndScaledUpInterpolates) {
  PaintBackBuffer();
  std::vector<DWORD> half = Capture(kWidth / 2, kHeight / 2, D3DFMT_A8R8G8B8, D3DX_FILTER_BOX);
  ASSERT_EQ(half.size(), size_t(kWidth / 2) * (kHeight / 2));
  // Pixel (0, 0) averages three red pixels and the green one.
  EXPECT_TRUE(Near(half[0], 0xFFBF4000u, 1)) << std::hex << half[0];
  // Texel 15 averages source columns 30 and 31, both red, and texel 16 averages 32 and 33, both
  // blue, so the edge stays sharp.
  EXPECT_EQ(half[kWidth / 4 - 1], 0xFFFF0000u);
  EXPECT_EQ(half[kWidth / 4], 0xFF0000FFu);
  std::vector<DWORD> point = Capture(kWidth / 2, kHeight / 2, D3DFMT_A8R8G8B8, D3DX_FILTER_POINT);
  // Point sampling takes one of the four source pixels unmixed, and which one is left open.
  EXPECT_TRUE(point[0] == 0xFFFF0000u || point[0] == 0xFF00FF00u);
  std::vector<DWORD> wide = Capture(kWidth * 2, kHeight, D3DFMT_A8R8G8B8, D3DX_FILTER_LINEAR);
  ASSERT_EQ(wide.size(), size_t(kWidth) * 2 * kHeight);
  EXPECT_EQ(wide[kWidth * 2 * 10 + 5], 0xFFFF0000u);
  // Column 64 of 128 maps to source position 64.5 / 2 - 0.5 = 31.75, between the last red column
  // and the first blue one, so it must be a mixture.
  DWORD middle = wide[kWidth * 2 * 10 + kWidth];
  EXPECT_NE(middle, 0xFFFF0000u);
  EXPECT_NE(middle, 0xFF0000FFu) << "the edge is interpolated";
}

TEST_F(D3DXTest, NoFilterCopiesUnscaledAndLeavesTheRestTransparent) {
  PaintBackBuffer();
  // The target is twice as wide as the source but has 4 rows: the copy is clipped in height, and
  // columns 64 to 127 receive nothing.
  std::vector<DWORD> p = Capture(kWidth * 2, 4, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE);
  EXPECT_EQ(p[0], 0xFFFF0000u);
  EXPECT_EQ(p[kWidth - 1], 0xFF0000FFu);
  EXPECT_EQ(p[kWidth], 0u);
}

TEST_F(D3DXTest, CopiesConvertToTheDestinationFormatAndHonourTheColourKey) {
  PaintBackBuffer();
  std::vector<DWORD> l = Capture(kWidth, kHeight, D3DFMT_A8L8, D3DX_FILTER_POINT);
  EXPECT_EQ(l[0], 0xFF363636u) << std::hex << l[0];  // red's luminance
  std::vector<DWORD> r = Capture(kWidth, kHeight, D3DFMT_R5G6B5, D3DX_FILTER_POINT);
  // Pure red fills the top five bits, 0xF800, and pure green the middle six, 0x07E0.
  EXPECT_EQ(r[0], 0xF800u);
  EXPECT_EQ(r[kWidth + 1], 0x07E0u);
  // The key is the opaque blue of the right half; matching texels become 0, transparent black,
  // while red ones pass unchanged.
  std::vector<DWORD> keyed = Capture(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DX_FILTER_POINT, 0xFF0000FFu);
  EXPECT_EQ(keyed.back(), 0u);
  EXPECT_EQ(keyed[0], 0xFFFF0000u);
}

TEST_F(D3DXTest, CopiesIntoATextureAgainAndAgainKeepNoCopyOfIt) {
  // A screenshot taken into the same texture each time: the texture is overwritten whole, so
  // nothing of it is read back or kept in host memory.
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, kWidth, kHeight, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&target), D3D_OK);
  ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
  // Two different colours, so the final check can tell the second copy from a leftover of the
  // first.
  const D3DCOLOR backdrops[] = {0xFF102030u, 0xFFA0B0C0u};
  for (D3DCOLOR backdrop : backdrops) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, backdrop, 1.0f, 0);
    D3DRECT dot = {3, 5, 4, 6};
    device->Clear(1, &dot, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, target, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    // Checked straight after each copy, before Level0 locks the texture for reading.
    EXPECT_FALSE(static_cast<D3D8Texture*>(t)->HasHostCopy());
  }
  level->Release();
  target->Release();
  std::vector<DWORD> p = Level0(t);
  ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
  EXPECT_EQ(p[0], backdrops[1]);
  // The dot at column 3, row 5 is texel 5 * 64 + 3 = 323, which catches a copy that is flipped or
  // shifted.
  EXPECT_EQ(p[5 * kWidth + 3], 0xFF00FF00u);
  EXPECT_EQ(p.back(), backdrops[1]);
  EXPECT_EQ(t->Release(), 0u);
}

TEST_F(D3DXTest, ASurfaceCopiedOntoItselfReadsItsWholeSourceFirst) {
  // Scaled up onto itself: every destination texel comes from the source as it was.
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x) {
      // The top left 4 x 4 texels are red and the other 48 blue.
      const DWORD c = 0xFF000000u | (x < 4 && y < 4 ? 0xFF0000u : 0x0000FFu);
      std::memcpy(static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, &c, 4);
    }
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
  // The red corner is stretched over the full 8 x 8 level, so all 64 texels must end up red.
  RECT corner = {0, 0, 4, 4};
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, level, nullptr, &corner, D3DX_FILTER_POINT, 0), D3D_OK);
  level->Release();
  std::vector<DWORD> p = Level0(t);
  ASSERT_EQ(p.size(), 64u);
  for (DWORD c : p) EXPECT_EQ(c, 0xFFFF0000u);
  EXPECT_EQ(t->Release(), 0u);
}

TEST_F(D3DXTest, SurfaceCopyRefusesBadArguments) {
  IDirect3DSurface8* target = nullptr;
  device->GetRenderTarget(&target);
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(nullptr, nullptr, nullptr, target, nullptr, nullptr, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  // The surfaces are valid here; the filter value alone causes the refusal.
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, target, nullptr, nullptr, 9, 0), D3DERR_INVALIDCALL);
  // One column beyond the right edge is enough to be refused. The check accepts any failure code.
  RECT outside = {0, 0, LONG(kWidth) + 1, 1};
  EXPECT_LT(D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, target, nullptr, &outside, D3DX_FILTER_NONE, 0), 0);
  target->Release();
}

// The back buffer at the window's size (drawn straight into the window) and larger than it (drawn
// offscreen, and copied in several bands of rows): a read-only lock of a rectangle reads that
// rectangle alone, and a straight copy into a texture, read a band at a time, gives every texel
// of the whole-buffer read.
TEST_F(D3DXTest, BackBufferRectanglesAndBandedCopiesReadWhatTheWholeBufferHolds) {
  struct Case {
    UINT width, height;
  };
  for (const Case& c : {Case{kWidth, kHeight}, Case{1024, 200}}) {
    SCOPED_TRACE(c.width);
    D3DPRESENT_PARAMETERS p = WindowedParameters(window, c.width, c.height);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    // Keeps Pixel() and later readers in step with the size just set.
    parameters = p;
    // Stripes of rows and of columns, no two neighbours alike.
    for (UINT y = 0; y < c.height; y += 3) {
      // The minimum keeps the last stripe inside the buffer: with 200 rows it starts at 198 and
      // ends at 200, not 201.
      D3DRECT row = {0, LONG(y), LONG(c.width), LONG(std::min(y + 3, c.height))};
      // Multiplying spreads neighbouring rows over distant colours, and the mask leaves the alpha
      // byte alone. Row 3 gives 3 * 40503 = 0x01DAA5, so the stripe is 0xFF01DAA5.
      device->Clear(1, &row, D3DCLEAR_TARGET, 0xFF000000u | (y * 40503u & 0xFFFFFFu), 1.0f, 0);
    }
    // Columns two pixels wide, 11 apart, are drawn over the rows, so horizontal shifts show as
    // well as vertical ones.
    for (UINT x = 5; x < c.width; x += 11) {
      D3DRECT column = {LONG(x), 0, LONG(x + 2), LONG(c.height)};
      device->Clear(1, &column, D3DCLEAR_TARGET, 0xFF000000u | (x * 2654435u & 0xFFFFFFu), 1.0f, 0);
    }
    const std::vector<DWORD> whole = BackBuffer();
    ASSERT_EQ(whole.size(), size_t(c.width) * c.height);

    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target), D3D_OK);
    // Starts away from the corner and stops short of the right and bottom edges, so a wrong offset
    // on either axis changes the pixels read.
    const RECT part = {3, 5, 40, LONG(c.height - 2)};
    D3DLOCKED_RECT locked;
    ASSERT_EQ(target->LockRect(&locked, &part, D3DLOCK_READONLY), D3D_OK);
    bool same = true;
    for (LONG y = part.top; y < part.bottom; ++y) {
      for (LONG x = part.left; x < part.right; ++x) {
        // pBits points at the rectangle's top left pixel, not the buffer's, so its origin is
        // subtracted from both coordinates.
        const BYTE* row = static_cast<BYTE*>(locked.pBits) + size_t(y - part.top) * locked.Pitch;
        DWORD v;
        std::memcpy(&v, row + size_t(x - part.left) * 4, 4);
        // Gathers one result for the whole rectangle, which avoids a failure message for every
        // pixel.
        same = same && v == whole[size_t(y) * c.width + size_t(x)];
      }
    }
    EXPECT_TRUE(same) << "the rectangle's pixels";
    ASSERT_EQ(target->UnlockRect(), D3D_OK);
    // The reference must be gone before the next pass, as a device cannot be reset while its back
    // buffer is held.
    target->Release();

    const std::vector<DWORD> copied = Capture(c.width, c.height, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE);
    ASSERT_EQ(copied.size(), whole.size());
    size_t differing = 0;
    // Each comparison adds 0 or 1, so a failure reports how many texels differ, alpha included.
    for (size_t i = 0; i < whole.size(); ++i) differing += copied[i] != whole[i];
    EXPECT_EQ(differing, 0u);
  }
}

TEST_F(D3DXTest, BackBufferLockNeedsTheLockableFlag) {
  D3DPRESENT_PARAMETERS p = WindowedParameters(window, kWidth, kHeight);
  // Clears the lockable flag that WindowedParameters sets; everything else about the buffer stays
  // the same.
  p.Flags = 0;
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  parameters = p;
  IDirect3DSurface8* target = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
  target->Release();
}

TEST_F(D3DXTest, BackBufferWritesReachTheBackBuffer) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  IDirect3DSurface8* target = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target);
  D3DLOCKED_RECT locked;
  RECT r = {3, 2, 4, 3};
  ASSERT_EQ(target->LockRect(&locked, &r, 0), D3D_OK);
  DWORD white = 0xFFFFFFFFu;
  // The lock covers pixel (3, 2) alone, so the first four bytes are that pixel.
  std::memcpy(locked.pBits, &white, 4);
  // A second lock is refused while the first is open, and the UnlockRect below must still end the
  // first.
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked already";
  ASSERT_EQ(target->UnlockRect(), D3D_OK);
  target->Release();
  EXPECT_EQ(Pixel(3, 2), 0xFFFFFFFFu);
  // The pixel to the right stays black, so the write did not spill over.
  EXPECT_EQ(Pixel(4, 2), 0xFF000000u);
}

TEST_F(D3DXTest, AssemblyFailureGivesTheAssemblerText) {
  // No assembler knows this instruction (the stand-in one refuses every text anyway).
  const char text[] = "ps.1.1\nfrobnicate r0, v0\n";
  // Starts as a non-null dummy, so the null check below proves that a failed assembly overwrites
  // the output pointer.
  ID3DXBuffer* compiled = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXBuffer* errors = nullptr;
  // The length leaves out the terminating zero of the text.
  EXPECT_EQ(D3DXAssembleShader(text, sizeof(text) - 1, 0, nullptr, &compiled, &errors), D3DXERR_INVALIDDATA);
  EXPECT_EQ(compiled, nullptr);
  ASSERT_NE(errors, nullptr);
  // More than one byte means that the buffer holds a message and not just a terminator.
  EXPECT_GT(errors->GetBufferSize(), 1u);
  errors->Release();
  // The error buffer is optional: null is passed here and in the next call, and the failure codes
  // still tell a missing file from a null text.
  EXPECT_EQ(D3DXAssembleShaderFromFileW(u"/nonexistent/shader.psh", 0, nullptr, &compiled, nullptr), D3DERR_NOTFOUND);
  EXPECT_EQ(D3DXAssembleShader(nullptr, 0, 0, nullptr, &compiled, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
