/*
 * Makes Direct3D 8 textures from raw images, rewrites and reads their texels, and sets the filter,
 * stage and blend states for drawing with them. Create fills the texture at once from a whole
 * image, while CreateForRows makes it empty and WriteRows fills it in strips; both ways meet in
 * WriteBand, which locks level 0 and converts rows with ConvertRow. Apply, Bind, GetPixel,
 * CopyFromScreen and UpdateFromRaw call WriteWaitingTexels before they touch m_pTexture. m_width,
 * m_height and m_bitsPerPixel must describe the device texture, since WriteRows takes its row
 * length and depth from them.
 */
#include "C3DTextureDX81.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "C3DObject.h"
#include "DX81RendererState.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "d3d8/D3D8Format.h"
#include "d3d8/D3DX8.h"

namespace {

constexpr DWORD kOptionAlpha = 0x8;
constexpr DWORD kOptionObjectColour = 0x20000;
constexpr DWORD kCopyFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
// About how many bytes of texels one lock of an image's upload covers.
constexpr size_t kBandBytes = 256 * 1024;

// The texture format of a source bit depth; D3DFMT_UNKNOWN for one that is refused.
D3DFORMAT FormatOfDepth(BYTE bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
    // 8 and 16 bits share one format: ConvertRow gives an 8-bit texel a full alpha, so both fill
    // two bytes.
    case 16: return D3DFMT_A8L8;
    case 24: return D3DFMT_X8R8G8B8;
    case 32: return D3DFMT_A8R8G8B8;
    default: return D3DFMT_UNKNOWN;
  }
}

// One source row (bytes R, G, B (, A), or luminance (, alpha)) into texels of the format.
void ConvertRow(const BYTE* from, BYTE* to, UINT width, BYTE bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
      for (UINT x = 0; x < width; ++x, from += 1, to += 2) {
        to[0] = from[0];
        to[1] = 255;
      }
      break;
    case 16: std::memcpy(to, from, size_t(width) * 2); break;
    case 24:
      for (UINT x = 0; x < width; ++x, from += 3, to += 4) {
        // Direct3D's 32-bit formats lie in memory as blue, green, red, alpha, so red and blue
        // change places: source bytes FF 80 00 become 00 80 FF FF.
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = 255;
      }
      break;
    case 32:
      for (UINT x = 0; x < width; ++x, from += 4, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
      }
      break;
    default: break;
  }
}

// A texel coordinate for t in 0..1, kept inside 0..size - 1.
UINT TexelOf(float t, UINT size) {
  double at = std::trunc(double(size) * double(t));
  // Written as a negated test so that a NaN, which fails the comparison, also gives 0.
  if (!(at >= 0.0)) return 0;
  // For a size of 256, 0.5 gives 128, while 1.0 gives 256, one past the end, and is brought back
  // to 255.
  return at >= double(size) ? size - 1 : UINT(at);
}

// Argument 0 matters to three-argument operations such as D3DTOP_MULTIPLYADD, which adds it to the
// product of arguments 1 and 2; D3DTOP_MODULATE ignores it.
void SetOps(IDirect3DDevice8* device, DWORD stage, DWORD colourOp, DWORD colourArg2, DWORD alphaOp, DWORD alphaArg2) {
  device->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
  device->SetTextureStageState(stage, D3DTSS_COLORARG0, D3DTA_CURRENT);
  device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(stage, D3DTSS_COLORARG2, colourArg2);
  device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
  device->SetTextureStageState(stage, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
  device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
}

}  // namespace

C3DTextureDX81::C3DTextureDX81(WorldData* worldData) : C3DTexture(worldData) {}

C3DTextureDX81::~C3DTextureDX81() { FreeTexture(); }

void C3DTextureDX81::FreeTexture() {
  if (m_pTexture) m_pTexture->Release();
  m_pTexture = nullptr;
}

