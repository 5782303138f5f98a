// The texture atlas of C3DObjectPrivate: the parts of the stage-0 textures that the groups really
// use are packed into 32-bit PNG pages, and the groups' texture coordinates and stage 0 move onto
// them. An offline build step: the source images are read again from their files.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "C3DEngine.h"
#include "C3DObjectPrivate.h"
#include "C3DTexture.h"
#include "C3DTextureRaw.h"
#include "FIFOList.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// The pages are shareable textures of format word 0x52.
constexpr DWORD kPageTextureFlags = kTextureShareable;
constexpr DWORD kPageTextureFormat = 0x52;
// One 28-byte entry per group; its seventh word keeps the group out.
constexpr size_t kExclusionEntryBytes = 28;
constexpr size_t kExclusionWordOffset = 24;
// Strips this narrow or narrower are not worth keeping; items keep this gap to the strips cut
// beside and below them.
constexpr int64_t kSmallestStrip = 8;
constexpr int64_t kGap = 2;
constexpr UINT kLargestPageSide = 32768;

struct AtlasRecord {
  bool used;  // textured, not excluded and with texture coordinates to bound
  float uMin, vMin, uMax, vMax;
  UINT source;
  UINT textureWidth, textureHeight;
  UINT x0, y0;
  float uFraction, vFraction;
  UINT pixelWidth, pixelHeight;
  bool taken;
  INT shares;  // -1: owns its place; else the earlier group whose place it shares
  UINT page, x, y;
};

struct FreeRect {
  int64_t x, y, width, height;
};

struct PageSize {
  UINT width, height;
};

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The caller's page name pattern with the page number put in by our own code: the pattern holds
// exactly one integer field (%d, %i or %u, with the flags "-" and "0", a width and the sizes h and
// l) and "%%" for a percent sign. False for any other pattern or a name that does not fit.
bool FormatPageName(const WCHAR* pattern, UINT page, WCHAR* out, size_t capacity) {
  size_t n = 0;
  bool field = false;
  auto put = [&](WCHAR c) {
    if (n + 1 >= capacity) return false;
    out[n++] = c;
    return true;
  };
  for (const WCHAR* p = pattern; *p; ++p) {
    if (*p != u'%') {
      if (!put(*p)) return false;
      continue;
    }
    ++p;
    if (*p == u'%') {
      if (!put(u'%')) return false;
      continue;
    }
    if (field) return false;
    bool left = false, zeros = false;
    for (; *p == u'-' || *p == u'0'; ++p) {
      if (*p == u'-')
        left = true;
      else
        zeros = true;
    }
    size_t width = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
      width = width * 10 + size_t(*p - u'0');
      if (width >= capacity) return false;
    }
    while (*p == u'h' || *p == u'l') ++p;
    if (*p != u'd' && *p != u'i' && *p != u'u') return false;
    field = true;
    WCHAR digits[12];
    size_t count = 0;
    UINT value = page;
    do {
      digits[count++] = WCHAR(u'0' + value % 10);
      value /= 10;
    } while (value);
    size_t pad = width > count ? width - count : 0;
    if (!left)
      for (size_t k = 0; k < pad; ++k)
        if (!put(zeros ? u'0' : u' ')) return false;
    while (count)
      if (!put(digits[--count])) return false;
    if (left)
      for (size_t k = 0; k < pad; ++k)
        if (!put(u' ')) return false;
  }
  out[n] = 0;
  return field;
}

// "%s%s" of the two parts into a path buffer; false when it would not fit.
bool JoinPath(const WCHAR* first, const WCHAR* second, WCHAR* out) {
  if (StrLenW(first) + StrLenW(second) >= size_t(kWorldPathLength)) return false;
  FormatString(out, kWorldPathLength, u"%s%s", first, second);
  return true;
}

UINT PowerOfTwoCover(UINT v) {
  if (v == 0) return 2;
  UINT p = 1;
  while (p < v && p <= kLargestPageSide) p <<= 1;
  return p;
}

// The four page bytes of a source pixel of 8, 16, 24 or 32 bits.
void PagePixel(const BYTE* source, BYTE bitsPerPixel, BYTE* out) {
  switch (bitsPerPixel) {
    case 8:
      out[0] = out[1] = out[2] = source[0];
      out[3] = 255;
      break;
    case 16:
      out[0] = out[1] = out[2] = source[0];
      out[3] = source[1];
      break;
    case 24:
      out[0] = source[0];
      out[1] = source[1];
      out[2] = source[2];
      out[3] = 255;
      break;
    case 32:
      std::memcpy(out, source, 4);
      break;
    default:
      break;
  }
}

