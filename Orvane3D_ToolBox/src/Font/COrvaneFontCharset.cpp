// The charset-texture source of COrvaneFont: a grid image whose cells the FONT keys name.
#include <algorithm>

#include "C3DObject.h"
#include "C3DTexture.h"
#include "COrvaneFont.h"
#include "CParameters.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "PackHandle.h"
#include "WorldData.h"

namespace {

constexpr INT kDefaultGrid = 16;
// LoadCharsetTexture refuses a grid with more columns or rows than this, or with fewer than 1.
constexpr INT kMaxGrid = 256;
constexpr DWORD kKeyValueCapacity = 260;

// Codes whose key is a word that can't be built from the character itself.
struct NamedCode {
  WORD code;
  const WCHAR* key;
};

const NamedCode kNamedCodes[] = {
    {32, u"SPACE"}, {44, u"VIRGULE"}, {46, u"POINT"},        {58, u"2POINTS"},       {59, u"POINT_VIRG"},
    {61, u"EGAL"},  {64, u"AROBAZ"},  {91, u"CROCHET_OPEN"}, {93, u"CROCHET_CLOSE"}, {137, u"POURCENT"},
};

// Characters that are their own one-character key.
bool IsSelfKeyed(DWORD c) {
  // The gaps in these ranges include 44, 46, 58, 59 and 61, which kNamedCodes spells out as words.
  return (c >= 33 && c <= 36) || (c >= 38 && c <= 43) || c == 45 || (c >= 47 && c <= 57) || c == 60 ||
         c == 62 || c == 63 || c == 92 || c == 95 || c == 123 || c == 125;
}

// The key of a character code; false for the codes that have none.
bool KeyOfCode(DWORD c, WCHAR* key, size_t capacity) {
  // The word table is searched first, then the letters. Upper and lower case get different
  // prefixes, so 'A' gives MAJ_A and 'a' gives MIN_a.
  for (const NamedCode& n : kNamedCodes) {
    if (n.code == c) {
      FormatString(key, capacity, u"%s", n.key);
      return true;
    }
  }
  if (c >= 'A' && c <= 'Z') {
    FormatString(key, capacity, u"MAJ_%c", WCHAR(c));
  } else if (c >= 'a' && c <= 'z') {
    FormatString(key, capacity, u"MIN_%c", WCHAR(c));
  } else if (IsSelfKeyed(c)) {
    FormatString(key, capacity, u"%c", WCHAR(c));
  } else {
    return false;
  }
  return true;
}

// A run of decimal digits between from and to; false when it is empty, holds anything else or is 0.
bool ParseCellNumber(const WCHAR* from, const WCHAR* to, long* value) {
  // The limit of six digits keeps v at 999999 or less, so the sum below can't overflow a long.
  if (from == to || to - from > 6) return false;
  long v = 0;
  for (const WCHAR* p = from; p < to; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    v = v * 10 + (*p - u'0');
  }
  *value = v;
  // Cells are counted from 1. A 0 is still stored in value, so callers must look at the result
  // before using it.
  return v >= 1;
}

// The numbers are passed on unchecked; LoadCharsetTexture tests their range before dividing by
// them.
void ReadGrid(CParameters* parameters, INT* columns, INT* rows) {
  *columns = parameters ? parameters->GetInt(u"FONT", u"NB_COL", kDefaultGrid) : kDefaultGrid;
  *rows = parameters ? parameters->GetInt(u"FONT", u"NB_ROW", kDefaultGrid) : kDefaultGrid;
}

}  // namespace

// Skipped keys are no error: the result is RESULT_OK even when no rectangle was set, and null
// parameters leave the whole table alone.
HRESULT COrvaneFont::ReadCharsetKeys(CParameters* parameters, float cellWidth, float cellHeight) {
  if (!parameters) return RESULT_OK;
  WCHAR key[32];
  WCHAR value[kKeyValueCapacity];
  for (DWORD c = 0; c < kGlyphsPerPage; ++c) {
    if (!KeyOfCode(c, key, 32)) continue;
    // Emptied on each round so that the previous character's cell can't be taken for this one's.
    value[0] = 0;
    parameters->GetString(u"FONT", key, u"1.1", value, kKeyValueCapacity);
    const WCHAR* point = value;
    while (*point && *point != u'.') ++point;
    // The value is split at its first point, column before row. A second point, as in "3.2.1",
    // lands in the row part and makes ParseCellNumber refuse it.
    if (!*point) continue;
    const WCHAR* end = point + 1;
    while (*end) ++end;
    long column, row;
    if (!ParseCellNumber(value, point, &column) || !ParseCellNumber(point + 1, end, &row)) continue;
    // In a 16 x 16 grid a cell is 0.0625 wide and high, so "3.2" spans 0.125 to 0.1875 across and
    // 0.0625 to 0.125 down.
    FontRect r = {float(column - 1) * cellWidth, float(row - 1) * cellHeight, float(column) * cellWidth,
                  float(row) * cellHeight};
    // A cell outside the grid's texture is left absent.
    if (!IsValidRect(r)) continue;
    SetGlyphRect(c, &r);
  }
  return RESULT_OK;
}

