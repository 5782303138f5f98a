// Drawing objects that the drawing layers make (palettes of platform/wgl) and that DeleteObject
// deletes (private to the platform layers).
#pragma once

#include <memory>

#include "Win32Types.h"

class Win32GdiObject {
 public:
  virtual ~Win32GdiObject() = default;
};

// Takes the object and returns its handle.
HGDIOBJ Win32AddGdiObject(std::unique_ptr<Win32GdiObject> object);
// The object of a handle; null for unknown handles and stock objects.
Win32GdiObject* Win32FindGdiObject(HGDIOBJ handle);
// Whether a handle is one of GetStockObject's.
bool Win32IsStockObject(HGDIOBJ handle);
