/*
 * Lays text out as textured quads in one mesh and draws it. Advance turns a character code into a
 * glyph and a pen step; Measure, BuildPages and WordWrap use it directly and PadLines through
 * Measure, so they share one idea of width. Print aligns and hit-tests the text, then alternates
 * BuildText and Draw until m_pending is null, because one pass holds at most m_capacity
 * characters. The mesh keeps one group and one vertex range per glyph page, so mesh and tables
 * must both be in place before a glyph shows. Glyph, ink, metrics and fill tables are owned and
 * replaced as one set.
 */
#include "COrvaneFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr WCHAR kLineFeed = 10;
// Two triangles per quad, with no vertex shared between them.
constexpr DWORD kVerticesPerCharacter = 6;

// Zero is never in a set, so looking at the character after the last one is harmless.
bool InSet(const WCHAR* set, WCHAR c) {
  if (!set || c == 0) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

Vector3 Make(float x, float y, float z) { return Vector3{x, y, z}; }

// One recorder serves every font in the process. When it returns false, Print clears the alpha of
// the text's colour.
TextPrintRecorder g_textPrintRecorder = nullptr;

}  // namespace

void SetTextPrintRecorder(TextPrintRecorder recorder) { g_textPrintRecorder = recorder; }

COrvaneFont::COrvaneFont(WorldData* worldData) : m_pWorldData(worldData) {}

COrvaneFont::~COrvaneFont() { FreeTables(); }

void COrvaneFont::FreeTables() {
  ENGINE_FREE(m_pGlyphs);
  ENGINE_FREE(m_pInk);
  m_pInk = nullptr;
  ENGINE_FREE(m_pMetrics);
  ENGINE_FREE(m_pPageFill);
  m_pGlyphs = nullptr;
  m_pMetrics = nullptr;
  m_pPageFill = nullptr;
  // With no pages the getters refuse every code.
  m_pageCount = 0;
}

