// The root of every engine and game class: objects are made with new and released through the
// virtual destructor; the owner clears its pointer afterwards.
#pragma once

class CBaseObject {
 public:
  CBaseObject() = default;
  virtual ~CBaseObject() = default;
};
