/*
 * Keeps logical palettes as GDI objects and notes in a device context's record which one is
 * selected. CreatePalette registers the object, and the later calls resolve its handle through
 * Find.
 */
#include "WglPalette.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "WglDeviceContext.h"
#include "win32/Win32Error.h"
#include "win32/Win32Gdi.h"
#include "win32/Win32GdiObject.h"

namespace {

class Palette : public Win32GdiObject {
 public:
  std::vector<PALETTEENTRY> entries;
};

// The cast turns a handle of another kind of GDI object into null, the same answer as for an
// unknown handle.
Palette* Find(HPALETTE palette) { return dynamic_cast<Palette*>(Win32FindGdiObject(palette)); }

}  // namespace

UINT GetSystemPaletteEntries(HDC dc, UINT, UINT count, PALETTEENTRY* entries) {
  if (entries && WglFindDeviceContext(dc)) std::fill(entries, entries + count, PALETTEENTRY{0, 0, 0, 0});
  return 0;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_unique<Palette>();
  // The array is declared with one element, but palNumEntries are read, so the caller's record
  // must really be that long.
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(Win32AddGdiObject(std::move(p)));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  Palette* p = Find(palette);
  if (!p) return 0;
  if (!entries) return UINT(p->entries.size());
  if (start >= p->entries.size()) return 0;
  // The check above keeps start below the size, so the subtraction cannot wrap. With 256 entries,
  // start 250 and count 10, 6 are copied.
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy(p->entries.begin() + start, p->entries.begin() + start + n, entries);
  return n;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  WglDeviceContext* d = WglFindDeviceContext(dc);
  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  if (!d || (!Find(palette) && palette != stock)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HPALETTE before = d->palette ? d->palette : stock;
  // The stock palette is stored as null and turned back into its handle on the next selection, so
  // a context set back to it equals a fresh one.
  d->palette = palette == stock ? nullptr : palette;
  return before;
}

UINT RealizePalette(HDC) { return 0; }