// Takes ownership of glyphs and metrics even when it fails: null arguments are accepted as a
// failed allocation, and whatever did arrive is freed. The font's old tables go only once all four
// new ones exist, so a failure leaves them in use.
HRESULT COrvaneFont::SetTables(FontRect* glyphs, FontMetrics* metrics, UINT pages) {
  auto* fill = static_cast<UINT*>(ENGINE_CALLOC(std::max<UINT>(pages, 1), sizeof(UINT)));
  // Zeroed ink means no overhang, so each quad starts out exactly as large as its glyph rectangle.
  auto* ink = static_cast<FontInk*>(ENGINE_CALLOC(size_t(std::max<UINT>(pages, 1)) * kGlyphsPerPage, sizeof(FontInk)));
  if (!glyphs || !metrics || !fill || !ink) {
    ENGINE_FREE(glyphs);
    ENGINE_FREE(metrics);
    ENGINE_FREE(fill);
    ENGINE_FREE(ink);
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  FreeTables();
  m_pGlyphs = glyphs;
  m_pMetrics = metrics;
  m_pPageFill = fill;
  m_pInk = ink;
  m_pageCount = pages;
  return RESULT_OK;
}

// The screen kind wins when both flags are set. With neither flag no mesh is made, and lastResult
// reports an unknown kind.
C3DObject* COrvaneFont::CreateMeshFor(DWORD flags) {
  DWORD kind = (flags & kFontScreenMesh) ? kFontScreenKind : (flags & kFontSceneMesh) ? kFontSceneKind : 0;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  C3DObject* mesh = kind && engine ? engine->CreateObject(kind, kFontRenderOptions) : nullptr;
  if (!mesh && m_pWorldData) m_pWorldData->lastResult = RESULT_UNKNOWN_KIND;
  return mesh;
}

// The first match in this order wins; without any of the flags the previous cull mode stays.
void COrvaneFont::TakeCullMode(DWORD flags) {
  if (flags & kFontCullNone) {
    m_cull = 0;
  } else if (flags & kFontCullBack) {
    m_cull = 2;
  } else if (flags & kFontCullFront) {
    m_cull = 1;
  }
}

// Gives each page a group and room for a full pass of characters, since all of them may fall on
// one page. A capacity of 256 with 2 pages makes 1536 vertices per page and 3072 in all. The
// product is computed in 64 bits so that the limit is tested before it is narrowed to UINT.
HRESULT COrvaneFont::BuildMesh(UINT pages) {
  if (!m_pMesh) return RESULT_UNKNOWN_KIND;
  if (pages == 0) return RESULT_OK;
  unsigned long long perPage = (unsigned long long)kVerticesPerCharacter * m_capacity;
  unsigned long long total = perPage * pages;
  if (total > 0xFFFFFFFFull) return RESULT_FAIL;
  HRESULT r = m_pMesh->Create(pages, UINT(total), UINT(total));
  if (r < 0) return r;
  m_pMesh->Lock();
  for (UINT p = 0; p < pages; ++p) m_pMesh->FillIndexRange(UINT(p * perPage), UINT(perPage));
  m_pMesh->Unlock(0);
  return RESULT_OK;
}

// Makes the mesh object only; its buffers and the tables have to follow, as Create does. The
// capacity is checked before anything is released, so a refused value leaves the font as it was.
HRESULT COrvaneFont::CreateEmpty(DWORD flags, UINT capacity) {
  if (capacity == 0 || capacity > kFontMaxCapacity) return RESULT_FAIL;
  if (m_pMesh) Release();
  m_capacity = capacity;
  m_pMesh = CreateMeshFor(flags);
  if (!m_pMesh) return RESULT_UNKNOWN_KIND;
  TakeCullMode(flags);
  return RESULT_OK;
}

HRESULT COrvaneFont::Create(DWORD flags, UINT capacity) {
  HRESULT r = CreateEmpty(flags, capacity);
  if (r < 0) return r;
  r = BuildMesh(1);
  if (r < 0) return r;
  // If either allocation fails, SetTables frees the other one.
  return SetTables(static_cast<FontRect*>(ENGINE_CALLOC(kGlyphsPerPage, sizeof(FontRect))),
                   static_cast<FontMetrics*>(ENGINE_CALLOC(1, sizeof(FontMetrics))), 1);
}

HRESULT COrvaneFont::CreateFrom(COrvaneFont* other, UINT capacity) {
  if (!other || !other->m_pMesh || capacity == 0 || capacity > kFontMaxCapacity) return RESULT_FAIL;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  // The new mesh is made before the old one is released, so this font keeps its contents if the
  // engine can't supply one.
  C3DObject* mesh =
      engine ? engine->CreateObject(other->m_pMesh->GetKindFlags(), other->m_pMesh->GetRenderOptions())
             : nullptr;
  if (!mesh) return RESULT_FAIL;
  if (m_pMesh) Release();
  m_pMesh = mesh;
  m_capacity = capacity;
  m_cull = other->m_cull;
  UINT pages = other->m_pageCount;
  auto* glyphs = static_cast<FontRect*>(
      ENGINE_ALLOC(size_t(std::max<UINT>(pages, 1)) * kGlyphsPerPage * sizeof(FontRect)));
  auto* metrics =
      static_cast<FontMetrics*>(ENGINE_ALLOC(size_t(std::max<UINT>(pages, 1)) * sizeof(FontMetrics)));
  // A source without pages has nothing to copy; the one-page blocks allocated above still give
  // SetTables the non-null pointers it demands.
  if (glyphs && metrics && pages) {
    std::memcpy(glyphs, other->m_pGlyphs, size_t(pages) * kGlyphsPerPage * sizeof(FontRect));
    std::memcpy(metrics, other->m_pMetrics, size_t(pages) * sizeof(FontMetrics));
  }
  HRESULT r = SetTables(glyphs, metrics, pages);
  if (r < 0) return r;
  // Has to come after SetTables, which has just allocated this font's ink table.
  if (pages) std::memcpy(m_pInk, other->m_pInk, size_t(pages) * kGlyphsPerPage * sizeof(FontInk));
  r = BuildMesh(pages);
  if (r < 0) return r;
  // Both fonts draw with the same texture objects; the glyph images are not duplicated. BuildMesh
  // has to run first, because it creates the groups.
  for (UINT g = 0; g < other->m_pMesh->GetGroupCount() && g < m_pMesh->GetGroupCount(); ++g)
    m_pMesh->SetTexture(other->GetTexture(g), g, 0);
  return RESULT_OK;
}

HRESULT COrvaneFont::Release() {
  m_textStart = nullptr;
  // Both pointers refer to the caller's text, not to memory of the font, so they are dropped and
  // not freed.
  m_pending = nullptr;
  if (m_pMesh) {
    if (C3DEngine* engine = WorldEngine(m_pWorldData)) engine->DeleteObject(m_pMesh);
    m_pMesh = nullptr;
  }
  FreeTables();
  return RESULT_OK;
}

// Codes run on across pages: the page is code / kGlyphsPerPage and the rest is the slot in it,
// which makes the code a direct index into the table.
const FontRect* COrvaneFont::GetGlyphRect(DWORD code) const {
  if (!m_pGlyphs || code >= m_pageCount * kGlyphsPerPage) return nullptr;
  return &m_pGlyphs[code];
}

const FontMetrics* COrvaneFont::GetMetrics(UINT page) const {
  if (!m_pMetrics || page >= m_pageCount) return nullptr;
  return &m_pMetrics[page];
}

const FontInk* COrvaneFont::GetGlyphInk(DWORD code) const {
  if (!m_pInk || code >= m_pageCount * kGlyphsPerPage) return nullptr;
  return &m_pInk[code];
}

// Only glyphs of the first page can be set. The old overhang belonged to the old rectangle, so it
// is cleared, and SetGlyphInk has to be called after this method.
void COrvaneFont::SetGlyphRect(DWORD code, const FontRect* rect) {
  if (!m_pGlyphs || !rect || code >= kGlyphsPerPage) return;
  m_pGlyphs[code] = *rect;
  if (m_pInk) m_pInk[code] = FontInk{};
}

void COrvaneFont::SetGlyphInk(DWORD code, const FontInk* ink) {
  if (!m_pInk || !ink || code >= kGlyphsPerPage) return;
  m_pInk[code] = *ink;
}

// The pen step is the rectangle's width in texture units times atlasWidth / referenceSize * sx. A
// rectangle from 0.25 to 0.375 on an atlas 512 wide, with reference size 32 and sx 16, has a unit
// of 256 and steps 32. A negative sx gives a negative step. On false the outputs are left
// untouched, so callers must not read them.
bool COrvaneFont::Advance(DWORD code, float sx, float* advance, const FontRect** rect, float* unit) const {
  if (code == kLineFeed || code == 13) return false;
  const FontRect* r = GetGlyphRect(code);
  if (!r || IsAbsentRect(*r)) return false;
  const FontMetrics& m = m_pMetrics[code / kGlyphsPerPage];
  // A page without a reference size has no scale: its glyphs take no room.
  float scale = m.referenceSize ? m.atlasWidth / float(m.referenceSize) * sx : 0.0f;
  *advance = m.referenceSize ? (r->right - r->left) * m.atlasWidth / float(m.referenceSize) * sx : 0.0f;
  if (rect) *rect = r;
  if (unit) *unit = scale;
  return true;
}

// Raises each colour channel that is not zero to 255 and leaves alpha alone: 0x80402000 becomes
// 0x80FFFF00, and black stays black.
DWORD COrvaneFont::Brighten(DWORD color) {
  for (int shift = 0; shift < 24; shift += 8)
    if (color & (0xFFu << shift)) color |= 0xFFu << shift;
  return color;
}

// The width is that of the widest line and takes the sign of sx; the height is the line count
// times the size of sy. Empty text counts as one line, and a line feed at the end adds another.
// Characters without a glyph add no width.
Vector3 COrvaneFont::Measure(const WCHAR* text, float sx, float sy) {
  float ax = std::fabs(sx);
  float widest = 0.0f, line = 0.0f;
  UINT lines = 1;
  for (const WCHAR* p = text ? text : u""; *p; ++p) {
    if (*p == kLineFeed) {
      widest = std::max(widest, line);
      line = 0.0f;
      ++lines;
      continue;
    }
    float w;
    if (Advance(*p, ax, &w, nullptr)) line += w;
  }
  widest = std::max(widest, line);
  return Make(sx < 0.0f ? -widest : widest, float(lines) * std::fabs(sy), 0.0f);
}

// Moves the position by the measured size. Text in the scene has no display to align to, so only
// the two plain centre flags work there; without a mesh the text is treated as screen text.
Vector3 COrvaneFont::Align(const Vector3* position, DWORD flags, const Vector3* size) {
  Vector3 p = position ? *position : Make(0.0f, 0.0f, 0.0f);
  if (!(flags & 0xFFFF) || !size) return p;
  bool screen = !m_pMesh || (m_pMesh->GetKindFlags() & kObjectVertexScreen);
  if (!screen) {
    if (flags & kTextCentreX) p.x -= size->x / 2.0f;
    if (flags & kTextCentreY) p.y -= size->y / 2.0f;
    return p;
  }
  float width = m_pWorldData ? m_pWorldData->virtualWidth : 0.0f;
  float height = m_pWorldData ? m_pWorldData->virtualHeight : 0.0f;
  // Swapped text runs along the display's height, so its x is aligned against that side.
  if (flags & kTextSwapAxes) std::swap(width, height);
  // The first match wins. With x 10, a display 800 wide and text 200 wide, the plain centre gives
  // -90, the screen centre 310 and right alignment 610.
  if (flags & kTextCentreX) {
    p.x -= size->x / 2.0f;
  } else if (flags & kTextScreenCentreX) {
    p.x += (width - size->x) / 2.0f;
  } else if (flags & kTextRight) {
    p.x += width - size->x;
  }
  if (flags & kTextCentreY) {
    p.y -= size->y / 2.0f;
  } else if (flags & kTextScreenCentreY) {
    p.y += (height - size->y) / 2.0f;
  }
  return p;
}

bool COrvaneFont::HitTest(const WCHAR*, const Vector3* size, DWORD flags, const Vector3* position,
                          const Vector2* pointer, float screenHeight) const {
  if (!size || !position || !pointer) return false;
  // The tall box adds three quarters of the height above and below: text 20 high is hit over a
  // height of 50.
  float m = (flags & kTextTallHitBox) ? 0.75f * size->y : 0.0f;
  float px = pointer->x, py = pointer->y;
  if (flags & kTextSwapAxes) {
    // Undoes the turn that BuildPages gives swapped text: the pointer's x runs along the text's y,
    // and its distance from the bottom along the text's x.
    float sx = screenHeight - py;
    return position->y - m < px && px < position->y + size->y + m && position->x < sx &&
           sx < position->x + size->x;
  }
  return position->x < px && px < position->x + size->x && position->y - m < py &&
         py < position->y + size->y + m;
}

// Returns the pen position after the text, with 1 in z when the pointer was over it. Any of the
// low 16 flag bits leads through measuring and alignment; without them the position is used as
// given and the size is computed only if the pointer or the recorder needs it.
Vector3 COrvaneFont::Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD color, float sx,
                           float sy, const Vector2* pointer, const void* extra, DWORD extraStride) {
  if (!text) text = u"";
  Vector3 pos = position ? *position : Make(0.0f, 0.0f, 0.0f);
  float screenHeight = m_pWorldData ? m_pWorldData->virtualHeight : 0.0f;
  bool hit = false;
  if (flags & 0xFFFF) {
    Vector3 size = Measure(text, sx, sy);
    pos = Align(&pos, flags, &size);
    if (pointer && HitTest(text, &size, flags, &pos, pointer, screenHeight)) {
      hit = true;
      if (flags & kTextHover) color = Brighten(color);
    }
    // Told after alignment and brightening, so it gets the final place and colour. Refused text is
    // still laid out, and the returned pen position stays the same.
    if (g_textPrintRecorder && !g_textPrintRecorder(FontPrint{text, pos, size, flags, color, extra}))
      color &= 0x00FFFFFF;
    // Starts at the opposite corner and steps backwards, so the mirrored text covers the same box.
    // This comes after alignment and the hit test, which work with the size as measured.
    if (flags & kTextMirror) {
      sx = -sx;
      sy = -sy;
      pos.x += size.x;
      pos.y += size.y;
    }
  } else {
    const Vector3 size = (pointer || g_textPrintRecorder) ? Measure(text, sx, sy) : Make(0.0f, 0.0f, 0.0f);
    if (pointer) hit = HitTest(text, &size, 0, &pos, pointer, screenHeight);
    if (g_textPrintRecorder && !g_textPrintRecorder(FontPrint{text, pos, size, flags, color, extra}))
      color &= 0x00FFFFFF;
  }
  // Puts the line start on the middle of a pixel column: 10.7 becomes 10.5.
  float x0 = std::floor(pos.x) + 0.5f;
  pos.x = x0;
  m_pending = text;
  if (m_pMesh) m_pMesh->SetColor(color);
  // Each pass writes over the vertices of the one before, so it has to be drawn before the next is
  // built. With a capacity of 256, a text of 600 characters takes passes of 256, 256 and 88.
  while (m_pending) {
    m_textStart = text;
    // x0 is passed beside the running position, so a line feed in a later pass still returns to
    // the first line's start. The vertices are opaque white and the text's colour sits on the
    // mesh, where Draw can swap it for the shadow.
    pos = BuildText(m_pending, x0, &pos, flags, 0xFFFFFFFF, sx, sy, nullptr, extra, extraStride);
    Draw(flags, extra);
  }
  return Make(pos.x, pos.y, hit ? 1.0f : 0.0f);
}

