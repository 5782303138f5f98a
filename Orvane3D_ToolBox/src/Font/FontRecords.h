// The records that the font files share (glyph rectangles and atlas metrics), their little-endian
// reading and writing, and the checks a record read from a file must pass before a font uses it.
#pragma once

#include <cstddef>
#include <vector>

#include "win32/Win32Types.h"

class CStream;

// Texture coordinates of one glyph cell; all four 0 is an absent glyph.
struct FontRect {
  float left, top, right, bottom;
};

// How far a glyph's ink reaches out of its cell, in texture units: left of the cell's left edge
// and right of its right edge. The font files have no room for it: glyphs read from them have
// none (their cells were made to hold their ink).
struct FontInk {
  float left, right;
};

// The atlas a table of rectangles points into: the pixel size it was made for and its sides.
struct FontMetrics {
  BYTE referenceSize;
  BYTE reserved[3];
  float atlasWidth;
  float atlasHeight;
};

constexpr DWORD kFontRectBytes = 16;
constexpr DWORD kFontMetricsBytes = 12;
constexpr DWORD kGlyphsPerPage = 256;

// Glyph file: u16 version, 256 rectangles of the codes 32 to 287, the metrics.
constexpr WORD kGlyphFileVersion = 2;
constexpr DWORD kGlyphFileFirstCode = 32;
constexpr DWORD kGlyphFileRecords = 256;
constexpr DWORD kGlyphFileSize = 2 + kGlyphFileRecords * kFontRectBytes + kFontMetricsBytes;

// Multi-page font file: u16 version, u32 pages, u32 textures, the page records, the rectangle
// tables and the metrics of every page.
constexpr WORD kFontExVersion = 6;
// A wide character addresses at most 256 pages of 256 glyphs.
constexpr DWORD kFontExMaxPages = 256;

inline bool IsAbsentRect(const FontRect& r) {
  return r.left == 0.0f && r.top == 0.0f && r.right == 0.0f && r.bottom == 0.0f;
}

// Finite, inside the unit square of its page and not turned inside out; absent rectangles pass.
bool IsValidRect(const FontRect& r);

// A usable atlas: a reference size of at least 1 and finite sides from 1 to 65536 pixels.
bool IsValidMetrics(const FontMetrics& m);

// Field by field, little-endian; false on a short read.
bool ReadFontWord(CStream* stream, WORD* value);
bool ReadFontDword(CStream* stream, DWORD* value);
bool ReadFontRect(CStream* stream, FontRect* rect);
bool ReadFontMetrics(CStream* stream, FontMetrics* metrics);

// The 256 rectangles and the metrics that follow a glyph file's version; false on a short read or
// any rectangle or metrics that fail their checks.
bool ReadGlyphRecords(CStream* stream, FontRect rects[kGlyphFileRecords], FontMetrics* metrics);
// A whole glyph file from an open stream at its start: exactly kGlyphFileSize bytes, version 2,
// then the records. 0 or 0x80000001.
HRESULT ReadGlyphFile(CStream* stream, FontRect rects[kGlyphFileRecords], FontMetrics* metrics);

// Appends field by field, little-endian, for the writers of the files.
void AppendFontWord(std::vector<BYTE>* out, WORD value);
void AppendFontDword(std::vector<BYTE>* out, DWORD value);
void AppendFontRect(std::vector<BYTE>* out, const FontRect& rect);
void AppendFontMetrics(std::vector<BYTE>* out, const FontMetrics& metrics);
