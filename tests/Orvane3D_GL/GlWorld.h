// A world loaded with the OpenGL renderer on a window of the window layer, and the helpers the
// OpenGL tests share: screen quads, test images and pixels read back from the frame buffer.
#pragma once

#include <vector>

#include "C3DEngineGL.h"
#include "C3DObjectPrivateGL.h"
#include "C3DTextureGL.h"
#include "CWorld.h"
#include "wgl/OpenGL.h"

class CParameters;

// A top-level window without frame: its client area is the whole window.
class GlTestWindow {
 public:
  GlTestWindow(int width, int height);
  ~GlTestWindow();
  GlTestWindow(const GlTestWindow&) = delete;
  GlTestWindow& operator=(const GlTestWindow&) = delete;
  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

class GlWorld {
 public:
  // The world is loaded at once with the OpenGL renderer on a window of that size.
  explicit GlWorld(WORD width = 128, WORD height = 96, CParameters* settings = nullptr);
  ~GlWorld();
  GlWorld(const GlWorld&) = delete;
  GlWorld& operator=(const GlWorld&) = delete;

  CWorld* world;
  WorldData* data;
  GlTestWindow window;
  HRESULT loadResult;
  // Null when the world did not load it.
  C3DEngineGL* renderer = nullptr;
  WORD width, height;

  // The pixel at (x, y) counted from the top left, as 0xAARRGGBB.
  DWORD Pixel(int x, int y) const;
  // ClearAll with the colour (ARGB).
  void ClearTo(DWORD argb);
};

struct QuadCorners {
  float left, top, right, bottom;
};

// A screen mesh of one quad group (a two-triangle strip, cull mode as given) over the rectangle,
// every corner in the colour; u, v run from 0 at the top left to 1 at the bottom right. Committed.
C3DObject* MakeScreenQuad(C3DEngine* engine, DWORD kindFlags, DWORD renderOptions, const QuadCorners& at,
                          DWORD color, INT cull = 0);
// The same strip wound the other way round (its first triangle counter-clockwise on the screen).
C3DObject* MakeReversedScreenQuad(C3DEngine* engine, DWORD renderOptions, const QuadCorners& at, DWORD color,
                                  INT cull);

// Pixels of an image of width x height, bottom row first, every pixel the same bytes.
std::vector<BYTE> SolidImage(int width, int height, std::vector<BYTE> pixel);

// Colour channels within a small tolerance (rounding of blends and filters).
bool Near(DWORD a, DWORD b, int tolerance = 2);
// The colour as "0xAARRGGBB" for failure messages.
std::string Hex(DWORD color);