Vector3 COrvaneFont::BuildText(const WCHAR* text, float lineStartX, const Vector3* position, DWORD flags,
                               DWORD color, float sx, float sy, const Vector2* pointer, const void* extra,
                               DWORD extraStride) {
  return BuildPages(text, lineStartX, position, flags, color, sx, sy, pointer, extra, extraStride, true);
}

// Writes one pass of at most m_capacity characters into the mesh and leaves the rest in m_pending.
// The pen starts at position, while line feeds go back to lineStartX. With hoverNeedsFlag false,
// the pointer brightens the text even without kTextHover.
Vector3 COrvaneFont::BuildPages(const WCHAR* text, float lineStartX, const Vector3* position, DWORD flags,
                                DWORD color, float sx, float sy, const Vector2* pointer, const void* extra,
                                DWORD extraStride, bool hoverNeedsFlag) {
  if (!text) text = u"";
  Vector3 pos = position ? *position : Make(0.0f, 0.0f, 0.0f);
  size_t n = StrLenW(text);
  float tail = sy;
  if (!m_pMesh) {
    m_pending = nullptr;
    return Make(pos.x, pos.y + sy, 0.0f);
  }
  DWORD options = m_pMesh->GetRenderOptions();
  // Only an alpha of exactly zero turns the option off.
  options = (color >> 24) ? (options | kFontAlphaOption) : (options & ~kFontAlphaOption);
  m_pMesh->SetWords(m_pMesh->GetKindFlags(), options);
  float screenHeight = m_pWorldData ? m_pWorldData->virtualHeight : 0.0f;
  if (pointer && (!hoverNeedsFlag || (flags & kTextHover))) {
    Vector3 size = Measure(text, sx, sy);
    if (HitTest(text, &size, flags, &pos, pointer, screenHeight)) color = Brighten(color);
  }
  // A finished text returns a y one line further down; a text cut here must go on along the same
  // line, so nothing is added.
  if (n > m_capacity) {
    n = m_capacity;
    tail = 0.0f;
  }

  // Pages without a group or a vertex range of the mesh are never written.
  UINT perPage = kVerticesPerCharacter * m_capacity;
  UINT pages = std::min(m_pageCount, m_pMesh->GetGroupCount());
  if (perPage) pages = std::min<UINT>(pages, m_pMesh->GetVertexCount() / perPage);
  // Cleared for every page of the tables, including those the mesh has no room for.
  for (UINT p = 0; p < m_pageCount; ++p) m_pPageFill[p] = 0;
  bool swap = (flags & kTextSwapAxes) != 0;
  bool inflate = (flags & kTextInflate) && extra;

  m_pMesh->Lock();
  float x = pos.x, y = pos.y;
  for (size_t i = 0; i < n; ++i) {
    DWORD c = text[i];
    if (c == kLineFeed) {
      x = lineStartX;
      y += sy;
      continue;
    }
    float w, unit;
    const FontRect* r;
    if (!Advance(c, sx, &w, &r, &unit)) continue;
    UINT page = c / kGlyphsPerPage;
    if (page >= pages) continue;
    // The quad covers the glyph's ink wherever it reaches; the pen moves by the advance alone.
    const FontInk& ink = m_pInk[c];
    // Ink is given in texture units, and unit turns it into the pen's units: an overhang of 0.25
    // at unit 16 moves an edge by 4. With a negative sx both w and unit are negative, so the same
    // sums give the mirrored quad.
    float left = x - ink.left * unit, right = x + w + ink.right * unit, top = y, bottom = y + sy;
    // The texture span grows by the same overhang as the quad, so the glyph keeps its scale.
    const float u0 = r->left - ink.left, u1 = r->right + ink.right;
    if (inflate) {
      float o[2];
      // Here extra is a table indexed by character code, with two floats at the start of each
      // entry. Copying the bytes avoids any demand on their alignment.
      std::memcpy(o, static_cast<const BYTE*>(extra) + size_t(c) * extraStride, sizeof o);
      // The signs follow the direction of the text, so that positive amounts push the edges
      // outwards in mirrored text too.
      float dx = w >= 0.0f ? o[0] : -o[0];
      float dy = sy >= 0.0f ? o[1] : -o[1];
      left -= dx;
      right += dx;
      top -= dy;
      bottom += dy;
    }
    const float corners[6][4] = {
        {left, top, u0, r->top},       {right, top, u1, r->top},
        {left, bottom, u0, r->bottom}, {left, bottom, u0, r->bottom},
        {right, top, u1, r->top},      {right, bottom, u1, r->bottom},
    };
    // A page's quads are packed from the start of its own range. The fill can't run into the next
    // page's range, because a pass has no more characters than the range was sized for.
    UINT v = page * perPage + m_pPageFill[page];
    for (int k = 0; k < 6; ++k) {
      float px = corners[k][0], py = corners[k][1];
      // Turns the text by a quarter: with a screen height of 600, the point (10, 20) lands on (20,
      // 590).
      if (swap) {
        float t = px;
        px = py;
        py = screenHeight - t;
      }
      m_pMesh->SetVertex(v + k, px, py, 0.0f, color, corners[k][2], corners[k][3], 0.0f, 0.0f, 0.0f, 0);
    }
    m_pPageFill[page] += kVerticesPerCharacter;
    x += w;
  }
  // Pages without a glyph get their group set as well, with a count of 0, so that quads of the
  // previous text are not drawn again.
  for (UINT p = 0; p < pages; ++p) {
    INT first = INT(p * perPage);
    INT count = INT(m_pPageFill[p]);
    m_pMesh->SetGroup(p, first, count, first, count, count / 3, PRIMITIVE_TRIANGLE_LIST, m_cull, -1);
  }
  m_pMesh->Unlock(1);

  // Text cut by the capacity leaves its remainder here. At the end of the text the pointer becomes
  // null, which ends the loop in Print.
  m_pending = text + n;
  if (!*m_pending) m_pending = nullptr;
  return Make(x, y + tail, 0.0f);
}