HRESULT C3DTextureDX81::Release() {
  HRESULT r = C3DTexture::Release();
  FreeTexture();
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

void C3DTextureDX81::Apply(DWORD renderOptions, DWORD stage) {
  WriteWaitingTexels();
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  if (!device) {
    m_lastApply = RESULT_FAIL;
    return;
  }
  const DWORD f = m_format;
  const bool objectColour = (renderOptions & kOptionObjectColour) != 0;
  // Blending needs the render option, the texture's format and the world's setting to agree.
  // Options 0x8 with format 0x40 and alphaInUse set turn on both blending and the alpha test; if
  // one is absent, both are turned off, so a previous draw's state does not linger.
  const DWORD alpha =
      (renderOptions & kOptionAlpha) && (f & kTextureFormatAlpha) && m_pWorldData->alphaInUse ? TRUE : FALSE;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, alpha);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, alpha);

  // The object colour comes through the texture factor in place of the vertices' diffuse colour.
  // This choice wins over the format's modulate and multiply-add bits.
  if (objectColour) {
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(stage, D3DTSS_COLORARG0, D3DTA_CURRENT);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  } else if ((f & kTextureFormatModulate) || !(f & kTextureFormatMultiplyAdd)) {
    // Also the default: a format with neither bit modulates, and modulate wins when both bits are
    // set.
    SetOps(device, stage, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE);
  } else {
    // Adds the texture, scaled by one minus the diffuse colour, to the colour the stage before
    // gave.
    SetOps(device, stage, D3DTOP_MULTIPLYADD, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTOP_DISABLE, D3DTA_CURRENT);
  }

  if (f & kTextureFormatAdditive) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // With an object colour the added light is scaled by the source alpha, so these calls replace
    // the factors of one set just above, and the product of texture and object alpha is doubled.
    if (objectColour) {
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
      device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    }
  } else {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }

  device->SetTextureStageState(stage, D3DTSS_ADDRESSU, (m_flags & kTextureRepeatU) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  device->SetTextureStageState(stage, D3DTSS_ADDRESSV, (m_flags & kTextureRepeatV) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
  device->SetTextureStageState(stage, D3DTSS_MINFILTER, (f & kTextureFormatPointMin) ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  // Point wins over linear, and linear over anisotropic; with none of the bits the filter is
  // linear. Format 0x28 gives point, 0x20 gives anisotropic, and 0x420 gives linear because 0x400
  // rules anisotropy out.
  DWORD magnify = D3DTEXF_LINEAR;
  if (f & kTextureFormatPointMag)
    magnify = D3DTEXF_POINT;
  else if (f & kTextureFormatLinearMag)
    magnify = D3DTEXF_LINEAR;
  else if ((f & kTextureFormatAnisotropicMag) && !(f & kTextureFormatNoAnisotropy))
    magnify = D3DTEXF_ANISOTROPIC;
  device->SetTextureStageState(stage, D3DTSS_MAGFILTER, magnify);
  device->SetTextureStageState(stage, D3DTSS_MIPFILTER, magnify);
  m_lastApply = device->SetTexture(stage, m_pTexture);
}

void C3DTextureDX81::Bind(DWORD stage) {
  WriteWaitingTexels();
  if (IDirect3DDevice8* device = DX81Device(m_pWorldData)) device->SetTexture(stage, m_pTexture);
}

HRESULT C3DTextureDX81::CopyFromScreen(DWORD, DWORD, DWORD, DWORD) {
  WriteWaitingTexels();
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  if (!device || !m_pTexture) return RESULT_FAIL;
  // GetRenderTarget and GetSurfaceLevel each add a reference, so both surfaces are released below,
  // also after a later step failed; the null start values tell which were obtained.
  IDirect3DSurface8* screen = nullptr;
  IDirect3DSurface8* level = nullptr;
  HRESULT r = device->GetRenderTarget(&screen);
  if (r >= 0) r = m_pTexture->GetSurfaceLevel(0, &level);
  // Null rectangles mean the whole of both surfaces, so the filter scales the screen to the
  // texture's size.
  if (r >= 0) r = D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, screen, nullptr, nullptr, kCopyFilter, 0);
  if (level) level->Release();
  if (screen) screen->Release();
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

DWORD C3DTextureDX81::GetPixel(float u, float v) {
  WriteWaitingTexels();
  D3DSURFACE_DESC desc;
  if (!m_pTexture || m_pTexture->GetLevelDesc(0, &desc) < 0 || desc.Width == 0 || desc.Height == 0) return 0;
  D3DLOCKED_RECT locked;
  if (m_pTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) < 0) return 0;
  const UINT column = TexelOf(u, desc.Width);
  const UINT row = TexelOf(v, desc.Height);
  // Rows are Pitch bytes apart, which may be more than the width needs. Column 128 of row 2 in a
  // 4-byte format lies at 2 x Pitch + 512.
  const BYTE* texel = static_cast<const BYTE*>(locked.pBits) + size_t(row) * size_t(locked.Pitch) +
                      size_t(column) * D3D8FormatBytes(desc.Format);
  DWORD colour = D3D8ReadPixel(desc.Format, texel);
  if (m_pTexture->UnlockRect(0) < 0) return 0;
  return colour;
}

HRESULT C3DTextureDX81::WriteBand(UINT top, UINT count, UINT width, BYTE bitsPerPixel, const BYTE* first,
                                  ptrdiff_t step) {
  // A band of rows at a time, each overwritten whole: the device needs no copy of the whole
  // level beside the image while it takes the texels.
  const UINT bandRows = std::max<UINT>(1, UINT(kBandBytes / (size_t(width) * 4)));
  // At 1024 texels wide a band has 262144 / 4096 = 64 rows, so 150 rows go as 64, 64 and 22. The
  // minimum of one row keeps the loop moving for any width.
  for (UINT done = 0; done < count; done += bandRows) {
    const UINT rows = std::min<UINT>(bandRows, count - done);
    const RECT band = {0, LONG(top + done), LONG(width), LONG(top + done + rows)};
    D3DLOCKED_RECT locked;
    // The lock covers the band alone, so pBits points at the band's first texel and the row count
    // below starts from 0 again.
    if (m_pTexture->LockRect(0, &locked, &band, D3DLOCK_DISCARD) < 0) return RESULT_FAIL;
    BYTE* texels = static_cast<BYTE*>(locked.pBits);
    for (UINT row = 0; row < rows; ++row)
      ConvertRow(first + ptrdiff_t(done + row) * step, texels + size_t(row) * size_t(locked.Pitch), width,
                 bitsPerPixel);
    if (m_pTexture->UnlockRect(0) < 0) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DTextureDX81::WritePixels(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels) {
  // An empty image writes nothing (and a band's height comes from the width).
  if (width == 0 || height == 0) return RESULT_OK;
  // Source rows are taken as packed, without padding: 3 pixels of 24 bits make 9 bytes, not 12.
  const ptrdiff_t sourcePitch = ptrdiff_t(width) * (bitsPerPixel / 8);
  // The image is stored bottom row first: its last row is the texture's top row.
  const BYTE* top = static_cast<const BYTE*>(pixels) + ptrdiff_t(height - 1) * sourcePitch;
  // The negative step walks back from the last row: with 4 rows of 9 bytes the source offsets are
  // 27, 18, 9 and 0.
  return WriteBand(0, height, width, bitsPerPixel, top, -sourcePitch);
}

bool C3DTextureDX81::MakeDeviceTexture(WORD width, WORD height, BYTE bitsPerPixel) {
  const D3DFORMAT format = FormatOfDepth(bitsPerPixel);
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  // m_pTexture must be null by now, since D3DXCreateTexture overwrites the pointer; both callers
  // free the old texture first.
  if (format == D3DFMT_UNKNOWN || !device || !width || !height ||
      D3DXCreateTexture(device, width, height, 1, 0, format, D3DPOOL_MANAGED, &m_pTexture) < 0)
    return false;
  D3DSURFACE_DESC desc;
  // The device may give a smaller texture than asked for: the image would not fit into it.
  if (m_pTexture->GetLevelDesc(0, &desc) >= 0 && desc.Width == width && desc.Height == height && desc.Format == format)
    return true;
  FreeTexture();
  return false;
}

HRESULT C3DTextureDX81::Create(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels, const WCHAR* name) {
  m_bitsPerPixel = bitsPerPixel;
  m_width = width;
  m_height = height;
  // The old texture is gone from here on, even when the new one cannot be made.
  FreeTexture();
  HRESULT r = RESULT_FAIL;
  if (pixels && MakeDeviceTexture(width, height, bitsPerPixel)) r = WritePixels(width, height, bitsPerPixel, pixels);
  if (r < 0) {
    FreeTexture();
    ClearSize();
    return RESULT_FAIL;
  }
  return C3DTexture::Create(width, height, bitsPerPixel, pixels, name) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DTextureDX81::CreateForRows(WORD width, WORD height, BYTE bitsPerPixel, const WCHAR* name) {
  m_bitsPerPixel = bitsPerPixel;
  m_width = width;
  m_height = height;
  FreeTexture();
  if (!MakeDeviceTexture(width, height, bitsPerPixel)) {
    ClearSize();
    return RESULT_FAIL;
  }
  // The base class gets no pixels here, as they arrive later through WriteRows.
  return C3DTexture::Create(width, height, bitsPerPixel, nullptr, name) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DTextureDX81::WriteRows(WORD top, WORD count, const BYTE* rows, size_t pitch) {
  // A strip that would run past the last row is refused whole: with a height of 64, top 60 takes 4
  // rows but not 5.
  if (!m_pTexture || !rows || count == 0 || UINT(top) + count > m_height) return RESULT_FAIL;
  // These rows run in texture order, top row first, unlike the bottom-first images of WritePixels,
  // and pitch allows for padding between them.
  return WriteBand(top, count, m_width, m_bitsPerPixel, rows, ptrdiff_t(pitch));
}

HRESULT C3DTextureDX81::UpdateFromRaw(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels) {
  WriteWaitingTexels();
  const D3DFORMAT format = FormatOfDepth(bitsPerPixel);
  D3DSURFACE_DESC desc;
  // Depths are compared by format, so an 8-bit image may refresh a texture made from 16 bits. A
  // smaller image is accepted and goes into the top left corner.
  if (format == D3DFMT_UNKNOWN || !pixels || !m_pTexture || m_pTexture->GetLevelDesc(0, &desc) < 0 ||
      desc.Format != format || width > desc.Width || height > desc.Height)
    return RESULT_FAIL;
  return WritePixels(width, height, bitsPerPixel, pixels);
}