// Shared body of the three charset loaders: a non-null address wins over entry, and entry over
// path. The texture is loaded first, and rectangles and metrics change only once that has
// succeeded. Mesh and glyph table must already exist.
HRESULT COrvaneFont::LoadCharsetTexture(CParameters* parameters, const void* address, DWORD size,
                                        const WCHAR* name, PackHandle* entry, const WCHAR* path) {
  INT columns, rows;
  ReadGrid(parameters, &columns, &rows);
  const WCHAR* label = address ? name : entry ? entry->entryName : path;
  const WCHAR* format = address ? u"# COrvaneFont::MakeTextureFromAddress failed! (\"%s\")\n"
                        : entry ? u"# COrvaneFont::LoadTextureFromPacker failed! (\"%s\")\n"
                                : u"# COrvaneFont::LoadTextureFromFile failed! (\"%s\")\n";
  // Stays a failure when no branch below runs, so a missing mesh, a bad grid or an empty source is
  // logged like a failed load.
  HRESULT r = RESULT_FAIL;
  if (m_pMesh && m_pGlyphs && columns >= 1 && columns <= kMaxGrid && rows >= 1 && rows <= kMaxGrid) {
    if (address && size) {
      r = m_pMesh->MakeTextureFromAddress(kFontTextureFlags, kFontTextureFormat, address, size, 0, name);
    } else if (entry) {
      r = m_pMesh->LoadTextureFromPacker(kFontTextureFlags, kFontTextureFormat, entry, 0);
    } else if (path && path[0]) {
      r = m_pMesh->LoadTextureFromFile(kFontTextureFlags, kFontTextureFormat, path, 0);
    }
  }
  if (r < 0) {
    LogMessage(m_pWorldData ? m_pWorldData->logPath : nullptr, 0, format, label ? label : u"");
    return RESULT_FAIL;
  }
  float cellWidth = 1.0f / float(columns);
  float cellHeight = 1.0f / float(rows);
  ReadCharsetKeys(parameters, cellWidth, cellHeight);

  // The grid carries no metrics: the texture's width and the cell height in pixels give the
  // advance its scale, a square cell being sx wide.
  C3DTexture* texture = GetTexture(0);
  if (texture && texture->GetWidth() && texture->GetHeight()) {
    float cellPixels = float(texture->GetHeight()) * cellHeight;
    // Rounded to whole pixels and held within 1 to 255, because referenceSize is a BYTE.
    float reference = std::min(255.0f, std::max(1.0f, float(int(cellPixels + 0.5f))));
    FontMetrics& m = m_pMetrics[0];
    m = FontMetrics{};
    m.referenceSize = BYTE(reference);
    // Scaling by reference / cellPixels keeps the ratio of atlas to reference size when the clamp
    // bites. A 512 x 512 texture with 16 rows has 32 pixel cells and stays 512; at 8192 x 8192 the
    // cells are 512 pixels, the reference 255 and the atlas 4080.
    m.atlasWidth = float(texture->GetWidth()) * reference / cellPixels;
    m.atlasHeight = float(texture->GetHeight()) * reference / cellPixels;
  }
  return RESULT_OK;
}

HRESULT COrvaneFont::MakeTextureFromAddress(CParameters* parameters, const WCHAR* name, const void* address,
                                            DWORD size) {
  if (!address) address = "";
  return LoadCharsetTexture(parameters, address, size, name, nullptr, nullptr);
}

HRESULT COrvaneFont::LoadTextureFromPacker(CParameters* parameters, PackHandle* entry) {
  // Stopped here because, with neither address nor entry, the shared body would treat the call as
  // a file load.
  if (!entry) return RESULT_FAIL;
  return LoadCharsetTexture(parameters, nullptr, 0, nullptr, entry, nullptr);
}

HRESULT COrvaneFont::LoadTextureFromFile(CParameters* parameters, const WCHAR* path) {
  // A null path becomes an empty one, which loads nothing and ends in the logged failure.
  return LoadCharsetTexture(parameters, nullptr, 0, nullptr, nullptr, path ? path : u"");
}
