/*
 * Gives out handles that are plain numbers rather than pointers: the map owns each added object
 * until DeleteObject erases it, and a stock handle is only an offset into a reserved range with no
 * object behind it.
 */
#include "Win32Gdi.h"

#include <map>

#include "Win32GdiObject.h"

namespace {

// Stock objects are small numbers that no object of the map takes.
const uintptr_t kStockBase = 0x1000;
const int kStockCount = 20;

struct Objects {
  std::map<uintptr_t, std::unique_ptr<Win32GdiObject>> map;
  // Lies above the stock range, 0x1000 to 0x1013; each object moves it on by 0x10 and deletion
  // never moves it back.
  uintptr_t next = 0x40010;
};

Objects& O() {
  // Never freed, so destructors of other statics can still use handles at exit.
  static Objects* objects = new Objects;
  return *objects;
}

}  // namespace

HGDIOBJ Win32AddGdiObject(std::unique_ptr<Win32GdiObject> object) {
  if (!object) return nullptr;
  uintptr_t id = O().next;
  O().next += 0x10;
  O().map[id] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(id);
}

Win32GdiObject* Win32FindGdiObject(HGDIOBJ handle) {
  auto it = O().map.find(reinterpret_cast<uintptr_t>(handle));
  return it == O().map.end() ? nullptr : it->second.get();
}

bool Win32IsStockObject(HGDIOBJ handle) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  return v >= kStockBase && v < kStockBase + kStockCount;
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  return reinterpret_cast<HGDIOBJ>(kStockBase + uintptr_t(index));
}

BOOL DeleteObject(HGDIOBJ object) {
  if (Win32IsStockObject(object)) return TRUE;
  return O().map.erase(reinterpret_cast<uintptr_t>(object)) ? TRUE : FALSE;
}