// Draws what the last build left in the mesh, with the shadow first so that the text comes over
// it. extra is read as an angle for kTextRotate, or else as a whole matrix for kTextMatrix.
HRESULT COrvaneFont::Draw(DWORD flags, const void* extra) {
  if (!m_pMesh) return RESULT_FAIL;
  const C3DMath* math = WorldMath(m_pWorldData);
  Matrix4* matrix = m_pMesh->UseOwnMatrix();
  // Rebuilds the matrix from the identity each time, so the shadow's offset doesn't carry over to
  // the text.
  auto place = [&]() {
    math->Identity(matrix);
    if ((flags & kTextRotate) && extra) {
      float angle;
      std::memcpy(&angle, extra, sizeof angle);
      math->RotateZLocal(matrix, angle);
    } else if ((flags & kTextMatrix) && extra) {
      std::memcpy(matrix->m, extra, sizeof matrix->m);
    }
  };
  if (flags & kTextShadow) {
    place();
    // Text turned by kTextSwapAxes has its own right and down directions at positive x and
    // negative y, hence the changed sign.
    math->Translate(matrix, 2.0f, (flags & kTextSwapAxes) ? -2.0f : 2.0f, 0.0f);
    DWORD color = m_pMesh->GetColor();
    // Black with the text's own alpha, so the shadow fades together with it. The colour is put
    // back before the text itself is drawn.
    m_pMesh->SetColor(color & 0xFF000000);
    m_pMesh->Render();
    m_pMesh->SetColor(color);
  }
  place();
  m_pMesh->Render();
  m_textStart = nullptr;
  return RESULT_OK;
}