// Everything the build makes, given back whatever way it ends.
struct AtlasWork {
  explicit AtlasWork(WorldData* worldData) : worldData(worldData) {}
  ~AtlasWork() {
    for (UINT p = 0; p < pageCount; ++p) {
      if (!pages[p]) continue;
      for (void* v = pages[p]->GetFirst(); v; v = pages[p]->GetNext()) ENGINE_FREE(v);
      delete pages[p];
    }
    for (UINT s = 0; s < sourceCount; ++s) {
      if (!images || !images[s]) continue;
      images[s]->Free();
      delete images[s];
    }
    ENGINE_FREE(records);
    ENGINE_FREE(order);
    ENGINE_FREE(sources);
    ENGINE_FREE(images);
    ENGINE_FREE(pages);
    ENGINE_FREE(sizes);
    ENGINE_FREE(pageTextures);
    ENGINE_FREE(visited);
    ENGINE_FREE(original);
  }
  AtlasWork(const AtlasWork&) = delete;
  AtlasWork& operator=(const AtlasWork&) = delete;

  // A new empty page; false when the page table cannot grow.
  bool AddPage() {
    auto* grown = static_cast<FIFOList**>(ENGINE_REALLOC(pages, (size_t(pageCount) + 1) * sizeof(FIFOList*)));
    if (!grown) return false;
    pages = grown;
    pages[pageCount] = new (std::nothrow) FIFOList();
    if (!pages[pageCount]) return false;
    ++pageCount;
    return true;
  }

  WorldData* worldData;
  AtlasRecord* records = nullptr;
  UINT* order = nullptr;
  UINT orderCount = 0;
  C3DTexture** sources = nullptr;
  C3DTextureRaw** images = nullptr;
  UINT sourceCount = 0;
  FIFOList** pages = nullptr;
  UINT pageCount = 0;
  PageSize* sizes = nullptr;
  C3DTexture** pageTextures = nullptr;
  UINT* visited = nullptr;
  Vector2* original = nullptr;
};

FreeRect* NewRect(int64_t x, int64_t y, int64_t width, int64_t height) {
  auto* r = static_cast<FreeRect*>(ENGINE_ALLOC(sizeof(FreeRect)));
  if (r) *r = {x, y, width, height};
  return r;
}

// Adds the strip through the list operation given; false when memory runs out.
enum class Where { BeforeCurrent, Head, Tail };
bool AddStrip(FIFOList* list, Where where, int64_t x, int64_t y, int64_t width, int64_t height) {
  FreeRect* r = NewRect(x, y, width, height);
  if (!r) return false;
  HRESULT added = where == Where::BeforeCurrent ? list->InsertBeforeCurrent(r)
                  : where == Where::Head        ? list->AddHead(r)
                                                : list->AddTail(r);
  if (added < 0) ENGINE_FREE(r);
  return added >= 0;
}

// What is left of R once an item of w x h took its corner; the strips go before the list's cursor.
bool SplitRect(FIFOList* list, const FreeRect& r, int64_t w, int64_t h) {
  if (h > r.height - h && r.width - w > kSmallestStrip && r.height > kSmallestStrip) {
    if (!AddStrip(list, Where::BeforeCurrent, r.x + w + kGap, r.y, r.width - w - kGap, r.height)) return false;
    if (w > kSmallestStrip && r.height - h > kSmallestStrip)
      return AddStrip(list, Where::BeforeCurrent, r.x + kGap, r.y + h + kGap, w, r.height - h - kGap);
    return true;
  }
  if (r.width > kSmallestStrip && r.height - h > kSmallestStrip)
    if (!AddStrip(list, Where::BeforeCurrent, r.x, r.y + h + kGap, r.width, r.height - h - kGap)) return false;
  if (r.width - w > kSmallestStrip && h > kSmallestStrip)
    return AddStrip(list, Where::BeforeCurrent, r.x + w + kGap, r.y, r.width - w - kGap, h);
  return true;
}

