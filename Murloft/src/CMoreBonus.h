// The page of the bonus replays of the chapter's mini-games. Only what the world calls is here so
// far.
#pragma once

#include "CMoreBase.h"

class CMoreBonus : public CMoreBase {
 public:
  using CMoreBase::CMoreBase;
};
