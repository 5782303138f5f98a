// The page of the maker's other games. Only what the world calls is here so far.
#pragma once

#include "CMoreBase.h"

class CMoreGames : public CMoreBase {
 public:
  using CMoreBase::CMoreBase;
  // The texts again after a language change.
  virtual void ReloadText() {}
};
