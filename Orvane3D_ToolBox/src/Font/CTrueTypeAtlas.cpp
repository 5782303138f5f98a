/*
 * Rasterises a set of character codes from one FreeType face into a single coverage image and
 * records where each glyph landed. Once a face is open, Rasterise sets its pixel size, has Measure
 * find the cell widths and row count, allocates the image from them and has Draw fill it. Measure
 * and Draw must keep the same code order and wrapping rule, or the rows no longer match the
 * allocated height. The image is stored bottom row first while the rectangles count from the top,
 * so code that touches pixels has to turn the rows over.
 */
#include "CTrueTypeAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "OrvaneMemory.h"
#include "OrvaneResult.h"

namespace {

// FindPixelSize never walks further than this from its first guess.
constexpr DWORD kMaxPixelSize = 4096;

// The bounding box height in 26.6 pixels at pixel size n, or -1 when the size cannot be set.
long BoxHeightAt(FT_Face face, long boxUnits, DWORD n) {
  if (FT_Set_Pixel_Sizes(face, n, n) != 0 || !face->size) return -1;
  // The scale is a 16.16 factor from font units to 64ths of a pixel: at 0.5 (0x8000), 2048 units
  // give 1024, which is 16 pixels.
  return FT_MulFix(boxUnits, face->size->metrics.y_scale);
}

}  // namespace

CTrueTypeAtlas::~CTrueTypeAtlas() {
  Close();
  ENGINE_FREE(m_pixels);
}

// The face goes before the library, because FT_Done_FreeType also destroys the faces still open in
// it. The pixel image is left alone, so an atlas already drawn outlives its face.
void CTrueTypeAtlas::Close() {
  if (m_face) FT_Done_Face(m_face);
  if (m_library) FT_Done_FreeType(m_library);
  m_face = nullptr;
  m_library = nullptr;
}

