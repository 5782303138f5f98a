// A TrueType face rasterised through FreeType into one 1024-pixel-wide 8-bit coverage atlas: the
// characters in cells of their advance, widened by ink that reaches left of the pen or past the
// advance, plus 10 pixels; rows of the largest ascent and descent. The fonts make their glyph
// texture or their cache pair from it; the font builder its pages.
#pragma once

#include "FontRecords.h"
#include "win32/Win32Types.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

constexpr DWORD kAtlasWidth = 1024;
// Free pixels at the left of every row, after every cell and below the last row.
constexpr DWORD kAtlasGap = 10;
// A cell is its advance plus the gap, kept in a byte; so is the glyph height A + D.
constexpr DWORD kAtlasMaxAdvance = 245;
constexpr DWORD kAtlasMaxCellHeight = 255;
constexpr DWORD kAtlasMaxCharacters = 256;

class CTrueTypeAtlas {
 public:
  CTrueTypeAtlas() = default;
  ~CTrueTypeAtlas();
  CTrueTypeAtlas(const CTrueTypeAtlas&) = delete;
  CTrueTypeAtlas& operator=(const CTrueTypeAtlas&) = delete;

  // Opens face 0 of a font held in memory (kept by the caller while this object lives) or of a
  // file (a host path). 0x80000001 when FreeType cannot start, the face does not open, or it is
  // not a scalable horizontal face.
  HRESULT OpenMemory(const void* address, DWORD size);
  HRESULT OpenFile(const char* hostPath);

  // Lays the characters out at the reference size (1 to 255) and draws them: Rect(i) is the
  // rectangle of codes[i] from its pen position over its advance, its right edge widened by
  // spacing pixels; Ink(i) how far its ink reaches beyond that. With skipMissing, characters the
  // face has no glyph for get no cell and an absent rectangle. 0x80000001 for a bad size, more
  // than 256 characters, an advance above 245 pixels or a glyph taller than 255 pixels; 0x80000002
  // when the atlas cannot be allocated. Ink that would make a cell wider than 245 pixels is cut.
  HRESULT Rasterise(const DWORD* codes, DWORD count, DWORD referenceSize, INT spacing, bool skipMissing);

  // The atlas height for the rows' pixels: the smallest power of two at least that tall, and at
  // least 16.
  static DWORD AtlasHeightFor(DWORD usedHeight);
  // The largest pixel size whose whole bounding box is at most size pixels high; the face keeps
  // it. Never divides by zero and ends for any face; 0 without a face or a size.
  static DWORD FindPixelSize(FT_FaceRec_* face, DWORD size);

  DWORD Height() const { return m_height; }
  // kAtlasWidth x Height() coverage bytes, the bottom row first; null before Rasterise.
  const BYTE* Pixels() const { return m_pixels; }
  const FontRect& Rect(DWORD i) const { return m_rects[i]; }
  const FontInk& Ink(DWORD i) const { return m_ink[i]; }
  // Rect(i) widened to hold the ink, for files that cannot carry Ink(i): drawn as a cell of its
  // own, the glyph keeps all its ink at the price of its pen position and advance.
  FontRect PaddedRect(DWORD i) const;
  DWORD Count() const { return m_count; }
  // {reference size, 1024, height}.
  FontMetrics Metrics() const;
  // The atlas as 16-bit luminance and alpha pixels (255, coverage), the bottom row first, as the
  // font's glyph texture is made: both renderers blend it by its coverage. Null when memory runs
  // out. Free it with ENGINE_FREE.
  BYTE* MakeLuminanceAlpha() const;
  // The atlas as RGBA pixels (255, 255, 255, coverage), the top row first, as the glyph image is
  // saved; null when memory runs out. Free it with ENGINE_FREE.
  BYTE* MakeRgbaTopDown() const;

 private:
  // Cell widths, ascent and descent of the characters; false on a size that does not fit a byte.
  HRESULT Measure(const DWORD* codes, DWORD count, bool skipMissing, DWORD* rows);
  void Draw(const DWORD* codes, INT spacing);
  void CopyBitmap(INT left, INT top);
  void Close();
  // After FreeType opened a face (result opened): keeps a scalable horizontal one, else closes.
  HRESULT KeepFace(int opened);

  FT_LibraryRec_* m_library = nullptr;
  FT_FaceRec_* m_face = nullptr;
  DWORD m_referenceSize = 0;
  DWORD m_height = 0;
  DWORD m_ascent = 0;
  DWORD m_descent = 0;
  DWORD m_count = 0;
  BYTE* m_pixels = nullptr;
  // 0 for a character without a cell.
  DWORD m_cellWidths[kAtlasMaxCharacters] = {};
  // Ink pixels left of the pen and past the advance, inside the cell.
  DWORD m_inkLeft[kAtlasMaxCharacters] = {};
  DWORD m_inkRight[kAtlasMaxCharacters] = {};
  FontRect m_rects[kAtlasMaxCharacters] = {};
  FontInk m_ink[kAtlasMaxCharacters] = {};
};