// The first split of a new page, whose item sits at (0, 0) whatever its size.
bool SplitNewPage(FIFOList* list, int64_t pageWidth, int64_t pageHeight, int64_t w, int64_t h) {
  if (h > pageHeight - h && pageWidth - w > kSmallestStrip && h > kSmallestStrip) {
    if (!AddStrip(list, Where::Head, w, 0, pageWidth - w, h)) return false;
    if (pageHeight - h > kSmallestStrip) return AddStrip(list, Where::Tail, 0, h, pageWidth, pageHeight - h);
    return true;
  }
  if (pageHeight - h > kSmallestStrip)
    if (!AddStrip(list, Where::Tail, 0, h + kGap, pageWidth, pageHeight - h - kGap)) return false;
  if (pageWidth - w > kSmallestStrip && h > kSmallestStrip)
    return AddStrip(list, Where::Head, w + kGap, 0, pageWidth - w - kGap, h);
  return true;
}

// Places the record in the first free rectangle of any page that holds it, or at the corner of a
// new page; false when memory runs out.
bool PlaceRecord(AtlasWork* work, AtlasRecord* record, int64_t pageWidth, int64_t pageHeight) {
  const int64_t w = record->pixelWidth, h = record->pixelHeight;
  for (UINT p = 0; p < work->pageCount; ++p) {
    FIFOList* list = work->pages[p];
    for (void* v = list->GetFirst(); v; v = list->GetNext()) {
      auto* r = static_cast<FreeRect*>(v);
      if (r->width < w || r->height < h) continue;
      list->RemoveCurrent();
      FreeRect taken = *r;
      ENGINE_FREE(r);
      record->page = p;
      record->x = UINT(taken.x);
      record->y = UINT(taken.y);
      return SplitRect(list, taken, w, h);
    }
  }
  if (!work->AddPage()) return false;
  record->page = work->pageCount - 1;
  record->x = record->y = 0;
  return SplitNewPage(work->pages[record->page], pageWidth, pageHeight, w, h);
}

}  // namespace