HRESULT CTrueTypeAtlas::KeepFace(int opened) {
  if (opened != 0) {
    // No face was opened, so the pointer is cleared to keep Close from handing it to FreeType; the
    // library still has to be shut down.
    m_face = nullptr;
    Close();
    return RESULT_FAIL;
  }
  if (!FT_IS_SCALABLE(m_face) || !FT_HAS_HORIZONTAL(m_face)) {
    Close();
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CTrueTypeAtlas::OpenMemory(const void* address, DWORD size) {
  Close();
  if (!address || size == 0 || FT_Init_FreeType(&m_library) != 0) return RESULT_FAIL;
  return KeepFace(
      FT_New_Memory_Face(m_library, static_cast<const FT_Byte*>(address), FT_Long(size), 0, &m_face));
}

HRESULT CTrueTypeAtlas::OpenFile(const char* hostPath) {
  Close();
  if (!hostPath || !hostPath[0] || FT_Init_FreeType(&m_library) != 0) return RESULT_FAIL;
  return KeepFace(FT_New_Face(m_library, hostPath, 0, &m_face));
}

// A used height of 300 doubles 16 up to 512. The second test stops at the top bit, since one more
// shift would give 0 and the loop would not end.
DWORD CTrueTypeAtlas::AtlasHeightFor(DWORD usedHeight) {
  DWORD h = 16;
  while (h < usedHeight && h < 0x80000000u) h <<= 1;
  return h;
}

DWORD CTrueTypeAtlas::FindPixelSize(FT_FaceRec_* face, DWORD size) {
  if (!face || size == 0) return 0;
  long box = long(face->bbox.yMax) - long(face->bbox.yMin);
  if (box <= 0 || face->units_per_EM == 0) {
    // Without a box there is nothing to fit: the size asked for is the size set.
    FT_Set_Pixel_Sizes(face, size, size);
    return size;
  }
  // The first guess scales the size by em over box height: size 32 with 2048 units per em and a
  // box of 2560 gives 25. The product is formed in 64 bits, and the clamp keeps the guess at 1 or
  // more.
  DWORD n = DWORD(std::min<unsigned long long>(
      std::max<unsigned long long>(1,
                                   (unsigned long long)size * face->units_per_EM / (unsigned long long)box),
      kMaxPixelSize));
  long target = long(size) * 64;
  // Climbs until the box reaches the target, then steps back while it is above it. In the example
  // 25 gives 2000 and 26 gives 2080 against a target of 2048, so the result is 25. BoxHeightAt
  // sets each size it measures, so the face ends at n. A size that cannot be set gives -1, which
  // ends both loops.
  long h = BoxHeightAt(face, box, n);
  while (h >= 0 && h < target && n < kMaxPixelSize) h = BoxHeightAt(face, box, ++n);
  while (h > target && n > 1) h = BoxHeightAt(face, box, --n);
  if (h < 0) return 0;
  return n;
}

HRESULT CTrueTypeAtlas::Measure(const DWORD* codes, DWORD count, bool skipMissing, DWORD* rows) {
  DWORD room = kAtlasWidth - kAtlasGap;
  *rows = 1;
  m_ascent = m_descent = 0;
  for (DWORD i = 0; i < count; ++i) {
    m_cellWidths[i] = m_inkLeft[i] = m_inkRight[i] = 0;
    FT_UInt index = FT_Get_Char_Index(m_face, codes[i]);
    if (skipMissing && index == 0) continue;
    // A glyph that does not load gets no cell and stays absent.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot slot = m_face->glyph;
    long advance = std::max<long>(0, long(slot->advance.x >> 6));
    if (advance > long(kAtlasMaxAdvance)) return RESULT_FAIL;
    // Ink left of the pen (j, J, f in many faces) or past the advance (italic and script
    // overhang) widens the cell, so that no neighbour draws over it and all of it is drawn.
    if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
      // This room is the cell's spare width and hides the outer one, which belongs to the row.
      // Left ink is served first: with advance 240, bitmap_left -3 and width 250, 5 pixels are
      // spare, left takes 3 and right gets 2 of the 7 it needs.
      long room = long(kAtlasMaxAdvance) - advance;
      long left = std::min(room, std::max<long>(0, -long(slot->bitmap_left)));
      long right = std::min(room - left, std::max<long>(0, long(slot->bitmap_left) + long(slot->bitmap.width) - advance));
      m_inkLeft[i] = DWORD(left);
      m_inkRight[i] = DWORD(right);
    }
    DWORD w = DWORD(advance) + m_inkLeft[i] + m_inkRight[i] + kAtlasGap;
    m_cellWidths[i] = w;
    // A cell is at most 245 + 10 = 255 pixels wide, so it fits the 1014 pixels of a fresh row.
    if (room < w) {
      ++*rows;
      room = kAtlasWidth - kAtlasGap;
    }
    room -= w;
    long top = slot->bitmap_top;
    long below = long(slot->bitmap.rows) - top;
    // Capped at 256, which is enough to fail the height test after the loop and keeps the sum from
    // overflowing.
    if (top > long(m_ascent)) m_ascent = DWORD(std::min<long>(top, long(kAtlasMaxCellHeight) + 1));
    if (below > long(m_descent)) m_descent = DWORD(std::min<long>(below, long(kAtlasMaxCellHeight) + 1));
  }
  if (m_ascent + m_descent > kAtlasMaxCellHeight) return RESULT_FAIL;
  return RESULT_OK;
}

void CTrueTypeAtlas::CopyBitmap(INT left, INT top) {
  const FT_Bitmap& b = m_face->glyph->bitmap;
  if (!b.buffer) return;
  bool mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && b.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  DWORD step = DWORD(b.pitch < 0 ? -b.pitch : b.pitch);
  for (DWORD i = 0; i < b.rows; ++i) {
    // With a negative pitch the rows lie bottom to top in memory, so row i from the top is counted
    // from the end.
    const BYTE* row = b.buffer + size_t(b.pitch < 0 ? b.rows - 1 - i : i) * step;
    long long y = (long long)top + i;
    if (y < 0 || y >= (long long)m_height) continue;
    // y counts from the top: in an atlas 512 high, y 0 goes to stored row 511.
    BYTE* target = m_pixels + size_t(m_height - 1 - y) * kAtlasWidth;
    for (DWORD j = 0; j < b.width; ++j) {
      long long x = (long long)left + j;
      if (x < 0 || x >= (long long)kAtlasWidth) continue;
      // Mono rows pack eight pixels to a byte, the leftmost in the highest bit: pixel 10 is bit 5
      // of byte 1.
      BYTE value = mono ? ((row[j >> 3] >> (7 - (j & 7))) & 1 ? 255 : 0) : row[j];
      target[x] = value;
    }
  }
}

void CTrueTypeAtlas::Draw(const DWORD* codes, INT spacing) {
  DWORD pitch = m_ascent + m_descent + kAtlasGap;
  DWORD cellHeight = m_ascent + m_descent;
  DWORD x = kAtlasGap;
  DWORD baseline = m_ascent + kAtlasGap;
  float width = float(kAtlasWidth);
  float height = float(m_height);
  for (DWORD i = 0; i < m_count; ++i) {
    m_rects[i] = FontRect{};
    m_ink[i] = FontInk{};
    DWORD w = m_cellWidths[i];
    if (w == 0) continue;
    FT_UInt index = FT_Get_Char_Index(m_face, codes[i]);
    if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) != 0) continue;
    if (FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
    // The same test as in Measure, whose room equals kAtlasWidth - x here.
    if (kAtlasWidth - x < w) {
      baseline += pitch;
      x = kAtlasGap;
    }
    // The pen stands after the ink that reaches left of it.
    DWORD pen = x + m_inkLeft[i];
    DWORD advance = w - kAtlasGap - m_inkLeft[i] - m_inkRight[i];
    FontRect r;
    r.left = float(pen) / width;
    r.top = float(baseline - m_ascent) / height;
    // A spacing beyond the free pixels may not reach past the atlas.
    float right = float((long long)pen + advance + spacing) / width;
    // A negative spacing cannot turn the rectangle over, as the right edge stops at the left one.
    r.right = std::min(1.0f, std::max(r.left, right));
    r.bottom = r.top + float(cellHeight) / height;
    m_rects[i] = r;
    // With x 10, 3 ink pixels left, advance 20, 4 ink pixels right and spacing 2, the pen is at 13
    // and the rectangle spans 13 to 35. The ink then reaches 3 pixels beyond it on the left and 37
    // - 35 = 2 on the right, stored as fractions of the width.
    m_ink[i].left = r.left - float(x) / width;
    m_ink[i].right = std::max(0.0f, float(pen + advance + m_inkRight[i]) / width - r.right);
    CopyBitmap(INT(pen) + m_face->glyph->bitmap_left, INT(baseline) - m_face->glyph->bitmap_top);
    x += w;
  }
}