// Centres the lines of a text against its widest one by putting pad characters in front. Returns
// the number of lines, or -1 for text that is too long, doesn't fit once padded, or finds no
// memory.
INT COrvaneFont::PadLines(WCHAR* text, size_t capacity, float sx, float sy, WCHAR pad, WCHAR separator) {
  if (!text || capacity == 0) return -1;
  size_t length = 0;
  while (length < capacity && text[length]) ++length;
  // No terminator was found within the buffer.
  if (length == capacity) return -1;
  // A separator at the very end would otherwise count as one more, empty line.
  if (length > 0 && text[length - 1] == separator) text[--length] = 0;
  if (length > kPadLinesLimit) return -1;

  const WCHAR padText[2] = {pad, 0};
  float p = std::fabs(Measure(padText, sx, sy).x);
  // Line widths and the pad count of each line, measured on a copy cut at the separators.
  size_t lineCount = size_t(StrCountChar(text, separator)) + 1;
  if (separator == 0) lineCount = 1;
  auto* widths = static_cast<float*>(ENGINE_ALLOC(lineCount * sizeof(float)));
  auto* line = static_cast<WCHAR*>(ENGINE_ALLOC((length + 1) * sizeof(WCHAR)));
  auto* out = static_cast<WCHAR*>(ENGINE_ALLOC(capacity * sizeof(WCHAR)));
  INT result = -1;
  // Two walks are needed: the widest line must be known before the padding of the first can be
  // worked out.
  if (widths && line && out) {
    float widest = 0.0f;
    size_t start = 0;
    for (size_t l = 0; l < lineCount; ++l) {
      size_t end = start;
      while (end < length && text[end] != separator) ++end;
      std::memcpy(line, text + start, (end - start) * sizeof(WCHAR));
      line[end - start] = 0;
      widths[l] = std::fabs(Measure(line, sx, sy).x);
      widest = std::max(widest, widths[l]);
      start = end + 1;
    }
    size_t o = 0;
    bool fits = true;
    start = 0;
    for (size_t l = 0; l < lineCount && fits; ++l) {
      size_t end = start;
      while (end < length && text[end] != separator) ++end;
      size_t pads = 0;
      // Half of the pads that would fill the gap go in front: a gap of 50 with a pad 8 wide holds
      // 6, so 3 are written. A pad without width gives none, which also avoids dividing by zero. A
      // huge count is held at capacity, which the size test below then refuses.
      if (widths[l] != widest && p > 0.0f) {
        double count = std::floor(double(widest - widths[l]) / double(p));
        pads = count >= double(capacity) ? capacity : size_t(count) / 2;
      }
      size_t need = pads + (end - start) + (l + 1 < lineCount ? 1 : 0);
      // The extra 1 keeps room for the terminator.
      if (o + need + 1 > capacity) {
        fits = false;
        break;
      }
      for (size_t k = 0; k < pads; ++k) out[o++] = pad;
      for (size_t k = start; k < end; ++k) out[o++] = text[k];
      if (l + 1 < lineCount) out[o++] = separator;
      start = end + 1;
    }
    // The caller's text is overwritten only once the whole result is known to fit.
    if (fits) {
      out[o] = 0;
      std::memcpy(text, out, (o + 1) * sizeof(WCHAR));
      result = INT(lineCount);
    }
  }
  ENGINE_FREE(widths);
  ENGINE_FREE(line);
  ENGINE_FREE(out);
  return result;
}

