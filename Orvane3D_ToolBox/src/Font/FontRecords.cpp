/*
 * Converts font records to and from little-endian bytes, one field at a time, so neither struct
 * padding nor the host's byte order reaches a file. The single-record readers report only whether
 * the bytes arrived. ReadGlyphRecords adds the range checks to them, and ReadGlyphFile first tests
 * length and version. The Append functions write the fields in the order the readers take them, so
 * a layout change has to be made on both sides.
 */
#include "FontRecords.h"

#include <cmath>
#include <cstring>

#include "CStream.h"
#include "OrvaneResult.h"

namespace {

constexpr float kMaxAtlasSide = 65536.0f;

bool InUnit(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

// A float travels as the bit pattern of a DWORD; memcpy moves the bits without a numeric
// conversion or an aliasing violation.
bool ReadFontFloat(CStream* stream, float* value) {
  DWORD bits;
  if (!ReadFontDword(stream, &bits)) return false;
  std::memcpy(value, &bits, sizeof bits);
  return true;
}

void AppendFontFloat(std::vector<BYTE>* out, float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  AppendFontDword(out, bits);
}

}  // namespace

bool IsValidRect(const FontRect& r) {
  // Equal edges pass, which is what lets the all-zero absent rectangle through.
  return InUnit(r.left) && InUnit(r.top) && InUnit(r.right) && InUnit(r.bottom) && r.left <= r.right &&
         r.top <= r.bottom;
}

bool IsValidMetrics(const FontMetrics& m) {
  return m.referenceSize >= 1 && std::isfinite(m.atlasWidth) && std::isfinite(m.atlasHeight) &&
         m.atlasWidth >= 1.0f && m.atlasWidth <= kMaxAtlasSide && m.atlasHeight >= 1.0f &&
         m.atlasHeight <= kMaxAtlasSide;
}

bool ReadFontWord(CStream* stream, WORD* value) {
  BYTE b[2];
  if (!stream->Read(b, 1, sizeof b)) return false;
  *value = WORD(b[0] | (b[1] << 8));
  return true;
}

bool ReadFontDword(CStream* stream, DWORD* value) {
  BYTE b[4];
  if (!stream->Read(b, 1, sizeof b)) return false;
  *value = DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
  return true;
}

bool ReadFontRect(CStream* stream, FontRect* rect) {
  return ReadFontFloat(stream, &rect->left) && ReadFontFloat(stream, &rect->top) &&
         ReadFontFloat(stream, &rect->right) && ReadFontFloat(stream, &rect->bottom);
}

bool ReadFontMetrics(CStream* stream, FontMetrics* metrics) {
  BYTE head[4];
  if (!stream->Read(head, 1, sizeof head)) return false;
  metrics->referenceSize = head[0];
  // The three bytes after the size are kept as read, so AppendFontMetrics can write them back
  // unchanged.
  std::memcpy(metrics->reserved, head + 1, sizeof metrics->reserved);
  return ReadFontFloat(stream, &metrics->atlasWidth) && ReadFontFloat(stream, &metrics->atlasHeight);
}

bool ReadGlyphRecords(CStream* stream, FontRect rects[kGlyphFileRecords], FontMetrics* metrics) {
  // Stops at the first bad rectangle; the entries before it are already overwritten, so the output
  // is usable only after true.
  for (DWORD k = 0; k < kGlyphFileRecords; ++k)
    if (!ReadFontRect(stream, &rects[k]) || !IsValidRect(rects[k])) return false;
  return ReadFontMetrics(stream, metrics) && IsValidMetrics(*metrics);
}

HRESULT ReadGlyphFile(CStream* stream, FontRect rects[kGlyphFileRecords], FontMetrics* metrics) {
  // A glyph file must be exactly as long as its layout, wherever it comes from.
  LONG start = stream->Tell();
  if (!stream->Seek(0, 2)) return RESULT_FAIL;
  LONG end = stream->Tell();
  // The seek back stands first, so the position is restored even when the length is wrong. The
  // expected length is 2 + 256 x 16 + 12 = 4110 bytes, counted from where the stream stood.
  if (!stream->Seek(start, 0) || end - start != LONG(kGlyphFileSize)) return RESULT_FAIL;
  WORD version;
  if (!ReadFontWord(stream, &version) || version != kGlyphFileVersion) return RESULT_FAIL;
  return ReadGlyphRecords(stream, rects, metrics) ? RESULT_OK : RESULT_FAIL;
}

void AppendFontWord(std::vector<BYTE>* out, WORD value) {
  out->push_back(BYTE(value));
  out->push_back(BYTE(value >> 8));
}

void AppendFontDword(std::vector<BYTE>* out, DWORD value) {
  // Lowest byte first: 0x11223344 is appended as 44 33 22 11.
  for (int shift = 0; shift < 32; shift += 8) out->push_back(BYTE(value >> shift));
}

void AppendFontRect(std::vector<BYTE>* out, const FontRect& rect) {
  AppendFontFloat(out, rect.left);
  AppendFontFloat(out, rect.top);
  AppendFontFloat(out, rect.right);
  AppendFontFloat(out, rect.bottom);
}

void AppendFontMetrics(std::vector<BYTE>* out, const FontMetrics& metrics) {
  out->push_back(metrics.referenceSize);
  out->insert(out->end(), metrics.reserved, metrics.reserved + sizeof metrics.reserved);
  AppendFontFloat(out, metrics.atlasWidth);
  AppendFontFloat(out, metrics.atlasHeight);
}