FontRect CTrueTypeAtlas::PaddedRect(DWORD i) const {
  FontRect r = m_rects[i];
  if (IsAbsentRect(r)) return r;
  r.left -= m_ink[i].left;
  r.right += m_ink[i].right;
  return r;
}

HRESULT CTrueTypeAtlas::Rasterise(const DWORD* codes, DWORD count, DWORD referenceSize, INT spacing,
                                  bool skipMissing) {
  if (!m_face || !codes || count > kAtlasMaxCharacters || referenceSize < 1 || referenceSize > 255)
    return RESULT_FAIL;
  // The result is not needed: the face keeps the size for Measure and Draw.
  FindPixelSize(m_face, referenceSize);
  DWORD rows = 0;
  HRESULT r = Measure(codes, count, skipMissing, &rows);
  if (r < 0) return r;
  DWORD pitch = m_ascent + m_descent + kAtlasGap;
  // Ascent 20 and descent 6 give a pitch of 36; three rows need 3 * 36 + 10 = 118 pixels, so the
  // atlas is 128 high.
  DWORD height = AtlasHeightFor(pitch * rows + kAtlasGap);
  BYTE* pixels = static_cast<BYTE*>(ENGINE_CALLOC(size_t(kAtlasWidth) * height, 1));
  if (!pixels) return RESULT_OUT_OF_MEMORY;
  // The earlier image is given up only once the new one has been allocated.
  ENGINE_FREE(m_pixels);
  m_pixels = pixels;
  m_height = height;
  m_count = count;
  m_referenceSize = referenceSize;
  Draw(codes, spacing);
  return RESULT_OK;
}

FontMetrics CTrueTypeAtlas::Metrics() const {
  FontMetrics m = {};
  // Fits a byte because Rasterise refuses sizes above 255.
  m.referenceSize = BYTE(m_referenceSize);
  m.atlasWidth = float(kAtlasWidth);
  m.atlasHeight = float(m_height);
  return m;
}

BYTE* CTrueTypeAtlas::MakeLuminanceAlpha() const {
  if (!m_pixels) return nullptr;
  size_t count = size_t(kAtlasWidth) * m_height;
  auto* pixels = static_cast<BYTE*>(ENGINE_ALLOC(count * 2));
  if (!pixels) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    pixels[2 * i] = 255;
    pixels[2 * i + 1] = m_pixels[i];
  }
  return pixels;
}

BYTE* CTrueTypeAtlas::MakeRgbaTopDown() const {
  if (!m_pixels) return nullptr;
  auto* rgba = static_cast<BYTE*>(ENGINE_ALLOC(size_t(kAtlasWidth) * m_height * 4));
  if (!rgba) return nullptr;
  for (DWORD k = 0; k < m_height; ++k) {
    // Row k from the top is stored row m_height - 1 - k, which undoes the turn made in CopyBitmap.
    const BYTE* source = m_pixels + size_t(m_height - 1 - k) * kAtlasWidth;
    BYTE* target = rgba + size_t(k) * kAtlasWidth * 4;
    for (DWORD x = 0; x < kAtlasWidth; ++x) {
      target[x * 4 + 0] = 255;
      target[x * 4 + 1] = 255;
      target[x * 4 + 2] = 255;
      target[x * 4 + 3] = source[x];
    }
  }
  return rgba;
}
