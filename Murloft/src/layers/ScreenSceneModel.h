// The picture of the screens that have no collision model (the labels and countdown layers): the
// scene model "<prefix>_<kind>_<index>.obj.3dx" and its channels ".ani.3dx", loaded with the
// textures reduced by the game state's screen texture reduction.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

class ScreenLayeredBase;

// While it lives, textures load reduced by the game state's screen texture reduction: the screens'
// pictures follow the window size. The shift goes back to 0 however the load ends.
class ScreenTextureShift {
 public:
  explicit ScreenTextureShift(WorldData* worldData);
  ~ScreenTextureShift();
  ScreenTextureShift(const ScreenTextureShift&) = delete;
  ScreenTextureShift& operator=(const ScreenTextureShift&) = delete;

 private:
  WorldData* m_pWorldData;
};

// The scene model and its channels of the screen's kind name ("labels", "timer") and index, with
// the game state's data prefix. 0, or 0x80000001 at the first that fails.
HRESULT LoadSceneModel(ScreenLayeredBase* screen, const WCHAR* kindName);