HRESULT C3DObjectPrivate::BuildTextureAtlas(const WCHAR* folder, const WCHAR* pageNameFormat,
                                            const void* excludedGroups, UINT pageWidth, UINT pageHeight) {
  const int64_t packWidth = pageWidth & 0xFFFF, packHeight = pageHeight & 0xFFFF;
  WCHAR name[kWorldPathLength];
  if (!folder || !pageNameFormat || packWidth == 0 || packHeight == 0 ||
      !FormatPageName(pageNameFormat, 0, name, kWorldPathLength))
    return RESULT_FAIL;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;

  auto outOfMemory = [this]() {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  };
  AtlasWork work(m_pWorldData);
  const UINT groups = m_groupCount;
  work.records = static_cast<AtlasRecord*>(ENGINE_CALLOC(groups ? groups : 1, sizeof(AtlasRecord)));
  work.sources = static_cast<C3DTexture**>(ENGINE_CALLOC(groups ? groups : 1, sizeof(C3DTexture*)));
  work.order = static_cast<UINT*>(ENGINE_CALLOC(groups ? groups : 1, sizeof(UINT)));
  if (!work.records || !work.sources || !work.order || !work.AddPage()) return outOfMemory();
  FreeRect* whole = NewRect(0, 0, packWidth, packHeight);
  if (!whole || work.pages[0]->AddTail(whole) < 0) {
    ENGINE_FREE(whole);
    return outOfMemory();
  }

  // Gather: untextured groups, excluded ones and groups whose indices name no vertex stay out.
  const auto* exclusions = static_cast<const BYTE*>(excludedGroups);
  for (UINT g = 0; g < groups; ++g) {
    AtlasRecord& r = work.records[g];
    r.shares = -1;
    C3DTexture* texture = GetTexture(g, 0);
    if (!texture) continue;
    if (exclusions) {
      DWORD excluded;
      std::memcpy(&excluded, exclusions + size_t(g) * kExclusionEntryBytes + kExclusionWordOffset, sizeof excluded);
      if (excluded) continue;
    }
    // A group whose indices name no vertex has bounds that start inverted and stay so.
    Vector2 min, max;
    if (GetGroupTexCoordBounds(g, &min, &max) < 0 || min.x > max.x) continue;
    r.used = true;
    r.source = work.sourceCount;
    for (UINT s = 0; s < work.sourceCount; ++s)
      if (work.sources[s] == texture) r.source = s;
    if (r.source == work.sourceCount) work.sources[work.sourceCount++] = texture;
    r.uMin = Clamp01(min.x);
    r.vMin = Clamp01(min.y);
    r.uMax = Clamp01(max.x);
    r.vMax = Clamp01(max.y);
    r.textureWidth = texture->GetWidth();
    r.textureHeight = texture->GetHeight();
    const float w = float(r.textureWidth), h = float(r.textureHeight);
    r.x0 = UINT(std::floor(r.uMin * w));
    r.y0 = UINT(std::floor(r.vMin * h));
    r.uFraction = r.uMin * w - float(r.x0);
    r.vFraction = r.vMin * h - float(r.y0);
    r.pixelWidth = UINT(std::ceil(r.uMax * w)) - r.x0;
    r.pixelHeight = UINT(std::ceil(r.vMax * h)) - r.y0;
    for (UINT e = 0; e < g; ++e) {
      const AtlasRecord& earlier = work.records[e];
      if (earlier.used && earlier.source == r.source && earlier.x0 == r.x0 && earlier.y0 == r.y0 &&
          earlier.pixelWidth == r.pixelWidth && earlier.pixelHeight == r.pixelHeight) {
        r.shares = INT(e);
        break;
      }
    }
  }

  // Tallest first; of equal heights the highest group number.
  for (;;) {
    INT best = -1;
    for (UINT g = 0; g < groups; ++g) {
      const AtlasRecord& r = work.records[g];
      if (r.used && !r.taken && (best < 0 || r.pixelHeight >= work.records[best].pixelHeight)) best = INT(g);
    }
    if (best < 0) break;
    work.records[best].taken = true;
    work.order[work.orderCount++] = UINT(best);
  }

  for (UINT k = 0; k < work.orderCount; ++k) {
    AtlasRecord& r = work.records[work.order[k]];
    // A page table that cannot grow leaves records unplaced: nothing is written then.
    if (r.shares < 0 && !PlaceRecord(&work, &r, packWidth, packHeight)) return RESULT_FAIL;
  }

  // The sources are read again from their files; one that cannot be read stops the build.
  work.images = static_cast<C3DTextureRaw**>(ENGINE_CALLOC(work.sourceCount ? work.sourceCount : 1,
                                                           sizeof(C3DTextureRaw*)));
  work.sizes = static_cast<PageSize*>(ENGINE_CALLOC(work.pageCount, sizeof(PageSize)));
  work.pageTextures = static_cast<C3DTexture**>(ENGINE_CALLOC(work.pageCount, sizeof(C3DTexture*)));
  work.visited = static_cast<UINT*>(ENGINE_CALLOC(m_vertexCount ? m_vertexCount : 1, sizeof(UINT)));
  work.original = static_cast<Vector2*>(ENGINE_CALLOC(m_vertexCount ? m_vertexCount : 1, sizeof(Vector2)));
  if (!work.images || !work.sizes || !work.pageTextures || !work.visited || !work.original) return outOfMemory();
  uint64_t sourceArea = 0;
  for (UINT s = 0; s < work.sourceCount; ++s) {
    WCHAR path[kWorldPathLength];
    const WCHAR* textureName = work.sources[s]->GetName() ? work.sources[s]->GetName() : u"";
    if (!JoinPath(m_pWorldData->dataPath, textureName, path)) return RESULT_FAIL;
    work.images[s] = new (std::nothrow) C3DTextureRaw(m_pWorldData);
    if (!work.images[s]) return outOfMemory();
    if (work.images[s]->LoadFromFile(path) < 0) return RESULT_FAIL;
    sourceArea += uint64_t(work.images[s]->GetWidth()) * work.images[s]->GetHeight();
  }

  uint64_t atlasArea = 0;
  for (UINT g = 0; g < groups; ++g) {
    const AtlasRecord& r = work.records[g];
    if (!r.used || r.shares >= 0) continue;
    PageSize& size = work.sizes[r.page];
    if (r.x + r.pixelWidth > size.width) size.width = r.x + r.pixelWidth;
    if (r.y + r.pixelHeight > size.height) size.height = r.y + r.pixelHeight;
  }
  for (UINT p = 0; p < work.pageCount; ++p) {
    PageSize& size = work.sizes[p];
    size.width = PowerOfTwoCover(size.width);
    size.height = PowerOfTwoCover(size.height);
    if (size.width > kLargestPageSide || size.height > kLargestPageSide) return RESULT_FAIL;
    atlasArea += uint64_t(size.width) * size.height;
  }
  if (atlasArea >= sourceArea) return RESULT_OK;

  // Every page is written before the mesh changes: a page that cannot be saved leaves it as it was.
  for (UINT p = 0; p < work.pageCount; ++p) {
    const PageSize size = work.sizes[p];
    auto* pixels = static_cast<BYTE*>(ENGINE_CALLOC(size_t(size.width) * size.height, 4));
    if (!pixels) return outOfMemory();
    for (UINT g = 0; g < groups; ++g) {
      const AtlasRecord& r = work.records[g];
      if (!r.used || r.shares >= 0 || r.page != p) continue;
      const C3DTextureRaw* image = work.images[r.source];
      const int64_t sw = image->GetWidth(), sh = image->GetHeight();
      const BYTE bits = image->GetBitsPerPixel();
      const BYTE* sourcePixels = image->GetPixels();
      if (!sourcePixels) continue;
      for (int64_t c = 0; c < r.pixelWidth; ++c) {
        for (int64_t row = 0; row < r.pixelHeight; ++row) {
          // The source is stored bottom-up; the page's first row is its top.
          int64_t sx = int64_t(r.x0) + c, sy = sh - int64_t(r.y0) - 1 - row;
          int64_t px = int64_t(r.x) + c, py = int64_t(r.y) + row;
          if (sx < 0 || sx >= sw || sy < 0 || sy >= sh || px >= size.width || py >= size.height) continue;
          PagePixel(sourcePixels + (size_t(sy) * size_t(sw) + size_t(sx)) * (bits / 8),
                    bits, pixels + (size_t(py) * size.width + size_t(px)) * 4);
        }
      }
    }
    WCHAR path[kWorldPathLength];
    HRESULT saved = RESULT_FAIL;
    if (FormatPageName(pageNameFormat, p, name, kWorldPathLength) && JoinPath(folder, name, path)) {
      C3DTextureRaw page(m_pWorldData);
      saved = page.Attach(WORD(size.width), WORD(size.height), 32, pixels);
      if (saved >= 0) saved = page.SaveAsPng(path);
    }
    ENGINE_FREE(pixels);
    if (saved < 0) return RESULT_FAIL;
  }

  // Every page texture is in hand before the mesh changes.
  for (UINT p = 0; p < work.pageCount; ++p) {
    WCHAR path[kWorldPathLength];
    C3DTexture* texture = nullptr;
    if (FormatPageName(pageNameFormat, p, name, kWorldPathLength) && JoinPath(folder, name, path))
      texture = engine->LoadTextureFromFile(kPageTextureFlags | kTextureManagedRequest, kPageTextureFormat, path);
    if (!texture) {
      for (UINT k = 0; k < p; ++k) engine->DeleteTexture(work.pageTextures[k], 0);
      return RESULT_FAIL;
    }
    work.pageTextures[p] = texture;
  }

  Lock();
  // Each group maps the coordinates as they were: a vertex that two groups share ends with the
  // mapping of the later one, not with both applied in turn.
  for (UINT v = 0; v < m_vertexCount; ++v) GetTexCoord(&work.original[v], v);
  for (UINT g = 0; g < groups; ++g) {
    if (!work.records[g].used) continue;
    const AtlasRecord& s = work.records[g].shares >= 0 ? work.records[work.records[g].shares] : work.records[g];
    const PageSize size = work.sizes[s.page];
    const GroupRecord* record = RecordOfGroup(g);
    const int64_t end = int64_t(record->firstIndex) + record->indexCount;
    for (int64_t k = record->firstIndex < 0 ? 0 : record->firstIndex; k < end && k <= int64_t(UINT32_MAX); ++k) {
      INT value = GetIndex(UINT(k));
      int64_t v = int64_t(value) + record->firstVertex;
      if (value < 0 || v < 0 || v >= int64_t(m_vertexCount) || work.visited[v] == g + 1) continue;
      work.visited[v] = g + 1;
      const Vector2 t = work.original[v];
      SetTexCoord(UINT(v), (float(s.x) + s.uFraction + (t.x - s.uMin) * float(s.textureWidth)) / float(size.width),
                  (float(s.y) + s.vFraction + (t.y - s.vMin) * float(s.textureHeight)) / float(size.height));
    }
    // The source goes back to the renderer, which keeps it while other stages show it.
    ReleaseTexture(g, 0);
    SetTexture(work.pageTextures[s.page], g, 0);
  }
  Unlock(1);
  return RESULT_OK;
}