// Copies the text and turns break characters into line feeds where a line would grow wider than
// width. Returns the length written without its terminator; when the destination is full, the text
// ends there, still terminated.
DWORD COrvaneFont::WordWrap(float sx, float, const WCHAR* source, WCHAR* destination, size_t capacity,
                            WORD width, WCHAR breakChar, const WCHAR* noBreakAfter,
                            const WCHAR* noBreakBefore, BYTE keepTrailing) {
  if (!destination || capacity == 0) return 0;
  if (!source) source = u"";
  const float limit = float(width);
  size_t i = 0, o = 0, lineStart = 0;
  bool haveCandidate = false;
  size_t candidateSource = 0, candidateOut = 0;
  float acc = 0.0f;
  // The last slot is kept for the terminator, so every write below is guarded by it.
  const size_t last = capacity - 1;
  while (source[i]) {
    WCHAR c = source[i];
    if (c == kLineFeed) {
      if (o >= last) break;
      destination[o++] = c;
      haveCandidate = false;
      acc = 0.0f;
      lineStart = o;
      ++i;
      continue;
    }
    if (breakChar && c == breakChar) {
      // A break character that ends the text is dropped, and the copy is complete.
      if (!keepTrailing && source[i + 1] == 0) break;
      // Remembers the latest allowed break on this line, unless its neighbours forbid one.
      // candidateOut is where the break character is about to be written, so going back there
      // overwrites it.
      if (!InSet(noBreakBefore, source[i + 1]) && (i == 0 || !InSet(noBreakAfter, source[i - 1]))) {
        haveCandidate = true;
        candidateSource = i;
        candidateOut = o;
      }
    }
    float w;
    if (Advance(c, sx, &w, nullptr)) acc += w;
    // With characters 10 wide and a limit of 100, "hello wonderful" goes over at its eleventh
    // character. The output goes back to 5, a line feed replaces the space, and reading resumes at
    // the "w".
    if (acc > limit) {
      if (haveCandidate) {
        // The break character becomes the line break; the scan resumes after it.
        if (candidateOut >= last) break;
        o = candidateOut;
        i = candidateSource + 1;
        destination[o++] = kLineFeed;
        lineStart = o;
        haveCandidate = false;
        acc = 0.0f;
        continue;
      }
      // Without a place to break, the line is split in front of this character. i is not moved, so
      // the character is measured again on the new line.
      if (o > lineStart) {
        if (o >= last) break;
        destination[o++] = kLineFeed;
        lineStart = o;
        acc = 0.0f;
        continue;
      }
      // Alone on its line and still too wide: it stays there.
    }
    if (o >= last) break;
    destination[o++] = c;
    ++i;
  }
  destination[o] = 0;
  return DWORD(o);
}

C3DTexture* COrvaneFont::GetTexture(UINT group) { return m_pMesh ? m_pMesh->GetTexture(group, 0) : nullptr; }
